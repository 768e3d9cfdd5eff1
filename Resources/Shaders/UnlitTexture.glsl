#shader Unlit/Texture
#queue Geometry
#property _Color Color 1 1 1 1
#property _MainTex Texture white

#vertex
uniform vec4 _MainTex_ST;
out vec2 v_UV;
void main() {
    v_UV = brew_TransformTex(a_UV, _MainTex_ST);
    gl_Position = brew_ObjectToClip(a_Position);
}

#fragment
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec2 v_UV;
void main() { o_Color = texture(_MainTex, v_UV) * _Color; }
