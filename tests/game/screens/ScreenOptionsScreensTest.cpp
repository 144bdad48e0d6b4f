// The graphics options write every change into the profile and the engine and ask for a restart only for
// the texture option; the display options keep or revert a mode after the countdown; the controls screen
// rebinds keys and pad buttons and writes its options.
#include <gtest/gtest.h>

#include <cmath>

#include "MenuTestSupport.h"
#include "cv/Input.h"
#include "cv/KeyValueStore.h"
#include "content/ParticleEffect.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/ScreenPopupMessage.h"
#include "rules/director/DeviceTierSettings.h"
#include "screens/options/ScreenControls.h"
#include "screens/options/ScreenDisplayOptions.h"
#include "screens/options/ScreenPerformance.h"
#include "ui/UICompDropDownList.h"
#include "ui/UICompListbox.h"
#include "ui/input/InputManager.h"
#include "ui/input/VirtualControls.h"

using namespace menutest;

namespace
{
// Reads a switch from the engine's settings. A setting that does not exist reads as false, the
// same as one that is turned off.
bool EngineBool(const char* name)
{
    KeyValueBoolean* value = GetEmberlineCore().GetEngineSettings().GetKeyValueBoolean(name);
    return value != nullptr && value->value;
}

// A setting that does not exist gives -1, which cannot be mistaken for a resolution share such as
// 0.5.
float EngineFloat(const char* name)
{
    KeyValueFloat* value = GetEmberlineCore().GetEngineSettings().GetKeyValueFloat(name);
    return value != nullptr ? value->value : -1.0f;
}

// The fixture replaces the device's defaults with known ones and builds the graphics screen with
// its checkboxes, lists and restart notice. The device tier, the particle detail level and the
// popup queue outlive a test, so TearDown restores or empties each of them.
class ScreenPerformanceTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        savedTier = DeviceTierSettings::Get();
        // The defaults are chosen to be told apart from a list's first line: particle level 1 is
        // the middle one of three, and "75" is the second percentage after "100". A screen that
        // ignored the device would show different lines.
        DeviceTierSettings::Get().bloom = false;
        DeviceTierSettings::Get().fxaa = true;
        DeviceTierSettings::Get().postProcessing = true;
        DeviceTierSettings::Get().particleDetailLevel = 1;
        DeviceTierSettings::Get().resolutionDetail = "75";
        popup = StandIn("PopupMessage");
        screen = ScreenPerformance_Register();
        screen->preloaded = true;
        screen->uiSet = new UISet("ui/Performance.xml");
        screen->uiSet->screen = screen;
        for (GameOption option : {GameOption::PostProcessing, GameOption::Bloom, GameOption::Fxaa,
                                  GameOption::UltraTextures, GameOption::ThirtyFpsMode})
        {
            AddComp(screen, (std::string("checkbox_") + GameOptions::Row(option).key).c_str(),
                    UICOMP_CHECKBOX);
        }
        particles =
            static_cast<UICompDropDownList*>(AddComp(screen, "particle_details", UICOMP_DROPDOWNLIST));
        resolution =
            static_cast<UICompDropDownList*>(AddComp(screen, "resolution_detail", UICOMP_DROPDOWNLIST));
        restart = AddComp(screen, "textbox_requires_restart", UICOMP_TEXTBOX);
        reset = AddComp(screen, "reset", UICOMP_BUTTON);
        // As the preload leaves it.
        ScreenManager::SetCompVisible(restart, false);
        savedDetail = ParticleEffectManager::GetInstance()->GetDetailLevel();
    }

    void TearDown() override
    {
        ParticleEffectManager::GetInstance()->SetDetailLevel(savedDetail);
        // The queue holds plain pointers. The records are deleted first and the queue emptied
        // after that, because emptying it first would lose the only way to reach them.
        for (PopupMessageRecord* record : Manager().popupQueue)
        {
            delete record;
        }
        Manager().popupQueue.Empty();
        GetScreenManager().ResetState();
        ScreenPerformance_Destroy();
        DeviceTierSettings::Get() = savedTier;
        MenuFixture::TearDown();
    }

    std::string Option(GameOption option)
    {
        return Value(profile, "!INFO", GameOptions::Row(option).key, "value");
    }
    UIComp* Comp(const char* name) { return screen->GetComp(name); }
    int Popups() { return Manager().popupQueue.count; }

    ScreenPerformance* screen = nullptr;
    sctest::LogScreen* popup = nullptr;
    UICompDropDownList* particles = nullptr;
    UICompDropDownList* resolution = nullptr;
    UIComp* restart = nullptr;
    UIComp* reset = nullptr;
    DeviceTierSettings savedTier;
    int savedDetail = 0;
};

