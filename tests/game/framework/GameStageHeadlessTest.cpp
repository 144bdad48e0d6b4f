// The stage game's drawing on the headless GL context, read back: straight to the screen, and through the
// off-screen targets at a lower resolution, pixelated and with the glow chain, the level picture arrives on
// the screen and the HUD is drawn over it.
#include "../../engine/graphics/RendererTestSupport.h"
#include "cv/BitmapTable.h"
#include "cv/HighLevelRenderer.h"
#include "cv/KeyValueStore.h"
#include "cv/RenderState.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/GameStage.h"
#include "framework/ProgramModule.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIContext.h"

namespace
{
const uint32_t kRed = 0xFF0000FFu; // as read back: R, G, B, A
const uint32_t kBlue = 0x0000FFFFu;
Stage* const kStage = reinterpret_cast<Stage*>(0x5000);

// Draws a blue square over the level, as the HUD would.
class HudListener : public EmberlineListener
{
  public:
    const char* GetName() override { return "Game"; }
    void DrawHUD() override
    {
        float one = 1.0f;
        float zero = 0.0f;
        CV_Graphics_SetColor(&zero, &zero, &one);
        float x = 0.0f;
        float y = 0.0f;
        float size = 8.0f;
        CV_Graphics_DrawRect(&x, &y, &size, &size);
        CV_Graphics_SetColor(&one, &one, &one);
        ++huds;
    }
    int huds = 0;
};

class GameStageHeadlessTest : public cvtest::RendererFixture
{
  protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        g_cvDisplay.screen.width = context->width;
        g_cvDisplay.screen.height = context->height;
        Start();
        const int defaults[5] = {1, 0, 0, 3, 1};
        for (int i = 0; i < 5; ++i)
        {
            CV_Graphics_SetRenderStateValue(i, defaults[i]);
        }
        CV_Graphics_SetBlendMode(1);
        CVI_ResetDrawingDefaults();
        CVI_MapBatchBuffer();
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
        m.referenceWidth = context->width;
        m.referenceHeight = context->height;
        m.SetResolution(context->width, context->height);

        GetEmberlineHooks() = EmberlineHooks();
        EmberlineWorldHooks& world = GetEmberlineHooks().world;
        world.GetCurrentStage = []() { return kStage; };
        // The level picture: red all over the current target.
        world.RenderStage = [](Stage*) { CV_Graphics_ClearRGB(1.0f, 0.0f, 0.0f); };
        listener = new HudListener();
        EmberlineCore& core = GetEmberlineCore();
        core.AddListener(listener);
        core.DeclareEngineSettings();
        SetBool(SETTING_DRAW_BLOOM_FILTER, false);
        SetBool(SETTING_DRAW_POST_PROCESSING, false);
        SetBool(SETTING_DRAW_POST_PROCESSING_COLOR_GRADING, false);
        SetBool(SETTING_DRAW_PIXELATED, false);
        SetFloat(SETTING_RESOLUTION_DETAIL, 1.0f);
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            GetEmberlineCore().Shutdown();
            GetEmberlineHooks() = EmberlineHooks();
            GetScreenManager().ResetState();
            UI_SetHooks(nullptr);
            g_cvBatch.vertexCount = 0;
            CVI_ReleaseFormatStreams();
        }
        Framework_SetEngineApi(nullptr);
        GetProgramDescriptor();
        UI_SetArea(1024, 768, 0, 0, 1024, 768);
        RendererFixture::TearDown();
    }

    static void SetBool(int setting, bool value)
    {
        static_cast<KeyValueBoolean*>(GetEmberlineCore().GetSetting(setting))->value = value;
    }
    static void SetFloat(int setting, float value)
    {
        static_cast<KeyValueFloat*>(GetEmberlineCore().GetSetting(setting))->value = value;
    }

    uint32_t Pixel(int x, int y)
    {
        CV_Graphics_FlushBatch();
        return context->ReadPixel(x, context->height - 1 - y);
    }

    void DrawFrame()
    {
        CV_Graphics_ClearRGB(0.0f, 1.0f, 0.0f);
        GameStage& game = GetGameStage();
        game.BeginDraw();
        game.Draw();
        game.EndDraw();
    }

    cv_api_t api = {};
    cv_graphics_api_t graphics = {};
    cv_program_t* program = nullptr;
    HudListener* listener = nullptr;
};
} // namespace

TEST_F(GameStageHeadlessTest, TheLevelArrivesOnTheScreenUnderTheHudOnEveryPath)
{
    struct Case
    {
        const char* name;
        float detail;
        bool pixelated;
        bool bloom;
    } cases[] = {
        {"straight", 1.0f, false, false},
        {"half resolution", 0.5f, false, false},
        {"pixelated", 1.0f, true, false},
        {"glow chain", 0.5f, false, true},
    };
    for (const Case& c : cases)
    {
        SetFloat(SETTING_RESOLUTION_DETAIL, c.detail);
        SetBool(SETTING_DRAW_PIXELATED, c.pixelated);
        SetBool(SETTING_DRAW_BLOOM_FILTER, c.bloom);
        int huds = listener->huds;
        DrawFrame();
        EXPECT_EQ(Pixel(context->width / 2, context->height / 2), kRed) << c.name;
        EXPECT_EQ(Pixel(2, 2), kBlue) << c.name;
        EXPECT_EQ(listener->huds, huds + 1) << c.name;
        EXPECT_EQ(CV_Graphics_PeekRenderTarget(), nullptr) << c.name;
    }
}
