#include "engine/render/backend/GlDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "engine/core/Log.h"
#include "engine/math/Matrix.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"

namespace engine {
namespace {

// Units 0..13 hold material textures; the last two are the engine's own.
constexpr int kMaxMaterialTextures = 14;
constexpr int kShadowMapUnit = 14;
constexpr int kDepthTextureUnit = 15;
constexpr GLuint kModelAttribute = 8; // a mat4: locations 8 to 11
constexpr int kVertexFloats = 16;     // position 3, normal 3, tangent 4, uv 2, colour 4

struct Alive {};
using AliveToken = std::shared_ptr<Alive>;

bool SameOwner(const std::weak_ptr<Alive>& a, const AliveToken& b) {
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

GLenum CompareFn(CompareFunction f) {
    switch (f) {
    case CompareFunction::Never:
        return GL_NEVER;
    case CompareFunction::Less:
        return GL_LESS;
    case CompareFunction::Equal:
        return GL_EQUAL;
    case CompareFunction::LessEqual:
        return GL_LEQUAL;
    case CompareFunction::Greater:
        return GL_GREATER;
    case CompareFunction::NotEqual:
        return GL_NOTEQUAL;
    case CompareFunction::GreaterEqual:
        return GL_GEQUAL;
    case CompareFunction::Always:
        return GL_ALWAYS;
    }
    return GL_LEQUAL;
}

bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::shared_ptr<Mesh> BuildBlitQuad() {
    auto m = std::make_shared<Mesh>("BlitQuad");
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    m->SetUVs({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    m->SetTriangles({0, 3, 1, 3, 0, 2});
    return m;
}

} // namespace

struct GlDevice::Impl {
    std::unique_ptr<GlSurface> surface;
    AliveToken alive = std::make_shared<Alive>();
    GlslDialect dialect = GlslDialect::Glsl330;
    Vector2Int screen;
    float designAspect = 9.0f / 16.0f; // width / height the window keeps
    DeviceSettings settings;

    OwnTarget back;     // drawn into (maybe multisampled)
    OwnTarget resolved; // single-sample copy of back at the render size
    OwnTarget readback; // resolved scaled to the screen size, for read-back when the render scale is not 1
    bool backDirty = true;
    OwnTarget depthCopy;
    GLuint depthCopyTex = 0;
    int depthCopyW = 0, depthCopyH = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    bool inShadowPass = false;
    GLuint fallbackTex = 0;

    GLuint instanceVbo = 0;
    int instanceCapacity = 0, instanceCursor = 0;

    // Current state, to skip redundant calls.
    RenderTexture* target = nullptr;
    bool targetIsScreen = true;
    GLuint boundFbo = 0;
    Vector2Int targetSize{0, 0};
    GLuint program = 0;
    GLuint vao = 0;
    const Material* lastMaterial = nullptr;
    std::uint64_t lastMaterialVersion = 0;
    GLuint lastMaterialProgram = 0;
    const Texture* lastMainTexOverride = nullptr;
    int blend = -1, zWrite = -1, zTest = -1, cull = -1, frontCw = -1;
    PassConstants pass;
    std::uint64_t passSerial = 1;
    std::set<GLenum> reportedErrors;
    std::shared_ptr<Mesh> blitQuad;
    std::unique_ptr<Material> blitMaterial;

    float scale() const { return settings.renderScale; }
    Vector2Int renderSize() const {
        return {std::max(1, static_cast<int>(std::lround(screen.x * scale()))),
                std::max(1, static_cast<int>(std::lround(screen.y * scale())))};
    }

    // ------------------------------------------------------------ own targets

    // Resources made by an earlier device (before a restart) are dropped and made again.
    template <typename T> T* Owned(GpuSlot& slot) {
        auto* r = static_cast<T*>(slot.resource.get());
        if (r && !SameOwner(r->alive, alive)) {
            slot.Reset();
            return nullptr;
        }
        return r;
    }

    bool MakeTarget(OwnTarget& t, int w, int h, int samples, bool withDepth) {
        bool wasBound = t.fbo != 0 && t.fbo == boundFbo;
        t.Destroy();
        t.width = w;
        t.height = h;
        t.samples = samples;
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        if (samples > 1) {
            t.colorIsRenderbuffer = true;
            glGenRenderbuffers(1, &t.color);
            glBindRenderbuffer(GL_RENDERBUFFER, t.color);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
        } else {
            glGenTextures(1, &t.color);
            glBindTexture(GL_TEXTURE_2D, t.color);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        }
        if (withDepth) {
            glGenRenderbuffers(1, &t.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
            if (samples > 1)
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
            else
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        }
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (wasBound) boundFbo = t.fbo;
        glBindFramebuffer(GL_FRAMEBUFFER, boundFbo);
        return ok;
    }

    void EnsureBackBuffer() {
        Vector2Int rs = renderSize();
        int samples = std::max(1, settings.msaaSamples);
        if (back.fbo && back.width == rs.x && back.height == rs.y && back.samples == samples) return;
        GLint maxSamples = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples = std::min(samples, std::max(1, static_cast<int>(maxSamples)));
        if (!MakeTarget(back, rs.x, rs.y, samples, true) && samples > 1) {
            Log::Warning("Multisampled back buffer not available; drawing without MSAA");
            MakeTarget(back, rs.x, rs.y, 1, true);
        }
        if (back.samples > 1)
            MakeTarget(resolved, rs.x, rs.y, 1, false);
        else
            resolved.Destroy();
        readback.Destroy();
        backDirty = true;
    }

    const OwnTarget& Resolved() {
        if (back.samples <= 1) return back;
        if (backDirty) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, back.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.fbo);
            glDisable(GL_SCISSOR_TEST);
            glBlitFramebuffer(0, 0, back.width, back.height, 0, 0, back.width, back.height,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
            RestoreDrawFbo();
            backDirty = false;
        }
        return resolved;
    }

    void RestoreDrawFbo() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, boundFbo);
        scissorDirty = true;
    }
    bool scissorDirty = false;
    bool scissorOn = false;
    RectInt scissorRect;

    // ------------------------------------------------------------ resources

    GlTarget* EnsureTarget(RenderTexture& rt) {
        GpuSlot& slot = rt.gpu();
        auto* t = Owned<GlTarget>(slot);
        if (t && (t->width != rt.width() || t->height != rt.height())) {
            slot.Reset();
            t = nullptr;
        }
        if (!t) {
            auto made = std::make_unique<GlTarget>();
            made->alive = alive;
            made->width = rt.width();
            made->height = rt.height();
            glGenTextures(1, &made->color);
            glBindTexture(GL_TEXTURE_2D, made->color);
            GLenum internal = GL_RGBA8, type = GL_UNSIGNED_BYTE;
            if (rt.format() == RenderTextureFormat::ARGBHalf) {
                internal = GL_RGBA16F;
                type = GL_HALF_FLOAT;
            } else if (rt.format() == RenderTextureFormat::ARGBFloat) {
                internal = GL_RGBA32F;
                type = GL_FLOAT;
            }
            glTexImage2D(GL_TEXTURE_2D, 0, internal, rt.width(), rt.height(), 0, GL_RGBA, type, nullptr);
            if (rt.depth() > 0) {
                glGenTextures(1, &made->depth);
                glBindTexture(GL_TEXTURE_2D, made->depth);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, rt.width(), rt.height(), 0,
                             GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            }
            glGenFramebuffers(1, &made->fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, made->fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, made->color, 0);
            if (made->depth)
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                       made->depth, 0);
            GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
            glBindFramebuffer(GL_FRAMEBUFFER, boundFbo);
            if (status != GL_FRAMEBUFFER_COMPLETE) {
                Log::Error("RenderTexture " + rt.name() + ": the GPU cannot draw into this format");
                return nullptr;
            }
            // A new target starts cleared, as freshly made textures read elsewhere.
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, made->fbo);
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0, 0, 0, 0);
            glDepthMask(GL_TRUE);
            zWrite = 1;
            glClear(GL_COLOR_BUFFER_BIT | (made->depth ? GL_DEPTH_BUFFER_BIT : 0));
            RestoreDrawFbo();
            t = made.get();
            slot.resource = std::move(made);
            slot.uploadedVersion = 0;
            rt.MarkCreated(true);
        }
        if (slot.uploadedVersion != rt.version()) {
            glBindTexture(GL_TEXTURE_2D, t->color);
            ApplySampler(rt, false);
            slot.uploadedVersion = rt.version();
        }
        return t;
    }

    void ApplySampler(const Texture& tex, bool mips) {
        GLint mag = tex.filterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        GLint min = mag;
        if (mips) {
            switch (tex.filterMode()) {
            case FilterMode::Point:
                min = GL_NEAREST_MIPMAP_NEAREST;
                break;
            case FilterMode::Bilinear:
                min = GL_LINEAR_MIPMAP_NEAREST;
                break;
            case FilterMode::Trilinear:
                min = GL_LINEAR_MIPMAP_LINEAR;
                break;
            }
        }
        GLint wrap = tex.wrapMode() == TextureWrapMode::Clamp    ? GL_CLAMP_TO_EDGE
                     : tex.wrapMode() == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                                 : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }

    GLuint EnsureTexture(const Texture* tex) {
        if (!tex) return fallbackTex;
        if (auto* rt = dynamic_cast<const RenderTexture*>(tex)) {
            GlTarget* t = EnsureTarget(const_cast<RenderTexture&>(*rt));
            return t ? t->color : fallbackTex;
        }
        auto* t2 = dynamic_cast<const Texture2D*>(tex);
        if (!t2 || t2->width() <= 0 || t2->height() <= 0) return fallbackTex;
        GpuSlot& slot = t2->gpu();
        auto* gt = Owned<GlTexture>(slot);
        if (!gt) {
            auto made = std::make_unique<GlTexture>();
            made->alive = alive;
            glGenTextures(1, &made->tex);
            gt = made.get();
            slot.resource = std::move(made);
            slot.uploadedVersion = 0;
        }
        if (slot.uploadedVersion != t2->version()) {
            glBindTexture(GL_TEXTURE_2D, gt->tex);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // Our rows run bottom to top, as GL's do: uv (0, 0) is pixel (0, 0).
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2->width(), t2->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         t2->GetPixels32().data());
            bool mips = t2->mipChain();
            if (mips) glGenerateMipmap(GL_TEXTURE_2D);
            ApplySampler(*t2, mips);
            slot.uploadedVersion = t2->version();
        }
        return gt->tex;
    }

    GlMesh* EnsureMesh(const Mesh& mesh) {
        GpuSlot& slot = mesh.gpu();
        auto* gm = Owned<GlMesh>(slot);
        if (!gm) {
            auto made = std::make_unique<GlMesh>();
            made->alive = alive;
            glGenVertexArrays(1, &made->vao);
            glGenBuffers(1, &made->vbo);
            glGenBuffers(1, &made->ibo);
            glBindVertexArray(made->vao);
            vao = made->vao;
            glBindBuffer(GL_ARRAY_BUFFER, made->vbo);
            const GLsizei stride = kVertexFloats * sizeof(float);
            auto attr = [&](GLuint loc, GLint size, int offsetFloats) {
                glEnableVertexAttribArray(loc);
                glVertexAttribPointer(
                    loc, size, GL_FLOAT, GL_FALSE, stride,
                    reinterpret_cast<const void*>(static_cast<uintptr_t>(offsetFloats * 4)));
            };
            attr(0, 3, 0);
            attr(1, 3, 3);
            attr(2, 4, 6);
            attr(3, 2, 10);
            attr(4, 4, 12);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            for (GLuint c = 0; c < 4; ++c) {
                glEnableVertexAttribArray(kModelAttribute + c);
                glVertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                                      reinterpret_cast<const void*>(static_cast<uintptr_t>(c * 16)));
                glVertexAttribDivisor(kModelAttribute + c, 1);
            }
            made->instanceOffset = 0;
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, made->ibo);
            gm = made.get();
            slot.resource = std::move(made);
            slot.uploadedVersion = 0;
        }
        if (slot.uploadedVersion != mesh.version()) {
            size_t n = static_cast<size_t>(mesh.vertexCount());
            std::vector<float> data(n * kVertexFloats);
            const auto& p = mesh.vertices();
            const auto& nr = mesh.normals();
            const auto& tg = mesh.tangents();
            const auto& uv = mesh.uv();
            const auto& col = mesh.colors();
            for (size_t i = 0; i < n; ++i) {
                float* d = &data[i * kVertexFloats];
                d[0] = p[i].x, d[1] = p[i].y, d[2] = p[i].z;
                Vector3 nv = i < nr.size() ? nr[i] : Vector3(0.0f);
                d[3] = nv.x, d[4] = nv.y, d[5] = nv.z;
                Vector4 tv = i < tg.size() ? tg[i] : Vector4(1, 0, 0, 1);
                d[6] = tv.x, d[7] = tv.y, d[8] = tv.z, d[9] = tv.w;
                Vector2 t = i < uv.size() ? uv[i] : Vector2(0.0f);
                d[10] = t.x, d[11] = t.y;
                Color c = i < col.size() ? col[i] : Color(1, 1, 1, 1);
                d[12] = c.r, d[13] = c.g, d[14] = c.b, d[15] = c.a;
            }
            std::vector<std::uint32_t> indices;
            gm->ranges.clear();
            for (int s = 0; s < mesh.subMeshCount(); ++s) {
                const auto& tri = mesh.GetTriangles(s);
                gm->ranges.emplace_back(static_cast<GLsizei>(indices.size()),
                                        static_cast<GLsizei>(tri.size()));
                for (int i : tri)
                    indices.push_back(static_cast<std::uint32_t>(i));
            }
            // Meshes rebuilt over and over (particles, liquids) get a dynamic buffer.
            GLenum usage = ++gm->uploads > 2 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
            glBindVertexArray(gm->vao);
            vao = gm->vao;
            glBindBuffer(GL_ARRAY_BUFFER, gm->vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                         usage);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm->ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(),
                         usage);
            slot.uploadedVersion = mesh.version();
        }
        return gm;
    }

    GLuint CompileStage(const Shader& shader, ShaderStage stage, std::string* log) {
        std::string src = shader.ComposeSource(stage, dialect);
        GLuint s = glCreateShader(stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
        const char* text = src.c_str();
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            GLint len = 0;
            glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
            std::string info(static_cast<size_t>(std::max(1, len)), '\0');
            glGetShaderInfoLog(s, len, nullptr, info.data());
            if (log)
                *log += std::string(stage == ShaderStage::Vertex ? "vertex: " : "fragment: ") + info.c_str();
            glDeleteShader(s);
            return 0;
        }
        return s;
    }

    GlProgram* EnsureProgram(const Shader& shader, std::string* logOut = nullptr) {
        GpuSlot& slot = shader.gpu();
        if (auto* existing = Owned<GlProgram>(slot)) return existing;
        if (!shader.isSupported()) return nullptr;
        std::string log;
        GLuint vs = CompileStage(shader, ShaderStage::Vertex, &log);
        GLuint fs = vs ? CompileStage(shader, ShaderStage::Fragment, &log) : 0;
        GLuint prog = 0;
        if (vs && fs) {
            prog = glCreateProgram();
            glAttachShader(prog, vs);
            glAttachShader(prog, fs);
            glLinkProgram(prog);
            GLint ok = 0;
            glGetProgramiv(prog, GL_LINK_STATUS, &ok);
            if (!ok) {
                GLint len = 0;
                glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
                std::string info(static_cast<size_t>(std::max(1, len)), '\0');
                glGetProgramInfoLog(prog, len, nullptr, info.data());
                log += std::string("link: ") + info.c_str();
                glDeleteProgram(prog);
                prog = 0;
            }
        }
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        if (!prog) {
            Log::Error("Shader \"" + shader.name() + "\" failed to compile: " + log);
            shader.MarkFailed();
            if (logOut) *logOut = log;
            return nullptr;
        }
        auto made = std::make_unique<GlProgram>();
        made->alive = alive;
        made->program = prog;
        glUseProgram(prog);
        program = prog;
        GLint count = 0;
        glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
        int nextUnit = 0;
        for (GLint i = 0; i < count; ++i) {
            char nameBuf[256];
            GLsizei len = 0;
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(prog, static_cast<GLuint>(i), sizeof(nameBuf), &len, &size, &type, nameBuf);
            std::string name(nameBuf, static_cast<size_t>(len));
            if (EndsWith(name, "[0]")) name.resize(name.size() - 3);
            GLint loc = glGetUniformLocation(prog, name.c_str());
            if (loc < 0) continue;
            Builtins& b = made->builtins;
            if (name == "brew_MatrixV")
                b.v = loc;
            else if (name == "brew_MatrixP")
                b.p = loc;
            else if (name == "brew_MatrixVP")
                b.vp = loc;
            else if (name == "brew_WorldSpaceCameraPos")
                b.camPos = loc;
            else if (name == "brew_Time")
                b.time = loc;
            else if (name == "brew_ScreenParams")
                b.screen = loc;
            else if (name == "brew_ZBufferParams")
                b.zbuf = loc;
            else if (name == "brew_ProjectionParams")
                b.proj = loc;
            else if (name == "brew_AmbientColor")
                b.ambient = loc;
            else if (name == "brew_LightCount")
                b.lightCount = loc;
            else if (name == "brew_LightPosition")
                b.lightPos = loc;
            else if (name == "brew_LightColor")
                b.lightColor = loc;
            else if (name == "brew_LightAtten")
                b.lightAtten = loc;
            else if (name == "brew_ShadowsOn")
                b.shadowsOn = loc;
            else if (name == "brew_WorldToShadow")
                b.worldToShadow = loc;
            else if (name == "brew_ShadowParams")
                b.shadowParams = loc;
            else if (name == "brew_ShadowMap")
                glUniform1i(loc, kShadowMapUnit);
            else if (name == "_CameraDepthTexture")
                glUniform1i(loc, kDepthTextureUnit);
            else if (name.rfind("brew_", 0) == 0)
                continue;
            else {
                Uniform u;
                u.location = loc;
                u.type = type;
                u.propertyId = Shader::PropertyToID(name);
                u.isST = EndsWith(name, "_ST");
                if (type == GL_SAMPLER_2D) {
                    if (nextUnit >= kMaxMaterialTextures) {
                        Log::Error("Shader \"" + shader.name() + "\" uses too many textures");
                        continue;
                    }
                    u.unit = nextUnit++;
                    glUniform1i(loc, u.unit);
                }
                made->uniforms.push_back(u);
            }
        }
        GlProgram* p = made.get();
        slot.resource = std::move(made);
        return p;
    }

    void UseProgram(GlProgram& p) {
        if (program != p.program) {
            glUseProgram(p.program);
            program = p.program;
        }
        if (p.passSerial != passSerial) {
            const Builtins& b = p.builtins;
            const PassConstants& c = pass;
            if (b.v >= 0) glUniformMatrix4fv(b.v, 1, GL_FALSE, &c.view[0][0]);
            if (b.p >= 0) glUniformMatrix4fv(b.p, 1, GL_FALSE, &c.projection[0][0]);
            if (b.vp >= 0) glUniformMatrix4fv(b.vp, 1, GL_FALSE, &c.viewProjection[0][0]);
            if (b.camPos >= 0) glUniform3fv(b.camPos, 1, &c.cameraPosition[0]);
            if (b.time >= 0) glUniform4fv(b.time, 1, &c.time[0]);
            if (b.screen >= 0) glUniform4fv(b.screen, 1, &c.screenParams[0]);
            if (b.zbuf >= 0) glUniform4fv(b.zbuf, 1, &c.zBufferParams[0]);
            if (b.proj >= 0) glUniform4fv(b.proj, 1, &c.projectionParams[0]);
            if (b.ambient >= 0) glUniform4f(b.ambient, c.ambient.r, c.ambient.g, c.ambient.b, c.ambient.a);
            if (b.lightCount >= 0) glUniform1i(b.lightCount, c.lightCount);
            if (b.lightPos >= 0) glUniform4fv(b.lightPos, kMaxLights, &c.lightPosition[0][0]);
            if (b.lightColor >= 0) glUniform4fv(b.lightColor, kMaxLights, &c.lightColor[0][0]);
            if (b.lightAtten >= 0) glUniform4fv(b.lightAtten, kMaxLights, &c.lightAttenuation[0][0]);
            if (b.shadowsOn >= 0) glUniform1i(b.shadowsOn, c.shadows ? 1 : 0);
            if (b.worldToShadow >= 0)
                glUniformMatrix4fv(b.worldToShadow, 1, GL_FALSE, &c.worldToShadow[0][0]);
            if (b.shadowParams >= 0) glUniform4fv(b.shadowParams, 1, &c.shadowParams[0]);
            p.passSerial = passSerial;
        }
    }

    void ApplyMaterial(GlProgram& p, const Material& m, const Texture* mainTexOverride) {
        if (lastMaterial == &m && lastMaterialVersion == m.version() && lastMaterialProgram == p.program &&
            lastMainTexOverride == mainTexOverride)
            return;
        static const int mainTexId = Shader::PropertyToID("_MainTex");
        const Shader* sh = m.shader();
        for (const Uniform& u : p.uniforms) {
            const Material::Value* v = m.FindValue(u.propertyId);
            if (u.type == GL_SAMPLER_2D) {
                const Texture* tex = nullptr;
                std::shared_ptr<Texture2D> def;
                if (mainTexOverride && u.propertyId == mainTexId)
                    tex = mainTexOverride;
                else if (v && v->texture)
                    tex = v->texture.get();
                else {
                    const ShaderProperty* sp = sh ? sh->FindProperty(u.propertyId) : nullptr;
                    def = Texture2D::DefaultNamed(sp ? sp->defaultTexture : "white");
                    tex = def.get();
                }
                // Uploads bind to the active unit, so pick this one first.
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
                GLuint id = EnsureTexture(tex);
                glBindTexture(GL_TEXTURE_2D, id);
                continue;
            }
            Vector4 val(0.0f);
            if (v)
                val = v->v;
            else if (const ShaderProperty* sp = sh ? sh->FindProperty(u.propertyId) : nullptr)
                val = sp->defaultValue;
            else if (u.isST)
                val = Vector4(1, 1, 0, 0);
            switch (u.type) {
            case GL_FLOAT:
                glUniform1f(u.location, val.x);
                break;
            case GL_FLOAT_VEC2:
                glUniform2f(u.location, val.x, val.y);
                break;
            case GL_FLOAT_VEC3:
                glUniform3f(u.location, val.x, val.y, val.z);
                break;
            case GL_FLOAT_VEC4:
                glUniform4f(u.location, val.x, val.y, val.z, val.w);
                break;
            case GL_INT:
            case GL_BOOL:
                glUniform1i(u.location, static_cast<GLint>(std::lround(val.x)));
                break;
            default:
                break;
            }
        }
        glActiveTexture(GL_TEXTURE0);
        lastMaterial = &m;
        lastMaterialVersion = m.version();
        lastMaterialProgram = p.program;
        lastMainTexOverride = mainTexOverride;
    }

    void ApplyState(const RenderState& s, bool flip, bool blitState) {
        int b = static_cast<int>(s.blend);
        if (b != blend) {
            blend = b;
            if (s.blend == BlendMode::Opaque) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
                switch (s.blend) {
                case BlendMode::Alpha:
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                    break;
                case BlendMode::Premultiplied:
                    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                    break;
                case BlendMode::Additive:
                    glBlendFunc(GL_ONE, GL_ONE);
                    break;
                case BlendMode::AdditiveAlpha:
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                    break;
                case BlendMode::Multiply:
                    glBlendFunc(GL_DST_COLOR, GL_ZERO);
                    break;
                case BlendMode::Opaque:
                    break;
                }
            }
        }
        int zw = blitState ? 0 : (s.zWrite ? 1 : 0);
        if (zw != zWrite) {
            zWrite = zw;
            glDepthMask(zw ? GL_TRUE : GL_FALSE);
        }
        int zt = blitState ? static_cast<int>(CompareFunction::Always) : static_cast<int>(s.zTest);
        if (zt != zTest) {
            zTest = zt;
            glDepthFunc(CompareFn(static_cast<CompareFunction>(zt)));
        }
        int c = blitState ? static_cast<int>(CullMode::Off) : static_cast<int>(s.cull);
        if (c != cull) {
            cull = c;
            if (c == static_cast<int>(CullMode::Off)) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glCullFace(c == static_cast<int>(CullMode::Back) ? GL_BACK : GL_FRONT);
            }
        }
        // Left-handed world, right way up on screen: front faces wind clockwise.
        int cw = flip ? 0 : 1;
        if (cw != frontCw) {
            frontCw = cw;
            glFrontFace(cw ? GL_CW : GL_CCW);
        }
    }

    void DrawInternal(const Mesh& mesh, int submesh, const Material* material, const Shader* shader,
                      int first, int count, bool flip, const Texture* mainTexOverride, bool blitState) {
        GlProgram* p = EnsureProgram(*shader);
        if (!p) {
            static Shader* err = Shader::Find("Hidden/InternalError");
            if (!err || err == shader || !(p = EnsureProgram(*err))) return;
            shader = err;
        }
        UseProgram(*p);
        if (material && !inShadowPass) ApplyMaterial(*p, *material, mainTexOverride);
        ApplyState(material && material->shader() == shader ? material->renderState() : shader->state(), flip,
                   blitState);
        GlMesh* gm = EnsureMesh(mesh);
        if (submesh < 0 || submesh >= static_cast<int>(gm->ranges.size())) return;
        auto [firstIndex, indexCount] = gm->ranges[static_cast<size_t>(submesh)];
        if (indexCount == 0) return;
        if (vao != gm->vao) {
            glBindVertexArray(gm->vao);
            vao = gm->vao;
        }
        GLintptr offset = static_cast<GLintptr>(first) * static_cast<GLintptr>(sizeof(Matrix4x4));
        if (gm->instanceOffset != offset) {
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            for (GLuint c = 0; c < 4; ++c)
                glVertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                                      reinterpret_cast<const void*>(static_cast<uintptr_t>(offset + c * 16)));
            gm->instanceOffset = offset;
        }
        if (scissorDirty) ApplyScissor();
        glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndex) * 4), count);
        if (targetIsScreen && !inShadowPass) backDirty = true;
    }

    void ApplyScissor() {
        scissorDirty = false;
        if (!scissorOn) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        glEnable(GL_SCISSOR_TEST);
        RectInt r = scissorRect;
        if (targetIsScreen && scale() != 1.0f) r = Scaled(r);
        glScissor(r.x, r.y, r.width, r.height);
    }

    RectInt Scaled(const RectInt& r) const {
        float s = scale();
        int x0 = static_cast<int>(std::lround(r.x * s)), y0 = static_cast<int>(std::lround(r.y * s));
        int x1 = static_cast<int>(std::lround((r.x + r.width) * s)),
            y1 = static_cast<int>(std::lround((r.y + r.height) * s));
        return {x0, y0, x1 - x0, y1 - y0};
    }

    void BindTarget(RenderTexture* rt) {
        GLuint fbo;
        if (rt) {
            GlTarget* t = EnsureTarget(*rt);
            fbo = t ? t->fbo : back.fbo;
            targetIsScreen = !t;
            targetSize = t ? Vector2Int(t->width, t->height) : Vector2Int(back.width, back.height);
            target = t ? rt : nullptr;
        } else {
            EnsureBackBuffer();
            fbo = back.fbo;
            targetIsScreen = true;
            targetSize = Vector2Int(back.width, back.height);
            target = nullptr;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        boundFbo = fbo;
        scissorDirty = true;
    }

    RectInt Letterbox(Vector2Int drawable) const {
        // The largest rectangle of the screen's aspect that fits, centred.
        float aspect = designAspect;
        int w = drawable.x, h = static_cast<int>(std::lround(drawable.x / aspect));
        if (h > drawable.y) {
            h = drawable.y;
            w = static_cast<int>(std::lround(drawable.y * aspect));
        }
        return {(drawable.x - w) / 2, (drawable.y - h) / 2, w, h};
    }

    void PublishWindowMapping() {
        if (!surface->hasWindow()) return;
        Window::Mapping m;
        Vector2Int ws = surface->windowSize(), ds = surface->drawableSize();
        m.windowSize = Vector2(ws.x, ws.y);
        m.drawableSize = Vector2(ds.x, ds.y);
        m.letterbox = Letterbox(ds);
        m.screen = screen;
        Window::SetMapping(m, true);
    }

    void FitScreenToWindow() {
        Vector2Int drawable = surface->drawableSize();
        if (drawable.x <= 0 || drawable.y <= 0) return;
        RectInt lb = Letterbox(drawable);
        if (lb.width > 0 && lb.height > 0) screen = {lb.width, lb.height};
        PublishWindowMapping();
    }

    void CheckErrors() {
        GLenum e;
        int guard = 0;
        while ((e = glGetError()) != GL_NO_ERROR && guard++ < 8)
            if (reportedErrors.insert(e).second) Log::Warning("OpenGL error " + std::to_string(e));
    }
};

