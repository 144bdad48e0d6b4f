/*
 * Runs the stage editor screen, turning clicks, keys, pointer events and messages from other
 * screens into edits of the current stage. Input passes through an ordered chain of shortcuts,
 * camera, transform tools, wall brush, palette placement, brush tabs and selection, and the first
 * taker ends it. OnClick dispatches on component names, and OnScreenMessage receives the answers
 * of pickers and popups. The selection, undo stack and enter mode are shared with the command
 * object, and the enter mode decides whether the stage may be rebuilt from undo states. Edits
 * usually push an undo point first and end with RefreshPanels, which writes the stage back into
 * the UI.
 */
#include "stage_editor/ScreenStageEditor.h"

#include <cstdlib>
#include <cstring>

#include "actors/core/SOActor.h"
#include "cv/Audio.h"
#include "cv/AudioManager.h"
#include "cv/BitmapTable.h"
#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/Font.h"
#include "stage_editor/EditorBrushes.h"
#include "stage_editor/StageEditorPreviewHooks.h"
#include "scripting/SquirrelManager.h"
#include "ui/UICompTouchField.h"
#include "world/SODecal.h"
#include "world/SOParticleEmitter.h"
#include "actors/types/ActorType.h"
#include "content/Model.h"
#include "content/ModelManager.h"
#include "world/StageDrawing.h"
#include "world/StageRenderer.h"
#include "stage_editor/EditorShortcuts.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/ProgramConfig.h"
#include "cv/ShaderEffect.h"
#include "cv/TextBuffer.h"
#include "cv/UnsetHook.h"
#include "framework/EditedFiles.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/ScreenManager.h"
#include "framework/screens/ScreenTextPrompt.h"
#include "stage_editor/StageEditorActorInfo.h"
#include "stage_editor/StageEditorFiles.h"
#include "stage_editor/StageEditorResources.h"
#include "world/GroundTileType.h"
#include "world/Tileset.h"
#include "ui/UICompDropDownList.h"
#include "ui/UICompListbox.h"
#include "ui/UISet.h"
#include "world/Camera.h"
#include "world/SOLight.h"
#include "world/Stage.h"
#include "world/StageObjectPool.h"
#include "world/StageServices.h"

namespace
{
// A null text matches nothing, which lets callers pass the name of a component that was not found.
// The prefix must not be null.
bool StartsWith(const char* text, const char* prefix)
{
    return text != nullptr && strncmp(text, prefix, strlen(prefix)) == 0;
}
// Only the first argument may be null, and then nothing matches; the second must be a real string
// whenever the first is one.
bool Is(const char* a, const char* b)
{
    return a != nullptr && strcmp(a, b) == 0;
}
// Mouse buttons share the key numbering: HandleWallInput asks for EDITOR_KEY_MOUSE_LEFT this way.
bool KeyHeld(int key)
{
    return CV_Core_GetKeyState(key) != 0;
}

// A short notice on the on-screen console.
void ConsoleNotice(const char* text)
{
    GetEmberlineCore().GetConsole().AddLine(0, text, 2.0f);
}

// Finds the editor by the name its constructor sets, so these calls end in
// ScreenStageEditor::OnScreenMessage. Without a screen of that name the message is dropped.
void SendToEditor(const char* key, const char* value)
{
    Screen* editor = Screen::FindScreen("StageEditor");
    if (editor != nullptr)
    {
        GetScreenManager().SendScreenMessage(editor, key, value);
    }
}

// The main camera copied aside while a stage is reloaded, so the view stays where it was.
class MainCameraKeeper
{
  public:
    // Create it before the reload and let it go out of scope afterwards: the constructor copies
    // the camera and the destructor writes it back. The stage must not be null and must outlive
    // the keeper.
    explicit MainCameraKeeper(Stage* stage) : stage(stage)
    {
        SOCamera* camera = dynamic_cast<SOCamera*>(stage->GetMainCamera());
        if (camera != nullptr)
        {
            saved.Reset();
            saved.CopyFrom(camera);
            kept = true;
        }
    }
    ~MainCameraKeeper()
    {
        // Looked up again instead of remembered, because the reload may have replaced the camera
        // object.
        SOCamera* camera = dynamic_cast<SOCamera*>(stage->GetMainCamera());
        if (kept && camera != nullptr)
        {
            camera->CopyFrom(&saved);
            camera->UpdateTransform();
        }
    }

  private:
    Stage* stage;
    SOCamera saved;
    // Stays false when the stage had no main camera to copy; the destructor then leaves the loaded
    // camera as it is.
    bool kept = false;
};
} // namespace

ScreenStageEditor& GetStageEditor()
{
    // Created on the first call and not deleted here, so the references handed out by the
    // functions below stay valid until the program ends.
    static ScreenStageEditor* editor = new ScreenStageEditor();
    return *editor;
}
EditorCamera& GetStageEditorCamera()
{
    return GetStageEditor().camera;
}
EditorSelection& GetStageEditorSelection()
{
    return GetStageEditor().selection;
}
int RefreshStageEditorObjectList()
{
    return GetStageEditor().RefreshObjectList();
}
void QueueActorForRelighting(StageObject* actor)
{
    GetStageEditor().QueueActorForRelighting(actor);
}
void QueueAllActorsForRelighting()
{
    GetStageEditor().QueueAllActorsForRelighting();
}

// Connects the stage's lighting to the editor in two ways: one hook marks an actor dirty at once,
// the other puts it in the editor's queue, which Update works off in small portions.
void StageEditor_InstallRelightHooks()
{
    StageRelightHooks hooks;
    hooks.markActorLightingDirty = [](StageObject* object)
    {
        // The kind is tested before the conversion, so lights, decals and other kinds are ignored.
        SOActor* actor = object != nullptr && object->IsType(SO_KIND_ACTOR) ? SOActor_From(object) : nullptr;
        if (actor != nullptr)
        {
            actor->MarkLightingDirty();
        }
    };
    hooks.addEditorActorToRelight = QueueActorForRelighting;
    Stage_SetRelightHooks(&hooks);
}

// The commands get the addresses of the selection, undo stack and enter mode, so they act on the
// same state as this screen. The editor camera starts with the main camera's position as its
// target, or at the origin without one.
ScreenStageEditor::ScreenStageEditor() : commands(&selection, &undoStack, &enterMode)
{
    SOCamera* main = GetEditorMainCamera();
    camera.targetPosition = main != nullptr ? main->transform.position : Vector3{};
    SetName("StageEditor");
}

ScreenStageEditor::~ScreenStageEditor()
{
    delete actorAttributes;
    relightQueue.Free();
    selection.handles.Free();
}

// The UI set comes first because the calls below look up its components. The panel, tab, brush
// mode and palette then get their starting values.
bool ScreenStageEditor::Preload()
{
    LoadUISet("editor/ui");
    selectorDisabled = true;
    inspector.screen = this;
    SetGroundTileBrushMode("Paint");
    GetStageEditorResources().Load();
    sidePanelOpen = false;
    // Slide 0 is in view and 1 is out of view. Starting at 0, the long time step below gives 10 *
    // 2.5 = 25, which is clamped to 1.
    sidePanelSlide = 0.0f;
    // A closed panel goes fully out of view at once.
    UpdateSidePanel(10.0f);
    SelectTab("None");
    SelectObjectPalette("ActorPalette");
    enterMode = STAGE_EDITOR_ENTER_NONE;
    runScriptRepeats = 0;
    return true;
}

void ScreenStageEditor::Unload()
{
    for (int i = 0; i < paletteSet.list.Count(); ++i)
    {
        paletteSet.list[i]->Unload();
    }
    groundTileBrush.Release();
    const StageEditorPreviewHooks& hooks = StageEditor_GetPreviewHooks();
    // The preview is released through the hook, and the pointer is cleared whether or not the hook
    // is set, so a later Unload does not free it again.
    if (cameraPreview != nullptr && CV_HookSet(hooks.free, "StageEditorPreviewHooks.free"))
    {
        hooks.free(cameraPreview);
    }
    cameraPreview = nullptr;
}

// Eases the slide with s * s * (3 - 2s), which starts and ends gently. Factor 0.1725, both scales
// 1 and slide 0.5 give 0.1725 * 1.3 * 0.5, about 0.112. The width factor is capped at 1.38, which
// also serves a zero scaleX without dividing by it.
float ScreenStageEditor::GetSidePanelOffset(float factor, float slide, float scaleX, float scaleY)
{
    float s = slide;
    float widthFactor = scaleX > 0.0f ? fminf(1.3f / scaleX, 1.38f) : 1.38f;
    return factor * scaleY * widthFactor * s * s * (3.0f - 2.0f * s);
}

// Must run each frame, even when another screen is on top: in that case the panel is hidden and
// slides out whatever sidePanelOpen says.
void ScreenStageEditor::UpdateSidePanel(float dt)
{
    UIComp* panel = uiSet != nullptr ? GetComp("Editor") : nullptr;
    if (panel == nullptr)
    {
        return;
    }
    ScreenManager& manager = GetScreenManager();
    float factor = 0.35714287f;
    float direction = 1.0f;
    if (manager.GetTopScreen() == this)
    {
        panel->SetVisibleWithAnimation(true);
        factor = 0.1725f;
        direction = sidePanelOpen ? -1.0f : 1.0f;
    }
    else
    {
        panel->SetVisibleWithAnimation(false);
    }
    // At 2.5 per second a full slide takes 0.4 seconds. The clamp keeps the value within 0 to 1,
    // the range the easing formula needs.
    sidePanelSlide = fminf(fmaxf(sidePanelSlide + dt * 2.5f * direction, 0.0f), 1.0f);
    panel->position_offset.x = GetSidePanelOffset(factor, sidePanelSlide, manager.scaleX, manager.scaleY);
    UIComp* toggle = GetComp("TogglePanel");
    if (toggle != nullptr)
    {
        ScreenManager::SetCompText(toggle, "%s", sidePanelOpen ? ">" : "<");
    }
}

// The mode is stored before the UI check, so OnEnter can show it again after the UI set was
// reloaded.
void ScreenStageEditor::SetGroundTileBrushMode(const char* mode)
{
    groundTileBrushMode.Assign(mode != nullptr ? mode : "");
    if (uiSet == nullptr)
    {
        return;
    }
    // First every mode button is made active and every mode group hidden; the lines after the loop
    // then single out the chosen one. For "Paint" that disables SetGroundTileBrushMode_Paint and
    // shows TabGroundTileBrushMode_Paint.
    for (int i = 0; i < uiSet->GetNumComps(); ++i)
    {
        UIComp* comp = uiSet->GetCompByIndex(i);
        const char* compName = comp != nullptr ? comp->name.CStr() : nullptr;
        if (StartsWith(compName, "SetGroundTileBrushMode_"))
        {
            ScreenManager::SetCompActive(comp, true);
        }
        else if (StartsWith(compName, "TabGroundTileBrushMode_"))
        {
            ScreenManager::SetCompVisible(comp, false);
        }
    }
    String button = String::Format("SetGroundTileBrushMode_%s", groundTileBrushMode.CStr());
    String group = String::Format("TabGroundTileBrushMode_%s", groundTileBrushMode.CStr());
    ScreenManager::SetCompActive(GetComp(button.CStr()), false);
    ScreenManager::SetCompVisible(GetComp(group.CStr()), true);
}

// The pointer is cleared after the release, so calling this twice releases the machine once.
void GroundTileBrush::Release()
{
    if (vm != nullptr)
    {
        GetSquirrelManager().ReleaseVM((HSQUIRRELVM)vm);
        vm = nullptr;
    }
}

// The two span fields are set to 1 to match brushSpanX and brushSpanY, which OnEnter resets just
// before calling this.
void GroundTileBrush::Reset()
{
    screen = Screen::FindScreen("StageEditor");
    spanDragActive = false;
    SetScript(kDefaultScript);
    if (screen != nullptr && screen->uiSet != nullptr)
    {
        ScreenManager::SetCompText(screen->GetComp("GroundTileBrush_span_x"), "%d", 1);
        ScreenManager::SetCompText(screen->GetComp("GroundTileBrush_span_y"), "%d", 1);
    }
}

