// The UI script functions run from real scripts: components by name, the screen stack, screen messages,
// the UI clock, localised numbers and times, and the registration with the script registry.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UIScriptTestSupport.h"
#include "cv/LocalizationManager.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompButton.h"
#include "ui/UICompDropDownList.h"
#include "ui/UICompScriptable.h"

using namespace uitest;
using sctest::LogScreen;

namespace
{
// One call of the registration hook, copied into strings so the test can compare the texts after
// registration has returned.
struct Registration
{
    std::string name;
    std::string returnType;
    std::string parameters;
    std::string help;
};

// The hook lambda captures nothing, so it cannot reach a local variable of the test and finds the
// list through this function instead. The list lives as long as the process.
std::vector<Registration>& Registered()
{
    static std::vector<Registration> registered;
    return registered;
}

// Adds a ready-made calling screen to the script fixture. Tests that need no calling screen skip
// Shop() and run their scripts in mainVM.
class UIScriptTest : public ScriptFixture
{
  protected:
    // The screen "Shop" with a button "Buy" and its script VM.
    LogScreen* Shop()
    {
        LogScreen* shop = ScriptScreen("Shop");
        button = new UICompButton();
        button->name = "Buy";
        button->text = "Buy";
        shop->uiSet->AddComp(button);
        return shop;
    }

    // Null until Shop() has run, so a test must call Shop() before it reads the button.
    UICompButton* button = nullptr;
};
} // namespace

TEST_F(UIScriptTest, RegistersTheFunctionsInOrderWithTheirTexts)
{
    // The static list keeps its entries between runs. Without the clear, a repeated run in the
    // same process would see 54 entries instead of 27.
    Registered().clear();
    UIScript_Hooks().registerFunction = [](const char* name, SQFUNCTION function, const char* returnType,
                                           const char* parameters, const char* help)
    {
        EXPECT_NE(function, nullptr);
        Registered().push_back({name, returnType, parameters, help});
    };
    Manager().RegisterUIScriptFunctions();
    // This has to be an ASSERT: the checks below index up to entry 26, which would read past the
    // end of a shorter list.
    ASSERT_EQ(Registered().size(), 27u);
    // Samples from the start, middle and end pin the order. An entry inserted or moved before one
    // of these indexes shifts the names and fails the test.
    EXPECT_EQ(Registered()[0].name, "UI_AddTemplatesFromFile");
    EXPECT_EQ(Registered()[0].parameters, "string");
    EXPECT_EQ(Registered()[0].help, "Adds templates from given xml file.");
    EXPECT_EQ(Registered()[7].name, "UI_GetComponentPositionOnScreen");
    EXPECT_EQ(Registered()[7].returnType, "array[x,y,z]");
    EXPECT_EQ(Registered()[15].name, "UI_ListScreens");
    EXPECT_EQ(Registered()[15].parameters, "");
    EXPECT_EQ(Registered()[22].name, "UI_IsIntervalElapsed");
    EXPECT_EQ(Registered()[26].name, "LocalizeTime");
    EXPECT_EQ(Registered()[26].help, "Returns given time (in msecs) localized to format such as HH:MM:SS.MS");
}

