// The stage editor's own data: its UI file loads over the game's templates without a report and holds every
// component the side panel, the settings and the inspector look up, with the kind they need; the editor's
// data file names a title for every tab button and only palettes the editor has.
#include <cstring>
#include <string>
#include <vector>

#include "../../content/ContentTestSupport.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "stage_editor/EditorContentPalettes.h"
#include "stage_editor/StageEditorResources.h"
#include "ui/UIComp.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

using namespace contenttest;

namespace
{
// A bare screen that has nothing but a name, since LoadUISet is given only the folder and the file
// in it goes by the screen's name. The real editor screen is not needed to check its UI file.
class EditorUIScreen : public Screen
{
  public:
    explicit EditorUIScreen(const char* screenName = "StageEditor") { SetName(screenName); }
    // Frees the set that LoadUISet left on the screen. The base destructor runs after this body,
    // so the pointer is cleared for it to find null instead of a deleted set.
    ~EditorUIScreen() override
    {
        delete uiSet;
        uiSet = nullptr;
    }
};

// One component the editor looks up by name, with the kind it must have. A new lookup in the
// editor is covered once it has a row in the table below.
struct CompUse
{
    const char* name;
    int type; // UICOMP_UNKNOWN: any kind
};

// clang-format off
const CompUse kCompsUsed[] = {
    {"Game", UICOMP_MARKER}, {"Editor", UICOMP_UNKNOWN}, {"EditorTabs", UICOMP_UNKNOWN},
    {"TogglePanel", UICOMP_BUTTON}, {"TabTitle", UICOMP_TEXTBOX}, {"ObjectPaletteFilter", UICOMP_EDITBOX},
    {"GroundTileBrush_span_x", UICOMP_EDITBOX}, {"GroundTileBrush_span_y", UICOMP_EDITBOX},
    {"SetGroundTileBrushMode_Paint", UICOMP_BUTTON}, {"TabGroundTileBrushMode_Fill", UICOMP_UNKNOWN},
    {"NumberOfStageObjects", UICOMP_TEXTBOX}, {"Save", UICOMP_BUTTON}, {"SetStageScript", UICOMP_BUTTON},
    {"SetStageName", UICOMP_BUTTON}, {"StageName", UICOMP_EDITBOX}, {"SetStageMusic", UICOMP_BUTTON},
    {"SetGroundTileBrushScript", UICOMP_BUTTON}, {"ScriptFilename", UICOMP_TEXTBOX},
    {"Stage_KeyValues", UICOMP_BUTTON}, {"Stage_Listener", UICOMP_DROPDOWNLIST},
    {"Setting_SnapToGrid", UICOMP_CHECKBOX}, {"StageCamera_position_x", UICOMP_EDITBOX},
    {"StageCamera_rotation_z", UICOMP_EDITBOX}, {"Ambient_r", UICOMP_SLIDER}, {"AmbientColorValue_b", UICOMP_TEXTBOX},
    {"StageObjectProperties", UICOMP_UNKNOWN}, {"StageObjectPropertyHint", UICOMP_UNKNOWN},
    {"InspectorTouchField", UICOMP_TOUCHFIELD}, {"StageObject_id", UICOMP_EDITBOX},
    {"StageObject_position_z", UICOMP_EDITBOX}, {"StageObject_angle_z", UICOMP_EDITBOX},
    {"StageObject_scale", UICOMP_EDITBOX}, {"StageObject_tags", UICOMP_EDITBOX},
    {"Actor_type", UICOMP_BUTTON}, {"Light_color_r", UICOMP_SLIDER}, {"Light_radius", UICOMP_EDITBOX},
    {"Light_dynamic", UICOMP_CHECKBOX}, {"Light_bm_glow", UICOMP_BUTTON}, {"Marker_radius", UICOMP_EDITBOX},
    {"Marker_width", UICOMP_EDITBOX}, {"Marker_collider_type", UICOMP_BUTTON},
    {"Marker_only_trigger_actors_with_tags", UICOMP_EDITBOX}, {"SetSoundSourceSound", UICOMP_BUTTON},
    {"SoundSource_volume", UICOMP_EDITBOX}, {"SoundSource_play_type", UICOMP_DROPDOWNLIST},
    {"SoundSource_looping", UICOMP_CHECKBOX}, {"SetParticleEmitterEffect", UICOMP_BUTTON},
    {"ParticleEmitter_number_of_times_to_emit", UICOMP_EDITBOX}, {"Decal_color_a", UICOMP_SLIDER},
    {"Decal_blend", UICOMP_DROPDOWNLIST}, {"Decal_sort_layer", UICOMP_DROPDOWNLIST}, {"Decal_text", UICOMP_EDITBOX},
    {"Decal_SetFont", UICOMP_BUTTON}, {"Camera_fov", UICOMP_EDITBOX}, {"Camera_far_z", UICOMP_EDITBOX},
    {"Camera_Preview", UICOMP_MARKER}, {"StageObjectsList", UICOMP_LISTBOX},
    {"StageObjectsTypeAmounts", UICOMP_LISTBOX}, {"ObjectListFilter", UICOMP_EDITBOX},
    {"ScriptBrush_radius", UICOMP_EDITBOX}, {"ObjectPalette_0", UICOMP_MARKER},
    {"ObjectPalette_PageSlider", UICOMP_SLIDER}, {"GroundTilePalette_0", UICOMP_MARKER},
};
// clang-format on

class StageEditorContentTest : public ContentFixture
{
};
} // namespace

