#shader Brew/Liquid
#queue Geometry
// The shown set, then three channels the splat map paints in through its red,
// green and blue.
#property _Color Color 0.4 0.6 1 1
#property _Glossiness Float 0.8
#property _Metallic Float 0
#property _UseGlitterBase Float 0
#property _GlitterColorBase Color 0 0 0 1
#property _ColorR Color 1 1 1 1
#property _GlossinessR Float 0.8
#property _MetallicR Float 0
#property _UseGlitterR Float 0
#property _GlitterColorR Color 0 0 0 1
#property _ColorG Color 1 1 1 1
#property _GlossinessG Float 0.8
#property _MetallicG Float 0
#property _UseGlitterG Float 0
#property _GlitterColorG Color 0 0 0 1
#property _ColorB Color 1 1 1 1
#property _GlossinessB Float 0.8
#property _MetallicB Float 0
#property _UseGlitterB Float 0
#property _GlitterColorB Color 0 0 0 1
#property _Splat Texture black
#property _WaveStrength Float 0.05

#vertex
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
void main() {
    vec3 wp = brew_ObjectToWorldPos(a_Position);
    v_WorldPos = wp;
    v_Normal = brew_ObjectToWorldNormal(a_Normal);
    v_UV = a_UV;
    gl_Position = brew_WorldToClip(wp);
}

#fragment
#include "BrewLighting.glsl"
uniform vec4 _Color;
uniform float _Glossiness;
uniform float _Metallic;
uniform float _UseGlitterBase;
uniform vec4 _GlitterColorBase;
uniform vec4 _ColorR;
uniform float _GlossinessR;
uniform float _MetallicR;
uniform float _UseGlitterR;
uniform vec4 _GlitterColorR;
uniform vec4 _ColorG;
uniform float _GlossinessG;
uniform float _MetallicG;
uniform float _UseGlitterG;
uniform vec4 _GlitterColorG;
uniform vec4 _ColorB;
uniform float _GlossinessB;
uniform float _MetallicB;
uniform float _UseGlitterB;
uniform vec4 _GlitterColorB;
uniform sampler2D _Splat;
uniform float _WaveStrength;
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

void main() {
    vec4 splat = clamp(texture(_Splat, v_UV), 0.0, 1.0);
    vec3 color = _Color.rgb;
    float gloss = _Glossiness;
    float metal = _Metallic;
    float glitter = step(0.5, _UseGlitterBase);
    vec3 glitterColor = _GlitterColorBase.rgb;

    color = mix(color, _ColorR.rgb, splat.r);
    gloss = mix(gloss, _GlossinessR, splat.r);
    metal = mix(metal, _MetallicR, splat.r);
    glitter = mix(glitter, step(0.5, _UseGlitterR), splat.r);
    glitterColor = mix(glitterColor, _GlitterColorR.rgb, splat.r);

    color = mix(color, _ColorG.rgb, splat.g);
    gloss = mix(gloss, _GlossinessG, splat.g);
    metal = mix(metal, _MetallicG, splat.g);
    glitter = mix(glitter, step(0.5, _UseGlitterG), splat.g);
    glitterColor = mix(glitterColor, _GlitterColorG.rgb, splat.g);

    color = mix(color, _ColorB.rgb, splat.b);
    gloss = mix(gloss, _GlossinessB, splat.b);
    metal = mix(metal, _MetallicB, splat.b);
    glitter = mix(glitter, step(0.5, _UseGlitterB), splat.b);
    glitterColor = mix(glitterColor, _GlitterColorB.rgb, splat.b);

    // Sparse twinkling cells across the surface.
    float t = brew_Time.y;
    float h = Hash(floor(v_WorldPos.xz * 24.0));
    float twinkle = 0.5 + 0.5 * sin(t * 6.0 + h * 40.0);
    vec3 sparkle = glitterColor * (step(0.93, h) * twinkle * glitter * 1.5);

    vec3 ripple = vec3(sin(v_WorldPos.x * 3.0 + t * 2.0), 0.0, cos(v_WorldPos.z * 3.0 + t * 1.7)) * _WaveStrength;
    BrewSurface s;
    s.albedo = color;
    s.normal = normalize(v_Normal + ripple);
    s.emission = sparkle;
    s.smoothness = gloss;
    s.metallic = metal;
    o_Color = vec4(brew_Lighting(s, v_WorldPos), _Color.a);
}
