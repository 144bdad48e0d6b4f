// The file picker lists the files of its folders that match the wildcard (subfolders when asked), offers
// "!NONE" for images and sounds, narrows the list by a filter kept per folder, stays inside the file
// system's roots, and answers the chosen file (sounds without extension), the select-none choice or nothing.
#include <gtest/gtest.h>

#include "EditorScreensTestSupport.h"
#include "editors/ScreenFilePicker.h"
#include "editors/content/ContentEditorsCommon.h"
#include "ui/UICompListbox.h"

using namespace edtest;

namespace
{
// Opens the picker on a small set of written files and checks both the list it shows and the
// answer the asking screen receives. Tests go through Open, change the filter or the selection,
// then choose or cancel and run the fade-out before they read the asker's messages.
class EditorFilePickerTest : public EditorScreenFixture
{
  protected:
    void SetUp() override
    {
        EditorScreenFixture::SetUp();
        picker = Editor<ScreenFilePicker>("FilePicker");
        ASSERT_NE(picker, nullptr);
        GiveComps(picker, {{"FileList", "LISTBOX"},
                           {"Filter", "EDITBOX"},
                           {"NumberOfFiles", "TEXTBOX"},
                           {"SearchFolder", "TEXTBOX"},
                           {"Select", "BUTTON"},
                           {"SelectNone", "BUTTON"},
                           {"Cancel", "BUTTON"}});
        // Clears what the picker holds between openings. A filter left in folderFilters, for
        // example, would narrow the list the next time the same folder is opened.
        picker->enableSelectNone = false;
        picker->replyKey.Clear();
        picker->press = EditorDoublePress();
        picker->folderFilters.Free();
        asker = new ReplyScreen("Asker");
        owned.push_back(asker);
        asker->preloaded = true;
        Show(asker);
        // The expected lists and counts depend on exactly these files: three sounds, one of them
        // in a subfolder, two images, one of them in a subfolder, a text file that no image
        // wildcard matches, and one stage.
        WriteFile("sounds/boom.ogg");
        WriteFile("sounds/music/theme.mp3");
        WriteFile("sounds/click.wav");
        WriteFile("gfx/a.png");
        WriteFile("gfx/deep/b.png");
        WriteFile("gfx/notes.txt");
        WriteFile("stages/arena.xml");
    }

    // Opens the picker through the core and runs the two updates after which it is up and filled.
    // allowNone governs the SelectNone button only; the "!NONE" line does not depend on it.
    void Open(const char* folder, const char* wildcard, bool recurse, bool allowNone,
              const char* key = "Picked")
    {
        GetEmberlineCore().OpenFilePicker(key, folder, wildcard, recurse, allowNone);
        Manager().Update(0.0f);
        Manager().Update(1.0f);
    }

    // Returns the lines in the order shown, with "!NONE" among them when the picker offers it.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        UICompListbox* list = picker->GetComp<UICompListbox>("FileList");
        for (int i = 0; i < list->lines.Count(); ++i)
        {
            lines.push_back(list->lines[i].text);
        }
        return lines;
    }

    // The list follows the box only after an Update, so both steps belong together. The "%s" keeps
    // a percent sign in the text from being read as a format.
    void TypeFilter(const char* text)
    {
        ScreenManager::SetCompText(picker->GetComp("Filter"), "%s", text);
        picker->Update(0.016f);
    }

    void Select(const char* text) { picker->GetComp<UICompListbox>("FileList")->SelectLineByText(text); }

    ScreenFilePicker* picker = nullptr;
    ReplyScreen* asker = nullptr;
};

TEST_F(EditorFilePickerTest, ListsMatchingFilesOfOneOrTwoFoldersWithSubfoldersWhenAsked)
{
    Open("gfx", "*.png", false, false);
    // The wildcard leaves out gfx/notes.txt, and without subfolders gfx/deep/b.png is missing too.
    // "!NONE" is there although allowNone is false.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"!NONE", "gfx/a.png"}));
    // The count takes in the "!NONE" line: one image and "!NONE" make 2.
    EXPECT_STREQ(ScreenManager::GetCompText(picker->GetComp("NumberOfFiles")).CStr(), "2 files");
    EXPECT_STREQ(ScreenManager::GetCompText(picker->GetComp("SearchFolder")).CStr(), "gfx / *.png");
    EXPECT_FALSE(picker->GetComp("SelectNone")->visible);
    picker->OnBackAction();
    RunFadeOut();

    // The trailing slash is dropped from the folder that the picker keeps.
    Open("gfx/", "*.png", true, true);
    EXPECT_STREQ(picker->searchFolder.CStr(), "gfx");
    std::vector<std::string> lines = Lines();
    // "!NONE" and two images make three. Only the first line is compared, so the order of the
    // images is left open.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "!NONE");
    EXPECT_TRUE(picker->GetComp("SelectNone")->visible);
    picker->OnBackAction();
    RunFadeOut();

    // Semicolons separate folders as well as wildcards, and files follow the order of the folders.
    // With these files the test does not tell whether each wildcard belongs to one folder or to
    // both, as stages holds no .ogg and sounds no .xml.
    Open("stages;sounds", "*.xml;*.ogg", false, false);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"!NONE", "stages/arena.xml", "sounds/boom.ogg"}));
}

