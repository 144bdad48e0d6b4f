// The actor type editor and the new type screen on real actor types: fields applied from the edit boxes,
// flag check boxes, the unsaved-changes test by bytes and its questions, save, save as, reload, and new types
// made from a model name and a template with their name checks.
#include "ContentEditorsTestSupport.h"
#include "actors/types/ActorFlags.h"
#include "cv/File.h"
#include "editors/EditorCommon.h"
#include "ui/UICompCheckbox.h"

using namespace edtest;

namespace
{
class ActorTypeEditorTest : public ContentEditorsFixture
{
  protected:
    void SetUp() override
    {
        ContentEditorsFixture::SetUp();
        Attach(editor);
        for (const char* name :
             {"ActorName", "Actor_turn_speed", "Actor_mass", "Actor_initial_scale", "Actor_tags"})
        {
            Add(editor, name, UICOMP_EDITBOX);
        }
        Add(editor, "ActorFlag_PROJECTILE", UICOMP_CHECKBOX);
        Add(editor, "Preview", UICOMP_RECTANGLE, 400, 300, 200, 100);
    }
    void TearDown() override
    {
        editor.preview.Release();
        ContentEditorsFixture::TearDown();
    }
    // The editor on a copy of the type that saving may overwrite.
    ActorType* Open(const char* name)
    {
        ActorType* type = LoadCopy(name);
        editor.actor_type = type;
        editor.OnEnter();
        Requests().clear();
        return type;
    }
    void Click(Screen& screen, const char* name, int type = UICOMP_BUTTON)
    {
        UIComp* comp = screen.GetComp(name);
        if (comp == nullptr)
        {
            comp = Add(screen, name, type);
        }
        screen.OnClick(comp);
    }

    ScreenActorTypeEditor editor;
};
} // namespace

TEST_F(ActorTypeEditorTest, FieldsApplyTheirTextAndTheDefaultsOfEmptyBoxes)
{
    ActorType* type = Open("actors/test/big-spider.xml");
    EXPECT_EQ(Text(editor.GetComp("Actor_mass")), "150");
    struct Case
    {
        const char* text; // null: the box holds no text
        float turnSpeed;
    };
    for (Case c : {Case{"2.5", 2.5f}, Case{nullptr, 10.0f}, Case{"", 0.0f}, Case{"fast", 0.0f}})
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "no text");
        Type(editor.GetComp("Actor_turn_speed"), c.text);
        editor.ApplyFields();
        EXPECT_FLOAT_EQ(type->properties.turnSpeed, c.turnSpeed);
    }
    for (const char* scale : {"0", "-2"})
    {
        Type(editor.GetComp("Actor_initial_scale"), scale);
        editor.ApplyFields();
        EXPECT_FLOAT_EQ(type->properties.initialScale, 1.0f);
    }
    // Typing tints a box; any press applies every field and whitens them all.
    UIComp* mass = editor.GetComp("Actor_mass");
    editor.OnEditboxInput(mass, 'x');
    EXPECT_TRUE(Editor_IsEditboxMarkedEdited(mass));
    Type(mass, "300");
    cv_event_t press{};
    press.type = CV_EVENT_POINTER_PRESSED;
    editor.OnInputEvent(&press);
    EXPECT_FLOAT_EQ(type->properties.mass, 300.0f);
    EXPECT_FALSE(Editor_IsEditboxMarkedEdited(mass));
    Type(editor.GetComp("ActorName"), "Spider Queen");
    Type(editor.GetComp("Actor_tags"), "MONSTER,BOSS_TEST");
    editor.OnEditboxInput(editor.GetComp("ActorName"), 13);
    EXPECT_STREQ(type->displayName.CStr(), "Spider Queen");
    EXPECT_TRUE(type->tags.TestByName("BOSS_TEST"));
    EXPECT_FALSE(type->tags.TestByName("SPIDER_TEST"));
}

