/*
 * Makes the GL objects behind render textures, textures, meshes and shaders on first use and keeps
 * each in its source's GpuSlot. Owned first drops an object left by another device; then the
 * slot's uploadedVersion is compared with the source's version to decide whether to upload again,
 * except for programs, which are built once. ApplyMaterial ties these together: it walks the
 * uniform list that EnsureProgram collected and calls EnsureTexture for the samplers. The
 * functions change GL bindings as they work, so they keep the cached vao, program, zWrite and
 * scissor state in step with GL.
 */
#include "engine/render/backend/GlResourceCache.h"

#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

namespace engine::gl {
namespace {
// The length test comes first because s.size() - n is unsigned and would wrap for a short name.
// For "tint[0]" and "[0]" it compares from position 4.
bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}
} // namespace

GlTarget* GlResourceCache::EnsureTarget(RenderTexture& rt) {
    GpuSlot& slot = rt.gpu();
    auto* t = Owned<GlTarget>(slot);
    // GL storage has a fixed size here, so a resized render texture gets a new target and loses
    // its old contents.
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
        // The internal format and the pixel type are chosen as a pair. The type matters even with
        // no pixels passed, since GL checks that the two fit together.
        if (rt.format() == RenderTextureFormat::ARGBHalf) {
            internal = GL_RGBA16F;
            type = GL_HALF_FLOAT;
        } else if (rt.format() == RenderTextureFormat::ARGBFloat) {
            internal = GL_RGBA32F;
            type = GL_FLOAT;
        }
        glTexImage2D(GL_TEXTURE_2D, 0, internal, rt.width(), rt.height(), 0, GL_RGBA, type, nullptr);
        // Depth is a texture here, not a renderbuffer as in MakeTarget, so shaders can sample it.
        // It has a single level, hence the filters without mipmaps.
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
        // Put the current target back before the status is looked at, so the failing path leaves
        // the binding as it was too.
        glBindFramebuffer(GL_FRAMEBUFFER, boundFbo);
        // The slot is still empty at this point, so a failed target is not remembered and the next
        // call tries again.
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("RenderTexture " + rt.name() + ": the GPU cannot draw into this format");
            return nullptr;
        }
        // A new target starts cleared, as freshly made textures read elsewhere.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, made->fbo);
        // glClear obeys both the scissor rectangle and the depth mask; either could leave part of
        // the new target uncleared. zWrite is set along with the mask, or ApplyState would compare
        // with a stale value and skip a needed glDepthMask. RestoreDrawFbo then marks the scissor
        // for reapplying.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glDepthMask(GL_TRUE);
        zWrite = 1;
        glClear(GL_COLOR_BUFFER_BIT | (made->depth ? GL_DEPTH_BUFFER_BIT : 0));
        RestoreDrawFbo();
        // Take the pointer before the move; the object itself stays where it is on the heap.
        t = made.get();
        slot.resource = std::move(made);
        slot.uploadedVersion = 0;
        rt.MarkCreated(true);
    }
    // A render texture has no pixels to upload, so a new version only means setting its sampler
    // again. The colour texture is bound again because the depth texture may have been bound last.
    if (slot.uploadedVersion != rt.version()) {
        glBindTexture(GL_TEXTURE_2D, t->color);
        ApplySampler(rt, false);
        slot.uploadedVersion = rt.version();
    }
    return t;
}

