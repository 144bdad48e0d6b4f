// The particle effect editor and its parameter panel: choosing an effect, its detail levels and component
// list, adding, duplicating and removing components, saving and reading back, and the panel's rows per
// parameter kind with their values going to and from the selected component.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "EffectEditorsTestSupport.h"
#include "cv/File.h"
#include "cv/State.h"
#include "ui/UICompDropDownList.h"
#include "ui/UICompListbox.h"

using namespace edtest;

namespace
{
// One DEFAULT level and two components of different classes, so MEDIUM and LOW start absent and
// class-dependent rows can be compared. The values matter to the tests: two bitmaps give the
// shortened list label, "2;3" is a true range, "5;5" a range with equal ends, and move_speed is
// left out of the MODEL node.
const char* const kEffect =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"DEFAULT\">\n"
    " <node class=\"BITMAP\" bitmaps=\"fx/a.png;fx/b.png\" move_speed=\"2;3\" />\n"
    " <node class=\"MODEL\" models=\"models/rock.model\" line_length=\"5;5\" />\n"
    "</array>\n</root>\n";

// The tests act on the editor through its own handlers (OnScreenMessage, OnClick, OnEditboxInput)
// and then compare two sides: the parameters in edited_effect and the text or state of the
// controls. A row's control and its parameter can differ until the panel is applied, so many tests
// check both.
class ParticleEffectEditorTest : public EffectEditorsFixture
{
  protected:
    void SetUp() override
    {
        EffectEditorsFixture::SetUp();
        editor = Editor<ScreenParticleEffectEditor>("ParticleEffectEditor");
        ASSERT_NE(editor, nullptr);
        // These are the controls the editor looks up by name. The types count as well as the
        // names, because the helpers below cast the list and the drop-down without a check.
        GiveComps(editor, {{"EffectFilename", "TEXTBOX"},
                           {"EffectPanel", "RECTANGLE"},
                           {"EffectSaved", "TEXTBOX"},
                           {"DetailLevel", "DROPDOWNLIST"},
                           {"RemoveDetailLevel", "BUTTON"},
                           {"EffectComponents", "LISTBOX"},
                           {"SaveEffect", "BUTTON"},
                           {"SaveEffectAs", "BUTTON"},
                           {"NewEffect", "BUTTON"},
                           {"AddComponent", "BUTTON"},
                           {"DuplicateComponent", "BUTTON"},
                           {"RemoveComponent", "BUTTON"},
                           {"setting_aligner", "ALIGNER"},
                           {"FilterParameters", "EDITBOX"},
                           {"Tooltip", "TEXTBOX"}});
        // The spare component is what selected_component points to while no effect is open, so it
        // has to exist before the selection is reset to it. It is made only when the editor has
        // none.
        if (editor->spare_component == nullptr)
        {
            editor->spare_component = new ParticleEffectComponent();
        }
        editor->edited_effect = nullptr;
        editor->selected_component = editor->spare_component;
        editor->detail_level = 0;
        // Written anew for each test, since some tests save over this name. It has to be there
        // before Open selects the effect.
        WriteDocs("effects/spark.xml", kEffect);
        Show(editor);
    }

