// The credits scroll and close to where they were sent from; the gameplay options show the profile's values
// in their ranges, write every change back and apply the enemy cap and the camera distance at once.
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "rules/director/DeviceTierSettings.h"
#include "screens/menus/ScreenCredits.h"
#include "screens/options/ScreenGameplay.h"
#include "ui/UICompTouchField.h"

using namespace menutest;

namespace
{
// The fixture puts the credits over a plain screen called Below, so that closing them has
// somewhere to go back to. The scroll field and the close button are added by hand, under the
// names the screen looks up.
class ScreenCreditsTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        below = StandIn("Below");
        credits = ScreenCredits_Register();
        credits->preloaded = true;
        credits->uiSet = new UISet("ui/Credits.xml");
        credits->uiSet->screen = credits;
        field = static_cast<UICompTouchField*>(AddComp(credits, "TF", UICOMP_TOUCHFIELD));
        close = AddComp(credits, "close", UICOMP_BUTTON);
        Manager().PushScreen(below, 0);
    }

    void TearDown() override
    {
        GetScreenManager().ResetState();
        ScreenCredits_Destroy();
        MenuFixture::TearDown();
    }

    ScreenCredits* credits = nullptr;
    sctest::LogScreen* below = nullptr;
    UICompTouchField* field = nullptr;
    UIComp* close = nullptr;
};

TEST_F(ScreenCreditsTest, CloseGoesBackOrToTheReturnTargetOnce)
{
    Manager().PushScreen(credits, 0);
    EXPECT_TRUE(credits->OnClick(close));
    EXPECT_TRUE(credits->leaving);
    EXPECT_FALSE(HasEvent("switch MainMenu"));
    // The credits are taken off the stack by hand, so that the second round starts with a fresh
    // push and not with a screen that is still leaving.
    Manager().PopScreen(credits, false);

    // The target is sent before the screen is pushed, so entering must not wipe it. Using it
    // empties it again, and a later close without a message therefore goes back to the screen
    // below.
    Manager().SendScreenMessage(credits, "ReturnTarget", "MainMenu");
    Manager().PushScreen(credits, 0);
    credits->OnBackAction();
    EXPECT_TRUE(HasEvent("switch MainMenu"));
    EXPECT_TRUE(credits->returnTarget.IsEmpty());

    // Leaving forgets a target that was never used.
    Manager().SendScreenMessage(credits, "ReturnTarget", "WorldMap");
    credits->OnLeave();
    EXPECT_TRUE(credits->returnTarget.IsEmpty());
    // Every click is taken.
    EXPECT_TRUE(credits->OnClick(field));
}

TEST_F(ScreenCreditsTest, TheLinesScrollByThemselves)
{
    credits->OnEnter();
    for (int i = 0; i < 100; ++i)
    {
        credits->Update(0.1f);
    }
    // A hundred steps of 0.1 s are 10 s, and 1000 units in that time make a speed of 100 per
    // second. The field stands one step behind, at 990, because it receives the position before
    // the last 10 units are added.
    EXPECT_NEAR(credits->scrollPosition, 1000.0f, 0.01f);
    EXPECT_NEAR(field->GetValueY(), 990.0f, 0.01f);
    EXPECT_FALSE(field->active);
    // The developer's edit mode lets the field be dragged; its value becomes the position.
    Manager().resizeMode = true;
    // In edit mode the flow is reversed: Update reads the field into the position. The step of 0
    // adds no scrolling, so the result must be 250 exactly.
    field->SetValueY(250.0f);
    credits->Update(0.0f);
    EXPECT_TRUE(field->active);
    EXPECT_FLOAT_EQ(credits->scrollPosition, 250.0f);
    Manager().resizeMode = false;
    credits->OnEnter();
    EXPECT_FLOAT_EQ(credits->scrollPosition, 0.0f);
}

// These options act on objects shared by the whole test program: the device tier, the camera and
// the level state. The fixture saves the values it or the screen changes and puts them back, so
// that the tests after it do not start from a cap or distance set here.
class ScreenGameplayTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        saved = DeviceTierSettings::Get();
        savedCamera = GameDirector::Get().GetCamera().GetCameraDistance();
        savedMaxEnemies = GameDirector::Get().GetLevelState().maxEnemies;
        // With the cap at 100 the device default equals the lower end of the enemy range. A
        // profile without a value must then show 100 with the slider at the far left.
        DeviceTierSettings::Get().maxEnemies = 100;
        DeviceTierSettings::Get().decayDefault = 0.0f;
        options = ScreenGameplay_Register();
        options->preloaded = true;
        options->uiSet = new UISet("ui/Gameplay.xml");
        options->uiSet->screen = options;
        // The nodes of the table's rows: "checkbox_<key>", "slider_<key>".
        gore = AddComp(options, Node("checkbox_", GameOption::ShowGore).c_str(), UICOMP_CHECKBOX);
        shake = AddComp(options, Node("checkbox_", GameOption::ScreenShake).c_str(), UICOMP_CHECKBOX);
        decay = AddComp(options, Node("slider_", GameOption::DecayDelay).c_str(), UICOMP_SLIDER);
        enemies = AddComp(options, Node("slider_", GameOption::MaxEnemies).c_str(), UICOMP_SLIDER);
        camera = AddComp(options, Node("slider_", GameOption::CameraDistance).c_str(), UICOMP_SLIDER);
        text = AddComp(options, "textbox_max_enemies", UICOMP_TEXTBOX);
    }

    void TearDown() override
    {
        GetScreenManager().ResetState();
        ScreenGameplay_Destroy();
        GameDirector::Get().GetCamera().SetCameraDistance(savedCamera);
        GameDirector::Get().GetLevelState().maxEnemies = savedMaxEnemies;
        DeviceTierSettings::Get().maxEnemies = saved.maxEnemies;
        DeviceTierSettings::Get().decayDefault = saved.decayDefault;
        MenuFixture::TearDown();
    }

    std::string Option(GameOption option)
    {
        return Value(profile, "!INFO", GameOptions::Row(option).key, "value");
    }
    // Builds a component's name from the option's key, so a changed key needs no change here. The
    // result is a temporary string: the c_str() that SetUp passes on is valid only until that
    // AddComp call returns.
    static std::string Node(const char* prefix, GameOption option)
    {
        return std::string(prefix) + GameOptions::Row(option).key;
    }

    ScreenGameplay* options = nullptr;
    DeviceTierSettings saved;
    float savedCamera = 0.0f;
    int savedMaxEnemies = 0;
    UIComp* gore = nullptr;
    UIComp* shake = nullptr;
    UIComp* decay = nullptr;
    UIComp* enemies = nullptr;
    UIComp* camera = nullptr;
    UIComp* text = nullptr;
};

