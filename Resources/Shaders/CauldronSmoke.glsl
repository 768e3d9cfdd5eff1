#shader Brew/CauldronSmoke
#queue Transparent
#blend Alpha
#zwrite Off
#ztest LEqual
// The puff over the cauldron at the end of a level: _Color where the sun
// reaches it, _ColorShadow where it turns away.
#property _Color Color 1 1 1 1
#property _ColorShadow Color 1 0.8 0.8 1
#property _Opacity Float 0.85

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
uniform vec4 _ColorShadow;
uniform float _Opacity;
in vec3 v_Normal;
in vec4 v_Color;
void main() {
    float lit = clamp(0.5 + 0.5 * normalize(v_Normal).y, 0.0, 1.0);
    vec3 c = mix(_ColorShadow.rgb, _Color.rgb, lit);
    o_Color = vec4(c * v_Color.rgb, _Opacity * v_Color.a);
}