TEST_F(ActorTypeEditorTest, AFlagBoxTogglesItsOwnBitOnly)
{
    ActorType* type = Open("actors/test/big-spider.xml");
    // One box per flag bit, made at run time and never saved, ticked from the type's flags.
    int boxes = 0;
    for (int i = 0; i < editor.uiSet->GetNumComps(); ++i)
    {
        UIComp* comp = editor.uiSet->GetCompByIndex(i);
        if (strncmp(comp->name.CStr(), "ActorFlag_", 10) == 0)
        {
            ++boxes;
            EXPECT_FALSE(comp->save_to_ui_xml) << comp->name.CStr();
            EXPECT_EQ(comp->type, UICOMP_CHECKBOX);
        }
    }
    EXPECT_EQ(boxes, 16);
    EXPECT_TRUE(ScreenManager::IsChecked(editor.GetComp("ActorFlag_SOLID")));
    EXPECT_FALSE(ScreenManager::IsChecked(editor.GetComp("ActorFlag_STATIC")));
    uint32_t before = type->properties.flags;
    Click(editor, "ActorFlag_PROJECTILE", UICOMP_CHECKBOX);
    EXPECT_EQ(type->properties.flags, before | ACTOR_FLAG_PROJECTILE);
    Click(editor, "ActorFlag_PROJECTILE", UICOMP_CHECKBOX);
    EXPECT_EQ(type->properties.flags, before);
}

TEST_F(ActorTypeEditorTest, UnsavedChangesCountFromWhatWasOpenedAndSaveReportsItsResult)
{
    ActorType* type = Open("actors/test/crate.xml");
    // A file written by hand in another layout is not a change: edits count from what was opened.
    EXPECT_FALSE(editor.HasUnsavedChanges());
    type->properties.mass += 1.0f;
    EXPECT_TRUE(editor.HasUnsavedChanges());
    Click(editor, "SaveActorType");
    // Said once the writer answered.
    EXPECT_FALSE(HasRequest("notice Saving actor type..."));
    EXPECT_TRUE(
        HasRequest("notice Actor type 'actors/test/crate.xml' saved to 'docs://actors/test/crate.xml'."));
    EXPECT_FALSE(editor.HasUnsavedChanges());
    EXPECT_NE(ReadDocs("actors/test/crate.xml").find("Wooden Crate"), std::string::npos);

    // No changes: Back pops at once.
    Requests().clear();
    Click(editor, "Back");
    EXPECT_EQ(Requests(), std::vector<std::string>{"pop ActorTypeEditor"});

    // With changes Back asks; Cancel keeps the editor, Exit leaves unsaved, Save saves and leaves.
    type->properties.mass = 999.0f;
    Requests().clear();
    Click(editor, "Back");
    EXPECT_EQ(Requests(),
              std::vector<std::string>{"popup Unsaved changes Save,Exit,Cancel SaveUnsavedChanges"});
    Requests().clear();
    editor.OnScreenMessage("SaveUnsavedChanges", "Cancel");
    editor.OnScreenMessage("SaveUnsavedChanges", nullptr);
    EXPECT_TRUE(Requests().empty());
    editor.OnScreenMessage("SaveUnsavedChanges", "Exit");
    EXPECT_TRUE(HasRequest("pop ActorTypeEditor"));
    EXPECT_TRUE(editor.HasUnsavedChanges());
    editor.OnScreenMessage("SaveUnsavedChanges", "Save");
    EXPECT_FALSE(editor.HasUnsavedChanges());

    // Selecting another type asks the same way; "Don't Save Yet" goes on to the picker.
    type->properties.mass = 5.0f;
    Requests().clear();
    Click(editor, "SelectActorType");
    EXPECT_EQ(Requests(),
              std::vector<std::string>{
                  "popup Unsaved changes Save,Don't Save Yet,Cancel SaveUnsavedChangesAndSelectActorType"});
    Requests().clear();
    editor.OnScreenMessage("SaveUnsavedChangesAndSelectActorType", "Don't Save Yet");
    EXPECT_EQ(Requests(),
              std::vector<std::string>{"file picker FilePickerLoadActorType actors *.xml recurse"});
    EXPECT_TRUE(editor.HasUnsavedChanges());
    // A type without AI or renderer cannot be saved as a whole: it reports no changes.
    ActorType* bare = ActorTypeRegistry::Global().FindOrCreate("actors/test/nothing.xml");
    editor.actor_type = bare;
    EXPECT_FALSE(editor.HasUnsavedChanges());
}

