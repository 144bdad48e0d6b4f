// The developer-mode stage editor: edits the current stage in place with palettes, an object list, an
// inspector, commands and an eased camera.
#pragma once

#include <cmath>

#include "cv/Array.h"
#include "cv/String.h"
#include "framework/screens/Screen.h"
#include "stage_editor/EditorCamera.h"
#include "stage_editor/EditorCommands.h"
#include "stage_editor/EditorContentPalettes.h"
#include "stage_editor/EditorShortcuts.h"
#include "stage_editor/EditorTransformDrag.h"
#include "stage_editor/EditorTransformTools.h"
#include "stage_editor/EditorUndoStack.h"
#include "stage_editor/StageObjectInspector.h"

class ActorAttributeStore;
class ActorType;
class GroundTileType;
class SOCamera;
class Stage;
class StageObject;

// The ground-tile brush: its script, run in a Squirrel machine of its own that keeps the script's state
// between calls, and the editor screen whose span boxes it reads.
struct GroundTileBrush
{
    static constexpr const char* kDefaultScript = "scripts/ground-tile-brushes/brush-paint.nut";

    // Restarts with the default script in a new machine and spans of one cell.
    void Reset();
    // Releases the machine (the screen's unload).
    void Release();
    // The old machine released, a new one made and the file run in it; false when the file is missing.
    bool SetScript(const char* path);

    // The span boxes "GroundTileBrush_span_x" and "GroundTileBrush_span_y": 1 when missing or empty.
    int GetSpanX() const;
    int GetSpanY() const;
    void SetSpans(int spanX, int spanY);

    // One cell: a type goes through the script's "SetGroundTile" (column, row, the type's id); the eraser
    // through "RemoveGroundTile" when the script has it, otherwise the cell only loses its type.
    void ApplyToCell(Stage* stage, int column, int row, GroundTileType* type);
    // Paints the span footprint from the ground point, 60 units per cell, each cell through the script
    // (the eraser writes the cell directly). With snap the footprint starts on its own grid. Answers the
    // number of cells painted.
    int Paint(Stage* stage, float groundX, float groundY, bool snap, GroundTileType* type, bool eraser);
    // The flood fill from the cell under the ground point, each cell through ApplyToCell.
    int Fill(Stage* stage, float groundX, float groundY, GroundTileType* type);
    // SHIFT drags and SHIFT wheel turns set the span; ground is the point under the pointer.
    bool HandleSpanInput(cv_event_t* event, const Vector3& ground);

    String scriptPath;
    void* vm = nullptr;
    Screen* screen = nullptr;
    bool spanDragActive = false;
    float spanDragStart[2] = {0.0f, 0.0f};
};

class ScreenStageEditor : public Screen
{
  public:
    ScreenStageEditor();
    ~ScreenStageEditor() override;

    bool Preload() override;
    void Unload() override;
    void Draw() override;
    void OnDrawComponent(UIComp* comp) override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    void OnResolutionChanged(int, int) override { Update(0.0f); }
    void OnBackAction() override;
    // Leaves the editor without asking.
    void Leave();
    // Saves the stage with Save (into its file, or the Save As picker for a stage without one).
    void SaveStage(Stage* stage);
    // The stage differs from the one last opened or saved in the editor.
    bool HasUnsavedChanges();
    // Leaves the editor for a test play of the stage ("Test stage").
    void StartTestPlay(Stage* stage);
    void OnFocusLost(PointerState* pointer, UIComp* comp) override;
    void OnBecomeTopScreen() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    bool OwnsShortcutKey(int key) override;
    // The editor's own handling of an input event, before the release's undo point.
    bool HandleInputEvent(cv_event_t* event);
    void OnScreenMessage(const char* key, const char* value) override;

    // The object list; answers the stage's total object count.
    int RefreshObjectList();
    void QueueActorForRelighting(StageObject* actor);
    void QueueAllActorsForRelighting();