TEST_F(EditorFilePickerTest, FoldersOutsideTheRootsListNothing)
{
    // Three ways out: straight up, up after first entering a valid folder, and an absolute path.
    // The list must be wholly empty, without even a "!NONE" line.
    for (const char* folder : {"../", "gfx/../../", "/etc"})
    {
        SCOPED_TRACE(folder);
        Open(folder, "*.*", true, false);
        EXPECT_TRUE(Lines().empty());
        picker->OnBackAction();
        RunFadeOut();
    }
    EXPECT_TRUE(asker->messages.empty());
}

TEST_F(EditorFilePickerTest, TheFilterDropsSpacesNarrowsTheListAndIsKeptPerFolder)
{
    Open("sounds", "*.wav;*.ogg;*.mp3", true, false);
    // Three sounds and "!NONE".
    EXPECT_EQ(Lines().size(), 4u);
    // The space is removed from the box itself, not just ignored in matching. The filter applies
    // to "!NONE" as well, which is why a single line remains.
    TypeFilter("bo om");
    EXPECT_STREQ(ScreenManager::GetCompText(picker->GetComp("Filter")).CStr(), "boom");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"sounds/boom.ogg"}));
    // One line left: it is selected, and Enter chooses it without its extension.
    cv_event_t enter = KeyEvent(CV_EVENT_KEY_DOWN, 13);
    picker->OnInputEvent(&enter);
    RunFadeOut();
    EXPECT_EQ(asker->messages, (std::vector<std::string>{"Picked=sounds/boom"}));

    asker->messages.clear();
    // Nothing is typed after this opening: "boom" comes back from the filter kept for "sounds" and
    // narrows the list at once.
    Open("sounds", "*.wav;*.ogg;*.mp3", true, false);
    EXPECT_STREQ(picker->filter.CStr(), "boom");
    EXPECT_EQ(Lines().size(), 1u);
    TypeFilter("zzz");
    EXPECT_TRUE(Lines().empty());
    EXPECT_STREQ(ScreenManager::GetCompText(picker->GetComp("NumberOfFiles")).CStr(), "0 files");
    // An empty filter matches everything, so all four lines return.
    TypeFilter("");
    EXPECT_EQ(Lines().size(), 4u);
    picker->OnBackAction();
    RunFadeOut();
    // No filter was typed for "gfx" in this test, so its box starts empty.
    Open("gfx", "*.png", false, false);
    EXPECT_STREQ(picker->filter.CStr(), "");
}

TEST_F(EditorFilePickerTest, ChoosingNeedsALineAndAReplyKey)
{
    // The empty key comes first: even with a line selected, Choose refuses and the picker stays on
    // top.
    Open("sounds", "*.wav", true, false, "");
    Select("sounds/click.wav");
    EXPECT_FALSE(picker->Choose());
    EXPECT_EQ(Manager().GetTopScreen(), picker);
    // With the key set and the selection cleared, the other condition is tested on its own.
    picker->replyKey = "Picked";
    picker->GetComp<UICompListbox>("FileList")->ClearSelection();
    EXPECT_FALSE(picker->Choose());
    Select("sounds/click.wav");
    UIComp select;
    select.name = "Select";
    EXPECT_TRUE(picker->OnClick(&select));
    RunFadeOut();
    // The sound loses ".wav" but keeps its folder.
    EXPECT_EQ(asker->messages, (std::vector<std::string>{"Picked=sounds/click"}));
    EXPECT_TRUE(picker->replyKey.IsEmpty());
}

TEST_F(EditorFilePickerTest, NoneIsAnsweredAsTextAndSelectNoneAsNoValue)
{
    Open("gfx", "*.png", false, true);
    // "!NONE" picked as a line is answered as that very text, while the SelectNone button sends no
    // value, which the asker records as "(null)". A receiver can therefore tell the two apart.
    Select("!NONE");
    picker->Choose();
    RunFadeOut();
    Open("gfx", "*.png", false, true);
    UIComp none;
    none.name = "SelectNone";
    picker->OnClick(&none);
    RunFadeOut();
    EXPECT_EQ(asker->messages, (std::vector<std::string>{"Picked=!NONE", "Picked=(null)"}));
    // The option lasts for one opening and is off again once the picker has answered.
    EXPECT_FALSE(picker->enableSelectNone);
}

TEST_F(EditorFilePickerTest, CancellingAnswersNothing)
{
    for (const char* name : {"Cancel", "fader", ""})
    {
        SCOPED_TRACE(name);
        Open("gfx", "*.png", false, true);
        // A line is selected before each cancel, so an answer would be possible and its absence
        // means something.
        Select("gfx/a.png");
        if (name[0] != 0)
        {
            UIComp comp;
            comp.name = name;
            picker->OnClick(&comp);
        }
        else
        {
            picker->OnBackAction();
        }
        RunFadeOut();
    }
    EXPECT_TRUE(asker->messages.empty());
}

