// Popup messages: buttons from captions, the answer sent as a screen message on leaving, and the queue
// that opens popups one after the other once every screen is preloaded.
#include <string>

#include <gtest/gtest.h>

#include "../ScreenTestSupport.h"
#include "framework/screens/ScreenPopupMessage.h"
#include "ui/UICompButton.h"
#include "ui/UICompTextbox.h"

using namespace sctest;

namespace
{
// Builds the popup's component set by hand, with the names the tests rely on: Title, Text and
// Button_0 to Button_2. The popup and its set belong to the fixture, while the manager is shared
// by the whole program, so each test has to leave it empty.
class PopupTest : public ScreenFixture
{
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        popup = ScreenPopupMessage::Register();
        popup->uiSet = new UISet("ui/PopupMessage.xml");
        popup->uiSet->screen = popup;
        const char* texts[] = {"Title", "Text"};
        for (const char* textName : texts)
        {
            UICompTextbox* text = new UICompTextbox();
            text->name = textName;
            popup->uiSet->AddComp(text);
        }
        for (int k = 0; k < 3; ++k)
        {
            buttons[k] = new UICompButton();
            buttons[k]->name = String::Format("Button_%d", k);
            popup->uiSet->AddComp(buttons[k]);
        }
        popup->preloaded = true;
        asker = MakeScreen("Asker");
        asker->preloaded = true;
        // With this flag set ShowPopup opens a popup at once; while it is false the popup waits in
        // the queue.
        Manager().allScreensPreloaded = true;
    }

    void TearDown() override
    {
        // The manager has to forget the popup before it is deleted, or its stack would hold a
        // dangling pointer. The popup must not be null here, since its set is reached through it.
        GetScreenManager().ResetState();
        delete popup->uiSet;
        popup->uiSet = nullptr;
        delete popup;
        ScreenFixture::TearDown();
    }

    // Runs the popup's fade out and the update that removes it.
    void Settle()
    {
        // When popups are queued, the next one is already in the stack after these two updates, so
        // a test can click it straight away.
        Manager().Update(1.0f);
        Manager().Update(1.0f);
    }

    std::string Text(const char* compName)
    {
        // The copy into a std::string makes the tests compare characters and not pointers.
        return ScreenManager::GetCompText(popup->GetComp(compName)).CStr();
    }

    ScreenPopupMessage* popup = nullptr;
    UICompButton* buttons[3] = {};
    LogScreen* asker = nullptr;
};
} // namespace

TEST_F(PopupTest, ButtonsComeFromTheCaptionsAndTheAnswerGoesBackOnLeaving)
{
    Manager().ShowPopup("Quit?", "Progress is saved.", "Yes,No", asker, "QuitAnswer");
    ASSERT_TRUE(Manager().IsScreenInStack(popup));
    EXPECT_EQ(Text("Title"), "Quit?");
    EXPECT_EQ(Text("Text"), "Progress is saved.");
    EXPECT_TRUE(buttons[0]->visible);
    EXPECT_TRUE(buttons[1]->visible);
    EXPECT_FALSE(buttons[2]->visible);
    EXPECT_EQ(buttons[0]->user_string, "Yes");
    EXPECT_EQ(buttons[1]->user_string, "No");
    // The caption serves twice: as the key sent back in the answer and as the visible label.
    EXPECT_EQ(buttons[1]->text, "No");

    // Modal: every input event stops here.
    cv_event_t event = {};
    EXPECT_TRUE(popup->OnInputEvent(&event));
    EXPECT_TRUE(popup->OnClick(popup->GetComp("Title")));
    EXPECT_FALSE(popup->leaving);

    EXPECT_TRUE(popup->OnClick(buttons[1]));
    EXPECT_TRUE(popup->leaving);
    // A click only starts the leaving. The answer is sent once the popup is gone, so the count
    // goes from 0 here to 1 after Settle.
    EXPECT_EQ(Count("message Asker QuitAnswer=No"), 0);
    Settle();
    EXPECT_FALSE(Manager().IsScreenInStack(popup));
    EXPECT_EQ(Count("message Asker QuitAnswer=No"), 1);
}

TEST_F(PopupTest, CaptionCountsAndTheBackAction)
{
    struct Case
    {
        const char* buttons;
        int shown;
        const char* firstKey;
    };
    // A null list gives a single OK button, while an empty one gives no button at all. "Only,"
    // splits into "Only" and an empty caption, so two buttons show.
    const Case cases[] = {
        {nullptr, 1, "OK"},
        {"", 0, ""},
        {"A,B,C,D", 3, "A"},
        {"Only,", 2, "Only"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.buttons != nullptr ? c.buttons : "null");
        Log().clear();
        Manager().ShowPopup("T", "X", c.buttons, asker, "Reply");
        ASSERT_TRUE(Manager().IsScreenInStack(popup));
        // The record keeps all four captions of "A,B,C,D" although only three buttons exist to
        // show them.
        EXPECT_EQ(popup->record.buttons.count, c.shown == 3 ? 4 : c.shown);
        float middle = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(buttons[k]->visible, k < c.shown) << k;
            // Adds up to the mean x of the shown buttons: with three shown, each gives a third of
            // its position. With none shown it stays 0 and is not checked.
            middle += k < c.shown ? buttons[k]->position.x / (float)c.shown : 0.0f;
        }
        if (c.shown > 0)
        {
            EXPECT_EQ(buttons[0]->user_string, c.firstKey);
            // The shown buttons stand centred, in order from the left.
            EXPECT_NEAR(middle, 0.5f, 1e-5f);
            EXPECT_TRUE(c.shown < 2 || buttons[0]->position.x < buttons[1]->position.x);
        }
        // The back action answers with an empty value.
        popup->OnBackAction();
        // The popup has to be gone before the next case, or that case's popup would be queued and
        // not opened.
        Settle();
        EXPECT_EQ(Count("message Asker Reply="), 1);
    }
}

