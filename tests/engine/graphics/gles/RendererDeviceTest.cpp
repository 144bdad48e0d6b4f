// Renderer start and stop on the headless llvmpipe context: version and capability detection, the version
// override, parameter rollback, and the supported-resolutions text.
#include <cstring>
#include <string>

#include "../RendererTestSupport.h"
#include "cv/Engine.h"

using cvtest::RendererFixture;

namespace
{
// Sets inputs such as program parameters, requested sizes and context fault counters, starts the
// renderer through its CVI_ entry points, then checks the RendererImplementation, the g_cvGL
// function table and the log. Inputs go in before Start or CVI_InitializeRenderer, because
// initialization consumes them. The fixture supplies the context and the log helpers; the version
// and extension parsing tests call GLRenderer helpers directly instead. Display settings,
// parameters and hooks are globals, so a test that changes them affects whatever runs next unless
// they are restored.
class RendererDeviceTest : public RendererFixture
{
};

TEST_F(RendererDeviceTest, StartsOnOpenGLES3WithItsCapabilities)
{
    Start();
    RendererImplementation* r = CVI_GetRenderer();
    EXPECT_TRUE(CVI_IsRendererReady());
    EXPECT_EQ(r->glMajor, 3);
    EXPECT_EQ(r->shaderTarget, 2u);
    EXPECT_STREQ(r->versionLine, "#version 300 es");
    const uint32_t gl3 = CV_RENDERER_BUFFER_MAPPING | CV_RENDERER_IMMUTABLE_TEXTURES |
                         CV_RENDERER_INSTANCED_DRAWING | CV_RENDERER_MAX_MIP_LEVEL |
                         CV_RENDERER_MULTIPLE_RENDER_TARGETS | CV_RENDERER_NPOT_ADDRESSING |
                         CV_RENDERER_VERTEX_ARRAY_OBJECTS;
    // Comparing with the whole mask demands every bit; a plain nonzero test would pass with just
    // one of them set.
    EXPECT_EQ(r->capabilities & gl3, gl3);
    EXPECT_EQ(r->capabilities & (CV_RENDERER_DEBUG_CALLBACK | CV_RENDERER_IMMUTABLE_BUFFERS |
                                 CV_RENDERER_UNIFORM_BUFFERS | CV_RENDERER_BGRA_VERTEX_FORMAT),
              0u);
    // Anisotropic filtering depends on the driver, so the expected value comes from the extension
    // text and the check holds with or without it.
    EXPECT_EQ((r->capabilities & CV_RENDERER_ANISOTROPIC_FILTERING) != 0,
              GLRenderer::HasExtension(r->extensions, "GL_EXT_texture_filter_anisotropic"));
    EXPECT_TRUE(Logged("Using OpenGL ES renderer version 3."));
    EXPECT_TRUE(Logged("Using OpenGL ES Shading Language version 3.00."));
    EXPECT_TRUE(Logged("OpenGL renderer supports the following features:"));
    for (int bit = 0; bit < kCVRendererCapabilityCount; ++bit)
    {
        // Comparing two booleans checks both directions: a set bit must have its name logged, and
        // a clear bit must not.
        EXPECT_EQ(Logged(CVI_GetRendererCapabilityName(bit)), (r->capabilities & (1u << bit)) != 0) << bit;
    }
    EXPECT_GT(r->maxTextureSize, 0);
    EXPECT_LE(r->maxTextureSize, 16384);
    EXPECT_GE(r->textureUnits, 8);
    EXPECT_LE(r->maxAnisotropy, 4);
    EXPECT_NE(r->engineFramebuffer, 0u);
    EXPECT_NE(r->vertexArray, 0u);
    // The expected framebuffer is asked of the context, so the test does not assume that it is 0.
    EXPECT_EQ(r->defaultFramebuffer, context->GetDefaultFramebuffer());
    EXPECT_TRUE(r->formatSupported[5] && r->formatSupported[6] && r->formatRenderable[7]);
    EXPECT_NE(g_cvGL.MapBufferRange, nullptr);
    // Element 2 is the width in GL's x, y, width, height order; the cache must already match the
    // context right after the start.
    EXPECT_EQ(r->cache.viewport[2], context->width);
    EXPECT_TRUE(Logged("Renderer Initialization done."));
    EXPECT_TRUE(Logged("Initializing renderer 'OpenGL ES': 64 x 64 windowed..."));
}

TEST_F(RendererDeviceTest, VersionOverrideLowersOnlyToAnOlderVersion)
{
    cvtest::SetProgramParameter("opengl_version", "2.0");
    Start();
    RendererImplementation* r = CVI_GetRenderer();
    EXPECT_EQ(r->versionOverride, 1);
    EXPECT_EQ(r->glMajor, 2);
    EXPECT_EQ(r->shaderTarget, 1u);
    EXPECT_STREQ(r->versionLine, "#version 100");
    EXPECT_TRUE(Logged("Overriding renderer version to 2.0."));
    // The ES 3 entry point must be absent after the override, even though the driver offers it,
    // and the matching capability bit and format go with it.
    EXPECT_EQ(g_cvGL.MapBufferRange, nullptr);
    EXPECT_EQ(r->capabilities & CV_RENDERER_BUFFER_MAPPING, 0u);
    EXPECT_EQ(r->formatSupported[5], 0);
    CVI_ShutdownRenderer();

    // The history still holds the first start's lines, so later searches begin at this mark.
    size_t mark = History().size();
    cvtest::SetProgramParameter("opengl_version", "3.0");
    Start();
    // The implementation pointer taken before the shutdown is used again here: shutting down and
    // restarting keeps the same object. The flag is back to 0 although the minor version gets
    // lowered.
    EXPECT_EQ(r->versionOverride, 0);
    // llvmpipe offers 3.2: asking for 3.0 lowers the minor version only.
    EXPECT_EQ(r->glMajor, 3);
    EXPECT_EQ(r->glMinor, 0);
    EXPECT_EQ(r->shaderTarget, 2u);
    // Both lines must be logged or neither, so the check also holds on a driver that does not
    // report 3.2.
    EXPECT_EQ(Logged("Overriding renderer version to 3.0.", mark), Logged("renderer version 3.2.", mark));
}

TEST_F(RendererDeviceTest, ParsesVersionTexts)
{
    // A text without a dot gives 0 and 0, an overlong minor number gives minor 0 but keeps the
    // major, and a second dot ends the minor, so "3.1.4" reads as 3 and 1.
    struct Case
    {
        const char* text;
        int major;
        int minor;
    } cases[] = {
        {"3.0 Mesa 22.3.6", 3, 0},
        {"2.0 vendor words", 2, 0},
        {"3.2", 3, 2},
        {"3", 0, 0},
        {"3.1234567890", 3, 0},
        {"3.1.4", 3, 1},
        {"", 0, 0},
    };
    for (const Case& c : cases)
    {
        // Starting at -1 shows that the parser writes both outputs even when the text is empty or
        // malformed.
        int major = -1;
        int minor = -1;
        GLRenderer::ParseVersion(c.text, &major, &minor);
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
    }
}

TEST_F(RendererDeviceTest, ExtensionsCountOnlyAsWholeWords)
{
    // The name matches at offset 0 but is followed by '_', so it is just the start of a longer
    // name.
    EXPECT_FALSE(GLRenderer::HasExtension("GL_OES_depth_texture_cube_map", "GL_OES_depth_texture"));
    EXPECT_FALSE(GLRenderer::HasExtension("XGL_OES_depth_texture", "GL_OES_depth_texture"));
    // The first hit is such a prefix; the search has to continue past it to find the whole word at
    // the end.
    EXPECT_TRUE(GLRenderer::HasExtension("GL_OES_depth_texture_cube_map GL_OES_depth_texture",
                                         "GL_OES_depth_texture"));
    EXPECT_TRUE(GLRenderer::HasExtension("a,GL_OES_depth_texture,b", "GL_OES_depth_texture"));
    EXPECT_FALSE(GLRenderer::HasExtension(nullptr, "GL_OES_depth_texture"));
}

TEST_F(RendererDeviceTest, InitWhileReadyShutsDownFirst)
{
    Start();
    Start();
    // Checked before the explicit shutdown below, so the line can only come from the second start.
    EXPECT_TRUE(Logged("Corvid RendererImplementation Shutdown."));
    EXPECT_TRUE(CVI_IsRendererReady());
    CVI_ShutdownRenderer();
    EXPECT_FALSE(CVI_IsRendererReady());
    // Shutdown clears the loaded GL function pointers, so a draw call made afterwards would go
    // through null.
    EXPECT_EQ(g_cvGL.DrawElements, nullptr);
}

TEST_F(RendererDeviceTest, SmallFullScreenRequestRunsWindowed)
{
    // The last argument asks for full screen; the size is kept and just the windowed flag changes.
    SetRequested(800, 400, false);
    Start();
    EXPECT_EQ(g_cvDisplay.validated.windowed, 1);
    EXPECT_TRUE(Logged("Initializing renderer 'OpenGL ES': 800 x 400 windowed..."));
}

TEST_F(RendererDeviceTest, FailureWithNothingToRollBackReportsAtOnce)
{
    context->failInitializations = 1;
    EXPECT_EQ(CVI_InitializeRenderer(), 0);
    // One call means there was no second attempt: this test sets no earlier validated size to
    // return to.
    EXPECT_EQ(context->initializeCalls, 1);
    EXPECT_TRUE(Logged("Unable to initialize the renderer."));
    EXPECT_FALSE(Logged("Rolling back parms.."));
    EXPECT_FALSE(CVI_IsRendererReady());
}

TEST_F(RendererDeviceTest, OneFailureRollsBackToThePreviousSize)
{
    // The validated size stands for the last working mode. The requested size fails on call 1, and
    // call 2 succeeds with 32 x 32.
    g_cvDisplay.validated.width = 32;
    g_cvDisplay.validated.height = 32;
    context->failInitializations = 1;
    EXPECT_EQ(CVI_InitializeRenderer(), 1);
    EXPECT_EQ(context->initializeCalls, 2);
    EXPECT_TRUE(Logged("Rolling back parms.."));
    EXPECT_EQ(g_cvDisplay.validated.width, 32);
}

TEST_F(RendererDeviceTest, ThirdFailureInARowReports)
{
    g_cvDisplay.validated.width = 32;
    g_cvDisplay.validated.height = 32;
    // Starting from full screen leaves the rollback one more step, forcing windowed mode, before
    // it gives up.
    g_cvDisplay.validated.windowed = 0;
    // More failures than the five attempts, so none of them can succeed.
    context->failInitializations = 100;
    EXPECT_EQ(CVI_InitializeRenderer(), 0);
    // Requested, rollback, requested again, rollback forced windowed, requested a third time.
    EXPECT_EQ(context->initializeCalls, 5);
    EXPECT_TRUE(Logged("Unable to initialize the renderer."));
    context->failInitializations = 0;
    // The counter was left at 3: the next failure reports at once, a success resets it.
    EXPECT_EQ(CVI_InitializeRenderer(), 1);
}

TEST_F(RendererDeviceTest, FewTextureUnitsAreLoggedNotFatal)
{
    context->fakeTextureUnits = 4;
    Start();
    // The reported count is kept as it is, not raised to the 8 the shaders may ask for.
    EXPECT_EQ(CVI_GetRenderer()->textureUnits, 4);
    EXPECT_TRUE(
        Logged("OpenGL renderer supports 4 bitmap inputs instead of CV_MAX_SHADER_BITMAP_INPUTS (8)."));
}

TEST_F(RendererDeviceTest, InstalledHooksRunTheRenderer)
{
    // The fixture's renderer and any installed hooks go first, so what follows must come from
    // CVI_InstallRenderer and the Create hook.
    CVI_DestroyRenderer();
    CVI_SetRendererHooks(nullptr);
    CVI_InstallRenderer();
    const cv_renderer_hooks_t* hooks = CVI_GetRendererHooks();
    ASSERT_NE(hooks->Create, nullptr);
    EXPECT_TRUE(hooks->Create());
    EXPECT_EQ(CVI_GetRenderer()->context, context);
    EXPECT_TRUE(hooks->Initialize());
    EXPECT_TRUE(hooks->IsReady());
    // Building a std::string from null is undefined, so the pointer is asserted first.
    ASSERT_NE(hooks->GetRendererString(), nullptr);
    EXPECT_NE(std::string(hooks->GetRendererString()), "");
    hooks->Shutdown();
    EXPECT_FALSE(hooks->IsReady());
    // The hooks are global; clearing them keeps later tests from running with these.
    CVI_SetRendererHooks(nullptr);
}

TEST_F(RendererDeviceTest, SupportedResolutionsMergeTheContextsModes)
{
    context->modes = {{1024, 768}, {2048, 1536}};
    CVI_UpdateSupportedResolutions(2);
    std::string text = CVI_GetSupportedResolutionsText();
    // rfind with position 0 is a starts-with test. The context's 2048x1536 must land between the
    // 2560 and 1920 widths, so the list runs from large to small.
    EXPECT_EQ(text.rfind("2560x1440,2048x1536,1920x1440,", 0), 0u) << text;
    // First and last position agree when the mode is listed no more than once; the next check
    // shows that it is present.
    EXPECT_EQ(text.find("1024x768"), text.rfind("1024x768"));
    EXPECT_NE(text.find("1024x768,1024x600,1024x576,960x600"), std::string::npos) << text;
    // "640x480" has 7 characters, so this also proves that no comma trails the list.
    EXPECT_EQ(text.substr(text.size() - 7), "640x480");
    EXPECT_EQ(g_cvDisplay.modes_display_index, 2);
}
} // namespace