TEST_F(ActorTypeEditorTest, PickingATypeLoadsItAndReloadReadsTheFileAgain)
{
    ActorType* crate = Open("actors/test/crate.xml");
    editor.OnScreenMessage("FilePickerLoadActorType", nullptr);
    EXPECT_EQ(editor.actor_type, crate);
    CopyToDocs("actors/test/big-spider.xml");
    editor.OnScreenMessage("FilePickerLoadActorType", "actors/test/big-spider.xml");
    ASSERT_NE(editor.actor_type, nullptr);
    EXPECT_STREQ(editor.actor_type->GetName(), "actors/test/big-spider.xml");
    EXPECT_EQ(editor.preview.actor_type, editor.actor_type);
    editor.actor_type->properties.mass = 1.0f;
    Click(editor, "ReloadActorType");
    EXPECT_FLOAT_EQ(editor.actor_type->properties.mass, 150.0f);
    EXPECT_NE(editor.preview.stage, nullptr);
}

TEST_F(ActorTypeEditorTest, SaveAsWritesACopyAndEditsItWhenItLiesUnderASearchPath)
{
    ActorType* crate = Open("actors/test/crate.xml");
    // Cancelled: nothing written.
    Click(editor, "SaveActorTypeAs");
    EXPECT_TRUE(HasRequest("extension SaveFileDialog Actor (*.xml)"));
    EXPECT_EQ(editor.actor_type, crate);
    EXPECT_EQ(ReadDocs("actors/test/crate-copy.xml"), "");

    DialogAnswer() = "docs://actors/test/crate-copy";
    Click(editor, "SaveActorTypeAs");
    EXPECT_NE(ReadDocs("actors/test/crate-copy.xml").find("<root>"), std::string::npos);
    ASSERT_NE(editor.actor_type, crate);
    EXPECT_STREQ(editor.actor_type->GetName(), "actors/test/crate-copy.xml");
    // The copy shows the name its file holds (a name only shown would be gone at the next start).
    EXPECT_STREQ(editor.actor_type->displayName.CStr(), "Wooden Crate");
    EXPECT_STREQ(crate->GetName(), "actors/test/crate.xml");

    // Outside every search path: saved, but the old type stays the edited one.
    ActorType* copy = editor.actor_type;
    DialogAnswer() = "user://elsewhere-copy.xml";
    Click(editor, "SaveActorTypeAs");
    EXPECT_EQ(editor.actor_type, copy);
    std::ifstream saved(CV_ConvertStaticPathToNativeOSPath("user://elsewhere-copy.xml").CStr());
    EXPECT_TRUE(saved.good());
}

TEST_F(ActorTypeEditorTest, LeavingHandsTheStageEditorItsStageBack)
{
    Open("actors/test/crate.xml");
    editor.OnLeave();
    EXPECT_FALSE(HasRequest("message StageEditor SetStageFromTopUndoState=(null)"));
    editor.OnEnter();
    stageEditorInStack = true;
    editor.OnLeave();
    EXPECT_TRUE(HasRequest("message StageEditor SetStageFromTopUndoState=(null)"));
    EXPECT_EQ(editor.preview.stage, nullptr);
}

