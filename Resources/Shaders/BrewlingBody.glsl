#shader Brew/BrewlingBody
// A Brewling's body: four colour regions, painted into the mesh's vertex
// colours (red, green and blue mark the first three, black the fourth), each
// tinted by its own channel. The collection screen asks for the alias.
#alias Brew/BrewlingBody_Beastiary
#queue Geometry
#property _ColorR Color 1 1 1 1
#property _ColorG Color 1 1 1 1
#property _ColorB Color 1 1 1 1
#property _ColorA Color 1 1 1 1
#property _Color Color 1 1 1 1
#property _MainTex Texture white
#property _Glossiness Float 0.3
#property _Metallic Float 0
#property _Stencil Float 0

#vertex
uniform vec4 _MainTex_ST;
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Region;
void main() {
    vec3 wp = brew_ObjectToWorldPos(a_Position);
    v_WorldPos = wp;
    v_Normal = brew_ObjectToWorldNormal(a_Normal);
    v_UV = brew_TransformTex(a_UV, _MainTex_ST);
    v_Region = a_Color;
    gl_Position = brew_WorldToClip(wp);
}

#fragment
#include "BrewLighting.glsl"
uniform vec4 _ColorR;
uniform vec4 _ColorG;
uniform vec4 _ColorB;
uniform vec4 _ColorA;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Glossiness;
uniform float _Metallic;
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Region;
void main() {
    vec3 w = clamp(v_Region.rgb, 0.0, 1.0);
    float rest = max(0.0, 1.0 - w.r - w.g - w.b);
    vec4 tint = _ColorR * w.r + _ColorG * w.g + _ColorB * w.b + _ColorA * rest;
    vec4 albedo = texture(_MainTex, v_UV) * _Color * tint;
    BrewSurface s;
    s.albedo = albedo.rgb;
    s.normal = normalize(v_Normal);
    s.emission = vec3(0.0);
    s.smoothness = _Glossiness;
    s.metallic = _Metallic;
    o_Color = vec4(brew_Lighting(s, v_WorldPos), albedo.a);
}
