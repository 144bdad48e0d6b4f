// The screen manager's start with its templates, screens made from templates, component creation, template
// and parent changes, the component accessors, the interval clock and the editor's box outline.
#include "../ScreenTestSupport.h"

#include <cmath>

#include "cv/File.h"
#include "ui/UICompButton.h"
#include "ui/UICompTextbox.h"

using namespace sctest;

namespace
{
// The tests drive one ScreenManager, reached through Manager(), and check it in three places: its
// public fields and return values, the call log counted with Count, and the messages counted with
// reports.Count. The small component classes below stand in for real ones where only a type and
// one registered property matter. Screens that a test gets by itself go into the fixture's owned
// list.
class ScreenManagerInitTest : public ScreenFixture
{
};

// A button as far as texts go: its text property is what the accessors and template changes use.
class TextButton : public UIComp
{
  public:
    // compType lets a component carry the button's text property under another type, which shows
    // that the accessors decide by type and not by property.
    TextButton(const char* compName, int compType = UICOMP_BUTTON)
    {
        name = compName;
        type = compType;
        // Registers the member by its address, so a write to the property lands directly in text.
        AddString("button.text", UIVALUE_SAVED, &text);
    }
    String text;
};

// The value starts at 0.5, so a successful read differs from the 0.0 that a null or a wrong type
// gives.
class Slider : public UIComp
{
  public:
    Slider()
    {
        type = UICOMP_SLIDER;
        AddFloat("slider.value", UIVALUE_SAVED, &value);
    }
    float value = 0.5f;
};

// The state is stored as an integer property; 0 reads as unchecked.
class Checkbox : public UIComp
{
  public:
    Checkbox()
    {
        type = UICOMP_CHECKBOX;
        AddInteger("checkbox.value", UIVALUE_SAVED, &value);
    }
    int value = 0;
};
} // namespace

TEST_F(ScreenManagerInitTest, TemplatesKeepTheirOwnDefaultsAndEveryOtherTypeGetsAPlainOne)
{
    TempDir temp;
    ASSERT_EQ(system(("mkdir -p '" + NativePath("docs://ui") + "'").c_str()), 0);
    // BigTitle is a TEXTBOX without the default name, so it does not stand in for the textbox
    // default. The alpha of 0.5 shows later that the button template came from this file and was
    // not replaced by a plain one.
    WriteBytes("docs://ui/templates.xml",
               UIFile("<node name=\"DefaultButton\" type=\"BUTTON\" alpha=\"0.5\" />\n"
                      "<node name=\"BigTitle\" type=\"TEXTBOX\" />\n"));
    // The path has to be there before Initialize, which looks for the templates. Path and script
    // calls are taken back before the first ASSERT, since a failing ASSERT leaves the function and
    // calls is a local object.
    CV_File_AddSearchPath("docs://", true);
    LogCalls calls;
    ScreenManager_SetScriptCalls(&calls);
    ScreenManager& m = Manager();
    m.Initialize(1024, 768);
    CV_File_RemoveSearchPath("docs://");
    ScreenManager_SetScriptCalls(nullptr);

    ASSERT_NE(m.templateSet, nullptr);
    // Two templates come from the file, and each type except BUTTON gets a plain one, hence the
    // minus 1.
    EXPECT_EQ(m.templateSet->GetNumComps(), 2 + UICOMP_TYPE_COUNT - 1);
    // Template names are found regardless of case: this finds DefaultButton.
    UIComp* button = m.GetTemplate("defaultbutton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->alpha, 0.5f);
    EXPECT_EQ(m.GetTemplateForType(UICOMP_BUTTON), button);
    UIComp* image = m.GetTemplate("DefaultImage");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type, UICOMP_IMAGE);
    EXPECT_NE(m.GetTemplate("DefaultShaderFilter"), nullptr);
    EXPECT_NE(m.GetTemplate("DefaultUnknown"), nullptr);
    EXPECT_EQ(m.GetTemplate(nullptr), nullptr);
    // The size given to Initialize is the reference size; the manager's own width stays at 800.
    EXPECT_EQ(m.referenceWidth, 1024);
    EXPECT_EQ(m.width, 800);
    EXPECT_EQ(Count("main file autoexec.nut"), 1);
    // Making the plain templates, DefaultUnknown among them, must not raise a report.
    EXPECT_EQ(reports.Count("Unknown component type"), 0);
}

