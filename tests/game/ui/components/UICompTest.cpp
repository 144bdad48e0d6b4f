// Identity, player masks, visibility and activity through parents, templates and requirements.
#include "../UITestSupport.h"
#include "cv/Features.h"

namespace
{
// Exercises the base component directly, mostly on objects from the stack whose parent pointers
// are set by hand. Visibility, activity and alpha are asked of a child and answered by way of its
// ancestors, while templates, clones and the factory are checked by which values they carry over
// and which they leave alone. Problems are counted in the fixture's collected reports. The
// application feature list outlives a test, so it is emptied at the end.
class UICompTest : public UIFixture
{
  protected:
    void TearDown() override
    {
        // Set to FAST,DEMO by the test of Initialize; left in place, it would decide the
        // requirements of components in later tests.
        CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, nullptr);
        UIFixture::TearDown();
    }
};

// Counts the layout steps that Initialize runs.
class CountingComp : public UIComp
{
  public:
    void UpdateLayout() override { order += "L"; }
    void Refresh() override { order += "R"; }
    void UpdateLocalization() override { order += "T"; }
    // One letter per call in the order of the calls, so a single string comparison covers both a
    // missing step and a swapped one.
    std::string order;
};
} // namespace

TEST_F(UICompTest, TypeNamesConvertBothWays)
{
    EXPECT_EQ(UICompTypeFromString("textbox"), 16);
    // Case does not matter, but the whole name does: BUTTONS further down is not taken for BUTTON.
    EXPECT_EQ(UICompTypeFromString("ShaderFilter"), 22);
    EXPECT_EQ(UICompTypeFromString(nullptr), 0);
    EXPECT_EQ(UICompTypeFromString("UNKNOWN"), 0);
    EXPECT_EQ(UICompTypeFromString("BUTTONS"), 0);
    // One past ShaderFilter, the 22 above. Numbers outside the known range, negative ones
    // included, have to give a name and not read beyond a table.
    EXPECT_STREQ(UICompTypeToString(23), "Unknown");
    EXPECT_STREQ(UICompTypeToString(-1), "Unknown");
    EXPECT_STREQ(UICompTypeToString(11), "NinePatch");
    EXPECT_STREQ(UICompTypeToString(17), "TouchField");
}

TEST_F(UICompTest, PlayerMasksAcceptTheirPlayers)
{
    const struct
    {
        int mask;
        // Player 4 is accepted by the mask of a single player as well as by the open one, and
        // player 5 by UIPLAYER_NONE alone.
        bool accepts[6]; // players 0..5
    } cases[] = {
        {UIPLAYER_ANY, {true, true, true, true, true, false}},
        {UIPLAYER_NONE, {false, false, false, false, false, true}},
        {UIPLAYER_2, {false, true, false, false, true, false}},
    };
    for (const auto& c : cases)
    {
        UIComp comp;
        comp.control_mask = c.mask;
        for (int player = 0; player < 6; ++player)
        {
            EXPECT_EQ(comp.AcceptsPlayer(player), c.accepts[player])
                << "mask " << c.mask << " player " << player;
        }
    }
}

TEST_F(UICompTest, InterfacesOtherThanTouchNeedGamepadAccess)
{
    UIComp comp;
    comp.can_be_accessed_with_gamepads = false;
    // Interface 1 is touch, which needs no gamepad access; 2 and 4 stand for the others.
    EXPECT_TRUE(comp.IsAccessibleWithInterface(1));
    EXPECT_FALSE(comp.IsAccessibleWithInterface(2));
    EXPECT_FALSE(comp.IsAccessibleWithInterface(4));
}

TEST_F(UICompTest, ParentsHideAndDisableTheirChildren)
{
    UIComp parent, child;
    child.parent = &parent;
    EXPECT_TRUE(child.IsVisible());
    EXPECT_TRUE(child.IsInteractive());
    parent.visible = false;
    EXPECT_FALSE(child.IsVisible());
    EXPECT_FALSE(child.IsInteractive());
    parent.visible = true;
    parent.active = false;
    // An inactive parent stops its children from acting but leaves them drawn, unlike a hidden
    // one.
    EXPECT_TRUE(child.IsVisible());
    EXPECT_FALSE(child.IsActive());
    parent.active = true;
    parent.featuresSatisfied = false;
    EXPECT_FALSE(child.IsVisible());
    // Restored first, so that the last check depends on the child's own flag alone.
    parent.featuresSatisfied = true;
    child.interactive = false;
    EXPECT_FALSE(child.IsInteractive());
}