TEST_F(ScreenPerformanceTest, EnteringShowsTheProfileOrTheDeviceDefaults)
{
    screen->OnEnter();
    EXPECT_TRUE(ScreenManager::IsChecked(Comp("checkbox_use_post_processing")));
    EXPECT_FALSE(ScreenManager::IsChecked(Comp("checkbox_use_bloom")));
    EXPECT_FALSE(ScreenManager::IsChecked(Comp("checkbox_4k_textures")));
    ASSERT_EQ(particles->GetLineCount(), 3);
    EXPECT_EQ(particles->GetSelectedLineIndex(), 1);
    ASSERT_EQ(resolution->GetLineCount(), 4);
    EXPECT_STREQ(resolution->GetSelectedLine()->id.CStr(), "75");
    // The percentages run from 100 down in quarters, so index 2 is 50. A line's id is the bare
    // number that goes into the profile, and only its visible text carries the percent sign.
    EXPECT_STREQ(resolution->GetLine(2)->text.CStr(), "50%");

    // Stored values win; an unknown percentage shows the first line. Entering twice keeps three lines.
    GameOptions::SetText(GameOption::Bloom, "1");
    GameOptions::SetText(GameOption::ParticleDetailLevel, "2");
    GameOptions::SetText(GameOption::ResolutionDetail, "33");
    screen->OnEnter();
    EXPECT_TRUE(ScreenManager::IsChecked(Comp("checkbox_use_bloom")));
    EXPECT_EQ(particles->GetLineCount(), 3);
    EXPECT_EQ(particles->GetSelectedLineIndex(), 2);
    EXPECT_STREQ(resolution->GetSelectedLine()->id.CStr(), "100");
}

TEST_F(ScreenPerformanceTest, EachOptionIsWrittenAndAppliedAtOnce)
{
    screen->OnEnter();
    // No mouse is involved, so the handler has to flip the box itself: bloom starts at the
    // device's off and is stored as "1". The restart notice must stay hidden, as the engine takes
    // this option at once.
    EXPECT_TRUE(screen->OnClick(Comp("checkbox_use_bloom")));
    EXPECT_EQ(Option(GameOption::Bloom), "1");
    EXPECT_TRUE(EngineBool("draw_bloom_filter"));
    EXPECT_FALSE(restart->visible);

    screen->OnClick(Comp("checkbox_use_post_processing"));
    EXPECT_EQ(Option(GameOption::PostProcessing), "0");
    EXPECT_FALSE(EngineBool("draw_post_processing"));
    // Colour grading is part of post processing and has to go off with it, although it has no
    // checkbox among those built here.
    EXPECT_FALSE(EngineBool("draw_post_processing_color_grading"));

    screen->OnClick(Comp("checkbox_use_fxaa"));
    EXPECT_EQ(Option(GameOption::Fxaa), "0");
    EXPECT_FALSE(EngineBool("use_fxaa"));

    // A new list choice counts at the next click.
    resolution->SelectLineById("50");
    particles->SetSelectedLineIndex(2);
    screen->OnClick(Comp("checkbox_use_30fps_mode"));
    EXPECT_EQ(Option(GameOption::ResolutionDetail), "50");
    EXPECT_FLOAT_EQ(EngineFloat("resolution_detail"), 0.5f);
    EXPECT_EQ(Option(GameOption::ParticleDetailLevel), "2");
    EXPECT_EQ(ParticleEffectManager::GetInstance()->GetDetailLevel(), 2);
    // Without the mobile options the 30 fps value is stored but no frame interval asked for.
    EXPECT_EQ(Option(GameOption::ThirtyFpsMode), "1");
    EXPECT_FALSE(HasEvent("extension SetRenderFrameInterval 2"));
    State().productFeatures = {"MOBILE_PERFORMANCE_OPTIONS"};
    // This second click turns the mode off again, so the interval asked for is 1, a picture every
    // frame. The first click had turned it on, but without the feature no request went out.
    screen->OnClick(Comp("checkbox_use_30fps_mode"));
    EXPECT_TRUE(HasEvent("extension SetRenderFrameInterval 1"));
    EXPECT_EQ(Popups(), 0);
}

TEST_F(ScreenPerformanceTest, TheTextureOptionAsksForARestartOnEveryLeave)
{
    screen->OnEnter();
    screen->OnClick(Comp("checkbox_4k_textures"));
    EXPECT_EQ(Option(GameOption::UltraTextures), "1");
    EXPECT_TRUE(screen->restartRequired);
    EXPECT_TRUE(restart->visible);

    screen->OnLeave();
    // This has to be an ASSERT: the lines below read the first record and must not run on an empty
    // queue.
    ASSERT_EQ(Popups(), 1);
    EXPECT_STREQ(Manager().popupQueue[0]->title.CStr(), "Restart Required");
    EXPECT_STREQ(Manager().popupQueue[0]->replyKey.CStr(), "restart_required");
    EXPECT_EQ(Manager().popupQueue[0]->replyScreen, screen);

    // "No" keeps the program running; turning the option back still asks on the next leave.
    screen->OnScreenMessage("restart_required", "No");
    screen->OnEnter();
    screen->OnClick(Comp("checkbox_4k_textures"));
    EXPECT_EQ(Option(GameOption::UltraTextures), "0");
    EXPECT_TRUE(restart->visible);
    // The first question is removed by hand, so a count of 1 after the next leave can only mean a
    // new one.
    delete Manager().popupQueue[0];
    Manager().popupQueue.Empty();
    screen->OnLeave();
    EXPECT_EQ(Popups(), 1);

    // Where the program cannot restart itself there is no question.
    State().productFeatures = {"NO_RESTART"};
    screen->OnLeave();
    // The count is still 1 from the leave before. A question asked in spite of NO_RESTART would
    // have made it 2.
    EXPECT_EQ(Popups(), 1);
}