TEST_F(ActorTypeEditorTest, SubEditorsGetTheTypeByName)
{
    ActorType* type = Open("actors/test/crate.xml");
    Click(editor, "Animations");
    EXPECT_EQ(Requests(), (std::vector<std::string>{
                              "message ActorTypeAnimations SetActorType=actors/test/crate.xml",
                              "object ActorTypeAnimations SetAnimationSet", "push ActorTypeAnimations 0"}));
    Requests().clear();
    // A type without custom values gets an empty store to edit.
    delete type->properties.customKeyValues;
    type->properties.customKeyValues = nullptr;
    Click(editor, "ActorEditCustomKeyValues");
    EXPECT_NE(type->properties.customKeyValues, nullptr);
    EXPECT_TRUE(HasRequest("push KeyValueStoreEditor 0"));
    editor.OnScreenMessage("SelectedPhysicsMaterial", "no-such-material");
    EXPECT_EQ(type->properties.physicsMaterial, nullptr);
    editor.OnScreenMessage("SelectedFriendGroup", "ENEMIES");
    ASSERT_NE(type->properties.friendGroup.group, nullptr);
    editor.OnScreenMessage("SelectedFriendGroup", "no-such-group");
    EXPECT_EQ(type->properties.friendGroup.group, nullptr);
}

// ---------------------------------------------------------------------------------------------------------

namespace
{
class AddActorTypeTest : public ContentEditorsFixture
{
  protected:
    void SetUp() override
    {
        ContentEditorsFixture::SetUp();
        Attach(screen);
        name = Add(screen, "Name", UICOMP_EDITBOX);
        screen.OnEnter();
    }
    ScreenAddActorType screen;
    UIComp* name = nullptr;
};
} // namespace

TEST_F(AddActorTypeTest, AModelProposesTheTypeName)
{
    EXPECT_STREQ(ScreenAddActorType::NameForModel("models/props/barrel.model").CStr(),
                 "actors/props/barrel.xml");
    EXPECT_EQ(Text(name), "actors/new.xml");
    struct Case
    {
        const char* name;
        bool valid;
    };
    for (Case c :
         {Case{"actors/new.xml", true}, Case{"", false}, Case{"actors/", false}, Case{"actors/.xml", false},
          Case{"actors/new.txt", false}, Case{"../outside.xml", false}, Case{"actors/../../x.xml", false},
          Case{"/etc/x.xml", false}, Case{"res://actors/x.xml", false}, Case{"actors\\x.xml", false},
          Case{"actors/foo.xml.bar", false}, Case{"actors/foo.xml.bar.xml", false},
          Case{"actors/foo.xml.xml", false}, Case{"actors/foo.xml/bar.xml", false},
          Case{"actors/my.xmlish.xml", true}, Case{"actors/v1.2/crab.xml", true}})
    {
        EXPECT_EQ(ScreenAddActorType::IsValidTypeName(c.name), c.valid) << c.name;
    }
}

TEST_F(AddActorTypeTest, CreateWithoutTemplateGivesTheFirstRendererAndBrainAndASolidStaticType)
{
    WriteDocs("actors/made/new-crate.xml", "");
    Type(name, "actors/made/new-crate.xml");
    ASSERT_TRUE(screen.Create());
    ActorType* made = ActorTypeRegistry::Global().Find("actors/made/new-crate.xml");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->renderer, ActorRendererRegistry::Global().GetByIndex(0));
    ASSERT_NE(made->ai, nullptr);
    EXPECT_STREQ(made->ai->name.CStr(), ActorAIRegistry::Global().GetByIndex(0)->name.CStr());
    EXPECT_NE(made->ai, ActorAIRegistry::Global().GetByIndex(0));
    EXPECT_EQ(made->properties.flags, 7u);
    EXPECT_EQ(made->GetLoadState(), (uint32_t)ACTOR_TYPE_DONE);
    EXPECT_NE(ReadDocs("actors/made/new-crate.xml").find("STATIC"), std::string::npos);
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{"message ActorTypeEditor ActorType=actors/made/new-crate.xml",
                                        "pop AddActorType"}));
}