// Works on whatever texture is bound to the active unit, so the caller binds first. Pass mips only
// when the levels exist: a mipmap filter on a texture with one level makes it incomplete.
// Trilinear with mips gives GL_LINEAR_MIPMAP_LINEAR for shrinking and GL_LINEAR for enlarging, as
// GL has no mipmap filters for the latter.
void GlResourceCache::ApplySampler(const Texture& tex, bool mips) {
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

// Gives back a usable texture name in each case: null, an empty size, an unknown kind of texture
// or a render texture that could not be made yields fallbackTex. It binds the texture only when it
// has to upload, so callers must bind the result themselves.
GLuint GlResourceCache::EnsureTexture(const Texture* tex) {
    if (!tex) return fallbackTex;
    if (auto* rt = dynamic_cast<const RenderTexture*>(tex)) {
        // The cast is needed because making the target also marks the render texture as created.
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
        // Rows are packed without padding. Under an alignment of 8, a row 3 pixels wide (12 bytes)
        // would be read as 16 and the picture would shear.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Our rows run bottom to top, as GL's do: uv (0, 0) is pixel (0, 0).
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2->width(), t2->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t2->GetPixels32().data());
        // Mipmaps are computed from level 0, so they follow the upload. The same flag goes to
        // ApplySampler, which keeps the filter in line with the levels that exist.
        bool mips = t2->mipChain();
        if (mips) glGenerateMipmap(GL_TEXTURE_2D);
        ApplySampler(*t2, mips);
        slot.uploadedVersion = t2->version();
    }
    return gt->tex;
}

// The vertex array is set up once; a new mesh version replaces only the contents of its buffers.
// Vertices are interleaved into one buffer and the submeshes' indices joined into another. The
// first two uploads ask for static storage, later ones for dynamic.
GlMesh* GlResourceCache::EnsureMesh(const Mesh& mesh) {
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
        // glVertexAttribPointer remembers the buffer bound to GL_ARRAY_BUFFER at the time of the
        // call, so the vertex buffer must be bound before these calls and the instance buffer
        // before the matrix ones.
        auto attr = [&](GLuint loc, GLint size, int offsetFloats) {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(
                loc, size, GL_FLOAT, GL_FALSE, stride,
                reinterpret_cast<const void*>(static_cast<uintptr_t>(offsetFloats * 4)));
        };
        // These offsets must match the d[] indices filled below: position at 0, normal at 3,
        // tangent at 6, uv at 10 and colour at 12, 16 floats in all. The uv thus starts at byte
        // 40.
        attr(0, 3, 0);
        attr(1, 3, 3);
        attr(2, 4, 6);
        attr(3, 2, 10);
        attr(4, 4, 12);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // A matrix attribute takes four locations of four floats each, so part 2 starts at byte
        // 32. The divisor of 1 moves on once per instance instead of once per vertex.
        for (GLuint c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(kModelAttribute + c);
            glVertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                                  reinterpret_cast<const void*>(static_cast<uintptr_t>(c * 16)));
            glVertexAttribDivisor(kModelAttribute + c, 1);
        }
        made->instanceOffset = 0;
        // The index buffer binding is stored in the vertex array, so this has to happen while
        // made->vao is bound.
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
            // Normals, tangents, uvs and colours may be missing or shorter than the vertex list.
            // The gaps get a zero normal, tangent (1, 0, 0, 1), uv (0, 0) and white. Positions
            // have no such fallback, as their count sets n.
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
        // Each range is a start and a count in indices, not bytes, taken before the submesh's own
        // indices are added. Submeshes of 6 and 3 indices give (0, 6) and (6, 3); an empty one
        // still gets a range, so range numbers match submesh numbers.
        for (int s = 0; s < mesh.subMeshCount(); ++s) {
            const auto& tri = mesh.GetTriangles(s);
            gm->ranges.emplace_back(static_cast<GLsizei>(indices.size()),
                                    static_cast<GLsizei>(tri.size()));
            for (int i : tri)
                indices.push_back(static_cast<std::uint32_t>(i));
        }
        // Meshes rebuilt over and over (particles, liquids) get a dynamic buffer.
        GLenum usage = ++gm->uploads > 2 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
        // Bind this mesh's vertex array before its index buffer, or the index buffer would be
        // attached to whichever mesh was bound last.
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

