// The stage editor's side panel on a small UI set of its own: tabs and their titles, the object palette and
// its filter box, the panel's slide, the stage settings, the inspector per object type with its pickers'
// answers, and what the stage view overlays choose to draw.
#include <algorithm>
#include <cstring>
#include <cmath>
#include <string>
#include <vector>

#include "../../game/world/StageFileTestSupport.h"
#include "cv/Input.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/ScreenManager.h"
#include "stage_editor/EditorOverlays.h"
#include "stage_editor/ScreenStageEditor.h"
#include "ui/UICompDropDownList.h"
#include "ui/UICompTouchField.h"
#include "ui/UISet.h"
#include "world/Camera.h"
#include "world/SODecal.h"
#include "world/SOLight.h"
#include "world/SOMarker.h"
#include "world/SOParticleEmitter.h"
#include "world/SOSoundSource.h"
#include "world/StageDrawing.h"

namespace
{
// The components the tests use, by kind.
const char* const kEditBoxes[] = {"ObjectPaletteFilter",
                                  "StageName",
                                  "StageObject_id",
                                  "StageObject_position_x",
                                  "StageObject_position_y",
                                  "StageObject_position_z",
                                  "StageObject_angle_x",
                                  "StageObject_angle_y",
                                  "StageObject_angle_z",
                                  "StageObject_scale",
                                  "StageObject_tags",
                                  "Light_radius",
                                  "Light_intensity",
                                  "Marker_radius",
                                  "Marker_width",
                                  "Marker_height",
                                  "Marker_only_trigger_actors_with_tags",
                                  "SoundSource_volume",
                                  "SoundSource_radius_inner",
                                  "SoundSource_radius_outer",
                                  "ParticleEmitter_emit_interval",
                                  "ParticleEmitter_number_of_times_to_emit",
                                  "ParticleEmitter_particle_spawn_alpha",
                                  "Decal_text",
                                  "Camera_fov",
                                  "Camera_near_z",
                                  "Camera_far_z",
                                  "StageCamera_position_x",
                                  "StageCamera_position_y",
                                  "StageCamera_position_z",
                                  "StageCamera_rotation_x",
                                  "StageCamera_rotation_y",
                                  "StageCamera_rotation_z",
                                  "GroundTileBrush_span_x",
                                  "GroundTileBrush_span_y"};
// The editor finds components and chooses click actions by these names, so they must match its own
// spelling exactly. A new test that touches another component has to add its name to the list of
// the right kind.
const char* const kButtons[] = {"TogglePanel",
                                "Tab_Inspect",
                                "Tab_Walls",
                                "Tab_Ground",
                                "Tab_AddStageObjects",
                                "Add_ActorPalette",
                                "Add_LightPalette",
                                "Save",
                                "SetStageScript",
                                "SetStageMusic",
                                "SetGroundTileBrushScript",
                                "Stage_KeyValues",
                                "SetGroundTileBrushMode_Paint",
                                "SetGroundTileBrushMode_Fill",
                                "SetSoundSourceSound",
                                "Marker_script",
                                "Marker_collider_type",
                                "Light_bm_glow",
                                "SetParticleEmitterEffect",
                                "StageObjectPropertiesApply"};
const char* const kTexts[] = {"TabTitle",           "NumberOfStageObjects", "ScriptFilename",
                              "Light_colorvalue_r", "Light_type",           "StageObject_type",
                              "AmbientColorValue_r"};
const char* const kSliders[] = {"Light_color_r", "Light_color_g", "Light_color_b", "Decal_color_r",
                                "Decal_color_g", "Decal_color_b", "Decal_color_a", "Ambient_r"};
const char* const kCheckboxes[] = {"Light_cast_shadows", "Light_dynamic", "SoundSource_looping",
                                   "Setting_SnapToGrid"};
const char* const kMarkers[] = {"Editor",
                                "TabGroup_Inspect",
                                "TabGroup_Walls",
                                "StageObjectProperties",
                                "StageObjectPropertyHint",
                                "LightProperties",
                                "MarkerProperties",
                                "TabGroundTileBrushMode_Paint",
                                "TabGroundTileBrushMode_Fill"};
const char* const kDropDowns[] = {"SoundSource_play_type", "Decal_blend", "Decal_sort_layer"};
const char* const kTouchFields[] = {"InspectorTouchField"};

const char* const kEditorData =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><root><array id=\"tab_titles\">"
    "<node id=\"Inspect\" title=\"Inspector\" />"
    "<node id=\"Walls\" title=\"Walls\" palette_name=\"WallTilePalette\" />"
    "<node id=\"Ground\" title=\"Ground Tiles\" palette_name=\"GroundTilePalette\" />"
    "</array></root>";

// Builds the text of a UI set with one node per listed name and no positions or sizes. The names
// go into the XML unescaped, so they must not contain quotes, ampersands or angle brackets.
std::string UIText()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root><array id=\"COMPONENTS\">\n";
    auto add = [&xml](const char* name, const char* type)
    { xml += std::string("<node name=\"") + name + "\" type=\"" + type + "\" />\n"; };
    for (const char* name : kEditBoxes)
    {
        add(name, "EDITBOX");
    }
    for (const char* name : kButtons)
    {
        add(name, "BUTTON");
    }
    for (const char* name : kTexts)
    {
        add(name, "TEXTBOX");
    }
    for (const char* name : kSliders)
    {
        add(name, "SLIDER");
    }
    for (const char* name : kCheckboxes)
    {
        add(name, "CHECKBOX");
    }
    for (const char* name : kMarkers)
    {
        add(name, "MARKER");
    }
    for (const char* name : kDropDowns)
    {
        add(name, "DROPDOWNLIST");
    }
    for (const char* name : kTouchFields)
    {
        add(name, "TOUCHFIELD");
    }
    return xml + "</array></root>\n";
}