TEST_F(StageEditorContentTest, UIFileLoadsWithEveryComponentTheEditorUses)
{
    ScreenManager& manager = GetScreenManager();
    // Both template pointers are reset before the load, so that a set left by an earlier test
    // cannot take part in this one.
    manager.templateSet = nullptr;
    UI_GetContext()->templateSet = nullptr;
    // The test owns this set and deletes it at the end. The inner block makes sure that the
    // screen, and the UI set loaded over these templates, are gone by then.
    UISet* templates = manager.GetUISetForScreen("ui/templates.xml", nullptr);
    ASSERT_NE(templates, nullptr);
    // Checked before the editor's file is loaded, so that a fault in the templates is not blamed
    // on the editor's own file.
    EXPECT_EQ(Join(TakeProblems()), "");
    {
        EditorUIScreen screen;
        ASSERT_TRUE(screen.LoadUISet("editor/ui"));
        EXPECT_EQ(Join(TakeProblems()), "");
        ASSERT_NE(screen.uiSet, nullptr);
        for (int i = 0; i < screen.uiSet->GetNumComps(); ++i)
        {
            UIComp* comp = screen.uiSet->GetCompByIndex(i);
            // A lookup by name can give only one component. If two share a name, at least one of
            // them gets the other back here and fails.
            EXPECT_EQ(screen.uiSet->GetComp(comp->name.CStr()), comp) << "two named " << comp->name.CStr();
        }
        for (const CompUse& use : kCompsUsed)
        {
            UIComp* comp = screen.GetComp(use.name);
            // A missing component ends the test, because its kind is read right below.
            ASSERT_NE(comp, nullptr) << use.name;
            if (use.type != UICOMP_UNKNOWN)
            {
                // The kinds are compared as text so that a failure prints their names instead of
                // two numbers.
                EXPECT_STREQ(UICompTypeToString(comp->type), UICompTypeToString(use.type)) << use.name;
            }
        }
        // Every tab button has its title, and tabs name only palettes the editor has.
        EditorPaletteSet palettes;
        DMDatabase* data = DataManager::GetFrameworkInstance()->GetDatabase(kEditorDataFile);
        ASSERT_NE(data, nullptr);
        int tabs = 0;
        for (int i = 0; i < screen.uiSet->GetNumComps(); ++i)
        {
            const char* name = screen.uiSet->GetCompByIndex(i)->name.CStr();
            // The underscore matters: "TabGroup_..." and "TabTitle" also begin with "Tab" but
            // differ at the fourth character, so they are not counted as tab buttons.
            if (strncmp(name, "Tab_", 4) != 0)
            {
                continue;
            }
            ++tabs;
            // The text after "Tab_" is the key that ties the parts together: a button "Tab_X"
            // needs a row "X" with a title in tab_titles and a component "TabGroup_X".
            EXPECT_NE(data->GetValue("tab_titles", name + 4, "title"), nullptr) << name;
            EXPECT_NE(screen.GetComp((std::string("TabGroup_") + (name + 4)).c_str()), nullptr) << name;
            const char* palette = data->GetValue("tab_titles", name + 4, "palette_name");
            // A tab without a palette is allowed. One that names a palette needs it in the palette
            // set and also needs its first slot in the UI file, so "ObjectPalette" would require
            // "ObjectPalette_0".
            if (palette != nullptr)
            {
                EXPECT_NE(palettes.Find(palette), nullptr) << palette;
                EXPECT_NE(screen.GetComp((std::string(palette) + "_0").c_str()), nullptr) << palette;
            }
        }
        // Without a lower bound the loop would also pass if no component name began with "Tab_".
        EXPECT_GE(tabs, 8);
    }
    // Neither pointer may keep the address of the templates once they are deleted, as later tests
    // use the same manager and context.
    manager.templateSet = nullptr;
    UI_GetContext()->templateSet = nullptr;
    delete templates;
    EXPECT_EQ(Join(TakeProblems()), "");
}