// Returns a shader object that the caller must delete, or 0 on failure. Errors are appended to
// log, so both stages and the link step can share one string.
GLuint GlResourceCache::CompileStage(const Shader& shader, ShaderStage stage, std::string* log) {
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
        // The reported length counts the closing zero and may be 0, so at least one character is
        // kept. Going through c_str() below stops at that zero and keeps it out of the message.
        std::string info(static_cast<size_t>(std::max(1, len)), '\0');
        glGetShaderInfoLog(s, len, nullptr, info.data());
        if (log)
            *log += std::string(stage == ShaderStage::Vertex ? "vertex: " : "fragment: ") + info.c_str();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns the program already in the slot, or compiles, links and reads its uniforms. Null means
// that the shader is unsupported or failed to build; on a failure the shader is marked and logOut,
// if given, receives the messages.
GlProgram* GlResourceCache::EnsureProgram(const Shader& shader, std::string* logOut) {
    GpuSlot& slot = shader.gpu();
    if (auto* existing = Owned<GlProgram>(slot)) return existing;
    if (!shader.isSupported()) return nullptr;
    std::string log;
    GLuint vs = CompileStage(shader, ShaderStage::Vertex, &log);
    // If the vertex stage fails, the fragment stage is not tried, so the log then holds the vertex
    // errors alone.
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
    // The stages are no longer needed once linking is over. GL keeps an attached shader until its
    // program goes, so deleting them here does not harm a linked program.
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
    // glUniform1i writes to the program in use, so it has to be current before the sampler units
    // are set below. The cached name is updated with it, or UseProgram could skip a needed switch.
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
        // GL reports an array under its first element, so "brew_LightColor[0]" becomes
        // "brew_LightColor" and matches the names below.
        if (EndsWith(name, "[0]")) name.resize(name.size() - 3);
        GLint loc = glGetUniformLocation(prog, name.c_str());
        // Active uniforms without a location of their own, such as members of uniform blocks,
        // cannot be set one by one.
        if (loc < 0) continue;
        Builtins& b = made->builtins;
        // Built-in values are only located here; UseProgram fills them for each pass. The shadow
        // map and the camera depth use fixed units, so those are set once and kept out of the
        // material's unit count.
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
            // What is left belongs to the material, since other names starting with "brew_" were
            // skipped just above.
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
                // Units are handed out from 0 in the order GL lists the samplers. The number is
                // also kept in u.unit, so that ApplyMaterial binds the texture where the shader
                // reads it.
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

// Writes the material's values into p, which must already be the program in use, because the
// glUniform calls act on that one.
void GlResourceCache::ApplyMaterial(GlProgram& p, const Material& m, const Texture* mainTexOverride) {
    // Uniform values stay with their program, so the program is part of the comparison along with
    // the material, its version and the override.
    if (lastMaterial == &m && lastMaterialVersion == m.version() && lastMaterialProgram == p.program &&
        lastMainTexOverride == mainTexOverride)
        return;
    static const int mainTexId = Shader::PropertyToID("_MainTex");
    const Shader* sh = m.shader();
    for (const Uniform& u : p.uniforms) {
        const Material::Value* v = m.FindValue(u.propertyId);
        if (u.type == GL_SAMPLER_2D) {
            const Texture* tex = nullptr;
            // Declared outside the branches so the default texture stays alive while tex points to
            // it.
            std::shared_ptr<Texture2D> def;
            // The order is the override (for _MainTex only), the material's own texture, then the
            // default named by the shader's property, or "white" if there is no such property.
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
        // The material's value wins over the shader property's default. With neither, a name
        // ending in _ST gets (1, 1, 0, 0) and others stay zero.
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
            // Material values are floats, so round instead of cutting off: 2.9999 becomes 3, where
            // a plain cast would give 2.
            glUniform1i(u.location, static_cast<GLint>(std::lround(val.x)));
            break;
        default:
            break;
        }
    }
    // The loop leaves the last sampler's unit active; go back to unit 0 for code that binds a
    // texture without choosing a unit.
    glActiveTexture(GL_TEXTURE0);
    lastMaterial = &m;
    lastMaterialVersion = m.version();
    lastMaterialProgram = p.program;
    lastMainTexOverride = mainTexOverride;
}

} // namespace engine::gl
