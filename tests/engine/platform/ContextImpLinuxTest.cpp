/*
 * Runs the Linux graphics context without a window and checks its results by reading pixels back.
 * A small helper creates the context, loads the GL library and makes a framebuffer, then undoes
 * these steps in reverse when a test ends, so that each test begins from an unloaded state. Most
 * pixel checks clear to a known colour, read the framebuffer and compare packed RGBA values. The
 * remaining tests cover lookup of entry points, a second context after a shutdown, and the list of
 * display modes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PlatformTestSupport.h"
#include "cv/ContextImpLinux.h"
#include "cv/RendererImplementation.h"
#include "cv/cv_api.h"

namespace
{
// A headless context with a framebuffer of the given size, torn down at the end.
struct HeadlessContext
{
    // The context is reached through a pointer and is not owned; this struct only drives its start
    // and end.
    ContextImpLinux* context = CVI_GetContextImpLinux();
    bool ok = false;
    HeadlessContext(int width, int height)
    {
        // The steps depend on each other, so the chain stops at the first failure and leaves ok
        // false. Tests assert ok before they use the context.
        ok = context->CreateHeadlessContext() && context->Initialize(nullptr, nullptr, 0) &&
             context->CreateFramebuffer(width, height);
    }
    ~HeadlessContext()
    {
        // The framebuffer goes first, while the library is still loaded and its context exists.
        // This also runs after a failed start or after a test has deleted the framebuffer itself,
        // so each call has to accept having nothing to do.
        context->DeleteFramebuffer();
        context->Shutdown();
        context->DestroyContext();
    }
};

uint32_t PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    // Rows follow each other without padding, four bytes to a pixel. The result is packed as
    // 0xRRGGBBAA, so opaque green is 0x00FF00FF. The cast makes the index arithmetic size_t from
    // the start.
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
} // namespace

TEST(ContextImpLinux, HeadlessContextGivesAnES3OrES2FramebufferOfTheAskedSize)
{
    HeadlessContext headless(96, 40);
    ASSERT_TRUE(headless.ok);
    ContextImpLinux* context = headless.context;
    EXPECT_TRUE(context->IsHeadless());
    EXPECT_TRUE(context->IsLoaded());
    EXPECT_GE(context->GetContextVersion(), 2);
    // The headless framebuffer is an object of its own, so its name is not the 0 that GL uses for
    // a window's framebuffer.
    EXPECT_NE(context->GetDefaultFramebuffer(), 0u);
    EXPECT_NE(context->colorRenderbuffer, 0u);
    EXPECT_NE(context->depthRenderbuffer, 0u);
    int width = 0;
    int height = 0;
    context->GetDrawableSize(&width, &height);
    EXPECT_EQ(width, 96);
    EXPECT_EQ(height, 40);
    EXPECT_TRUE(context->Reserved4());
    EXPECT_EQ(context->SetDisplayMode(0, 640, 480, true), 0);
    EXPECT_EQ(CVI_GetContextImplementation(), static_cast<ContextImplementation*>(context));

    // Deleting leaves every name at 0.
    context->DeleteFramebuffer();
    EXPECT_EQ(context->GetDefaultFramebuffer(), 0u);
    EXPECT_EQ(context->colorRenderbuffer, 0u);
    EXPECT_EQ(context->depthRenderbuffer, 0u);
}

TEST(ContextImpLinux, ClearIsReadBackFromTheFramebuffer)
{
    HeadlessContext headless(8, 4);
    ASSERT_TRUE(headless.ok);
    struct Case
    {
        float r, g, b, a;
        uint32_t expected;
    };
    // The last case has alpha 0 with full blue, which shows that the framebuffer stores alpha and
    // does not report it as opaque.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 1.0f, 0x00FF00FFu},
        {1.0f, 0.0f, 0.0f, 1.0f, 0xFF0000FFu},
        {0.0f, 0.0f, 1.0f, 0.0f, 0x0000FF00u},
    };
    for (const Case& c : cases)
    {
        headless.context->ClearColor(c.r, c.g, c.b, c.a);
        // The buffer is filled with a byte that occurs in none of the expected colours, so a read
        // that reports success without writing is noticed.
        std::vector<uint8_t> pixels(8 * 4 * 4, 0x55);
        ASSERT_TRUE(headless.context->ReadPixels(0, 0, 8, 4, pixels.data()));
        EXPECT_EQ(PixelAt(pixels, 8, 0, 0), c.expected);
        // Pixels (0, 0) and (7, 3) are the first and last of the 8 by 4 area, so a read that stops
        // short fails here.
        EXPECT_EQ(PixelAt(pixels, 8, 7, 3), c.expected);
    }
    // A bad read is refused before it reaches GL.
    std::vector<uint8_t> pixels(16);
    // Each of the three calls breaks one rule: zero width, a negative origin, and no destination.
    EXPECT_FALSE(headless.context->ReadPixels(0, 0, 0, 4, pixels.data()));
    EXPECT_FALSE(headless.context->ReadPixels(-1, 0, 1, 1, pixels.data()));
    EXPECT_FALSE(headless.context->ReadPixels(0, 0, 1, 1, nullptr));
    // Discarding depth before the present leaves the colour alone.
    headless.context->ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    headless.context->DiscardAttachments(2);
    headless.context->Present();
    std::vector<uint8_t> after(8 * 4 * 4);
    ASSERT_TRUE(headless.context->ReadPixels(0, 0, 8, 4, after.data()));
    EXPECT_EQ(PixelAt(after, 8, 3, 2), 0x00FF00FFu);
}

// A thin-drawn frame (the test aid of whole-program runs) holds no picture: reading it fails and says why, so
// a test never takes a blank frame for what was drawn.
TEST(ContextImpLinux, PixelsOfAThinDrawnFrameAreNotReadBack)
{
    HeadlessContext headless(4, 4);
    ASSERT_TRUE(headless.ok);
    LogCapture log;
    headless.context->ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    std::vector<uint8_t> pixels(4 * 4 * 4);
    // Thin drawing is a global switch. It is turned off right after the one refused read so that
    // later reads and tests see normal drawing.
    CVI_SetThinDrawing(1);
    EXPECT_FALSE(headless.context->ReadPixels(0, 0, 4, 4, pixels.data()));
    CVI_SetThinDrawing(0);
    EXPECT_EQ(log.Count("Pixels cannot be read back while thin drawing is on."), 1);
    // The clear was made before thin drawing came on, so its green is still in the framebuffer.
    ASSERT_TRUE(headless.context->ReadPixels(0, 0, 4, 4, pixels.data()));
    EXPECT_EQ(PixelAt(pixels, 4, 1, 1), 0x00FF00FFu);
}

TEST(ContextImpLinux, GraphicsPlaceholderClearsTheScreen)
{
    HeadlessContext headless(4, 4);
    ASSERT_TRUE(headless.ok);
    // The table starts zeroed, so a non-null entry can only come from the fill call.
    cv_graphics_api_t graphics = {};
    CVI_PlatformFillGraphicsPlaceholders(&graphics);
    ASSERT_NE(graphics.ClearRGB, nullptr);
    graphics.ClearRGB(0.0f, 1.0f, 0.0f);
    std::vector<uint8_t> pixels(4 * 4 * 4);
    ASSERT_TRUE(headless.context->ReadPixels(0, 0, 4, 4, pixels.data()));
    EXPECT_EQ(PixelAt(pixels, 4, 1, 1), 0x00FF00FFu);
    graphics.ClearRGBA(1.0f, 1.0f, 1.0f, 0.0f);
    ASSERT_TRUE(headless.context->ReadPixels(0, 0, 4, 4, pixels.data()));
    EXPECT_EQ(PixelAt(pixels, 4, 2, 2), 0xFFFFFF00u);

    cv_api_t api = {};
    CVI_PlatformFillApi(&api);
    EXPECT_EQ(api.GetRandomSeed, &CV_Core_GetRandomSeed);
    EXPECT_EQ(api.SetMouseCursor, &CV_Core_SetMouseCursor);
}

TEST(ContextImpLinux, EntryPointsByNameAndAMissingOneLoggedPerCall)
{
    HeadlessContext headless(4, 4);
    ASSERT_TRUE(headless.ok);
    LogCapture log;
    EXPECT_NE(headless.context->GetProcAddress("glClear"), nullptr);
    EXPECT_NE(headless.context->GetProcAddress("glDrawArrays"), nullptr);
    EXPECT_EQ(headless.context->GetProcAddress("glNoSuchFunctionAnywhere"), nullptr);
    // The same missing name is asked for twice on purpose: the failure is not remembered, so the
    // log must hold two lines.
    EXPECT_EQ(headless.context->GetProcAddress("glNoSuchFunctionAnywhere"), nullptr);
    EXPECT_EQ(log.Count("iOS context failed to get function 'glNoSuchFunctionAnywhere'."), 2);
    EXPECT_EQ(headless.context->GetProcAddress(nullptr), nullptr);
}

TEST(ContextImpLinux, ShutdownClosesTheLibraryAndAnotherContextCanFollow)
{
    {
        // The inner scope ends the first context, so the checks after it see the state left by the
        // destructor.
        HeadlessContext first(4, 4);
        ASSERT_TRUE(first.ok);
    }
    ContextImpLinux* context = CVI_GetContextImpLinux();
    EXPECT_FALSE(context->IsLoaded());
    EXPECT_FALSE(context->HasContext());
    // Framebuffer work without a loaded library does nothing and reports failure.
    EXPECT_FALSE(context->CreateDefaultFramebuffer());
    HeadlessContext second(16, 16);
    EXPECT_TRUE(second.ok);
}

// The display options list what the context enumerates: at least the screen's own mode, each size once.
TEST(ContextImpLinux, DisplayModesHoldTheScreensModeOnce)
{
    std::vector<std::pair<int32_t, int32_t>> modes;
    // The callback is a plain function pointer, so the vector travels through the user argument.
    CVI_GetContextImpLinux()->EnumerateDisplayModes(
        0,
        [](void* user, int32_t width, int32_t height)
        { static_cast<std::vector<std::pair<int32_t, int32_t>>*>(user)->emplace_back(width, height); },
        &modes);
    cv_platform_screen_size_t screen = {};
    CVI_PlatformGetScreenSize(&screen);
    ASSERT_FALSE(modes.empty());
    // The first mode must be the screen's own; the loop then checks every mode against all later
    // ones for duplicates.
    EXPECT_EQ(modes[0], std::make_pair(screen.width, screen.height));
    for (size_t i = 0; i < modes.size(); ++i)
    {
        EXPECT_TRUE(CVI_PlatformIsDisplayModeSupported(modes[i].first, modes[i].second));
        for (size_t j = i + 1; j < modes.size(); ++j)
        {
            EXPECT_NE(modes[i], modes[j]) << "listed twice";
        }
    }
}
