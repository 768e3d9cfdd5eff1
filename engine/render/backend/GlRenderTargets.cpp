/*
 * Builds the framebuffers that the scene and the screen are drawn into, and copies the picture
 * between them. Screen drawing starts in back; Resolved makes a single-sample copy,
 * BringSceneToFull stretches that to the screen's size, and NeedScreenDepth brings the depth after
 * it once a draw wants it. BindTarget switches the drawing target and records it in boundFbo,
 * which the copying functions bind again when they finish. Blits are clipped by the scissor test,
 * so the copies turn it off and leave scissorDirty set for ApplyScissor.
 */
#include "engine/render/backend/GlRenderTargets.h"

#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"

namespace engine::gl {

bool GlRenderTargets::MakeTarget(OwnTarget& t, int w, int h, int samples, bool withDepth) {
    // Compared before Destroy, while t still holds its old name. If t was the bound target,
    // boundFbo has to move on to the new name, or later restores would bind a deleted framebuffer.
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
        // The texture has one level only. GL's default minifying filter expects mipmaps, and with
        // it the texture would be incomplete when sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    }
    if (withDepth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        // Colour and depth need the same sample count, or the framebuffer is not complete.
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

void GlRenderTargets::EnsureBackBuffer() {
    Vector2Int rs = renderSize();
    int samples = std::max(1, settings.msaaSamples);
    const bool wantFull = rs != screen;
    if (back.fbo && back.width == rs.x && back.height == rs.y && back.samples == samples &&
        wantFull == scaled() && (!wantFull || (full.width == screen.x && full.height == screen.y)))
        return;
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(samples, std::max(1, static_cast<int>(maxSamples)));
    if (!MakeTarget(back, rs.x, rs.y, samples, true) && samples > 1) {
        Log::Warning("Multisampled back buffer not available; drawing without MSAA");
        MakeTarget(back, rs.x, rs.y, 1, true);
    }
    // A scaled scene brings its depth up too when asked (world-space canvases
    // test against it), through the resolved copy when the back buffer is
    // multisampled.
    if (back.samples > 1)
        MakeTarget(resolved, rs.x, rs.y, 1, wantFull);
    else
        resolved.Destroy();
    // With a 1920x1080 screen and a 960x540 render size, back and resolved are 960x540 and full is
    // 1920x1080. With equal sizes full is destroyed, which is what makes scaled() false.
    if (wantFull)
        MakeTarget(full, screen.x, screen.y, 1, true);
    else
        full.Destroy();
    // The new buffers hold nothing of this frame yet, so screen draws start again in back and the
    // next Resolved has to copy.
    onFull = false;
    fullDepthPending = false;
    backDirty = true;
}

void GlRenderTargets::BringSceneToFull() {
    if (!scaled() || onFull) return;
    // A multisampled buffer cannot be stretched by a blit, so the scene is resolved at its own
    // size first and scaled from there.
    const OwnTarget& scene = Resolved();
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, full.fbo);
    glBlitFramebuffer(0, 0, scene.width, scene.height, 0, 0, full.width, full.height, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    onFull = true;
    fullDepthPending = true;
    // Drawing was going to back, so bind the screen again: with onFull set, BindTarget now picks
    // full. A render texture that was bound stays bound.
    if (targetIsScreen && boundFbo == back.fbo) {
        BindTarget(nullptr);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, boundFbo);
        RestoreDrawFbo();
    }
}

void GlRenderTargets::NeedScreenDepth() {
    if (!fullDepthPending || !onFull) return;
    fullDepthPending = false;
    const OwnTarget& scene = back.samples > 1 ? resolved : back;
    glDisable(GL_SCISSOR_TEST);
    // Resolved copies colour only, so the depth of a multisampled back is resolved here. Depth
    // blits must use GL_NEAREST and matching formats, which is why MakeTarget gives all depth
    // buffers the same one.
    if (&scene != &back) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, back.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.fbo);
        glBlitFramebuffer(0, 0, back.width, back.height, 0, 0, back.width, back.height, GL_DEPTH_BUFFER_BIT,
                          GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, full.fbo);
    glBlitFramebuffer(0, 0, scene.width, scene.height, 0, 0, full.width, full.height, GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, boundFbo);
    RestoreDrawFbo();
}

// On a scaled screen, asking for the picture also moves the rest of the frame's screen draws to
// full.
const OwnTarget& GlRenderTargets::ScreenPicture() {
    if (!scaled()) return Resolved();
    BringSceneToFull();
    return full;
}

const OwnTarget& GlRenderTargets::Resolved() {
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

void GlRenderTargets::BindTarget(RenderTexture* rt) {
    GLuint fbo;
    if (rt) {
        GlTarget* t = EnsureTarget(*rt);
        // If the render texture could not be made, drawing falls back to back and target stays
        // null, as if the screen had been asked for.
        fbo = t ? t->fbo : back.fbo;
        targetIsScreen = !t;
        targetSize = t ? Vector2Int(t->width, t->height) : Vector2Int(back.width, back.height);
        target = t ? rt : nullptr;
    } else {
        EnsureBackBuffer();
        const OwnTarget& screenTarget = scaled() && onFull ? full : back;
        fbo = screenTarget.fbo;
        targetIsScreen = true;
        targetSize = Vector2Int(screenTarget.width, screenTarget.height);
        target = nullptr;
    }
    // Scissor rectangles are shrunk only for back under scaling; full and render textures take
    // them as they are. That is why a new binding marks the scissor dirty.
    targetScaled = fbo == back.fbo && scaled();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    boundFbo = fbo;
    scissorDirty = true;
}

} // namespace engine::gl
