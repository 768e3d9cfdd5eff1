#shader Particles/Unlit
#variant Particles/Additive AdditiveAlpha
#queue Transparent
#blend Alpha
#zwrite Off
#cull Off
#property _MainTex Texture white
#property _Color Color 1 1 1 1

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
in vec2 v_UV;
in vec4 v_Color;
void main() { o_Color = texture(_MainTex, v_UV) * _Color * v_Color; }