TEST_F(ScreenPerformanceTest, ResetRestoresTheDefaultsAndTurnsTheTexturesOff)
{
    GameOptions::SetText(GameOption::UltraTextures, "1");
    GameOptions::SetText(GameOption::Bloom, "1");
    GameOptions::SetText(GameOption::ResolutionDetail, "25");
    screen->OnEnter();
    // Entering with the textures already on asks for nothing; only a change does. The reset then
    // takes the stored "1" to "0", which is such a change, and the notice appears.
    EXPECT_FALSE(restart->visible);
    screen->OnClick(reset);
    EXPECT_EQ(Option(GameOption::UltraTextures), "0");
    EXPECT_EQ(Option(GameOption::Bloom), "0");
    EXPECT_EQ(Option(GameOption::ResolutionDetail), "75");
    EXPECT_EQ(Option(GameOption::ParticleDetailLevel), "1");
    EXPECT_TRUE(screen->restartRequired);
    EXPECT_TRUE(restart->visible);
}

// The display options against a descriptor of the test's own and a recording engine table.
struct DisplayRecord
{
    // Each call's parameters are copied in the order of the calls. The size therefore tells how
    // often the engine was asked for a mode, and the last entry what it was asked for last.
    std::vector<cv_parameters_t> reinits;
    // The modes the renderer claims to support, as a comma-separated list of WIDTHxHEIGHT.
    std::string modes;
    int desktopWidth = 1920;
    int desktopHeight = 1080;
};

// The engine table's functions are lambdas that capture nothing, so they cannot reach the
// fixture's members. One record behind a static function serves them and the tests alike, and
// SetUp replaces it with a fresh one for every test.
DisplayRecord& Display()
{
    static DisplayRecord record;
    return record;
}

// Two screens work together here: the options apply a mode through the engine table, and the
// countdown screen pushed after that keeps or reverts it. No real display is touched, since the
// table only records the parameters and answers questions about the desktop and its modes.
class ScreenDisplayOptionsTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        Display() = DisplayRecord();
        api.ReinitializeWithParameters = [](cv_parameters_t* parameters)
        {
            Display().reinits.push_back(*parameters);
            return 1;
        };
        api.CallExtension = [](const char* name, const char* parameter) -> const char*
        {
            // The answer is static because the caller gets a pointer into it after the function
            // has returned. The next answered call overwrites it, so the text has to be used or
            // copied before then.
            static std::string answer;
            std::string key = std::string(name) + " " + (parameter != nullptr ? parameter : "");
            if (key == "PlatformInfo DesktopWidth")
            {
                answer = std::to_string(Display().desktopWidth);
            }
            else if (key == "PlatformInfo DesktopHeight")
            {
                answer = std::to_string(Display().desktopHeight);
            }
            else if (key == "Renderer SupportedResolutions")
            {
                answer = Display().modes;
            }
            else
            {
                return nullptr;
            }
            return answer.c_str();
        };
        current = DisplayOptions_CurrentParameters();
        ASSERT_NE(current, nullptr);
        // The tests write into the program's own display parameters. The whole structure is saved
        // here and put back at the end, while each test starts from a 1280 x 720 window.
        saved = *current;
        current->width = 1280;
        current->height = 720;
        current->windowed = 1;

        options = ScreenDisplayOptions_Register();
        options->preloaded = true;
        options->uiSet = new UISet("ui/DisplayOptions.xml");
        options->uiSet->screen = options;
        options->UpdateLocalizations();
        list = static_cast<UICompListbox*>(AddComp(options, "Resolutions", UICOMP_LISTBOX));
        windowed = AddComp(options, "Windowed", UICOMP_CHECKBOX);
        apply = AddComp(options, "Apply", UICOMP_BUTTON);
        AddComp(options, "HidingModesLargerThanDesktop", UICOMP_TEXTBOX);
        keep = ScreenKeepDisplaySettings_Register();
        keep->preloaded = true;
        keep->uiSet = new UISet("ui/KeepDisplaySettings.xml");
        keep->uiSet->screen = keep;
        keepButton = AddComp(keep, "Keep", UICOMP_BUTTON);
        revert = AddComp(keep, "Revert", UICOMP_BUTTON);
        countdownText = AddComp(keep, "Countdown", UICOMP_TEXTBOX);
    }

    void TearDown() override
    {
        GetScreenManager().ResetState();
        ScreenDisplayOptions_Destroy();
        *current = saved;
        MenuFixture::TearDown();
    }

    // Turns each list line into "first column|second column", such as "800x600|" for a line with
    // no remark, so a whole list can be compared at once. The loop ends at the null that GetLine
    // returns past the last line.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (int i = 0; UIListboxLine* line = list->GetLine(i); ++i)
        {
            lines.push_back(std::string(line->text) + "|" +
                            (line->secondText != nullptr ? line->secondText : ""));
        }
        return lines;
    }

    // Apply with the list's line, the countdown screen pushed over the options.
    void ApplyMode(const char* mode, bool inWindow)
    {
        Manager().PushScreen(options, 0);
        options->OnEnter();
        // As a player does: the box first (the list follows it), then the line.
        if (ScreenManager::IsChecked(windowed) != inWindow)
        {
            options->OnClick(windowed);
        }
        list->SelectLineByText(mode);
        options->OnClick(apply);
        // No time passes in this update, so the countdown still stands at its full 13 seconds when
        // a test begins to step it.
        Manager().Update(0.0f);
    }

    cv_parameters_t* current = nullptr;
    cv_parameters_t saved{};
    ScreenDisplayOptions* options = nullptr;
    ScreenKeepDisplaySettings* keep = nullptr;
    UICompListbox* list = nullptr;
    UIComp* windowed = nullptr;
    UIComp* apply = nullptr;
    UIComp* keepButton = nullptr;
    UIComp* revert = nullptr;
    UIComp* countdownText = nullptr;
};

