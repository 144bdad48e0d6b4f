// The key-value store editor shows one row per key, adds keys of every type under fresh "new_" names,
// renames them through the name rule (never to a name another key holds), parses typed values (bad numbers
// read 0), flips booleans, takes the pickers' replies for the pending key, and removes keys.
#include <gtest/gtest.h>

#include <set>

#include "EditorScreensTestSupport.h"
#include "cv/KeyValuePath.h"
#include "cv/KeyValueStore.h"
#include "editors/EditorCommon.h"
#include "editors/ScreenKeyValueStoreEditor.h"

using namespace edtest;

namespace
{
// The first test adds these types in this order to a store that already holds one key, so type i
// lands in row i + 1: BOOLEAN in row 1, INTEGER in row 3, BITMAP in row 6, PATH in row 11. A new
// entry in the middle shifts the row numbers that test checks.
const char* const kTypes[] = {"BOOLEAN", "FLOAT", "INTEGER",    "STRING",          "STAGE_OBJECT_REFERENCE",
                              "BITMAP",  "SOUND", "ACTOR_TYPE", "PARTICLE_EFFECT", "POSITION",
                              "PATH"};

// Sounds by name: the resource is the name's own text.
std::set<std::string>& SoundNames()
{
    // A set's nodes stay put when more names go in, so the text pointers handed out as resources
    // stay valid. Being static, the names also outlive the fixture and its store.
    static std::set<std::string> names;
    return names;
}

class KeyValueStoreEditorTest : public EditorScreenFixture
{
  protected:
    // The stage and the sound hooks are set up before a test adds keys, and the asking screen is
    // shown first so that it lies beneath the editor.
    void SetUp() override
    {
        EditorScreenFixture::SetUp();
        editor = Editor<ScreenKeyValueStoreEditor>("KeyValueStoreEditor");
        ASSERT_NE(editor, nullptr);
        GiveComps(editor, {{"StageObjectName", "TEXTBOX"},
                           {"TitleGroup", "MARKER"},
                           {"TitleId", "TEXTBOX"},
                           {"TitleType", "TEXTBOX"},
                           {"TitleValue", "TEXTBOX"},
                           {"TitleDelete", "TEXTBOX"},
                           {"ValueAligner", "ALIGNER"},
                           {"Add_STAGE_OBJECT_REFERENCE", "BUTTON"},
                           {"Back", "BUTTON"}});
        // The value cells take their column from this title; the first test reads the 0.25 back
        // from a row.
        editor->GetComp("TitleValue")->position.x = 0.25f;
        // Nothing is pending at the start, so a picker's reply can only land in a key that the
        // test itself made pending.
        editor->pendingReference = nullptr;
        editor->pendingPositionOrPath = nullptr;
        editor->pendingFile = nullptr;
        ASSERT_TRUE(stage.Init(8, 6, 60, 2));
        // Zeroed first, so the hooks that are not set below stay null.
        cv_key_value_resource_hooks_t sounds = {};
        // Inserting a name twice gives the element already there, so equal names share one
        // resource pointer; a null name counts as the empty one. The cast is needed because the
        // set's text is const and the hook returns a plain pointer.
        sounds.Acquire = [](const char* name, void*) -> void*
        { return (void*)SoundNames().insert(name != nullptr ? name : "").first->c_str(); };
        sounds.GetName = [](const void* resource, void*) { return static_cast<const char*>(resource); };
        CVI_KeyValue_SetResourceHooks(KEY_VALUE_RESOURCE_SOUND, &sounds);
        asker = new ReplyScreen("ActorTypeEditorStub");
        owned.push_back(asker);
        asker->preloaded = true;
        Show(asker);
    }

    // The message comes before the screen is shown, so the editor has its store by the time its
    // rows are needed.
    void Open(KeyValueStore* target)
    {
        Manager().SendScreenObjectMessage(editor, "KeyValueStore", target);
        Show(editor);
    }

    // Returns what the editor's click handler returns. The handler goes by the component's name,
    // so a name that the layout lacks, such as "Add_FLOAT" or "value_7_value", is sent on a
    // temporary button that lives only for the call.
    bool Click(const std::string& name)
    {
        UIComp* comp = editor->GetComp(name.c_str());
        if (comp == nullptr)
        {
            UIComp named;
            named.name = name.c_str();
            named.type = UICOMP_BUTTON;
            return editor->OnClick(&named);
        }
        return editor->OnClick(comp);
    }