// Prepares the stage for editing, resets the tools, shows the last tab again and then, in restart
// mode only, brings back the edited stage. Without a current stage only the relight queue is
// emptied.
void ScreenStageEditor::OnEnter()
{
    relightQueue.Empty();
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        CV_Core_Report(1, "The stage editor needs a current stage.");
        return;
    }
    // The grid and the tools need cells, so a stage without them gets a default size of 16 by 16.
    if (!stage->HasCells())
    {
        stage->Init(16, 16, 60, 2);
    }
    stage->editing = true;
    stage->testingFromEditor = false;
    EmberlineListener* listener = GetEmberlineCore().GetActiveListener();
    if (listener != nullptr)
    {
        // The listener learns whether the stage will be restarted; StartTestPlay and this call use
        // the same test of the enter mode.
        listener->OnEditorEntered(enterMode == STAGE_EDITOR_ENTER_RESTART_STAGE);
    }
    runScriptRepeats = 0;
    uint32_t t0 = CV_Core_GetTime();
    camera.Stop();
    for (int i = 0; i < paletteSet.list.Count(); ++i)
    {
        paletteSet.list[i]->Refresh(nullptr, 0);
    }
    brushSpanX = brushSpanY = 1;
    groundTileBrush.Reset();
    // The old selection and inspected object are dropped before the stage can be restored below,
    // as that may replace the objects they refer to.
    selection.state = 0;
    selection.hovered = nullptr;
    selection.Clear();
    RefreshAmbientFields();
    inspector.screen = this;
    inspector.object = nullptr;
    inspector.Show();
    // Apply Mods reloads every screen's UI set, whose file shows every tab page and brush mode: the page,
    // brush mode and object palette the editor had chosen are shown again, alone.
    const String tab = currentTab.IsEmpty() ? String("None") : currentTab;
    SelectTab(tab.CStr());
    // A copy is passed, because the callee assigns its argument to the very member it came from.
    // The tab and the palette are handled the same way.
    const String brushMode = groundTileBrushMode;
    SetGroundTileBrushMode(brushMode.CStr());
    const String palette = objectPalette;
    SelectObjectPalette(palette.CStr());
    RefreshPanels();
    SyncPaletteFilter();
    CV_Core_DeveloperPrint("Initializing editor palettes took %d msecs", (int)(CV_Core_GetTime() - t0));
    uint32_t t1 = CV_Core_GetTime();
    if (enterMode == STAGE_EDITOR_ENTER_RESTART_STAGE)
    {
        // The top undo state wins over the file, so edits that were not saved survive a test play.
        // The file is loaded only while the stack is still empty.
        if (undoStack.Count() > 0)
        {
            RestoreTopUndoState();
        }
        else if (!stage->fileName.IsEmpty())
        {
            // Copied, because Load works on the stage that owns this string.
            String path = stage->fileName;
            {
                // The inner block ends the keeper before the undo point is pushed, so the first
                // state already contains the kept camera.
                MainCameraKeeper keeper(stage);
                stage->Load(path.CStr());
            }
            PushUndoPoint();
        }
        if (AudioManager::Get() != nullptr)
        {
            AudioManager::Get()->StopMusic(0.5f);
        }
    }
    CV_Core_DeveloperPrint("Loading stage took %d msecs", (int)(CV_Core_GetTime() - t1));
    // Back from a test play the stage is the one edited before it, saved or not.
    if (enterMode != STAGE_EDITOR_ENTER_RESTART_STAGE)
    {
        NoteStageSaved();
    }
}

// Clears the flag that OnEnter sets on the stage.
void ScreenStageEditor::OnLeave()
{
    Stage* stage = GetCurrentStage();
    if (stage != nullptr)
    {
        stage->editing = false;
    }
}

// Only asks; the pressed button comes back as the message "LeaveStageEditor", and just the answer
// "Leave" closes the editor.
void ScreenStageEditor::OnBackAction()
{
    // Escape first ends a running transform or move (the key handler does that).
    if (drag.mode != EDITOR_TRANSFORM_NONE || (selection.state >= 2 && selection.state <= 10))
    {
        return;
    }
    GetEmberlineCore().ShowPopup("Leave Stage Editor",
                                 HasUnsavedChanges()
                                     ? "Leave the stage editor?\n\nChanges not saved with Save or Save As are lost."
                                     : "Leave the stage editor?\n\nThere are no unsaved changes.",
                                 "Leave,Cancel", this, "LeaveStageEditor");
}

namespace
{
// The caller of TakeSnapshot owns the buffer, so the text is copied out and the buffer deleted. No
// stage or no snapshot gives an empty text.
String SnapshotOf(Stage* stage)
{
    TextBuffer* text = stage != nullptr ? stage->TakeSnapshot() : nullptr;
    String snapshot(text != nullptr ? text->CStr() : "");
    delete text;
    return snapshot;
}
} // namespace

// In restart mode the edited stage is pushed and at once rebuilt from that state, so the play
// starts from a fresh stage and the state remains for the return. In the other modes the screen
// just closes and the stage goes on as it is.
void ScreenStageEditor::StartTestPlay(Stage* stage)
{
    EmberlineListener* listener = GetEmberlineCore().GetActiveListener();
    if (listener != nullptr)
    {
        listener->OnEditorLeft(enterMode == STAGE_EDITOR_ENTER_RESTART_STAGE);
    }
    if (enterMode == STAGE_EDITOR_ENTER_RESTART_STAGE)
    {
        PushUndoPoint();
        RestoreTopUndoState();
        // The actors are told of the load before the game starts, and only a started stage is
        // marked as a test.
        stage->NotifyActorsStageLoaded();
        stage->StartGame();
        stage->testingFromEditor = true;
    }
    // Reset only now: the listener call, the branch above and RestoreTopUndoState all read the
    // mode.
    enterMode = STAGE_EDITOR_ENTER_NONE;
    GetScreenManager().PopScreen(this, false);
}

// Takes the stage's present text as the baseline that HasUnsavedChanges compares with.
void ScreenStageEditor::NoteStageSaved()
{
    savedStage = SnapshotOf(GetCurrentStage());
}

// Compares whole snapshots instead of tracking a flag, so undoing back to the saved content counts
// as unchanged. Each call serializes the stage, which makes it unsuited to running every frame.
bool ScreenStageEditor::HasUnsavedChanges()
{
    return !(SnapshotOf(GetCurrentStage()) == savedStage);
}

// The baseline moves only when the file was really written; after a failed save the changes still
// count as unsaved.
void ScreenStageEditor::SaveStage(Stage* stage)
{
    if (StageEditorFiles::SaveStage(stage, enterMode == STAGE_EDITOR_ENTER_EDIT_CURRENT_STAGE))
    {
        NoteStageSaved();
    }
}

// With a return event and its hook set, the event takes over and the screen is not popped here. In
// the other cases the screen is popped.
void ScreenStageEditor::Leave()
{
    enterMode = STAGE_EDITOR_ENTER_NONE;
    if (!returnEvent.IsEmpty())
    {
        // Opened from the editors menu: back to the menus the way it came.
        String event = returnEvent;
        // Cleared before the event starts, so the next time the editor is left the same event is
        // not repeated. The copy above keeps the name for the call.
        returnEvent.Clear();
        EmberlineServiceHooks& services = GetEmberlineHooks().services;
        if (CV_HookSet(services.StartTimelineEvent, "EmberlineServiceHooks.StartTimelineEvent"))
        {
            services.StartTimelineEvent(event.CStr(), false, 0, false);
            return;
        }
    }
    GetScreenManager().PopScreen(this, true);
}

// Leaving an edit box counts as confirming it: the box goes through OnClick like a press, and then
// the inspector applies its fields.
void ScreenStageEditor::OnFocusLost(PointerState*, UIComp* comp)
{
    if (comp != nullptr && comp->type == UICOMP_EDITBOX)
    {
        OnClick(comp);
        inspector.Apply();
    }
}

// Runs when the editor is on top again. Decals, sky reflection and panels are brought up to date,
// since a screen above may have changed the stage.
void ScreenStageEditor::OnBecomeTopScreen()
{
    Stage* stage = GetCurrentStage();
    if (stage != nullptr)
    {
        stage->BakeGroundDecals();
        stage->LoadSkyReflection();
    }
    inspector.Show();
    RefreshPanels();
}

void ScreenStageEditor::PushUndoPoint()
{
    commands.PushUndoPoint(GetCurrentStage());
}

// Does nothing while a paused game is edited, so that its running stage is not replaced. Callers
// that want the restore anyway must change enterMode first, as EditActorType does.
void ScreenStageEditor::RestoreTopUndoState()
{
    if (enterMode == STAGE_EDITOR_ENTER_EDIT_CURRENT_STAGE)
    {
        return;
    }
    // The selection, the hovered object and the inspector let go of their objects before the stage
    // is rebuilt, since the rebuild may delete them.
    selection.Clear();
    selection.hovered = nullptr;
    SendToEditor("ShowInspectorForSelectedStageObject", nullptr);
    inspector.object = nullptr;
    inspector.Show();
    RefreshPanels();
    Stage* stage = GetCurrentStage();
    undoStack.SetStageFromTopState(stage);
    // Refreshed once more, because the first refresh still showed the stage from before the
    // restore.
    RefreshPanels();
    if (stage != nullptr)
    {
        stage->PrepareForPlay();
    }
}

// The inspector is emptied directly as well as by the message, because ShowInspectorFor can return
// early for a null object.
void ScreenStageEditor::ResetInspector()
{
    selection.Clear();
    SendToEditor("ShowInspectorForSelectedStageObject", nullptr);
    inspector.object = nullptr;
    inspector.Show();
    RefreshPanels();
}

void ScreenStageEditor::SelectTab(const char* tabName)
{
    DataManager* data = DataManager::GetFrameworkInstance();
    const char* title =
        tabName != nullptr ? data->GetValue(kEditorDataFile, "tab_titles", tabName, "title") : nullptr;
    if (uiSet != nullptr)
    {
        ScreenManager::SetCompText(GetComp("TabTitle"), "%s", title != nullptr ? title : "???");
    }
    // These two tabs open with nothing selected and an empty inspector.
    if (Is(tabName, "Walls") || Is(tabName, "Scripting"))
    {
        selection.Clear();
        SendToEditor("ShowInspectorForSelectedStageObject", nullptr);
        inspector.object = nullptr;
        inspector.Show();
        RefreshPanels();
    }
    // Stored only after the block above, because the message sent there can lead to
    // SelectTab("Inspect"); this way the requested tab has the last word.
    currentTab.Assign(tabName != nullptr ? tabName : "");
    for (int i = 0; uiSet != nullptr && i < uiSet->GetNumComps(); ++i)
    {
        UIComp* comp = uiSet->GetCompByIndex(i);
        const char* compName = comp != nullptr ? comp->name.CStr() : nullptr;
        if (StartsWith(compName, "Tab_"))
        {
            // Skips the four characters of "Tab_", so "Tab_Walls" is compared as "Walls". The
            // groups below skip the nine of "TabGroup_" in the same way.
            ScreenManager::SetCompActive(comp, !Is(compName + 4, tabName));
        }
        else if (StartsWith(compName, "TabGroup_"))
        {
            bool shown = Is(compName + 9, tabName);
            comp->SetVisible(shown);
            // A hidden group also moves out of view.
            comp->position_offset.x = shown ? 0.0f : 2.0f;
        }
    }
    RefreshPanels();
}

// A panel opened with no tab open shows the first tab's page rather than an empty, untitled panel.
void ScreenStageEditor::OpenFirstTabWhenNoneIsOpen()
{
    // The name "None", which Preload selects, counts as no tab, like an empty name. A tab that is
    // already chosen is kept.
    if (!sidePanelOpen || uiSet == nullptr || !(currentTab.IsEmpty() || Is(currentTab.CStr(), "None")))
    {
        return;
    }
    // The first tab is the first "Tab_" component in the order of the UI set.
    for (int i = 0; i < uiSet->GetNumComps(); ++i)
    {
        UIComp* comp = uiSet->GetCompByIndex(i);
        if (comp != nullptr && StartsWith(comp->name.CStr(), "Tab_"))
        {
            SelectTab(comp->name.CStr() + 4);
            return;
        }
    }
}

// The name is stored even when the palette or the UI is missing, so OnEnter can select it again
// later.
void ScreenStageEditor::SelectObjectPalette(const char* paletteName)
{
    objectPalette.Assign(paletteName != nullptr ? paletteName : "");
    EditorPalette* palette = paletteName != nullptr ? paletteSet.Find(paletteName) : nullptr;
    if (palette == nullptr || uiSet == nullptr)
    {
        return;
    }
    UIComp* filterBox = GetComp("ObjectPaletteFilter");
    if (filterBox != nullptr)
    {
        // The box takes over the filter of the new palette. Otherwise the next SyncPaletteFilter
        // would find the previous palette's text there and apply it to this one.
        ScreenManager::SetCompText(filterBox, "%s", palette->GetFilterText().CStr());
    }
    RefreshObjectList();
    for (int i = 0; i < uiSet->GetNumComps(); ++i)
    {
        UIComp* comp = uiSet->GetCompByIndex(i);
        const char* compName = comp != nullptr ? comp->name.CStr() : nullptr;
        if (StartsWith(compName, "Add_"))
        {
            ScreenManager::SetCompActive(comp, !Is(compName + 4, objectPalette.CStr()));
        }
    }
}