    // Rows exist only once the panel has been built, so a test that uses Row calls this first.
    // Building comes after the effect is chosen, so the rows have a selected component to show.
    void Open(const char* name = "effects/spark.xml")
    {
        editor->OnScreenMessage("SelectEffect", name);
        editor->BuildParameterPanel();
    }
    // The cast is unchecked: "EffectComponents" must stay a LISTBOX in SetUp.
    UICompListbox* Components() { return static_cast<UICompListbox*>(editor->GetComp("EffectComponents")); }
    UICompDropDownList* Levels() { return static_cast<UICompDropDownList*>(editor->GetComp("DetailLevel")); }
    std::vector<std::string> Lines(UICompListbox* list)
    {
        std::vector<std::string> lines;
        for (const UIListboxLine& line : list->lines)
        {
            // A line may have no text, and making a std::string from a null pointer is undefined,
            // so null is read as an empty string.
            lines.push_back(line.text != nullptr ? line.text : "");
        }
        return lines;
    }
    // The index in the result is the detail level: 0 DEFAULT, 1 MEDIUM, 2 LOW. A level the effect
    // lacks still has its line, worded "Add MEDIUM" or "Add LOW", so there are three lines either
    // way.
    std::vector<std::string> LevelLines()
    {
        std::vector<std::string> lines;
        for (int i = 0; i < Levels()->GetLineCount(); ++i)
        {
            lines.push_back(Levels()->GetLine(i)->text.CStr());
        }
        return lines;
    }
    // Calls the handler directly, with no mouse position or visibility involved, so a hidden
    // button can be clicked too.
    void Click(const char* name) { editor->OnClick(editor->GetComp(name)); }
    // Setting the line alone tells the editor nothing. The click that follows makes it take up the
    // selection, so the line must be set first.
    void SelectComponent(int line)
    {
        Components()->selectedLine = line;
        Click("EffectComponents");
    }
    // Takes a level from 0 to 2. This is more than a view change: picking a line that reads "Add
    // ..." creates that level.
    void SelectLevel(int line)
    {
        Levels()->SetSelectedLineIndex(line);
        Click("DetailLevel");
    }
    // Joins the two parts into a control name, so "VALUE_" and "move_speed" give
    // "VALUE_move_speed". Null means the row has no such control, which some tests expect.
    UIComp* Row(const char* prefix, const char* parameter)
    {
        return editor->GetComp((std::string(prefix) + parameter).c_str());
    }
    // Every set parameter of every component of every level, as text.
    static std::string Describe(ParticleEffect* effect)
    {
        std::string text;
        for (int level = 0; level < 3; ++level)
        {
            ParticleComponentList* list = effect->lists[level];
            // A null list is a level the effect does not have. It leaves no "[n]" mark, so a
            // missing level and an empty one give different texts.
            if (list == nullptr)
            {
                continue;
            }
            text += "[" + std::to_string(level) + "]";
            for (ParticleEffectComponent* c : *list)
            {
                text += " {";
                for (ParticleEffectParameter* p : c->parameters)
                {
                    // Unset parameters are left out here just as saving leaves them out of the
                    // file, so an effect in memory and one read back can be compared.
                    if (p->is_set)
                    {
                        text += std::string(" ") + p->name + "=" + p->ToString().CStr();
                    }
                }
                text += " }";
            }
        }
        return text;
    }

    ScreenParticleEffectEditor* editor = nullptr;
};
} // namespace

TEST_F(ParticleEffectEditorTest, ChoosingAnEffectListsItsLevelsAndComponents)
{
    Open();
    ASSERT_NE(editor->edited_effect, nullptr);
    EXPECT_EQ(LevelLines(), (std::vector<std::string>{"DEFAULT", "Add MEDIUM", "Add LOW"}));
    EXPECT_FALSE(editor->GetComp("RemoveDetailLevel")->visible);
    // A label is the index, the class and the first file without its folder, with " ..." when more
    // files follow: "fx/a.png;fx/b.png" becomes "a.png ...", while the single "models/rock.model"
    // becomes "rock.model".
    EXPECT_EQ(Lines(Components()),
              (std::vector<std::string>{"#0: BITMAP a.png ...", "#1: MODEL rock.model"}));
    EXPECT_EQ(editor->selected_component, (*editor->edited_effect->lists[0])[0]);
    // The std::string on one side makes the comparison go by text. Two char pointers would be
    // compared by address.
    EXPECT_EQ(ScreenManager::GetCompText(editor->GetComp("EffectFilename")).CStr(),
              std::string("effects/spark.xml"));
    EXPECT_TRUE(editor->GetComp("SaveEffect")->visible);

    // A selection change the drop-down reports is a click on it.
    Levels()->SetSelectedLineIndex(2);
    editor->OnDropDownListSelectionChanged(Levels(), 0);
    EXPECT_EQ(editor->detail_level, 2);
    // LOW is created while MEDIUM stays absent, so code that walks the levels must allow for a
    // null list between two filled ones.
    EXPECT_NE(editor->edited_effect->lists[2], nullptr);
    EXPECT_EQ(LevelLines(), (std::vector<std::string>{"DEFAULT", "Add MEDIUM", "LOW"}));
    EXPECT_EQ(Levels()->GetSelectedLineIndex(), 2);
}