TEST_F(ScreenManagerInitTest, ScreensFromTemplatesJoinTheRegistryOnceByName)
{
    ScreenManager& m = Manager();
    LogScreen* existing = MakeScreen("Taken");
    (void)existing;
    // A name already in the registry is refused with null and a report, and the existing screen
    // stays.
    EXPECT_EQ(m.CreateScreenFromTemplate("Taken", "ui/Taken.xml"), nullptr);
    EXPECT_EQ(reports.Count("Screen with name 'Taken' already has implementation. Not creating new one."), 1);

    // Set before the creation, because a screen made once preloading is over has to count as
    // preloaded from the start.
    m.allScreensPreloaded = true;
    ScreenTemplate* made = m.CreateScreenFromTemplate("Made", "ui/Made.xml");
    ASSERT_NE(made, nullptr);
    owned.push_back(made);
    EXPECT_EQ(Screen::FindScreen("Made"), made);
    EXPECT_TRUE(made->preloaded);
    // A missing UI file is reported once but does not stop the creation: the screen still gets a
    // set that remembers its file name.
    ASSERT_NE(made->uiSet, nullptr);
    EXPECT_STREQ(made->uiSet->fileName, "ui/Made.xml");
    EXPECT_EQ(reports.Count("UI file 'ui/Made.xml' not found."), 1);
}

TEST_F(ScreenManagerInitTest, ComponentsCreatedAtAPointTakeTheNextFreeNumberAndThatPoint)
{
    ScreenManager& m = Manager();
    LogScreen* screen = MakeScreen("S");
    // With button_1 and button_2 taken, the new component gets the type name in lower case and the
    // number 3.
    screen->Add("button_1", 0, 0);
    screen->Add("button_2", 0, 0);
    UIComp* made = m.CreateComponentAtPosition(screen, "Button", 100, 50);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->name.CStr(), "button_3");
    EXPECT_EQ(made->type, UICOMP_BUTTON);
    EXPECT_EQ(made->ownerScreen, screen);
    EXPECT_EQ(screen->GetComp("button_3"), made);
    EXPECT_NEAR(made->GetPosition().x, 100.0f, 1e-3f);
    EXPECT_NEAR(made->GetPosition().y, 50.0f, 1e-3f);
    // The new component is selected in the editor and also gets the focus of the first pointer.
    EXPECT_EQ(m.editorSelected, made);
    EXPECT_EQ(m.pointers[0].focusedComp, made);

    EXPECT_EQ(m.CreateComponentAtPosition(screen, "Buton", 0, 0), nullptr);
    EXPECT_EQ(reports.Count("ScreenManager::CreateComponentAtPosition: Unknown component type 'Buton'."), 1);
    // The misspelt type added nothing: the set holds the two buttons from above and button_3.
    EXPECT_EQ(screen->uiSet->GetNumComps(), 3);
    EXPECT_EQ(m.CreateComponentOnTopScreen("Button", 0, 0), nullptr); // empty stack
    EXPECT_EQ(m.CreateComponentAtPosition(nullptr, "Button", 0, 0), nullptr);

    // Re-parenting keeps the component where it is on screen.
    LogComp* panel = screen->Add("panel", 0.5f, 0.5f, 200, 100);
    // The component sits at (100, 50), outside the panel that starts at (400, 300). Its stored
    // place must be converted to the new parent for GetPosition to give the same pixels.
    m.ChangeComponentParent(made, panel);
    EXPECT_EQ(made->parent, panel);
    EXPECT_NEAR(made->GetPosition().x, 100.0f, 1e-3f);
    EXPECT_NEAR(made->GetPosition().y, 50.0f, 1e-3f);
    // A component cannot become its own parent, nor the parent of its parent.
    m.ChangeComponentParent(panel, made);
    // Both calls are refused with the same report, hence the count of 2. Accepting the one before
    // would close a ring of parents, so the parent chain would have no end.
    m.ChangeComponentParent(made, made);
    EXPECT_EQ(
        reports.Count("ScreenManager::ChangeComponentParent trying to set component itself as its parent. "
                      "That's crazy."),
        2);
    EXPECT_EQ(panel->parent, nullptr);
    EXPECT_EQ(made->parent, panel);
    // On the 800 by 600 screen the panel covers (400, 300) to (600, 400), so the first point lies
    // just inside its corner and the next one outside it.
    EXPECT_EQ(m.GetCompAtPosition(screen, 410, 310), panel);
    EXPECT_EQ(m.GetCompAtPosition(screen, 790, 590), nullptr);
    EXPECT_EQ(m.GetCompAtPosition(nullptr, 410, 310), nullptr);
}

