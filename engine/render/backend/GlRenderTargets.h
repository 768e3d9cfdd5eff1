#pragma once
// Where the device draws: its own back buffer (multisampled and scaled as
// the quality level says) with its resolved copy, the depth copy and the
// shadow map, and binding a render texture or the back buffer.
#include "engine/render/backend/GlResourceCache.h"

namespace engine::gl {

class GlRenderTargets : public GlResourceCache {
public:
    OwnTarget back;     // drawn into (maybe multisampled)
    OwnTarget resolved; // single-sample copy of back at the render size
    OwnTarget readback; // resolved scaled to the screen size, for read-back when the render scale is not 1
    bool backDirty = true;
    OwnTarget depthCopy;
    GLuint depthCopyTex = 0;
    int depthCopyW = 0, depthCopyH = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;


    bool MakeTarget(OwnTarget& t, int w, int h, int samples, bool withDepth);
    void EnsureBackBuffer();
    const OwnTarget& Resolved();
    void BindTarget(RenderTexture* rt);
};

} // namespace engine::gl
