#pragma once
// Where the device draws: its own back buffer (multisampled and scaled as
// the quality level says) with its resolved copy, the screen-sized buffer a
// scaled scene is brought up to before the overlays, the depth copy and the
// shadow map, and binding a render texture or the screen.
#include "engine/render/backend/GlResourceCache.h"

namespace engine::gl {

class GlRenderTargets : public GlResourceCache {
public:
    OwnTarget back;     // the cameras draw the scene into it (maybe multisampled) at the render size
    OwnTarget resolved; // single-sample copy of back at the render size
    // Only while the render size is not the screen's: single-sample, the
    // screen's size. The scene is brought up to it before the first overlay,
    // which with every later screen draw of the frame lands here, so texts
    // keep every pixel of the screen.
    OwnTarget full;
    bool onFull = false; // this frame's screen draws go to full
    // The scene's depth is brought up only for the first draw on full that
    // tests or writes depth (the canvas's own quads do neither): bringing it
    // costs about as much on a software renderer as the colour.
    bool fullDepthPending = false;
    bool backDirty = true;
    OwnTarget depthCopy;
    GLuint depthCopyTex = 0;
    int depthCopyW = 0, depthCopyH = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;


    bool MakeTarget(OwnTarget& t, int w, int h, int samples, bool withDepth);
    void EnsureBackBuffer();
    const OwnTarget& Resolved();
    bool scaled() const { return full.fbo != 0; }
    // From here to the frame's end the screen is drawn at its own size.
    void BringSceneToFull();
    // Before a draw on the screen that tests or writes depth.
    void NeedScreenDepth();
    // What the screen shows, as far as the frame has come.
    const OwnTarget& ScreenPicture();
    void BindTarget(RenderTexture* rt);
};

} // namespace engine::gl
