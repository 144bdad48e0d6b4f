// The screen manager's drawing on the headless GL context, read back: the stack is drawn from the highest
// screen that hides those below, and a component that needs the screen as a texture sends the whole stack
// through the screen render targets without moving it.
#include <cstring>

#include "../../../engine/graphics/GLTestContext.cpp"
#include "../../../engine/graphics/RendererTestSupport.cpp"
#include "cv/BitmapTable.h"
#include "cv/HighLevelRenderer.h"
#include "cv/RenderState.h"
#include "framework/FrameworkApi.h"
#include "framework/ProgramModule.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompRectangle.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

namespace
{
// Red sits in the highest byte and alpha in the lowest, so Color{1, 0, 0, 1} reads back as
// 0xFF0000FF.
const uint32_t kRed = 0xFF0000FFu; // as read back: R, G, B, A
const uint32_t kGreen = 0x00FF00FFu;
const uint32_t kBlack = 0x000000FFu;

// A rectangle that can ask for the screen as a texture. It does not ask by default, so the stack
// takes the direct path until a test sets the flag.
class TargetRectangle : public UICompRectangle
{
  public:
    bool NeedsScreenRenderTarget() override { return needsTarget; }
    bool needsTarget = false;
};

// A screen that owns its component set and counts as preloaded from the start, since no loading
// runs here. Fill hands back the rectangle so that a test can still change it after adding it.
class PlainScreen : public Screen
{
  public:
    explicit PlainScreen(const char* screenName)
    {
        SetName(screenName);
        uiSet = new UISet("ui/plain.xml");
        uiSet->screen = this;
        preloaded = true;
    }
    ~PlainScreen() override { delete uiSet; }
    TargetRectangle* Fill(float x, float y, float w, float h, Color color)
    {
        TargetRectangle* rect = new TargetRectangle();
        rect->position = Vector3{x, y, 0};
        rect->color = color;
        rect->SetSize(w, h);
        uiSet->AddComp(rect);
        return rect;
    }
};

// Joins the manager to the real renderer: the display, the program and the UI reference all get
// the size of the test context, so the UI is drawn unscaled and without an offset.
class ScreenDrawHeadlessTest : public cvtest::RendererFixture
{
  protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // A skipped base set-up leaves no context to read sizes from. TearDown makes the same
        // check before it releases anything.
        if (IsSkipped())
        {
            return;
        }
        g_cvDisplay.screen.width = context->width;
        g_cvDisplay.screen.height = context->height;
        Start();
        const int defaults[5] = {1, 0, 0, 3, 1}; // the frame defaults: no culling, no depth test
        for (int i = 0; i < 5; ++i)
        {
            CV_Graphics_SetRenderStateValue(i, defaults[i]);
        }
        CV_Graphics_SetBlendMode(1);
        CVI_ResetDrawingDefaults();
        CVI_MapBatchBuffer();
        // Works on a copy of the engine's table, so pointing it at the fixture's own graphics
        // functions leaves the original unchanged. The table is filled before the framework
        // receives it.
        api = *CVI_GetApi();
        CVI_FillGraphicsApi(&graphics);
        api.graphics = &graphics;
        Framework_SetEngineApi(&api);
        program = GetProgramDescriptor();
        program->parameters.width = context->width;
        program->parameters.height = context->height;
        program->parameters.developer_mode = 0;
        ScreenManager& m = GetScreenManager();
        m.ResetState();
        ScreenManager_InstallHooks();
        ScreenManager_Services() = ScreenManagerServices();
        ScreenManager_Services().isControlInterfaceSupported = [](const char*) { return false; };
        // The reference has to be in place before SetResolution, which works out the scales from
        // it.
        m.referenceWidth = context->width;
        m.referenceHeight = context->height;
        m.SetResolution(context->width, context->height);
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            delete top;
            delete bottom;
            top = bottom = nullptr;
            ScreenManager& m = GetScreenManager();
            // The targets exist only if a test made Draw take the texture path. They are released
            // while the manager still holds their pointers and before the base class tears down.
            if (m.rtColor != nullptr)
            {
                CV_Graphics_ReleaseBitmap(m.rtColor);
            }
            if (m.rtDepth != nullptr)
            {
                CV_Graphics_ReleaseBitmap(m.rtDepth);
            }
            m.ResetState();
            UI_SetHooks(nullptr);
            // Vertices still waiting in the batch are dropped here, so they cannot turn up in a
            // later picture.
            g_cvBatch.vertexCount = 0;
            CVI_ReleaseFormatStreams();
        }
        Framework_SetEngineApi(nullptr);
        GetProgramDescriptor();
        // The UI area is shared by the whole program, so it is set to a fixed size again for
        // whatever test runs next.
        UI_SetArea(1024, 768, 0, 0, 1024, 768);
        RendererFixture::TearDown();
    }

    // The zero-length update takes the pushed screen in, and the full second after it completes
    // the fade, so colours are read back at full strength.
    void Show(PlainScreen* screen)
    {
        ScreenManager& m = GetScreenManager();
        m.PushScreen(screen, 0);
        m.Update(0.0f);
        m.Update(1.0f);
    }

    // Drawn shapes wait in the batch until it is flushed, so reading earlier would miss them. GL
    // counts rows from the bottom while the tests count from the top: in a picture 64 high, y = 4
    // is row 59.
    uint32_t Pixel(int x, int y)
    {
        CV_Graphics_FlushBatch();
        return context->ReadPixel(x, context->height - 1 - y);
    }

    cv_api_t api = {};
    cv_graphics_api_t graphics = {};
    cv_program_t* program = nullptr;
    PlainScreen* bottom = nullptr;
    PlainScreen* top = nullptr;
};
} // namespace

