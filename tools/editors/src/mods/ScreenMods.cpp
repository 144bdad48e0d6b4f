/*
 * Runs two screens: a list where mods are ticked, inspected, played or published, and a progress
 * screen that reloads game data once the set of applied mods changes. Ticks go straight to
 * ModManager, but search paths move only on Apply or Play, which push the progress screen and hand
 * it the word "Leave" or "Play". That screen does one reload step at a time from its Update, then
 * sends the word back as a "Reloaded" message, and the list screen finishes the action there. Rows
 * are found by names such as Mod_3_title, so creation, display and click handling depend on the
 * same naming scheme.
 */
#include "editors/EditorCommon.h"
#include "cv/File.h"
#include "cv/LocalizationManager.h"
#include "editors/mods/ScreenMods.h"

#include <cstdlib>
#include <cstring>

#include "actors/types/ActorType.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/Input.h"
#include "content/ModelManager.h"
#include "content/ParticleEffect.h"
#include "cv/ShaderEffect.h"
#include "editors/mods/ModManager.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "framework/Timeline.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompImage.h"
#include "ui/UISet.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
// Through the engine table, so that the platform's extensions answer.
const char* CallExtension(const char* name, const char* parameter)
{
    // Returns null when the table or its entry is absent, so callers can call this without testing
    // for the engine themselves.
    cv_api_t* api = Framework_GetEngineApi();
    return api != nullptr && api->CallExtension != nullptr ? api->CallExtension(name, parameter) : nullptr;
}

// Both pointers stay null until Mods_CreateScreens has run, and the getters below hand them out
// unchecked.
ScreenMods* s_mods = nullptr;
ScreenApplyingMods* s_applying = nullptr;

const char* const kAboutText =
    "Using mods can break things and affect stability of the game. We can't guarantee "
    "the quality of published materials.\n\nYou are using mods at your own risk.";

const Color kRowColor = {0.8f, 0.8f, 0.8f, 1.0f};
const Color kSelectedRowColor = {0.5f, 0.5f, 0.5f, 1.0f};

UIComp* Comp(const Screen* screen, const char* format, int index)
{
    // The format must hold exactly one integer conversion, since index is the only argument.
    // "Mod_%d_tags" with 3 looks up Mod_3_tags. The result is null when the screen has no such
    // component.
    char name[64];
    snprintf(name, sizeof(name), format, index);
    return screen->GetComp(name);
}

void SetImage(UIComp* comp, const char* bitmap)
{
    // The type test has to come before the static_cast, because a UI file could give the name to a
    // component of another kind. A missing or different component is skipped.
    if (comp != nullptr && comp->type == UICOMP_IMAGE)
    {
        static_cast<UICompImage*>(comp)->SetBitmap(bitmap);
    }
}

// A copy of the template's look under a new name, not saved with the UI file.
UIComp* MakeFromTemplate(Screen* screen, const char* typeName, UIComp* templateComp, const char* name,
                         UIComp* parent)
{
    // With a parent, the copy becomes its child at the template's own position, which is how a
    // check box or text keeps its place inside a new row. Without one it joins the template's
    // parent as a sibling, and no position is copied.
    ScreenManager& manager = GetScreenManager();
    UIComp* comp = manager.CreateComponentAtPosition(screen, typeName, 0, 0);
    if (comp == nullptr)
    {
        return nullptr;
    }
    manager.ChangeComponentInheritTemplate(comp, templateComp);
    comp->name = name;
    // The copies are rebuilt from row 0 by MakeRows, so saving them would leave the UI file with
    // rows that also exist in code.
    comp->save_to_ui_xml = false;
    comp->align = templateComp->align;
    if (parent != nullptr)
    {
        comp->parent = parent;
        comp->position = templateComp->position;
    }
    else
    {
        comp->parent = templateComp->parent;
    }
    return comp;
}
} // namespace

ScreenMods* GetScreenMods()
{
    return s_mods;
}

ScreenApplyingMods* GetScreenApplyingMods()
{
    return s_applying;
}

ScreenMods::ScreenMods()
{
    SetName("Mods");
}

bool ScreenMods::Preload()
{
    Editor_PreloadScreen(this);
    SetImage(GetComp("ModPreview"), "!NONE");
    show_about = true;
    return true;
}