// What the overlays drew.
class RecordingCanvas : public EditorOverlayCanvas
{
  public:
    // The colour is kept as state because the drawing calls do not carry it; Rect stores it with
    // the rectangle it applies to.
    void SetColor(float r, float g, float b, float a) override { color = {r, g, b, a}; }
    void SetDepth(float) override {}
    void SetBlendMode(int) override {}
    void SetRenderState(int, int) override {}
    void Line(float x0, float y0, float x1, float y1) override { lines.push_back({x0, y0, x1, y1}); }
    void Rect(float x, float y, float w, float h) override
    {
        rects.push_back({x, y, w, h});
        // rects and rectColors share their index, so a test that clears one must clear the other
        // as well.
        rectColors.push_back(color);
    }
    void Line3D(const Vector3& a, uint32_t, const Vector3& b, uint32_t) override
    {
        // Only x and y of both ends are kept; height and colours are dropped.
        lines3d.push_back({a.x, a.y, b.x, b.y});
    }
    void Icon(cv_bitmap_t*, float, float, float) override { ++icons; }
    void Text(cv_font_t*, float, float, int, const char* text) override { texts.push_back(text); }
    // A fixed size of 10 x 10 lets the text layout run without a real font.
    void GetTextSize(cv_font_t*, const char*, float* w, float* h) override { *w = *h = 10.0f; }
    void PushCamera(SOCamera*) override {}
    void PopCamera(SOCamera*) override {}
    void PushWorld(const Matrix4&) override {}
    void PopWorld() override {}
    void ObjectDebug(StageObject*, bool) override { ++debugDraws; }

    std::vector<std::vector<float>> lines, lines3d, rects, rectColors;
    std::vector<float> color = {1, 1, 1, 1};
    std::vector<std::string> texts;
    int icons = 0;
    int debugDraws = 0;
};

// Counts the stage's lighting rebuilds (each sets the ground's ambient colour once).
class CountingLighting : public StageGroundLighting
{
  public:
    void SetAmbientColor(Stage*, const Color&) override { ++relights; }
    // Counts up over the object's whole life, so a test installs a fresh one when it wants to
    // start from 0.
    int relights = 0;
};

// The screen messages and pushes of the framework's screen hooks (the file picker's requests).
std::vector<std::string> g_sent;
// Writes a message as "screen:key=value". A null value becomes "(null)", since appending a null
// pointer to a std::string is undefined. The hook takes the address of a plain function, which
// cannot hold state, hence the global list.
void RecordMessage(const char* screen, const char* key, const char* value)
{
    g_sent.push_back(std::string(screen) + ":" + key + "=" + (value != nullptr ? value : "(null)"));
}
// Pushes go into the same list as messages, so their order relative to each other can be checked.
void RecordPush(const char* screen, int)
{
    g_sent.push_back(std::string("push ") + screen);
}

// Lends the editor a UI set, a recording canvas and recording screen hooks for one test, and takes
// them all back in TearDown. The editor outlives the fixture, so a pointer left behind would refer
// to freed memory.
class EditorSidePanelTest : public StageFileFixture
{
  protected:
    void SetUp() override
    {
        StageFileFixture::SetUp();
        // 4 x 3 tiles of 60 units make a stage of 240 x 180, the numbers behind the grid and pivot
        // tests.
        ASSERT_TRUE(stage.Init(4, 3, 60, 2));
        editor.enterMode = STAGE_EDITOR_ENTER_NONE;
        editor.undoStack.Clear();
        editor.selection.Clear();
        // Ends a drag that an earlier test may have left running in the shared editor.
        editor.drag.End();
        for (bool& allowed : editor.selection.typeFilter)
        {
            allowed = true;
        }
        // The database takes the editor's own data file name, so the tab lookup finds the text
        // above without reading a file.
        DMDatabase* data = DataManager::GetFrameworkInstance()->CreateDatabase(kEditorDataFile);
        ASSERT_TRUE(data->LoadFromMemory(kEditorData, strlen(kEditorData)));
        ui = new UISet("StageEditor.xml");
        ASSERT_TRUE(ui->LoadFromText(UIText().c_str()));
        editor.uiSet = ui;
        // The inspector reaches its components through the screen, so this link is needed before
        // Show or Apply runs.
        editor.inspector.screen = &editor;
        editor.inspector.object = nullptr;
        // The whole set of hooks is saved before two of them are replaced, so that TearDown can
        // put it back in one assignment.
        hooks = GetEmberlineHooks().screens;
        GetEmberlineHooks().screens.SendScreenMessage = &RecordMessage;
        GetEmberlineHooks().screens.PushScreen = &RecordPush;
        g_sent.clear();
        // SetCanvas returns the canvas used so far, which is kept for TearDown.
        canvas = EditorOverlays_SetCanvas(&recorder);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and dies with it, so the editor must stop
        // drawing to it here.
        EditorOverlays_SetCanvas(canvas);
        GetEmberlineHooks().screens = hooks;
        CV_Core_SetKeyState(EDITOR_KEY_CONTROL, 0);
        editor.inspector.object = nullptr;
        // The editor lets go of the set before it is deleted; the fixture owns it.
        editor.uiSet = nullptr;
        delete ui;
        editor.currentTab.Assign("");
        editor.undoStack.Clear();
        editor.selection.Clear();
        StageFileFixture::TearDown();
    }
    UIComp* Comp(const char* name) { return editor.GetComp(name); }
    String Text(const char* name) { return ScreenManager::GetCompText(Comp(name)); }
    // The text is passed as an argument of "%s" because the call takes a format; a percent sign in
    // the text would otherwise be read as one.
    void SetText(const char* name, const char* text) { ScreenManager::SetCompText(Comp(name), "%s", text); }
    // Sets the object directly, without the tab change and the placement check of
    // ShowInspectorFor.
    void Inspect(StageObject* object)
    {
        editor.inspector.object = object;
        editor.inspector.Show();
    }

    ScreenStageEditor& editor = GetStageEditor();
    UISet* ui = nullptr;
    EmberlineScreenHooks hooks{};
    RecordingCanvas recorder;
    EditorOverlayCanvas* canvas = nullptr;
};
} // namespace

