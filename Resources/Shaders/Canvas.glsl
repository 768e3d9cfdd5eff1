#shader UI/Default
#queue Transparent
#blend Alpha
#zwrite Off
#ztest Always
#cull Off
// Canvas quads: texture times vertex colour times _Color; _Greyscale 1 shows
// the picture in shades of grey (locked icons).
#property _MainTex Texture white
#property _Color Color 1 1 1 1
#property _Greyscale Float 0
#property _Stencil Float 0

#vertex
uniform vec4 _MainTex_ST;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    v_UV = brew_TransformTex(a_UV, _MainTex_ST);
    v_Color = a_Color;
    gl_Position = brew_ObjectToClip(a_Position);
}

#fragment
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Greyscale;
in vec2 v_UV;
in vec4 v_Color;
void main() {
    vec4 c = texture(_MainTex, v_UV) * v_Color * _Color;
    c.rgb = mix(c.rgb, vec3(brew_Luminance(c.rgb)), clamp(_Greyscale, 0.0, 1.0));
    o_Color = c;
}