    // Side panel and tabs.
    // Opens a tab (null: every tab button active, every tab group hidden). "Walls" and "Scripting" empty
    // the selection and the inspector.
    void SelectTab(const char* tabName);
    // With the panel open and no tab open: the first tab of the strip.
    void OpenFirstTabWhenNoneIsOpen();
    // The palette of the "AddStageObjects" tab; a name no palette has is only stored.
    void SelectObjectPalette(const char* paletteName);
    // The palette that gets the per-frame update and the clicks while the current tab is open, or null.
    EditorPalette* GetCurrentPalette();
    // The filter box into the current object palette, when the texts differ.
    void SyncPaletteFilter();
    // Slides the panel (dt in seconds): out while another screen is on top.
    void UpdateSidePanel(float dt);
    // "Paint" or "Fill".
    void SetGroundTileBrushMode(const char* mode);
    // The panel offset for a slide (0 shown .. 1 out) and the screen manager's scales.
    static float GetSidePanelOffset(float factor, float slide, float scaleX, float scaleY);

    // Stage settings.
    // Fills the stage settings, the camera and ambient fields and the object list.
    void RefreshPanels();
    // The six stage camera boxes, except one a cursor focuses.
    void RefreshStageCameraFields();
    void RefreshAmbientFields();
    // Back to the stage on top of the undo stack (not while a running stage is edited).
    void RestoreTopUndoState();
    void SelectAllObjects();
    // Every object the objects list shows under its filter.
    void SelectListedObjects();
    void SelectAllObjectsOfType(uint32_t typeId);
    // The stage's file name without "res://data/stages/" and "stages/"; of a file elsewhere (a mod's, the
    // documents folder's) only its name.
    static String GetShortStageFileName(const char* fileName);

    // Inspector.
    // Inspects the object unless a palette is placing it; opens the tab "Inspect".
    void ShowInspectorFor(StageObject* object);
    // Leaves the stage (kept on the undo stack) for the actor type editor on an empty stage.
    void EditActorType(ActorType* type);

    // Stage view overlays (drawn over the "Game" component).
    void DrawGrid();
    void DrawOverlays();
    void DrawStageBounds();
    void DrawObjectIcons();
    void DrawFillCursor(float x, float y);
    void DrawKeyValueLinks(StageObject* object);
    // Sticks the selected decal onto the actor under the pointer while the left button drags it.
    void UpdateDecalPlacement();

    // An undo point unless a running stage is edited in place.
    void PushUndoPoint();
    // The stage camera's edit boxes; an empty box keeps the camera's current value.
    Vector3 ReadStageCameraAngles();
    Vector3 ReadStageCameraPosition();
    // Ground tile types and the editor's data file again, then every palette rebuilt.
    void ReloadPalettes();
    // Every actor type (with its model), or every loaded model, read again; the stage is rebuilt from the
    // top undo state so that its objects take the new data, the view staying where it was.
    void ReloadAllActorTypes();
    void ReloadAllModels();
    // Selection emptied, the inspector on no object, panels refreshed.
    void ResetInspector();
    // A key press as a shortcut; false leaves it to the stage view's tools.
    EditorShortcut ShortcutOf(int key);
    bool HandleShortcutKey(Stage* stage, int key);
    // Asks the object picker for the selection's new parent.
    void OpenParentPicker();
    // The scale (S), rotate (R, then X, Y or Z) and height (D) drags: started, switched and ended by keys,
    // ended by a button press; while one runs the pointer does nothing else.
    bool HandleTransformEvent(Stage* stage, cv_event_t* event);
    // The Walls tab: presses and strokes with the left button place or erase wall tiles.
    bool HandleWallInput(Stage* stage, cv_event_t* event);
    // The Ground tab: paints or fills ground tiles through the brush script; always handled.
    bool HandleGroundInput(Stage* stage, cv_event_t* event);
    // The Scripting tab: the selected script brush gets the ground point on press, drag and release.
    bool HandleScriptBrushInput(Stage* stage, cv_event_t* event);
    // Runs one script brush callback in a fresh machine: kind 0 press, 1 move, 2 release.
    void RunScriptBrush(const char* script, int kind, int x, int y);
    // The actor buttons of the inspector: the attribute store for the key-value store editor, the
    // animation stack and the props as popups.
    void EditActorAttributes(StageObject* object);
    void ShowActorAnimationStack(StageObject* object);
    void ShowActorProps(StageObject* object);
    // Whether the pointer lies over the side panel ("Editor") or its tab bar ("EditorTabs").
    bool IsOverSidePanel();
    // A palette press: the palette's new object (or its list) becomes the selection, moved with the pointer.
    void BeginPalettePlacement(Stage* stage, EditorPalette* palette);
    // Objects under placement show only away from the panel.
    void ShowPlacedObjects(bool visible);
    // The release: kept where they are, or deleted when dropped back onto the panel; answers how many went.
    int EndPalettePlacement(Stage* stage, bool cancel);
    // The near plane the stage view uses for a camera height (z grows downward).
    static float GetViewNearPlane(float cameraZ)
    {
        return cameraZ > -500.0f ? 50.0f : fmaxf(100.0f - 0.5f * cameraZ, 10.0f);
    }
    static float GetViewFarPlane(float cameraZ) { return 5000.0f - cameraZ; }

