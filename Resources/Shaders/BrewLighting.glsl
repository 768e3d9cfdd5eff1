// Lighting for lit surfaces: ambient plus up to four lights (light 0 is the
// shadow-casting sun when there is one), Blinn-Phong specular shaped by
// smoothness and metallic.
uniform vec4 brew_AmbientColor;
uniform int brew_LightCount;
uniform vec4 brew_LightPosition[4]; // w 0: xyz points towards the light; w 1: position
uniform vec4 brew_LightColor[4];
uniform vec4 brew_LightAtten[4]; // x: 1 / range^2
uniform int brew_ShadowsOn;
uniform mat4 brew_WorldToShadow;
uniform vec4 brew_ShadowParams; // (strength, depth bias, 1 / map size, world size of a map texel)
uniform sampler2D brew_ShadowMap;

struct BrewSurface {
    vec3 albedo;
    vec3 normal;
    vec3 emission;
    float smoothness;
    float metallic;
};

float brew_Shadow(vec3 worldPos, vec3 normal, float ndotl) {
    if (brew_ShadowsOn == 0) return 1.0;
    if (ndotl <= 0.0) return 0.0; // turned away: the surface shades itself
    // Looking the map up a little off the surface keeps faces at grazing angles
    // from shadowing themselves in stripes.
    vec3 lookup = worldPos + normal * (brew_ShadowParams.w * 1.5);
    vec4 sc = brew_WorldToShadow * vec4(lookup, 1.0);
    vec3 p = sc.xyz / sc.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Surfaces turned away from the sun need more bias against self-shadowing.
    float bias = brew_ShadowParams.y * (1.0 + 3.0 * (1.0 - clamp(ndotl, 0.0, 1.0)));
    float texel = brew_ShadowParams.z;
    float lit = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec2 o = vec2(float(i / 2) - 0.5, float(i - (i / 2) * 2) - 0.5) * texel;
        lit += (p.z - bias <= texture(brew_ShadowMap, p.xy + o).r) ? 0.25 : 0.0;
    }
    return mix(1.0, lit, brew_ShadowParams.x);
}

vec3 brew_Lighting(BrewSurface s, vec3 worldPos) {
    vec3 n = normalize(s.normal);
    vec3 v = normalize(brew_WorldSpaceCameraPos - worldPos);
    float metallic = clamp(s.metallic, 0.0, 1.0);
    float smoothness = clamp(s.smoothness, 0.0, 1.0);
    vec3 diffuseColor = s.albedo * (1.0 - metallic);
    vec3 specColor = mix(vec3(0.04), s.albedo, metallic);
    float shininess = exp2(10.0 * smoothness + 1.0);
    float specNorm = (shininess + 2.0) / 8.0;
    vec3 color = brew_AmbientColor.rgb * (diffuseColor + specColor * (0.5 + 0.5 * smoothness));
    for (int i = 0; i < 4; ++i) {
        if (i >= brew_LightCount) break;
        vec4 lp = brew_LightPosition[i];
        vec3 l;
        float atten = 1.0;
        if (lp.w == 0.0) {
            l = normalize(lp.xyz);
        } else {
            vec3 d = lp.xyz - worldPos;
            float d2 = dot(d, d);
            l = d * inversesqrt(max(d2, 1e-8));
            float t = clamp(1.0 - d2 * brew_LightAtten[i].x, 0.0, 1.0);
            atten = t * t;
        }
        float ndotl = max(dot(n, l), 0.0);
        if (i == 0 && lp.w == 0.0) atten *= brew_Shadow(worldPos, n, ndotl);
        vec3 h = normalize(l + v);
        float spec = pow(max(dot(n, h), 0.0), shininess) * specNorm;
        color += brew_LightColor[i].rgb * (atten * ndotl) * (diffuseColor + specColor * spec);
    }
    return color + s.emission;
}
