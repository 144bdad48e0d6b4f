// The shared editor screens' UI files load from the game's data, on the game's templates with the "Editor"
// ones, without a warning or an error, and hold every component the screens look up with the right kind.
#include <map>
#include <memory>

#include "../../content/ContentTestSupport.h"
#include "cv/KeyValue.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

using namespace contenttest;

namespace
{
// Bare screen with no behaviour of its own, so a UI file can be loaded and examined without the
// editor screen that normally opens it.
class UIFileScreen : public Screen
{
  public:
    // LoadUISet is later given the folder alone, so the name set here is what tells one file from
    // another: "ColorPicker" leads to that screen's file in editor/ui.
    explicit UIFileScreen(const char* screenName) { SetName(screenName); }
    ~UIFileScreen() override
    {
        // The screen owns the UI set it loaded. The pointer is nulled after the delete because the
        // destructor of Screen still runs after this one and must not find a dangling set.
        delete uiSet;
        uiSet = nullptr;
    }
};

// One component a screen looks up. The file field is also the key into the test's map of loaded
// screens, so it has to match a name in the test's list of files exactly.
struct CompUse
{
    const char* file;
    const char* name;
    // A UICOMP_ constant. UICOMP_UNKNOWN means that the component has to exist but its kind is not
    // checked, as for "fader".
    int type;
};

// clang-format off
const CompUse kCompsUsed[] = {
    {"Editors", "ActorTypeEditor", UICOMP_BUTTON},      {"Editors", "ParticleEffectEditor", UICOMP_BUTTON},
    {"Editors", "ModelViewer", UICOMP_BUTTON},          {"Editors", "EngineSettings", UICOMP_BUTTON},
    {"Editors", "Mods", UICOMP_BUTTON},                 {"Editors", "OpenMyDocuments", UICOMP_BUTTON},
    {"Editors", "StageEditor", UICOMP_BUTTON},          {"Editors", "OpenStageInStageEditor", UICOMP_BUTTON},
    {"Editors", "Back", UICOMP_BUTTON},
    {"EditorPopup", "Title", UICOMP_TEXTBOX},           {"EditorPopup", "Text", UICOMP_TEXTBOX},
    {"EditorPopup", "Button_0", UICOMP_BUTTON},         {"EditorPopup", "Button_1", UICOMP_BUTTON},
    {"EditorPopup", "Button_2", UICOMP_BUTTON},
    {"FilePicker", "FileList", UICOMP_LISTBOX},         {"FilePicker", "Filter", UICOMP_EDITBOX},
    {"FilePicker", "NumberOfFiles", UICOMP_TEXTBOX},    {"FilePicker", "SearchFolder", UICOMP_TEXTBOX},
    {"FilePicker", "Select", UICOMP_BUTTON},            {"FilePicker", "SelectNone", UICOMP_BUTTON},
    {"FilePicker", "Cancel", UICOMP_BUTTON},            {"FilePicker", "fader", UICOMP_UNKNOWN},
    {"FilePicker", "Preview", UICOMP_UNKNOWN},          {"FilePicker", "PreviewPanel", UICOMP_UNKNOWN},
    {"ColorPicker", "SliderRed", UICOMP_SLIDER},        {"ColorPicker", "SliderGreen", UICOMP_SLIDER},
    {"ColorPicker", "SliderBlue", UICOMP_SLIDER},       {"ColorPicker", "SliderAlpha", UICOMP_SLIDER},
    {"ColorPicker", "PreviewColor", UICOMP_UNKNOWN},    {"ColorPicker", "HexCode", UICOMP_TEXTBOX},
    {"ColorPicker", "Title", UICOMP_TEXTBOX},           {"ColorPicker", "Select", UICOMP_BUTTON},
    {"ColorPicker", "Cancel", UICOMP_BUTTON},           {"ColorPicker", "fader", UICOMP_UNKNOWN},
    {"EditorValueSelector", "Title", UICOMP_TEXTBOX},   {"EditorValueSelector", "Values", UICOMP_LISTBOX},
    {"EditorValueSelector", "Filter", UICOMP_EDITBOX},  {"EditorValueSelector", "Select", UICOMP_BUTTON},
    {"EditorValueSelector", "SelectNone", UICOMP_BUTTON}, {"EditorValueSelector", "Cancel", UICOMP_BUTTON},
    {"EditorValueSelector", "fader", UICOMP_UNKNOWN},
    {"KeyValueStoreEditor", "panel", UICOMP_UNKNOWN},   {"KeyValueStoreEditor", "fader", UICOMP_UNKNOWN},
    {"KeyValueStoreEditor", "Back", UICOMP_BUTTON},     {"KeyValueStoreEditor", "StageObjectName", UICOMP_TEXTBOX},
    {"KeyValueStoreEditor", "TitleGroup", UICOMP_MARKER}, {"KeyValueStoreEditor", "TitleId", UICOMP_UNKNOWN},
    {"KeyValueStoreEditor", "TitleType", UICOMP_UNKNOWN}, {"KeyValueStoreEditor", "TitleValue", UICOMP_UNKNOWN},
    {"KeyValueStoreEditor", "TitleDelete", UICOMP_UNKNOWN}, {"KeyValueStoreEditor", "ValueAligner", UICOMP_ALIGNER},
    {"EngineSettings", "Filter", UICOMP_EDITBOX},       {"EngineSettings", "setting_aligner", UICOMP_ALIGNER},
    {"EngineSettings", "Back", UICOMP_BUTTON},          {"EngineSettings", "ReloadShaders", UICOMP_BUTTON},
    {"EngineSettings", "ReloadEffects", UICOMP_BUTTON}, {"EngineSettings", "LoadAndSaveAllActorTypes", UICOMP_BUTTON},
    {"EngineSettings", "Detail_HIGH", UICOMP_BUTTON},   {"EngineSettings", "Detail_LOW", UICOMP_BUTTON},
    {"DatabaseSearcher", "Filter", UICOMP_EDITBOX},     {"DatabaseSearcher", "DatabaseList", UICOMP_LISTBOX},
    {"DatabaseSearcher", "NumberOfFiles", UICOMP_TEXTBOX}, {"DatabaseSearcher", "Back", UICOMP_BUTTON},
    {"DatabaseSearcher", "fader", UICOMP_UNKNOWN},      {"DatabaseSearcher", "Help", UICOMP_BUTTON},
    {"DatabaseSearcher", "OpenInTextEditor", UICOMP_BUTTON}, {"DatabaseSearcher", "LoadAllDatabases", UICOMP_BUTTON},
};
// clang-format on

const char* const kRowTemplates[] = {"EditorEditboxWide", "EditorSmallTextbox", "EditorCheckbox",
                                     "EditorSmallButton", "EditorSmallSquareButton"};

class EditorUIFilesTest : public ContentFixture
{
};

// Works in a fixed order: templates first, since the screens are built on them, then all eight
// screen files, then the lookups, and at the end the screens are freed before the templates.
TEST_F(EditorUIFilesTest, SharedEditorScreensLoadWithTheComponentsTheyUse)
{
    ScreenManager& manager = GetScreenManager();
    // Cleared on the manager and on the UI context, so that no template set installed earlier is
    // in use when the file is loaded.
    manager.templateSet = nullptr;
    UI_GetContext()->templateSet = nullptr;
    // The templates belong to no screen, hence the null. This test deletes the returned set itself
    // at the end.
    UISet* templates = manager.GetUISetForScreen("ui/templates.xml", nullptr);
    ASSERT_EQ(manager.templateSet, templates);
    // Checked before a screen file is loaded, so a problem reported here points at the templates.
    EXPECT_EQ(Join(TakeProblems()), "");
    for (const char* name : kRowTemplates)
    {
        EXPECT_NE(manager.GetTemplate(name), nullptr) << name;
    }
    // Runs parallel to kRowTemplates: index 2 pairs "EditorCheckbox" with UICOMP_CHECKBOX, and the
    // last two are both buttons. A new row template needs an entry at the same index here and a
    // higher loop bound.
    const int kinds[] = {UICOMP_EDITBOX, UICOMP_TEXTBOX, UICOMP_CHECKBOX, UICOMP_BUTTON, UICOMP_BUTTON};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(manager.GetTemplate(kRowTemplates[i])->type, kinds[i]) << kRowTemplates[i];
    }

