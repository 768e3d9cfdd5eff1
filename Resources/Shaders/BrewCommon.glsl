// Included at the top of every shader stage: the vertex inputs, the values the
// engine sets for each camera pass, and small helpers. Kept to the subset that
// compiles as both GLSL 3.30 core and GLSL ES 3.00.
uniform mat4 brew_MatrixV;
uniform mat4 brew_MatrixP;
uniform mat4 brew_MatrixVP;
uniform vec3 brew_WorldSpaceCameraPos;
uniform vec4 brew_Time;         // (t / 20, t, 2t, 3t) in seconds of game time
uniform vec4 brew_ScreenParams; // (width, height, 1 + 1 / width, 1 + 1 / height) of the target
uniform vec4 brew_ZBufferParams;
uniform vec4 brew_ProjectionParams; // (1 or -1 for orthographic, near, far, 1 / far)

#ifdef BREW_VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Tangent;
layout(location = 3) in vec2 a_UV;
layout(location = 4) in vec4 a_Color;
// One matrix per instance: the engine batches equal mesh and material pairs.
layout(location = 8) in mat4 brew_ObjectToWorld;

// Passes that draw the same mesh again (the flash overlay) must land on exactly
// the same depth.
invariant gl_Position;

vec3 brew_ObjectToWorldPos(vec3 p) { return (brew_ObjectToWorld * vec4(p, 1.0)).xyz; }
vec4 brew_WorldToClip(vec3 w) { return brew_MatrixVP * vec4(w, 1.0); }
vec4 brew_ObjectToClip(vec3 p) { return brew_MatrixVP * (brew_ObjectToWorld * vec4(p, 1.0)); }
// Normals take the inverse scale: for M = R * S that is M * n / s^2, which
// avoids an inverse per vertex.
vec3 brew_ObjectToWorldNormal(vec3 n) {
    mat3 m = mat3(brew_ObjectToWorld);
    vec3 s2 = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
    vec3 w = m * (n / s2);
    float len = length(w);
    return len > 0.0 ? w / len : vec3(0.0, 1.0, 0.0);
}
vec3 brew_ObjectToWorldDir(vec3 d) {
    vec3 w = mat3(brew_ObjectToWorld) * d;
    float len = length(w);
    return len > 0.0 ? w / len : vec3(1.0, 0.0, 0.0);
}
#endif

#ifdef BREW_FRAGMENT
layout(location = 0) out vec4 o_Color;
#endif

vec2 brew_TransformTex(vec2 uv, vec4 st) { return uv * st.xy + st.zw; }
float brew_Luminance(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
