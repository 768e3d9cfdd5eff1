/*
 * Carries out the engine's drawing calls with OpenGL and remembers bound state to avoid setting it
 * again. A frame runs from BeginFrame, which renews the instance buffer, through target, pass and
 * viewport calls to AppendInstances, whose returned index goes into the batch given to Draw, and
 * ends with Present. Draw and Blit both go through DrawInternal. Impl holds the shared state, such
 * as the bound framebuffer, the scissor and the depth mask; code that changes GL directly must
 * update these records or mark them dirty. Init must succeed before anything is drawn.
 */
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
#include "engine/render/backend/GlRenderTargets.h"

namespace engine {

using namespace gl;

namespace {

// A unit square whose corners equal their texture coordinates. Blit's 0 to 1 orthographic
// projection stretches it over the whole target.
std::shared_ptr<Mesh> BuildBlitQuad() {
    auto m = std::make_shared<Mesh>("BlitQuad");
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    m->SetUVs({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    m->SetTriangles({0, 3, 1, 3, 0, 2});
    return m;
}

} // namespace

struct GlDevice::Impl : gl::GlRenderTargets {
    std::unique_ptr<GlSurface> surface;
    std::string renderer; // GL_RENDERER
    float designAspect = 9.0f / 16.0f; // width / height the window keeps
    // Error codes already logged, so a fault that repeats every frame gives one warning.
    std::set<GLenum> reportedErrors;
    std::shared_ptr<Mesh> blitQuad;
    // Stays null when Hidden/Blit is not found; Blit then does nothing unless the caller brings a
    // material.
    std::unique_ptr<Material> blitMaterial;

    // Draws one sub-mesh with count instances, whose matrices start at index first in the instance
    // buffer. Programs and meshes are made ready on demand. A sub-mesh index out of range or an
    // empty range draws nothing.
    void DrawInternal(const Mesh& mesh, int submesh, const Material* material, const Shader* shader,
                      int first, int count, bool flip, const Texture* mainTexOverride, bool blitState) {
        GlProgram* p = EnsureProgram(*shader);
        if (!p) {
            // A shader that does not build is replaced by the error shader, looked up once. The
            // pointer comparison stops the error shader from standing in for itself, and if it
            // fails too the draw is dropped.
            static Shader* err = Shader::Find("Hidden/InternalError");
            if (!err || err == shader || !(p = EnsureProgram(*err))) return;
            shader = err;
        }
        UseProgram(*p);
        if (material && !inShadowPass) ApplyMaterial(*p, *material, mainTexOverride);
        // The material's render state counts only when its own shader is the one drawing. Under an
        // override or the error shader, that shader's state applies.
        const RenderState& state =
            material && material->shader() == shader ? material->renderState() : shader->state();
        // The full-size target may still be owed the scene's depth. It is fetched only for a draw
        // that tests or writes depth, so overlays that do neither avoid the cost.
        if (fullDepthPending && boundFbo == full.fbo && !blitState &&
            (state.zWrite || state.zTest != CompareFunction::Always))
            NeedScreenDepth();
        ApplyState(state, flip, blitState);
        GlMesh* gm = EnsureMesh(mesh);
        if (submesh < 0 || submesh >= static_cast<int>(gm->ranges.size())) return;
        auto [firstIndex, indexCount] = gm->ranges[static_cast<size_t>(submesh)];
        if (indexCount == 0) return;
        if (vao != gm->vao) {
            glBindVertexArray(gm->vao);
            vao = gm->vao;
        }
        // GL 3.3 and ES 3.0 have no base-instance draw, so the matrix attribute is pointed at the
        // first instance instead. With 64-byte matrices, first = 3 gives offset 192 and columns at
        // 192, 208, 224 and 240. The pointers belong to the vertex array, which must be bound by
        // now, so the last offset is remembered per mesh.
        GLintptr offset = static_cast<GLintptr>(first) * static_cast<GLintptr>(sizeof(Matrix4x4));
        if (gm->instanceOffset != offset) {
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            for (GLuint c = 0; c < 4; ++c)
                glVertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                                      reinterpret_cast<const void*>(static_cast<uintptr_t>(offset + c * 16)));
            gm->instanceOffset = offset;
        }
        if (scissorDirty) ApplyScissor();
        // Indices are 32-bit, hence the factor 4: a range starting at index 36 begins at byte 144.
        glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndex) * 4), count);
        if (targetIsScreen && !inShadowPass) backDirty = true;
    }




    // Starts from the full width and switches to the full height if the result is too tall. With
    // aspect 0.5625, a 1920 by 1080 drawable first gives a height of 3413, so the height becomes
    // 1080 and the width 608, placed at x = 656, y = 0.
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

    // Passes on both the size in points and the size in pixels, because they differ on
    // high-density displays and mouse positions arrive in points.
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
        // A drawable without area keeps the last usable screen size, so later divisions and
        // allocations do not see zero.
        if (drawable.x <= 0 || drawable.y <= 0) return;
        RectInt lb = Letterbox(drawable);
        if (lb.width > 0 && lb.height > 0) screen = {lb.width, lb.height};
        PublishWindowMapping();
    }

    // GL can hold several error flags, so they are drained in a loop. The limit of eight keeps it
    // finite if glGetError never returns GL_NO_ERROR, as may happen with a lost context.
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
    // At least one pixel each way, which also keeps the aspect division below from dividing by
    // zero.
    impl->screen = {std::max(1, screenWidth), std::max(1, screenHeight)};
    impl->designAspect = static_cast<float>(impl->screen.x) / static_cast<float>(impl->screen.y);
}