TEST_F(ParticleEffectEditorTest, AddingALevelCopiesTheSavedDefaultComponentsAndADerivedLevelIsReplaced)
{
    Open();
    ParticleEffect* effect = editor->edited_effect;
    // An unsaved change to DEFAULT is not copied.
    (*effect->lists[0])[0]->moveSpeed->Parse("9;9");
    SelectLevel(1);
    ASSERT_NE(effect->lists[1], nullptr);
    EXPECT_EQ(LevelLines()[1], "MEDIUM");
    EXPECT_EQ(editor->detail_level, 1);
    EXPECT_TRUE(editor->GetComp("RemoveDetailLevel")->visible);
    ASSERT_EQ(effect->lists[1]->Count(), 2);
    // The copy has the file's "2;3" and not the "9;9" set in memory above, so a DEFAULT change has
    // to be saved before a new level can pick it up.
    EXPECT_EQ((*effect->lists[1])[0]->moveSpeed->ToString().CStr(), std::string("2;3"));

    // LOW made for playback carries the generated mark; selecting it makes fresh copies.
    effect->DeriveDetailLevel(2);
    // Guards the check that follows: without a marked component to begin with, finding the mark
    // gone after the selection would prove nothing.
    ASSERT_TRUE((*effect->lists[2])[0]->is_derived);
    SelectLevel(2);
    ASSERT_NE(effect->lists[2], nullptr);
    EXPECT_FALSE((*effect->lists[2])[0]->is_derived);
    EXPECT_EQ(LevelLines(), (std::vector<std::string>{"DEFAULT", "MEDIUM", "LOW"}));

    Click("RemoveDetailLevel");
    EXPECT_EQ(effect->lists[2], nullptr);
    EXPECT_EQ(LevelLines()[2], "Add LOW");
    // Removing a level goes back to DEFAULT, even though MEDIUM exists and is the nearer one.
    EXPECT_EQ(editor->detail_level, 0);
}

TEST_F(ParticleEffectEditorTest, ComponentsAreAddedDuplicatedAndRemovedOnTheCurrentLevel)
{
    Open();
    // One list pointer serves the whole test, so adding, duplicating and removing must change the
    // level's list in place and not swap it for another.
    ParticleComponentList* list = editor->edited_effect->lists[0];
    SelectComponent(0);
    Click("DuplicateComponent");
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(Components()->selectedLine, 1);
    // The copy goes to the end, index 2 after the two components from the file, and not next to
    // its source.
    EXPECT_EQ((*list)[2]->bitmaps->ToString().CStr(), std::string("fx/a.png;fx/b.png"));
    EXPECT_EQ((*list)[2]->moveSpeed->ToString().CStr(), std::string("2;3"));
    Click("AddComponent");
    EXPECT_EQ(list->Count(), 4);
    // A new component has no file yet, so its label is the class alone.
    EXPECT_EQ(Lines(Components()).back(), "#3: BITMAP");

    SelectComponent(3);
    Click("RemoveComponent");
    EXPECT_EQ(list->Count(), 3);
    // Removing the last line, 3, moves the selection to the new last line, 2. That is why the loop
    // below can click again without choosing a line, going from 3 components to 1.
    EXPECT_EQ(Components()->selectedLine, 2);
    for (int i = 0; i < 2; ++i)
    {
        Click("RemoveComponent");
    }
    EXPECT_EQ(list->Count(), 1);
    Click("RemoveComponent"); // the last one stays
    EXPECT_EQ(list->Count(), 1);
}

