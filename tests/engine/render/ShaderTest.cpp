// The shader library: every shader builds for the desktop and for the phone,
// the declarations are read, and broken or missing shaders show as errors.
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace engine;

namespace render_test {
namespace {

// Compiles and links one shader in the current context; "" on success.
std::string CompileHere(const Shader& s, GlslDialect dialect) {
    // Works on whichever context is current, so the caller must make one current that accepts the
    // chosen dialect. Both stages are compiled even if the first fails, and the log then carries
    // the messages of both.
    std::string log;
    GLuint stages[2] = {0, 0};
    GLuint prog = glCreateProgram();
    for (int i = 0; i < 2; ++i) {
        ShaderStage stage = i == 0 ? ShaderStage::Vertex : ShaderStage::Fragment;
        std::string src = s.ComposeSource(stage, dialect);
        // Points into src, which therefore has to outlive glShaderSource; GL takes its own copy
        // there. The null length tells it to read up to the terminating zero.
        const char* text = src.c_str();
        stages[i] = glCreateShader(i == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
        glShaderSource(stages[i], 1, &text, nullptr);
        glCompileShader(stages[i]);
        GLint ok = 0;
        glGetShaderiv(stages[i], GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char info[2048] = {};
            glGetShaderInfoLog(stages[i], sizeof(info), nullptr, info);
            log += info;
        }
        glAttachShader(prog, stages[i]);
    }
    // A program with a stage that did not compile cannot link, so linking is skipped then and the
    // log keeps to the real cause.
    if (log.empty()) {
        glLinkProgram(prog);
        GLint ok = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (!ok) {
            char info[2048] = {};
            glGetProgramInfoLog(prog, sizeof(info), nullptr, info);
            log += info;
        }
    }
    // The stages are still attached, so GL merely marks them for deletion here and frees them once
    // the program goes.
    glDeleteShader(stages[0]);
    glDeleteShader(stages[1]);
    glDeleteProgram(prog);
    return log;
}

} // namespace

TEST_F(RenderTest, EveryShaderCompilesOnTheRunningDevice) {
    for (const std::string& name : Shader::AllNames()) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Names under Test/ include a shader that is broken on purpose and would fail here.
        if (name.rfind("Test/", 0) == 0) continue; // made by other tests
        std::string log;
        // Goes through the engine's own device, the path used for drawing, whereas the phone test
        // below calls GL directly in a context of its own.
        EXPECT_TRUE(RenderSystem::Get().device()->PrepareShader(*Shader::Find(name), &log))
            << name << ": " << log;
    }
}

TEST_F(RenderTest, EveryShaderCompilesAsGlslEs300ForThePhone) {
    // A second, OpenGL ES 3.0 context beside the running one, made current just
    // for this test.
    EGLDisplay display = eglGetCurrentDisplay();
    // The context and both surfaces are noted before anything changes, so that the engine's state
    // can be put back exactly as it was.
    EGLContext desktop = eglGetCurrentContext();
    EGLSurface draw = eglGetCurrentSurface(EGL_DRAW), read = eglGetCurrentSurface(EGL_READ);
    ASSERT_NE(desktop, EGL_NO_CONTEXT);
    // The bound API decides what kind of context eglCreateContext makes. With desktop GL still
    // bound, the same version numbers would ask for a desktop context.
    ASSERT_TRUE(eglBindAPI(EGL_OPENGL_ES_API));
    const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext es = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attrs);
    ASSERT_NE(es, EGL_NO_CONTEXT) << "no OpenGL ES 3.0 context";
    // Compiling and linking need no framebuffer, so the context is made current without a surface,
    // and it was created without a config.
    ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, es));
    // Failures are gathered here and reported after the desktop context is back, so nothing leaves
    // the test while the ES context is current.
    std::vector<std::pair<std::string, std::string>> failures;
    for (const std::string& name : Shader::AllNames())
        if (name.rfind("Test/", 0) != 0)
            if (std::string log = CompileHere(*Shader::Find(name), GlslDialect::Es300); !log.empty())
                failures.emplace_back(name, log);
    // Must come before the test ends, as the tear-down and later tests rely on the desktop
    // context. The API is bound back as well, and the ES context is destroyed once it is no longer
    // current.
    eglMakeCurrent(display, draw, read, desktop);
    eglBindAPI(EGL_OPENGL_API);
    eglDestroyContext(display, es);
    for (auto& [name, log] : failures)
        ADD_FAILURE() << name << ":\n" << log;
}

