#shader Standard
// The collection screen asks for this name; the stencil it sets is stored, not used.
#alias Standard_Beastiary
// Cut by a plane: what lies on the side "_Plane" (normal xyz, distance w) points
// to is not drawn. The melting pot's solid and molten contents keep opposite sides.
#variant Standard_Plane Opaque BREW_CLIP_PLANE
// Alpha-masked models: what is less opaque than "_Cutoff" is not drawn.
#variant Standard_Cutout Opaque BREW_ALPHA_CUTOFF
#queue Geometry
#property _Color Color 1 1 1 1
#property _MainTex Texture white
#property _Glossiness Float 0.5
#property _Metallic Float 0
#property _BumpMap Texture bump
#property _BumpScale Float 1
#property _EmissionColor Color 0 0 0 1
#property _EmissionMap Texture white
#property _Stencil Float 0
#property _Plane Vector 0 0 0 0
#property _Cutoff Float 0.5

#vertex
uniform vec4 _MainTex_ST;
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec4 v_Tangent;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    vec3 wp = brew_ObjectToWorldPos(a_Position);
    v_WorldPos = wp;
    v_Normal = brew_ObjectToWorldNormal(a_Normal);
    v_Tangent = vec4(brew_ObjectToWorldDir(a_Tangent.xyz), a_Tangent.w);
    v_UV = brew_TransformTex(a_UV, _MainTex_ST);
    v_Color = a_Color;
    gl_Position = brew_WorldToClip(wp);
}

#fragment
#include "BrewLighting.glsl"
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Glossiness;
uniform float _Metallic;
uniform sampler2D _BumpMap;
uniform float _BumpScale;
uniform vec4 _EmissionColor;
uniform sampler2D _EmissionMap;
#ifdef BREW_CLIP_PLANE
uniform vec4 _Plane;
#endif
#ifdef BREW_ALPHA_CUTOFF
uniform float _Cutoff;
#endif
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec4 v_Tangent;
in vec2 v_UV;
in vec4 v_Color;
void main() {
#ifdef BREW_CLIP_PLANE
    if (dot(_Plane.xyz, v_WorldPos) + _Plane.w > 0.0) discard;
#endif
    vec4 albedo = texture(_MainTex, v_UV) * _Color * v_Color;
#ifdef BREW_ALPHA_CUTOFF
    if (albedo.a < _Cutoff) discard;
#endif
    vec3 n = normalize(v_Normal);
    vec3 t = normalize(v_Tangent.xyz - n * dot(n, v_Tangent.xyz));
    vec3 b = cross(n, t) * v_Tangent.w;
    vec3 tn = texture(_BumpMap, v_UV).xyz * 2.0 - 1.0;
    tn.xy *= _BumpScale;
    BrewSurface s;
    s.albedo = albedo.rgb;
    s.normal = normalize(t * tn.x + b * tn.y + n * max(tn.z, 0.001));
    s.emission = _EmissionColor.rgb * texture(_EmissionMap, v_UV).rgb;
    s.smoothness = _Glossiness;
    s.metallic = _Metallic;
    o_Color = vec4(brew_Lighting(s, v_WorldPos), albedo.a);
}