// The "AddStageObjects" tab switches between several palettes, so the chosen object palette
// decides there. Other tabs name theirs in the data file under palette_name. Returns null when the
// tab has none.
EditorPalette* ScreenStageEditor::GetCurrentPalette()
{
    const char* wanted = nullptr;
    if (Is(currentTab.CStr(), "AddStageObjects"))
    {
        wanted = objectPalette.CStr();
    }
    else if (!currentTab.IsEmpty())
    {
        wanted = DataManager::GetFrameworkInstance()->GetValue(kEditorDataFile, "tab_titles",
                                                               currentTab.CStr(), "palette_name");
    }
    return wanted != nullptr ? paletteSet.Find(wanted) : nullptr;
}

// Carries the filter text from the box to the palette, and only on the object tab.
void ScreenStageEditor::SyncPaletteFilter()
{
    EditorPalette* palette = GetCurrentPalette();
    UIComp* filterBox = uiSet != nullptr ? GetComp("ObjectPaletteFilter") : nullptr;
    if (!Is(currentTab.CStr(), "AddStageObjects") || palette == nullptr || filterBox == nullptr)
    {
        return;
    }
    String text = ScreenManager::GetCompText(filterBox);
    String current = palette->GetFilterText();
    bool same = text.IsEmpty() ? current.IsEmpty() : Is(text.CStr(), current.CStr());
    // The palette is rebuilt only when the text differs, since this runs every frame while the box
    // has the focus and again with each RefreshPanels.
    if (!same)
    {
        palette->Refresh(text.IsEmpty() ? nullptr : text.CStr(), 0);
    }
}

String ScreenStageEditor::GetShortStageFileName(const char* fileName)
{
    String shortName = EditorReplaceAll(fileName != nullptr ? fileName : "", "res://data/stages/", "");
    shortName = EditorReplaceAll(shortName.CStr(), "stages/", "");
    // A file outside the shipped stages (a mod's, the documents folder's): its whole path would be a long,
    // tiny label naming no real place once "stages/" is cut out of it; its name says which file Save writes.
    const char* name = shortName.CStr();
    const char* slash = strstr(name, "://") != nullptr ? strrchr(name, '/') : nullptr;
    return slash != nullptr ? String(slash + 1) : shortName;
}

// Writes the stage's values into the whole panel, ending with the object list. It needs both a
// stage and a loaded UI set, so it can be called before either exists.
void ScreenStageEditor::RefreshPanels()
{
    Stage* stage = GetCurrentStage();
    if (stage == nullptr || uiSet == nullptr)
    {
        return;
    }
    ScreenManager::SetCompText(GetComp("NumberOfStageObjects"), "%d", stage->GetNumberOfStageObjects());
    UIComp* save = GetComp("Save");
    // A stage without a file name has nothing to save to, so only then is the button hidden.
    ScreenManager::SetCompVisible(save, !stage->fileName.IsEmpty());
    ScreenManager::SetCompText(save, "Save %s", GetShortStageFileName(stage->fileName.CStr()).CStr());
    const char* script = stage->GetStageScriptFileName();
    String scriptName = EditorReplaceAll(script != nullptr ? script : "", "scripts/stage-scripts/", "");
    ScreenManager::SetCompText(GetComp("SetStageScript"), "%s",
                               scriptName.IsEmpty() ? "<none>" : scriptName.CStr());
    ScreenManager::SetCompText(GetComp("SetStageName"), "%s", stage->name.CStr());
    ScreenManager::SetCompText(GetComp("StageName"), "%s", stage->name.CStr());
    ScreenManager::SetCompText(GetComp("SetStageMusic"), "%s",
                               stage->musicTrack.IsEmpty() ? "<none>" : stage->musicTrack.CStr());
    const char* brush = groundTileBrush.scriptPath.CStr();
    const char* brushFolder = "scripts/ground-tile-brushes/";
    // The folder is cut off only when the path really begins with it; a brush from elsewhere shows
    // its full path.
    ScreenManager::SetCompText(GetComp("SetGroundTileBrushScript"), "%s",
                               StartsWith(brush, brushFolder) ? brush + strlen(brushFolder) : brush);
    ScreenManager::SetCompText(GetComp("ScriptFilename"), "%s", lastRunScript.CStr());
    ScreenManager::SetCompText(GetComp("Stage_KeyValues"), "Edit Key Values.. (%d)",
                               stage->keyValues.GetNumberOfKeyValues());
    UIComp* listenerComp = GetComp("Stage_Listener");
    if (listenerComp != nullptr && listenerComp->type == UICOMP_DROPDOWNLIST)
    {
        UICompDropDownList* list = static_cast<UICompDropDownList*>(listenerComp);
        EmberlineCore& core = GetEmberlineCore();
        list->RemoveAllLines();
        for (int i = 0; i < core.GetListenerCount(); ++i)
        {
            const char* listenerName = core.GetListener(i)->GetName();
            // The name serves as both id and text, because the selection below and the click on
            // "Stage_Listener" find the listener by that id.
            list->AddLine(listenerName, listenerName);
        }
        EmberlineListener* active = core.GetActiveListener();
        if (active != nullptr)
        {
            list->SelectLineById(active->GetName());
        }
    }
    SyncPaletteFilter();
    RefreshStageCameraFields();
    RefreshAmbientFields();
    ScreenManager::SetChecked(GetComp("Setting_SnapToGrid"), selection.snapToGrid);
    RefreshObjectList();
}

void ScreenStageEditor::RefreshStageCameraFields()
{
    SOCamera* main = GetEditorMainCamera();
    if (main == nullptr || uiSet == nullptr)
    {
        return;
    }
    Vector3 p = main->transform.worldPosition;
    Vector3 a = main->GetEulerAngles();
    const char* names[6] = {"StageCamera_position_x", "StageCamera_position_y", "StageCamera_position_z",
                            "StageCamera_rotation_x", "StageCamera_rotation_y", "StageCamera_rotation_z"};
    const float values[6] = {p.x, p.y, p.z, a.x, a.y, a.z};
    ScreenManager& manager = GetScreenManager();
    for (int i = 0; i < 6; ++i)
    {
        UIComp* box = GetComp(names[i]);
        // A value being typed stays.
        if (box == nullptr || manager.IsCompFocused(box) || manager.pointers[0].focusedComp == box)
        {
            continue;
        }
        if (i < 3)
        {
            ScreenManager::SetCompText(box, "%.0f", values[i]);
        }
        else
        {
            ScreenManager::SetCompText(box, "%.1f", values[i] * 57.29577951308232);
        }
    }
}

// Fills both the sliders and the numbers beside them from the stage's ambient light. The component
// names end in r, g and b, the same letters that OnClick reads back from a moved slider.
void ScreenStageEditor::RefreshAmbientFields()
{
    Stage* stage = GetCurrentStage();
    if (stage == nullptr || uiSet == nullptr)
    {
        return;
    }
    const float values[3] = {stage->ambientLight.r, stage->ambientLight.g, stage->ambientLight.b};
    const char* channels[3] = {"r", "g", "b"};
    for (int i = 0; i < 3; ++i)
    {
        ScreenManager::SetSliderValue(GetComp(String::Format("Ambient_%s", channels[i]).CStr()), values[i]);
    }
    for (int i = 0; i < 3; ++i)
    {
        ScreenManager::SetCompText(GetComp(String::Format("AmbientColorValue_%s", channels[i]).CStr()),
                                   "%.2f", values[i]);
    }
}

// Type 0 selects objects of any kind. The inspector is told twice, once for the emptied selection
// and once for the new one, and it opens an object only when exactly one was found.
void ScreenStageEditor::SelectAllObjectsOfType(uint32_t typeId)
{
    Stage* stage = GetCurrentStage();
    selection.Clear();
    SendToEditor("ShowInspectorForSelectedStageObject", nullptr);
    for (int i = 0; stage != nullptr && i < stage->GetNumberOfStageObjects(); ++i)
    {
        StageObject* object = stage->GetStageObjectByIndex(i);
        if (object != nullptr && (typeId == 0 || object->GetKind() == typeId))
        {
            selection.Add(object);
        }
    }
    SendToEditor("ShowInspectorForSelectedStageObject", nullptr);
}

void ScreenStageEditor::SelectAllObjects()
{
    SelectAllObjectsOfType(0);
}

// Applies the same two tests as RefreshObjectList, so the selection matches the lines on show. The
// formatted line itself is not used here, only whether the object has one.
void ScreenStageEditor::SelectListedObjects()
{
    Stage* stage = GetCurrentStage();
    selection.Clear();
    SendToEditor("ShowInspectorForSelectedStageObject", nullptr);
    String line;
    for (int i = 0; stage != nullptr && i < stage->GetNumberOfStageObjects(); ++i)
    {
        StageObject* object = stage->GetStageObjectByIndex(i);
        if (EditorCommands::FormatObjectLine(object, &line) &&
            EditorCommands::MatchesObjectFilter(object, objectFilter.CStr()))
        {
            selection.Add(object);
        }
    }
    SendToEditor("ShowInspectorForSelectedStageObject", nullptr);
    RefreshObjectList();
}

// Objects still held by a palette are waiting to be placed, so they do not open the inspector or
// switch the tab.
void ScreenStageEditor::ShowInspectorFor(StageObject* object)
{
    for (int i = 0; i < paletteSet.list.Count(); ++i)
    {
        EditorPalette* palette = paletteSet.list[i];
        // A null object equals the target of a palette that holds nothing, so an emptied selection
        // also returns here and the open tab stays.
        if (object == palette->GetTarget())
        {
            return;
        }
        Array<StageObject*> held = palette->GetTargets();
        for (int j = 0; j < held.Count(); ++j)
        {
            if (held[j] == object)
            {
                return;
            }
        }
    }
    inspector.object = object;
    inspector.screen = this;
    inspector.Show();
    UIComp* field = uiSet != nullptr ? GetComp("InspectorTouchField") : nullptr;
    if (field != nullptr && field->type == UICOMP_TOUCHFIELD)
    {
        UICompTouchField* touch = static_cast<UICompTouchField*>(field);
        // Back to the start, or the nearest offset the limits allow.
        float x = fminf(fmaxf(0.0f, touch->xAxis.min), touch->xAxis.max);
        float y = fminf(fmaxf(0.0f, touch->yAxis.min), touch->yAxis.max);
        // Value and target are set together, so the field does not keep an older x target to move
        // towards.
        touch->xAxis.value = touch->xAxis.target = x;
        touch->SetValueY(y);
    }
    SelectTab("Inspect");
    inspector.Show();
}

// Hands over to the actor type editor. The stage is recorded and then emptied first; the top undo
// state is what brings it back.
void ScreenStageEditor::EditActorType(ActorType* type)
{
    Stage* stage = GetCurrentStage();
    if (enterMode == STAGE_EDITOR_ENTER_EDIT_CURRENT_STAGE)
    {
        // The mode changes before the call, as RestoreTopUndoState does nothing while a paused
        // game is edited.
        enterMode = STAGE_EDITOR_ENTER_RESTART_STAGE;
        RestoreTopUndoState();
    }
    undoStack.Push(stage);
    if (stage != nullptr)
    {
        // Follows the push above, since a push after it would record only the empty 4 by 4 stage.
        stage->Init(4, 4, 60, 2);
    }
    ScreenManager& manager = GetScreenManager();
    Screen* typeEditor = Screen::FindScreen("ActorTypeEditor");
    if (typeEditor == nullptr)
    {
        CV_Core_Report(1, "There is no actor type editor.");
        return;
    }
    manager.PushScreen(typeEditor, 0);
    if (type != nullptr)
    {
        manager.SendScreenMessage(typeEditor, "ActorType", type->name.CStr());
    }
}

// The fields hold degrees and the result is in radians, so "90" gives about 1.5708. An empty or
// missing field keeps the camera's current angle, and text that is not a number reads as 0.
Vector3 ScreenStageEditor::ReadStageCameraAngles()
{
    SOCamera* main = GetEditorMainCamera();
    Vector3 current = main != nullptr ? main->GetEulerAngles() : Vector3{};
    const char* names[3] = {"StageCamera_rotation_x", "StageCamera_rotation_y", "StageCamera_rotation_z"};
    float values[3] = {current.x, current.y, current.z};
    for (int i = 0; i < 3; ++i)
    {
        UIComp* field = uiSet != nullptr ? GetComp(names[i]) : nullptr;
        String text = field != nullptr ? ScreenManager::GetCompText(field) : String();
        float degrees = text.IsEmpty() ? values[i] * 57.29577951308232f : (float)atof(text.CStr());
        values[i] = degrees * 0.017453292519943295f;
    }
    return Vector3{values[0], values[1], values[2]};
}