int ScreenMods::CountRowComponents() const
{
    // Counts from Mod_0 and stops at the first gap, so every index below the result is known to
    // have a component. With Mod_0, Mod_1 and Mod_3 present the answer is 2. SelectRow relies on
    // this when it sets a row's color without a null test.
    int count = 0;
    while (count < kModRowCount && Comp(this, "Mod_%d", count) != nullptr)
    {
        ++count;
    }
    return count;
}

void ScreenMods::MakeRows()
{
    // Mod_1 serves as the sign that the rows were already made, so entering the screen again adds
    // no duplicates. The UI file needs to supply only row 0 with its three children; if one of the
    // four is missing, no row is built.
    if (GetComp("Mod_1") != nullptr)
    {
        return;
    }
    UIComp* row = GetComp("Mod_0");
    UIComp* check = GetComp("Mod_0_enabled");
    UIComp* title = GetComp("Mod_0_title");
    UIComp* tags = GetComp("Mod_0_tags");
    if (row == nullptr || check == nullptr || title == nullptr || tags == nullptr)
    {
        return;
    }
    for (int i = 1; i < kModRowCount; ++i)
    {
        char name[64];
        snprintf(name, sizeof(name), "Mod_%d", i);
        // The row is made before its children because they take it as their parent. If it can't be
        // made, building stops and CountRowComponents later reports the shorter run.
        UIComp* newRow = MakeFromTemplate(this, "NINEPATCH", row, name, nullptr);
        if (newRow == nullptr)
        {
            return;
        }
        snprintf(name, sizeof(name), "Mod_%d_enabled", i);
        MakeFromTemplate(this, "CHECKBOX", check, name, newRow);
        snprintf(name, sizeof(name), "Mod_%d_title", i);
        if (UIComp* text = MakeFromTemplate(this, "TEXTBOX", title, name, newRow))
        {
            // Text alignment belongs to the text box and is not among the fields MakeFromTemplate
            // sets, so it is carried over by property name here and for the tags below.
            text->SetPropertyValueFromString("textbox.text_align",
                                             title->GetPropertyValueAsString("textbox.text_align").CStr());
        }
        snprintf(name, sizeof(name), "Mod_%d_tags", i);
        if (UIComp* text = MakeFromTemplate(this, "TEXTBOX", tags, name, newRow))
        {
            text->SetPropertyValueFromString("textbox.text_align",
                                             tags->GetPropertyValueAsString("textbox.text_align").CStr());
        }
    }
}

void ScreenMods::OnEnter()
{
    MakeRows();
    ModManager& mods = GetModManager();
    if (!mods.IsLoaded())
    {
        mods.Load();
    }
    // The applied mods stay searched while the list is shown: leaving without Apply keeps them.
    selected_index = 0;
    // Clearing this makes Update poll for the item list and fill the rows when it arrives. Until
    // then the rows stay hidden.
    list_ready = false;
    ModsUGC_RefreshItems();
    // Without a mod publishing service local mods still work; only the store's screens are left out.
    ScreenManager::SetCompVisible(GetComp("BrowseMods"), ModsUGC_IsAvailable());
    // No screen of that name is registered on this platform.
    ScreenManager::SetCompVisible(GetComp("ModdingTools"), Screen::FindScreen("ModdingTools") != nullptr);
    // Asked until the player agrees once; the answer is kept with the enable states.
    if (show_about && !mods.HasAgreedToAbout())
    {
        // Cleared before the popup opens so that entering the screen again does not stack a second
        // question. Refusing sets it back, so the next visit asks again.
        show_about = false;
        // The button texts are also the answers: OnScreenMessage receives the key "Agreement" and
        // compares the value with "I Agree", so the wording must match in both places.
        GetEmberlineCore().ShowPopup("About Mods", kAboutText, "I Agree,I Don't Agree", this, "Agreement");
    }
}

void ScreenMods::OnBecomeTopScreen()
{
    // Back from Create Mod (or a popup): a mod made or deleted meanwhile is in the list at once.
    if (list_ready)
    {
        RefreshList();
    }
}

void ScreenMods::OnLeave()
{
    // Enable states are stored on leaving whether or not they were applied, so ticks survive a
    // visit that ends with Back.
    GetModManager().SaveActiveMods();
}

