// The stage preview drawn on the headless context with the game's data: the preview stage and a real actor
// type render into the preview's own targets, sized by the component, named by the preview so that two
// previews never share one, and freed with the preview.
#include <cstdio>

#include "../../../content/ContentTestSupport.h"
#include "../ToolWorldHooks.h"
#include "cv/BitmapTable.h"
#include "editors/content/StagePreview.h"
#include "ui/UIComp.h"
#include "world/Camera.h"

using namespace contenttest;

namespace
{
class StagePreviewHeadlessTest : public ContentFixture
{
  protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        toolstest::InstallWorldHooks();
    }
    void TearDown() override
    {
        toolstest::RemoveWorldHooks();
        ContentFixture::TearDown();
    }
    UIComp* MakeComp(float w, float h)
    {
        UIComp* comp = UI_NewComponentOfType(UICOMP_RECTANGLE);
        comp->name = "Preview";
        comp->width = comp->width_before_scaling = w;
        comp->height = comp->height_before_scaling = h;
        return comp;
    }
    // Reports of the preview's own doing: every stage's default sky reflection texture is missing from the
    // game's data, and the test's API table has no depth slot; neither is the preview's.
    std::string OwnProblems()
    {
        std::string own;
        for (const std::string& line : TakeProblems())
        {
            if (line.find("water-reflection-sky") == std::string::npos &&
                line.find("not available") == std::string::npos)
            {
                own += line + "\n";
            }
        }
        return own;
    }
    static std::string TargetName(const StagePreview* preview)
    {
        char name[64];
        snprintf(name, sizeof(name), "STAGE_PREVIEW_%x_COLOR", (unsigned)(uintptr_t)preview);
        return name;
    }
};
} // namespace

TEST_F(StagePreviewHeadlessTest, TwoPreviewsDrawIntoTargetsOfTheirOwn)
{
    FillActorRegistries();
    GroundTileType::LoadGroundTileTypes();
    MakeStage();
    ActorType* crab = ActorTypeRegistry::Global().GetActorType("actors/monsters/crab.xml", true);
    ASSERT_NE(crab, nullptr);
    TakeProblems();

    StagePreview a, b;
    a.Init();
    b.Init();
    UIComp* comp = MakeComp(240, 120);
    a.Create(kActorTypePreviewStage, crab, nullptr);
    b.Create(kActorTypePreviewStage, nullptr, nullptr);
    ASSERT_NE(a.actor, nullptr);
    a.DrawToComponent(comp);
    b.DrawToComponent(comp);
    CVI_ProcessQueuedBufferWork();
    ASSERT_NE(a.color_target, nullptr);
    ASSERT_NE(b.color_target, nullptr);
    EXPECT_NE(a.color_target, b.color_target);
    EXPECT_STREQ(a.color_target->name, TargetName(&a).c_str());
    EXPECT_EQ(a.color_target->width, (int)(240 * comp->GetScale()));
    EXPECT_EQ(a.color_target->height, (int)(120 * comp->GetScale()));
    EXPECT_EQ(GetCurrentStage(), StagePreview::GetHomeStage());
    EXPECT_EQ(OwnProblems(), "");

    // The stage editor's camera view: the current stage through one of its cameras, no private stage.
    StagePreview view;
    view.Init();
    ASSERT_TRUE(stage.Init(6, 6, 60, 2));
    SetCurrentStage(&stage);
    SOCamera* camera = static_cast<SOCamera*>(stage.GetMainCamera());
    view.DrawStageThroughCamera(comp, camera);
    EXPECT_EQ(view.stage, nullptr);
    ASSERT_NE(view.color_target, nullptr);
    EXPECT_EQ(view.color_target->width, 240);
    EXPECT_FLOAT_EQ(camera->GetAspectRatio(), 2.0f);
    view.ReleaseTargets();

    a.Release();
    b.Release();
    EXPECT_EQ(a.color_target, nullptr);
    EXPECT_EQ(a.depth_target, nullptr);
    EXPECT_EQ(a.stage, nullptr);
    delete comp;
}