// Like the angles, but without conversion: an empty or missing field keeps the present coordinate,
// so changing one box leaves the others as they are.
Vector3 ScreenStageEditor::ReadStageCameraPosition()
{
    SOCamera* main = GetEditorMainCamera();
    Vector3 current = main != nullptr ? main->transform.position : Vector3{};
    const char* names[3] = {"StageCamera_position_x", "StageCamera_position_y", "StageCamera_position_z"};
    float values[3] = {current.x, current.y, current.z};
    for (int i = 0; i < 3; ++i)
    {
        UIComp* field = uiSet != nullptr ? GetComp(names[i]) : nullptr;
        String text = field != nullptr ? ScreenManager::GetCompText(field) : String();
        if (!text.IsEmpty())
        {
            values[i] = (float)atof(text.CStr());
        }
    }
    return Vector3{values[0], values[1], values[2]};
}

// The tile types and the data file are read again first, so that the palettes fill from the new
// data.
void ScreenStageEditor::ReloadPalettes()
{
    GroundTileType::LoadGroundTileTypes();
    DMDatabase* data = DataManager::GetFrameworkInstance()->GetDatabase(kEditorDataFile);
    if (data != nullptr)
    {
        data->Reload();
    }
    for (int i = 0; i < paletteSet.list.Count(); ++i)
    {
        EditorPalette* palette = paletteSet.list[i];
        // Read before the "CLEAROUT" pass, which takes the place of the filter; the last call
        // gives the palette its own filter back.
        String text = palette->GetFilterText();
        palette->Refresh("CLEAROUT", 0);
        palette->Refresh(text.IsEmpty() ? nullptr : text.CStr(), 0);
    }
}

namespace
{
// The reload runs on an emptied stage, which is then rebuilt from the top undo state, so that every object
// picks up the reloaded data. A paused game's stage has no undo states (and its actors are in play): it is
// left as it is.
template <typename Reload> void ReloadAroundEmptyStage(ScreenStageEditor* editor, Reload reload)
{
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return;
    }
    if (editor->enterMode == STAGE_EDITOR_ENTER_EDIT_CURRENT_STAGE)
    {
        ConsoleNotice("Reloading is not available while editing the paused game: it would empty the stage.");
        return;
    }
    // The undo point must come before Init: it is the only copy of the stage while the reload
    // runs, and the last line rebuilds from it.
    editor->PushUndoPoint();
    StageRenderer* renderer = stage->drawing.PeekRenderer();
    if (renderer != nullptr)
    {
        // Cleared while the queued objects still exist, before Init empties the stage.
        renderer->ClearRenderQueues();
    }
    // Lives until the end of the function, so the view is put back after the stage has been
    // rebuilt.
    MainCameraKeeper keeper(stage);
    stage->Init(stage->GetWidth(), stage->GetHeight(), 60, 2);
    reload();
    editor->RestoreTopUndoState();
}
} // namespace

void ScreenStageEditor::ReloadAllActorTypes()
{
    ReloadAroundEmptyStage(this,
                           []()
                           {
                               ActorTypeRegistry& registry = ActorTypeRegistry::Global();
                               for (int i = 0; i < registry.GetCount(); ++i)
                               {
                                   ActorType* type = registry.GetByIndex(i);
                                   if (type == nullptr)
                                   {
                                       continue;
                                   }
                                   type->Load();
                                   // Looked at only after Load, so it is the model the reloaded
                                   // type names. A model shared by two types is reloaded for each
                                   // of them.
                                   if (type->model != nullptr)
                                   {
                                       ModelManager::GetInstance()->ReloadModel(type->model);
                                   }
                               }
                           });
}

void ScreenStageEditor::ReloadAllModels()
{
    ReloadAroundEmptyStage(this,
                           []()
                           {
                               ModelManager* models = ModelManager::GetInstance();
                               for (int i = 0; i < models->GetNumberOfModels(); ++i)
                               {
                                   Model* model = models->GetModelByIndex(i);
                                   if (model != nullptr)
                                   {
                                       CV_Core_DeveloperPrint("MODEL #%d - '%s'", i, model->name.CStr());
                                       models->ReloadModel(model);
                                   }
                               }
                           });
}

// Stores a handle and not the pointer, so an actor deleted before its turn is noticed. An actor
// that is already waiting is not added again.
void ScreenStageEditor::QueueActorForRelighting(StageObject* actor)
{
    if (actor == nullptr)
    {
        return;
    }
    for (int i = 0; i < relightQueue.Count(); ++i)
    {
        if (relightQueue[i].Matches(actor))
        {
            return;
        }
    }
    relightQueue.Add(StageObjectHandle(actor));
}

// The queue is emptied first, so entries from before cannot appear twice and no search is needed.
void ScreenStageEditor::QueueAllActorsForRelighting()
{
    relightQueue.Empty();
    Stage* stage = GetCurrentStage();
    for (int i = 0; stage != nullptr && i < stage->GetNumberOfActors(); ++i)
    {
        relightQueue.Add(StageObjectHandle(stage->GetActorByIndex(i)));
    }
}

// The frame's work: the side panel always moves, and the rest runs only while the editor is the
// top screen. Relighting, camera, selection, a running transform, the palette and the list filter
// follow in that order.
void ScreenStageEditor::Update(float dt)
{
    GetScreenManager().pointers[0].hoverAge = 0;
    UpdateSidePanel(dt);
    ScreenManager& manager = GetScreenManager();
    if (manager.GetTopScreen() != this)
    {
        return;
    }
    RefreshStageCameraFields();
    UpdateDecalPlacement();
    Stage* stage = GetCurrentStage();
    // A test play restarted from its pause menu: the stage as edited plays again from its start.
    if (testPlayAgain && enterDone && stage != nullptr)
    {
        testPlayAgain = false;
        StartTestPlay(stage);
        return;
    }
    if (relightQueue.Count() > 0)
    {
        uint32_t t0 = CV_Core_GetTime();
        // Spends about 5 milliseconds per frame; what remains waits for the next frame, so
        // relighting a whole stage does not block the editor.
        while (relightQueue.Count() > 0 && CV_Core_GetTime() - t0 < 5)
        {
            ActorHandle handle;
            // The handle is copied before its entry is removed. Get then returns null for an actor
            // that no longer exists, and the entry is simply dropped.
            handle.object = relightQueue[relightQueue.Count() - 1].object;
            handle.serial = relightQueue[relightQueue.Count() - 1].serial;
            relightQueue.RemoveLast();
            SOActor* actor = handle.Get<SOActor>();
            if (actor != nullptr)
            {
                actor->MarkLightingDirty();
                actor->PrepareDraw();
            }
        }
    }
    UIComp* focused = manager.pointers[0].focusedComp;
    // While an edit box has the focus the camera stands still, so that typing does not move the
    // view.
    if (focused == nullptr || focused->type != UICOMP_EDITBOX)
    {
        camera.Update(dt);
    }
    selection.Update(dt);
    selection.UpdateHover();
    if (stage != nullptr && drag.mode != EDITOR_TRANSFORM_NONE)
    {
        // The keys are read anew each frame, so pressing or letting go of one during a drag takes
        // effect at once.
        EditorDragKeys keys;
        keys.control = KeyHeld(EDITOR_KEY_CONTROL);
        keys.shift = KeyHeld(EDITOR_KEY_SHIFT);
        keys.space = KeyHeld(EDITOR_KEY_SPACE);
        drag.Update(stage, &selection,
                    stage->ScreenToGroundPosition(manager.pointers[0].x, manager.pointers[0].y), keys);
    }
    if (stage != nullptr)
    {
        stage->UpdateVisibleParticleEmitters(dt);
    }
    if (focused != nullptr && Is(focused->name.CStr(), "ObjectPaletteFilter"))
    {
        SyncPaletteFilter();
    }
    EditorPalette* palette = GetCurrentPalette();
    if (palette != nullptr)
    {
        palette->Update(dt);
    }
    if (Is(currentTab.CStr(), "ObjectList") || Is(currentTab.CStr(), "Inspect"))
    {
        UIComp* filterBox = GetComp("ObjectListFilter");
        String text = filterBox != nullptr ? ScreenManager::GetCompText(filterBox) : String();
        // The flag forces one refresh on the first pass, even when the box and the stored filter
        // have the same text.
        if (!objectFilterSet || !Is(text.CStr(), objectFilter.CStr()))
        {
            objectFilter = text;
            objectFilterSet = true;
            RefreshObjectList();
        }
    }
    // One repeat of the generation script per frame, so each result can be seen. The camera keeper
    // holds the view still from run to run.
    if (!leaving && runScriptRepeats > 0 && stage != nullptr)
    {
        --runScriptRepeats;
        MainCameraKeeper keeper(stage);
        stage->Load(runScriptPath.CStr());
        RefreshPanels();
    }
}

// Returns the number of objects of all seven kinds, not the number listed under the filter.
// Without a stage or either of the two lists it returns 0.
int ScreenStageEditor::RefreshObjectList()
{
    UICompListbox* list = uiSet != nullptr ? GetComp<UICompListbox>("StageObjectsList") : nullptr;
    Stage* stage = GetCurrentStage();
    if (list == nullptr || stage == nullptr)
    {
        return 0;
    }
    list->RemoveAllLines();
    list->ClearSelection();
    // Only the first selected object is marked in the list, and the list scrolls to it.
    StageObject* first = selection.GetFirst();
    int listed = 0;
    for (int i = 0; i < stage->GetNumberOfStageObjects(); ++i)
    {
        StageObject* object = stage->GetStageObjectByIndex(i);
        String line;
        if (!EditorCommands::FormatObjectLine(object, &line))
        {
            continue;
        }
        if (!EditorCommands::MatchesObjectFilter(object, objectFilter.CStr()))
        {
            continue;
        }
        int index = list->AddLine(nullptr, "%s", line.CStr());
        list->SetLineSecondText(index, "%s", StageObject::GetTypeName(object->GetKind()));
        UIListboxLine* record = list->GetLine(index);
        if (record != nullptr)
        {
            // The line keeps a plain pointer, so HandleListClick must check that the object is
            // still live before using it.
            record->userData = object;
        }
        if (object == first)
        {
            list->selectedLine = index;
        }
        ++listed;
    }
    list->ScrollToSelectedLine();
    UIComp* count = GetComp("FilterNumObjects");
    if (count != nullptr)
    {
        ScreenManager::SetCompText(count, "%d objects", listed);
    }
    UICompListbox* amounts = GetComp<UICompListbox>("StageObjectsTypeAmounts");
    if (amounts == nullptr)
    {
        return 0;
    }
    amounts->RemoveAllLines();
    int total = 0;
    // Row 0 is kind 1 and row 6 is kind 7, with TOTAL as row 7. The click on
    // "StageObjectsTypeAmounts" in OnClick relies on this order, so both must change together.
    for (uint32_t kind = 1; kind <= 7; ++kind)
    {
        int n = stage->GetNumberOfObjectsOfKind(kind);
        int index = amounts->AddLine(nullptr, "%s", StageObject::GetTypeName(kind));
        amounts->SetLineSecondText(index, "%d", n);
        total += n;
    }
    int index = amounts->AddLine(nullptr, "%s", "TOTAL");
    amounts->SetLineSecondText(index, "%d", total);
    return total;
}

// Selects one object and sends the camera to it. The message is sent for the empty selection and
// again for the new one.
void ScreenStageEditor::SelectAndFocus(StageObject* object)
{
    Stage* stage = GetCurrentStage();
    selection.Clear();
    SendToEditor("ShowInspectorForSelectedStageObject", "");
    selection.Add(object);
    SendToEditor("ShowInspectorForSelectedStageObject", nullptr);
    SOCamera* main = GetEditorMainCamera();
    if (stage == nullptr || main == nullptr || object == nullptr)
    {
        return;
    }
    Vector3 p = object->transform.worldPosition;
    Vector3 old = main->transform.position;
    // The lowest of three limits, so the view does not end up at a larger z than before. For an
    // object at z 0 and a camera at z -1500 the result is -2200.
    float height = fminf(fminf(p.z - 2200.0f, 10.0f), old.z);
    Vector3 eye{p.x, p.y + 200.0f, height};
    main->LookAt(eye, Vector3{p.x, p.y + 190.0f, height + 1000.0f}, Vector3{0.0f, 0.0f, -1.0f});
    // LookAt also moved the camera to the new place. The old position is put back so that only the
    // angle jumps, while the new place becomes the editor camera's target.
    stage->SetObjectPosition(main, old);
    camera.targetPosition = eye;
}

