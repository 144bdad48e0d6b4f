// The value selector lists the caller's texts narrowed by a filter, selects the current value, and answers
// the chosen text, no value for the select-none choice, or nothing when cancelled, to its reply screen.
#include <gtest/gtest.h>

#include "EditorScreensTestSupport.h"
#include "editors/ScreenEditorValueSelector.h"
#include "ui/UICompListbox.h"

using namespace edtest;

namespace
{
// Puts the selector over a screen called "Asker" and offers five values, two of which contain
// "Runner" so that a filter can leave more than one line.
class EditorValueSelectorTest : public EditorScreenFixture
{
  protected:
    void SetUp() override
    {
        EditorScreenFixture::SetUp();
        selector = Editor<ScreenEditorValueSelector>("EditorValueSelector");
        ASSERT_NE(selector, nullptr);
        GiveComps(selector, {{"Title", "TEXTBOX"},
                             {"Values", "LISTBOX"},
                             {"Filter", "EDITBOX"},
                             {"Select", "BUTTON"},
                             {"SelectNone", "BUTTON"},
                             {"Cancel", "BUTTON"}});
        // The registered selector outlives a single test, so press state left by the previous one
        // is reset here.
        selector->press = EditorDoublePress();
        asker = new ReplyScreen("Asker");
        owned.push_back(asker);
        // GiveComps would set this flag, but Asker gets no components, so it is set by hand.
        asker->preloaded = true;
        Show(asker);
        for (const char* name : {"Walker", "Runner", "Flyer", "Swimmer", "Idle Runner"})
        {
            values.Add(String(name));
        }
    }

    // With reply left null the answer goes to Asker, the screen on top when the selector opens.
    // OpenValueSelector pushes the selector itself, so only the two manager updates of Show are
    // repeated here.
    void Open(const char* current, bool none, Screen* reply = nullptr)
    {
        GetEmberlineCore().OpenValueSelector("Pick AI", reply, "SelectedActorAI", values, current, none);
        Manager().Update(0.0f);
        Manager().Update(1.0f);
    }

    UICompListbox* List() { return selector->GetComp<UICompListbox>("Values"); }

    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (int i = 0; i < List()->lines.Count(); ++i)
        {
            lines.push_back(List()->lines[i].text);
        }
        return lines;
    }

    // Gives "(none)" when no line is selected; none of the offered values has that text.
    std::string Selected()
    {
        UIListboxLine* line = List()->GetSelectedLine();
        return line != nullptr ? line->text : "(none)";
    }

    // The selector reads its filter in Update, so the text takes effect only after the direct call
    // here.
    void TypeFilter(const char* text)
    {
        ScreenManager::SetCompText(selector->GetComp("Filter"), "%s", text);
        selector->Update(0.016f);
    }

    // Hands the selector a temporary component that carries just a name. This also works for names
    // the UI set lacks, such as "fader". The fade-out then runs, so a selector that closes is off
    // the stack on return.
    void Click(const char* name)
    {
        UIComp comp;
        comp.name = name;
        selector->OnClick(&comp);
        RunFadeOut();
    }

    ScreenEditorValueSelector* selector = nullptr;
    ReplyScreen* asker = nullptr;
    Array<String> values;
};

TEST_F(EditorValueSelectorTest, TheListSelectsTheCurrentValueAndTheFilterNarrowsIt)
{
    Open("Runner", false);
    ASSERT_EQ(Manager().GetTopScreen(), selector);
    EXPECT_STREQ(ScreenManager::GetCompText(selector->GetComp("Title")).CStr(), "Pick AI");
    EXPECT_FALSE(selector->GetComp("SelectNone")->visible);
    EXPECT_EQ(Lines().size(), 5u);
    EXPECT_EQ(Selected(), "Runner");
    // Case-sensitive, spaces removed from the typed text.
    TypeFilter("Run ner");
    EXPECT_STREQ(ScreenManager::GetCompText(selector->GetComp("Filter")).CStr(), "Runner");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Runner", "Idle Runner"}));
    TypeFilter("runner");
    EXPECT_TRUE(Lines().empty());
    // Clearing the filter brings back the selection too, although the list was empty a moment
    // before and had no selected line.
    TypeFilter("");
    EXPECT_EQ(Lines().size(), 5u);
    EXPECT_EQ(Selected(), "Runner");
}

TEST_F(EditorValueSelectorTest, ACurrentValueNotOfferedSelectsNothing)
{
    // "Crawler" is not among the five values, so Select finds no line: the selector closes without
    // sending a message.
    Open("Crawler", false);
    EXPECT_EQ(Selected(), "(none)");
    Click("Select");
    EXPECT_TRUE(asker->messages.empty());
    EXPECT_FALSE(Manager().IsScreenInStack(selector));
}

TEST_F(EditorValueSelectorTest, ChoosingAnswersTheLineToTheReplyScreen)
{
    Open("Flyer", false);
    // Moves the selection off the preselected "Flyer", so the answer must come from the line
    // selected at the click and not from the value passed to Open.
    List()->SelectLineByText("Swimmer");
    Click("Select");
    EXPECT_EQ(asker->messages, (std::vector<std::string>{"SelectedActorAI=Swimmer"}));

    // Enter chooses as well; the reply may be a screen that is not on top.
    ReplyScreen* other = new ReplyScreen("Other");
    owned.push_back(other);
    Open("Flyer", false, other);
    cv_event_t enter = KeyEvent(CV_EVENT_KEY_DOWN, 13);
    selector->OnInputEvent(&enter);
    RunFadeOut();
    EXPECT_EQ(other->messages, (std::vector<std::string>{"SelectedActorAI=Flyer"}));
}

TEST_F(EditorValueSelectorTest, SelectNoneSendsNoValueAndCancellingSendsNothing)
{
    Open("Flyer", true);
    EXPECT_TRUE(selector->GetComp("SelectNone")->visible);
    Click("SelectNone");
    EXPECT_EQ(asker->messages, (std::vector<std::string>{"SelectedActorAI=(null)"}));
    // Emptied so that the last check covers just the three ways to cancel: the button, the fader
    // and Escape.
    asker->messages.clear();
    for (const char* name : {"Cancel", "fader"})
    {
        Open("Flyer", true);
        Click(name);
    }
    Open("Flyer", true);
    cv_event_t escape = KeyEvent(CV_EVENT_KEY_DOWN, 27);
    selector->OnInputEvent(&escape);
    RunFadeOut();
    EXPECT_TRUE(asker->messages.empty());
}

TEST_F(EditorValueSelectorTest, AnEmptyListAnswersNothing)
{
    // Freed before Open, so the list is built from nothing and the current value "Flyer" has no
    // line to match.
    values.Free();
    Open("Flyer", false);
    EXPECT_TRUE(Lines().empty());
    Click("Select");
    EXPECT_TRUE(asker->messages.empty());
    EXPECT_EQ(Manager().GetTopScreen(), asker);
}
} // namespace
