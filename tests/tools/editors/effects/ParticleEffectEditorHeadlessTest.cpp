// The particle effect editor on its own UI file with the game's data on the headless renderer: entering
// builds the preview on the particle stage, an effect of the game's data spawns into that stage's particles
// at the spawn point, the keys move the spawn point at a rate, the preview and its markers draw, and leaving
// frees the preview and gives the current stage back.
#include "../../../content/ContentTestSupport.h"
#include "../ToolWorldHooks.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "content/ParticleEffect.h"
#include "content/ParticleSystem.h"
#include "editors/EditorsRegistration.h"
#include "editors/content/ContentEditorsCommon.h"
#include "editors/effects/EffectEditors.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"
#include "world/StageParticles.h"

using namespace contenttest;

namespace
{
class ParticleEffectEditorHeadlessTest : public ContentFixture
{
  protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        api = *CVI_GetApi();
        CVI_FillGraphicsApi(&graphics);
        api.graphics = &graphics;
        Framework_SetEngineApi(&api);
        ScreenManager& manager = GetScreenManager();
        manager.ResetState();
        manager.templateSet = nullptr;
        UI_GetContext()->templateSet = nullptr;
        manager.GetUISetForScreen("ui/templates.xml", nullptr);
        EffectEditors_RegisterScreens();
        editor = dynamic_cast<ScreenParticleEffectEditor*>(Screen::FindScreen("ParticleEffectEditor"));
        ASSERT_NE(editor, nullptr);
        ContentEditors_Requests().isScreenInStack = [](const char*) { return false; };
        // Effects load their bitmaps as in the game.
        ParticleEffect_InstallEngineLoaders([](const char*) -> void* { return nullptr; });
        toolstest::InstallWorldHooks();
    }

    void TearDown() override
    {
        if (IsSkipped())
        {
            ContentFixture::TearDown();
            return;
        }
        for (int key : {'D', 'R'})
        {
            CV_Core_SetKeyState(key, 0);
        }
        editor->preview.Release();
        editor->edited_effect = nullptr;
        editor->selected_component = editor->spare_component;
        delete editor->uiSet;
        editor->uiSet = nullptr;
        editor->preloaded = false;
        ParticleEffectManager::GetInstance()->Shutdown();
        ParticleEffect_SetResourceLoaders(nullptr);
        toolstest::RemoveWorldHooks();
        ContentEditors_ResetRequests();
        GetScreenManager().ResetState();
        UI_GetContext()->templateSet = nullptr;
        Framework_SetEngineApi(nullptr);
        ContentFixture::TearDown();
    }

    // Reports that are not the editor's doing: the stage's default sky texture is missing from the data.
    std::string OwnProblems()
    {
        std::string own;
        for (const std::string& line : TakeProblems())
        {
            if (line.find("water-reflection-sky") == std::string::npos)
            {
                own += line + "\n";
            }
        }
        return own;
    }

    cv_api_t api = {};
    cv_graphics_api_t graphics = {};
    ScreenParticleEffectEditor* editor = nullptr;
};
} // namespace

TEST_F(ParticleEffectEditorHeadlessTest, AnEffectSpawnsIntoThePreviewStageAtTheSpawnPoint)
{
    FillActorRegistries();
    GroundTileType::LoadGroundTileTypes();
    MakeStage();
    ASSERT_TRUE(stage.Init(4, 4, 60, 2));
    TakeProblems();
    ASSERT_TRUE(Screen::EnsurePreloaded(editor));
    GetScreenManager().PushScreen(editor, 0);
    ASSERT_NE(editor->preview.stage, nullptr);
    EXPECT_EQ(editor->preview.stage->GetWidth(), 12);
    EXPECT_FLOAT_EQ(editor->spawn_position.x, 360.0f);
    EXPECT_FLOAT_EQ(editor->spawn_position.z, -60.0f);
    EXPECT_FLOAT_EQ(editor->preview.target_distance, 524.0f);
    EXPECT_EQ(GetCurrentStage(), StagePreview::GetHomeStage());
    EXPECT_FALSE(editor->GetComp("EffectPanel")->visible);
    EXPECT_NE(editor->GetComp("PARM_move_speed"), nullptr);
    EXPECT_EQ(OwnProblems(), "");

    editor->OnScreenMessage("SelectEffect", "effects/hit-sparks.xml");
    ASSERT_NE(editor->edited_effect, nullptr);
    editor->TestSpawn();
    ParticleSystem* particles = Stage_FindParticleSystem(editor->preview.stage);
    ASSERT_NE(particles, nullptr);
    EXPECT_GE(particles->GetLiveCount(), 3);
    EXPECT_EQ(GetCurrentStage(), StagePreview::GetHomeStage());

    // Holding D for a second in uneven frames moves the spawn point 100 units along x.
    CV_Core_SetKeyState('D', 1);
    for (float dt : {0.25f, 0.5f, 0.125f, 0.125f})
    {
        editor->Update(dt);
    }
    CV_Core_SetKeyState('D', 0);
    EXPECT_NEAR(editor->spawn_position.x, 460.0f, 0.01f);

    editor->alpha = 1.0f;
    editor->Draw();
    editor->OnDrawComponent(editor->GetComp("Preview"));
    ScreenManager::SetChecked(editor->GetComp("VisualizeVelocity"), true);
    editor->DrawMarkers();
    EXPECT_EQ(GetCurrentStage(), StagePreview::GetHomeStage());
    EXPECT_EQ(OwnProblems(), "");

    editor->OnLeave();
    EXPECT_EQ(editor->preview.stage, nullptr);
    EXPECT_EQ(GetCurrentStage(), StagePreview::GetHomeStage());
}