TEST_F(UICompTest, AFadingComponentDrawsUntilItsAlphaIsGoneButTakesNoInput)
{
    UIComp comp;
    comp.SetVisibleWithAnimation(false);
    // State 2 is the fade-out: still visible, already inactive. State 0, reached below, means that
    // no fade is running.
    EXPECT_EQ(comp.visibilityState, 2);
    EXPECT_TRUE(comp.IsVisible());
    EXPECT_FALSE(comp.IsActive());
    comp.UpdateVisibilityAnimation(0.2f); // rate 3 per second
    // 1 - 0.2 * 3 leaves 0.4.
    EXPECT_NEAR(comp.visibilityAlpha, 0.4f, 1e-5f);
    EXPECT_TRUE(comp.IsVisible());
    comp.UpdateVisibilityAnimation(0.2f);
    // The second step would reach 0.4 - 0.6 = -0.2. The alpha stops at 0, and only then is the
    // visible flag taken away.
    EXPECT_FALSE(comp.visible);
    EXPECT_EQ(comp.visibilityState, 0);
    EXPECT_EQ(comp.visibilityAlpha, 0.0f);

    comp.SetVisibleWithAnimation(true);
    EXPECT_TRUE(comp.visible);
    // Fading in works the other way round: the component is visible and active from the start,
    // while its alpha is still rising.
    EXPECT_TRUE(comp.IsActive());
    comp.UpdateVisibilityAnimation(1.0f);
    EXPECT_EQ(comp.visibilityState, 0);
    EXPECT_EQ(comp.visibilityAlpha, 1.0f);
}

TEST_F(UICompTest, EffectiveAlphaMultipliesTheAncestors)
{
    UIComp grand, parent, child;
    parent.parent = &grand;
    child.parent = &parent;
    grand.alpha = 0.5f;
    parent.visibilityAlpha = 0.5f;
    child.alpha = 0.8f;
    // Both kinds of alpha count, the set one and the one of the fade: 0.5 * 0.5 * 0.8 is 0.2.
    EXPECT_FLOAT_EQ(child.GetEffectiveAlpha(), 0.2f);
}

TEST_F(UICompTest, AncestorsAndTypedParentsAreFoundUpTheChain)
{
    UIComp* field = Make("field", 100, 100, UICOMP_TOUCHFIELD);
    UIComp* middle = Make("middle");
    UIComp* leaf = Make("leaf");
    middle->parent = field;
    leaf->parent = middle;
    EXPECT_EQ(leaf->FindParentOfType(UICOMP_TOUCHFIELD), field);
    EXPECT_EQ(leaf->FindParentOfType(UICOMP_BUTTON), nullptr);
    EXPECT_TRUE(field->IsAncestorOf(leaf));
    EXPECT_FALSE(leaf->IsAncestorOf(field));
    // A component is not its own ancestor, so the walk has to start at the parent.
    EXPECT_FALSE(leaf->IsAncestorOf(leaf));
    EXPECT_EQ(leaf->FindClippingTouchField(), nullptr); // the plain stand-in has no clip property
    // Deleted from the leaf upwards, so that no remaining component points to a deleted parent.
    delete leaf;
    delete middle;
    delete field;
}

TEST_F(UICompTest, TemplatesOfAnotherTypeCopyNothing)
{
    UIComp* button = Make("b", 10, 10, UICOMP_BUTTON);
    UIComp* textbox = Make("t", 20, 20, UICOMP_TEXTBOX);
    textbox->alpha = 0.5f;
    // The types are compared before anything is copied; on a mismatch neither the values nor the
    // link to the template change.
    EXPECT_FALSE(button->CopyFromTemplate(textbox));
    EXPECT_EQ(button->inherit, nullptr);
    EXPECT_EQ(button->alpha, 1.0f);
    delete button;
    delete textbox;
}