TEST_F(PopupTest, QueuedPopupsOpenOneAfterTheOtherAndDuplicatesAreDropped)
{
    Manager().ShowPopup("First", "one", "OK", asker, "A");
    Manager().ShowPopup("Second", "two", "OK", asker, "B");
    // Dropped although its reply key differs from the one before: the same title, text and buttons
    // are enough to make it a duplicate. The first popup opened at once, so only Second and Third
    // wait.
    Manager().ShowPopup("Second", "two", "OK", asker, "C");
    Manager().ShowPopup("Third", "three", "OK", asker, "D");
    EXPECT_EQ(Manager().popupQueue.count, 2);
    EXPECT_EQ(popup->record.title, "First");

    popup->OnClick(buttons[0]);
    Settle();
    EXPECT_EQ(Count("message Asker A=OK"), 1);
    ASSERT_TRUE(Manager().IsScreenInStack(popup));
    EXPECT_EQ(popup->record.title, "Second");
    EXPECT_EQ(Text("Title"), "Second");

    popup->OnClick(buttons[0]);
    Settle();
    EXPECT_EQ(popup->record.title, "Third");
    popup->OnClick(buttons[0]);
    Settle();
    EXPECT_FALSE(Manager().IsScreenInStack(popup));
    EXPECT_EQ(Count("message Asker B=OK"), 1);
    EXPECT_EQ(Count("message Asker C=OK"), 0);
    EXPECT_EQ(Count("message Asker D=OK"), 1);
}

TEST_F(PopupTest, TheQueueHoldsSeventeenAtMost)
{
    // Nothing can open while this is false, so all twenty popups go to the queue.
    Manager().allScreensPreloaded = false;
    for (int i = 0; i < 20; ++i)
    {
        // The titles differ because equal popups would be dropped as duplicates before the limit
        // is reached.
        std::string title = "Popup " + std::to_string(i);
        Manager().ShowPopup(title.c_str(), "text", nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(Manager().popupQueue.count, 17);
    EXPECT_EQ(reports.Count(
                  "ScreenManager::ShowPopupMessage - already 17 popups in queue, not queueing 'Popup 17'."),
              1);
    // Popups 0 to 16 fill the queue; 17, 18 and 19 are refused with one report each.
    EXPECT_EQ(reports.Count("not queueing"), 3);
}

TEST_F(PopupTest, PopupsWaitForThePreloadingAndNeedTheirScreen)
{
    Manager().allScreensPreloaded = false;
    Manager().ShowPopup("Early", "while loading", nullptr, asker, "Early");
    EXPECT_FALSE(Manager().IsScreenInStack(popup));
    // An update alone does not open the waiting popup; the flag has to be set as well.
    Manager().Update(0.1f);
    EXPECT_FALSE(Manager().IsScreenInStack(popup));

    Manager().allScreensPreloaded = true;
    Manager().Update(0.1f);
    ASSERT_TRUE(Manager().IsScreenInStack(popup));
    EXPECT_EQ(Text("Title"), "Early");
    EXPECT_EQ(Manager().popupQueue.count, 0);

    // Without the popup screen nothing is shown or queued.
    Manager().ResetState();
    delete popup->uiSet;
    popup->uiSet = nullptr;
    delete popup;
    popup = nullptr;
    // Set again so that the missing screen is the only thing that can keep the popup from opening.
    Manager().allScreensPreloaded = true;
    Manager().ShowPopup("Lost", "no screen", nullptr, asker, "Lost");
    EXPECT_EQ(Manager().popupQueue.count, 0);
    EXPECT_EQ(Manager().stack.count, 0);
    // TearDown reaches the set through this pointer, so a popup has to exist again. Its set stays
    // null, which delete accepts.
    popup = ScreenPopupMessage::Register();
}

TEST_F(PopupTest, APopupWithoutReplyScreenOrKeySendsNothing)
{
    // First a screen without a key, then a key without a screen. Either one missing stops the
    // message, yet the popup still closes as usual.
    Manager().ShowPopup("Note", "Just so you know.", nullptr, asker, "");
    popup->OnClick(buttons[0]);
    Settle();
    Manager().ShowPopup("Note", "Again.", nullptr, nullptr, "Key");
    popup->OnClick(buttons[0]);
    Settle();
    EXPECT_EQ(Count("message Asker =OK"), 0);
    EXPECT_EQ(Count("message Asker Key=OK"), 0);
    EXPECT_FALSE(Manager().IsScreenInStack(popup));
}