// Returns true for the two object lists even when the click changes nothing, so OnClick does not
// pass their names on.
bool ScreenStageEditor::HandleListClick(UIComp* comp)
{
    const char* compName = comp->name.CStr();
    bool objects = Is(compName, "StageObjectsList");
    if (!objects && !Is(compName, "SelectedStageObjectsList"))
    {
        return false;
    }
    UICompListbox* list = static_cast<UICompListbox*>(comp);
    // The cast above only becomes valid with this check, so the list must not be used before it.
    if (comp->type != UICOMP_LISTBOX)
    {
        return true;
    }
    UIListboxLine* line = list->GetSelectedLine();
    StageObject* object = line != nullptr ? static_cast<StageObject*>(line->userData) : nullptr;
    if (object == nullptr || !object->IsLive())
    {
        return true;
    }
    bool shift = KeyHeld(EDITOR_KEY_SHIFT);
    bool control = KeyHeld(EDITOR_KEY_CONTROL);
    // In the list of selected objects, shift takes the object out of the selection and a plain
    // click makes it the only one.
    if (!objects)
    {
        if (shift)
        {
            selection.Remove(object);
        }
        else
        {
            SelectAndFocus(object);
        }
        return true;
    }
    // Both keys together must be tested before the either-key case below, which would otherwise
    // catch them. They select all objects the selection finds alike.
    if (shift && control)
    {
        selection.Clear();
        SendToEditor("ShowInspectorForSelectedStageObject", "");
        selection.SelectAllLike(GetCurrentStage(), object);
        SendToEditor("ShowInspectorForSelectedStageObject", "");
        return true;
    }
    if (shift || control)
    {
        // Remove reports whether the object was selected, which makes this a toggle.
        if (!selection.Remove(object))
        {
            selection.Add(object);
        }
        return true;
    }
    SelectAndFocus(object);
    return true;
}

// A click is offered in a fixed order: the current palette, the object lists, the names below, the
// inspector, and last the panel's own buttons. It returns true in every case, including for names
// nobody knows.
bool ScreenStageEditor::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return true;
    }
    Stage* stage = GetCurrentStage();
    EditorPalette* palette = GetCurrentPalette();
    if (palette != nullptr)
    {
        palette->OnClick(comp);
    }
    const char* compName = comp->name.CStr();
    if (HandleListClick(comp))
    {
        RefreshPanels();
        return true;
    }
    // The screen's own names; some of them still reach the inspector, which applies its panels.
    bool handled = true;
    bool toInspector = false;
    StageObject* first = selection.GetFirst();
    if (StartsWith(compName, "StageCamera_"))
    {
        SOCamera* main = GetEditorMainCamera();
        if (main != nullptr && stage != nullptr)
        {
            // Both calls read all the fields, so whichever box was changed, the camera takes the
            // full set. Empty boxes keep the camera's present values.
            main->SetEulerAngles(ReadStageCameraAngles());
            stage->SetObjectPosition(main, ReadStageCameraPosition());
        }
    }
    else if (Is(compName, "Back"))
    {
        OnBackAction();
    }
    else if (Is(compName, "ToolSelectAllObjects"))
    {
        // The objects list's button: what the list shows under its filter.
        SelectListedObjects();
    }
    else if (StartsWith(compName, "SetGroundTileBrushMode_"))
    {
        SetGroundTileBrushMode(compName + strlen("SetGroundTileBrushMode_"));
    }
    else if (Is(compName, "StageObjectsTypeAmounts"))
    {
        int index =
            comp->type == UICOMP_LISTBOX ? static_cast<UICompListbox*>(comp)->GetSelectedLineIndex() : -1;
        // Row 7 is the TOTAL line and selects everything. Rows 0 to 6 stand for kinds 1 to 7,
        // hence the added 1; -1 means no row.
        if (index >= 7)
        {
            SelectAllObjects();
        }
        else if (index >= 0)
        {
            SelectAllObjectsOfType((uint32_t)index + 1);
        }
    }
    else if (Is(compName, "Actor_Attributes"))
    {
        EditActorAttributes(first);
        toInspector = true;
    }
    else if (Is(compName, "Actor_AnimationStack"))
    {
        ShowActorAnimationStack(first);
        toInspector = true;
    }
    else if (Is(compName, "Actor_Props"))
    {
        ShowActorProps(first);
        toInspector = true;
    }
    else if (Is(compName, "Actor_type"))
    {
        SOActor* actor = dynamic_cast<SOActor*>(first);
        if (actor != nullptr)
        {
            EditActorType(actor->GetActorType());
        }
    }
    else if (Is(compName, "EditParticleEffect"))
    {
        SOParticleEmitter* emitter = dynamic_cast<SOParticleEmitter*>(first);
        Screen* effectEditor = Screen::FindScreen("ParticleEffectEditor");
        // An emitter without an effect has no name to send, so the effect editor is not opened for
        // it.
        if (emitter != nullptr && emitter->GetCore().effect != nullptr && effectEditor != nullptr)
        {
            GetScreenManager().PushScreen(effectEditor, 0);
            GetScreenManager().SendScreenMessage(effectEditor, "SelectEffect",
                                                 emitter->GetCore().effect->GetName().CStr());
        }
        toInspector = true;
    }
    else if (Is(compName, "Load"))
    {
        // Recorded before the dialog, because loading replaces the stage. The inspector is emptied
        // for the same reason: its object may be gone afterwards.
        PushUndoPoint();
        ResetInspector();
        if (StageEditorFiles::OpenLoadStageDialog(stage, KeyHeld(EDITOR_KEY_SHIFT)) &&
            KeyHeld(EDITOR_KEY_SHIFT))
        {
            RefreshPanels();
        }
    }
    else if (Is(compName, "Save"))
    {
        SaveStage(stage);
        RefreshPanels();
    }
    else if (Is(compName, "SaveAs"))
    {
        // A save finished here moves the baseline at once. When the file name comes by message
        // instead, OnScreenMessage does the same after writing.
        if (StageEditorFiles::SaveStageAs(stage))
        {
            NoteStageSaved();
        }
        RefreshPanels();
    }
    else if (Is(compName, "SetStageScript"))
    {
        PushUndoPoint();
        StageEditorFiles::OpenStageScriptDialog(stage, KeyHeld(EDITOR_KEY_SHIFT));
        RefreshPanels();
    }
    else if (Is(compName, "RemoveStageScript") && stage != nullptr)
    {
        PushUndoPoint();
        stage->SetStageScript(nullptr);
        RefreshPanels();
    }
    else if (Is(compName, "SetStageMusic"))
    {
        PushUndoPoint();
        StageEditorFiles::OpenMusicTrackDialog(stage, KeyHeld(EDITOR_KEY_SHIFT));
        RefreshPanels();
    }
    else if (Is(compName, "StageObjectPropertiesDelete"))
    {
        commands.DeleteSelected(stage);
        // The deleted objects may still be shown, so the inspector and the list are renewed after
        // the deletion.
        ResetInspector();
        RefreshObjectList();
    }
    else if (StartsWith(compName, "Ambient_") && stage != nullptr)
    {
        PushUndoPoint();
        // Skips "Ambient_", leaving r, g or b. Only that channel takes the slider's value; the
        // other two are passed on unchanged.
        const char* channel = compName + 8;
        float value = ScreenManager::GetSliderValue(comp);
        Color ambient = stage->ambientLight;
        ambient.r = Is(channel, "r") ? value : ambient.r;
        ambient.g = Is(channel, "g") ? value : ambient.g;
        ambient.b = Is(channel, "b") ? value : ambient.b;
        stage->SetAmbientLight(ambient.r, ambient.g, ambient.b);
        // The stored lighting depends on the ambient colour, so it is worked out again after the
        // change.
        stage->RecalculateLighting();
    }
    else if (Is(compName, "RemoveStageMusicTrack") && stage != nullptr)
    {
        PushUndoPoint();
        stage->musicTrack.Assign("");
        if (AudioManager::Get() != nullptr)
        {
            AudioManager::Get()->StopMusic(2.0f);
        }
        RefreshPanels();
    }
    else if (Is(compName, "SetStageName") && stage != nullptr)
    {
        PushUndoPoint();
        // The game's own prompt answers later: the name goes to the stage asked about, if it is still edited.
        Screens_AskText("EditValue: Component Text", stage->name.CStr(),
                        [this, stage](const char* answer)
                        {
                            if (GetCurrentStage() == stage)
                            {
                                stage->name.Assign(answer);
                                RefreshPanels();
                            }
                        });
        RefreshPanels();
    }
    else if (Is(compName, "StageName") && comp->type == UICOMP_EDITBOX && stage != nullptr)
    {
        PushUndoPoint();
        stage->name = ScreenManager::GetCompText(comp);
        RefreshPanels();
    }
    else if (Is(compName, "Stage_KeyValues") && stage != nullptr)
    {
        PushUndoPoint();
        Screen* editorScreen = Screen::FindScreen("KeyValueStoreEditor");
        if (editorScreen != nullptr)
        {
            // The screen receives a pointer to the stage's own store and edits it in place, which
            // is why the undo point is pushed first.
            GetScreenManager().SendScreenObjectMessage(editorScreen, "KeyValueStore", &stage->keyValues);
            GetScreenManager().PushScreen(editorScreen, 0);
        }
    }
    else if (Is(compName, "StageObject_KeyValues"))
    {
        PushUndoPoint();
        Screen* editorScreen = Screen::FindScreen("KeyValueStoreEditor");
        if (editorScreen != nullptr)
        {
            if (first != nullptr)
            {
                GetScreenManager().SendScreenObjectMessage(editorScreen, "KeyValueStore", &first->keyValues);
            }
            // Sent even when nothing is selected, so the screen does not keep the object of an
            // earlier visit.
            GetScreenManager().SendScreenObjectMessage(editorScreen, "StageObject", first);
            GetScreenManager().PushScreen(editorScreen, 0);
        }
        toInspector = true;
    }
    else if (Is(compName, "Decal_SetFont"))
    {
        PushUndoPoint();
        GetEmberlineCore().OpenFilePicker("FilePickerDecal_SetFont", "fonts", "*.qfn", true, false);
        toInspector = true;
    }
    else if (Is(compName, "Stage_Listener") && comp->type == UICOMP_DROPDOWNLIST)
    {
        DropDownLine* line = static_cast<UICompDropDownList*>(comp)->GetSelectedLine();
        if (line != nullptr)
        {
            // The id is the listener's name, as RefreshPanels filled it in.
            GetEmberlineCore().SetActiveListener(line->id.CStr());
        }
        RefreshPanels();
    }
    else if (Is(compName, "StageObjectPropertiesSetParent"))
    {
        Screen* picker = Screen::FindScreen("StageEditorSelectStageObject");
        if (picker != nullptr)
        {
            // Tells the picker under which key to answer; OnScreenMessage then sets the parent
            // when "SelectStageObjectParent" arrives.
            GetScreenManager().SendScreenMessage(picker, "ReturnMessageKey", "SelectStageObjectParent");
            GetScreenManager().SendScreenMessage(picker, "Message",
                                                 "Select parent for selected stage object(s).");
            GetScreenManager().PushScreen(picker, 0);
        }
    }
    else if ((Is(compName, "SetStageCameraToSelectedCamera") ||
              Is(compName, "SetSelectedCameraFromStageCamera")) &&
             stage != nullptr)
    {
        PushUndoPoint();
        SOCamera* selected = dynamic_cast<SOCamera*>(selection.GetFirst());
        SOCamera* main = GetEditorMainCamera();
        // A camera is not copied onto itself when the main camera is the one selected.
        if (selected != nullptr && main != nullptr && selected != main)
        {
            if (Is(compName, "SetStageCameraToSelectedCamera"))
            {
                main->Assign(selected);
                // The editor camera's target must move too, or it would still point to the place
                // from before the copy.
                camera.targetPosition = selected->transform.position;
            }
            else
            {
                selected->Assign(main);
            }
        }
    }
    else if (Is(compName, "SaveStageCameraPreview"))
    {
        SOCamera* selected = dynamic_cast<SOCamera*>(selection.GetFirst());
        // The file dialog opens only when a camera is selected. A null or empty answer writes no
        // picture.
        const char* answer =
            selected != nullptr ? CV_Core_CallExtension("SaveFileDialog", "Images (*.jpg, *.png)") : nullptr;
        if (selected != nullptr)
        {
            CV_Core_DeveloperPrint("Saving to '%s'", answer != nullptr ? answer : "(null)");
        }
        if (answer != nullptr && answer[0] != 0 && stage != nullptr)
        {
            String path = StageEditorFiles::CameraPreviewFileName(answer);
            // The width is 3960 on purpose: the saved previews have always been that wide.
            cv_bitmap_desc_t desc{};
            desc.format = 8;
            desc.type = 1;
            desc.mip_levels = 1;
            desc.width = 3960;
            desc.height = 2160;
            desc.depth = 1;
            desc.render_target = 1;
            cv_bitmap_t* target = CV_Graphics_CreateBitmap("STAGE_CAMERA_PREVIEW", &desc);
            if (target != nullptr)
            {
                stage->RenderToTarget(selected, target, nullptr);
                CV_Graphics_RefreshBitmap(target);
                CV_Graphics_SaveBitmap(target, path.CStr(), 100);
                // The bitmap was created in this branch, so it is released here after saving.
                CV_Graphics_ReleaseBitmap(target);
            }
        }
    }
    else if (Is(compName, "Setting_SnapToGrid"))
    {
        selection.snapToGrid = !selection.snapToGrid;
        ScreenManager::SetChecked(comp, selection.snapToGrid);
    }
    else if (Is(compName, "ToolReloadAllShaders"))
    {
        if (ShaderEffectManager::Get() != nullptr)
        {
            ShaderEffectManager::Get()->ReloadAll();
        }
    }
    else if (Is(compName, "ToolMiscTest") && stage != nullptr)
    {
        stage->BakeGroundDecals();
    }
    else if (Is(compName, "ToolEngineSettings"))
    {
        GetScreenManager().PushScreenByName("EngineSettings", 0);
    }
    else if ((Is(compName, "ToolModelViewer") || Is(compName, "ToolActorTypeEditor")) && stage != nullptr)
    {
        // The actor type editor needs the stage emptied, so a paused game is first exchanged for
        // the top undo state. The mode must change before that call, or it would do nothing.
        if (Is(compName, "ToolActorTypeEditor") && enterMode == STAGE_EDITOR_ENTER_EDIT_CURRENT_STAGE)
        {
            enterMode = STAGE_EDITOR_ENTER_RESTART_STAGE;
            RestoreTopUndoState();
        }
        // Pushed before Init empties the stage, so that the content can be restored afterwards.
        PushUndoPoint();
        stage->Init(4, 4, 60, 2);
        GetScreenManager().PushScreenByName(
            Is(compName, "ToolModelViewer") ? "ModelViewer" : "ActorTypeEditor", 0);
    }
    else if (Is(compName, "ToolResizeStage"))
    {
        ResetInspector();
        PushUndoPoint();
        GetScreenManager().PushScreenByName("StageEditorResizeStage", 0);
    }
    else if (Is(compName, "ToolParticleEffectEditor"))
    {
        ResetInspector();
        GetScreenManager().PushScreenByName("ParticleEffectEditor", 0);
    }
    else if (Is(compName, "ToolRunScript") || (Is(compName, "ToolRunScriptAgain") && runScriptPath.IsEmpty()))
    {
        ResetInspector();
        if (Is(compName, "ToolRunScript"))
        {
            PushUndoPoint();
        }
        GetEmberlineCore().OpenFilePicker("FilePickerRunScript", "scripts/level-generation", "*.nut", true,
                                          false);
    }
    else if (Is(compName, "ToolRunScriptAgain") && stage != nullptr)
    {
        ResetInspector();
        MainCameraKeeper keeper(stage);
        stage->Load(runScriptPath.CStr());
        RefreshPanels();
    }
    else if (Is(compName, "ToolRunScriptDebugSimulation") && stage != nullptr)
    {
        Screens_AskText("EditValue: Number of simulation runs", "5",
                        [this](const char* answer)
                        {
                            // A component that has only a name is enough to send the click through
                            // OnClick as if the button had been pressed.
                            UIComp again;
                            again.name.Assign("ToolRunScriptAgain");
                            OnClick(&again);
                            // The click above was the first run, so one is taken off: the answer 5
                            // leaves 4 repeats, which Update does one per frame.
                            runScriptRepeats = atoi(answer) - 1;
                        });
    }
    else if (Is(compName, "SetGroundTileBrushScript"))
    {
        GetEmberlineCore().OpenFilePicker("FilePickerBrushScript", "scripts/ground-tile-brushes", "*.nut",
                                          true, false);
        RefreshPanels();
    }
    else if (StartsWith(compName, "SetGroundTileBrush_"))
    {
        String brush = StageEditorFiles::GroundBrushNameFromButton(compName);
        groundTileBrush.SetScript(String::Format("scripts/ground-tile-brushes/%s.nut", brush.CStr()).CStr());
        RefreshPanels();
    }
    else if (Is(compName, "NewStage"))
    {
        PushUndoPoint();
        ResetInspector();
        GetScreenManager().PushScreenByName("StageEditorNewStage", 0);
    }
    else if (Is(compName, "ClearAllStageGroundTiles"))
    {
        commands.ClearAllGroundTiles(stage);
    }
    else if (Is(compName, "ExitToTitleScreen"))
    {
        GetScreenManager().SwitchScreen("Loading");
    }
    else if (Is(compName, "ToolEnterFlyByMode"))
    {
        GetScreenManager().PushScreenByName("EditorFlyMode", 0);
    }
    else if (Is(compName, "ToolTestStage") && stage != nullptr)
    {
        StartTestPlay(stage);
    }
    else if (Is(compName, "ToolReloadAllActorTypes"))
    {
        ReloadAllActorTypes();
    }
    else if (Is(compName, "ToolReloadAllModels"))
    {
        ReloadAllModels();
    }
    else if (Is(compName, "ReloadPalettes"))
    {
        ReloadPalettes();
        ConsoleNotice("Reloaded all editor palettes.");
    }
    else if (Is(compName, "ReloadTilesets"))
    {
        TilesetManager::Get().Reload();
        // The palettes come after the tilesets, so that their items are built from the reloaded
        // ones.
        ReloadPalettes();
        ConsoleNotice("Reloaded all tilesets.");
    }
    else
    {
        handled = false;
    }
    if (!handled || toInspector)
    {
        // The inspector's call must stand on the left of ||: with handled first, it would be
        // skipped for the names that set toInspector.
        handled = inspector.OnClick(comp) || handled;
    }
    // The panel's own buttons come last, after the inspector has declined the name.
    if (!handled)
    {
        handled = true;
        if (Is(compName, "TogglePanel"))
        {
            sidePanelOpen = !sidePanelOpen;
            OpenFirstTabWhenNoneIsOpen();
        }
        else if (Is(compName, "EditorTabs") || Is(compName, "EditorSidePanel"))
        {
            // A click on the tab strip or the panel only opens it, while "TogglePanel" also closes
            // it.
            sidePanelOpen = true;
            OpenFirstTabWhenNoneIsOpen();
        }
        else if (StartsWith(compName, "Add_"))
        {
            SelectObjectPalette(compName + 4);
        }
        else if (StartsWith(compName, "Tab_"))
        {
            sidePanelOpen = true;
            SelectTab(compName + 4);
        }
        else
        {
            handled = false;
        }
    }
    if (handled)
    {
        // A single refresh for every handled name, so a new branch above does not need its own.
        RefreshPanels();
    }
    return true;
}