TEST_F(ParticleEffectEditorTest, SavedEffectsReadBackEqual)
{
    Open();
    // Visiting MEDIUM creates it, and going back to DEFAULT makes the edit below land there. The
    // saved file then holds two levels that differ in move_speed on component 1.
    SelectLevel(1);
    SelectLevel(0);
    SelectComponent(1);
    ScreenManager::SetCompText(Row("VALUE_", "move_speed"), "4;6");
    // 13 is the Enter key, which applies the typed text at once. An ordinary character only marks
    // the box as edited.
    editor->OnEditboxInput(Row("VALUE_", "move_speed"), 13);
    EXPECT_EQ(editor->selected_component->moveSpeed->ToString().CStr(), std::string("4;6"));
    Click("SaveEffect");
    EXPECT_TRUE(HasRequest("notice Effect 'effects/spark.xml' saved to 'docs://effects/spark.xml'."));
    const std::string before = Describe(editor->edited_effect);

    ParticleEffect reread("effects/spark.xml");
    // Data already held by the manager is released before Reload, so that the comparison rests on
    // the file just saved and not on what was loaded earlier.
    DataManager::GetFrameworkInstance()->ReleaseAll();
    reread.Reload();
    EXPECT_EQ(Describe(&reread), before);
    EXPECT_NE(ReadDocs("effects/spark.xml").find("MEDIUM"), std::string::npos);
}

TEST_F(ParticleEffectEditorTest, SaveAsAppendsXmlAndEditsTheCopyNamedUnderTheDataFolder)
{
    Open();
    ParticleEffect* original = editor->edited_effect;
    // ".xml" is added unless the answer already ends with exactly that: "a.xm" becomes "a.xm.xml",
    // while "c.xml" is kept as it is.
    const struct
    {
        const char* answer;
        const char* written;
    } cases[] = {
        {"docs://effects/b", "effects/b.xml"}, {"docs://a.xm", "a.xm.xml"}, {"docs://c.xml", "c.xml"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        // The answer must be in place before the click, because the save dialog is answered within
        // it.
        SaveDialogAnswer() = c.answer;
        Click("SaveEffectAs");
        EXPECT_NE(ReadDocs(c.written).find("DEFAULT"), std::string::npos);
        // Outside res://data the effect stays the one loaded.
        EXPECT_EQ(editor->edited_effect, original);
    }
    EXPECT_TRUE(HasRequest("extension SaveFileDialog Particle effect definitions xml"));

    // Into the read-only content folder nothing is written: said so, and the effect stays the one loaded
    // (it used to switch to an effect of the unwritten name).
    SaveDialogAnswer() = "res://data/effects/copy";
    Click("SaveEffectAs");
    EXPECT_TRUE(HasRequest("notice Effect 'effects/spark.xml' NOT saved."));
    EXPECT_EQ(editor->edited_effect, original);
    // Writable (--edit-content in developer mode), the copy is written and edited.
    const auto developer = g_cvState.developer_mode;
    g_cvState.developer_mode = 1;
    CVI_SetContentWritable(true);
    WriteFile("effects/other.txt"); // the folder
    Click("SaveEffectAs");
    CVI_SetContentWritable(false);
    g_cvState.developer_mode = developer;
    ASSERT_NE(editor->edited_effect, original);
    EXPECT_EQ(editor->edited_effect->GetName().CStr(), std::string("effects/copy.xml"));

    SaveDialogAnswer().clear();
    ParticleEffect* copy = editor->edited_effect;
    Click("SaveEffectAs"); // no answer: nothing changes
    EXPECT_EQ(editor->edited_effect, copy);
}

TEST_F(ParticleEffectEditorTest, NewEffectsShareTheirNameAndTheFirstIsFound)
{
    Click("NewEffect");
    ParticleEffect* first = editor->edited_effect;
    Click("NewEffect");
    ParticleEffect* second = editor->edited_effect;
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->GetName().CStr(), std::string("effects/new-untitled-effect.xml"));
    // Looking up the shared name gives the first effect, so the second cannot be reached by name
    // while both exist. Here it is known only through the editor's pointer.
    EXPECT_EQ(ParticleEffectManager::GetInstance()->GetEffect("effects/new-untitled-effect.xml"), first);
    EXPECT_EQ(Lines(Components()), (std::vector<std::string>{"#0: BITMAP"}));
}