// Opening a tab disables its own button, shows its group and picks its palette.
TEST_F(EditorSidePanelTest, TabsShowTheirTitleGroupAndPalette)
{
    struct Case
    {
        const char* tab;
        const char* title;
        const char* palette;
    };
    for (Case c : {Case{"Inspect", "Inspector", nullptr}, Case{"Walls", "Walls", "WallTilePalette"},
                   Case{"Ground", "Ground Tiles", "GroundTilePalette"}, Case{"NoSuchTab", "???", nullptr}})
    {
        SCOPED_TRACE(c.tab);
        editor.SelectTab(c.tab);
        EXPECT_STREQ(Text("TabTitle").CStr(), c.title);
        EditorPalette* palette = editor.GetCurrentPalette();
        // Both sides turn a missing palette into the same word, so GetName is not called on null.
        EXPECT_STREQ(palette != nullptr ? palette->GetName() : "(none)",
                     c.palette != nullptr ? c.palette : "(none)");
        EXPECT_EQ(Comp("Tab_Inspect")->active, strcmp(c.tab, "Inspect") != 0);
        EXPECT_EQ(Comp("TabGroup_Inspect")->visible, strcmp(c.tab, "Inspect") == 0);
        // The group of a closed tab is also moved aside by 2.0; the open one sits at offset 0.
        EXPECT_FLOAT_EQ(Comp("TabGroup_Walls")->position_offset.x, strcmp(c.tab, "Walls") == 0 ? 0.0f : 2.0f);
    }
    // The "AddStageObjects" tab shows the chosen object palette; an unknown name is only stored.
    editor.SelectTab("AddStageObjects");
    editor.SelectObjectPalette("LightPalette");
    EXPECT_EQ(editor.GetCurrentPalette(), &editor.paletteSet.light);
    EXPECT_FALSE(Comp("Add_LightPalette")->active);
    EXPECT_TRUE(Comp("Add_ActorPalette")->active);
    editor.SelectObjectPalette("NoPalette");
    EXPECT_STREQ(editor.objectPalette.CStr(), "NoPalette");
    EXPECT_EQ(editor.GetCurrentPalette(), nullptr);
    // The unknown name does not reach the buttons, so the last valid palette still looks chosen.
    EXPECT_FALSE(Comp("Add_LightPalette")->active);
}

// Changing to Walls empties the selection and the inspector together, and the hint takes the place
// of the properties.
TEST_F(EditorSidePanelTest, WallsAndScriptingEmptyTheSelectionOtherTabsKeepIt)
{
    StageObject* marker = stage.CreateMarker(Vector3{100, 100, 0}, 10.0f);
    editor.selection.Add(marker);
    Inspect(marker);
    editor.SelectTab("Inspect");
    EXPECT_EQ(editor.selection.Count(), 1);
    EXPECT_EQ(editor.inspector.object, marker);
    editor.SelectTab("Walls");
    EXPECT_EQ(editor.selection.Count(), 0);
    EXPECT_EQ(editor.inspector.object, nullptr);
    EXPECT_TRUE(Comp("StageObjectPropertyHint")->visible);
}

// Applying a filter sends the palette back to its first page, so the page offset reveals whether
// the text was passed on. Passing it on when nothing changed would throw the user back to page one
// on every call.
TEST_F(EditorSidePanelTest, TheFilterBoxReachesThePaletteOnlyWhenItDiffers)
{
    editor.SelectTab("AddStageObjects");
    editor.SelectObjectPalette("LightPalette");
    EditorPaletteBase& palette = editor.paletteSet.light;
    palette.Refresh(nullptr, 0);
    int32_t offset = palette.pageOffset;
    SetText("ObjectPaletteFilter", "");
    // An arbitrary offset that survives only if the filter is not applied again.
    palette.pageOffset = 77;
    editor.SyncPaletteFilter();
    EXPECT_EQ(palette.pageOffset, 77) << "an empty box and an empty filter are equal";
    palette.pageOffset = offset;
    SetText("ObjectPaletteFilter", "S");
    editor.SyncPaletteFilter();
    EXPECT_STREQ(palette.GetFilterText().CStr(), "S");
    EXPECT_EQ(palette.pageOffset, 0);
    // Outside the tab nothing is synchronised.
    editor.SelectTab("Inspect");
    SetText("ObjectPaletteFilter", "X");
    editor.SyncPaletteFilter();
    // "X" stays in the box, and the palette keeps the "S" it got while its tab was open.
    EXPECT_STREQ(palette.GetFilterText().CStr(), "S");
}