TEST_F(StageEditorContentTest, EditorFontsAndIconsLoad)
{
    for (const char* name : {"editor/ui/fonts/small.qfn", "editor/ui/fonts/medium.qfn"})
    {
        cv_font_t* font = CV_Graphics_LoadFont(name);
        EXPECT_NE(font, nullptr) << name;
        EXPECT_EQ(Join(TakeProblems()), "") << name;
        // A font that fails to load is reported above without ending the test, so the other font
        // is still tried and only a loaded one is released.
        if (font != nullptr)
        {
            CV_Graphics_ReleaseFont(font);
        }
    }
    int icons = 0;
    for (uint32_t type = 0; type < (uint32_t)StageEditorResources::kIconCount; ++type)
    {
        const char* file = StageEditorResources::GetIconFile(type);
        // An icon type may have no file. Such types are skipped here, and the count after the loop
        // notices when one loses its file.
        if (file == nullptr)
        {
            continue;
        }
        ++icons;
        cv_bitmap_t* bitmap = CV_Graphics_LoadBitmap(file, 4);
        // The width is read from the bitmap next, so a failed load has to stop the test here.
        ASSERT_NE(bitmap, nullptr) << file;
        EXPECT_EQ(bitmap->pixel_width, 32) << file;
        EXPECT_EQ(Join(TakeProblems()), "") << file;
        CV_Graphics_ReleaseBitmap(bitmap);
    }
    // Update this number when an icon type gains or loses its file.
    EXPECT_EQ(icons, 5);
}