TEST_F(ParticleEffectEditorTest, EachParameterKindGetsItsRow)
{
    Open();
    // A BOOLEAN_ label is a check box that can switch the parameter off, and a TEXTBOX_ label is
    // plain text. "immortal" needs no value control because the check box itself is its value.
    const struct
    {
        const char* parameter;
        const char* label; // "BOOLEAN_" or "TEXTBOX_"
        int valueType;     // UICOMP_UNKNOWN: no value control
        const char* extra; // extra button prefix or null
    } rows[] = {
        {"immortal", "BOOLEAN_", UICOMP_UNKNOWN, nullptr},
        {"class", "TEXTBOX_", UICOMP_DROPDOWNLIST, nullptr},
        {"blend_mode", "TEXTBOX_", UICOMP_DROPDOWNLIST, nullptr},
        {"move_speed", "TEXTBOX_", UICOMP_EDITBOX, nullptr},
        {"line_length", "BOOLEAN_", UICOMP_EDITBOX, nullptr},
        {"alpha_curve", "TEXTBOX_", UICOMP_EDITBOX, "PickCURVE_"},
        {"bitmaps", "TEXTBOX_", UICOMP_EDITBOX, "AddVALUE_"},
        {"sounds", "BOOLEAN_", UICOMP_EDITBOX, "AddVALUE_"},
        {"color_curve", "BOOLEAN_", UICOMP_EDITBOX, nullptr},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.parameter);
        ASSERT_NE(Row("PARM_", r.parameter), nullptr);
        EXPECT_EQ(Row("PARM_", r.parameter)->type, UICOMP_MARKER);
        // Rows are generated from the parameters at run time, so they must not be written into the
        // editor's UI file.
        EXPECT_FALSE(Row("PARM_", r.parameter)->save_to_ui_xml);
        ASSERT_NE(Row(r.label, r.parameter), nullptr);
        // Looks for the opposite label kind and expects none, as a row has one or the other. The
        // label is wrapped in std::string to compare its characters and not its address.
        EXPECT_EQ(Row(std::string(r.label) == "BOOLEAN_" ? "TEXTBOX_" : "BOOLEAN_", r.parameter), nullptr);
        UIComp* value = Row("VALUE_", r.parameter);
        if (r.valueType == UICOMP_UNKNOWN)
        {
            EXPECT_EQ(value, nullptr);
        }
        else
        {
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->type, r.valueType);
        }
        // A null extra means only that nothing is checked, not that the row is known to have no
        // extra button.
        if (r.extra != nullptr)
        {
            EXPECT_NE(Row(r.extra, r.parameter), nullptr);
        }
    }
    UICompDropDownList* classes = static_cast<UICompDropDownList*>(Row("VALUE_", "class"));
    ASSERT_GE(classes->GetLineCount(), 3);
    EXPECT_EQ(classes->GetSelectedLine()->id.CStr(), std::string("BITMAP"));
    // The curve button carries its limit in user_string. "LIMIT" here is what later opens the
    // curve editor with limited set.
    EXPECT_EQ(Row("PickCURVE_", "alpha_curve")->user_string.CStr(), std::string("LIMIT"));
    EXPECT_EQ(Row("PickCURVE_", "scale_curve")->user_string.CStr(), std::string("NO"));
    EXPECT_EQ(ScreenManager::GetCompText(Row("VALUE_", "move_speed")).CStr(), std::string("2;3"));

    // Rows are made once; entering again adds none.
    const int comps = editor->uiSet->GetNumComps();
    editor->BuildParameterPanel();
    EXPECT_EQ(editor->uiSet->GetNumComps(), comps);
}