GlDevice::GlDevice(std::unique_ptr<GlSurface> surface, int screenWidth, int screenHeight)
    : impl(std::make_unique<Impl>()) {
    impl->surface = std::move(surface);
    impl->dialect = impl->surface->dialect();
    impl->screen = {std::max(1, screenWidth), std::max(1, screenHeight)};
    impl->designAspect = static_cast<float>(impl->screen.x) / static_cast<float>(impl->screen.y);
}

GlDevice::~GlDevice() {
    Impl& d = *impl;
    d.blitQuad.reset();
    d.blitMaterial.reset();
    d.back.Destroy();
    d.resolved.Destroy();
    d.readback.Destroy();
    if (d.depthCopy.fbo) glDeleteFramebuffers(1, &d.depthCopy.fbo);
    if (d.depthCopyTex) glDeleteTextures(1, &d.depthCopyTex);
    if (d.shadowFbo) glDeleteFramebuffers(1, &d.shadowFbo);
    if (d.shadowTex) glDeleteTextures(1, &d.shadowTex);
    if (d.fallbackTex) glDeleteTextures(1, &d.fallbackTex);
    if (d.instanceVbo) glDeleteBuffers(1, &d.instanceVbo);
    d.alive.reset(); // resources still held by assets no longer touch GL after this
    d.surface.reset();
}