TEST_F(UICompTest, TemplatesCopyTheirValuesButNotIdentityOrOffsets)
{
    UIComp* t = Make("template", 30, 40, UICOMP_UNKNOWN);
    t->alpha = 0.25f;
    t->position = Vector3{0.1f, 0.2f, 0.3f};
    t->position_offset.x = 5;
    t->user_string = "reply";
    t->control_mask = UIPLAYER_NONE;
    t->required_features = "A";
    t->featuresSatisfied = false;
    t->on_click_script_call = "Go()";
    UIComp* c = Make("copy", 10, 10, UICOMP_UNKNOWN);
    // Set on the receiver while the template's is empty, to show that an empty requirement does
    // not wipe out an existing one.
    c->required_control_interfaces = "TOUCH";
    ASSERT_TRUE(c->CopyFromTemplate(t));
    EXPECT_EQ(c->inherit, t);
    EXPECT_STREQ(c->name.CStr(), "copy");
    EXPECT_EQ(c->alpha, 0.25f);
    EXPECT_EQ(c->width, 30.0f);
    EXPECT_FLOAT_EQ(c->position.z, 0.3f);
    EXPECT_EQ(c->position_offset.x, 0.0f);
    EXPECT_TRUE(c->user_string.IsEmpty());
    // The template accepts no regular player, yet the copy keeps its own default mask.
    EXPECT_EQ(c->control_mask, UIPLAYER_ANY);
    EXPECT_STREQ(c->required_features.CStr(), "A");
    EXPECT_STREQ(c->required_control_interfaces.CStr(), "TOUCH"); // empty in the template: kept
    EXPECT_FALSE(c->featuresSatisfied);
    EXPECT_STREQ(c->on_click_script_call.CStr(), "Go()");
    delete c;
    delete t;
}

TEST_F(UICompTest, CloningThePlainClassIsReportedButCopies)
{
    UIComp source;
    source.alpha = 0.5f;
    UIComp* copy = source.Clone("twin");
    // The report is a hint to the developer and not a refusal: the copy is still made and linked
    // to its source.
    EXPECT_EQ(reports.Count("Trying to clone 'twin' as UIComp base class. It makes no sense."), 1);
    EXPECT_STREQ(copy->name.CStr(), "twin");
    EXPECT_EQ(copy->alpha, 0.5f);
    EXPECT_EQ(copy->inherit, &source);
    delete copy;
}

TEST_F(UICompTest, LayoutCopiesTakeTheirPatternsLayoutOnly)
{
    UIComp pattern, parent, entry;
    pattern.position = Vector3{0.25f, 0.5f, 0.75f};
    pattern.scale = 2;
    pattern.scale_multiplier = 3;
    pattern.align = UIALIGN_HCENTER;
    pattern.color = Color{0.5f, 0.5f, 0.5f, 1};
    entry.CopyLayoutFrom(&pattern, &parent);
    // Entries built from a pattern are made at run time, so they are neither written to the layout
    // file nor translated.
    EXPECT_FALSE(entry.save_to_ui_xml);
    EXPECT_FALSE(entry.localize);
    EXPECT_EQ(entry.parent, &parent);
    EXPECT_EQ(entry.position.x, 0.25f);
    // The depth of the pattern is left out, as is its multiplier below; only x, y and the plain
    // scale come across.
    EXPECT_EQ(entry.position.z, 0.0f);
    EXPECT_EQ(entry.scale, 2.0f);
    EXPECT_EQ(entry.scale_multiplier, 1.0f);
    EXPECT_EQ(entry.align, UIALIGN_HCENTER);
    EXPECT_EQ(entry.color.r, 0.5f);
}

TEST_F(UICompTest, InitializeTestsRequirementsAndRunsTheLayoutSteps)
{
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "FAST,DEMO");
    UI_SetControlInterfaces("TOUCH;GAMEPAD");
    // The listed words must all be met, and a leading ! asks for a word to be absent. Blanks
    // around a word and an empty word after the last comma are ignored, and FAS does not match
    // FAST.
    const struct
    {
        const char* features;
        const char* interfaces;
        bool met;
    } cases[] = {
        {"", "", true},       {"FAST", "", true},   {"FAST,DEMO", "TOUCH", true},
        {"SLOW", "", false},  {"!DEMO", "", false}, {"!SLOW", "!KEYBOARD", true},
        {"", "MOUSE", false}, {"FAS", "", false},   {" FAST , DEMO", "GAMEPAD", true},
        {"FAST,", "", true},
    };
    for (const auto& c : cases)
    {
        CountingComp comp;
        comp.required_features = c.features;
        comp.required_control_interfaces = c.interfaces;
        comp.visible = false;
        comp.Initialize();
        EXPECT_EQ(comp.featuresSatisfied, c.met) << c.features << " / " << c.interfaces;
        // The component is hidden before Initialize, so its fade alpha has to start at 0 and not
        // at 1.
        EXPECT_EQ(comp.visibilityAlpha, 0.0f);
        // Layout, refresh and localisation run even when the requirements are not met.
        EXPECT_EQ(comp.order, "LRT");
    }
    EXPECT_TRUE(UI_AreRequirementsMet(nullptr, nullptr));
}