TEST_F(ParticleEffectEditorTest, RowsShowForTheComponentClassAndTheFilter)
{
    Open();
    EXPECT_TRUE(Row("PARM_", "bitmaps")->visible);
    EXPECT_FALSE(Row("PARM_", "models")->visible);
    SelectComponent(1);
    EXPECT_FALSE(Row("PARM_", "bitmaps")->visible);
    EXPECT_TRUE(Row("PARM_", "models")->visible);
    EXPECT_TRUE(Row("PARM_", "move_speed")->visible);

    ScreenManager::SetCompText(editor->GetComp("FilterParameters"), "speed");
    // Setting the text does not run the filter by itself, so the check is called by hand. The
    // filter matches part of a name, "speed" in "move_speed", and works on top of the class rule:
    // "models" fits the MODEL component but is still hidden.
    editor->CheckParameterFilter();
    EXPECT_TRUE(Row("PARM_", "move_speed")->visible);
    EXPECT_FALSE(Row("PARM_", "alpha_curve")->visible);
    EXPECT_FALSE(Row("PARM_", "models")->visible);
    // The text is passed through a format, so the empty string goes in as an argument. An empty
    // filter hides nothing, and "models" returns because the selected component is still the MODEL
    // one.
    ScreenManager::SetCompText(editor->GetComp("FilterParameters"), "%s", "");
    editor->CheckParameterFilter();
    EXPECT_TRUE(Row("PARM_", "alpha_curve")->visible);
    EXPECT_TRUE(Row("PARM_", "models")->visible);
}

TEST_F(ParticleEffectEditorTest, SwitchingARowOffUnsetsItsParameterAndSavingLeavesItOut)
{
    Open();
    SelectComponent(1);
    ParticleEffectComponent* model = editor->selected_component;
    ASSERT_TRUE(model->lineLength->is_set);
    EXPECT_TRUE(ScreenManager::IsChecked(Row("BOOLEAN_", "line_length")));
    // A range with equal ends is shown as one number, so the file's "5;5" reads "5", while "2;3"
    // keeps both.
    EXPECT_EQ(ScreenManager::GetCompText(Row("VALUE_", "line_length")).CStr(), std::string("5"));
    // The box is changed before the click is sent, since the handler goes by the box's new state.
    ScreenManager::SetChecked(Row("BOOLEAN_", "line_length"), false);
    editor->OnClick(Row("BOOLEAN_", "line_length"));
    EXPECT_FALSE(model->lineLength->is_set);
    EXPECT_EQ(ScreenManager::GetCompText(Row("VALUE_", "line_length")).CStr(), std::string("0"));
    Click("SaveEffect");
    const std::string saved = ReadDocs("effects/spark.xml");
    EXPECT_EQ(saved.find("line_length"), std::string::npos);
    // Shows that the MODEL component itself was saved, so the missing line_length is not just the
    // result of a missing component.
    EXPECT_NE(saved.find("models"), std::string::npos);

    // A required parameter stays set whatever its row says.
    editor->ApplyParameterPanel();
    EXPECT_TRUE(model->particleClass->is_set);
}

TEST_F(ParticleEffectEditorTest, TypedValuesAreAppliedBeforeASpawnAndOnLeaving)
{
    Open();
    ScreenManager::SetCompText(Row("VALUE_", "move_speed"), "7;8");
    // A character key marks the box as edited but leaves the parameter alone. The spawn below
    // applies the waiting text and clears the mark.
    editor->OnEditboxInput(Row("VALUE_", "move_speed"), '8');
    EXPECT_TRUE(Editor_IsEditboxMarkedEdited(Row("VALUE_", "move_speed")));
    editor->TestSpawn();
    EXPECT_EQ(editor->selected_component->moveSpeed->ToString().CStr(), std::string("7;8"));
    EXPECT_FALSE(Editor_IsEditboxMarkedEdited(Row("VALUE_", "move_speed")));

    // No key is sent this time, so the box is not marked as edited. Leaving still has to apply it,
    // which means OnLeave may not rely on the mark.
    ScreenManager::SetCompText(Row("VALUE_", "move_speed"), "1;2");
    // Set before OnLeave, because with the stage editor open, leaving also sends it a message.
    stageEditorInStack = true;
    editor->OnLeave();
    EXPECT_EQ(editor->selected_component->moveSpeed->ToString().CStr(), std::string("1;2"));
    EXPECT_TRUE(HasRequest("message StageEditor SetStageFromTopUndoState="));
}

