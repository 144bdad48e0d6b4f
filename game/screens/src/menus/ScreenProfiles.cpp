/*
 * Shows the profile slots, lets the player choose or create a profile, and deletes one after a
 * question. Buttons are recognised by their names, which end in the slot number, and Refresh
 * redraws all the slots from the ProfileManager after a change. Deleting takes two steps: OnClick
 * remembers the slot in deletingSlot and opens a popup, and the popup's answer arrives later in
 * OnScreenMessage, which does the work. Choosing a slot makes its profile active first and then
 * reloads what depends on it, before the screen closes.
 */
#include "screens/menus/ScreenProfiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/File.h"
#include "cv/LocalizationManager.h"
#include "framework/screens/ScreenManager.h"
#include "framework/screens/ScreenPopupMessage.h"
#include "rules/missions/MissionManager.h"
#include "rules/progress/GameManager.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UICompButton.h"
#include "ui/UISet.h"

namespace
{
ScreenProfiles* s_screen = nullptr;

// Returns its own argument when there is no translation, so the result is never null for a text
// that is not null.
const char* Translate(const char* text)
{
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const char* translated = localization != nullptr ? localization->Translate(text) : nullptr;
    return translated != nullptr ? translated : text;
}

String FormatPlayTime(const char* format, int milliseconds)
{
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const char* time = localization != nullptr ? localization->FormatTime(milliseconds) : nullptr;
    String text(format);
    // The translation is outside input: only its one "%s" takes the time.
    int at = text.Find("%s");
    if (at < 0)
    {
        return text;
    }
    String result = text.Substring(0, at);
    result.Append(time != nullptr ? time : "");
    // The 2 steps over "%s". The rest is appended as plain text, so any further percent sign in it
    // is shown as it stands.
    result.Append(text.CStr() + at + 2);
    return result;
}

// Puts the number in place of the first "%d": "Delete Profile in Slot #%d?" with 2 becomes "Delete
// Profile in Slot #2?". A text without the marker is returned unchanged.
String FormatSlot(const char* format, int number)
{
    String text(format);
    int at = text.Find("%d");
    if (at < 0)
    {
        return text;
    }
    String result = text.Substring(0, at);
    result.AppendFormat("%d", number);
    result.Append(text.CStr() + at + 2);
    return result;
}
} // namespace

ScreenProfiles::ScreenProfiles()
{
    SetName("Profiles");
}

ScreenProfiles::~ScreenProfiles()
{
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenProfiles::Preload()
{
    // A missing file is passed over and the screen still loads; Refresh then reports the slots
    // whose buttons it cannot find.
    if (CV_File_FileExists("ui/Profiles.xml"))
    {
        LoadUISetFromFile("ui/Profiles.xml");
    }
    return true;
}

void ScreenProfiles::OnEnter()
{
    // -1 means that no deletion awaits an answer. A slot left over from an earlier visit is
    // forgotten here.
    deletingSlot = -1;
    Refresh();
}

void ScreenProfiles::UpdateLocalizations()
{
    emptyText = Translate("Empty");
    deleteCaption = Translate("Yes, Delete");
    cancelCaption = Translate("Cancel");
    deleteQuestion = Translate("Delete Profile in Slot #%d?");
    timePlayed = Translate("Time played %s");
}

void ScreenProfiles::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

// Reads the number after the first underscore: "SelectSlot_2" gives 2. In "active_profile_marker"
// a letter follows, so the result is -1, as it is for a null name.
int ScreenProfiles::SlotOfName(const char* name)
{
    const char* underscore = name != nullptr ? strchr(name, '_') : nullptr;
    if (underscore == nullptr || underscore[1] < '0' || underscore[1] > '9')
    {
        return -1;
    }
    return atoi(underscore + 1);
}

bool ScreenProfiles::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return true;
    }
    const char* name = comp->name.CStr();
    int slot = SlotOfName(name);
    // From here on the slot is a valid index, and components without a slot number have been
    // sorted out.
    if (slot < 0 || slot >= ProfileManager::SLOT_COUNT)
    {
        return true;
    }
    ProfileManager& profiles = ProfileManager::Get();
    if (strncmp(name, "DeleteSlot_", 11) == 0)
    {
        // Counts the occupied slots, because the last remaining profile may not be deleted.
        int used = 0;
        for (int i = 0; i < ProfileManager::SLOT_COUNT; ++i)
        {
            used += profiles.GetProfile(i) != nullptr ? 1 : 0;
        }
        Profile* profile = profiles.GetProfile(slot);
        // The active profile's button is hidden; a click that still arrives deletes nothing.
        if (used < 2 || profile == nullptr || profile == profiles.GetActiveProfile())
        {
            return true;
        }
        // The answer from the popup does not name the slot, so it is kept here until
        // OnScreenMessage needs it.
        deletingSlot = slot;
        PopupMessageRecord record;
        // Slots count from 0 inside and from 1 for the player: slot 0 is shown as #1.
        record.title = FormatSlot(deleteQuestion.CStr(), slot + 1);
        record.text = FormatPlayTime(timePlayed.CStr(), profile->timeActive);
        // This key and the key of the pressed button come back as the two arguments of
        // OnScreenMessage, so the strings here and there have to match.
        record.replyKey = "DeleteProfile";
        record.replyScreen = this;
        PopupButton yes;
        yes.key = "Delete";
        yes.caption = deleteCaption;
        PopupButton no;
        no.key = "Cancel";
        no.caption = cancelCaption;
        record.buttons.Add(yes);
        record.buttons.Add(no);
        GetScreenManager().ShowPopupMessage(record);
        return true;
    }
    if (strncmp(name, "SelectSlot_", 11) == 0)
    {
        // Choosing an empty slot creates its profile first, so that there is one to make active in
        // the next step.
        if (profiles.GetProfile(slot) == nullptr)
        {
            profiles.CreateProfile(slot);
        }
        // This has to come before the calls below, which work with whichever profile is active.
        profiles.SetActiveProfile(slot);
        // The missions and the crystal balance are the chosen profile's from here on.
        MissionManager::Get().FollowActiveProfile();
        MetaCrystals::Get().ReloadCrystals();
        Refresh();
        profiles.SaveAllProfiles();
        GameManager::Get().LoadGameState();
        GetScreenManager().PopScreen(this, true);
    }
    return true;
}