TEST_F(ScreenManagerInitTest, ATemplateChangeKeepsPlaceAndTextButTakesTheTemplatesLook)
{
    ScreenManager& m = Manager();
    TextButton* red = new TextButton("Red");
    // Colour and scale are the look that must come over from the template; the place, alignment,
    // click script and text set on the button below must survive.
    red->color = Color{1, 0, 0, 1};
    red->scale = 2;
    TextButton* button = new TextButton("ok");
    button->position.x = 0.25f;
    button->align = UIALIGN_HCENTER;
    button->on_click_script_call = "Go()";
    // The text is a format string, so "Start %d" with 1 is stored as "Start 1".
    ScreenManager::SetCompText(button, "Start %d", 1);
    m.ChangeComponentInheritTemplate(button, red);
    EXPECT_EQ(button->inherit, red);
    EXPECT_EQ(button->color.r, 1.0f);
    EXPECT_EQ(button->color.g, 0.0f);
    EXPECT_EQ(button->scale, 2.0f);
    EXPECT_EQ(button->position.x, 0.25f);
    EXPECT_EQ(button->align, UIALIGN_HCENTER);
    EXPECT_STREQ(button->on_click_script_call.CStr(), "Go()");
    EXPECT_STREQ(ScreenManager::GetCompText(button).CStr(), "Start 1");
    // The button's inherit still points to red, so the button is deleted first.
    delete button;
    delete red;
}

// The text reaches what the classes draw, not only their stored text.
TEST_F(ScreenManagerInitTest, SetCompTextGoesThroughTheClassesOwnSetters)
{
    UICompTextbox textbox;
    // Localization is off, so the formatted string itself is what must be shown.
    textbox.localize = false;
    EXPECT_TRUE(ScreenManager::SetCompText(&textbox, "Version %s", "0.1.0"));
    EXPECT_STREQ(textbox.text.CStr(), "Version 0.1.0");
    // displayText is separate from text; writing the stored property alone would leave it
    // unchanged.
    EXPECT_STREQ(textbox.displayText.CStr(), "Version 0.1.0");
    UICompButton button;
    button.localize = false;
    EXPECT_TRUE(ScreenManager::SetCompText(&button, "%d", 12));
    EXPECT_STREQ(button.displayText.CStr(), "12");
    EXPECT_STREQ(ScreenManager::GetCompText(&button).CStr(), "12");
}

TEST_F(ScreenManagerInitTest, AccessorsAnswerOnlyForTheirTypesAndToleratesNull)
{
    TextButton image("picture", UICOMP_IMAGE);
    // The component has a button.text property, but its type is IMAGE, so the call is refused and
    // the text stays untouched.
    EXPECT_FALSE(ScreenManager::SetCompText(&image, "x"));
    EXPECT_STREQ(image.text.CStr(), "");
    EXPECT_FALSE(ScreenManager::SetCompText(nullptr, "x"));
    EXPECT_STREQ(ScreenManager::GetCompText(nullptr).CStr(), "");
    EXPECT_STREQ(ScreenManager::GetCompText(&image).CStr(), "");

    Slider slider;
    EXPECT_EQ(ScreenManager::GetSliderValue(&slider), 0.5f);
    ScreenManager::SetSliderValue(&slider, 0.25f);
    EXPECT_EQ(slider.value, 0.25f);
    // A wrong type and a null both read as 0.0, so a caller cannot tell them from a slider at
    // zero.
    EXPECT_EQ(ScreenManager::GetSliderValue(&image), 0.0f);
    EXPECT_EQ(ScreenManager::GetSliderValue(nullptr), 0.0f);

    Checkbox box;
    EXPECT_FALSE(ScreenManager::IsChecked(&box));
    ScreenManager::SetChecked(&box, true);
    EXPECT_TRUE(ScreenManager::IsChecked(&box));
    // On a type other than a checkbox this must simply do nothing.
    ScreenManager::SetChecked(&image, true);
    EXPECT_FALSE(ScreenManager::IsChecked(nullptr));

    ScreenManager::SetCompActive(&box, false);
    EXPECT_FALSE(box.active);
    ScreenManager::SetCompVisible(&box, false);
    EXPECT_FALSE(box.visible);
    // The component was hidden just before; the animated call is checked through visibilityState,
    // not through visible.
    ScreenManager::SetCompVisibleWithAnimation(&box, true);
    EXPECT_EQ(box.visibilityState, 1);
    ScreenManager::SetCompVisible(nullptr, true);
    ScreenManager::SetCompActive(nullptr, true);
}

