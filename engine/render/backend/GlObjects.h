#pragma once
// The GL device's own objects: what it keeps in a mesh's, texture's or
// shader's GPU slot, and the render targets it makes for itself. Backend code
// only (it needs a current GL context).
#include <epoxy/gl.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/render/GpuResource.h"

namespace engine::gl {

// Units 0..13 hold material textures; the last two are the engine's own.
inline constexpr int kMaxMaterialTextures = 14;
inline constexpr int kShadowMapUnit = 14;
inline constexpr int kDepthTextureUnit = 15;
inline constexpr GLuint kModelAttribute = 8; // a mat4: locations 8 to 11
inline constexpr int kVertexFloats = 16;     // position 3, normal 3, tangent 4, uv 2, colour 4

struct Alive {};
using AliveToken = std::shared_ptr<Alive>;

inline bool SameOwner(const std::weak_ptr<Alive>& a, const AliveToken& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

// GPU objects remember whether their device still exists: after Graphics::Shutdown
// (or at process exit) there is no context to delete them in.
struct GlMesh : GpuResource {
    std::weak_ptr<Alive> alive;
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<std::pair<GLsizei, GLsizei>> ranges; // first index, count per sub-mesh
    GLintptr instanceOffset = -1;
    int uploads = 0;
    ~GlMesh() override {
        if (alive.expired()) return;
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
    }
};

struct GlTexture : GpuResource {
    std::weak_ptr<Alive> alive;
    GLuint tex = 0;
    ~GlTexture() override {
        if (!alive.expired()) glDeleteTextures(1, &tex);
    }
};

struct GlTarget : GpuResource {
    std::weak_ptr<Alive> alive;
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    ~GlTarget() override {
        if (alive.expired()) return;
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &color);
        if (depth) glDeleteTextures(1, &depth);
    }
};

struct Uniform {
    GLint location = -1;
    GLenum type = 0;
    int propertyId = -1;
    int unit = -1;
    bool isST = false;
};

struct Builtins {
    GLint v = -1, p = -1, vp = -1, camPos = -1, time = -1, screen = -1, zbuf = -1, proj = -1, ambient = -1;
    GLint lightCount = -1, lightPos = -1, lightColor = -1, lightAtten = -1;
    GLint shadowsOn = -1, worldToShadow = -1, shadowParams = -1;
};

struct GlProgram : GpuResource {
    std::weak_ptr<Alive> alive;
    GLuint program = 0;
    std::vector<Uniform> uniforms;
    Builtins builtins;
    std::uint64_t passSerial = 0;
    ~GlProgram() override {
        if (!alive.expired()) glDeleteProgram(program);
    }
};

// A render target of our own (the back buffer and its helpers).
struct OwnTarget {
    GLuint fbo = 0, color = 0, depth = 0; // color: texture, or renderbuffer when multisampled
    bool colorIsRenderbuffer = false;
    int width = 0, height = 0, samples = 1;
    void Destroy() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) {
            if (colorIsRenderbuffer)
                glDeleteRenderbuffers(1, &color);
            else
                glDeleteTextures(1, &color);
        }
        if (depth) glDeleteRenderbuffers(1, &depth);
        *this = OwnTarget{};
    }
};

} // namespace engine::gl