bool GlDevice::Init(std::string* error) {
    Impl& d = *impl;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) {
        if (error) *error = "no current OpenGL context";
        return false;
    }
    bool es = std::strstr(version, "OpenGL ES") != nullptr;
    d.dialect = es ? GlslDialect::Es300 : GlslDialect::Glsl330;
    if (epoxy_gl_version() < 30) {
        if (error) *error = std::string("OpenGL 3.3 or OpenGL ES 3.0 needed, got ") + version;
        return false;
    }
    glGenBuffers(1, &d.instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
    d.instanceCapacity = 4096;
    glBufferData(GL_ARRAY_BUFFER, d.instanceCapacity * static_cast<GLsizeiptr>(sizeof(Matrix4x4)), nullptr,
                 GL_STREAM_DRAW);
    glGenTextures(1, &d.fallbackTex);
    glBindTexture(GL_TEXTURE_2D, d.fallbackTex);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    for (int unit : {kShadowMapUnit, kDepthTextureUnit}) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, d.fallbackTex);
    }
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    if (d.surface->hasWindow()) d.FitScreenToWindow();
    d.EnsureBackBuffer();
    d.BindTarget(nullptr);
    d.blitQuad = BuildBlitQuad();
    if (Shader* blit = Shader::Find("Hidden/Blit")) d.blitMaterial = std::make_unique<Material>(blit);
    d.CheckErrors();
    return true;
}