TEST_F(UIScriptTest, PropertiesOfTheCallingScreensComponents)
{
    LogScreen* shop = Shop();
    HSQUIRRELVM vm = VMOf(shop);
    // The adjacent literals join into one script. Results are stored with <-, which creates slots
    // in the VM's root table that Value() can read once the script has ended. A colour is written
    // as four numbers and read back as one array, so c[3] is alpha.
    ASSERT_TRUE(Exec(vm, "UI_SetProperty(\"Buy\", \"button.text\", \"Sell\");"
                         "UI_SetProperty(\"Buy\", \"position.x\", 0.25);"
                         "UI_SetProperty(\"Buy\", \"color\", 0.5, 0.25, 1.0, 0.75);"
                         "text <- UI_GetProperty(\"Buy\", \"button.text\");"
                         "x <- UI_GetProperty(\"Buy\", \"position.x\");"
                         "visible <- UI_GetProperty(\"Buy\", \"visible\");"
                         "c <- UI_GetProperty(\"Buy\", \"color\"); alpha <- c[3];"));
    EXPECT_EQ(button->text, "Sell");
    // The text property re-initialises the button, which shows the new text.
    EXPECT_EQ(button->displayText, "Sell");
    EXPECT_FLOAT_EQ(button->position.x, 0.25f);
    EXPECT_FLOAT_EQ(button->color.g, 0.25f);
    // Value() puts quotes around strings, which keeps a text apart from a number or bool that
    // prints the same.
    EXPECT_EQ(Value(vm, "text"), "'Sell'");
    EXPECT_EQ(Value(vm, "x"), "0.25");
    EXPECT_EQ(Value(vm, "visible"), "true");
    EXPECT_EQ(Value(vm, "alpha"), "0.75");
    EXPECT_TRUE(reports.lines.empty());

    // The same calls from the console's VM have no calling screen.
    ASSERT_TRUE(Exec(mainVM, "UI_SetProperty(\"Buy\", \"button.text\", \"Main\");"
                             "r <- UI_GetProperty(\"Buy\", \"button.text\");"));
    // Still the text from the first script: the console's call did not fall back to some screen
    // that happens to own a "Buy".
    EXPECT_EQ(button->text, "Sell");
    EXPECT_EQ(Value(mainVM, "r"), "null");
}

TEST_F(UIScriptTest, UnknownPropertiesAreReportedAndMissingComponentsAreNot)
{
    LogScreen* shop = Shop();
    HSQUIRRELVM vm = VMOf(shop);
    // Five calls but only two reports: an existing component with an unknown property is reported,
    // for writing and for reading alike, while a name that finds no component yields null or
    // nothing.
    ASSERT_TRUE(Exec(vm, "UI_SetProperty(\"Buy\", \"button.nothing\", 1);"
                         "a <- UI_GetProperty(\"Buy\", \"button.nothing\");"
                         "b <- UI_GetProperty(\"Nobody\", \"button.text\");"
                         "UI_SetProperty(\"Nobody\", \"button.text\", \"x\");"
                         // Flags cannot be pushed: null without a message.
                         "c <- UI_GetProperty(\"Buy\", \"button.text_align\");"));
    EXPECT_EQ(Value(vm, "a"), "null");
    EXPECT_EQ(Value(vm, "b"), "null");
    EXPECT_EQ(Value(vm, "c"), "null");
    ASSERT_EQ(reports.lines.size(), 2u);
    EXPECT_EQ(reports.lines[0],
              "UI_SetProperty('Buy', 'button.nothing', ...) unknown property in UI 'ui/Shop.xml'.");
    EXPECT_EQ(reports.lines[1],
              "UI_GetProperty('Buy', 'button.nothing') unknown property in UI 'ui/Shop.xml'.");

    // The old name:property notation is named in developer mode, then looked up as a whole name.
    reports.lines.clear();
    program->parameters.developer_mode = 1;
    ASSERT_TRUE(Exec(vm, "UI_SetProperty(\"Buy:button.text\", \"button.text\", \"x\");"));
    EXPECT_EQ(button->text, "Buy");
    // Only the notation is reported. The whole text "Buy:button.text" then matches no component,
    // which by itself is silent.
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_EQ(reports.lines[0],
              "UI_SetProperty component name is 'Buy:button.text'. name:property notation is not supported "
              "anymore.");
}