    // Null when the row does not exist, which the tests use to check where the rows end.
    UIComp* Cell(int row, const char* suffix)
    {
        return editor->GetComp(String::Format("value_%d_%s", row, suffix).CStr());
    }

    std::string Text(int row, const char* suffix)
    {
        return ScreenManager::GetCompText(Cell(row, suffix)).CStr();
    }

    // Changes only the box: the store keeps its old value until Commit, a lost focus or the Back
    // button. The "%s" keeps a percent sign in the text from being read as a format.
    void Type(int row, const char* suffix, const char* text)
    {
        ScreenManager::SetCompText(Cell(row, suffix), "%s", text);
    }

    void TearDown() override
    {
        // The hooks are set through a free function and not on the store, so they are taken out
        // here to keep them from later tests.
        CVI_KeyValue_SetResourceHooks(KEY_VALUE_RESOURCE_SOUND, nullptr);
        EditorScreenFixture::TearDown();
    }

    ScreenKeyValueStoreEditor* editor = nullptr;
    ReplyScreen* asker = nullptr;
    // GoogleTest makes a new fixture object for each test, so this starts empty every time.
    KeyValueStore store;
};

TEST_F(KeyValueStoreEditorTest, AnEmptyStoreShowsNoRowsAndAddButtonsAddEveryType)
{
    Open(&store);
    EXPECT_STREQ(ScreenManager::GetCompText(editor->GetComp("StageObjectName")).CStr(), "Key Values");
    EXPECT_EQ(Cell(0, "id"), nullptr);
    // Opened from a screen that is not the stage editor: no stage object references.
    EXPECT_FALSE(editor->GetComp("Add_STAGE_OBJECT_REFERENCE")->visible);

    // The counter is static and may have moved on already, so the expected names are built from
    // its present value.
    const int32_t first = ScreenKeyValueStoreEditor::newKeyCounter;
    // Takes the second name the counter would give. With the counter at 4 this key is "new_5", so
    // the first two added keys must be "new_4" and "new_6".
    store.SetInteger(String::Format("new_%d", first + 1).CStr(), 5);
    int rows = 1;
    for (const char* type : kTypes)
    {
        SCOPED_TRACE(type);
        EXPECT_TRUE(Click(std::string("Add_") + type));
        // The count goes up by one for each click, and the new key is the last in the store, at
        // index rows - 1.
        ASSERT_EQ(store.GetNumberOfKeyValues(), ++rows);
        KeyValue* added = store.GetKeyValueByIndex(rows - 1);
        EXPECT_STREQ(KeyValueTypeToString(added->GetType()), type);
        EXPECT_TRUE(added->HasFlag(KEY_VALUE_FLAG_PERSISTENT));
        ASSERT_NE(Cell(rows - 1, "id"), nullptr);
        EXPECT_EQ(Text(rows - 1, "id"), added->GetName());
        // The new key's name box has the focus, so a name can be typed at once.
        EXPECT_EQ(Manager().pointers[0].focusedComp, Cell(rows - 1, "id"));
    }
    // The counter skipped the name the store already held.
    EXPECT_STREQ(store.GetKeyValueByIndex(1)->GetName(), String::Format("new_%d", first).CStr());
    EXPECT_STREQ(store.GetKeyValueByIndex(2)->GetName(), String::Format("new_%d", first + 2).CStr());
    // Type names are shown with blanks; value cells by kind.
    EXPECT_EQ(Text(5, "type"), "STAGE OBJECT REFERENCE");
    EXPECT_EQ(Cell(1, "value")->type, UICOMP_CHECKBOX);
    EXPECT_EQ(Cell(3, "value")->type, UICOMP_EDITBOX);
    EXPECT_EQ(Cell(6, "value")->type, UICOMP_BUTTON);
    EXPECT_EQ(Text(6, "value"), "NONE - Pick...");
    EXPECT_EQ(Text(11, "value"), "0 points - Edit...");
    EXPECT_FLOAT_EQ(Cell(3, "value")->position.x, 0.25f);
    // Row cells are made while the editor runs and must not end up in the saved layout.
    EXPECT_FALSE(Cell(3, "value")->save_to_ui_xml);
    EXPECT_EQ(Text(0, "delete"), "X");
    // An unknown type adds nothing.
    EXPECT_TRUE(Click("Add_COLOUR"));
    // The click on the unknown type still counts as handled, so only the unchanged number of keys
    // shows that nothing was added.
    EXPECT_EQ(store.GetNumberOfKeyValues(), rows);
}

TEST_F(KeyValueStoreEditorTest, TypedNamesAndValuesAreCommittedByTheirRules)
{
    store.SetFloat("speed", 1.5f);
    store.SetInteger("lives", 3);
    store.SetString("title", "old");
    Open(&store);
    struct Case
    {
        const char* typed;
        const char* name;
    };
    // Leading digits and blanks are dropped from a name: "9tries" becomes "tries" and "a b"
    // becomes "ab". With "12" nothing is left, and the name falls back to "NewKey". The last case
    // leaves row 0 named "fast_one" for the clash below.
    for (Case c :
         {Case{"9tries", "tries"}, Case{"12", "NewKey"}, Case{"a b", "ab"}, Case{"fast_one", "fast_one"}})
    {
        SCOPED_TRACE(c.typed);
        Type(0, "id", c.typed);
        editor->Commit();
        EXPECT_STREQ(store.GetKeyValueByIndex(0)->GetName(), c.name);
    }
    // A cleared name becomes "id_" and a number, also written back into the box.
    Type(1, "id", "");
    editor->Commit();
    std::string made = store.GetKeyValueByIndex(1)->GetName();
    // Searching backwards from position 0 can only match at the start, so this checks the prefix;
    // the number after it is left open.
    EXPECT_EQ(made.rfind("id_", 0), 0u);
    EXPECT_EQ(Text(1, "id"), made);
    // A name another key holds is refused: the key and its box keep the old name, and the console says so.
    // Typed again unchanged, a key's own name is no clash.
    for (const char* taken : {"fast_one", " fast_one"})
    {
        SCOPED_TRACE(taken);
        // Emptied on each pass, so exactly one line must come from this commit.
        GetEmberlineCore().GetConsole().Clear();
        Type(1, "id", taken);
        editor->Commit();
        EXPECT_STREQ(store.GetKeyValueByIndex(1)->GetName(), made.c_str());
        EXPECT_EQ(Text(1, "id"), made);
        ASSERT_EQ(GetEmberlineCore().GetConsole().GetLineCount(), 1);
        // The message quotes the name without the blank typed in the second pass: the name is
        // cleaned first and compared afterwards.
        EXPECT_EQ(std::string(GetEmberlineCore().GetConsole().GetLineText(0).CStr()),
                  "Key name 'fast_one' is already used; the key keeps the name '" + made + "'.");
    }
    GetEmberlineCore().GetConsole().Clear();
    Type(0, "id", "fast_one");
    editor->Commit();
    EXPECT_STREQ(store.GetKeyValueByIndex(0)->GetName(), "fast_one");
    EXPECT_EQ(GetEmberlineCore().GetConsole().GetLineCount(), 0);

    struct ValueCase
    {
        int row;
        const char* typed;
        const char* stored;
    };
    // Text with no leading number reads 0, and an integer is cut at the point and not rounded, so
    // "12.7" gives 12. "abc" follows "2.25" in the same row, so a bad number has to replace the
    // stored value and not just be ignored.
    for (ValueCase c :
         {ValueCase{0, "2.25", "2.25"}, ValueCase{0, "abc", "0"}, ValueCase{0, "", "0"},
          ValueCase{1, "12.7", "12"}, ValueCase{1, "x5", "0"}, ValueCase{2, "new text", "new text"}})
    {
        SCOPED_TRACE(c.typed);
        Type(c.row, "value", c.typed);
        editor->Commit();
        EXPECT_STREQ(store.GetKeyValueByIndex(c.row)->GetValueAsString().CStr(), c.stored);
    }
}

TEST_F(KeyValueStoreEditorTest, EditedBoxesTurnGreenUntilApplied)
{
    store.SetFloat("speed", 1.5f);
    Open(&store);
    // The input event marks the box as edited; the text itself is put in by Type below.
    editor->OnEditboxInput(Cell(0, "value"), '7');
    EXPECT_TRUE(Editor_IsEditboxMarkedEdited(Cell(0, "value")));
    Type(0, "value", "7");
    // Losing the focus commits the box just as Commit does, and takes the mark away.
    editor->OnFocusLost(&Manager().pointers[0], Cell(0, "value"));
    EXPECT_FALSE(Editor_IsEditboxMarkedEdited(Cell(0, "value")));
    EXPECT_FLOAT_EQ(store.GetFloat("speed", 0.0f), 7.0f);
}

TEST_F(KeyValueStoreEditorTest, BackKeepsTypedTextAndEscapeDropsIt)
{
    store.SetString("title", "old");
    Open(&store);
    Type(0, "value", "typed");
    editor->OnBackAction();
    RunFadeOut();
    // Checked after the fade, so a commit made while the screen leaves would show up as well.
    EXPECT_STREQ(store.GetString("title", ""), "old");
    Open(&store);
    Type(0, "value", "typed");
    Click("Back");
    RunFadeOut();
    EXPECT_STREQ(store.GetString("title", ""), "typed");
}

TEST_F(KeyValueStoreEditorTest, BooleansFlipAndRowsAreDeleted)
{
    store.SetBoolean("on", false);
    store.SetString("keep", "x");
    Open(&store);
    EXPECT_TRUE(Click("value_0_value"));
    EXPECT_TRUE(store.GetBoolean("on", false));
    EXPECT_EQ(Text(0, "value"), "true");
    // A row index outside the store and a marker's own name do nothing.
    Click("value_7_value");
    Click("value_-1_value");
    // Twenty digits are more than a 64-bit integer holds, so this index cannot be read as a number
    // that fits.
    Click("value_99999999999999999999_value");
    Click("value_0");
    // A single one of these names taken for row 0 would have flipped the value back to false.
    EXPECT_TRUE(store.GetBoolean("on", false));
    Click("value_0_delete");
    ASSERT_EQ(store.GetNumberOfKeyValues(), 1);
    // The rows close up after the removal: "keep" moves from index 1 to 0, and row 1 is gone.
    EXPECT_STREQ(store.GetKeyValueByIndex(0)->GetName(), "keep");
    EXPECT_EQ(Cell(1, "id"), nullptr);
}

TEST_F(KeyValueStoreEditorTest, PickerRepliesLandInThePendingKeyOnly)
{
    StageObject* marker = stage.CreateMarker(Vector3{10, 10, 0}, 20.0f);
    ASSERT_NE(marker, nullptr);
    // Rows follow the order of adding: target is 0, spot 1, route 2 and noise 3.
    store.Add("target", KEY_VALUE_TYPE_STAGE_OBJECT_REFERENCE, "");
    store.Add("spot", KEY_VALUE_TYPE_POSITION, "");
    store.Add("route", KEY_VALUE_TYPE_PATH, "");
    store.Add("noise", KEY_VALUE_TYPE_SOUND, "");
    Open(&store);

    // Replies that nobody waits for change nothing.
    editor->OnScreenMessage("SetKeyValuePosition", "1,2,3");
    editor->OnScreenMessage("SelectedValue", "sounds/boom.ogg");
    // A position added with an empty value reads as the origin, and the reply above has not
    // changed it.
    EXPECT_STREQ(store.GetKeyValue("spot")->GetValueAsString().CStr(), "0,0,0");

    Click("value_0_value");
    EXPECT_EQ(editor->pendingReference, store.GetKeyValue("target"));
    // The picker answers with the object's handle as decimal text, and the editor finds the object
    // from it.
    editor->OnScreenMessage("SelectStageObjectReference",
                            String::Format("%d", (int)marker->GetHandle()).CStr());
    EXPECT_EQ(static_cast<KeyValueStageObjectReference*>(store.GetKeyValue("target"))->GetStageObject(),
              marker);
    EXPECT_EQ(Text(0, "value"), String::Format("#%d MARKER", (int)marker->GetHandle()).CStr());
    // The object gone, the reference shows that it is empty.
    stage.DeleteStageObject(marker);
    // The cell's text is written when the rows are built, so they are rebuilt to show that the
    // object is gone.
    editor->RebuildRows();
    EXPECT_EQ(Text(0, "value"), "NONE - Pick...");

    // Set directly and not by a click on the cell, so that only the handling of the reply is
    // tested.
    editor->pendingPositionOrPath = store.GetKeyValue("spot");
    editor->OnScreenMessage("SetKeyValuePosition", "60,120,0");
    EXPECT_EQ(Text(1, "value"), "60,120,0");
    editor->pendingPositionOrPath = store.GetKeyValue("route");
    editor->OnScreenMessage("EditKeyValuePath", "0,0,0;60,0,0;60,60,0");
    // Points are parted by semicolons, so the reply above holds three.
    EXPECT_EQ(Text(2, "value"), "3 points - Edit...");

    // A sound is kept without its extension; the file key is pending once.
    ResetStack();
    // Shown without a new store message: the editor still holds the store from Open.
    Show(editor);
    Click("value_3_value");
    EXPECT_EQ(editor->pendingFile, store.GetKeyValue("noise"));
    editor->OnScreenMessage("SelectedValue", "sounds/boom.ogg");
    EXPECT_EQ(editor->pendingFile, nullptr);
    EXPECT_STREQ(store.GetKeyValue("noise")->GetValueAsString().CStr(), "sounds/boom");
}

TEST_F(KeyValueStoreEditorTest, StageObjectReferencesAreAddedOnlyFromTheStageEditor)
{
    ResetStack();
    ReplyScreen* stageEditor = new ReplyScreen("StageEditorStub");
    owned.push_back(stageEditor);
    stageEditor->preloaded = true;
    Show(stageEditor);
    Open(&store);
    EXPECT_TRUE(editor->GetComp("Add_STAGE_OBJECT_REFERENCE")->visible);
}

TEST_F(KeyValueStoreEditorTest, AStageObjectsStoreIsTitledWithTheObject)
{
    StageObject* marker = stage.CreateMarker(Vector3{10, 10, 0}, 20.0f);
    marker->SetName("gate");
    marker->keyValues.SetInteger("hp", 4);
    Manager().SendScreenObjectMessage(editor, "StageObject", marker);
    // The editor points at the object's own store and not at a copy, so edits reach the object
    // directly.
    EXPECT_EQ(editor->store, &marker->keyValues);
    Show(editor);
    EXPECT_STREQ(ScreenManager::GetCompText(editor->GetComp("StageObjectName")).CStr(),
                 String::Format("MARKER #%d gate Key Values", (int)marker->GetHandle()).CStr());
    EXPECT_EQ(Text(0, "id"), "hp");
    // Another key changes nothing.
    Manager().SendScreenObjectMessage(editor, "Something", &store);
    EXPECT_EQ(editor->store, &marker->keyValues);
}

TEST_F(KeyValueStoreEditorTest, TabCompletesTheFirstUsedNameThatContainsTheText)
{
    store.SetFloat("x", 1.0f);
    Open(&store);
    // Gives the list of used float names two that contain "speed".
    KeyValueFloat probe("probe");
    probe.SetName("walk_speed");
    probe.SetName("run_speed");
    // The list belongs to the key class and not to this store, so other tests' names may come
    // first. The expected name is therefore searched for in the list's order and not written down.
    const Array<String>& used = KeyValue::GetUsedKeyNames(KEY_VALUE_TYPE_FLOAT);
    std::string expected;
    for (const String& name : used)
    {
        if (strstr(name.CStr(), "speed") != nullptr)
        {
            expected = name.CStr();
            break;
        }
    }
    // The Tab key goes to the focused box, so the name box needs the focus first.
    Manager().FocusComp(Cell(0, "id"));
    Type(0, "id", "speed");
    cv_event_t tab = KeyEvent(CV_EVENT_KEY_DOWN, 9);
    editor->OnInputEvent(&tab);
    if (!expected.empty())
    {
        EXPECT_EQ(Text(0, "id"), expected);
    }
    // No used name contains this text, so Tab must leave the box as it is.
    Type(0, "id", "qqqq");
    editor->OnInputEvent(&tab);
    EXPECT_EQ(Text(0, "id"), "qqqq");
}
} // namespace