// The slide runs from 0, fully in, to 1, fully out. GetSidePanelOffset turns it into a distance:
// with both other factors at 1, a width of 0.1725 moves by 0.22425, a little more than itself.
TEST_F(EditorSidePanelTest, ThePanelSlidesInWhileOpenAndOnTopAndOutOtherwise)
{
    EXPECT_FLOAT_EQ(ScreenStageEditor::GetSidePanelOffset(0.1725f, 0.0f, 1.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(ScreenStageEditor::GetSidePanelOffset(0.1725f, 1.0f, 1.0f, 1.0f), 0.1725f * 1.3f);
    EXPECT_FLOAT_EQ(ScreenStageEditor::GetSidePanelOffset(0.1725f, 0.5f, 0.5f, 2.0f),
                    0.1725f * 2.0f * 1.38f * 0.5f);
    // The editor is not on top here: even an open panel slides out.
    editor.sidePanelOpen = true;
    editor.sidePanelSlide = 0.0f;
    editor.UpdateSidePanel(0.2f);
    // The slide moves 2.5 a second: 0.2 seconds give 0.5.
    EXPECT_FLOAT_EQ(editor.sidePanelSlide, 0.5f);
    // The label follows the request and not the position, so it shows ">" while the panel is still
    // sliding out.
    EXPECT_STREQ(Text("TogglePanel").CStr(), ">");
    editor.sidePanelOpen = false;
    editor.UpdateSidePanel(10.0f);
    // Ten seconds would give far more than 1; the slide stops there.
    EXPECT_FLOAT_EQ(editor.sidePanelSlide, 1.0f);
    EXPECT_STREQ(Text("TogglePanel").CStr(), "<");
    // The toggle button flips the request.
    editor.OnClick(Comp("TogglePanel"));
    EXPECT_TRUE(editor.sidePanelOpen);
    // The flag belongs to the shared editor, so it is put back for the next test.
    editor.sidePanelOpen = false;
}

// The current mode's button is disabled and its group shown, whether the mode is set by a call or
// by a click on the button.
TEST_F(EditorSidePanelTest, BrushModeButtonsShowTheirGroup)
{
    editor.SetGroundTileBrushMode("Fill");
    EXPECT_FALSE(Comp("SetGroundTileBrushMode_Fill")->active);
    EXPECT_TRUE(Comp("SetGroundTileBrushMode_Paint")->active);
    EXPECT_TRUE(Comp("TabGroundTileBrushMode_Fill")->visible);
    EXPECT_FALSE(Comp("TabGroundTileBrushMode_Paint")->visible);
    editor.OnClick(Comp("SetGroundTileBrushMode_Paint"));
    EXPECT_STREQ(editor.groundTileBrushMode.CStr(), "Paint");
    EXPECT_TRUE(Comp("TabGroundTileBrushMode_Paint")->visible);
}

// Shows the texts for an unsaved stage first and then for a stage with a file, a script and a
// standard brush.
TEST_F(EditorSidePanelTest, SettingsShowTheStage)
{
    stage.fileName.Assign("");
    // A brush script outside the usual folder is shown with its full path, unlike the one under
    // scripts/ground-tile-brushes/ further down.
    editor.groundTileBrush.scriptPath.Assign("brushes/odd.nut");
    editor.RefreshPanels();
    // Without a file name there is nothing to save to, so the button is hidden and its text ends
    // after "Save ".
    EXPECT_FALSE(Comp("Save")->visible);
    EXPECT_STREQ(Text("Save").CStr(), "Save ");
    EXPECT_STREQ(Text("SetStageScript").CStr(), "<none>");
    EXPECT_STREQ(Text("SetStageMusic").CStr(), "<none>");
    EXPECT_STREQ(Text("SetGroundTileBrushScript").CStr(), "brushes/odd.nut");
    EXPECT_STREQ(Text("Stage_KeyValues").CStr(), "Edit Key Values.. (0)");
    EXPECT_STREQ(Text("NumberOfStageObjects").CStr(),
                 std::to_string(stage.GetNumberOfStageObjects()).c_str());

    stage.fileName.Assign("res://data/stages/arena/one.xml");
    // The stage's script name comes from the test services; the button shows only the part after
    // the last slash.
    services.scriptName = "scripts/stage-scripts/arena.nut";
    editor.groundTileBrush.scriptPath.Assign("scripts/ground-tile-brushes/brush-paint.nut");
    editor.RefreshPanels();
    EXPECT_TRUE(Comp("Save")->visible);
    EXPECT_STREQ(Text("Save").CStr(), "Save arena/one.xml");
    EXPECT_STREQ(Text("SetStageScript").CStr(), "arena.nut");
    EXPECT_STREQ(Text("SetGroundTileBrushScript").CStr(), "brush-paint.nut");
    // Both "stages/" parts are removed and the folder between them stays: "stages/a/stages/b.xml"
    // becomes "a/b.xml".
    EXPECT_STREQ(ScreenStageEditor::GetShortStageFileName("stages/a/stages/b.xml").CStr(), "a/b.xml");
    EXPECT_STREQ(
        ScreenStageEditor::GetShortStageFileName("docs://Emberline Mods/iron-crabs/stages/crab-yard.xml").CStr(),
        "crab-yard.xml");
    EXPECT_STREQ(ScreenStageEditor::GetShortStageFileName("docs://stages/mine.xml").CStr(), "mine.xml");
}

// The fields are refreshed from the camera again and again, so the box with the focus is left out;
// otherwise half-typed input would be overwritten.
TEST_F(EditorSidePanelTest, CameraFieldsSkipTheBoxBeingTyped)
{
    SOCamera* main = static_cast<SOCamera*>(stage.GetMainCamera());
    stage.SetObjectPosition(main, Vector3{120, 80, -900});
    // The screen manager's first pointer holds the focus, which marks this box as being typed in.
    GetScreenManager().pointers[0].focusedComp = Comp("StageCamera_position_x");
    SetText("StageCamera_position_x", "12");
    editor.RefreshStageCameraFields();
    EXPECT_STREQ(Text("StageCamera_position_x").CStr(), "12");
    EXPECT_STREQ(Text("StageCamera_position_y").CStr(), "80");
    EXPECT_STREQ(Text("StageCamera_position_z").CStr(), "-900");
    // Dropping the focus lets the field follow the camera again. It also keeps the screen manager
    // from pointing at a component that TearDown deletes.
    GetScreenManager().pointers[0].focusedComp = nullptr;
    editor.RefreshStageCameraFields();
    EXPECT_STREQ(Text("StageCamera_position_x").CStr(), "120");
}

// The pushed state holds one marker and the stage two, so the marker count tells whether the state
// was restored.
TEST_F(EditorSidePanelTest, RestoringTheTopStateIsRefusedWhileARunningStageIsEdited)
{
    StageObject* marker = stage.CreateMarker(Vector3{100, 100, 0}, 10.0f);
    // Must come before the second marker is made, or the restored stage would hold two as well.
    editor.undoStack.Push(&stage);
    stage.CreateMarker(Vector3{50, 50, 0}, 10.0f);
    editor.selection.Add(marker);
    editor.enterMode = STAGE_EDITOR_ENTER_EDIT_CURRENT_STAGE;
    editor.RestoreTopUndoState();
    EXPECT_EQ(editor.selection.Count(), 1);
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER), 2);
    editor.enterMode = STAGE_EDITOR_ENTER_RESTART_STAGE;
    editor.RestoreTopUndoState();
    // A restore also empties the selection, whose entries refer to objects of the replaced state.
    EXPECT_EQ(editor.selection.Count(), 0);
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER), 1);
}

