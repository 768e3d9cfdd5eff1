/*
 * Makes an OpenGL context that needs no window, for runs that only draw off screen.
 * CreateEglSurface builds the object and calls Open, which picks and initialises a display, then
 * tries desktop GL before GLES. TryContext creates a context and makes it current, and undoes its
 * own work when that last step fails, so the second attempt starts from empty handles. The
 * destructor also covers an Open that stopped halfway.
 */
#include "engine/render/backend/EglSurface.h"

#include <epoxy/egl.h>

#include <cstring>

namespace engine {
namespace {

// The list holds names separated by spaces, so a plain substring search would also hit longer
// names. Looking for EGL_EXT_platform in "EGL_EXT_platform_base" finds the text, but an underscore
// follows it, so the match is refused and the search goes on behind it. A null list counts as
// empty.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

class EglSurface : public GlSurface {
public:
    ~EglSurface() override {
        if (display == EGL_NO_DISPLAY) return;
        // Unbinding comes first because EGL puts off destroying a context or surface that is still
        // current.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (pbuffer != EGL_NO_SURFACE) eglDestroySurface(display, pbuffer);
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        // The display stays initialised for the life of the process: terminating
        // it unloads Mesa's driver, which strands the driver's own bookkeeping
        // (leak checkers then report it), and the next Graphics::Initialize would
        // load it all again.
        eglReleaseThread();
    }

    bool Open(std::string* error) {
        // Asked without a display, since the answer decides which display to open. An EGL that
        // cannot answer returns null, which HasExtension takes as no extensions.
        const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (HasExtension(client, "EGL_MESA_platform_surfaceless"))
            display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
            if (error) *error = "no EGL display (is Mesa's libegl-mesa0 installed?)";
            // With the handle reset, the destructor makes no EGL calls on a display that failed to
            // initialise.
            display = EGL_NO_DISPLAY;
            return false;
        }
        const char* ext = eglQueryString(display, EGL_EXTENSIONS);
        bool surfaceless = HasExtension(ext, "EGL_KHR_surfaceless_context");
        // Desktop GL 3.3 core first; GLES 3.0 as the fallback (the shaders compile as both).
        if (TryContext(EGL_OPENGL_API, EGL_OPENGL_BIT, surfaceless)) {
            glDialect = GlslDialect::Glsl330;
        } else if (TryContext(EGL_OPENGL_ES_API, EGL_OPENGL_ES3_BIT, surfaceless)) {
            glDialect = GlslDialect::Es300;
        } else {
            if (error) *error = "EGL could not make an OpenGL 3.3 or OpenGL ES 3.0 context";
            return false;
        }
        return true;
    }

    const char* kind() const override { return "OpenGL (headless)"; }
    Vector2Int drawableSize() const override { return {0, 0}; }
    bool hasWindow() const override { return false; }
    GlslDialect dialect() const override { return glDialect; }

private:
    bool TryContext(EGLenum api, EGLint renderable, bool surfaceless) {
        // The bound API decides which kind of context eglCreateContext makes, so it must be set
        // before that call.
        if (!eglBindAPI(api)) return false;
        const EGLint configAttrs[] = {EGL_SURFACE_TYPE,
                                      EGL_PBUFFER_BIT,
                                      EGL_RENDERABLE_TYPE,
                                      renderable,
                                      EGL_RED_SIZE,
                                      8,
                                      EGL_GREEN_SIZE,
                                      8,
                                      EGL_BLUE_SIZE,
                                      8,
                                      EGL_ALPHA_SIZE,
                                      8,
                                      EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // Finding no config is not yet a failure: the context is then requested without one, which
        // works only where EGL accepts that.
        if (!eglChooseConfig(display, configAttrs, &config, 1, &count) || count == 0) config = nullptr;
        const EGLint glAttrs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                  3,
                                  EGL_CONTEXT_MINOR_VERSION,
                                  3,
                                  EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                  EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                  EGL_NONE};
        const EGLint esAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        context = eglCreateContext(display, config ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                   api == EGL_OPENGL_API ? glAttrs : esAttrs);
        if (context == EGL_NO_CONTEXT) return false;
        // Without surfaceless support a context needs some surface to become current. Its size
        // hardly matters, because GlDevice draws into framebuffer objects.
        if (!surfaceless && config) {
            const EGLint pbAttrs[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
            pbuffer = eglCreatePbufferSurface(display, config, pbAttrs);
        }
        if (eglMakeCurrent(display, pbuffer, pbuffer, context)) return true;
        eglDestroyContext(display, context);
        context = EGL_NO_CONTEXT;
        if (pbuffer != EGL_NO_SURFACE) eglDestroySurface(display, pbuffer);
        pbuffer = EGL_NO_SURFACE;
        return false;
    }

    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface pbuffer = EGL_NO_SURFACE;
    GlslDialect glDialect = GlslDialect::Glsl330;
};

} // namespace

std::unique_ptr<GlSurface> CreateEglSurface(std::string* error) {
    auto s = std::make_unique<EglSurface>();
    // Returning null destroys the half-opened object, and its destructor frees whatever Open had
    // obtained.
    if (!s->Open(error)) return nullptr;
    return s;
}

} // namespace engine
