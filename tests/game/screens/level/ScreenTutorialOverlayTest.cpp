// The tutorial overlay: which components each hint shows and slides, the slide-in and countdown, and the
// UI editor freezing it.
#include <gtest/gtest.h>

#include "../MenuTestSupport.h"
#include "actors/brains/PlayerServices.h"
#include "screens/level/ScreenTutorialOverlay.h"

using namespace menutest;

namespace
{
bool s_touch = false;

class TutorialOverlayTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        savedInput = Actors_GetPlayerInputServices();
        PlayerInputServices input = savedInput;
        input.isUsingVirtualControls = [](void*) { return s_touch; };
        Actors_SetPlayerInputServices(&input);
        s_touch = false;
        overlay = ScreenTutorialOverlay_Register();
        overlay->preloaded = true;
        overlay->uiSet = new UISet("ui/TutorialOverlay.xml");
        overlay->uiSet->screen = overlay;
        for (const char* name :
             {"ability_marker", "ABILITY_TEXT", "MECH_ARROW", "MECH_TEXT", "MECH_ARROW_GAMEPAD",
              "MECH_TEXT_GAMEPAD", "PROGRESS_ARROW", "PROGRESS_TEXT"})
        {
            AddComp(overlay, name, UICOMP_MARKER, 0.5f, 0.2f);
        }
        overlay->GetComp("PROGRESS_ARROW")->position.y = 0.9f;
    }

    void TearDown() override
    {
        Actors_SetPlayerInputServices(&savedInput);
        GetScreenManager().ResetState();
        ScreenTutorialOverlay_Destroy();
        MenuFixture::TearDown();
    }

    bool Visible(const char* name) const { return overlay->GetComp(name)->visible; }

    ScreenTutorialOverlay* overlay = nullptr;
    PlayerInputServices savedInput;
};

TEST_F(TutorialOverlayTest, HintsShowTheirComponentsByControls)
{
    Manager().PushScreen(overlay, 0);
    EXPECT_FLOAT_EQ(overlay->remaining, 3.0f);
    EXPECT_FALSE(overlay->blocksInputBelow);

    // A touch player sees the plain mech hint even with virtual controls.
    State().productFeatures = {"VIRTUAL_CONTROLS"};
    s_touch = true;
    Manager().SendScreenMessage(overlay, "TUTORIAL", "MECH");
    EXPECT_TRUE(Visible("MECH_ARROW"));
    EXPECT_TRUE(Visible("MECH_TEXT"));
    EXPECT_FALSE(Visible("MECH_ARROW_GAMEPAD"));
    EXPECT_FALSE(Visible("ability_marker"));
    // A gamepad player with virtual controls: the gamepad components.
    s_touch = false;
    overlay->ShowHint("MECH");
    EXPECT_TRUE(Visible("MECH_ARROW_GAMEPAD"));
    EXPECT_TRUE(Visible("MECH_TEXT_GAMEPAD"));
    EXPECT_FALSE(Visible("MECH_ARROW"));
    ASSERT_EQ(overlay->vertical.Count(), 1);

    // With virtual controls the ability marker slides sideways, without them up and down.
    overlay->ShowHint("ABILITY");
    EXPECT_EQ(overlay->horizontal.Count(), 1);
    EXPECT_EQ(overlay->vertical.Count(), 0);
    EXPECT_TRUE(Visible("ABILITY_TEXT"));
    State().productFeatures.clear();
    overlay->ShowHint("ABILITY");
    EXPECT_EQ(overlay->vertical.Count(), 1);

    // An unknown hint shows nothing.
    overlay->ShowHint("NOTHING");
    for (UIComp* comp : overlay->uiSet->comps)
    {
        EXPECT_FALSE(comp->visible) << comp->name.CStr();
    }
    EXPECT_TRUE(overlay->OnClick(nullptr));
}

TEST_F(TutorialOverlayTest, SlidesInBobsAndLeavesAfterThreeSeconds)
{
    Manager().PushScreen(overlay, 0);
    overlay->ShowHint("PROGRESS");
    UIComp* arrow = overlay->GetComp("PROGRESS_ARROW");
    // A component in the lower half starts one screen up, out of sight.
    EXPECT_FLOAT_EQ(arrow->position_offset.y, -1.0f);
    Manager().secondCycle = 0.0f;
    for (int i = 0; i < 10; ++i)
    {
        overlay->Update(0.1f);
    }
    EXPECT_NEAR(arrow->position_offset.y, 0.0f, 0.0001f);
    EXPECT_NEAR(overlay->remaining, 2.0f, 0.0001f);

    // The UI editor freezes it.
    Manager().resizeMode = true;
    overlay->Update(5.0f);
    EXPECT_NEAR(overlay->remaining, 2.0f, 0.0001f);
    Manager().resizeMode = false;
    for (int i = 0; i < 21; ++i)
    {
        overlay->Update(0.1f);
    }
    EXPECT_FALSE(overlay->leaving);
    overlay->Update(0.1f);
    EXPECT_TRUE(overlay->leaving);
}
} // namespace