// Covers wrong types, absent arguments and incomplete values. None of them may raise a script
// error, write a report or change any state checked after the loop.
TEST_F(UIScriptTest, WrongArgumentsEndTheFunctionsSilently)
{
    LogScreen* shop = Shop();
    Shown("Other");
    // Drops whatever the setup reported, so the final check sees only what the calls below
    // produce.
    reports.lines.clear();
    HSQUIRRELVM vm = VMOf(shop);
    // Each entry must be a single expression without a semicolon, because the loop puts "r <- "
    // before it and ";" after it.
    const char* calls[] = {
        "UI_SetProperty(1, \"button.text\", \"x\")",
        "UI_SetProperty(\"Buy\")",
        "UI_SetProperty(\"Buy\", \"button.text\")",
        "UI_SetProperty(\"Buy\", \"button.text\", 5)",
        "UI_SetProperty(\"Buy\", \"color\", 0.5)",
        "UI_GetProperty(\"Buy\", null)",
        "UI_SetVisible(\"Buy\", 0)",
        "UI_SetVisible(\"Buy\")",
        "UI_GetComponentPositionOnScreen(3)",
        "UI_PushScreen(5)",
        "UI_PopScreen(7)",
        "UI_PeekScreen(\"top\")",
        "UI_SendScreenMessage(\"Other\", \"key\", 1)",
        "UI_SwitchScreen()",
        "UI_IsScreenInStack(null)",
        "UI_GetScreenTransitionPhase(2.5)",
        "UI_SetActiveScreenProperty(\"enter_duration\", \"fast\")",
        "UI_SetActiveScreenProperty(\"selector_on_enter\", 4)",
        "UI_GetAnimationKeyWithCycleLength(\"long\")",
        "UI_IsIntervalElapsed(true)",
        "LocalizeText(3)",
        "LocalizeNumber(\"12\")",
        "LocalizeTime()",
    };
    for (const char* call : calls)
    {
        SCOPED_TRACE(call);
        ASSERT_TRUE(Exec(vm, std::string("r <- ") + call + ";"));
        // A Squirrel function that returns nothing also evaluates to null, so this alone does not
        // show that a call was refused. The state checks after the loop do that.
        EXPECT_EQ(Value(vm, "r"), "null");
    }
    EXPECT_EQ(button->text, "Buy");
    // The single number in the colour call would have made red 0.5. An incomplete colour must not
    // be applied in part.
    EXPECT_FLOAT_EQ(button->color.r, 1.0f);
    // UI_SetVisible got the integer 0, which does not count as false here: only a real bool may
    // hide the component.
    EXPECT_TRUE(button->visible);
    EXPECT_FLOAT_EQ(shop->fadeInSpeed, 3.0f);
    // Only "Other" is on the stack. UI_PopScreen(7) must not be taken for the call without an
    // argument, and UI_PushScreen(5) must add nothing.
    EXPECT_EQ(Manager().stack.count, 1);
    EXPECT_EQ(sctest::Count("message Other key=1"), 0);
    // The streamed part is evaluated only when the check fails, so lines[0] is never read from an
    // empty list.
    EXPECT_TRUE(reports.lines.empty()) << reports.lines[0];
}