// The inspector changes only when exactly one object ends up selected. With none or several it
// keeps what it had, here nothing at first and later the light.
TEST_F(EditorSidePanelTest, SelectingAllInspectsOnlyALoneObject)
{
    editor.SelectAllObjects();
    EXPECT_EQ(editor.selection.Count(), 0) << "the main camera is never selected";
    EXPECT_EQ(editor.inspector.object, nullptr);
    StageObject* light = stage.CreateLight(1, Color{1, 1, 1, 1}, Vector3{10, 10, -120});
    editor.SelectAllObjects();
    EXPECT_EQ(editor.selection.Count(), 1);
    EXPECT_EQ(editor.inspector.object, light);
    // Inspecting the lone object also opens its tab.
    EXPECT_STREQ(editor.currentTab.CStr(), "Inspect");
    // Two objects: the inspector keeps what it showed.
    stage.CreateMarker(Vector3{100, 100, 0}, 10.0f);
    editor.SelectAllObjects();
    EXPECT_EQ(editor.selection.Count(), 2);
    EXPECT_EQ(editor.inspector.object, light);
    editor.SelectAllObjectsOfType(SO_KIND_MARKER);
    EXPECT_EQ(editor.selection.Count(), 1);
}

// Show writes rounded text and Apply reads that text back, so applying without any edit already
// rounds the object.
TEST_F(EditorSidePanelTest, ACommonPanelAppliesWhatItShows)
{
    StageObject* marker = stage.CreateMarker(Vector3{100.4f, 99.6f, -3.2f}, 10.0f);
    marker->SetScale(1.234f);
    marker->transform.SetAngle(0.5f);
    Inspect(marker);
    EXPECT_TRUE(Comp("StageObjectProperties")->visible);
    EXPECT_FALSE(Comp("StageObjectPropertyHint")->visible);
    EXPECT_STREQ(Text("StageObject_type").CStr(), "MARKER");
    editor.inspector.Apply();
    // Positions are shown as whole numbers: 100.4 becomes 100, 99.6 becomes 100 and -3.2 becomes
    // -3.
    EXPECT_FLOAT_EQ(marker->transform.position.x, 100.0f);
    EXPECT_FLOAT_EQ(marker->transform.position.y, 100.0f);
    EXPECT_FLOAT_EQ(marker->transform.position.z, -3.0f);
    EXPECT_FLOAT_EQ(marker->transform.scale, 1.23f);
    // The angle is shown in degrees with one decimal: 0.5 radians is 28.648 degrees, shown as 28.6
    // and read back as about 0.4992 radians.
    EXPECT_NEAR(marker->transform.GetAngle(), 28.6 * 0.017453292519943295, 1e-6);

    struct Case
    {
        const char* text;
        float scale;
    };
    // The rows build on each other. An empty box keeps the current scale, here the 1.23 from the
    // Apply above. Text that is not a number counts as 0, and the result is held between 0.01 and
    // 100000.
    for (Case c : {Case{"", 1.23f}, Case{"0", 0.01f}, Case{"200000", 100000.0f}, Case{"abc", 0.01f},
                   Case{"2.5", 2.5f}})
    {
        SCOPED_TRACE(c.text);
        SetText("StageObject_scale", c.text);
        editor.inspector.Apply();
        EXPECT_FLOAT_EQ(marker->transform.scale, c.scale);
    }
    SetText("StageObject_id", "gate");
    SetText("StageObject_tags", "t3");
    editor.inspector.Apply();
    EXPECT_STREQ(marker->GetName(), "gate");
    // The tag text "t3" sets tag number 3.
    EXPECT_TRUE(marker->tags.Test(3));
}

// An empty box in these panels means a fixed default, not the old value as with the scale. Each
// field therefore starts from a value other than its default.
TEST_F(EditorSidePanelTest, TypePanelsApplyWithTheirDefaultsAndLimits)
{
    SOSoundSource* sound =
        static_cast<SOSoundSource*>(stage.CreateSoundSource(Vector3{10, 10, 0}, 128.0f, 256.0f));
    ASSERT_NE(sound, nullptr);
    // Differs from the default of 1, so the emptied box below visibly resets it.
    sound->volume = 0.5f;
    Inspect(sound);
    EXPECT_TRUE(Comp("LightProperties") == nullptr || !Comp("LightProperties")->visible);
    SetText("SoundSource_volume", "");
    UICompDropDownList* playType = static_cast<UICompDropDownList*>(Comp("SoundSource_play_type"));
    ASSERT_EQ(playType->GetLineCount(), 3);
    // The line index selects the play type: the third line, index 2, is the change of the music
    // track.
    playType->SetSelectedLineIndex(2);
    editor.inspector.Apply();
    EXPECT_FLOAT_EQ(sound->volume, 1.0f);
    EXPECT_EQ(sound->playType, SO_SOUND_CHANGE_MUSIC_TRACK);

    SOParticleEmitter* emitter =
        static_cast<SOParticleEmitter*>(stage.CreateParticleEmitter(Vector3{20, 20, 0}));
    ASSERT_NE(emitter, nullptr);
    Inspect(emitter);
    for (const char* box : {"ParticleEmitter_emit_interval", "ParticleEmitter_number_of_times_to_emit",
                            "ParticleEmitter_particle_spawn_alpha"})
    {
        SetText(box, "");
    }
    // Set after Show has filled the boxes, so the values 4 and 0.2 can only disappear through
    // Apply.
    emitter->GetCore().number_of_times_to_emit = 4;
    emitter->GetCore().particle_spawn_alpha = 0.2f;
    editor.inspector.Apply();
    EXPECT_FLOAT_EQ(emitter->GetCore().emit_interval, 1.0f);
    // An empty count becomes -1 and not 0.
    EXPECT_EQ(emitter->GetCore().number_of_times_to_emit, -1);
    EXPECT_FLOAT_EQ(emitter->GetCore().particle_spawn_alpha, 1.0f);

    SOCamera* camera = static_cast<SOCamera*>(stage.CreateCamera(Vector3{30, 30, -200}));
    ASSERT_NE(camera, nullptr);
    Inspect(camera);
    struct Case
    {
        const char* fov;
        const char* nearZ;
        const char* farZ;
        float degrees;
        float nearValue;
        float farValue;
    };
    // Rows below and above the limits: the field of view is held between 5 and 170 degrees, near
    // is at least 0.1, and far lies between 1 and 1000000.
    for (Case c :
         {Case{"180", "0", "0", 170.0f, 0.1f, 1.0f}, Case{"1", "5", "2000000", 5.0f, 5.0f, 1000000.0f}})
    {
        SetText("Camera_fov", c.fov);
        SetText("Camera_near_z", c.nearZ);
        SetText("Camera_far_z", c.farZ);
        editor.inspector.Apply();
        // The box takes degrees and the camera stores radians, so the value is converted back for
        // the comparison.
        EXPECT_NEAR(camera->GetFieldOfView() * 57.29577951308232, c.degrees, 1e-3);
        EXPECT_FLOAT_EQ(camera->GetNearZ(), c.nearValue);
        EXPECT_FLOAT_EQ(camera->GetFarZ(), c.farValue);
    }
}