bool ScreenStageEditor::OnInputEvent(cv_event_t* event)
{
    // The event is handled first, so that the undo point below contains its result.
    bool handled = HandleInputEvent(event);
    // Every pointer release records the stage as it is now (an unchanged stage adds no state), so that the
    // top of the undo stack always holds the last edit: the screens that hand the stage back restore it.
    // Objects still waiting for their place are no edit yet.
    if (event != nullptr && event->type == CV_EVENT_POINTER_RELEASED && !GetScreenManager().editorMode &&
        GetCurrentStage() != nullptr && !placingByClick)
    {
        PushUndoPoint();
    }
    return handled;
}

// Returns true when the event was used up here. The order of the steps is the priority between the
// tools, so moving one changes which tool gets a press that several could take.
bool ScreenStageEditor::HandleInputEvent(cv_event_t* event)
{
    ScreenManager& manager = GetScreenManager();
    if (manager.editorMode || event == nullptr)
    {
        return false;
    }
    Stage* stage = GetCurrentStage();
    if (event->type == CV_EVENT_KEY_DOWN)
    {
        int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        if (HandleShortcutKey(stage, key))
        {
            return true;
        }
    }
    if (camera.OnInputEvent(event, false))
    {
        return true;
    }
    if (HandleTransformEvent(stage, event))
    {
        return true;
    }
    // Wall painting applies whenever the current palette is the wall palette, whatever the name of
    // the tab.
    if (stage != nullptr && GetCurrentPalette() == &paletteSet.wallTile && HandleWallInput(stage, event))
    {
        return true;
    }
    // Objects taken by a click on a thumbnail follow the pointer until the next press: over the stage it
    // places them, over the panel it drops them (and goes on, to take another thumbnail, say).
    if (placingByClick && event->type == CV_EVENT_POINTER_PRESSED)
    {
        placingByClick = false;
        // Asked before the placement ends, and used twice: to decide between placing and dropping,
        // and whether the press goes on.
        bool overPanel = IsOverSidePanel();
        EndPalettePlacement(stage, overPanel);
        RefreshObjectList();
        if (!overPanel)
        {
            return true;
        }
    }
    if (event->type == CV_EVENT_POINTER_PRESSED &&
        CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON) == EDITOR_KEY_MOUSE_LEFT)
    {
        float x = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
        float y = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
        EditorPalette* palette = GetCurrentPalette();
        if (palette != nullptr)
        {
            int index = palette->GetItemIndexAt(x, y);
            if (index >= 0)
            {
                palette->SelectItem(index);
                // Comes before the objects are made, so undo returns to the stage without them.
                PushUndoPoint();
                BeginPalettePlacement(stage, palette);
                // Remembered so that the release can tell a click on this thumbnail from a drag
                // away from it.
                placementPressItem = index;
                RefreshObjectList();
                return true;
            }
        }
        UIComp* under = manager.GetCursorComp();
        // "Game" is the component that shows the stage. A press on any other component returns
        // false here, before the brushes and the selection can act on it.
        if (under != nullptr && under->type != UICOMP_UNKNOWN && !Is(under->name.CStr(), "Game"))
        {
            return false;
        }
    }
    // The brush tabs take every pointer and wheel event; a release ends a stroke or a fill, which the
    // release's undo point (OnInputEvent) records once the brush is done.
    bool brushTab = Is(currentTab.CStr(), "Ground") || Is(currentTab.CStr(), "Scripting");
    if (stage != nullptr && brushTab &&
        (event->type == CV_EVENT_POINTER_MOVED || event->type == CV_EVENT_POINTER_PRESSED ||
         event->type == CV_EVENT_POINTER_RELEASED || event->type == CV_EVENT_MOUSE_WHEEL))
    {
        return Is(currentTab.CStr(), "Ground") ? HandleGroundInput(stage, event)
                                               : HandleScriptBrushInput(stage, event);
    }
    if (event->type == CV_EVENT_POINTER_MOVED)
    {
        // The held objects appear as soon as the pointer leaves the panel and hide again when it
        // comes back.
        ShowPlacedObjects(!IsOverSidePanel());
    }
    if (event->type == CV_EVENT_POINTER_RELEASED && !placingByClick)
    {
        // Released on the thumbnail it was pressed on: a click, which keeps the objects for the next press.
        EditorPalette* palette = GetCurrentPalette();
        float x = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
        float y = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
        // A click needs the same item under the pointer and a first selected object that is still
        // disabled, meaning that it has not been shown over the stage yet.
        bool clicked = placementPressItem >= 0 && palette != nullptr &&
                       palette->GetItemIndexAt(x, y) == placementPressItem &&
                       selection.GetFirst() != nullptr && !selection.GetFirst()->IsEnabled();
        placementPressItem = -1;
        if (clicked)
        {
            // The grab stays: the objects follow the pointer's moves.
            placingByClick = true;
            return true;
        }
        else
        {
            // A drag ends here: over the stage the objects stay, over the panel they are deleted.
            EndPalettePlacement(stage, IsOverSidePanel());
        }
    }
    if (stage != nullptr && selection.HandlePointer(stage, event))
    {
        SendToEditor("ShowInspectorForSelectedStageObject", "");
        return true;
    }
    if (event->type == CV_EVENT_POINTER_PRESSED && selection.state >= 7)
    {
        // A move starts: the stage before it is the undo point.
        PushUndoPoint();
        SendToEditor("ShowInspectorForSelectedStageObject", "");
    }
    return false;
}

// Maps a key together with the held control and shift keys. Whether an edit box has the focus is
// passed along, so the mapping can leave typed keys alone.
EditorShortcut ScreenStageEditor::ShortcutOf(int key)
{
    UIComp* focused = GetScreenManager().pointers[0].focusedComp;
    bool editing = focused != nullptr && focused->type == UICOMP_EDITBOX;
    return EditorShortcuts::Map(key, KeyHeld(EDITOR_KEY_CONTROL), KeyHeld(EDITOR_KEY_SHIFT), editing);
}

// Answers for a key without carrying it out, using the same mapping as HandleShortcutKey, so the
// two cannot disagree about what a key means.
bool ScreenStageEditor::OwnsShortcutKey(int key)
{
    return !GetScreenManager().editorMode && ShortcutOf(key) != EDITOR_SHORTCUT_NONE;
}