void ScreenMods::Update(float)
{
    Editor_UpdateHidesScreensBelow(this);
    if (!list_ready)
    {
        // The flag is set before the refresh, so the list is built once per request and not on
        // every frame.
        if (ModsUGC_IsItemListReady())
        {
            list_ready = true;
            RefreshList();
        }
        else
        {
            for (int i = 0; i < kModRowCount; ++i)
            {
                UIComp* row = Comp(this, "Mod_%d", i);
                if (row == nullptr)
                {
                    break;
                }
                ScreenManager::SetCompVisible(row, false);
            }
        }
    }
    ModManager& mods = GetModManager();
    ScreenManager::SetCompVisible(GetComp("panel_right"), mods.GetModCount() > 0);
    // The star marks ticks that differ from what is applied. It is worked out each frame, so
    // ticking a box and unticking it again removes it without extra code.
    ScreenManager::SetCompText(GetComp("ApplyMods"), "%s",
                               mods.HaveActiveModsChanged() ? "Apply Mods*" : "Apply Mods");
}

void ScreenMods::RefreshList()
{
    ModManager& mods = GetModManager();
    // The manager's list is rebuilt first, since the count, the rows and the selection below all
    // read from it. Mods past kModRowCount are not displayed.
    mods.RefreshModList();
    int n = mods.GetModCount();
    int rows = CountRowComponents();
    int shown = n < kModRowCount ? n : kModRowCount;
    for (int i = 0; i < rows; ++i)
    {
        ScreenManager::SetCompVisible(Comp(this, "Mod_%d", i), i < shown);
        if (i >= shown)
        {
            continue;
        }
        ModInfo* mod = mods.GetMod(i);
        ScreenManager::SetCompText(Comp(this, "Mod_%d_title", i), "%s", mod->title.CStr());
        if (mod->tags.IsEmpty())
        {
            ScreenManager::SetCompText(Comp(this, "Mod_%d_tags", i), "%s", "-");
        }
        else
        {
            // A row shows only the first tag: for "maps,ui" the comma is at 1 less than 5, so four
            // characters, "maps", are shown. Without a comma the whole string is used. Either way
            // the text is cut at 1022 characters.
            int comma = mod->tags.Find(",");
            int length = comma >= 0 ? comma : mod->tags.Length();
            if (length > 1022)
            {
                length = 1022;
            }
            ScreenManager::SetCompText(Comp(this, "Mod_%d_tags", i), "%s",
                                       mod->tags.Substring(0, length).CStr());
        }
    }
    SelectRow(selected_index);
    ShowEnableStates();
}

void ScreenMods::ShowEnableStates()
{
    ModManager& mods = GetModManager();
    for (int i = 0; i < mods.GetModCount() && i < kModRowCount; ++i)
    {
        // Reads the state back from the manager instead of trusting the boxes, so the ticks are
        // right after a rebuild or after DeactivateAll. The loop ends at whichever is smaller, the
        // mod count or the row limit.
        UIComp* check = Comp(this, "Mod_%d_enabled", i);
        ScreenManager::SetChecked(check, mods.IsModEnabled(mods.GetMod(i)->id.CStr()));
    }
}