TEST_F(ScreenDisplayOptionsTest, TheListHoldsTheModesThatFit)
{
    // In a window 640x400 is dropped for its height, and the last two modes for their size.
    // 1900x1020 just misses the room needed around a window. Lines such as 1024x768 and 1600x900
    // come from the common sizes, not from this list. The marker stands at the 16:9 sizes, the
    // desktop's own shape, and 1366x768 counts as one although its ratio is not exact.
    Display().modes = "640x400,800x600,1280x720,1900x1020,1920x1080,2560x1440";
    options->OnEnter();
    options->Update(0.0f);
    const char* marker = "|img src='editor/ui/gfx/checkbox-marker.png'| ";
    // In a window: nothing below 640 x 480, nothing that leaves no room around the window (the desktop's
    // own size neither: the engine refuses a window that large), and the common window sizes that fit.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"640x480|", "800x600|", std::string("1024x576|") + marker,
                                                 "1024x768|", std::string("1280x720|(active) ") + marker,
                                                 "1280x800|", std::string("1366x768|") + marker,
                                                 std::string("1600x900|") + marker}));
    EXPECT_STREQ(list->GetSelectedLine()->text, "1280x720");
    // The selected line is the mode already in use and the box matches it too, so there is nothing
    // to apply.
    EXPECT_FALSE(apply->active);

    // Full screen lists the large modes too.
    options->OnClick(windowed);
    EXPECT_FALSE(ScreenManager::IsChecked(windowed));
    // Of the six modes only 640x400 is left out, and no common sizes are added in full screen.
    // Apply becomes active further down even though the size is unchanged, because the windowed
    // flag now differs.
    EXPECT_EQ(Lines().size(), 5u);
    EXPECT_STREQ(list->GetSelectedLine()->text, "1280x720");
    options->Update(0.0f);
    EXPECT_TRUE(apply->active);

    Display().modes = "";
    options->OnScreenMessage("Refresh", "");
    EXPECT_TRUE(Lines().empty());
}

// On a screen as large as the desktop (the usual start) Windowed picks the largest window that fits, so that
// Apply gives a window; the engine is asked for that size in a window.
TEST_F(ScreenDisplayOptionsTest, WindowedOnADesktopSizedScreenChoosesTheLargestWindow)
{
    // With the desktop's own size as the only mode, the window list consists of common sizes
    // alone, and 1600x900 is the largest of them that fits.
    Display().modes = "1920x1080";
    current->width = 1920;
    current->height = 1080;
    current->windowed = 0;
    Manager().PushScreen(options, 0);
    options->OnEnter();
    EXPECT_STREQ(list->GetSelectedLine()->text, "1920x1080");
    options->OnClick(windowed);
    ASSERT_NE(list->GetSelectedLine(), nullptr);
    EXPECT_STREQ(list->GetSelectedLine()->text, "1600x900");
    options->Update(0.0f);
    EXPECT_TRUE(apply->active);
    options->OnClick(apply);
    ASSERT_EQ(Display().reinits.size(), 1u);
    EXPECT_EQ(Display().reinits[0].width, 1600);
    EXPECT_EQ(Display().reinits[0].height, 900);
    EXPECT_EQ(Display().reinits[0].windowed, 1);
    // Back to full screen: the desktop's mode is chosen again.
    options->OnClick(windowed);
    EXPECT_STREQ(list->GetSelectedLine()->text, "1920x1080");
}