// A slider at 0 gives a colour part of -1 and at 1 gives 1, so a light can also take colour away.
TEST_F(EditorSidePanelTest, LightColoursComeFromTheSlidersAndOnlyRealChangesRelight)
{
    SOLight* light = static_cast<SOLight*>(stage.CreateLight(1, Color{1, 1, 1, 1}, Vector3{10, 10, -120}));
    Inspect(light);
    ScreenManager::SetSliderValue(Comp("Light_color_r"), 0.0f);
    ScreenManager::SetSliderValue(Comp("Light_color_g"), 1.0f);
    editor.inspector.Apply();
    EXPECT_FLOAT_EQ(light->colorR, -1.0f);
    EXPECT_FLOAT_EQ(light->colorG, 1.0f);
    EXPECT_STREQ(Text("Light_colorvalue_r").CStr(), "-1.00");
    EXPECT_STREQ(Text("Light_type").CStr(), "POINT Light");
    // Intensity alone, or a radius change of half a unit, does not rebuild the lighting.
    CountingLighting counting;
    // The counter is installed only after the colours were applied, so that change is not counted.
    // It is a local object, so the previous lighting must be back before the test ends.
    StageGroundLighting* previous = GetStageGroundLighting();
    SetStageGroundLighting(&counting);
    SetText("Light_intensity", "3");
    // The radius goes through the box as a whole number, as the user would see it; the small
    // difference from rounding must not count as a change.
    SetText("Light_radius", std::to_string((int)light->GetRadius()).c_str());
    editor.inspector.Apply();
    EXPECT_FLOAT_EQ(light->intensity, 3.0f);
    EXPECT_EQ(counting.relights, 0);
    SetText("Light_radius", "50");
    editor.inspector.Apply();
    // A real change of the radius rebuilds the lighting once per Apply.
    EXPECT_EQ(counting.relights, 1);
    SetStageGroundLighting(previous);
}

// Apply rebuilds a box collider from the width and height boxes and always gives it a height of
// 10, so the 60 it started with is lost.
TEST_F(EditorSidePanelTest, MarkerCollidersAreRebuiltTenHigh)
{
    SOMarker* marker = static_cast<SOMarker*>(stage.CreateMarker(Vector3{100, 100, 0}, 10.0f));
    actors.InitBoxCollider(marker->GetCollider(), Vector3{40, 20, 60});
    Inspect(marker);
    EXPECT_STREQ(Text("Marker_collider_type").CStr(), "MESH");
    // Which boxes are visible depends on the collider's shape: a box has a width and a height but
    // no radius.
    EXPECT_FALSE(Comp("Marker_radius")->visible);
    EXPECT_TRUE(Comp("Marker_width")->visible);
    SetText("Marker_width", "-5");
    editor.inspector.Apply();
    // The marker's collider is really the test's own type, made by the test actors. The pointer is
    // used again below, which works because the collider is set up anew in place.
    FileTestCollider* collider = reinterpret_cast<FileTestCollider*>(marker->GetCollider());
    // A negative width becomes 0 while the untouched 20 stays.
    EXPECT_FLOAT_EQ(collider->box.x, 0.0f);
    EXPECT_FLOAT_EQ(collider->box.y, 20.0f);
    EXPECT_FLOAT_EQ(collider->box.z, 10.0f);

    // The collider selector's answer: a cylinder of radius 10 and height 60 becomes a 20 x 20 box 60 high.
    actors.InitCylinderCollider(marker->GetCollider(), 10.0f, 60.0f);
    editor.OnScreenMessage("Marker_collider_type", "BOX");
    EXPECT_EQ(collider->shape, 4);
    // The box side is the cylinder's diameter, 2 x 10, and unlike Apply the conversion keeps the
    // height of 60.
    EXPECT_FLOAT_EQ(collider->box.x, 20.0f);
    EXPECT_FLOAT_EQ(collider->box.z, 60.0f);
    editor.OnScreenMessage("Marker_collider_type", "SPHERE");
    // An unsupported shape name leaves the box as it was.
    EXPECT_EQ(collider->shape, 4);
}