TEST_F(EditorFilePickerTest, ASecondPressOnTheSameLineSoonAfterChoosesIt)
{
    EditorDoublePress press;
    // The first press only sets the starting point. The second comes 0.2 later, 3 and 4 units away
    // on the same line, and counts as a double press.
    EXPECT_FALSE(press.Press(100, 100, 2, true));
    press.Tick(0.2f);
    EXPECT_TRUE(press.Press(103, 104, 2, true));
    // Too late, too far, another line, or over another component: only a selection.
    struct Case
    {
        float wait, x, y;
        int line;
        bool overList;
    };
    // Each case changes one thing against a press that would count: the wait, the distance, the
    // line, the component under the pointer, and -1 for no line. The limits themselves lie between
    // the values tried: a wait of 0.2 passes and 0.6 fails, an offset of 3 and 4 passes and 10
    // fails.
    for (Case c :
         {Case{0.6f, 100, 100, 2, true}, Case{0.1f, 110, 100, 2, true}, Case{0.1f, 100, 100, 3, true},
          Case{0.1f, 100, 100, 2, false}, Case{0.1f, 100, 100, -1, true}})
    {
        press.Press(100, 100, 2, true);
        press.Tick(c.wait);
        EXPECT_FALSE(press.Press(c.x, c.y, c.line, c.overList));
    }
}
} // namespace

// Save As on a desktop without a dialog program: the picker names a file in the documents folder. Its box
// starts with the suggested file's name, spaces kept, and Select answers that name inside the folder (a typed
// scheme path as it stands).
TEST_F(EditorFilePickerTest, SaveAsWithoutADialogNamesAFileInTheDocumentsFolder)
{
    // This is a reference to the shared requests, so the replaced callExtension stays in force
    // until the reset at the end. Returning null from it is how the test plays a desktop without a
    // dialog.
    ContentEditorRequests& requests = ContentEditors_Requests();
    requests.callExtension = [](const char*, const char*) -> const char* { return nullptr; };
    struct Case
    {
        // Null leaves the suggested name in the box untouched.
        const char* typed;
        const char* answer;
    } cases[] = {{nullptr, "docs://dagon.xml"},
                 {"mine.xml", "docs://mine.xml"},
                 {"docs://Emberline Mods/m/a.xml", "docs://Emberline Mods/m/a.xml"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        // Null means there is no path yet. It arrives later as a "SaveTo" message, once the picker
        // has closed.
        EXPECT_EQ(ContentEditor_AskSavePath("Actor (*.xml)", "SaveTo", "*.xml", "actors/monsters/dagon.xml"),
                  nullptr);
        Manager().Update(0.0f);
        Manager().Update(1.0f);
        ASSERT_EQ(Manager().GetTopScreen(), picker);
        // Only the file name is suggested; the folders "actors/monsters" are dropped.
        EXPECT_EQ(std::string(ScreenManager::GetCompText(picker->GetComp("Filter")).CStr()), "dagon.xml");
        // The documents folder's root keeps its slashes (as "docs:/" it is no valid path to list).
        EXPECT_STREQ(ScreenManager::GetCompText(picker->GetComp("SearchFolder")).CStr(), "docs:// / *.xml");
        if (c.typed != nullptr)
        {
            ScreenManager::SetCompText(picker->GetComp("Filter"), "%s", c.typed);
        }
        // The picker must read the box before the Select button and Choose reflect what was typed.
        picker->Update(0.016f);
        EXPECT_TRUE(picker->GetComp("Select")->active);
        // The test selects no line: while naming, the text in the box is what gets chosen. The
        // answer keeps its ".xml".
        EXPECT_TRUE(picker->Choose());
        RunFadeOut();
    }
    EXPECT_EQ(asker->messages, (std::vector<std::string>{"SaveTo=docs://dagon.xml", "SaveTo=docs://mine.xml",
                                                         "SaveTo=docs://Emberline Mods/m/a.xml"}));
    // An emptied box chooses nothing; the next plain open is a plain picker again.
    ContentEditor_AskSavePath("Actor (*.xml)", "SaveTo", "*.xml", "a.xml");
    Manager().Update(0.0f);
    Manager().Update(1.0f);
    ScreenManager::SetCompText(picker->GetComp("Filter"), "%s", "");
    picker->Update(0.016f);
    // The button is inactive and Choose refuses as well, so an empty name cannot get through by
    // either route.
    EXPECT_FALSE(picker->GetComp("Select")->active);
    EXPECT_FALSE(picker->Choose());
    picker->OnBackAction();
    RunFadeOut();
    Open("stages", "*.xml", false, false);
    // Naming must end with the opening that asked for it, or this picker would answer its filter
    // text instead of a listed file.
    EXPECT_FALSE(picker->naming);
    // Undoes the callExtension set above, which would otherwise remain in the shared requests.
    ContentEditors_ResetRequests();
}