TEST_F(ParticleEffectEditorTest, FilesAreAppendedToListsAndCurvesComeBackFromTheCurveEditor)
{
    Open();
    SelectComponent(1);
    editor->OnClick(Row("AddVALUE_", "sounds"));
    // The request carries the key "AddParm,sounds", and the answer comes back as a message of that
    // same name. The part after the comma tells the editor which parameter to extend.
    EXPECT_TRUE(HasRequest("file picker AddParm,sounds sfx *.wav recurse"));
    editor->OnScreenMessage("AddParm,sounds", "sfx/boom");
    EXPECT_EQ(editor->selected_component->sounds->ToString().CStr(), std::string("sfx/boom"));
    editor->OnScreenMessage("AddParm,sounds", "sfx/bang");
    // Files are joined with ";". The first one went into an empty list and so got no separator.
    EXPECT_EQ(editor->selected_component->sounds->ToString().CStr(), std::string("sfx/boom;sfx/bang"));

    ScreenEditorFloatCurveEditor* curves = Editor<ScreenEditorFloatCurveEditor>("EditorFloatCurveEditor");
    // The curve editor needs its controls before the click below opens it.
    GiveComps(curves, {{"Values", "LISTBOX"}, {"scale_edit", "RECTANGLE"}, {"Title", "TEXTBOX"}});
    editor->OnClick(Row("PickCURVE_", "alpha_curve"));
    EXPECT_TRUE(curves->limited);
    EXPECT_FALSE(curves->GetComp("scale_edit")->visible);
    EXPECT_EQ(curves->reply_key.CStr(), std::string("Parm,alpha_curve"));
    EXPECT_EQ(curves->reply_screen, editor);
    EXPECT_EQ(Manager().PeekScreen(0), curves);
    // The key "Parm," replaces the whole value, where "AddParm," appends to it. The row's edit box
    // must follow, or applying the panel later would write the old text back.
    editor->OnScreenMessage("Parm,alpha_curve", "0,1;1,0");
    EXPECT_EQ(editor->selected_component->alphaCurve->ToString().CStr(), std::string("0,1;1,0"));
    EXPECT_EQ(ScreenManager::GetCompText(Row("VALUE_", "alpha_curve")).CStr(), std::string("0,1;1,0"));
}

TEST_F(ParticleEffectEditorTest, ThePanelComponentsLeadBackToTheirParameters)
{
    Open();
    // The prefix has to stand at the start of the name: "AddVALUE_bitmaps" contains "VALUE_" but
    // leads to no parameter. A bare "VALUE_" names none either.
    const struct
    {
        const char* comp;
        const char* parameter; // null: none
    } cases[] = {{"BOOLEAN_immortal", "immortal"}, {"VALUE_move_speed", "move_speed"},
                 {"TEXTBOX_class", "class"},       {"PARM_alpha_curve", "alpha_curve"},
                 {"AddVALUE_bitmaps", nullptr},    {"VALUE_", nullptr},
                 {"EffectComponents", nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.comp);
        ParticleEffectParameter* p = editor->GetRowParameter(c.comp);
        // Null is turned into "(none)" on both sides, so no std::string is made from a null
        // pointer and a failure prints readable names.
        EXPECT_EQ(p != nullptr ? std::string(p->name) : std::string("(none)"),
                  c.parameter != nullptr ? std::string(c.parameter) : std::string("(none)"));
    }
    // The old text is put in first so that a tooltip left untouched would fail the check.
    ScreenManager::SetCompText(editor->GetComp("Tooltip"), "old");
    editor->UpdateTooltip(); // no component under the cursor
    EXPECT_EQ(ScreenManager::GetCompText(editor->GetComp("Tooltip")).CStr(), std::string(""));
}