TEST_F(UIScriptTest, ScreensMoveOnTheStackFromScripts)
{
    LogScreen* shop = Shop();
    ScriptScreen("Map");
    ScriptScreen("Menu");
    HSQUIRRELVM vm = VMOf(shop);
    // Creating the screens has not pushed them. On an empty stack a peek gives null rather than an
    // error, and the count is 0.
    ASSERT_TRUE(Exec(vm, "empty <- UI_PeekScreen(); emptyCount <- UI_GetNumberOfScreensInStack();"));
    EXPECT_EQ(Value(vm, "empty"), "null");
    EXPECT_EQ(Value(vm, "emptyCount"), "0");

    // The peek index counts down from the top: none or 0 is Shop, 1 is Map, and 99 is limited to
    // the bottom screen, Menu. The push of "Nowhere" comes after count was stored, so the C++
    // check of the stack below is the one that shows it added nothing.
    ASSERT_TRUE(Exec(vm, "UI_PushScreen(\"Menu\"); UI_PushScreen(\"Map\"); UI_PushScreen(\"Shop\");"
                         "top <- UI_PeekScreen(); below <- UI_PeekScreen(1); bottom <- UI_PeekScreen(99);"
                         "count <- UI_GetNumberOfScreensInStack(); inStack <- UI_IsScreenInStack(\"Map\");"
                         "unknown <- UI_IsScreenInStack(\"Nowhere\"); name <- UI_GetActiveScreenName();"
                         "UI_PushScreen(\"Nowhere\");"));
    EXPECT_EQ(Value(vm, "top"), "'Shop'");
    EXPECT_EQ(Value(vm, "below"), "'Map'");
    EXPECT_EQ(Value(vm, "bottom"), "'Menu'");
    EXPECT_EQ(Value(vm, "count"), "3");
    EXPECT_EQ(Value(vm, "inStack"), "true");
    EXPECT_EQ(Value(vm, "unknown"), "false");
    EXPECT_EQ(Value(vm, "name"), "'Shop'");
    EXPECT_EQ(Manager().stack.count, 3);

    Manager().Update(0.0f);
    Manager().Update(0.2f);
    ASSERT_TRUE(
        Exec(vm, "phase <- UI_GetScreenTransitionPhase(); mapPhase <- UI_GetScreenTransitionPhase(\"Map\");"
                 "nophase <- UI_GetScreenTransitionPhase(\"Nowhere\");"));
    // The phase grows by fadeInSpeed per second: 0.2 s at the speed of 3 gives 0.6. Map lies under
    // Shop but was pushed before the same updates, so it has come equally far.
    EXPECT_EQ(Value(vm, "phase"), "0.6");
    EXPECT_EQ(Value(vm, "mapPhase"), "0.6");
    // Null tells a script that there is no such screen, which a phase of 0 could not.
    EXPECT_EQ(Value(vm, "nophase"), "null");

    // Without an argument the calling screen leaves, fading out first.
    ASSERT_TRUE(Exec(vm, "UI_PopScreen();"));
    EXPECT_TRUE(shop->leaving);
    // A leaving screen still counts as part of the stack while it fades out. It is gone only after
    // the updates below have let time pass.
    EXPECT_EQ(Manager().stack.count, 3);
    Manager().Update(1.0f);
    Manager().Update(1.0f);
    EXPECT_FALSE(Manager().IsScreenInStack(shop));

    // The console's VM pops the top screen; another VM without an owner pops nothing.
    HSQUIRRELVM stray = NewVM();
    ASSERT_TRUE(Exec(stray, "UI_PopScreen();"));
    sq_close(stray);
    // With Shop gone, Map is the top screen and would have been the one to leave if the stray VM
    // had popped anything.
    EXPECT_FALSE(Screen::FindScreen("Map")->leaving);
    // The first call names no screen and takes the top one, Map. The second reaches Menu by name
    // although it is not on top.
    ASSERT_TRUE(Exec(mainVM, "UI_PopScreen(); UI_PopScreen(\"Menu\");"));
    EXPECT_TRUE(Screen::FindScreen("Map")->leaving);
    EXPECT_TRUE(Screen::FindScreen("Menu")->leaving);
}

TEST_F(UIScriptTest, ScreenMessagesReachTheScreenAndItsScript)
{
    LogScreen* shop = Shop();
    LogScreen* map = ScriptScreen("Map");
    // In Squirrel a plain = fails on a slot that does not exist, so got is created with <- before
    // the handler assigns to it.
    ASSERT_TRUE(Exec(VMOf(map), "got <- \"\"; function OnScreenMessage(k, v) { got = k + \"=\" + v; }"));
    // The message to an unknown screen is dropped without stopping the script.
    ASSERT_TRUE(Exec(VMOf(shop), "UI_SendScreenMessage(\"Map\", \"bought\", \"sword\");"
                                 "UI_SendScreenMessage(\"Nowhere\", \"bought\", \"sword\");"));
    // One message arrives twice: in the C++ screen, which logs it, and in the OnScreenMessage
    // function of that screen's own VM.
    EXPECT_EQ(sctest::Count("message Map bought=sword"), 1);
    EXPECT_EQ(Value(VMOf(map), "got"), "'bought=sword'");
    // The console may send them too.
    ASSERT_TRUE(Exec(mainVM, "UI_SendScreenMessage(\"Map\", \"from\", \"console\");"));
    EXPECT_EQ(sctest::Count("message Map from=console"), 1);
}