TEST_F(UICompTest, WordListsMatchWholeWordsOnly)
{
    // Blank, comma and semicolon all separate words.
    EXPECT_TRUE(UI_ListHasWord("A B,C;D", "C"));
    EXPECT_TRUE(UI_ListHasWord("A B,C;D", "D"));
    EXPECT_FALSE(UI_ListHasWord("AB", "A"));
    EXPECT_FALSE(UI_ListHasWord("XA", "A"));
    EXPECT_FALSE(UI_ListHasWord(nullptr, "A"));
    // An empty word is never found, although it could be seen as part of any list.
    EXPECT_FALSE(UI_ListHasWord("A", ""));
}

TEST_F(UICompTest, TheFactoryKeepsTheTypeAndCopiesTheFirstTemplateOfIt)
{
    LoadTemplates(UIFile("<node name=\"DefaultButton\" type=\"BUTTON\" alpha=\"0.5\"/>\n"
                         "<node name=\"OtherButton\" type=\"BUTTON\" alpha=\"0.25\"/>\n")
                      .c_str());
    UIComp* button = UI_CreateComponent("ok", "button");
    EXPECT_EQ(button->type, UICOMP_BUTTON);
    // Two templates have the type BUTTON; the first in the file gives its 0.5, not the 0.25 of the
    // second.
    EXPECT_EQ(button->alpha, 0.5f);
    EXPECT_EQ(button->inherit, templates->GetComp("DefaultButton"));
    UIComp* odd = UI_CreateComponent("odd", "SPINNER");
    // An unknown type name still yields a usable component, so the caller does not get nullptr.
    EXPECT_EQ(odd->type, UICOMP_UNKNOWN);
    EXPECT_EQ(reports.Count("Unknown component type 'SPINNER' for component 'odd'."), 1);
    UIComp* quiet = UI_CreateComponent("quiet", "Unknown");
    // Asking for Unknown by name is legitimate and adds no report. The count matches part of a
    // message, so the 1 is still the one for SPINNER.
    EXPECT_EQ(reports.Count("Unknown component type"), 1);
    EXPECT_EQ(UI_GetTemplate("otherbutton"), templates->GetComp("OtherButton"));
    EXPECT_EQ(UI_GetTemplate(nullptr), nullptr);
    EXPECT_EQ(UI_GetTemplateForType(UICOMP_BUTTON), templates->GetComp("DefaultButton"));
    EXPECT_EQ(UI_GetTemplateForType(UICOMP_IMAGE), nullptr);
    delete button;
    delete odd;
    delete quiet;
}

TEST_F(UICompTest, ATemplateChangeKeepsThePlacementAndTheLinkEvenAcrossTypes)
{
    LoadTemplates(UIFile("<node name=\"Big\" type=\"BUTTON\" scale=\"2\" position.x=\"0.9\"/>\n"
                         "<node name=\"Text\" type=\"TEXTBOX\" scale=\"3\"/>\n")
                      .c_str());
    UIComp* comp = Make("c", 10, 10, UICOMP_BUTTON);
    comp->position.x = 0.1f;
    UI_ChangeComponentInheritTemplate(comp, templates->GetComp("Big"));
    EXPECT_EQ(comp->scale, 2.0f);
    // The template's 0.9 is not taken over: a change of template must not move a component that
    // has already been placed.
    EXPECT_EQ(comp->position.x, 0.1f);
    UI_ChangeComponentInheritTemplate(comp, templates->GetComp("Text"));
    // The types differ, so the scale stays 2 and not 3, but the link below moves to the new
    // template all the same.
    EXPECT_EQ(comp->scale, 2.0f);
    EXPECT_EQ(comp->inherit, templates->GetComp("Text"));
    // Null arguments are reported and otherwise ignored; the two messages tell which side was
    // missing.
    UI_ChangeComponentInheritTemplate(nullptr, comp);
    UI_ChangeComponentInheritTemplate(comp, nullptr);
    EXPECT_EQ(reports.Count("trying edit null component."), 1);
    EXPECT_EQ(reports.Count("trying to inherit null template."), 1);
    delete comp;
}