// Returns true when the key was a shortcut that is carried out here. Shortcuts that need a stage
// are still used up when there is none.
bool ScreenStageEditor::HandleShortcutKey(Stage* stage, int key)
{
    ScreenManager& manager = GetScreenManager();
    switch (ShortcutOf(key))
    {
    case EDITOR_SHORTCUT_DECAL_LAYER_UP:
    case EDITOR_SHORTCUT_DECAL_LAYER_DOWN:
        // Both cases share this line, so the key decides the direction: page up raises the layer
        // by one, the other lowers it.
        EditorShortcuts::MoveSelectedDecalLayers(&selection, key == EditorShortcuts::kPageUp ? 1 : -1);
        if (stage != nullptr)
        {
            stage->BakeGroundDecals();
        }
        return true;
    case EDITOR_SHORTCUT_COPY:
    {
        Array<StageObject*> copied;
        for (int i = 0; i < selection.Count(); ++i)
        {
            // A selected entry may refer to an object that is gone; such entries are left out of
            // the copy.
            if (selection.Get(i) != nullptr)
            {
                copied.Add(selection.Get(i));
            }
        }
        clipboard.Copy(stage, copied);
        return true;
    }
    case EDITOR_SHORTCUT_PASTE:
        if (stage != nullptr)
        {
            Vector3 ground = stage->ScreenToGroundPosition(manager.pointers[0].x, manager.pointers[0].y);
            // Pushed before pasting, so undo removes the pasted objects. They land with their
            // centre at the ground point under the pointer.
            PushUndoPoint();
            EditorShortcuts::PasteAndSelect(stage, &selection, &clipboard, ground.x, ground.y);
            RefreshObjectList();
            SendToEditor("ShowInspectorForSelectedStageObject", "");
        }
        return true;
    case EDITOR_SHORTCUT_PICK_PARENT:
        OpenParentPicker();
        return true;
    case EDITOR_SHORTCUT_SELECTION_FILTERS:
        manager.PushScreenByName("EditorStageObjectSelectionFilters", 0);
        return true;
    case EDITOR_SHORTCUT_ENGINE_SETTINGS:
        manager.PushScreenByName("EngineSettings", 0);
        return true;
    case EDITOR_SHORTCUT_FLY_MODE:
        manager.PushScreenByName("EditorFlyMode", 0);
        return true;
    case EDITOR_SHORTCUT_SAVE:
        SaveStage(stage);
        return true;
    case EDITOR_SHORTCUT_SELECT_NONE:
        ResetInspector();
        return true;
    case EDITOR_SHORTCUT_SELECT_ALL:
        if (stage != nullptr)
        {
            // One message after selecting is enough, as the inspector looks only at the final
            // selection.
            selection.SelectAll(stage);
            SendToEditor("ShowInspectorForSelectedStageObject", "");
        }
        return true;
    case EDITOR_SHORTCUT_DELETE:
        commands.DeleteSelected(stage);
        ResetInspector();
        RefreshObjectList();
        return true;
    case EDITOR_SHORTCUT_REDO:
        commands.Redo(stage);
        RefreshObjectList();
        return true;
    case EDITOR_SHORTCUT_UNDO:
        commands.Undo(stage);
        RefreshObjectList();
        return true;
    case EDITOR_SHORTCUT_DUPLICATE:
        if (stage != nullptr)
        {
            PushUndoPoint();
            Vector3 ground = stage->ScreenToGroundPosition(manager.pointers[0].x, manager.pointers[0].y);
            EditorTransformTools::DuplicateSelected(stage, &selection, ground);
            RefreshObjectList();
            SendToEditor("ShowInspectorForSelectedStageObject", "");
            // A second undo point for the finished copies: a key press has no pointer release
            // after it that would record them.
            PushUndoPoint();
            stage->BakeGroundDecals();
        }
        return true;
    case EDITOR_SHORTCUT_LEAVE_FOR_TEST_PLAY:
    case EDITOR_SHORTCUT_NONE:
        // These keys are not carried out here, so false lets the event go on to the other
        // handlers.
        break;
    }
    return false;
}

// The texts are sent before the screen opens, so it can show them from its first frame. The choice
// returns as the message "SelectStageObjectParent".
void ScreenStageEditor::OpenParentPicker()
{
    Screen* picker = Screen::FindScreen("StageEditorSelectStageObject");
    ScreenManager& manager = GetScreenManager();
    if (picker == nullptr)
    {
        return;
    }
    manager.SendScreenMessage(picker, "ReturnMessageKey", "SelectStageObjectParent");
    manager.SendScreenMessage(picker, "Message", "Select parent for selected stage object(s).");
    manager.PushScreenByName("StageEditorSelectStageObject", 0);
}

// Handles the tools started by keys: G moves, S scales, R rotates, D changes the height and M
// drops to the surface. Only one runs at a time, and it ends with a press or, for a drag, with S,
// R or escape.
bool ScreenStageEditor::HandleTransformEvent(Stage* stage, cv_event_t* event)
{
    bool dragging = drag.mode >= EDITOR_TRANSFORM_ROTATE_X && drag.mode <= EDITOR_TRANSFORM_HEIGHT;
    if (stage == nullptr)
    {
        return false;
    }
    if (event->type == CV_EVENT_POINTER_PRESSED && dragging)
    {
        // The tool stops where the objects are.
        drag.End();
        RefreshObjectList();
        return true;
    }
    bool moving = selection.state >= 7 && selection.state <= 10;
    // Only moves started with G end on a press; a move made by dragging with the pointer is left
    // to the selection.
    if (event->type == CV_EVENT_POINTER_PRESSED && moving && keyMove)
    {
        // A key-started move ends at the next press, where the objects are.
        selection.state = 0;
        keyMove = false;
        RefreshObjectList();
        return true;
    }
    if (event->type != CV_EVENT_KEY_DOWN)
    {
        // A running drag also uses up the other pointer events, so neither the palettes nor the
        // selection react while it lasts.
        return dragging;
    }
    int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
    if (moving && key >= 'X' && key <= 'Z')
    {
        // X, Y and Z give the states 8, 9 and 10, so Y gives 9. These are the modes
        // SnapMovedPosition distinguishes.
        uint32_t state = 8 + (uint32_t)(key - 'X');
        if (state != selection.state)
        {
            PointerState& pointer = GetScreenManager().pointers[0];
            selection.state = state;
            // The grab is taken again at the pointer's present place, since the old one belonged
            // to the previous axis.
            selection.Regrab(stage, pointer.x, pointer.y);
        }
        return false;
    }
    if (drag.mode >= EDITOR_TRANSFORM_ROTATE_X && drag.mode <= EDITOR_TRANSFORM_ROTATE_Z && key >= 'X' &&
        key <= 'Z')
    {
        // Relies on the three rotate modes having consecutive values in the order X, Y, Z.
        drag.mode = EDITOR_TRANSFORM_ROTATE_X + (key - 'X');
        return true;
    }
    if (dragging)
    {
        if (key == 'S' || key == 'R' || key == EditorShortcuts::kEscape)
        {
            drag.End();
            RefreshObjectList();
        }
        // While a drag runs, other keys are swallowed, so none of them can start a second tool.
        return true;
    }
    UIComp* panel = uiSet != nullptr ? GetComp("Editor") : nullptr;
    PointerState& pointer = GetScreenManager().pointers[0];
    // No tool starts while the pointer is over the panel, where it has no sensible ground point.
    if (drag.mode != EDITOR_TRANSFORM_NONE ||
        (panel != nullptr && panel->ContainsPoint(UIPoint{pointer.x, pointer.y})))
    {
        return false;
    }
    if (key == 'G' && selection.GetFirst() != nullptr && !moving)
    {
        StageObject* pivot = selection.GetFirst();
        PushUndoPoint();
        selection.state = 7;
        // The first selected object is the pivot, and the others move with it. State 7 moves
        // freely on x and y until X, Y or Z picks one axis.
        selection.grabPivot.Set(pivot);
        selection.Regrab(stage, pointer.x, pointer.y);
        // Marks the move as started by key, so that the next press ends it instead of beginning a
        // new grab.
        keyMove = true;
        return true;
    }
    if (key == 'M' && selection.GetFirst() != nullptr && !moving)
    {
        PushUndoPoint();
        selection.DropToSurface(stage, pointer.x, pointer.y);
        RefreshObjectList();
        return false;
    }
    int32_t mode =
        key == 'S' ? EDITOR_TRANSFORM_SCALE
                   : (key == 'R' ? EDITOR_TRANSFORM_ROTATE_Z : (key == 'D' ? EDITOR_TRANSFORM_HEIGHT : 0));
    // A zero mode means the key belongs to no tool. Leaving here keeps such keys from pushing undo
    // points.
    if (mode == 0 || selection.GetFirst() == nullptr)
    {
        return false;
    }
    // The state before the drag is what undo gives back.
    PushUndoPoint();
    drag.Begin(&selection, mode, stage->ScreenToGroundPosition(pointer.x, pointer.y));
    // Begin may not have started a drag; the key counts as used only if it did.
    return drag.mode != EDITOR_TRANSFORM_NONE;
}

// Paints on a left press and on each move with the button held. Events over the panel or a palette
// item return false, so they reach their own handlers.
bool ScreenStageEditor::HandleWallInput(Stage* stage, cv_event_t* event)
{
    bool press = event->type == CV_EVENT_POINTER_PRESSED &&
                 CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON) == EDITOR_KEY_MOUSE_LEFT;
    bool stroke = event->type == CV_EVENT_POINTER_MOVED && KeyHeld(EDITOR_KEY_MOUSE_LEFT);
    if (!press && !stroke)
    {
        return false;
    }
    float x = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
    float y = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
    // Presses on the panel's items and buttons stay theirs.
    UIComp* under = GetScreenManager().GetCursorComp();
    if (paletteSet.wallTile.GetItemIndexAt(x, y) >= 0 ||
        (under != nullptr && under->type != UICOMP_UNKNOWN && !Is(under->name.CStr(), "Game")))
    {
        return false;
    }
    Vector3 ground = stage->ScreenToGroundPosition(x, y);
    if (press)
    {
        // The press fixes the point from which the stroke is straightened. The undo point is
        // pushed only here, which makes the whole stroke one step.
        wallStrokeOrigin = ground;
        PushUndoPoint();
    }
    Vector3 point = EditorBrushes::StraightenStroke(wallStrokeOrigin, ground, KeyHeld(EDITOR_KEY_SHIFT),
                                                    stage->GetCellSize());
    auto* entry = paletteSet.wallTile.GetSelectedItem();
    if (entry == nullptr)
    {
        // With no item chosen there is nothing to paint, but the event is still used up, so the
        // selection does not react to it.
        return true;
    }
    // The item decides the action: one with a tileset sets that wall tile, one with neither
    // tileset nor script removes the wall, and one with a script runs it.
    if (!entry->item.tilesetId.IsEmpty())
    {
        TilesetManager::Get().SetWallTileFromTileset(entry->item.tilesetId.CStr(), point.x, point.y);
    }
    else if (entry->item.brushScript.IsEmpty())
    {
        TilesetManager::Get().RemoveWallTile(stage->GetCellSize(), point.x, point.y);
    }
    else
    {
        // A fresh machine per event: a wall brush keeps no state from one event to the next.
        float half = 0.5f * (float)stage->GetCellSize();
        int column = 0, row = 0;
        // The point is moved by half a cell on both axes before the lookup: with cells of 60, x 95
        // is looked up as 125.
        stage->GetCellIndexAtPosition(point.x + half, point.y + half, &column, &row);
        SquirrelManager& scripts = GetSquirrelManager();
        HSQUIRRELVM vm = scripts.CreateVM();
        if (vm != nullptr)
        {
            // The file must run first, as it defines the SetWallTile function called next.
            scripts.ExecFile(vm, entry->item.brushScript.CStr());
            scripts.CallFunctionWithIntegers(vm, "SetWallTile", column, row);
            scripts.ReleaseVM(vm);
        }
    }
    return true;
}

// The tab strip counts as part of the panel, so objects dropped on it are cancelled too.
bool ScreenStageEditor::IsOverSidePanel()
{
    PointerState& pointer = GetScreenManager().pointers[0];
    for (const char* name : {"Editor", "EditorTabs"})
    {
        UIComp* comp = uiSet != nullptr ? GetComp(name) : nullptr;
        if (comp != nullptr && comp->ContainsPoint(UIPoint{pointer.x, pointer.y}))
        {
            return true;
        }
    }
    return false;
}

