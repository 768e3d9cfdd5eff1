#shader Brew/CauldronGlow
#queue Transparent
#blend Additive
#zwrite Off
#ztest LEqual
// The halo round the charge crystal: its strength is the alpha of _Color, which
// the cauldron raises from 0 to 1 while the wand taps.
#property _Color Color 0.6 0.9 1 0

#vertex
out vec3 v_Normal;
out vec3 v_View;
void main() {
    vec3 wp = brew_ObjectToWorldPos(a_Position);
    v_Normal = brew_ObjectToWorldNormal(a_Normal);
    v_View = normalize(brew_WorldSpaceCameraPos - wp);
    gl_Position = brew_WorldToClip(wp);
}

#fragment
uniform vec4 _Color;
in vec3 v_Normal;
in vec3 v_View;
void main() {
    // Brightest where the halo faces the viewer, fading towards its rim.
    float rim = clamp(dot(normalize(v_Normal), normalize(v_View)), 0.0, 1.0);
    o_Color = vec4(_Color.rgb * (clamp(_Color.a, 0.0, 1.0) * rim), 0.0);
}