TEST_F(ScreenDisplayOptionsTest, TheModeRevertsWhenTheCountdownRunsOut)
{
    Display().modes = "800x600,1280x720,1920x1080";
    ApplyMode("1920x1080", false);
    ASSERT_EQ(Display().reinits.size(), 1u);
    EXPECT_EQ(Display().reinits[0].width, 1920);
    EXPECT_EQ(Display().reinits[0].windowed, 0);
    EXPECT_EQ(keep->previous.width, 1280);
    EXPECT_TRUE(keep->inStack);
    EXPECT_FLOAT_EQ(keep->countdown, 13.0f);

    // Twelve down to zero, then one revert only, to the mode before.
    std::vector<std::string> shown;
    for (int i = 0; i < 13; ++i)
    {
        keep->Update(1.0f);
        shown.push_back(ScreenManager::GetCompText(countdownText).CStr());
    }
    EXPECT_EQ(shown.front(), "12");
    EXPECT_EQ(shown.back(), "0");
    // The first entry is the mode applied, the second the revert to the 1280 x 720 window. The
    // update after that shows that a screen already leaving does not revert again, and nothing may
    // have reached the stored display settings.
    ASSERT_EQ(Display().reinits.size(), 2u);
    EXPECT_EQ(Display().reinits[1].width, 1280);
    EXPECT_EQ(Display().reinits[1].windowed, 1);
    EXPECT_TRUE(keep->leaving);
    keep->Update(1.0f);
    EXPECT_EQ(Display().reinits.size(), 2u);
    EXPECT_EQ(ProfileManager::Get().GetGlobalValue("DISPLAY_WIDTH"), nullptr);
}

TEST_F(ScreenDisplayOptionsTest, AZeroOrNegativeTimeRevertsAtOnceAndTheNumberFlips)
{
    // From 13 seconds the steps leave 0 and -7. Both must show "0", not a negative number, and
    // both must revert within that one update.
    struct Case
    {
        float step;
        const char* shown;
    } cases[] = {{13.0f, "0"}, {20.0f, "0"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.step);
        // The record is shared by the rows. Without clearing it the second row would find four
        // calls instead of its own two, one to apply and one to revert.
        Display().reinits.clear();
        // The last case's countdown screen fades out first.
        for (int i = 0; i < 4; ++i)
        {
            Manager().Update(1.0f);
        }
        Display().modes = "800x600,1280x720";
        ApplyMode("800x600", true);
        keep->Update(c.step);
        EXPECT_EQ(ScreenManager::GetCompText(countdownText).CStr(), std::string(c.shown));
        ASSERT_EQ(Display().reinits.size(), 2u);
        EXPECT_EQ(Display().reinits[1].width, 1280);
    }
    // The number turns around its vertical axis near each whole second and stands still between.
    keep->OnEnter();
    // The last row left the screen in the state of leaving, in which the countdown no longer acts,
    // so the flag is cleared by hand after the fresh start at 13.
    keep->leaving = false;
    keep->Update(0.4f); // 12.6
    EXPECT_FLOAT_EQ(countdownText->angle.y, 0.0f);
    keep->Update(0.5f); // 12.1
    // A tenth above a whole second gives (0.5 - 1) x 90 = -45 degrees, and nine tenths, two lines
    // below, +45. The formulas reach 0 at 0.2 and 0.8, so the number stands still between those
    // and is edge-on at the whole second.
    EXPECT_NEAR(countdownText->angle.y, (5.0f * 0.1f - 1.0f) * 3.14159265f * 0.5f, 1e-3f);
    keep->Update(0.2f); // 11.9
    EXPECT_NEAR(countdownText->angle.y, (5.0f * 0.9f - 4.0f) * 3.14159265f * 0.5f, 1e-3f);
}

TEST_F(ScreenDisplayOptionsTest, KeepStoresTheAppliedModeEvenForTheWindowedFlagAlone)
{
    Display().modes = "800x600,1280x720";
    // The size equals the current one and only the windowed flag changes, yet all three values
    // must be stored. Five seconds are well inside the countdown, so no revert gets in the way.
    ApplyMode("1280x720", false);
    keep->Update(5.0f);
    keep->OnClick(keepButton);
    EXPECT_STREQ(ProfileManager::Get().GetGlobalValue("DISPLAY_WIDTH"), "1280");
    EXPECT_STREQ(ProfileManager::Get().GetGlobalValue("DISPLAY_HEIGHT"), "720");
    EXPECT_STREQ(ProfileManager::Get().GetGlobalValue("WINDOWED"), "0");
    EXPECT_TRUE(keep->leaving);
    // Keeping the mode asks nothing more of the engine, as it was already set by Apply.
    EXPECT_EQ(Display().reinits.size(), 1u);
    // Revert by hand restores the mode before.
    ApplyMode("800x600", true);
    keep->OnClick(revert);
    EXPECT_EQ(Display().reinits.back().width, 1280);
}