TEST_F(AddActorTypeTest, ATakenNameIsOverwrittenFromTheTemplateOnlyOnceConfirmed)
{
    WriteDocs("actors/made/twin.xml", "");
    Type(name, "actors/made/twin.xml");
    ASSERT_TRUE(screen.Create());
    ActorType* first = ActorTypeRegistry::Global().Find("actors/made/twin.xml");
    std::string before = ReadDocs("actors/made/twin.xml");
    CopyToDocs("actors/test/big-spider.xml");
    screen.OnScreenMessage("FilePickerSelectActorTypeTemplate", "actors/test/big-spider.xml");
    ASSERT_NE(screen.template_type, nullptr);
    // The taken name asks first; Cancel, or closing the popup, changes nothing in memory or on disk.
    for (const char* answer : {"Cancel", ""})
    {
        SCOPED_TRACE(answer);
        Requests().clear();
        Type(name, "actors/made/twin.xml");
        EXPECT_FALSE(screen.Create());
        EXPECT_EQ(Requests(),
                  std::vector<std::string>{"popup Add Actor Type Overwrite,Cancel ConfirmOverwrite"});
        Requests().clear();
        screen.OnScreenMessage("ConfirmOverwrite", answer);
        EXPECT_TRUE(Requests().empty());
        EXPECT_EQ(ReadDocs("actors/made/twin.xml"), before);
        EXPECT_NE(first->properties.mass, 150.0f);
    }
    // A file of another type that the registry has not met yet is just as taken.
    WriteDocs("actors/made/hand-written.xml", "<root/>");
    Requests().clear();
    Type(name, "actors/made/hand-written.xml");
    EXPECT_FALSE(screen.Create());
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_EQ(ActorTypeRegistry::Global().Find("actors/made/hand-written.xml"), nullptr);
    EXPECT_EQ(ReadDocs("actors/made/hand-written.xml"), "<root/>");
    Type(name, "actors/made/twin.xml");
    EXPECT_FALSE(screen.Create());
    Requests().clear();
    screen.OnScreenMessage("ConfirmOverwrite", "Overwrite");
    EXPECT_EQ(Requests(), (std::vector<std::string>{"message ActorTypeEditor ActorType=actors/made/twin.xml",
                                                    "pop AddActorType"}));
    EXPECT_EQ(ActorTypeRegistry::Global().Find("actors/made/twin.xml"), first);
    EXPECT_FLOAT_EQ(first->properties.mass, 150.0f);
    EXPECT_STREQ(first->GetName(), "actors/made/twin.xml");
    // The template's custom values stay with the template.
    ASSERT_NE(first->properties.customKeyValues, nullptr);
    EXPECT_EQ(first->properties.customKeyValues->GetNumberOfKeyValues(), 0);
    std::string file = ReadDocs("actors/made/twin.xml");
    EXPECT_NE(file.find("150"), std::string::npos);
    // The "none" entry clears the template again.
    screen.OnScreenMessage("FilePickerSelectActorTypeTemplate", nullptr);
    EXPECT_EQ(screen.template_type, nullptr);
}