TEST_F(RenderTest, TheGamesShadersAndTheirPropertiesExist) {
    for (const char* name :
         {"Standard", "Unlit/Color", "Unlit/Texture", "Unlit/Transparent", "Brew/Liquid", "Unlit/SplatMap",
          "Particles/Unlit", "Particles/Additive", "UI/Default", "Brew/Flash", "Standard_Beastiary"})
        EXPECT_NE(Shader::Find(name), nullptr) << name;
    // The two particle shaders are one program blended two ways.
    Shader* alpha = Shader::Find("Particles/Unlit");
    Shader* additive = Shader::Find("Particles/Additive");
    ASSERT_TRUE(alpha && additive);
    EXPECT_EQ(alpha->state().blend, BlendMode::Alpha);
    EXPECT_EQ(additive->state().blend, BlendMode::AdditiveAlpha);
    EXPECT_FALSE(additive->state().zWrite);
    // Equal queues let the two kinds of particles sort among each other, leaving the blend mode as
    // the difference.
    EXPECT_EQ(additive->renderQueue(), alpha->renderQueue());
    // The liquid's base set and its R, G and B channels.
    Material liquid("Brew/Liquid");
    for (const char* p :
         {"_Color", "_Glossiness", "_Metallic", "_UseGlitterBase", "_GlitterColorBase", "_Splat"})
        EXPECT_TRUE(liquid.HasProperty(p)) << p;
    // Joins five stems with three channels into fifteen names, such as _GlitterColorG. The base
    // set above has no such suffix, except that its glitter entries end in Base.
    for (const char* stem : {"_Color", "_Glossiness", "_Metallic", "_UseGlitter", "_GlitterColor"})
        for (const char* channel : {"R", "G", "B"})
            EXPECT_TRUE(liquid.HasProperty(std::string(stem) + channel)) << stem << channel;
    Material flash("Brew/Flash");
    EXPECT_TRUE(flash.HasProperty("_Color"));
    EXPECT_TRUE(flash.HasProperty("_Fade"));
    Material stamp("Unlit/SplatMap");
    for (const char* p : {"_SplatTex", "_Color", "_SizeDivisor", "_Rotation", "_Coordinate"})
        EXPECT_TRUE(stamp.HasProperty(p)) << p;
}

TEST_F(RenderTest, ShaderFilesDeclareStateAndDefaults) {
    Shader* s = Shader::AddSource("Glow.glsl", R"(#shader Test/Glow
#alias Test/GlowToo
#queue Transparent+10
#blend Additive
#zwrite Off
#ztest Always
#cull Off
#property _Strength Float 2.5
#property _Tint Color 0.5 0.25 1 0.75
#property _Ramp Texture black
#vertex
void main() { gl_Position = brew_ObjectToClip(a_Position); }
#fragment
uniform vec4 _Tint;
uniform float _Strength;
void main() { o_Color = _Tint * _Strength; }
)");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Shader::Find("Test/Glow"), s);
    // Transparent stands for 3000, and the +10 in the declaration is added to it.
    EXPECT_EQ(s->renderQueue(), 3010);
    EXPECT_EQ(s->state().blend, BlendMode::Additive);
    EXPECT_FALSE(s->state().zWrite);
    EXPECT_EQ(s->state().zTest, CompareFunction::Always);
    EXPECT_EQ(s->state().cull, CullMode::Off);
    // A new material takes its values and queue from the shader's declarations, so the checks
    // below read defaults that nobody has set.
    Material m(s);
    EXPECT_FLOAT_EQ(m.GetFloat("_Strength"), 2.5f);
    EXPECT_EQ(m.GetColor("_Tint"), Color(0.5f, 0.25f, 1, 0.75f));
    EXPECT_TRUE(m.HasProperty("_Ramp"));
    EXPECT_EQ(m.renderQueue(), 3010);
    Shader* alias = Shader::Find("Test/GlowToo");
    ASSERT_NE(alias, nullptr);
    // An alias is a shader object of its own with the same declarations, not a second name for one
    // pointer. Its three properties are _Strength, _Tint and _Ramp.
    EXPECT_NE(alias, s);
    EXPECT_EQ(alias->renderQueue(), 3010);
    EXPECT_EQ(alias->properties().size(), 3u);
}

TEST_F(RenderTest, MissingAndBrokenShadersDrawMagentaAndSaySo) {
    // The vertex stage lacks a semicolon on purpose. The directives around it are well formed, so
    // the shader can be found by name and the error arises when it is compiled.
    Shader::AddSource("Broken.glsl", R"(#shader Test/Broken
#vertex
void main() { gl_Position = brew_ObjectToClip(a_Position) }
#fragment
void main() { o_Color = vec4(1.0); }
)");
    struct Case {
        const char* shader;
        const char* message;
    } cases[] = {{"Test/Missing", "Shader not found: Test/Missing"}, {"Test/Broken", "failed to compile"}};
    for (const Case& c : cases) {
        FreshScene();
        MakeCamera({0, 0, -5}, {0, 0, 0}, Color(0, 0, 0));
        MakeShape(PrimitiveType::Quad, {0, 0, 0}, std::make_shared<Material>(c.shader));
        tw.Step();
        EXPECT_TRUE(ColorNear(ScreenPixel(kWidth / 2, kHeight / 2), Color(1, 0, 1), 1)) << c.shader;
        EXPECT_TRUE(tw.log.Contains(c.message)) << tw.log.Dump();
    }
}

} // namespace render_test
