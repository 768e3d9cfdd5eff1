#shader Brew/CauldronCrystal
#queue Geometry
// The cauldron's charge crystal: dull at _Fade 0, lit up to _ChargedColor at 1
// as the wand taps the pot.
#property _Color Color 0.35 0.3 0.45 1
#property _ChargedColor Color 0.75 0.95 1 1
#property _Fade Float 0

#vertex
out vec3 v_Normal;
out vec4 v_Color;
void main() {
    v_Normal = brew_ObjectToWorldNormal(a_Normal);
    v_Color = a_Color;
    gl_Position = brew_ObjectToClip(a_Position);
}

#fragment
uniform vec4 _Color;
uniform vec4 _ChargedColor;
uniform float _Fade;
in vec3 v_Normal;
in vec4 v_Color;
void main() {
    float f = clamp(_Fade, 0.0, 1.0);
    // Facets catch a little light from above so the shape reads even when dull.
    float facet = 0.75 + 0.25 * max(normalize(v_Normal).y, 0.0);
    vec3 c = mix(_Color.rgb * facet, _ChargedColor.rgb, f);
    o_Color = vec4(c * v_Color.rgb, 1.0);
}