    // Keeps the screens alive until the lookups below are done, and frees each one together with
    // its UI set.
    std::map<std::string, std::unique_ptr<UIFileScreen>> screens;
    for (const char* file : {"Editors", "EditorPopup", "FilePicker", "ColorPicker", "EditorValueSelector",
                             "KeyValueStoreEditor", "EngineSettings", "DatabaseSearcher"})
    {
        SCOPED_TRACE(file);
        UIFileScreen* screen = new UIFileScreen(file);
        // The map takes ownership before the first ASSERT, which returns from the test on failure
        // and would otherwise leak the screen.
        screens[file].reset(screen);
        ASSERT_TRUE(screen->LoadUISet("editor/ui"));
        EXPECT_EQ(Join(TakeProblems()), "");
        // An empty set would let the loop below pass without having checked a component.
        ASSERT_GT(screen->uiSet->GetNumComps(), 0);
        for (int i = 0; i < screen->uiSet->GetNumComps(); ++i)
        {
            UIComp* comp = screen->uiSet->GetCompByIndex(i);
            EXPECT_TRUE(comp->loaded) << comp->name.CStr();
            // A lookup by name gives one component. If two share a name, the lookup returns the
            // same pointer for both, so the comparison fails for at least one of them.
            EXPECT_EQ(screen->uiSet->GetComp(comp->name.CStr()), comp)
                << "two components named " << comp->name.CStr();
        }
    }
    for (const CompUse& use : kCompsUsed)
    {
        SCOPED_TRACE(std::string(use.file) + "/" + use.name);
        // Each file in kCompsUsed must be among those loaded above, because operator[] adds a null
        // entry for a key it does not know.
        UIComp* comp = screens[use.file]->GetComp(use.name);
        ASSERT_NE(comp, nullptr);
        if (use.type != UICOMP_UNKNOWN)
        {
            // Compares the names of the kinds instead of their numbers, so a failure prints
            // readable text.
            EXPECT_STREQ(UICompTypeToString(comp->type), UICompTypeToString(use.type));
        }
    }
    // One add button per key-value type.
    for (int type = 1; type < KEY_VALUE_TYPE_COUNT; ++type)
    {
        // The loop starts at 1, so no button is expected for type 0. The button's name is "Add_"
        // followed by the type's own name, which means a new key-value type also needs a new
        // button in the UI file.
        const std::string name = std::string("Add_") + KeyValueTypeToString(type);
        EXPECT_NE(screens["KeyValueStoreEditor"]->GetComp(name.c_str()), nullptr) << name;
    }
    // The screens go first, while the templates they were loaded with still exist. Both template
    // pointers are then nulled before the delete, so neither the manager nor the context is left
    // pointing at a freed set.
    screens.clear();
    manager.templateSet = nullptr;
    UI_GetContext()->templateSet = nullptr;
    delete templates;
    EXPECT_EQ(Join(TakeProblems()), "");
}
} // namespace