TEST_F(UIScriptTest, ActiveScreenPropertiesAndVisibility)
{
    LogScreen* shop = Shop();
    HSQUIRRELVM vm = VMOf(shop);
    // Shop was never pushed here, so these calls act on the screen whose VM runs them and not on
    // the top of the stack. The unknown property is ignored without a report.
    ASSERT_TRUE(Exec(vm, "UI_SetActiveScreenProperty(\"enter_duration\", 0);"
                         "UI_SetActiveScreenProperty(\"leave_duration\", 0.5);"
                         "UI_SetActiveScreenProperty(\"selector_on_enter\", \"Buy\");"
                         "UI_SetActiveScreenProperty(\"unheard_of\", 1);"
                         "UI_SetVisible(\"Buy\", false);"));
    // Durations are stored as speeds, 1 / seconds: 0.5 s becomes 2. A duration of 0 cannot be
    // inverted and becomes 1000, which is practically immediate.
    EXPECT_FLOAT_EQ(shop->fadeInSpeed, 1000.0f);
    EXPECT_FLOAT_EQ(shop->fadeOutSpeed, 2.0f);
    EXPECT_EQ(shop->initialSelectedComp, button);
    EXPECT_FALSE(button->visible);
    EXPECT_TRUE(reports.lines.empty());

    ASSERT_TRUE(Exec(vm, "UI_SetActiveScreenProperty(\"selector_on_enter\", \"Gone\");"
                         "UI_SetVisibleWithAnimation(\"Buy\", true);"));
    // A name that is not found clears the earlier selection instead of leaving "Buy" in place, and
    // is reported.
    EXPECT_EQ(shop->initialSelectedComp, nullptr);
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_EQ(reports.lines[0], "Component 'Gone' not found in screen 'Shop'");
    EXPECT_TRUE(button->visible);

    button->position.x = 0.5f;
    button->position.y = 0.25f;
    ASSERT_TRUE(Exec(vm, "p <- UI_GetComponentPositionOnScreen(\"Buy\"); n <- p.len(); x <- p[0]; y <- p[1];"
                         "missing <- UI_GetComponentPositionOnScreen(\"Gone\");"));
    UIPoint expected = button->GetPosition();
    EXPECT_EQ(Value(vm, "n"), "3");
    // Value() returns text, so the expected float is formatted to text as well before the two are
    // compared.
    EXPECT_EQ(Value(vm, "x"), fwtest::Format(expected.x));
    EXPECT_EQ(Value(vm, "y"), fwtest::Format(expected.y));
    EXPECT_EQ(Value(vm, "missing"), "null");
}