TEST_F(AddActorTypeTest, ABadNameMakesNothing)
{
    int before = ActorTypeRegistry::Global().GetCount();
    for (const char* bad : {"", "../../escape.xml", "actors/new.txt"})
    {
        Type(name, bad);
        EXPECT_FALSE(screen.Create()) << bad;
    }
    EXPECT_EQ(ActorTypeRegistry::Global().GetCount(), before);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(ActorTypeEditorTest, ContentFilesHaveNoSavePlaceWithoutAModOrTheEditContentSwitch)
{
    // With the content folder read-only there is no place for a content file; a path may not climb out of
    // the data folder.
    EXPECT_STREQ(Editor_ContentSavePath("actors/test/crate.xml").CStr(), "");
    EXPECT_STREQ(Editor_ContentSavePath("../outside.xml").CStr(), "");
}

// A type the game reads from the read-only content folder, with no mod applied: Save writes nothing, says why
// and offers Save As, whose answer asks for a file.
TEST_F(ActorTypeEditorTest, SaveWithNoPlaceToWriteSaysWhyAndOffersSaveAs)
{
    editor.actor_type = Load("actors/test/crate.xml");
    editor.OnEnter();
    Requests().clear();
    Click(editor, "SaveActorType");
    EXPECT_TRUE(HasRequest("notice Actor type 'actors/test/crate.xml' NOT saved."));
    EXPECT_TRUE(HasRequest(std::string("popup Not saved Save As,Cancel ") + kContentEditorNotSavedKey));
    Requests().clear();
    editor.OnScreenMessage(kContentEditorNotSavedKey, "Cancel");
    EXPECT_TRUE(Requests().empty());
    editor.OnScreenMessage(kContentEditorNotSavedKey, "Save As");
    EXPECT_TRUE(HasRequest("extension SaveFileDialog Actor (*.xml)"));
}

// The XML button opens the type's file in the file manager, and says so on screen when it cannot.
TEST_F(ActorTypeEditorTest, OpeningTheFileSaysWhenItCannot)
{
    Open("actors/test/crate.xml");
    Click(editor, "OpenActorXMLSource");
    EXPECT_TRUE(HasRequest("extension GetNativeOSPath docs://actors/test/crate.xml"));
    EXPECT_TRUE(HasRequest("popup Not opened OK (null)"));
}

// With a mod applied (its folder on the search paths, as Apply Mods leaves it, with the path's own slash) a
// content file goes into the mod under the same path; the type's Save writes it there.
TEST_F(ActorTypeEditorTest, AContentFileIsSavedIntoTheAppliedMod)
{
    CV_File_CreateDirectory("docs://Emberline Mods");
    CV_File_CreateDirectory("docs://Emberline Mods/m");
    CV_File_AddSearchPath("docs://Emberline Mods/m", true);
    EXPECT_STREQ(Editor_ContentSavePath("actors/test/crate.xml").CStr(),
                 "docs://Emberline Mods/m/actors/test/crate.xml");
    editor.actor_type = Load("actors/test/crate.xml");
    editor.OnEnter();
    Requests().clear();
    Click(editor, "SaveActorType");
    EXPECT_TRUE(HasRequest("notice Actor type 'actors/test/crate.xml' saved to "
                           "'docs://Emberline Mods/m/actors/test/crate.xml'."));
    EXPECT_NE(ReadDocs("Emberline Mods/m/actors/test/crate.xml").find("<root>"), std::string::npos);
    CV_File_RemoveSearchPath("docs://Emberline Mods/m");
}

TEST_F(ActorTypeEditorTest, TheTagsBoxAsShownAppliesBackToTheSameTags)
{
    ActorType* type = Open("actors/test/big-spider.xml");
    TagSet before = type->tags;
    // The box ends in a comma for the next tag; applying it as shown is no change.
    std::string shown = Text(editor.GetComp("Actor_tags"));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), ',');
    for (int round = 0; round < 2; ++round)
    {
        editor.ApplyFields();
        editor.Refresh();
        EXPECT_TRUE(type->tags.Equals(before)) << "round " << round;
        EXPECT_FALSE(editor.HasUnsavedChanges()) << "round " << round;
        EXPECT_EQ(Text(editor.GetComp("Actor_tags")), shown) << "round " << round;
    }
    // Empty items anywhere are no tags.
    Type(editor.GetComp("Actor_tags"), ",MONSTER,,BOSS_TEST,");
    editor.ApplyFields();
    EXPECT_TRUE(type->tags.TestByName("MONSTER"));
    EXPECT_TRUE(type->tags.TestByName("BOSS_TEST"));
    EXPECT_EQ(type->tags.Format(), "MONSTER,BOSS_TEST");
}