// The sub-screens' files, each with the components its screen looks up.
TEST_F(StageEditorContentTest, SubScreenUIFilesLoad)
{
    struct SubScreen
    {
        // Serves twice: as the screen name that selects the UI file and as the label in failure
        // messages.
        const char* screen;
        std::vector<const char*> comps;
    };
    const SubScreen screens[] = {
        {"StageEditorSelectStageObject", {"Message", "Cancel", "SelectNone"}},
        {"StageEditorEditPath", {"Message", "Cancel", "Select"}},
        {"StageEditorResizeStage",
         {"StageSize", "Back", "Left-", "Left+", "Right-", "Right+", "Top-", "Top+", "Bottom-", "Bottom+"}},
        {"StageEditorSetPosition",
         {"Message", "Position_x", "Position_y", "Position_z", "Select", "SelectNone", "Cancel"}},
        {"EditorStageObjectSelectionFilters",
         {"CheckboxAligner", "Toggle:editor_snap_moved_actors_on_ground", "SelectAll", "SelectNone", "Back"}},
        {"StageEditorNewStage", {"StageWidth", "StageHeight", "Create", "Back"}},
        {"EditorFlyMode", {"MessageText"}},
    };
    ScreenManager& manager = GetScreenManager();
    manager.templateSet = nullptr;
    UI_GetContext()->templateSet = nullptr;
    UISet* templates = manager.GetUISetForScreen("ui/templates.xml", nullptr);
    ASSERT_NE(templates, nullptr);
    // Reports from the templates are dropped here, because the first test already checks them.
    // Left in place, they would count against the first sub-screen.
    TakeProblems();
    for (const SubScreen& sub : screens)
    {
        // The load checks below print no name of their own, so the trace tells which sub-screen a
        // failure belongs to.
        SCOPED_TRACE(sub.screen);
        // Made anew for each pass, so one sub-screen's set is freed before the next is loaded and
        // the last is gone before the templates are deleted.
        EditorUIScreen screen(sub.screen);
        ASSERT_TRUE(screen.LoadUISet("editor/ui"));
        EXPECT_EQ(Join(TakeProblems()), "");
        for (const char* name : sub.comps)
        {
            EXPECT_NE(screen.GetComp(name), nullptr) << name;
        }
    }
    manager.templateSet = nullptr;
    UI_GetContext()->templateSet = nullptr;
    delete templates;
}

// Whichever tab's group is shown (each covers the whole side panel), every tab button is still the topmost
// shown component under its centre, so a click there picks that tab.
TEST_F(StageEditorContentTest, EveryTabButtonStaysClickableWhicheverGroupIsShown)
{
    ScreenManager& manager = GetScreenManager();
    manager.templateSet = nullptr;
    UI_GetContext()->templateSet = nullptr;
    UISet* templates = manager.GetUISetForScreen("ui/templates.xml", nullptr);
    ASSERT_NE(templates, nullptr);
    {
        EditorUIScreen screen;
        ASSERT_TRUE(screen.LoadUISet("editor/ui"));
        // These pointers belong to the screen's UI set and are valid only inside this block.
        std::vector<UIComp*> tabs, groups;
        for (int i = 0; i < screen.uiSet->GetNumComps(); ++i)
        {
            UIComp* comp = screen.uiSet->GetCompByIndex(i);
            if (strncmp(comp->name.CStr(), "Tab_", 4) == 0)
            {
                tabs.push_back(comp);
            }
            else if (strncmp(comp->name.CStr(), "TabGroup_", 9) == 0)
            {
                groups.push_back(comp);
            }
        }
        // Guards against a pass with nothing tested, should the tab buttons be renamed.
        ASSERT_GE(tabs.size(), 8u);
        for (UIComp* shown : groups)
        {
            for (UIComp* group : groups)
            {
                // Exactly one group is visible in each round, whatever the file says about its
                // initial state.
                group->visible = group == shown;
            }
            for (UIComp* tab : tabs)
            {
                const UIPoint centre = tab->GetCenter();
                UIComp* top = nullptr;
                // The highest index counts as topmost, so the search runs from the end and stops
                // at the first visible component that contains the point. With hits at indices 12
                // and 40, it is 40 that gets the click.
                for (int i = screen.uiSet->GetNumComps() - 1; i >= 0 && top == nullptr; --i)
                {
                    UIComp* comp = screen.uiSet->GetCompByIndex(i);
                    top = comp->IsVisible() && comp->ContainsPoint(centre) ? comp : nullptr;
                }
                // A tab button that is itself hidden, with nothing else under its centre, ends up
                // here. The next message also reads the name of `top`, so null must not get past
                // this line.
                ASSERT_NE(top, nullptr) << tab->name.CStr();
                EXPECT_EQ(top, tab) << shown->name.CStr() << ": " << top->name.CStr() << " covers "
                                    << tab->name.CStr();
            }
        }
    }
    manager.templateSet = nullptr;
    UI_GetContext()->templateSet = nullptr;
    delete templates;
    // Reports are discarded because this test judges only the layout.
    TakeProblems();
}