    EditorUndoStack undoStack;
    String currentTab;
    // The palette of the "AddStageObjects" tab.
    String objectPalette;
    Array<StageObjectHandle> relightQueue;
    StageObjectInspector inspector;
    EditorPaletteSet paletteSet;
    EditorSelection selection;
    EditorCamera camera;
    String objectFilter;
    bool objectFilterSet = false;
    // Asked by a test play's "Restart level": once entered, the editor starts the test play again.
    bool testPlayAgain = false;
    // The stage as it was last opened or saved in the editor (its snapshot text).
    String savedStage;
    // The current stage is what its file holds now.
    void NoteStageSaved();
    // The user asked for the panel; how far it has slid out (0 shown .. 1 out).
    bool sidePanelOpen = false;
    float sidePanelSlide = 0.0f;
    int runScriptRepeats = 0;
    // A thumbnail clicked (pressed and released on it): its objects wait for the next press to be placed.
    bool placingByClick = false;
    int placementPressItem = -1;
    String runScriptPath;
    StageEditorEnterMode enterMode = STAGE_EDITOR_ENTER_NONE;
    // The timeline event that leaving starts (set by the event that opened the editor); empty: pop.
    String returnEvent;
    EditorCommands commands;
    StageClipboard clipboard;
    EditorTransformDrag drag;
    // Where the current wall stroke began (SHIFT keeps the stroke straight from it).
    Vector3 wallStrokeOrigin;
    // The running move was started by G (a press ends it) rather than by a drag.
    bool keyMove = false;
    // The ground tile brush: span in cells, its mode and script.
    int brushSpanX = 1;
    int brushSpanY = 1;
    String groundTileBrushMode;
    GroundTileBrush groundTileBrush;
    // The file of the script last run on the stage ("ToolRunScript").
    String lastRunScript;
    // A decal is being stuck onto actors while the left button is held.
    bool stickingDecal = false;
    // The camera view's stage preview (made through the preview hooks), or null.
    void* cameraPreview = nullptr;
    // The store last built for the key-value store editor from an actor's attributes; the editor edits
    // it in place and the stage editor owns it.
    ActorAttributeStore* actorAttributes = nullptr;

  private:
    void SelectAndFocus(StageObject* object);
    void DrawCameraPreview(UIComp* comp);
    bool HandleListClick(UIComp* comp);
};

ScreenStageEditor& GetStageEditor();
EditorCamera& GetStageEditorCamera();
EditorSelection& GetStageEditorSelection();
int RefreshStageEditorObjectList();
void QueueActorForRelighting(StageObject* actor);
void QueueAllActorsForRelighting();
// The stage's relighting of actors: an actor near a changed light takes its lighting again; in the editor,
// actors under a shadow-casting light go to the editor's relight queue. The program calls it once.
void StageEditor_InstallRelightHooks();
// Builds the editor and its sub-screens (each registers itself under its name); the program calls it once.
void StageEditor_RegisterScreens();