const char* GlDevice::backendName() const {
    return impl->surface->kind();
}
GlslDialect GlDevice::dialect() const {
    return impl->dialect;
}
Vector2Int GlDevice::screenSize() const {
    return impl->screen;
}

void GlDevice::SetScreenSize(int width, int height) {
    if (impl->surface->hasWindow()) {
        impl->surface->SetWindowSize(width, height);
        return; // the resize event brings the new size
    }
    impl->screen = {std::max(1, width), std::max(1, height)};
}

void GlDevice::ApplySettings(const DeviceSettings& settings) {
    impl->settings = settings;
    impl->settings.renderScale = std::clamp(settings.renderScale, 0.25f, 1.0f);
}

void GlDevice::PumpEvents() {
    Impl& d = *impl;
    // When the window changes size the screen becomes the largest rectangle of
    // the game's aspect that fits.
    if (d.surface->PumpEvents()) d.FitScreenToWindow();
}

void GlDevice::BeginFrame() {
    Impl& d = *impl;
    // Fresh storage for this frame's instance matrices: the last frame's draws may
    // still read the old one.
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, d.instanceCapacity * static_cast<GLsizeiptr>(sizeof(Matrix4x4)), nullptr,
                 GL_STREAM_DRAW);
    d.instanceCursor = 0;
    d.EnsureBackBuffer();
    d.lastMaterial = nullptr;
}