void ScreenMods::SelectRow(int row)
{
    ModManager& mods = GetModManager();
    int n = mods.GetModCount();
    int shown = n < kModRowCount ? n : kModRowCount;
    int rows = CountRowComponents();
    for (int i = 0; i < rows; ++i)
    {
        UIComp* comp = Comp(this, "Mod_%d", i);
        ScreenManager::SetCompVisible(comp, i < shown);
        // Every row goes back to the plain color first, so at most one is highlighted afterwards,
        // including when the requested row turns out to be unusable.
        comp->color = kRowColor;
    }
    // Valid rows run from 0 to shown - 1. Anything else, including row 0 of an empty list, leaves
    // selected_mod and selected_index as they were.
    if (row < 0 || row >= shown)
    {
        return;
    }
    ModInfo* mod = mods.GetMod(row);
    // A mod that is neither local nor backed by a published item has no details to offer, so the
    // panel is hidden and the earlier selection is kept.
    if (mod->ugc_item == nullptr && !mod->is_local)
    {
        ScreenManager::SetCompVisible(GetComp("panel_right"), false);
        return;
    }
    // Held as a copy, not as a pointer into the manager's list: Play, PublishMod and the later
    // "Reloaded" message use it after the list may have been rebuilt.
    selected_mod = *mod;
    selected_index = row;
    ScreenManager::SetCompVisible(GetComp("panel_right"), true);
    if (UIComp* comp = Comp(this, "Mod_%d", row))
    {
        comp->color = kSelectedRowColor;
    }
    ScreenManager::SetCompText(GetComp("ModTitle"), "%s", mod->title.CStr());
    ScreenManager::SetCompText(GetComp("ModAuthor"), "By %s", mod->author.CStr());
    ScreenManager::SetCompText(GetComp("ModFolder"), "%s", mod->folder.CStr());
    ScreenManager::SetCompText(GetComp("ModVersion"), "Version %s",
                               mod->mod_version.IsEmpty() ? "NOT SET" : mod->mod_version.CStr());
    // Worked on as a copy, so the tag text added for display never ends up in the mod's own
    // description. Commas become spaces there: "maps,ui" is shown as "maps ui".
    String description = mod->description;
    if (!mod->tags.IsEmpty())
    {
        String tags = mod->tags;
        tags.Replace(",", " ");
        description.AppendFormat("\n\n|#88888888|Tags:\n%s", tags.CStr());
    }
    ScreenManager::SetCompText(GetComp("ModDesc"), "%s", description.CStr());
    ScreenManager::SetCompVisible(GetComp("Play"), !mod->launch_stage.IsEmpty());
    ScreenManager::SetCompVisible(GetComp("PublishMod"), mod->is_local);
    ScreenManager::SetCompVisible(GetComp("Unsubscribe"), !mod->is_local);
    // The preview image is needed only for publishing: a local mod without one shows none.
    String preview = String::Format("%s/preview.jpg", mod->folder.CStr());
    // The length test rules out an empty folder, for which the path would become "/preview.jpg"
    // and point outside any mod.
    if (mod->folder.Length() < 2 || !CV_File_FileExists(preview.CStr()))
    {
        SetImage(GetComp("ModPreview"), "!NONE");
    }
    else
    {
        SetImage(GetComp("ModPreview"), preview.CStr());
    }
}

void ScreenMods::Refresh()
{
    // Only starts the refresh. With list_ready cleared, Update waits for the items and then
    // rebuilds the rows, so callers must not expect a new list on return.
    GetModManager().RemoveSearchPaths();
    list_ready = false;
    ModsUGC_RefreshItems();
}

void ScreenMods::SelectRowAbove(int old)
{
    // The list is rebuilt before the row is chosen, so the new index is checked against the new
    // count. Old row 3 gives 2, while 0 and 1 both give 0.
    RefreshList();
    SelectRow(old <= 1 ? 0 : old - 1);
}

void ScreenMods::Play()
{
    if (selected_mod.launch_stage.IsEmpty())
    {
        return;
    }
    // The active listener stays the game's: no listener of a mod's own plays its stage.
    ModManager& mods = GetModManager();
    // The mod has to be enabled and its paths applied before the stage is loaded, or the stage's
    // files could not be found through the search paths.
    mods.SetModEnabled(selected_mod.id.CStr(), true);
    mods.ApplySearchPaths();
    mods.SaveActiveMods();
    // A changed set goes through the reload screen, which answers with "Reloaded" and "Play". With
    // nothing to reload the same message is handled directly, so both routes start the stage in
    // one place.
    if (mods.HaveActiveModsChanged())
    {
        ScreenManager& manager = GetScreenManager();
        manager.PushScreenByName("ApplyingMods", 0);
        manager.SendScreenMessage(Screen::GetScreen("ApplyingMods"), "ReturnMessage", "Play");
    }
    else
    {
        OnScreenMessage("Reloaded", "Play");
    }
}

