#shader Hidden/Blit
#queue Geometry
#property _MainTex Texture white

#vertex
out vec2 v_UV;
void main() {
    v_UV = a_UV;
    gl_Position = brew_ObjectToClip(a_Position);
}

#fragment
uniform sampler2D _MainTex;
in vec2 v_UV;
void main() { o_Color = texture(_MainTex, v_UV); }
