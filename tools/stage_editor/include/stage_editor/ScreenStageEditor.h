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
#include "stage_editor/EditorTransformDrag.h"
#include "stage_editor/EditorTransformTools.h"
#include "stage_editor/EditorUndoStack.h"

class StageObject;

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
    void OnFocusLost(PointerState* pointer, UIComp* comp) override;
    void OnBecomeTopScreen() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;

    // The object list; answers the stage's total object count.
    int RefreshObjectList();
    void QueueActorForRelighting(StageObject* actor);
    void QueueAllActorsForRelighting();
    void OpenTab(const char* tabName);
    void SelectPalette(const char* paletteName);
    EditorPalette* GetOpenPalette();
    // An undo point unless a running stage is edited in place.
    void PushUndoPoint();
    void SetStageFromTopUndoState();
    void RefreshStageInfoPanel();
    // The stage camera's edit boxes; an empty box keeps the camera's current value.
    Vector3 ReadStageCameraAngles();
    Vector3 ReadStageCameraPosition();
    // Ground tile types and the editor's data file again, then every palette rebuilt.
    void ReloadPalettes();
    // Selected count 0, inspector announced, panel state refreshed.
    void ResetInspector();
    // A key press as a shortcut; false leaves it to the stage view's tools.
    bool HandleShortcutKey(Stage* stage, int key);
    // Asks the object picker for the selection's new parent.
    void OpenParentPicker();
    // The scale (S), rotate (R, then X, Y or Z) and height (D) drags: started, switched and ended by keys,
    // ended by a button press; while one runs the pointer does nothing else.
    bool HandleTransformEvent(Stage* stage, cv_event_t* event);
    // The Walls tab: presses and strokes with the left button place or erase wall tiles.
    bool HandleWallInput(Stage* stage, cv_event_t* event);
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
    String currentPalette;
    Array<StageObjectHandle> relightQueue;
    StageObject* inspected = nullptr;
    EditorPaletteSet paletteSet;
    EditorSelection selection;
    EditorCamera camera;
    String objectFilter;
    bool objectFilterSet = false;
    bool panelOpen = false;
    float panelSlide = 0.0f;
    int runScriptRepeats = 0;
    String runScriptPath;
    StageEditorEnterMode enterMode = STAGE_EDITOR_ENTER_NONE;
    EditorCommands commands;
    StageClipboard clipboard;
    EditorTransformDrag drag;
    // Where the current wall stroke began (SHIFT keeps the stroke straight from it).
    Vector3 wallStrokeOrigin;
    // The running move was started by G (a press ends it) rather than by a drag.
    bool keyMove = false;
    // The ground tile brush: span in cells and its script.
    int brushSpanX = 1;
    int brushSpanY = 1;
    String brushScript;
    String brushMode;
    // The editor's snap-to-grid setting.
    bool snapToGrid = false;

  private:
    void UpdatePanelSlide(float dt);
    void SelectAndFocus(StageObject* object);
    bool HandleListClick(UIComp* comp);
};

ScreenStageEditor& GetStageEditor();
EditorCamera& GetStageEditorCamera();
EditorSelection& GetStageEditorSelection();
int RefreshStageEditorObjectList();
void QueueActorForRelighting(StageObject* actor);
void QueueAllActorsForRelighting();
// Builds the editor and its sub-screens (each registers itself under its name); the program calls it once.
void StageEditor_RegisterScreens();