void ScreenProfiles::OnScreenMessage(const char* key, const char* value)
{
    // Cancel ends here as well: only the pair "DeleteProfile" and "Delete" goes further.
    if (key == nullptr || value == nullptr || strcmp(key, "DeleteProfile") != 0 ||
        strcmp(value, "Delete") != 0)
    {
        return;
    }
    ProfileManager& profiles = ProfileManager::Get();
    if (deletingSlot >= 0 && deletingSlot < ProfileManager::SLOT_COUNT)
    {
        // The profile is looked up again rather than kept from the click, since the slot may have
        // changed while the popup was open.
        Profile* profile = profiles.GetProfile(deletingSlot);
        if (profile != nullptr)
        {
            profiles.DeleteProfile(profile);
        }
    }
    // Forgotten once used, so a second answer would delete nothing.
    deletingSlot = -1;
    Refresh();
}

void ScreenProfiles::Refresh()
{
    ProfileManager& profiles = ProfileManager::Get();
    Profile* active = profiles.GetActiveProfile();
    UIComp* marker = GetComp("active_profile_marker");
    for (int n = 0; n < ProfileManager::SLOT_COUNT; ++n)
    {
        char selectName[32];
        char deleteName[32];
        snprintf(selectName, sizeof(selectName), "SelectSlot_%d", n);
        snprintf(deleteName, sizeof(deleteName), "DeleteSlot_%d", n);
        UICompButton* select = GetComp<UICompButton>(selectName);
        UICompButton* remove = GetComp<UICompButton>(deleteName);
        // A slot needs both buttons to be drawn. One that lacks either is reported and skipped,
        // and the others still get their texts.
        if (select == nullptr || remove == nullptr)
        {
            CV_Core_Report(1, "Profiles UI missing or doesn't have enough slots, %d required.", 4);
            continue;
        }
        Profile* profile = profiles.GetProfile(n);
        if (profile != nullptr && profile == active && marker != nullptr)
        {
            // A new parent keeps the marker where it was drawn: it is moved onto the slot's row.
            UI_ChangeComponentParent(marker, select);
            marker->position.y = 0.0f;
        }
        if (profile != nullptr)
        {
            String text = FormatPlayTime(timePlayed.CStr(), profile->timeActive);
            ScreenManager::SetCompText(select, "%s", text.CStr());
            // The active profile offers no delete button, which matches the check in OnClick.
            ScreenManager::SetCompVisible(remove, profile != active);
        }
        else
        {
            ScreenManager::SetCompText(select, "%s", emptyText.CStr());
            ScreenManager::SetCompVisible(remove, false);
        }
    }
}

ScreenProfiles* ScreenProfiles_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenProfiles();
    }
    return s_screen;
}

// Clearing the pointer lets ScreenProfiles_Register make a new screen afterwards; without a screen
// the delete does nothing.
void ScreenProfiles_Destroy()
{
    delete s_screen;
    s_screen = nullptr;
}