bool ScreenMods::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    const char* name = comp->name.CStr();
    ModManager& mods = GetModManager();
    ScreenManager& manager = GetScreenManager();
    if (strcmp(name, "DeactivateAll") == 0)
    {
        // Changes enable states only. Nothing is unloaded until Apply, and Back leaves the applied
        // mods in use.
        for (int i = 0; i < mods.GetModCount(); ++i)
        {
            mods.SetModEnabled(mods.GetMod(i)->id.CStr(), false);
        }
        ShowEnableStates();
    }
    else if (strncmp(name, "Mod_", 4) == 0)
    {
        // atoi stops at the first character that is not a digit, so "Mod_12_enabled" gives 12, and
        // a click on any part of a row selects it, its check box included.
        int row = atoi(name + 4);
        if (row >= 0)
        {
            SelectRow(row);
        }
        // Searching from past the "Mod_" prefix finds the underscore after the number.
        // "Mod_12_enabled" leaves "enabled", and "Mod_12" finds none and only selects.
        const char* second = strchr(name + 4, '_');
        if (second != nullptr && strcmp(second + 1, "enabled") == 0 && comp->type == UICOMP_CHECKBOX)
        {
            if (ModInfo* mod = mods.GetMod(row))
            {
                mods.SetModEnabled(mod->id.CStr(), ScreenManager::IsChecked(comp));
            }
        }
    }
    else if (strcmp(name, "PublishMod") == 0)
    {
        // Sent before the push, so the publishing screen already knows the folder when it is
        // entered. It gets source_folder, not the folder used for the preview and for playing.
        manager.SendScreenMessage(Screen::GetScreen("PublishMod"), "ModFolder",
                                  selected_mod.source_folder.CStr());
        manager.PushScreenByName("PublishMod", 0);
    }
    else if (strcmp(name, "CreateMod") == 0)
    {
        manager.PushScreenByName("CreateMod", 0);
    }
    else if (strcmp(name, "ModdingTools") == 0 && Screen::FindScreen("ModdingTools") != nullptr)
    {
        manager.PushScreenByName("ModdingTools", 0);
    }
    else if (strcmp(name, "StageEditor") == 0)
    {
        if (Stage* stage = GetCurrentStage())
        {
            stage->Init(20, 16, 60, 2);
        }
        Screen* editor = Screen::FindScreen("StageEditor");
        manager.SendScreenMessage(editor, "PushUndo", "");
        manager.SendScreenMessage(editor, "CenterStage", "");
        GetEmberlineCore().OpenStageEditor(1);
    }
    else if (strcmp(name, "BrowseMods") == 0)
    {
        ModsUGC_BrowseItems();
    }
    else if (strcmp(name, "RefreshList") == 0)
    {
        Refresh();
    }
    else if (strcmp(name, "Unsubscribe") == 0)
    {
        if (!selected_mod.id.IsEmpty())
        {
            mods.Unsubscribe(selected_mod.id.CStr());
            SelectRowAbove(selected_index);
        }
    }
    else if (strcmp(name, "Delete") == 0)
    {
        if (!selected_mod.id.IsEmpty() && selected_mod.is_local)
        {
            SelectRowAbove(selected_index);
        }
    }
    else if (strcmp(name, "Play") == 0)
    {
        Play();
    }
    else if (strcmp(name, "Back") == 0)
    {
        // Ticks not applied take effect at the next start; until then the applied mods stay searched.
        mods.RestoreAppliedSearchPaths();
        manager.PopScreen(this, true);
    }
    else if (strcmp(name, "ApplyMods") == 0)
    {
        // Paths are applied before the comparison, so that the reload steps read files from the
        // newly chosen mods.
        mods.ApplySearchPaths();
        // The same enabled set reloads too when a file of an applied mod was edited on disk meanwhile: what
        // is applied is what is on disk now.
        if (mods.HaveActiveModsChanged() || mods.HaveAppliedModFilesChanged())
        {
            manager.PushScreenByName("ApplyingMods", 0);
            // Sending this after the push is fine: the progress screen reads the word only when
            // all its steps are over, and its OnEnter does not reset it.
            manager.SendScreenMessage(Screen::GetScreen("ApplyingMods"), "ReturnMessage", "Leave");
        }
        else
        {
            manager.PopScreen(this, true);
        }
    }
    else
    {
        return false;
    }
    return true;
}

bool ScreenMods::OnInputEvent(cv_event_t* event)
{
    // Key 116 does the same as clicking RefreshList. The event is reported as handled whatever it
    // was.
    if (event != nullptr && event->type == CV_EVENT_KEY_DOWN &&
        CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX) == 116)
    {
        Refresh();
    }
    return true;
}

