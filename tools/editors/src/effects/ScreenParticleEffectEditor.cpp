/*
 * A screen for editing particle effects: it loads or creates an effect, lists the components of
 * one detail level, edits the selected component through a parameter panel and spawns the result
 * in a preview stage. Clicks, drop-down changes and lost focus end in OnClick, while answers from
 * other screens arrive in OnScreenMessage. The handlers share edited_effect, detail_level,
 * selected_component and spawn_position, and they reach the components through GetLevelList. After
 * a change of effect or level, SelectDetailLevel has to run before the component list and the
 * panel are refilled, because it sets the level they read and creates its list when absent.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "content/ParticleEffect.h"
#include "content/ParticleSystem.h"
#include "editors/content/ContentEditorsCommon.h"
#include "editors/effects/EffectEditors.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIComp.h"
#include "ui/UICompDropDownList.h"
#include "ui/UICompListbox.h"
#include "ui/UICompTouchField.h"
#include "world/Camera.h"
#include "world/SOSoundSource.h"
#include "world/Stage.h"
#include "world/StageParticles.h"

namespace
{
// The index is the detail level and also the slot in the effect's lists array. The same strings
// serve as line ids in the drop-down, and LevelOfId turns them back into the index, so the order
// must match the slots.
const char* const kLevelNames[3] = {"DEFAULT", "MEDIUM", "LOW"};
const char* const kParticleStage = "stages/particle-stage.xml";
const char* const kNewEffectName = "effects/new-untitled-effect.xml";

// The screen whose spawn point PreviewSoundListener uses. That callback gets no object pointer, so
// the screen is kept here from OnEnter until OnLeave or the destructor.
ScreenParticleEffectEditor* s_listening = nullptr;

// The middle of the stage in world units, at a fixed depth of -60. The halving is done in int
// before the cast: 15 cells of 5 units give 75 / 2 = 37, not 37.5. Without a stage the point is
// the origin at the same depth.
Vector3 StageCentre(const Stage* stage)
{
    if (stage == nullptr)
    {
        return Vector3{0.0f, 0.0f, -60.0f};
    }
    const int cells = stage->GetCellSize();
    return Vector3{(float)(stage->GetWidth() * cells / 2), (float)(stage->GetHeight() * cells / 2), -60.0f};
}

// Positional sounds of the preview stage are heard from the spawn point; other stages keep the camera rule.
void PreviewSoundListener(Stage* stage, Vector3* listener, Vector3* leftEdge)
{
    if (s_listening != nullptr && stage == s_listening->preview.stage)
    {
        *listener = s_listening->spawn_position;
        *leftEdge = s_listening->spawn_position;
        // The two points stay 640 units apart wherever the preview camera looks: a spawn point at
        // x = 400 gives a left edge at x = -240.
        leftEdge->x -= 640.0f;
        return;
    }
    // Here the listener is the world point under the screen's middle, and the edge is the point at
    // the same height on its left border. A 1280 x 720 screen maps (640, 360) and (0, 360), both
    // with depth 0.
    int width = 0;
    int height = 0;
    SOCamera_GetScreenSize(&width, &height);
    *listener = stage->ScreenToWorld(width * 0.5f, height * 0.5f, 0.0f);
    *leftEdge = stage->ScreenToWorld(0.0f, height * 0.5f, 0.0f);
}

// The part of a resource name after its last "/".
const char* BaseName(const String& name)
{
    // The result points into the buffer of the name passed in, so it must not be used after that
    // string changes or dies. "effects/fire/spark.png" gives "spark.png", and a name without a
    // slash comes back whole.
    const char* slash = strrchr(name.CStr(), '/');
    return slash != nullptr ? slash + 1 : name.CStr();
}

// Adds the first entry's base name and marks further entries with dots: entries "a/x.png" and
// "a/y.png" add " x.png ...". A null or empty list leaves the text as it was.
void AppendListSummary(String* text, const ParticleEffectParameterList* list)
{
    if (list == nullptr || list->entries.Count() == 0)
    {
        return;
    }
    text->AppendFormat(" %s", BaseName(list->entries[0].name));
    if (list->entries.Count() > 1)
    {
        text->Append(" ...");
    }
}

// The level a detail-level line id names; DEFAULT for anything else.
int LevelOfId(const char* id)
{
    for (int level = 0; level < 3; ++level)
    {
        if (Editor_Is(id, kLevelNames[level]))
        {
            return level;
        }
    }
    return 0;
}

// AddDetailLevel: a new level with fresh copies of the DEFAULT components as the file stores them.
void AddDetailLevel(ParticleEffect* effect, int level)
{
    // DEFAULT is the source of the copies and cannot be filled from itself, so it starts again
    // with an empty list. The old level is deleted before its slot is overwritten.
    if (level == PARTICLE_DETAIL_DEFAULT)
    {
        effect->DeleteDetailLevel(level);
        effect->lists[level] = new ParticleComponentList();
        return;
    }
    effect->CopyDefaultToDetailLevel(level);
}
} // namespace

ScreenParticleEffectEditor::ScreenParticleEffectEditor()
{
    SetName("ParticleEffectEditor");
    preview.Init();
}

ScreenParticleEffectEditor::~ScreenParticleEffectEditor()
{
    // Only the screen that holds the listener may take it down, so destroying one instance does
    // not silence the callback of another.
    if (s_listening == this)
    {
        s_listening = nullptr;
        SOSoundSource_SetListenerFunction(nullptr);
    }
    // The screen owns the spare component and those RemoveComponent took out of a list. Components
    // still in a list are left to their effect.
    delete spare_component;
    for (ParticleEffectComponent* component : removed_components)
    {
        delete component;
    }
}

bool ScreenParticleEffectEditor::Preload()
{
    detail_level = 0;
    Editor_PreloadScreen(this);
    hidesScreensBelow = true;
    edited_effect = nullptr;
    selected_component = nullptr;
    // Made once and kept when Preload runs again, so pointers to the spare component stay valid
    // for the life of the screen.
    if (spare_component == nullptr)
    {
        spare_component = new ParticleEffectComponent();
    }
    // Holds only until OnEnter, which moves the point to the middle of the preview stage.
    spawn_position = Vector3{0.0f, 0.0f, -120.0f};
    preview.paused = false;
    saved_listener.Clear();
    return true;
}

void ScreenParticleEffectEditor::OnEnter()
{
    // While the guard holds handling_selection, selection changes caused by filling the lists are
    // ignored by OnDropDownListSelectionChanged.
    EditorSelectionGuard guard(&handling_selection);
    last_filter.Assign("FilterReset");
    EmberlineCore& core = GetEmberlineCore();
    EmberlineListener* active = core.GetActiveListener();
    // The name has to be read before "Editor" is made active below, or OnLeave would have nothing
    // else to switch back to.
    saved_listener.Assign(active != nullptr ? active->GetName() : "");
    if (core.GetListenerCount() > 0)
    {
        core.SetActiveListener("Editor");
    }
    preview.Create(kParticleStage, nullptr, this);
    preview.target_distance = 524.0f;
    preview.yaw = 1.5707964f;
    preview.pitch = 0.5f;
    selectorDisabled = true;
    ScreenManager::SetCompVisible(GetComp("EffectSaved"), false);
    ScreenManager::SetCompVisible(GetComp("EffectPanel"), false);
    // Gives the parameter panel a component to work on before an effect has been chosen.
    if (selected_component == nullptr)
    {
        selected_component = spare_component;
    }
    BuildParameterPanel();
    FillComponentList();
    RefreshParameterPanel();
    // Needs the stage made by preview.Create above; before that call there would be no stage size
    // to take the middle from.
    spawn_position = StageCentre(preview.stage);
    UICompTouchField* field = uiSet != nullptr ? GetComp<UICompTouchField>("TF") : nullptr;
    if (field != nullptr)
    {
        field->SetValueY(0.0f);
    }
    // Set before the callback is registered, and after the stage and spawn point are ready, so the
    // first call already finds all it reads.
    s_listening = this;
    SOSoundSource_SetListenerFunction(PreviewSoundListener);
}

void ScreenParticleEffectEditor::OnLeave()
{
    // Text still waiting in the panel is written to the component before the screen goes away.
    if (edited_effect != nullptr)
    {
        ApplyParameterPanel();
    }
    ContentEditorRequests& requests = ContentEditors_Requests();
    if (requests.isScreenInStack("StageEditor"))
    {
        requests.sendMessage("StageEditor", "SetStageFromTopUndoState", "");
    }
    preview.Release();
    if (s_listening == this)
    {
        s_listening = nullptr;
        SOSoundSource_SetListenerFunction(nullptr);
    }
    EmberlineCore& core = GetEmberlineCore();
    // Nothing is restored when no listener was active on entry.
    if (!saved_listener.IsEmpty() && core.GetListenerCount() > 0)
    {
        core.SetActiveListener(saved_listener.CStr());
    }
}

// Makes an effect the edited one and shows its DEFAULT level with the first component selected.
// Null, as passed on from a failed load or creation, leaves the current effect in place.
void ScreenParticleEffectEditor::ChooseEffect(ParticleEffect* effect)
{
    if (effect == nullptr)
    {
        return;
    }
    edited_effect = effect;
    // The refill puts the drop-down on row 0, and SelectDetailLevel then reads that row. This
    // order brings detail_level back to DEFAULT when the previous effect was left on another
    // level.
    FillDetailLevels();
    SelectDetailLevel();
    ScreenManager::SetCompVisibleWithAnimation(GetComp("EffectPanel"), true);
    ParticleComponentList* list = GetLevelList();
    if (list == nullptr || list->Count() == 0)
    {
        return;
    }
    selected_component = (*list)[0];
    FillComponentList();
    UICompListbox* components = uiSet != nullptr ? GetComp<UICompListbox>("EffectComponents") : nullptr;
    if (components != nullptr)
    {
        // Set after the refill, because FillComponentList puts back the row that was selected for
        // the previous effect.
        components->selectedLine = 0;
    }
    RefreshParameterPanel();
    SelectDetailLevel();
    RefreshParameterPanel();
    ContentEditor_SetText(this, "EffectFilename", "%s", effect->GetName().CStr());
}

// Rebuilds the drop-down for the edited effect. A level without a list reads "Add LOW" but keeps
// the id "LOW", so choosing it leads SelectDetailLevel to the right slot, where the list is then
// made. The selection always ends on row 0 when there is an effect, so a caller that wants another
// row must set it afterwards.
void ScreenParticleEffectEditor::FillDetailLevels()
{
    UICompDropDownList* levels = uiSet != nullptr ? GetComp<UICompDropDownList>("DetailLevel") : nullptr;
    if (levels == nullptr)
    {
        return;
    }
    levels->RemoveAllLines();
    if (edited_effect != nullptr)
    {
        for (int level = 0; level < 3; ++level)
        {
            String text = edited_effect->lists[level] != nullptr
                              ? String(kLevelNames[level])
                              : String::Format("Add %s", kLevelNames[level]);
            levels->AddLine(kLevelNames[level], text.CStr());
        }
        levels->SetSelectedLineIndex(0);
    }
    // DEFAULT is in row 0 and the other levels are copied from it, so the remove button shows only
    // for the rows below it.
    ScreenManager::SetCompVisible(GetComp("RemoveDetailLevel"), levels->GetSelectedLineIndex() > 0);
}

// Takes the level from the drop-down and makes sure the effect has an editable list for it. This
// may replace the list, so a pointer from GetLevelList taken before this call, or before
// FillComponentList, which calls it, must be fetched again.
void ScreenParticleEffectEditor::SelectDetailLevel()
{
    UICompDropDownList* levels = uiSet != nullptr ? GetComp<UICompDropDownList>("DetailLevel") : nullptr;
    DropDownLine* line = levels != nullptr ? levels->GetSelectedLine() : nullptr;
    detail_level = line != nullptr ? LevelOfId(line->id.CStr()) : 0;
    if (edited_effect != nullptr)
    {
        ParticleComponentList* list = edited_effect->lists[detail_level];
        // The first component answers for the whole list; an empty list is kept as it is.
        if (list != nullptr && list->Count() > 0 && (*list)[0]->is_derived)
        {
            // A level made for playback is replaced by copies of the saved DEFAULT components.
            edited_effect->DeleteDetailLevel(detail_level);
            AddDetailLevel(edited_effect, detail_level);
        }
        else if (list == nullptr)
        {
            AddDetailLevel(edited_effect, detail_level);
        }
        if (levels != nullptr)
        {
            // Saved because FillDetailLevels jumps to row 0. The refill is needed so that a level
            // just created changes from "Add MEDIUM" to "MEDIUM".
            const int index = levels->GetSelectedLineIndex();
            FillDetailLevels();
            levels->SetSelectedLineIndex(index);
        }
    }
    ScreenManager::SetCompVisible(GetComp("RemoveDetailLevel"),
                                  levels != nullptr && levels->GetSelectedLineIndex() > 0);
}

// Null means no effect, a level outside 0 to 2, or a level the effect lacks. The list belongs to
// the effect, so callers must not delete it.
ParticleComponentList* ScreenParticleEffectEditor::GetLevelList() const
{
    if (edited_effect == nullptr || detail_level < 0 || detail_level > 2)
    {
        return nullptr;
    }
    return edited_effect->lists[detail_level];
}

// Returns -1 when there is nothing to select, otherwise an index that is valid in the current
// list. With three components, a list box row of -1 gives 0 and a row of 5 gives 2.
int ScreenParticleEffectEditor::GetSelectedIndex() const
{
    UICompListbox* components = uiSet != nullptr ? GetComp<UICompListbox>("EffectComponents") : nullptr;
    ParticleComponentList* list = GetLevelList();
    if (components == nullptr || list == nullptr || list->Count() == 0)
    {
        return -1;
    }
    int index = components->GetSelectedLineIndex();
    index = index < 0 ? 0 : index;
    return index >= list->Count() ? list->Count() - 1 : index;
}

// Rebuilds the rows so that row i stands for component i of the current level; the handlers rely
// on this to turn a row into a component.
void ScreenParticleEffectEditor::FillComponentList()
{
    last_filter.Assign("FilterReset");
    SelectDetailLevel();
    ScreenManager::SetCompVisible(GetComp("SaveEffect"), edited_effect != nullptr);
    UICompListbox* components = uiSet != nullptr ? GetComp<UICompListbox>("EffectComponents") : nullptr;
    if (components == nullptr)
    {
        return;
    }
    // Removing the lines would lose the selection, so it is put back at the end, unclamped. After
    // a shrink from four to two components, row 3 stays stored and GetSelectedIndex reads it as 1.
    // Callers that want another row set selectedLine after this method.
    const int selected = components->GetSelectedLineIndex();
    components->RemoveAllLines();
    ParticleComponentList* list = GetLevelList();
    if (list != nullptr)
    {
        for (int i = 0; i < list->Count(); ++i)
        {
            ParticleEffectComponent* c = (*list)[i];
            String text = String::Format("#%d: %s", i, c->particleClass->ToString().CStr());
            AppendListSummary(&text, c->bitmaps);
            AppendListSummary(&text, c->models);
            components->AddLine(nullptr, "%s", text.CStr());
        }
    }
    components->selectedLine = selected;
}

void ScreenParticleEffectEditor::TestSpawn()
{
    if (edited_effect == nullptr)
    {
        // Spawn before any effect is chosen would otherwise do nothing without a word.
        ContentEditors_Requests().notice("No effect to spawn: choose one with Open... or make one with New.");
        return;
    }
    // Writes pending panel edits first, so the spawn shows what the panel shows.
    ApplyParameterPanel();
    ParticleEffectManager* manager = ParticleEffectManager::GetInstance();
    // The detail level and the current stage are shared beyond this screen. Both are swapped for
    // the spawn and restored at the end, so no return may be added in between.
    const int savedLevel = manager->GetDetailLevel();
    manager->SetDetailLevel(detail_level);
    Stage* savedStage = GetCurrentStage();
    ParticleSystem* particles = preview.stage != nullptr ? Stage_GetParticleSystem(preview.stage) : nullptr;
    if (particles != nullptr)
    {
        SetCurrentStage(preview.stage);
        // Success is judged by the live count: 12 before and 12 after brings the notice, 12 before
        // and 20 after does not.
        const int before = particles->GetLiveCount();
        const float position[3] = {spawn_position.x, spawn_position.y, spawn_position.z};
        const float angles[3] = {0.0f, 0.0f, 0.0f};
        manager->SpawnEffect(edited_effect, particles, position, angles, 0.0f, nullptr, true);
        if (particles->GetLiveCount() <= before)
        {
            // A new effect's component has no bitmap yet: a bitmap particle without one is never made.
            ContentEditors_Requests().notice(
                "The spawn made no particles: give a component its \"bitmaps\" (or \"models\").");
        }
    }
    manager->SetDetailLevel(savedLevel);
    SetCurrentStage(savedStage);
}

void ScreenParticleEffectEditor::Save(bool replaceUnreadable)
{
    if (edited_effect == nullptr)
    {
        return;
    }
    String path = ContentEditor_SaveTarget(edited_effect->GetName().CStr());
    const String what = String::Format("Effect '%s'", edited_effect->GetName().CStr());
    // A refusal ends this attempt. The replace answer comes back through OnScreenMessage, which
    // calls Save again with true.
    if (!ContentEditor_MayWriteOver("Effect file", path.CStr(), replaceUnreadable, this))
    {
        return;
    }
    // Reported after the writer answered: a failed write is not shown as saved.
    const bool saved = !path.IsEmpty() && edited_effect->Save(path.CStr());
    ContentEditor_ReportSave(what.CStr(), path.CStr(), saved, this);
}

void ScreenParticleEffectEditor::SaveAs()
{
    if (edited_effect == nullptr)
    {
        return;
    }
    // The path may be returned at once or arrive later as a "SaveEffectAsFile" message, whose key
    // must match the one given here. Both ways end in SaveAsFile.
    const char* answer = ContentEditor_AskSavePath("Particle effect definitions xml", "SaveEffectAsFile",
                                                   "*.xml", edited_effect->GetName().CStr());
    if (answer != nullptr)
    {
        SaveAsFile(answer);
    }
}

void ScreenParticleEffectEditor::SaveAsFile(const char* answer)
{
    if (edited_effect == nullptr || answer == nullptr || answer[0] == 0)
    {
        return;
    }
    String name(answer);
    // The length test keeps the pointer from falling before the start of a short name. The
    // comparison is case-sensitive: "smoke" becomes "smoke.xml" and "smoke.XML" becomes
    // "smoke.XML.xml".
    if (name.Length() < 4 || strcmp(name.CStr() + name.Length() - 4, ".xml") != 0)
    {
        name.Append(".xml");
    }
    const bool saved = edited_effect->Save(name.CStr());
    ContentEditor_ReportSave(String::Format("Effect '%s'", edited_effect->GetName().CStr()).CStr(),
                             name.CStr(), saved);
    if (!saved)
    {
        return;
    }
    FillComponentList();
    RefreshParameterPanel();
    const char* prefix = "res://data";
    if (strncmp(name.CStr(), prefix, strlen(prefix)) == 0)
    {
        const char* slash = strchr(name.CStr() + strlen(prefix), '/');
        if (slash != nullptr)
        {
            // Loaded from the file just written unless an effect of that name is loaded already.
            ChooseEffect(ParticleEffectManager::GetInstance()->GetEffect(slash + 1));
        }
    }
}

void ScreenParticleEffectEditor::AddComponent()
{
    ParticleComponentList* list = GetLevelList();
    if (list == nullptr)
    {
        return;
    }
    // Appended at the end, so the indices of the other components and the selected row do not
    // change.
    list->Add(new ParticleEffectComponent());
    FillComponentList();
}

void ScreenParticleEffectEditor::DuplicateComponent()
{
    UICompListbox* components = uiSet != nullptr ? GetComp<UICompListbox>("EffectComponents") : nullptr;
    ParticleComponentList* list = GetLevelList();
    const int index = GetSelectedIndex();
    if (components == nullptr || list == nullptr || index < 0)
    {
        return;
    }
    DataManager* manager = DataManager::GetFrameworkInstance();
    DMDatabase* database = manager->CreateDatabase("ParticleEditorTempDatabase");
    if (database == nullptr)
    {
        return;
    }
    // The copy is made by saving the component to a temporary node and loading it back, so it
    // carries what Save writes. The database has to live until Load has read the node.
    DMArray* array = database->CreateArray("temp");
    DMNode* node = array->AddNode();
    (*list)[index]->Save(node);
    ParticleEffectComponent* copy = new ParticleEffectComponent();
    copy->Load(database, node);
    list->Add(copy);
    manager->ReleaseDatabase(database);
    FillComponentList();
    const int next = index + 1 < components->lines.Count() ? index + 1 : components->lines.Count() - 1;
    components->selectedLine = next;
    RefreshParameterPanel();
    FillComponentList();
}

void ScreenParticleEffectEditor::RemoveComponent()
{
    if (edited_effect == nullptr)
    {
        return;
    }
    UICompListbox* components = uiSet != nullptr ? GetComp<UICompListbox>("EffectComponents") : nullptr;
    ParticleComponentList* list = GetLevelList();
    const int index = components != nullptr ? GetSelectedIndex() : -1;
    // The last component of a level cannot be removed, so a level that has components never
    // becomes empty here.
    if (list != nullptr && index >= 0 && index < list->Count() && list->Count() > 1)
    {
        // The component stays alive: the panel or a pending reply may still point at it.
        removed_components.Add((*list)[index]);
        list->RemoveAt(index);
    }
    FillComponentList();
    if (components != nullptr)
    {
        // Selects the row above the removed one: index 3 gives row 2, while 0 and -1 both give row
        // 0.
        int line = (index > 1 ? index : 1) - 1;
        if (line >= components->lines.Count())
        {
            line = components->lines.Count() - 1;
        }
        components->selectedLine = line;
    }
    RefreshParameterPanel();
    FillComponentList();
}

void ScreenParticleEffectEditor::ReloadEffects()
{
    UICompListbox* components = uiSet != nullptr ? GetComp<UICompListbox>("EffectComponents") : nullptr;
    // Read before the reload, while the row still refers to the old list. edited_effect is used
    // again afterwards, so this relies on the effect object itself surviving the reload.
    const int index = GetSelectedIndex();
    ParticleEffectManager::GetInstance()->ReloadEffects();
    // The components were made anew: the old selection points at freed memory.
    selected_component = spare_component;
    FillComponentList();
    ParticleComponentList* list = GetLevelList();
    if (components != nullptr)
    {
        int line = index;
        const int count = list != nullptr ? list->Count() : 0;
        // A shorter list after the reload pulls the row back: row 4 with two components becomes 1,
        // and with none it becomes 0.
        line = line >= count ? count - 1 : line;
        components->selectedLine = line < 0 ? 0 : line;
    }
    RefreshParameterPanel();
}

void ScreenParticleEffectEditor::ResetSpawnPosition()
{
    spawn_position = StageCentre(preview.stage);
    if (preview.stage != nullptr)
    {
        preview.Reload();
    }
}

// Dispatches on the component's name and returns false for names it does not handle. OnFocusLost
// and OnDropDownListSelectionChanged come through here too, so a branch may run without a real
// click.
bool ScreenParticleEffectEditor::OnClick(UIComp* comp)
{
    EditorSelectionGuard guard(&handling_selection);
    if (comp == nullptr)
    {
        return false;
    }
    const char* name = comp->name.CStr();
    ContentEditorRequests& requests = ContentEditors_Requests();
    if (Editor_Is(name, "Effects"))
    {
        FillComponentList();
        RefreshParameterPanel();
    }
    else if (Editor_Is(name, "DetailLevel"))
    {
        SelectDetailLevel();
        FillComponentList();
        RefreshParameterPanel();
    }
    else if (Editor_Is(name, "RemoveDetailLevel"))
    {
        if (edited_effect != nullptr)
        {
            // After the deletion the refill returns to row 0 and SelectDetailLevel makes that the
            // current level. Were the old row still selected, SelectDetailLevel would create the
            // deleted level anew.
            edited_effect->DeleteDetailLevel(detail_level);
            FillDetailLevels();
            SelectDetailLevel();
        }
    }
    else if (Editor_Is(name, "EffectComponents"))
    {
        RefreshParameterPanel();
    }
    else if (Editor_Is(name, "ReloadEffects"))
    {
        ReloadEffects();
    }
    else if (Editor_Is(name, "SaveEffect"))
    {
        Save();
    }
    else if (Editor_Is(name, "SaveEffectAs"))
    {
        SaveAs();
    }
    else if (Editor_Is(name, "NewEffect"))
    {
        ChooseEffect(ParticleEffectManager::GetInstance()->CreateEffect(kNewEffectName));
    }
    else if (Editor_Is(name, "OpenEffect"))
    {
        // The picker is set up before it is pushed. Its answer arrives in OnScreenMessage under
        // the key given here, so the two strings must stay equal.
        requests.sendMessage("FilePicker", "ReturnMessageKey", "FilePickerSelectedEffect");
        requests.sendMessage("FilePicker", "SearchFolder", "effects");
        requests.sendMessage("FilePicker", "SearchWildcard", "*.xml");
        requests.sendMessage("FilePicker", "RecurseSubdirectories", "0");
        requests.pushScreen("FilePicker", 0);
    }
    else if (Editor_Is(name, "Reset"))
    {
        ResetSpawnPosition();
    }
    else if (Editor_Is(name, "AddComponent"))
    {
        AddComponent();
    }
    else if (Editor_Is(name, "DuplicateComponent"))
    {
        DuplicateComponent();
    }
    else if (Editor_Is(name, "RemoveComponent"))
    {
        RemoveComponent();
    }
    else if (Editor_Is(name, "SpawnTest"))
    {
        TestSpawn();
    }
    else if (Editor_Is(name, "Back"))
    {
        requests.popScreen(this);
    }
    else if (Editor_StartsWith(name, "VALUE_") || Editor_StartsWith(name, "BOOLEAN_"))
    {
        // Applying and then refreshing shows the value as the component holds it, not as it was
        // typed.
        ApplyParameterPanel();
        RefreshParameterPanel();
    }
    else if (Editor_StartsWith(name, "AddVALUE_"))
    {
        // The rest of the name is the parameter: "AddVALUE_bitmaps" passes "bitmaps".
        AddFileToParameter(name + strlen("AddVALUE_"));
    }
    else if (Editor_StartsWith(name, "PickCURVE_"))
    {
        PickCurve(comp);
    }
    else
    {
        return false;
    }
    return true;
}

// Typing only marks the box as changed; the text reaches the component on Enter or when the box
// loses focus.
void ScreenParticleEffectEditor::OnEditboxInput(UIComp* comp, int character)
{
    if (comp == nullptr || comp->type != UICOMP_EDITBOX || !Editor_StartsWith(comp->name.CStr(), "VALUE_"))
    {
        return;
    }
    if (Editor_IsEnterCharacter(character))
    {
        ApplyParameterPanel();
    }
    else
    {
        Editor_MarkEditbox(comp, true);
    }
}

void ScreenParticleEffectEditor::OnFocusLost(PointerState*, UIComp* comp)
{
    if (comp != nullptr && comp->type == UICOMP_EDITBOX && edited_effect != nullptr)
    {
        OnClick(comp);
    }
}

void ScreenParticleEffectEditor::OnScreenMessage(const char* key, const char* value)
{
    EditorSelectionGuard guard(&handling_selection);
    if (key == nullptr)
    {
        return;
    }
    if (Editor_Is(key, "SaveEffectAsFile"))
    {
        SaveAsFile(value);
    }
    else if (Editor_Is(key, kContentEditorNotSavedKey))
    {
        if (Editor_Is(value, "Save As"))
        {
            SaveAs();
        }
    }
    else if (Editor_Is(key, kContentEditorReplaceKey))
    {
        if (Editor_Is(value, kEditedFileReplaceButton))
        {
            Save(true);
        }
    }
    else if (Editor_Is(key, "SelectEffect") || Editor_Is(key, "FilePickerSelectedEffect"))
    {
        if (value != nullptr && value[0] != 0)
        {
            ChooseEffect(ParticleEffectManager::GetInstance()->GetEffect(value));
        }
    }
    else if (Editor_Is(key, "DrawMarkers"))
    {
        DrawMarkers();
    }
    else if (Editor_StartsWith(key, "Parm,") || Editor_StartsWith(key, "AddParm,"))
    {
        const bool adding = Editor_StartsWith(key, "AddParm,");
        // Both accepted prefixes contain a comma, so this search cannot fail. The name runs to the
        // next comma or the end: "AddParm,bitmaps,3" gives "bitmaps".
        const char* rest = strchr(key, ',') + 1;
        const char* end = strchr(rest, ',');
        size_t length = end != nullptr ? (size_t)(end - rest) : strlen(rest);
        length = length > 511 ? 511 : length;
        String parameterName(rest, (int)length);
        // The answer goes to the component selected when it arrives, which need not be the one
        // selected when the question was asked.
        ParticleEffectParameter* p = selected_component != nullptr
                                         ? selected_component->GetParameterByName(parameterName.CStr())
                                         : nullptr;
        if (p == nullptr || value == nullptr)
        {
            return;
        }
        if (adding)
        {
            // Adding joins with a semicolon: "a.png" plus "b.png" is parsed as "a.png;b.png". An
            // empty value gets no leading separator.
            String text = p->ToString();
            if (!text.IsEmpty())
            {
                text.Append(";");
            }
            text.Append(value);
            p->Parse(text.CStr());
            // The rows show bitmap and model names, which the added value may have changed.
            FillComponentList();
        }
        else
        {
            p->Parse(value);
        }
        RefreshParameterPanel();
    }
}

void ScreenParticleEffectEditor::Update(float dt)
{
    EditorSelectionGuard guard(&handling_selection);
    CheckParameterFilter();
    preview.Update(dt);
    UpdateTooltip();
    ScreenManager& manager = GetScreenManager();
    // The preview keeps running under another screen, but automatic spawning and key movement need
    // this screen on top.
    if (manager.PeekScreen(0) != this)
    {
        return;
    }
    if (ScreenManager::IsChecked(GetComp("SpawnAutomatically")) && edited_effect != nullptr)
    {
        String interval;
        if (ContentEditor_GetText(this, "SpawnInterval", &interval) &&
            manager.IsIntervalElapsed((float)atof(interval.CStr())))
        {
            TestSpawn();
        }
    }
    // Without this, typing letters such as A or W in an edit box would also move the spawn point.
    UIComp* focused = manager.pointers[0].focusedComp;
    if (focused != nullptr && focused->type == UICOMP_EDITBOX)
    {
        return;
    }
    // Speed is 100 units per unit of dt, so a dt of 0.02 moves 2 units. Keys are tested one by
    // one: A with D cancels out, and W with D moves diagonally.
    const float step = dt * 100.0f;
    const struct
    {
        int key;
        int axis;
        float sign;
    } moves[] = {{'A', 0, -1.0f}, {'D', 0, 1.0f},  {'W', 1, -1.0f},
                 {'S', 1, 1.0f},  {'R', 2, -1.0f}, {'F', 2, 1.0f}};
    for (const auto& m : moves)
    {
        if (CV_Core_GetKeyState(m.key) != 0)
        {
            float* axis =
                m.axis == 0 ? &spawn_position.x : (m.axis == 1 ? &spawn_position.y : &spawn_position.z);
            *axis += m.sign * step;
        }
    }
}

bool ScreenParticleEffectEditor::OnInputEvent(cv_event_t* event)
{
    if (event == nullptr)
    {
        return true;
    }
    preview.HandleInput(event);
    if (event->type == CV_EVENT_KEY_DOWN)
    {
        const int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        if (key == 27)
        {
            ContentEditors_Requests().popScreen(this);
        }
        else if (key == 32 && edited_effect != nullptr)
        {
            TestSpawn();
        }
    }
    else if (event->type == CV_EVENT_POINTER_PRESSED &&
             CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON) == 510 && edited_effect != nullptr)
    {
        const float x = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
        const float y = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
        // Only a press that hits the preview itself spawns; a component lying over it takes the
        // hit instead.
        UIComp* target = GetScreenManager().GetCompAtPosition(this, x, y);
        if (target != nullptr && target == GetComp("Preview"))
        {
            TestSpawn();
        }
    }
    return true;
}

void ScreenParticleEffectEditor::Draw()
{
    CV_Graphics_ClearRGB(0.1f, 0.1f, 0.1f);
    DrawComponents();
    // Drawing settings persist between calls, so colour, alpha and blending are put back to plain
    // values after the components. The setters take pointers, hence the local.
    const float one = 1.0f;
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
}

void ScreenParticleEffectEditor::OnDrawComponent(UIComp* comp)
{
    if (comp == nullptr || !comp->name.Equals("Preview"))
    {
        return;
    }
    const float scale = comp->GetScale();
    if (scale > 0.0f)
    {
        // Turns a screen position into unscaled units and leaves a margin of 20: x = 660 with
        // offset 20 and scale 2 gives 640 / 2 - 20 = 300. The test above avoids dividing by zero.
        const float width = (comp->GetPosition().x - GetScreenManager().offsetX) / scale - 20.0f;
        comp->SetPropertyValueFromString("marker.area_width", String::Format("%g", (double)width).CStr());
    }
    preview.DrawToComponent(comp);
}

// Runs on the "DrawMarkers" message and sets all the drawing state it needs, since it cannot rely
// on what was drawn before.
void ScreenParticleEffectEditor::DrawMarkers()
{
    const float one = 1.0f, zero = 0.0f;
    const int32_t align = 0;
    CV_Graphics_SetTextTransform(&one, &one, &zero);
    CV_Graphics_SetTextAlign(&align);
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
    CV_Graphics_SetDepth(&spawn_position.z);
    // Half the size is subtracted so that the 3 x 3 square is centred on the spawn point.
    const float x = spawn_position.x - 1.5f, y = spawn_position.y - 1.5f, size = 3.0f;
    CV_Graphics_DrawRect(&x, &y, &size, &size);
    ParticleComponentList* list = GetLevelList();
    if (!ScreenManager::IsChecked(GetComp("VisualizeVelocity")) || list == nullptr || list->Count() == 0)
    {
        return;
    }
    for (int i = 0; i < 100; ++i)
    {
        // Each sample of the first component becomes a line from the spawn point to that point
        // plus the velocity: (10, 0, 0) from (400, 240, -60) ends at (410, 240, -60). The samples
        // are taken anew on every call.
        const Vector3 velocity = (*list)[0]->SampleVelocity();
        cv_vertex_2d_t line[2] = {
            {spawn_position.x, spawn_position.y, spawn_position.z, 0x7FFFFFFFu, 0.0f, 0.0f},
            {spawn_position.x + velocity.x, spawn_position.y + velocity.y, spawn_position.z + velocity.z,
             0x66FFFFFFu, 0.0f, 0.0f}};
        CV_Graphics_DrawLineVertices(line);
    }
}

// Without the test on handling_selection, a refill that sets the row could re-enter OnClick, which
// refills the same drop-down again.
void ScreenWithDropDownClicks::OnDropDownListSelectionChanged(UIComp* list, int)
{
    // Changes made by the editor's own refills are not the user's choice.
    if (list != nullptr && !handling_selection)
    {
        OnClick(list);
    }
}

// Going through the button keeps one way out of the screen, the "Back" branch of OnClick.
void ScreenParticleEffectEditor::OnBackAction()
{
    Editor_ClickComp(this, "Back");
}