TEST_F(ScreenGameplayTest, EnteringShowsTheProfilesValuesInTheirRanges)
{
    struct Case
    {
        const char* maxEnemies;
        const char* shown;
        float slider;
    } cases[] = {{"5000", "900", 1.0f}, {"10", "100", 0.0f}, {nullptr, "100", 0.0f}, {"500", "500", 0.5f}};
    // The enemy slider runs from 100 to 900. 5000 is cut to 900 and gives 1.0, 10 is raised to 100
    // and gives 0.0, and 500 gives (500 - 100) / 800 = 0.5.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shown);
        profile->RemoveArray("!INFO");
        if (c.maxEnemies != nullptr)
        {
            GameOptions::SetText(GameOption::MaxEnemies, c.maxEnemies);
        }
        options->OnEnter();
        EXPECT_EQ(ScreenManager::GetCompText(text), c.shown);
        EXPECT_FLOAT_EQ(ScreenManager::GetSliderValue(enemies), c.slider);
        // Without values: gore and shake on, no decay, the camera at 1500.
        EXPECT_TRUE(ScreenManager::IsChecked(gore));
        EXPECT_TRUE(ScreenManager::IsChecked(shake));
        EXPECT_FLOAT_EQ(ScreenManager::GetSliderValue(decay), 0.0f);
        // The camera slider covers 650 to 2000, a span of 1350, so the default of 1500 sits at
        // about 0.63.
        EXPECT_NEAR(ScreenManager::GetSliderValue(camera), (1500.0f - 650.0f) / 1350.0f, 1e-5f);
    }
    GameOptions::SetText(GameOption::ShowGore, "0");
    // The text "no" does not switch an option off: the box stays ticked, while "0" on the line
    // above clears its own.
    GameOptions::SetText(GameOption::ScreenShake, "no");
    options->OnEnter();
    EXPECT_FALSE(ScreenManager::IsChecked(gore));
    EXPECT_TRUE(ScreenManager::IsChecked(shake));
}

TEST_F(ScreenGameplayTest, ChangesAreWrittenAndAppliedAtOnce)
{
    options->OnEnter();
    ScreenManager::SetSliderValue(camera, 1.0f);
    ScreenManager::SetSliderValue(enemies, 0.5f);
    ScreenManager::SetSliderValue(decay, 0.25f);
    // One click writes all the options, not only the clicked one. The camera becomes 650 + 1350 =
    // 2000, the enemies 100 + 0.5 x 800 = 500, and a quarter of the decay slider gives 2500, so
    // its full length stands for 10000.
    EXPECT_TRUE(options->OnClick(camera));
    EXPECT_FLOAT_EQ(GameDirector::Get().GetCamera().GetCameraDistance(), 2000.0f);
    // The current distance is checked too, since the camera has to jump to the new value and not
    // approach it over the next frames.
    EXPECT_FLOAT_EQ(GameDirector::Get().GetCamera().GetCurrentDistance(), 2000.0f);
    EXPECT_EQ(GameDirector::Get().GetLevelState().maxEnemies, 500);
    EXPECT_EQ(Option(GameOption::CameraDistance), "2000");
    EXPECT_EQ(Option(GameOption::MaxEnemies), "500");
    EXPECT_EQ(Option(GameOption::DecayDelay), "2500");
    EXPECT_EQ(ScreenManager::GetCompText(text), "500");

    // The click handler itself flips the box, which was ticked on entering, so gore becomes "0".
    // The untouched shake option is written along with it, as "1".
    options->OnClick(gore);
    EXPECT_EQ(Option(GameOption::ShowGore), "0");
    EXPECT_EQ(Option(GameOption::ScreenShake), "1");

    // Reset: the enemy slider to the device's cap, the camera to 1500, written at once.
    options->OnClick(AddComp(options, "reset_button", UICOMP_BUTTON));
    EXPECT_EQ(Option(GameOption::MaxEnemies), "100");
    EXPECT_EQ(Option(GameOption::CameraDistance), "1500");
    EXPECT_EQ(Option(GameOption::ShowGore), "1");
    EXPECT_FLOAT_EQ(GameDirector::Get().GetCamera().GetCameraDistance(), 1500.0f);
    EXPECT_EQ(GameDirector::Get().GetLevelState().maxEnemies, 100);
}
} // namespace