// Creates the objects of the chosen item and attaches them to the pointer. The palette makes
// either one object or, when that gives null, a group.
void ScreenStageEditor::BeginPalettePlacement(Stage* stage, EditorPalette* palette)
{
    Array<StageObject*> placed;
    StageObject* made = palette->CreateObject();
    if (made != nullptr)
    {
        placed.Add(made);
    }
    else
    {
        placed = palette->CreateObjects();
    }
    selection.Clear();
    if (stage == nullptr || placed.Count() == 0)
    {
        return;
    }
    // Hidden while the pointer is still over the panel; they follow the pointer until the release.
    for (int i = 0; i < placed.Count(); ++i)
    {
        if (placed[i] != nullptr)
        {
            placed[i]->SetEnabled(false);
            // Only objects without a parent are selected. Children move with their parents, and
            // selecting both would shift them twice.
            if (placed[i]->GetParent() == nullptr)
            {
                selection.Add(placed[i]);
            }
        }
    }
    if (selection.GetFirst() != nullptr)
    {
        // State 7 is the free move, and the zero offset puts the first object exactly under the
        // pointer.
        selection.state = 7;
        selection.grabPivot.Set(placed[0]);
        selection.grabOffset = Vector3{};
    }
    SendToEditor("ShowInspectorForSelectedStageObject", "");
}

// Goes through the single target and the group of each palette, since either may hold the objects
// being placed.
void ScreenStageEditor::ShowPlacedObjects(bool visible)
{
    for (int i = 0; i < paletteSet.list.Count(); ++i)
    {
        EditorPalette* palette = paletteSet.list[i];
        if (palette->GetTarget() != nullptr)
        {
            palette->GetTarget()->SetEnabled(visible);
        }
        Array<StageObject*> held = palette->GetTargets();
        for (int j = 0; j < held.Count(); ++j)
        {
            if (held[j] != nullptr)
            {
                held[j]->SetEnabled(visible);
            }
        }
    }
}

// Ends the placement for all palettes: cancel deletes the held objects, otherwise they are shown
// and stay. Returns the number of deletions, not counting children that went with their parent.
// With nothing held it changes nothing on the stage.
int ScreenStageEditor::EndPalettePlacement(Stage* stage, bool cancel)
{
    int deleted = 0;
    bool light = false;
    for (int i = 0; i < paletteSet.list.Count(); ++i)
    {
        EditorPalette* palette = paletteSet.list[i];
        if (cancel && stage != nullptr)
        {
            Array<StageObject*> doomed;
            if (palette->GetTarget() != nullptr)
            {
                doomed.Add(palette->GetTarget());
            }
            Array<StageObject*> held = palette->GetTargets();
            for (int j = 0; j < held.Count(); ++j)
            {
                // Children go with their held parent.
                bool parentHeld = false;
                for (int k = 0; k < held.Count() && held[j] != nullptr; ++k)
                {
                    parentHeld = parentHeld || held[k] == held[j]->GetParent();
                }
                if (held[j] != nullptr && !parentHeld)
                {
                    doomed.Add(held[j]);
                }
            }
            if (doomed.Count() > 0)
            {
                // The selection lets go of the objects before they are deleted.
                selection.Clear();
            }
            for (int j = 0; j < doomed.Count(); ++j)
            {
                // The kind is read while the object still exists. The lighting is then worked out
                // once after the loop, not for each light.
                light = light || doomed[j]->GetKind() == SO_KIND_LIGHT;
                stage->DeleteStageObject(doomed[j]);
                ++deleted;
            }
        }
        else
        {
            ShowPlacedObjects(true);
        }
        // Released in both cases, so later pointer moves no longer show or hide objects that are
        // already placed.
        palette->SetTarget(nullptr);
        palette->SetTargets(Array<StageObject*>());
    }
    if (light)
    {
        stage->RecalculateLighting();
    }
    if (deleted > 0)
    {
        RefreshObjectList();
    }
    return deleted;
}

// Receives the answers of file pickers, popups and other screens. The inspector sees each message
// first, and one it takes goes no further.
void ScreenStageEditor::OnScreenMessage(const char* key, const char* value)
{
    Stage* stage = GetCurrentStage();
    if (key == nullptr || inspector.OnScreenMessage(key, value))
    {
        return;
    }
    if (Is(key, StageEditorFiles::kSaveStageAsKey))
    {
        if (StageEditorFiles::SaveStageTo(stage, value))
        {
            NoteStageSaved();
        }
        RefreshPanels();
    }
    else if (Is(key, StageEditorFiles::kReplaceUnreadableStageKey))
    {
        if (Is(value, kEditedFileReplaceButton))
        {
            // The last argument differs from a normal save: it is the user's consent to replace
            // the file, given in the popup.
            StageEditorFiles::SaveStage(stage, enterMode == STAGE_EDITOR_ENTER_EDIT_CURRENT_STAGE, true);
            RefreshPanels();
        }
    }
    else if (Is(key, "FilePickerLoadStage") && stage != nullptr && value != nullptr)
    {
        // Emptied before loading, since the objects shown may not exist afterwards.
        ResetInspector();
        stage->Load(value);
        RefreshPanels();
        camera.CenterStage();
        SOCamera* main = GetEditorMainCamera();
        if (main != nullptr)
        {
            // The camera is put straight onto its new target, so the view does not travel across
            // the loaded stage.
            stage->SetObjectPosition(main, camera.targetPosition);
        }
        // A stage just loaded has no unsaved changes, so it becomes the new baseline.
        NoteStageSaved();
    }
    else if (Is(key, "SelectStageObjectParent") && stage != nullptr)
    {
        // The picker answers a handle; "0" or no value detaches the selection.
        long handle = value != nullptr ? strtol(value, nullptr, 10) : 0;
        StageObject* parent =
            handle > 0 && handle <= (long)UINT32_MAX ? stage->GetStageObject((so_handle)handle) : nullptr;
        PushUndoPoint();
        EditorTransformTools::SetParentOfSelected(stage, &selection, parent);
        RefreshObjectList();
    }
    else if (Is(key, "ShowInspectorForSelectedStageObject"))
    {
        // The value of the message is ignored; the selection decides. With none or several objects
        // the inspector gets null.
        ShowInspectorFor(selection.Count() == 1 ? selection.GetFirst() : nullptr);
    }
    else if (Is(key, "FilePickerStageScript") && stage != nullptr)
    {
        // The undo point was already pushed by the button that opened the picker.
        stage->SetStageScript(value);
        RefreshPanels();
    }
    else if (Is(key, "FilePickerMusicTrack") && stage != nullptr)
    {
        PushUndoPoint();
        stage->musicTrack.Assign(value != nullptr ? value : "");
        if (AudioManager::Get() != nullptr)
        {
            AudioManager::Get()->SwitchMusic(CV_Audio_GetSound(stage->musicTrack.CStr()), 0.0f, 1.0f);
        }
        RefreshPanels();
    }
    else if (Is(key, "FilePickerDecal_SetFont"))
    {
        SODecal* decal = dynamic_cast<SODecal*>(selection.GetFirst());
        if (decal != nullptr && value != nullptr && value[0] != 0)
        {
            decal->SetFont(value);
            // The new font changes the decal's size, so the transform is updated before the decals
            // are baked.
            decal->UpdateTransform();
            if (stage != nullptr)
            {
                stage->BakeGroundDecals();
            }
        }
        inspector.Show();
        RefreshPanels();
    }
    else if (Is(key, "FilePickerBrushScript") && value != nullptr && value[0] != 0)
    {
        groundTileBrush.SetScript(value);
        RefreshPanels();
    }
    else if (Is(key, "FilePickerRunScript") && stage != nullptr && value != nullptr)
    {
        // Two copies for different uses: this one is run again by "ToolRunScriptAgain" and the
        // repeats, the other is shown in the panel.
        runScriptPath.Assign(value);
        lastRunScript.Assign(value);
        stage->Load(runScriptPath.CStr());
        RefreshPanels();
    }
    else if (Is(key, "PushUndo"))
    {
        undoStack.Push(stage);
    }
    else if (Is(key, "PopUndo"))
    {
        commands.Undo(stage);
        RefreshObjectList();
    }
    else if (Is(key, "CenterStage"))
    {
        camera.CenterStage();
    }
    else if (Is(key, "SelectStageObjectParent") && stage != nullptr)
    {
        StageObject* parent = stage->GetStageObject((so_handle)atoi(value != nullptr ? value : "0"));
        PushUndoPoint();
        for (int i = 0; i < selection.Count(); ++i)
        {
            StageObject* object = selection.Get(i);
            if (object != nullptr)
            {
                object->SetParent(parent);
            }
        }
    }
    else if (Is(key, "SelectedStageObject"))
    {
        // The set-position screen's answer.
        commands.SetSelectedPosition(stage, value);
    }
    else if (Is(key, "SetStageFromTopUndoState"))
    {
        // Sent by screens that emptied the stage, so that the editor brings back the state pushed
        // before they opened.
        RestoreTopUndoState();
    }
    else if (Is(key, "ReturnEvent"))
    {
        returnEvent.Assign(value != nullptr ? value : "");
    }
    else if (Is(key, "LeaveStageEditor"))
    {
        if (Is(value, "Leave"))
        {
            Leave();
        }
    }
    else if (Is(key, "TestPlayAgain"))
    {
        // Only noted here; Update starts the play once the editor has finished entering.
        testPlayAgain = true;
    }
    else if (Is(key, "EnterMode"))
    {
        if (Is(value, "RESTART_STAGE"))
        {
            enterMode = STAGE_EDITOR_ENTER_RESTART_STAGE;
        }
        else if (Is(value, "EDIT_CURRENT_STAGE"))
        {
            enterMode = STAGE_EDITOR_ENTER_EDIT_CURRENT_STAGE;
        }
        else
        {
            CV_Core_Report(1, "Unknown enter mode '%s'", value != nullptr ? value : "(null)");
            enterMode = STAGE_EDITOR_ENTER_NONE;
        }
        // The undo stack now speaks for this stage: a restart restores its top state.
        if (stage != nullptr && undoStack.Count() == 0 && enterMode == STAGE_EDITOR_ENTER_RESTART_STAGE)
        {
            undoStack.Push(stage);
        }
    }
}

// Draws the components first and then the ground position under the pointer on top of them.
void ScreenStageEditor::Draw()
{
    DrawComponents();
    float one = 1.0f, zero = 0.0f;
    int32_t align = 0;
    // The components may have left other colours, blending or text settings behind, so they are
    // set again before the text.
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetBlendMode(1);
    CV_Graphics_SetTextTransform(&one, &one, &zero);
    CV_Graphics_SetTextAlign(&align);
    GetScreenManager().SetDefaultDrawDepth();
    Stage* stage = GetCurrentStage();
    cv_font_t* font = GetStageEditorResources().smallFont;
    if (stage != nullptr && font != nullptr)
    {
        PointerState& pointer = GetScreenManager().pointers[0];
        Vector3 ground = stage->ScreenToGroundPosition(pointer.x, pointer.y);
        float x = 10.0f, y = 10.0f;
        CV_Graphics_DrawText(font, &x, &y, "(%.0f %.0f)", ground.x, ground.y);
    }
}

// Draws the content of components that the editor fills itself: the stage view, the camera preview
// and the palette buttons. Other names are left alone.
void ScreenStageEditor::OnDrawComponent(UIComp* comp)
{
    if (comp == nullptr)
    {
        return;
    }
    const char* compName = comp->name.CStr();
    Stage* stage = GetCurrentStage();
    if (Is(compName, "Game"))
    {
        SOCamera* main = GetEditorMainCamera();
        if (stage == nullptr || main == nullptr)
        {
            return;
        }
        if (Is(currentTab.CStr(), "Decals"))
        {
            // On the decals tab a new bake is asked for at every draw, so changes to the decals
            // show at once.
            stage->groundBakePending = true;
        }
        float z = main->transform.position.z;
        main->PushTransforms();
        // The grid lies in the stage and needs the main camera's transforms; the overlays are
        // drawn after these are taken off again.
        DrawGrid();
        main->PopTransforms();
        DrawOverlays();
        ScreenManager& manager = GetScreenManager();
        // A window height of 0 would divide by zero, so the ratio falls back to 1.
        float aspect = manager.height > 0 ? (float)manager.width / (float)manager.height : 1.0f;
        main->SetPerspective(GetViewNearPlane(z), GetViewFarPlane(z), main->GetFieldOfView(), aspect);
        return;
    }
    if (Is(compName, "Camera_Preview"))
    {
        DrawCameraPreview(comp);
        return;
    }
    if (StartsWith(compName, "ObjectPalette_"))
    {
        EditorPalette* palette = paletteSet.Find(objectPalette.CStr());
        if (palette != nullptr)
        {
            // The number after the 14 characters of "ObjectPalette_" is the button's index, so
            // "ObjectPalette_3" draws item 3 of the chosen palette.
            palette->DrawItemButton(comp, atoi(compName + 14));
        }
        return;
    }
    for (int i = 0; i < paletteSet.list.Count(); ++i)
    {
        EditorPalette* palette = paletteSet.list[i];
        size_t length = strlen(palette->GetName());
        // The underscore must follow directly, so a palette does not claim the buttons of another
        // one whose name merely begins with its own.
        if (strncmp(compName, palette->GetName(), length) == 0 && compName[length] == '_')
        {
            palette->DrawItemButton(comp, atoi(compName + length + 1));
            return;
        }
    }
}