TEST_F(UIScriptTest, AnimationKeysAndIntervalsFollowTheUIClock)
{
    LogScreen* shop = Shop();
    HSQUIRRELVM vm = VMOf(shop);
    ScreenManager& m = Manager();
    struct Case
    {
        int64_t clock;
        // Script source and not a number, so that the cases can pass both an integer such as 1 and
        // a float such as 2.0.
        const char* cycle;
        const char* key;
    };
    // The key is the clock's remainder within the cycle, divided by the cycle length. For 5500 ms
    // and 2.0 s the remainder is 1500 ms, and 1500 / 2000 = 0.75. For 0.0005 s it is the whole 0.5
    // s / 0.0005 = 1000.
    const Case cases[] = {
        {5500, "2.0", "0.75"},
        {5500, "1", "0.5"},
        {0, "3.0", "0"},
        {1999, "2.0", "0.9995"},
        // Below a millisecond the clock is not reduced; no cycle gives no animation.
        {500, "0.0005", "1000"},
        {500, "0.0", "0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cycle);
        // The clock is set directly rather than through Update(), so each case starts from an
        // exact millisecond.
        m.uiTimeMs = c.clock;
        ASSERT_TRUE(Exec(vm, std::string("key <- UI_GetAnimationKeyWithCycleLength(") + c.cycle + ");"));
        EXPECT_EQ(Value(vm, "key"), c.key);
    }

    // An interval has elapsed when one of its multiples lies between the previous and the current
    // clock. From 1990 to 2010 the clock passes 2000, so 1.0 s gives true.
    m.previousUiTimeMs = 1990;
    m.uiTimeMs = 2010;
    // Asking again within the same frame gives the same answer, as the question uses nothing up.
    // An interval under a millisecond and one far too long for the clock both give false.
    ASSERT_TRUE(Exec(vm, "second <- UI_IsIntervalElapsed(1.0); tiny <- UI_IsIntervalElapsed(0.0005);"
                         "again <- UI_IsIntervalElapsed(1.0); huge <- UI_IsIntervalElapsed(1e30);"));
    EXPECT_EQ(Value(vm, "second"), "true");
    EXPECT_EQ(Value(vm, "again"), "true");
    EXPECT_EQ(Value(vm, "tiny"), "false");
    EXPECT_EQ(Value(vm, "huge"), "false");
    // From 2010 to 2030 no full second is passed: both values lie in the third second, so the
    // answer turns false.
    m.previousUiTimeMs = 2010;
    m.uiTimeMs = 2030;
    ASSERT_TRUE(Exec(vm, "second <- UI_IsIntervalElapsed(1.0);"));
    EXPECT_EQ(Value(vm, "second"), "false");
}

TEST_F(UIScriptTest, NumbersAndTimesWithTheDefaultSeparators)
{
    HSQUIRRELVM vm = mainVM;
    struct Case
    {
        const char* call;
        const char* text;
    };
    // Fractions are cut, not rounded: 12.9 gives 12 and 59999 ms gives 59 s. Hours appear from
    // 3600000 ms on and do not wrap at a day: 362439 s is 100 h, 40 min and 39 s. In -100 no
    // separator follows the sign.
    const Case cases[] = {
        {"LocalizeNumber(0)", "'0'"},
        {"LocalizeNumber(999)", "'999'"},
        {"LocalizeNumber(1000)", "'1,000'"},
        {"LocalizeNumber(-1234567)", "'-1,234,567'"},
        {"LocalizeNumber(-100)", "'-100'"},
        // Beyond 32 bits the number stays at the largest it can show.
        {"LocalizeNumber(5000000000)", "'2,147,483,647'"},
        {"LocalizeNumber(-5000000000)", "'-2,147,483,648'"},
        {"LocalizeNumber(12.9)", "'12'"},
        {"LocalizeTime(0)", "'00:00'"},
        {"LocalizeTime(59999)", "'00:59'"},
        {"LocalizeTime(3599999)", "'59:59'"},
        {"LocalizeTime(3600000)", "'01:00:00'"},
        {"LocalizeTime(362439000)", "'100:40:39'"},
        {"LocalizeText(\"Hello\")", "'Hello'"},
        // A negative time still gives a text.
        {"typeof LocalizeTime(-5000)", "'string'"},
        {"typeof LocalizeTime(-5000000000)", "'string'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        ASSERT_TRUE(Exec(vm, std::string("r <- ") + c.call + ";"));
        EXPECT_EQ(Value(vm, "r"), c.text);
    }
}

TEST_F(UIScriptTest, NumbersAndTimesWithTheLanguagesSeparators)
{
    TempDir temp;
    // The language data has to be in the bundle folder before Initialize() runs below.
    std::filesystem::copy(FixturePath("localisation/data-fr"), temp.root + "/bundle/data-fr");
    cv_program_t* previous = CVI_GetCurrentProgram();
    cv_program_t french = cv_program_t();
    french.parameters.locale = "fr";
    // The current program now points at a local variable, so the previous one must be put back
    // before this test returns.
    CVI_SetCurrentProgram(&french);
    LocalizationManager* localisation = LocalizationManager::GetInstance();
    localisation->Initialize();
    ASSERT_TRUE(localisation->IsEnabled());

    ASSERT_TRUE(Exec(mainVM,
                     "n <- LocalizeNumber(-1234567); t <- LocalizeTime(3723000); s <- LocalizeTime(62000);"
                     "h <- LocalizeText(\"Hello\");"));
    EXPECT_EQ(Value(mainVM, "n"), "'-1.234.567'");
    // 3723 s is 1 h, 2 min and 3 s. French data separates hours with "." and minutes with "-".
    // Below an hour, as in the next check, only the second separator appears.
    EXPECT_EQ(Value(mainVM, "t"), "'01.02-03'");
    EXPECT_EQ(Value(mainVM, "s"), "'01-02'");
    EXPECT_EQ(Value(mainVM, "h"), "'Bonjour'");

    localisation->Shutdown();
    CVI_SetCurrentProgram(previous);
    // The separators outlive a shutdown: starting again without the French program puts the defaults back
    // for later tests in the process.
    localisation->Initialize();
    localisation->Shutdown();
}

TEST_F(UIScriptTest, ScreensFromTheFilesOfAFolder)
{
    // Stands in for the result of the folder search: a new screen, a file outside the folder, a
    // file that is no XML, and a screen whose name is already taken.
    fwtest::ListedFiles() = {"ui/shop/Shop.xml", "elsewhere/Stray.xml", "ui/shop/Notes.txt",
                             "ui/shop/Map.xml"};
    // Map exists beforehand with a different UI file, which sets up the name conflict.
    ScreenTemplate* existing = Manager().CreateScreenFromTemplate("Map", "ui/old/Map.xml");
    ASSERT_NE(existing, nullptr);
    existing->uiSet = new UISet("ui/old/Map.xml");
    owned.push_back(existing);
    ASSERT_TRUE(Exec(mainVM, "UI_CreateScreensFromFolder(\"ui/shop\");"));
    EXPECT_EQ(fwtest::CountCalls("FindFiles ui/shop *.xml"), 1);

    // The screen's name is the file name without folder and extension. The cast also checks which
    // class was created.
    ScreenTemplate* shop = dynamic_cast<ScreenTemplate*>(Screen::FindScreen("Shop"));
    ASSERT_NE(shop, nullptr);
    owned.push_back(shop);
    EXPECT_EQ(shop->uiFileName, "ui/shop/Shop.xml");
    EXPECT_EQ(Screen::FindScreen("Stray"), nullptr);
    EXPECT_EQ(Screen::FindScreen("Notes"), nullptr);
    EXPECT_EQ(reports.Count("File 'elsewhere/Stray.xml' does not reside in folder 'ui/shop'"), 1);
    EXPECT_EQ(
        reports.Count("UI_CreateScreensFromFolder: Screen 'Map' already exists with other UI definition "
                      "than 'ui/shop/Map.xml'"),
        1);
    // In a conflict the existing screen keeps its definition; the file from the folder only causes
    // the report.
    EXPECT_EQ(existing->uiFileName, "ui/old/Map.xml");
}

TEST_F(UIScriptTest, OwnerPointersThatAreNoUISetAreIgnored)
{
    // Makes a real "Buy" exist, so that a call which wrongly found a screen would show in its
    // text.
    Shop();
    HSQUIRRELVM stage = NewVM();
    int notASet = 7;
    // The VM's foreign pointer is where the functions look for the calling screen's UISet. Other
    // owners may store something else there, so the pointer has to be recognised before it is used
    // as a UISet.
    sq_setforeignptr(stage, &notASet);
    ASSERT_TRUE(Exec(stage, "UI_SetProperty(\"Buy\", \"button.text\", \"x\"); n <- UI_GetActiveScreenName();"
                            "UI_PopScreen();"));
    EXPECT_EQ(Value(stage, "n"), "null");
    EXPECT_EQ(button->text, "Buy");
    sq_close(stage);
}

TEST_F(UIScriptTest, DropDownLinesAndScriptableCustomValues)
{
    LogScreen* shop = Shop();
    UICompDropDownList* list = new UICompDropDownList();
    list->name = "Sizes";
    list->localize = false;
    shop->uiSet->AddComp(list);
    UICompScriptable* widget = new UICompScriptable();
    widget->name = "Widget";
    shop->uiSet->AddComp(widget);
    HSQUIRRELVM vm = VMOf(shop);
    ASSERT_TRUE(Exec(vm, "UI_AddDropDownListLine(\"Sizes\", \"s\", \"Small\");"
                         "UI_AddDropDownListLine(\"Sizes\", \"l\", \"Large\");"
                         // Lines only go to drop-down lists.
                         "UI_AddDropDownListLine(\"Buy\", \"x\", \"X\");"));
    // Stops the test before GetLine(1) if the second line is not there.
    ASSERT_EQ(list->GetLineCount(), 2);
    EXPECT_EQ(list->GetLine(1)->id, "l");
    EXPECT_EQ(list->GetLine(1)->text, "Large");
    ASSERT_TRUE(
        Exec(vm, "UI_RemoveAllDropDownListLines(\"Sizes\"); UI_RemoveAllDropDownListLines(\"Buy\");"));
    EXPECT_EQ(list->GetLineCount(), 0);

    // Custom values hold strings only: the number 3 is not stored, so "level" stays unset. Reading
    // a name that was never set gives null without a report, while scriptable.area_width is an
    // ordinary property and returns its number.
    ASSERT_TRUE(Exec(vm, "UI_SetProperty(\"Widget\", \"scriptable.custom.mood\", \"happy\");"
                         "UI_SetProperty(\"Widget\", \"scriptable.custom.level\", 3);"
                         "mood <- UI_GetProperty(\"Widget\", \"scriptable.custom.mood\");"
                         "never <- UI_GetProperty(\"Widget\", \"scriptable.custom.never\");"
                         "area <- UI_GetProperty(\"Widget\", \"scriptable.area_width\");"));
    // Compares the characters, since GetCustomProperty returns a C string and comparing pointers
    // would prove nothing.
    EXPECT_STREQ(widget->GetCustomProperty("mood"), "happy");
    EXPECT_EQ(widget->GetCustomProperty("level"), nullptr);
    EXPECT_EQ(Value(vm, "mood"), "'happy'");
    EXPECT_EQ(Value(vm, "never"), "null");
    EXPECT_EQ(Value(vm, "area"), "32");
    // The custom prefix means nothing to other classes.
    ASSERT_TRUE(Exec(vm, "UI_SetProperty(\"Buy\", \"scriptable.custom.mood\", \"sad\");"));
    EXPECT_EQ(reports.Count("UI_SetProperty('Buy', 'scriptable.custom.mood', ...) unknown property"), 1);
}

TEST_F(UIScriptTest, TheManagersStartRegistersTheFunctionsOnce)
{
    // Static so that the lambda can count without a capture. The initialiser runs once per
    // process, hence the separate reset on the next line.
    static int registered = 0;
    registered = 0;
    UIScript_Hooks().registerFunction = [](const char*, SQFUNCTION, const char*, const char*, const char*)
    { ++registered; };
    Manager().Initialize(800, 600);
    // The same number as in the registration test above; both must change when a function is
    // added. Registering twice would give 54.
    EXPECT_EQ(registered, 27);
}

TEST_F(UIScriptTest, TemplatesFromAFileJoinTheTemplateSetAndTheDefaultScriptIsKept)
{
    TempDir temp;
    WriteBytes(temp.File("more.xml"), UIFile("<node name=\"BigButton\" type=\"BUTTON\"/>\n"));
    // The set starts with one template, so the count of 2 below shows that the file's template was
    // added and did not replace the set.
    UISet* templates = new UISet("ui/templates.xml");
    ASSERT_TRUE(templates->LoadFromText(UIFile("<node name=\"DefaultButton\" type=\"BUTTON\"/>\n").c_str()));
    Manager().templateSet = templates;
    ASSERT_TRUE(
        Exec(mainVM,
             "UI_AddTemplatesFromFile(\"user://more.xml\"); UI_SetDefaultEventScript(\"ui/default.nut\");"));
    EXPECT_EQ(templates->GetNumComps(), 2);
    EXPECT_NE(Manager().GetTemplate("BigButton"), nullptr);
    EXPECT_NE(Manager().GetTemplate("DefaultButton"), nullptr);
    // The test creates no such script file: the call only has to keep the path.
    EXPECT_EQ(Manager().defaultEventScript, "ui/default.nut");
}