void ScreenMods::OnScreenMessage(const char* key, const char* value)
{
    if (key == nullptr)
    {
        return;
    }
    ScreenManager& manager = GetScreenManager();
    if (strcmp(key, "Agreement") == 0)
    {
        // Anything but the exact agreeing text counts as a refusal, a null value included. The
        // screen then closes with the applied search paths put back.
        if (value == nullptr || strcmp(value, "I Agree") != 0)
        {
            GetModManager().RestoreAppliedSearchPaths();
            manager.PopScreen(this, true);
            show_about = true;
        }
        else
        {
            GetModManager().SetAgreedToAbout();
        }
    }
    else if (strcmp(key, "Reloaded") == 0 && value != nullptr)
    {
        if (strcmp(value, "Play") == 0)
        {
            // Checked again although Play tests for an empty name, because this branch is also
            // reached by message after a reload. The name must pass ModInfo's check before it is
            // joined to the folder.
            if (selected_mod.launch_stage.IsEmpty() ||
                !ModInfo::IsSafeLaunchStage(selected_mod.launch_stage.CStr()))
            {
                return;
            }
            // The stage path is built from the mod's own folder: "mods/a" with "start.xml" gives
            // "mods/a/start.xml". LoadingStage is told the path before it is switched to.
            String stage =
                String::Format("%s/%s", selected_mod.folder.CStr(), selected_mod.launch_stage.CStr());
            manager.SendScreenMessage(Screen::GetScreen("LoadingStage"), "Stage", stage.CStr());
            manager.SwitchScreen("LoadingStage");
        }
        else if (strcmp(value, "Leave") == 0)
        {
            manager.PopScreen(this, true);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------

ScreenApplyingMods::ScreenApplyingMods()
{
    SetName("ApplyingMods");
}

bool ScreenApplyingMods::Preload()
{
    Editor_PreloadScreen(this);
    running = false;
    return true;
}

void ScreenApplyingMods::OnEnter()
{
    // Entering again while steps are under way must not restart them from 0, so the counters are
    // reset only for a new run.
    if (running)
    {
        return;
    }
    running = true;
    elapsed = 0;
    done_timer = 0;
    step_timer = 0;
    done = false;
    step = 0;
    ScreenManager::SetCompText(GetComp("Text"), "%s", "Applying mods...");
}

const char* ScreenApplyingMods::GetStepText(int index)
{
    static const char* const texts[] = {
        "Applying mods....",          "Reloading databases...", "Reloading models...",
        "Reloading actor types...",   "Reloading bitmaps...",   "Reloading shaders...",
        "Reloading Miscellaneous...", "Reloading UIs...",       "Done."};
    // Nine texts, 0 to 8: one for each of the steps 0 to 7 and "Done." for the state after them.
    // Other indexes give an empty string.
    return index >= 0 && index <= 8 ? texts[index] : "";
}

void ScreenApplyingMods::DoStepWork(int index)
{
    // Case numbers match the texts in GetStepText, so both must be changed together. Step 0 has no
    // case and only gives its text time to show.
    switch (index)
    {
    case 1:
    {
        Timeline& timeline = GetTimeline();
        const char* active = timeline.GetActiveTimelineName();
        // The active timeline's name is copied before Unload, since the pointer may refer to data
        // that Unload releases. It is made active again only after the databases have been read
        // anew.
        String name(active);
        timeline.Unload();
        DataManager::GetFrameworkInstance()->ReloadAll();
        // The texts too: a mod's language.xml, or the game's again once the mod is off.
        if (LocalizationManager* localization = LocalizationManager::GetInstance())
        {
            localization->ReloadLanguageFile();
        }
        if (!name.IsEmpty())
        {
            timeline.SetActiveTimeline(name.CStr());
        }
        break;
    }
    case 2:
    {
        ModelManager* models = ModelManager::GetInstance();
        for (int i = 0; models != nullptr && i < models->GetNumberOfModels(); ++i)
        {
            Model* model = models->GetModelByIndex(i);
            if (model == nullptr)
            {
                continue;
            }
            CV_Core_DeveloperPrint("MODEL #%d - '%s'", i, model->name.CStr());
            models->ReloadModel(model);
        }
        break;
    }
    case 3:
    {
        ActorTypeRegistry& types = ActorTypeRegistry::Global();
        for (int i = 0; i < types.GetCount(); ++i)
        {
            // A type only named (an AI parameter's default) has no file to read again; one that was read
            // from a file now gone (its mod switched off) is read again so that it goes out of play.
            ActorType* type = types.GetByIndex(i);
            if (type != nullptr && (type->IsUsable() || !FindFileInSearchPaths(type->GetName()).IsEmpty()))
            {
                type->Load();
            }
        }
        break;
    }
    case 4:
        // The engine's cache acts on "ReloadResources" only: bitmaps, fonts and sounds whose files changed.
        CallExtension("Cache", "ReloadResources");
        break;
    case 5:
        if (ShaderEffectManager* effects = ShaderEffectManager::Get())
        {
            effects->ReloadAll();
        }
        break;
    case 6:
        // Particle effects are kept once read: each is read again from the file the mods now give (a removed
        // mod's effect, with its bitmaps, goes).
        if (ParticleEffectManager* particles = ParticleEffectManager::GetInstance())
        {
            particles->ReloadEffects();
        }
        break;
    case 7:
        // The screen list may be a ring, so the walk ends either at null or on coming back to the
        // first screen. The two mod screens are skipped because they are in use during the reload,
        // and the list's added rows are not in its UI file.
        for (Screen* screen = Screen::GetFirstScreen(); screen != nullptr;)
        {
            if (screen->uiSet != nullptr && strcmp(screen->GetName(), "Mods") != 0 &&
                strcmp(screen->GetName(), "ApplyingMods") != 0)
            {
                GetScreenManager().ReloadScreenUI(screen);
            }
            screen = screen->next;
            if (screen == Screen::GetFirstScreen())
            {
                break;
            }
        }
        break;
    default:
        break;
    }
}

void ScreenApplyingMods::Update(float dt)
{
    elapsed += dt;
    // Steps wait until the screen has fully faded in, so the blocking work happens behind an
    // opaque picture. While leaving, the test is for fully faded out instead.
    bool faded = leaving ? alpha <= 0.0f : alpha >= 1.0f;
    if (elapsed > 0.3f && faded && step < 8)
    {
        step_timer += dt;
        // The text is set on every frame before the step's work, and the work waits for more than
        // 0.3 seconds, so the player can read what is going on before the game stalls.
        ScreenManager::SetCompText(GetComp("Text"), "%s", GetStepText(step));
        if (step_timer > 0.3f)
        {
            step_timer = 0;
            DoStepWork(step);
            // Steps 0 to 7 each take at least 0.3 seconds of waiting plus their work. After step 7
            // the counter reaches 8, which shows "Done." and stops this block for good until a new
            // run.
            ++step;
            if (step == 8)
            {
                ScreenManager::SetCompText(GetComp("Text"), "%s", GetStepText(step));
                running = false;
                done = true;
            }
        }
    }
    if (done && !leaving)
    {
        done_timer += dt;
        if (done_timer > 0.5f)
        {
            ScreenManager& manager = GetScreenManager();
            // The message goes out before the pop, while index 1 still means the screen beneath
            // this one. That screen may close itself or switch to the stage in response.
            manager.SendScreenMessage(manager.PeekScreen(1), "Reloaded", return_message.CStr());
            manager.PopScreen(this, true);
            // Runs last, when the mods' data has been reloaded and the screen below has received
            // its answer.
            GetModManager().RunAutoexecs();
        }
    }
}

bool ScreenApplyingMods::OnInputEvent(cv_event_t* event)
{
    if (event != nullptr && event->type == CV_EVENT_KEY_DOWN &&
        CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX) == 27 && !done)
    {
        ScreenManager::SetCompText(GetComp("Text"), "%s", "Cancelled before started!");
        done = true;
    }
    return true;
}

bool ScreenApplyingMods::OnClick(UIComp* comp)
{
    if (comp != nullptr && comp->name.Equals("Back"))
    {
        // Closing this way sends no "Reloaded" message, so the list screen neither leaves nor
        // starts a stage.
        GetScreenManager().PopScreen(this, true);
        return true;
    }
    return false;
}

void ScreenApplyingMods::OnScreenMessage(const char* key, const char* value)
{
    if (key != nullptr && strcmp(key, "ReturnMessage") == 0)
    {
        // Kept until the steps are over and then passed back unchanged. The list screen acts on
        // "Play" and "Leave".
        return_message = value;
    }
}

// ---------------------------------------------------------------------------------------------------------

void Mods_CreateScreens()
{
    // The two screens are created as a pair, so testing one pointer covers both and repeated calls
    // do nothing.
    if (s_mods == nullptr)
    {
        s_applying = new ScreenApplyingMods();
        s_mods = new ScreenMods();
    }
}

void ScreenMods::Draw()
{
    Editor_DrawCoveringScreen(this);
}

void ScreenMods::OnBackAction()
{
    // Goes through the Back button so that the applied search paths are restored there, which a
    // plain pop would skip.
    Editor_ClickComp(this, "Back");
}