GlDevice::~GlDevice() {
    Impl& d = *impl;
    // The quad and material go while the alive token still exists, so GPU objects they release can
    // still be deleted in GL. The surface goes last because the glDelete calls need its context.
    d.blitQuad.reset();
    d.blitMaterial.reset();
    d.back.Destroy();
    d.resolved.Destroy();
    d.full.Destroy();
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
    // The version string of the actual context overrides the dialect the surface reported.
    d.dialect = es ? GlslDialect::Es300 : GlslDialect::Glsl330;
    if (const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) d.renderer = renderer;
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
    // One white texel stands in for a missing shadow map or depth texture: it reads as 1, the far
    // end of the depth range. Nearest filtering is required because the default minifying filter
    // expects mipmaps, and without them the texture would be incomplete.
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
    // The window settles the screen size before the back buffer is created.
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
std::string GlDevice::rendererName() const {
    return impl->renderer;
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
    // Only the recorded size changes here; BeginFrame calls EnsureBackBuffer again before the next
    // frame draws.
    impl->screen = {std::max(1, width), std::max(1, height)};
}

void GlDevice::ApplySettings(const DeviceSettings& settings) {
    impl->settings = settings;
    // A scale of 0.1 becomes 0.25 and 2.0 becomes 1.0, so the scene is never drawn larger than the
    // screen.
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
    if (d.onFull) {
        d.onFull = false; // a new frame draws its scene scaled again
        // Rebinding is needed only if the screen is the current target, since the binding still
        // refers to the full-size buffer.
        if (d.targetIsScreen) d.BindTarget(nullptr);
    }
}

void GlDevice::BeginOverlay() {
    impl->BringSceneToFull();
}

// A null target means the screen.
void GlDevice::SetRenderTarget(RenderTexture* target) {
    impl->BindTarget(target);
    // A new pass has no depth texture until it captures one: it reads as far.
    glActiveTexture(GL_TEXTURE0 + kDepthTextureUnit);
    glBindTexture(GL_TEXTURE_2D, impl->fallbackTex);
    glActiveTexture(GL_TEXTURE0);
}

void GlDevice::SetViewport(const RectInt& pixels) {
    Impl& d = *impl;
    // Callers give unscaled pixels; when the bound target is the reduced scene buffer, the
    // rectangle is converted here.
    RectInt r = d.targetScaled ? d.Scaled(pixels) : pixels;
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
    // glClear obeys the scissor, so a pending change must reach GL first.
    if (d.scissorDirty) d.ApplyScissor();
    GLbitfield bits = 0;
    if (color) {
        glClearColor(c.r, c.g, c.b, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        // glClear also obeys the depth mask. If the last draw had depth writes off, the depth
        // clear would have no effect without this.
        if (d.zWrite != 1) {
            glDepthMask(GL_TRUE);
            d.zWrite = 1;
        }
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    // A clear of the whole depth buffer makes the owed scene depth pointless. A scissored clear
    // does not, because the area outside it would still need that depth.
    if (depth && !d.scissorOn && d.boundFbo == d.full.fbo) d.fullDepthPending = false; // it starts afresh
    glClear(bits);
    if (d.targetIsScreen) d.backDirty = true;
}

void GlDevice::SetPassConstants(const PassConstants& constants) {
    impl->pass = constants;
    // The new serial differs from the one stored in a GlProgram, which marks its pass uniforms as
    // out of date.
    ++impl->passSerial;
}

// Copies the matrices behind those already written and returns the index of the first, for use as
// a batch's firstInstance. A count of zero or less writes nothing and returns the current
// position.
int GlDevice::AppendInstances(const Matrix4x4* matrices, int count) {
    Impl& d = *impl;
    if (count <= 0) return d.instanceCursor;
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
    // With capacity 4096 and 4000 used, adding 200 does not fit: the buffer grows to 8192 and
    // writing restarts at 0. Indices returned before the growth refer to the old storage, so their
    // draws must be issued before more instances are appended.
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
        // Mapping can fail; this slower path uploads the same bytes to the same range.
        glBufferSubData(GL_ARRAY_BUFFER, offset, size, matrices);
    }
    int first = d.instanceCursor;
    d.instanceCursor += count;
    return first;
}

void GlDevice::Draw(const DrawBatch& batch) {
    if (!batch.mesh) return;
    // An override replaces the material's shader, while the material still supplies its property
    // values outside the shadow pass.
    const Shader* shader =
        batch.shaderOverride ? batch.shaderOverride : (batch.material ? batch.material->shader() : nullptr);
    if (!shader) return;
    impl->DrawInternal(*batch.mesh, batch.submesh, batch.material, shader, batch.firstInstance,
                       batch.instanceCount, batch.flipWinding, nullptr, false);
}

void GlDevice::CaptureDepthTexture() {
    Impl& d = *impl;
    // Depth still owed to the full-size target has to arrive before it is copied. This comes
    // before boundFbo is read, so the copy uses the framebuffer bound afterwards.
    if (d.targetIsScreen) d.NeedScreenDepth();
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
        // The framebuffer has no colour attachment, so colour output is switched off. ES 3.0 lacks
        // glDrawBuffer, hence the array form.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        d.depthCopyW = w;
        d.depthCopyH = h;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.depthCopy.fbo);
    // The scissor would clip the blit. It is turned off directly in GL, and scissorDirty makes the
    // next draw or clear restore it.
    glDisable(GL_SCISSOR_TEST);
    // GL permits depth blits only with nearest filtering. Source and destination rectangles are
    // equal, as a multisampled source demands.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, src);
    d.scissorDirty = true;
    glActiveTexture(GL_TEXTURE0 + kDepthTextureUnit);
    glBindTexture(GL_TEXTURE_2D, d.depthCopyTex);
    glActiveTexture(GL_TEXTURE0);
}

// Redirects drawing into a depth-only square texture, reallocated only when the size changes. The
// target fields are overwritten here and EndShadowMap does not restore them, so a new render
// target has to be set after the pass.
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
    d.targetScaled = false;
    d.target = nullptr;
    d.targetSize = {size, size};
    glViewport(0, 0, size, size);
    // The scissor must be off before the clear below, or part of the last shadow map would
    // survive.
    d.scissorOn = false;
    d.ApplyScissor();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_TRUE);
    d.zWrite = 1;
    glClear(GL_DEPTH_BUFFER_BIT);
    // From here DrawInternal skips material properties and leaves backDirty alone.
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
    // Negative sizes count as zero, and a 10 by 4 rectangle gives 40 pixels. If the source cannot
    // be made ready, the caller still gets this many default pixels. Rows run from the bottom up,
    // as GL stores them.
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
        fbo = d.ScreenPicture().fbo;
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
        // Both sides are render textures here, so CopyTexture takes its framebuffer path and does
        // not call back into Blit.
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
    // For a 200 by 100 target this is (200, 100, 1.005, 1.01).
    pc.screenParams = Vector4(size.x, size.y, 1.0f + 1.0f / size.x, 1.0f + 1.0f / size.y);
    SetPassConstants(pc);
    // DrawInternal reads the model matrix from the instance buffer, so even this single quad needs
    // an entry there.
    Matrix4x4 identity(1.0f);
    int first = AppendInstances(&identity, 1);
    d.DrawInternal(*d.blitQuad, 0, mat, mat->shader(), first, 1, false,
                   source ? source : Texture2D::whiteTexture().get(), true);
    d.lastMaterial = nullptr; // the _MainTex override must not stick
    if (temp) RenderTexture::ReleaseTemporary(temp);
    // Leave the caller's target and pass as they were.
    d.pass = previousPass;
    // Without a new serial, programs used by the blit would go on with its projection.
    ++d.passSerial;
    if (previousScreen)
        d.BindTarget(nullptr);
    else
        d.BindTarget(previousTarget);
}

