/*
 * Remembers what was last sent to GL so that repeated draws skip calls that would change nothing.
 * ApplyState compares blend, depth and culling with the cached values, UseProgram does the same
 * for the program and for the constants of the current pass, and ApplyScissor sends the scissor
 * and clears scissorDirty. The cached fields must agree with GL, so code that calls GL directly
 * has to update them or mark them dirty, as RestoreDrawFbo does.
 */
#include "engine/render/backend/GlStateCache.h"

#include "engine/render/Material.h"

namespace engine::gl {
namespace {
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
    // Reached only by a value outside the enum, which is possible because ApplyState casts back
    // from an int.
    return GL_LEQUAL;
}
} // namespace

// Only the draw binding is put back; a caller that changed the read binding restores that itself.
// The scissor is marked dirty because callers turn the test off for a clear or a blit.
void GlStateCache::RestoreDrawFbo() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, boundFbo);
    scissorDirty = true;
}

void GlStateCache::ApplyScissor() {
    scissorDirty = false;
    if (!scissorOn) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    RectInt r = scissorRect;
    // The rectangle is in unscaled pixels and is converted on a copy, so scissorRect stays right
    // if the target changes to one that is not scaled.
    if (targetScaled) r = Scaled(r);
    glScissor(r.x, r.y, r.width, r.height);
}

// Rounds the edges, not the sizes, so rectangles that touch still touch after scaling. At scale
// 0.5, spans 0 to 5 and 5 to 10 become 0 to 3 and 3 to 5; rounding each width by itself would give
// 3 and 3, one pixel too many.
RectInt GlStateCache::Scaled(const RectInt& r) const {
    float s = scale();
    int x0 = static_cast<int>(std::lround(r.x * s)), y0 = static_cast<int>(std::lround(r.y * s));
    int x1 = static_cast<int>(std::lround((r.x + r.width) * s)),
        y1 = static_cast<int>(std::lround((r.y + r.height) * s));
    return {x0, y0, x1 - x0, y1 - y0};
}

void GlStateCache::UseProgram(GlProgram& p) {
    if (program != p.program) {
        glUseProgram(p.program);
        program = p.program;
    }
    // Each program keeps its own uniform values, so each needs the pass constants once per pass. A
    // change to pass reaches a program that has already received them only if passSerial changes
    // too.
    if (p.passSerial != passSerial) {
        const Builtins& b = p.builtins;
        const PassConstants& c = pass;
        // A negative location means that the shader does not use the value.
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
        // The light arrays are sent at their full length, whatever lightCount is.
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

// Sets up GL for a draw. blitState overrides depth writing, depth test and culling, but the blend
// mode still comes from s.
void GlStateCache::ApplyState(const RenderState& s, bool flip, bool blitState) {
    int b = static_cast<int>(s.blend);
    if (b != blend) {
        blend = b;
        if (s.blend == BlendMode::Opaque) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            switch (s.blend) {
            case BlendMode::Alpha:
                // Alpha has its own factors so that coverage adds up properly. Drawing alpha 0.5
                // onto an empty target leaves 0.5; with GL_SRC_ALPHA for alpha as well it would
                // leave 0.25.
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
                // The result is source times destination: 0.5 over 0.8 gives 0.4, and white leaves
                // the target unchanged.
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
    // For a blit the depth test is set to pass each pixel; with depth writing off as well, the
    // stored depth stays as it was.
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
    // A flipped picture is mirrored top to bottom, which reverses the winding, so front faces then
    // count as counter-clockwise. Without this, culling would remove the wrong side.
    if (cw != frontCw) {
        frontCw = cw;
        glFrontFace(cw ? GL_CW : GL_CCW);
    }
}

} // namespace engine::gl