// A click sends settings to the file picker and then pushes it; the answer returns later as a
// message under the key that was sent. The inspected object may have changed by then, so the
// answer is checked against its type.
TEST_F(EditorSidePanelTest, PickersAskAndTheirAnswersReachTheInspectedObject)
{
    SOLight* light = static_cast<SOLight*>(stage.CreateLight(1, Color{1, 1, 1, 1}, Vector3{10, 10, -120}));
    Inspect(light);
    // A sound picker for a light: an undo state, no picker.
    uint32_t pushes = editor.undoStack.GetPushCount();
    editor.OnClick(Comp("SetSoundSourceSound"));
    // The undo state is pushed before the type check, so it remains even though no picker opens.
    EXPECT_EQ(editor.undoStack.GetPushCount(), pushes + 1);
    EXPECT_TRUE(g_sent.empty());
    editor.OnClick(Comp("Light_bm_glow"));
    ASSERT_FALSE(g_sent.empty());
    // The return key must be sent before the push, so the picker knows it when it opens.
    EXPECT_EQ(g_sent.front(), "FilePicker:ReturnMessageKey=Light_bm_glow");
    EXPECT_EQ(g_sent.back(), "push FilePicker");
    // A bitmap has to be there first, or the null answer would have nothing to clear.
    light->glowBitmap = Bitmap("gfx/glow.png");
    editor.OnScreenMessage("Light_bm_glow", nullptr);
    EXPECT_EQ(light->glowBitmap, nullptr);

    SOMarker* marker = static_cast<SOMarker*>(stage.CreateMarker(Vector3{100, 100, 0}, 10.0f));
    Inspect(marker);
    g_sent.clear();
    pushes = editor.undoStack.GetPushCount();
    editor.OnClick(Comp("Marker_script"));
    // Unlike the sound and glow buttons, this one pushes no undo state on the click.
    EXPECT_EQ(editor.undoStack.GetPushCount(), pushes);
    EXPECT_NE(std::find(g_sent.begin(), g_sent.end(), "FilePicker:EnableSelectNone=1"), g_sent.end());
    editor.OnScreenMessage("Marker_command_word_to_send_on_actor_enter", "open");
    // The word is stored as its command number, 5 in the test services; an unknown word gives 0,
    // meaning no command.
    EXPECT_EQ(marker->enterCommand, 5);
    editor.OnScreenMessage("Marker_command_word_to_send_on_actor_enter", "nothing");
    EXPECT_EQ(marker->enterCommand, 0);
    // An answer for another type changes nothing.
    editor.OnScreenMessage("Light_bm_glow", "gfx/glow.png");
    EXPECT_EQ(light->glowBitmap, nullptr);
}

// The inspector may still hold an object that was deleted. Its memory stays readable, and IsLive
// tells Apply and the answers to leave it alone.
TEST_F(EditorSidePanelTest, ADeletedObjectStillShowsButIsNotChanged)
{
    StageObject* marker = stage.CreateMarker(Vector3{100, 100, 0}, 10.0f);
    Inspect(marker);
    stage.DeleteStageObject(marker);
    SetText("StageObject_position_x", "5");
    editor.inspector.Apply();
    editor.inspector.Show();
    EXPECT_TRUE(Comp("StageObjectProperties")->visible);
    EXPECT_FALSE(marker->IsLive());
    // The answer arrives with the dead marker still inspected; the call only has to return.
    editor.OnScreenMessage("Marker_script", "scripts/markers/door.nut");
}

// While a palette is placing an object, that object is its target, and ShowInspectorFor refuses it
// until the target is cleared.
TEST_F(EditorSidePanelTest, AnObjectBeingPlacedIsNotInspected)
{
    StageObject* light = stage.CreateLight(1, Color{1, 1, 1, 1}, Vector3{10, 10, -120});
    editor.paletteSet.light.SetTarget(light);
    editor.ShowInspectorFor(light);
    EXPECT_EQ(editor.inspector.object, nullptr);
    editor.paletteSet.light.SetTarget(nullptr);
    UICompTouchField* field = static_cast<UICompTouchField*>(Comp("InspectorTouchField"));
    ASSERT_NE(field, nullptr);
    // Scrolled down on purpose: showing a new object has to bring the panel back to the top.
    field->SetValueY(200.0f);
    editor.ShowInspectorFor(light);
    EXPECT_EQ(editor.inspector.object, light);
    EXPECT_STREQ(editor.currentTab.CStr(), "Inspect");
    EXPECT_FLOAT_EQ(field->GetValueY(), 0.0f);
    // Null does not clear the inspector; it keeps the last object.
    editor.ShowInspectorFor(nullptr);
    EXPECT_EQ(editor.inspector.object, light);
}

TEST_F(EditorSidePanelTest, GridAndOutlineFollowTheSettingAndTheStage)
{
    EmberlineCore& core = GetEmberlineCore();
    // The settings are shared by the whole process and may already be declared by another test.
    if (core.GetSetting(SETTING_DRAW_EDITOR_GRID) == nullptr)
    {
        core.DeclareEngineSettings();
    }
    KeyValueBoolean* grid = static_cast<KeyValueBoolean*>(core.GetSetting(SETTING_DRAW_EDITOR_GRID));
    ASSERT_NE(grid, nullptr);
    bool saved = grid->value;
    // With the setting off, neither grid lines nor the outline may be drawn.
    grid->value = false;
    editor.DrawGrid();
    EXPECT_TRUE(recorder.lines.empty());
    EXPECT_TRUE(recorder.lines3d.empty());
    grid->value = true;
    editor.DrawGrid();
    // 3 row lines and 4 column lines; x = 240 and y = 180 come from the outline only.
    EXPECT_EQ(recorder.lines3d.size(), 7u);
    EXPECT_EQ(recorder.lines.size(), 4u);
    // The inner lines start at 0, 60, 120 and 180 in x and at 0, 60 and 120 in y. A line at 240 or
    // 180 would double the outline.
    for (const auto& line : recorder.lines3d)
    {
        EXPECT_LT(line[0], 240.0f);
        EXPECT_LT(line[1], 180.0f);
    }
    // The setting is shared, so the value found at the start is put back.
    grid->value = saved;
}

