#shader Particles/Billboard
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
    vec4 view = brew_MatrixV * vec4(brew_ObjectToWorldPos(a_Position), 1.0);
    view.xy += a_Tangent.xy;
    v_UV = brew_TransformTex(a_UV, _MainTex_ST);
    v_Color = a_Color;
    gl_Position = brew_MatrixP * view;
}

#fragment
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 v_UV;
in vec4 v_Color;
void main() {
    // A soft round dot even without a texture.
    float r = length(v_UV * 2.0 - 1.0);
    float edge = 1.0 - smoothstep(0.6, 1.0, r);
    vec4 c = texture(_MainTex, v_UV) * _Color * v_Color;
    o_Color = vec4(c.rgb, c.a * edge);
}