TEST_F(ScreenDisplayOptionsTest, ALineTooSmallKeepsTheCurrentSize)
{
    Display().modes = "800x600";
    Manager().PushScreen(options, 0);
    options->OnEnter();
    // The line is added by hand because the screen's own filter would not list it. Only the width
    // is too small, yet the height of 700 is dropped as well: a size is taken whole or not at all,
    // so 1280 x 720 stays.
    int line = list->AddLine(nullptr, "%s", "10x700");
    list->selectedLine = line;
    options->OnClick(apply);
    ASSERT_EQ(Display().reinits.size(), 1u);
    EXPECT_EQ(Display().reinits[0].width, 1280);
    EXPECT_EQ(Display().reinits[0].height, 720);
    // Without the resolution choice the mode is stored at once and no countdown runs.
    State().productFeatures = {"DISPLAY_OPTIONS_NO_RESOLUTION"};
    GetScreenManager().ResetState();
    Manager().PushScreen(options, 0);
    options->OnClick(apply);
    EXPECT_FALSE(keep->inStack);
    EXPECT_STREQ(ProfileManager::Get().GetGlobalValue("DISPLAY_WIDTH"), "1280");
}

// The controls screen with the input manager reading and writing the active profile.
class ScreenControlsTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        // The input manager and the director are shared by all tests, so the bindings start from
        // their defaults before the screen is entered, and TearDown puts the dead zone, the button
        // scale and this flag back.
        savedShow = GameDirector::Get().GetShowVirtualControls();
        screen = ScreenControls_Register();
        screen->preloaded = true;
        screen->uiSet = new UISet("ui/Controls.xml");
        screen->uiSet->screen = screen;
        for (GameOption option :
             {GameOption::LockCursorToWindow, GameOption::GamepadVibration, GameOption::GamepadAutofire,
              GameOption::TeleportToAimDirection, GameOption::WeaponLock, GameOption::VirtualTeleportButton,
              GameOption::VirtualAbilityButton, GameOption::MoveVirtualSticks,
              GameOption::ShowVirtualControls})
        {
            AddComp(screen, (std::string("checkbox_") + GameOptions::Row(option).key).c_str(),
                    UICOMP_CHECKBOX);
        }
        AddComp(screen, "Deadzone", UICOMP_SLIDER);
        AddComp(screen, "ButtonScale", UICOMP_SLIDER);
        for (const char* name : {"Key_FIRE", "Pad_FIRE", "Key_UP", "Pad_ABILITY", "Key_ABILITY",
                                 "Pad_NOTHING_x", "ResetDefaults", "Ok"})
        {
            AddComp(screen, name, UICOMP_BUTTON);
        }
        GetInputManager().ResetBindingsToDefaults();
        Manager().PushScreen(screen, 0);
        screen->OnEnter();
    }

    void TearDown() override
    {
        GetScreenManager().ResetState();
        ScreenControls_Destroy();
        GetInputManager().ResetBindingsToDefaults();
        GetInputManager().SetDeadZone(0.33f);
        GetInputManager().SetButtonScale(1.0f);
        GameDirector::Get().SetShowVirtualControls(savedShow);
        MenuFixture::TearDown();
    }

    UIComp* Comp(const char* name) { return screen->GetComp(name); }
    std::string Option(GameOption option)
    {
        return Value(profile, "!INFO", GameOptions::Row(option).key, "value");
    }

    // The screen ignores clicks while busy is above zero, as it is for 0.2 s after a key was
    // bound. Clearing it first lets a test click at once; a test about that delay calls OnClick
    // directly.
    void Click(const char* name)
    {
        screen->busy = 0;
        screen->OnClick(Comp(name));
    }

    // Sends a key press straight to the screen. The event is zeroed first, and the code is then
    // written as a 32-bit integer at the offset for keys. Pad buttons and sticks arrive through
    // the same event and differ only in their code.
    void Key(int code)
    {
        cv_event_t event = {};
        event.type = CV_EVENT_KEY_DOWN;
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, code);
        screen->OnInputEvent(&event);
    }

    // The first binding of an action: kind 0 is the keyboard, kind 1 the pad, and a result of 0
    // means that nothing is bound.
    int Bound(int action, int kind) { return GetInputManager().GetBinding(action, kind, 0); }

    ScreenControls* screen = nullptr;
    bool savedShow = true;
};