TEST_F(ScreenDrawHeadlessTest, AScreenThatHidesThoseBelowIsWhereDrawingStarts)
{
    bottom = new PlainScreen("Bottom");
    bottom->Fill(0, 0, 64, 64, Color{1, 0, 0, 1});
    top = new PlainScreen("Top");
    // Covers only the left part, so the pixel at x = 48 shows whether the screen below was drawn.
    top->Fill(0, 0, 32, 64, Color{0, 1, 0, 1});
    Show(bottom);
    Show(top);
    GetScreenManager().Draw(0.016f);
    EXPECT_EQ(Pixel(8, 32), kGreen);
    EXPECT_EQ(Pixel(48, 32), kRed);

    top->hidesScreensBelow = true;
    GetScreenManager().Draw(0.016f);
    EXPECT_EQ(Pixel(8, 32), kGreen);
    // Black and not red: the bottom screen is left out, and nothing of the previous picture
    // remains.
    EXPECT_EQ(Pixel(48, 32), kBlack);
}

TEST_F(ScreenDrawHeadlessTest, TheScreenRenderTargetLeavesThePictureWhereItWas)
{
    bottom = new PlainScreen("Bottom");
    bottom->Fill(0, 0, 16, 16, Color{1, 0, 0, 1});
    top = new PlainScreen("Top");
    // The position is a fraction of the area but the size is in pixels, so the rectangle starts at
    // the middle and leaves (24, 8) and (8, 40) black.
    TargetRectangle* glass = top->Fill(0.5f, 0.5f, 32, 32, Color{0, 1, 0, 1});
    Show(bottom);
    Show(top);
    glass->needsTarget = true;
    GetScreenManager().Draw(0.016f);
    // Proves that the texture path was taken. The pixel checks below would pass on the direct path
    // too.
    ASSERT_NE(GetScreenManager().rtColor, nullptr);
    EXPECT_EQ(Pixel(4, 4), kRed);
    EXPECT_EQ(Pixel(40, 40), kGreen);
    EXPECT_EQ(Pixel(24, 8), kBlack);
    EXPECT_EQ(Pixel(8, 40), kBlack);
}