TEST_F(ScreenManagerInitTest, IntervalsElapseWhenAMultipleLiesInTheLastStep)
{
    struct Case
    {
        int64_t previous, current;
        float seconds;
        bool elapsed;
    };
    // An interval has elapsed when a multiple of it lies after previous and up to current. With 20
    // ms, the step 19 to 20 contains 20, while 20 to 39 does not, since 20 belongs to the step
    // before and 40 is still ahead. An interval of 0.0001 s is shorter than a millisecond and
    // gives false, and so does a step without any time, even on a multiple.
    const Case cases[] = {
        {0, 19, 0.02f, false},   {19, 20, 0.02f, true},    {20, 39, 0.02f, false},
        {980, 1000, 1.0f, true}, {0, 100, 0.0001f, false}, {500, 500, 0.1f, false},
    };
    ScreenManager& m = Manager();
    for (const Case& c : cases)
    {
        // Both ends of the step are set by hand, so no frame has to run.
        m.previousUiTimeMs = c.previous;
        m.uiTimeMs = c.current;
        EXPECT_EQ(m.IsIntervalElapsed(c.seconds), c.elapsed) << c.previous << " " << c.current;
    }
}

TEST_F(ScreenManagerInitTest, RestartingAScreenEntersItAgainFullyShown)
{
    ScreenManager& m = Manager();
    LogScreen* a = Shown("A");
    Log().clear();
    m.RestartScreen(a, 3);
    EXPECT_EQ(Count("leave A"), 1);
    m.RestartScreen(a, 2);
    EXPECT_EQ(Count("enter A"), 1);
    // The screen is at full alpha without an Update in between, so a restart does not fade in.
    EXPECT_EQ(a->alpha, 1.0f);
    m.RestartScreen(a, 7);
    // One leave and one enter make two entries, so the last call added nothing.
    EXPECT_EQ(Log().size(), 2u);
    m.UpdateAllLocalizations();
    EXPECT_TRUE(m.skipNextFrameTime);
}

TEST_F(ScreenManagerInitTest, TheEditorBoxTurnsAboutItsPivotWithOutwardNormals)
{
    EditorBox box;
    // Pivot and centre are the same point, so a turn leaves the centre in place.
    box.centre[0] = box.pivot[0] = 100;
    box.centre[1] = box.pivot[1] = 50;
    box.width = 40;
    box.height = 20;
    EditorBox::Compute(&box);
    // Corners run from top left through top right and bottom right to bottom left, with y pointing
    // down: 80 is 100 - 40 / 2. Normal i belongs to the edge from corner i to the next, so normal
    // 0 points up from the top edge.
    const float corners[4][2] = {{80, 40}, {120, 40}, {120, 60}, {80, 60}};
    const float normals[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(box.corners[i][0], corners[i][0], 1e-4f);
        EXPECT_NEAR(box.corners[i][1], corners[i][1], 1e-4f);
        EXPECT_NEAR(box.normals[i][0], normals[i][0], 1e-4f);
        EXPECT_NEAR(box.normals[i][1], normals[i][1], 1e-4f);
    }
    box.angle = 3.14159265f / 2;
    // Corners and normals are results of Compute and stay old until it runs again. After the
    // quarter turn the first corner's offset (-20, -10) becomes (10, -20), which gives (110, 30),
    // and its normal (0, -1) becomes (1, 0).
    EditorBox::Compute(&box);
    EXPECT_NEAR(box.corners[0][0], 110.0f, 1e-3f);
    EXPECT_NEAR(box.corners[0][1], 30.0f, 1e-3f);
    EXPECT_NEAR(box.normals[0][0], 1.0f, 1e-4f);
    EXPECT_NEAR(box.normals[0][1], 0.0f, 1e-4f);
}