TEST_F(ScreenControlsTest, RebindingAKeyMovesItFromItsOtherAction)
{
    int useKey = Bound(INPUT_ACTION_USE, 0);
    // The test needs a key that already belongs to another action. If the default for USE changes,
    // this stops the test here instead of letting the later checks mislead.
    ASSERT_EQ(useKey, 'E');
    Click("Key_FIRE");
    EXPECT_TRUE(screen->waiting);
    EXPECT_EQ(screen->action, String("FIRE"));
    EXPECT_EQ(screen->device, ScreenControls::kDeviceKeyboard);
    // The binding waiting for its key says so.
    EXPECT_EQ(ScreenManager::GetCompText(Comp("Key_FIRE")), String("Press a key or button"));
    // While waiting, clicks do nothing and the screen stays.
    screen->Update(0.1f);
    // Although 0.1 s went by, busy is still at its full 0.2: it is held while the screen waits and
    // starts to fall only once a key has arrived.
    EXPECT_FLOAT_EQ(screen->busy, 0.2f);
    screen->OnBackAction();
    EXPECT_FALSE(screen->leaving);

    Key('E');
    EXPECT_FALSE(screen->waiting);
    EXPECT_EQ(Bound(INPUT_ACTION_FIRE, 0), 'E');
    // A key serves one action at a time, so USE loses E and is left with nothing; it does not
    // receive the old key of FIRE in exchange.
    EXPECT_EQ(Bound(INPUT_ACTION_USE, 0), 0);
    EXPECT_EQ(ScreenManager::GetCompText(Comp("Key_FIRE")), GetInputManager().GetKeyPrompt('E'));
    // The press that ended the wait does not click on: busy falls off over 0.2 s.
    screen->OnClick(Comp("Ok"));
    EXPECT_FALSE(screen->leaving);
    screen->Update(0.25f);
    screen->OnBackAction();
    EXPECT_TRUE(screen->leaving);
}

TEST_F(ScreenControlsTest, WaitsEndAsTheCodeDecides)
{
    struct Case
    {
        const char* button;
        int code;
        bool stillWaiting;
        int action;
        int kind;
        int bound; // expected binding afterwards; -1 unchanged
    } cases[] = {
        {"Key_FIRE", 27, false, INPUT_ACTION_FIRE, 0, -1},        // Escape cancels
        {"Pad_FIRE", 'Q', false, INPUT_ACTION_FIRE, 1, -1},       // a key for a pad button
        {"Key_ABILITY", 826, false, INPUT_ACTION_ABILITY, 0, -1}, // a pad button for a key
        {"Pad_FIRE", 804, true, INPUT_ACTION_FIRE, 1, -1},        // a stick does not end the wait
        {"Pad_FIRE", 890, false, INPUT_ACTION_FIRE, 1, 826},      // the second pad's button, generic
        {"Pad_NOTHING_x", 'Z', false, INPUT_ACTION_FIRE, 0, -1},  // an unknown action binds nothing
        {"Key_UP", 'I', false, INPUT_ACTION_UP, 0, 'I'},
    };
    // The fifth row shows the translation: 890 comes from the second pad and is stored as 826,
    // which is 64 lower, so a binding does not depend on which pad was pressed.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        GetInputManager().ResetBindingsToDefaults();
        int before = Bound(c.action, c.kind);
        // The stick row leaves its wait open on purpose, and a waiting screen ignores clicks.
        // Without this line the next row's button would not start a wait of its own.
        screen->waiting = false;
        Click(c.button);
        ASSERT_TRUE(screen->waiting);
        Key(c.code);
        EXPECT_EQ(screen->waiting, c.stillWaiting);
        EXPECT_EQ(Bound(c.action, c.kind), c.bound < 0 ? before : c.bound);
        if (std::string(c.button) == "Pad_NOTHING_x")
        {
            EXPECT_NE(Bound(INPUT_ACTION_FIRE, 0), 'Z');
            // The action is the part of the name between the device and the next underscore, so
            // "Pad_NOTHING_x" gives "NOTHING" and the ending is dropped.
            EXPECT_EQ(screen->action, String("NOTHING"));
        }
    }
    EXPECT_FALSE(screen->BindAction("FIRE", ScreenControls::kDeviceNone, 'A'));
}