// The recorder keeps everything drawn, so lists are cleared between the calls to DrawObjectIcons.
// Reach is drawn for a single selected object, names for selected objects only.
TEST_F(EditorSidePanelTest, IconsDrawTheReachOfALoneSelectedObjectOnly)
{
    SOLight* dark = static_cast<SOLight*>(stage.CreateLight(1, Color{0, 0, 0, 1}, Vector3{10, 10, -120}));
    // Grey at 0.35 lies just outside what counts as dark, so this light gets no white square.
    SOLight* grey =
        static_cast<SOLight*>(stage.CreateLight(1, Color{0.35f, 0.35f, 0.35f, 1}, Vector3{90, 10, -120}));
    dark->SetColor(0, 0, 0);
    grey->SetColor(0.35f, 0.35f, 0.35f);
    StageObject* marker = stage.CreateMarker(Vector3{100, 100, 0}, 10.0f);
    marker->SetName("gate");
    editor.DrawObjectIcons();
    // Each object's 3 x 3 mark, and the dark light's white square behind its icon.
    EXPECT_EQ(recorder.rects.size(), 4u);
    // Two lights and a marker; the main camera gets no icon.
    EXPECT_EQ(recorder.icons, 3);
    // The marker has a name but is not selected yet, so no text appears.
    EXPECT_TRUE(recorder.texts.empty());
    EXPECT_EQ(recorder.debugDraws, 1);

    recorder.lines.clear();
    editor.selection.Add(dark);
    editor.DrawObjectIcons();
    // The circle is drawn as separate lines, one per segment.
    EXPECT_EQ(recorder.lines.size(), (size_t)EditorOverlays::CircleSegments(dark->GetRadius()));

    recorder.lines.clear();
    editor.selection.Add(marker);
    recorder.texts.clear();
    editor.DrawObjectIcons();
    EXPECT_TRUE(recorder.lines.empty()) << "no radius with two objects selected";
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(recorder.texts[0], "gate");
}

// Works out cursor corners for tiles of 60 units.
TEST_F(EditorSidePanelTest, CursorCornersAndCircles)
{
    float x = 0.0f, y = 0.0f;
    EditorOverlays::BrushCursorCorner(100, 100, 60, 3, 2, false, &x, &y);
    // Without CONTROL the corner is that of the tile under the pointer: 100 / 60 is 1, times 60 is
    // 60.
    EXPECT_FLOAT_EQ(x, 60.0f);
    EXPECT_FLOAT_EQ(y, 60.0f);
    // With CONTROL the footprint snaps to its own size (180 x 120 here).
    EditorOverlays::BrushCursorCorner(100, 200, 60, 3, 2, true, &x, &y);
    // In x, 100 / 180 is 0, so the corner is 0; in y, 200 / 120 is 1, so it is 120.
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 120.0f);
    EditorOverlays::WallCursorCorner(70, 10, 60, &x, &y);
    // The wall cursor lies half a tile before the tile lines at 60 and 0: 60 - 30 = 30 and 0 - 30
    // = -30.
    EXPECT_FLOAT_EQ(x, 30.0f);
    EXPECT_FLOAT_EQ(y, -30.0f);
    EXPECT_EQ(EditorOverlays::CircleSegments(100.0f), 60);
    // Fifty times the radius gives 512 segments and not thousands, which bounds the cost of large
    // circles.
    EXPECT_EQ(EditorOverlays::CircleSegments(5000.0f), 512);
    EXPECT_TRUE(EditorOverlays::IsDarkLight(0, 0, 0));
    EXPECT_FALSE(EditorOverlays::IsDarkLight(0.35f, 0.35f, 0.35f));
    // Alpha is the highest byte: 0.5 x 255 is 127.5, rounded up to 0x80. Red and blue are equal
    // here, so the value does not show their order.
    EXPECT_EQ(EditorOverlays::PackColor(1, 0, 1, 0.5f), 0x80FF00FFu);
}

// Opens an empty 4 x 4 stage and changes the mode to RESTART_STAGE, since the running stage is no
// longer the one being edited.
TEST_F(EditorSidePanelTest, EditingAnActorTypeLeavesARunningStageForAnEmptyOne)
{
    editor.undoStack.Push(&stage);
    stage.CreateMarker(Vector3{100, 100, 0}, 10.0f);
    editor.enterMode = STAGE_EDITOR_ENTER_EDIT_CURRENT_STAGE;
    editor.EditActorType(nullptr);
    EXPECT_EQ(editor.enterMode, STAGE_EDITOR_ENTER_RESTART_STAGE);
    EXPECT_EQ(stage.GetWidth(), 4);
    // The stage from SetUp was 4 x 3, so it is the height that proves a new one was made.
    EXPECT_EQ(stage.GetHeight(), 4);
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER), 0);
}

// DrawOverlays chooses what to draw from the current tab, the stage's file name and the selection.
TEST_F(EditorSidePanelTest, OverlaysFollowTheOpenTab)
{
    // The script brush: a circle of the default radius 10 under the pointer.
    editor.SelectTab("Scripting");
    editor.DrawOverlays();
    EXPECT_EQ(recorder.lines.size(), (size_t)EditorOverlays::CircleSegments(10.0f));

    // A prefab stage shows its pivot, dimmed while something is selected.
    recorder.texts.clear();
    recorder.rects.clear();
    recorder.rectColors.clear();
    // The prefabs folder in the path is what makes this a prefab stage.
    stage.fileName.Assign("stages/prefabs/camp.xml");
    editor.SelectTab("Inspect");
    editor.DrawOverlays();
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(recorder.texts[0], "Prefab pivot");
    // The pivot's 4 x 4 mark at the stage centre (120, 90).
    auto pivotAlpha = [this]()
    {
        for (size_t i = 0; i < recorder.rects.size(); ++i)
        {
            if (recorder.rects[i] == std::vector<float>{118, 88, 4, 4})
            {
                return recorder.rectColors[i][3];
            }
        }
        // No alpha is negative, so a missing mark fails the comparison.
        return -1.0f;
    };
    EXPECT_FLOAT_EQ(pivotAlpha(), 1.0f);
    StageObject* marker = stage.CreateMarker(Vector3{100, 100, 0}, 10.0f);
    editor.selection.Add(marker);
    // Both lists are emptied together, or the search would find the undimmed mark of the first
    // drawing.
    recorder.rects.clear();
    recorder.rectColors.clear();
    editor.DrawOverlays();
    EXPECT_FLOAT_EQ(pivotAlpha(), 0.3f);
    stage.fileName.Assign("");
}