void GlDevice::SetRenderTarget(RenderTexture* target) {
    impl->BindTarget(target);
    // A new pass has no depth texture until it captures one: it reads as far.
    glActiveTexture(GL_TEXTURE0 + kDepthTextureUnit);
    glBindTexture(GL_TEXTURE_2D, impl->fallbackTex);
    glActiveTexture(GL_TEXTURE0);
}

void GlDevice::SetViewport(const RectInt& pixels) {
    Impl& d = *impl;
    RectInt r = d.targetIsScreen && d.scale() != 1.0f ? d.Scaled(pixels) : pixels;
    glViewport(r.x, r.y, r.width, r.height);
}

void GlDevice::SetScissor(const RectInt* pixels) {
    Impl& d = *impl;
    d.scissorOn = pixels != nullptr;
    if (pixels) d.scissorRect = *pixels;
    d.ApplyScissor();
}

void GlDevice::Clear(bool color, bool depth, const Color& c) {
    Impl& d = *impl;
    if (!color && !depth) return;
    if (d.scissorDirty) d.ApplyScissor();
    GLbitfield bits = 0;
    if (color) {
        glClearColor(c.r, c.g, c.b, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        if (d.zWrite != 1) {
            glDepthMask(GL_TRUE);
            d.zWrite = 1;
        }
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
    if (d.targetIsScreen) d.backDirty = true;
}

void GlDevice::SetPassConstants(const PassConstants& constants) {
    impl->pass = constants;
    ++impl->passSerial;
}

int GlDevice::AppendInstances(const Matrix4x4* matrices, int count) {
    Impl& d = *impl;
    if (count <= 0) return d.instanceCursor;
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
    if (d.instanceCursor + count > d.instanceCapacity) {
        // Draws already issued keep the old storage; new ones use the grown buffer.
        d.instanceCapacity = std::max(d.instanceCapacity * 2, count * 2);
        glBufferData(GL_ARRAY_BUFFER, d.instanceCapacity * static_cast<GLsizeiptr>(sizeof(Matrix4x4)),
                     nullptr, GL_STREAM_DRAW);
        d.instanceCursor = 0;
    }
    GLintptr offset = d.instanceCursor * static_cast<GLintptr>(sizeof(Matrix4x4));
    GLsizeiptr size = count * static_cast<GLsizeiptr>(sizeof(Matrix4x4));
    // Nothing drawn this frame reads this range yet, so no need to wait for the GPU.
    void* dst = glMapBufferRange(GL_ARRAY_BUFFER, offset, size,
                                 GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (dst) {
        std::memcpy(dst, matrices, static_cast<size_t>(size));
        glUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, offset, size, matrices);
    }
    int first = d.instanceCursor;
    d.instanceCursor += count;
    return first;
}

void GlDevice::Draw(const DrawBatch& batch) {
    if (!batch.mesh) return;
    const Shader* shader =
        batch.shaderOverride ? batch.shaderOverride : (batch.material ? batch.material->shader() : nullptr);
    if (!shader) return;
    impl->DrawInternal(*batch.mesh, batch.submesh, batch.material, shader, batch.firstInstance,
                       batch.instanceCount, batch.flipWinding, nullptr, false);
}

void GlDevice::CaptureDepthTexture() {
    Impl& d = *impl;
    GLuint src = d.boundFbo;
    int w = d.targetSize.x, h = d.targetSize.y;
    if (d.target) {
        auto* t = d.Owned<GlTarget>(d.target->gpu());
        if (!t || !t->depth) return; // a target without depth has nothing to give
    }
    if (!d.depthCopyTex || d.depthCopyW != w || d.depthCopyH != h) {
        if (!d.depthCopyTex) glGenTextures(1, &d.depthCopyTex);
        glActiveTexture(GL_TEXTURE0 + kDepthTextureUnit);
        glBindTexture(GL_TEXTURE_2D, d.depthCopyTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, w, h, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glActiveTexture(GL_TEXTURE0);
        if (!d.depthCopy.fbo) glGenFramebuffers(1, &d.depthCopy.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.depthCopy.fbo);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                               d.depthCopyTex, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        d.depthCopyW = w;
        d.depthCopyH = h;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.depthCopy.fbo);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, src);
    d.scissorDirty = true;
    glActiveTexture(GL_TEXTURE0 + kDepthTextureUnit);
    glBindTexture(GL_TEXTURE_2D, d.depthCopyTex);
    glActiveTexture(GL_TEXTURE0);
}

void GlDevice::BeginShadowMap(int size) {
    Impl& d = *impl;
    size = std::max(16, size);
    if (!d.shadowFbo || d.shadowSize != size) {
        if (!d.shadowTex) glGenTextures(1, &d.shadowTex);
        glActiveTexture(GL_TEXTURE0 + kShadowMapUnit);
        glBindTexture(GL_TEXTURE_2D, d.shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glActiveTexture(GL_TEXTURE0);
        if (!d.shadowFbo) glGenFramebuffers(1, &d.shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, d.shadowTex, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        d.shadowSize = size;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
    d.boundFbo = d.shadowFbo;
    d.targetIsScreen = false;
    d.target = nullptr;
    d.targetSize = {size, size};
    glViewport(0, 0, size, size);
    d.scissorOn = false;
    d.ApplyScissor();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_TRUE);
    d.zWrite = 1;
    glClear(GL_DEPTH_BUFFER_BIT);
    d.inShadowPass = true;
}

void GlDevice::EndShadowMap() {
    Impl& d = *impl;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    d.inShadowPass = false;
    glActiveTexture(GL_TEXTURE0 + kShadowMapUnit);
    glBindTexture(GL_TEXTURE_2D, d.shadowTex);
    glActiveTexture(GL_TEXTURE0);
}

void GlDevice::ReadPixels(RenderTexture* source, const RectInt& rect, std::vector<Color32>& out) {
    Impl& d = *impl;
    out.assign(static_cast<size_t>(std::max(0, rect.width)) * static_cast<size_t>(std::max(0, rect.height)),
               {});
    if (out.empty()) return;
    GLuint fbo;
    if (source) {
        GlTarget* t = d.EnsureTarget(*source);
        if (!t) return;
        fbo = t->fbo;
    } else {
        d.EnsureBackBuffer();
        const OwnTarget& r = d.Resolved();
        fbo = r.fbo;
        if (r.width != d.screen.x || r.height != d.screen.y) {
            // Scaled rendering: bring the picture to the screen's size first.
            if (d.readback.width != d.screen.x || d.readback.height != d.screen.y) {
                d.MakeTarget(d.readback, d.screen.x, d.screen.y, 1, false);
                glBindFramebuffer(GL_FRAMEBUFFER, d.boundFbo);
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.readback.fbo);
            glDisable(GL_SCISSOR_TEST);
            glBlitFramebuffer(0, 0, r.width, r.height, 0, 0, d.screen.x, d.screen.y, GL_COLOR_BUFFER_BIT,
                              GL_LINEAR);
            d.RestoreDrawFbo();
            fbo = d.readback.fbo;
        }
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.boundFbo);
}

void GlDevice::Blit(const Texture* source, RenderTexture* target, const Material* material) {
    Impl& d = *impl;
    const Material* mat = material ? material : d.blitMaterial.get();
    if (!mat || !mat->shader()) return;
    std::shared_ptr<RenderTexture> temp;
    if (source && source == target) {
        // Reading and drawing the same texture at once is undefined: copy first.
        temp = RenderTexture::GetTemporary(target->width(), target->height(), 0, target->format());
        CopyTexture(*source, *temp);
        source = temp.get();
    }
    RenderTexture* previousTarget = d.target;
    bool previousScreen = d.targetIsScreen;
    PassConstants previousPass = d.pass;
    d.BindTarget(target);
    Vector2Int size = target ? Vector2Int(target->width(), target->height()) : d.screen;
    SetScissor(nullptr);
    SetViewport({0, 0, size.x, size.y});
    PassConstants pc;
    pc.projection = Ortho(0, 1, 0, 1, -1, 1);
    pc.viewProjection = pc.projection;
    pc.screenParams = Vector4(size.x, size.y, 1.0f + 1.0f / size.x, 1.0f + 1.0f / size.y);
    SetPassConstants(pc);
    Matrix4x4 identity(1.0f);
    int first = AppendInstances(&identity, 1);
    d.DrawInternal(*d.blitQuad, 0, mat, mat->shader(), first, 1, false,
                   source ? source : Texture2D::whiteTexture().get(), true);
    d.lastMaterial = nullptr; // the _MainTex override must not stick
    if (temp) RenderTexture::ReleaseTemporary(temp);
    // Leave the caller's target and pass as they were.
    d.pass = previousPass;
    ++d.passSerial;
    if (previousScreen)
        d.BindTarget(nullptr);
    else
        d.BindTarget(previousTarget);
}

bool GlDevice::CopyTexture(const Texture& source, RenderTexture& target) {
    Impl& d = *impl;
    if (source.width() != target.width() || source.height() != target.height()) {
        Log::Error("Graphics.CopyTexture: source and destination sizes differ");
        return false;
    }
    auto* srcRt = dynamic_cast<const RenderTexture*>(&source);
    if (!srcRt) {
        Blit(&source, &target, nullptr);
        return true;
    }
    GlTarget* s = d.EnsureTarget(const_cast<RenderTexture&>(*srcRt));
    GlTarget* t = d.EnsureTarget(target);
    if (!s || !t) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t->fbo);
    glDisable(GL_SCISSOR_TEST);
    GLbitfield bits = GL_COLOR_BUFFER_BIT | (s->depth && t->depth ? GL_DEPTH_BUFFER_BIT : 0);
    glBlitFramebuffer(0, 0, s->width, s->height, 0, 0, t->width, t->height, bits, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.boundFbo);
    d.RestoreDrawFbo();
    return true;
}

bool GlDevice::CreateRenderTexture(RenderTexture& rt) {
    return impl->EnsureTarget(rt) != nullptr;
}

void GlDevice::ReleaseRenderTexture(RenderTexture& rt) {
    Impl& d = *impl;
    if (d.target == &rt) d.BindTarget(nullptr);
    rt.gpu().Reset();
}

void GlDevice::Present() {
    Impl& d = *impl;
    if (d.surface->hasWindow()) {
        const OwnTarget& r = d.Resolved();
        RectInt lb = d.Letterbox(d.surface->drawableSize());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBlitFramebuffer(0, 0, r.width, r.height, lb.x, lb.y, lb.x + lb.width, lb.y + lb.height,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        d.surface->Present();
        glBindFramebuffer(GL_FRAMEBUFFER, d.boundFbo);
        d.scissorDirty = true;
    } else {
        glFlush();
        d.surface->Present();
    }
    d.CheckErrors();
}

bool GlDevice::PrepareShader(const Shader& shader, std::string* log) {
    return impl->EnsureProgram(shader, log) != nullptr;
}

} // namespace engine