TEST_F(ScreenControlsTest, OptionsAreWrittenIntoTheProfile)
{
    // Missing nodes: the vibration is on (and written), sticks movable and controls shown.
    EXPECT_TRUE(ScreenManager::IsChecked(Comp("checkbox_gamepad_vibra")));
    EXPECT_EQ(Option(GameOption::GamepadVibration), "1");
    EXPECT_TRUE(ScreenManager::IsChecked(Comp("checkbox_move_virtual_sticks")));
    EXPECT_TRUE(ScreenManager::IsChecked(Comp("checkbox_show_virtual_controls")));
    EXPECT_FALSE(ScreenManager::IsChecked(Comp("checkbox_enable_weapon_lock")));

    // Each checkbox is its table row's node, "checkbox_<key>".
    struct Case
    {
        GameOption option;
        const char* after;
    } cases[] = {{GameOption::GamepadAutofire, "1"},      {GameOption::TeleportToAimDirection, "1"},
                 {GameOption::WeaponLock, "1"},           {GameOption::VirtualTeleportButton, "1"},
                 {GameOption::VirtualAbilityButton, "1"}, {GameOption::MoveVirtualSticks, "0"},
                 {GameOption::ShowVirtualControls, "0"},  {GameOption::GamepadVibration, "0"},
                 {GameOption::LockCursorToWindow, "1"}};
    // Each click flips a box once, so the expected text is the opposite of the state on entering:
    // "0" for the sticks, the shown controls and the vibration, which start on, and "1" for the
    // others.
    for (const Case& c : cases)
    {
        const char* key = GameOptions::Row(c.option).key;
        std::string box = std::string("checkbox_") + key;
        SCOPED_TRACE(box);
        Click(box.c_str());
        EXPECT_EQ(Option(c.option), c.after);
        EXPECT_EQ(ScreenManager::IsChecked(Comp(box.c_str())), std::string(c.after) == "1");
    }
    // Writing the profile is not enough: the controls, the director and the input manager have to
    // follow at once, and the cursor lock goes to the platform as an extension call.
    EXPECT_FALSE(GetVirtualControls().AreSticksMovable());
    EXPECT_FALSE(GameDirector::Get().GetShowVirtualControls());
    EXPECT_FALSE(GetInputManager().GetGamepadVibration());
    EXPECT_TRUE(HasEvent("extension ClipCursor 1"));

    // "true" counts as on for the screen's own nodes.
    GameOptions::SetText(GameOption::GamepadAutofire, "TRUE");
    screen->RefreshOptions();
    EXPECT_TRUE(ScreenManager::IsChecked(Comp("checkbox_enable_gamepad_autofire")));

    // The sliders: dead zone 0.75 x the value, button scale 0.75 to 1.25; leaving stores them.
    ScreenManager::SetSliderValue(Comp("Deadzone"), 0.5f);
    Click("Deadzone");
    // Half the slider gives 0.75 x 0.5 = 0.375. The scale below is 0.75 + 0.5 x 1.0 = 1.25. Both
    // are stored as text with five decimals when the screen is left.
    EXPECT_FLOAT_EQ(GetInputManager().GetDeadZone(), 0.375f);
    ScreenManager::SetSliderValue(Comp("ButtonScale"), 1.0f);
    Click("ButtonScale");
    EXPECT_FLOAT_EQ(GetInputManager().GetButtonScale(), 1.25f);
    screen->OnLeave();
    EXPECT_EQ(Value(profile, "KEYS", "deadzone", "value"), "0.37500");
    EXPECT_EQ(Value(profile, "KEYS", "button_scale", "value"), "1.25000");
}

TEST_F(ScreenControlsTest, ResetRestoresBindingsAndOptions)
{
    // Every kind of setting is first moved away from its default, a key, three boxes and a slider,
    // so that the reset has something to restore.
    Click("Key_FIRE");
    Key('Q');
    Click("checkbox_enable_weapon_lock");
    Click("checkbox_move_virtual_sticks");
    Click("checkbox_gamepad_vibra");
    ScreenManager::SetSliderValue(Comp("Deadzone"), 1.0f);
    Click("Deadzone");
    Click("ResetDefaults");
    EXPECT_EQ(Bound(INPUT_ACTION_FIRE, 0), 510);
    // The dead zone's default of 0.33 sits at 0.33 / 0.75 = 0.44 on its slider, and the scale of
    // 1.0 at (1.0 - 0.75) / 0.5 = 0.5.
    EXPECT_NEAR(ScreenManager::GetSliderValue(Comp("Deadzone")), 0.44f, 1e-5f);
    EXPECT_FLOAT_EQ(ScreenManager::GetSliderValue(Comp("ButtonScale")), 0.5f);
    for (const char* box : {"checkbox_enable_gamepad_autofire", "checkbox_use_aiming_direction_to_teleport",
                            "checkbox_enable_weapon_lock", "checkbox_enable_virtual_teleport_button",
                            "checkbox_enable_virtual_ability_button"})
    {
        EXPECT_FALSE(ScreenManager::IsChecked(Comp(box))) << box;
    }
    for (const char* box : {"checkbox_move_virtual_sticks", "checkbox_show_virtual_controls",
                            "checkbox_lock_cursor_to_window", "checkbox_gamepad_vibra"})
    {
        EXPECT_TRUE(ScreenManager::IsChecked(Comp(box))) << box;
    }
    EXPECT_EQ(Option(GameOption::WeaponLock), "0");
    EXPECT_EQ(Option(GameOption::ShowVirtualControls), "1");
    // The sticks were fixed by the click above, so this shows that the reset reaches the running
    // controls and not just the boxes and the profile.
    EXPECT_TRUE(GetVirtualControls().AreSticksMovable());
}
} // namespace