// Render textures are copied between framebuffers, without a shader. Other textures have no
// framebuffer of their own here and are drawn through Blit.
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
    // Depth is copied only when both sides have it.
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
    // Moves to the screen first, so the device does not keep a pointer to a texture whose
    // framebuffer is about to go.
    if (d.target == &rt) d.BindTarget(nullptr);
    rt.gpu().Reset();
}

void GlDevice::Present() {
    Impl& d = *impl;
    if (d.surface->hasWindow()) {
        const OwnTarget& r = d.ScreenPicture();
        RectInt lb = d.Letterbox(d.surface->drawableSize());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        // Clears the whole window to black, which leaves the bars beside the picture. In a 1920 by
        // 1080 window with aspect 0.5625, the picture then covers x from 656 to 1264.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBlitFramebuffer(0, 0, r.width, r.height, lb.x, lb.y, lb.x + lb.width, lb.y + lb.height,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        d.surface->Present();
        glBindFramebuffer(GL_FRAMEBUFFER, d.boundFbo);
        d.scissorDirty = true;
    } else {
        // Without a window nothing is copied; the flush only hands the queued commands to the
        // driver, and the picture stays available to ReadPixels.
        glFlush();
        d.surface->Present();
    }
    d.CheckErrors();
}

// Builds the program ahead of its first draw, with the log going to the caller. False means
// DrawInternal would fall back to the error shader.
bool GlDevice::PrepareShader(const Shader& shader, std::string* log) {
    return impl->EnsureProgram(shader, log) != nullptr;
}

} // namespace engine
