// The level-up perk choice.
#include "screens/level/ScreenChooseGadget.h"

#include <cstdlib>
#include <cstring>

#include "actors/brains/Player.h"
#include "actors/core/SOActor.h"
#include "cv/Audio.h"
#include "cv/AudioManager.h"
#include "cv/Bitmap.h"
#include "cv/Core.h"
#include "cv/Input.h"
#include "cv/LocalizationManager.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UISet.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"
#include "rules/missions/MissionManager.h"
#include "rules/modes/PerkManager.h"
#include "rules/modes/PerkOffers.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "screens/level/Hud.h"
#include "ui/UICompImage.h"

namespace
{
// Lets players spend pending level-ups on perks. Screen messages deliver the level-up count, the
// actor handles of those who choose and the offered perk ids, and each recognised message leads to
// Refresh, which redraws the widgets from that state. Clicks, keys and pad buttons end in Choose
// or Reroll. Choose gives the perk to the matching players, uses up one level-up, then either asks
// PerkOffers for the next offers or pops the screen. The reroll count lives in the active profile
// and is read again whenever it is needed.
ScreenChooseGadget* s_screen = nullptr;
// One profile node per offer slot, indexed like the offers. Raising kMaxOffers without adding
// names here would leave null entries, which Reroll passes on as node names.
const char* const kRerolledNodes[ScreenChooseGadget::kMaxOffers] = {
    "last_rerolled_perk_0", "last_rerolled_perk_1", "last_rerolled_perk_2"};
constexpr int kKeyReroll = 'R';

// The result is not null: a missing translation falls back to the text itself, and a null text
// gives an empty string. Refresh relies on this for perks without a description.
const char* Translate(const char* text)
{
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const char* translated =
        localization != nullptr && text != nullptr ? localization->Translate(text) : nullptr;
    return translated != nullptr ? translated : (text != nullptr ? text : "");
}

// Searches the perk's metadata linearly for an exact key. Null means that the perk is not a
// scripted one or has no such key, so callers need their own fallback.
const char* MetaValue(const PerkDefinition* perk, const char* key)
{
    const ScriptedPerkDefinition* scripted = Perk_AsScripted(perk);
    if (scripted == nullptr)
    {
        return nullptr;
    }
    const StringMap& meta = scripted->ReadMetaData();
    for (int i = 0; i < meta.Count(); ++i)
    {
        if (strcmp(meta[i].key.CStr(), key) == 0)
        {
            return meta[i].value.CStr();
        }
    }
    return nullptr;
}

bool IsEpic(const PerkDefinition* perk)
{
    const ScriptedPerkDefinition* scripted = Perk_AsScripted(perk);
    return scripted != nullptr && scripted->epic;
}

// The items of a ';'-separated text, empty ones skipped.
template <typename Visit> void ForEachItem(const char* text, Visit visit)
{
    const char* at = text != nullptr ? text : "";
    while (*at != '\0')
    {
        const char* end = strchr(at, ';');
        size_t length = end != nullptr ? (size_t)(end - at) : strlen(at);
        if (length > 0)
        {
            visit(String(at, (int)length));
        }
        // The length leaves out the separator, which is stepped over separately. In "12;;40" the
        // items 12 and 40 are visited, and the empty one between them merely moves the position
        // on.
        at += length;
        if (*at == ';')
        {
            ++at;
        }
    }
}

Profile* ActiveProfile()
{
    return ProfileManager::Get().GetActiveProfile();
}

// "SelectGadget_<n>" with n from 1: the 0-based offer index, else -1.
int OfferIndexOf(const char* name)
{
    static const char prefix[] = "SelectGadget_";
    if (name == nullptr || strncmp(name, prefix, sizeof(prefix) - 1) != 0)
    {
        return -1;
    }
    const char* digits = name + sizeof(prefix) - 1;
    // Exactly one digit may follow the prefix: "SelectGadget_2" gives 1, while "SelectGadget_12"
    // and a bare prefix give -1. The single-digit test holds as long as kMaxOffers stays below
    // ten.
    if (digits[0] < '1' || digits[0] > '0' + ScreenChooseGadget::kMaxOffers || digits[1] != '\0')
    {
        return -1;
    }
    return digits[0] - '1';
}

// Uses one of two routes, so the perk is added once: the actor-side player logic when there is
// one, else the player object itself. The player must not be null.
void GivePerk(Player* player, const char* id)
{
    if (actors::Player* logic = Rules_GetPlayerLogic(player))
    {
        logic->AddPerk(id, true, true);
    }
    else
    {
        player->AddPerk(id);
    }
}
} // namespace

ScreenChooseGadget::ScreenChooseGadget()
{
    SetName("ChooseGadget");
}

ScreenChooseGadget::~ScreenChooseGadget()
{
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenChooseGadget::Preload()
{
    if (!LoadUISet("ui/"))
    {
        // A failed load is logged, and Preload still reports success.
        CV_Core_Log(CV_LOG_WARNING, "ChooseGadget: the screen's UI file could not be loaded.");
    }
    return true;
}

void ScreenChooseGadget::OnEnter()
{
    // Refreshed before the selection, so the first button already has its visible and active state
    // when it is selected.
    Refresh();
    if (UIComp* first = GetComp("SelectGadget_1"))
    {
        GetScreenManager().SetSelectedComp(first);
    }
}

void ScreenChooseGadget::OnScreenMessage(const char* key, const char* value)
{
    if (key == nullptr)
    {
        return;
    }
    if (strcmp(key, "levels") == 0)
    {
        // Clamped to 0..1000 before the narrowing to int: a missing value, "abc" and "-3" give 0,
        // and "2500" gives 1000.
        long count = value != nullptr ? strtol(value, nullptr, 10) : 0;
        levels = count > 0 ? (count < 1000 ? (int)count : 1000) : 0;
    }
    else if (strcmp(key, "player") == 0)
    {
        // Each message replaces the former handles instead of adding to them.
        playerHandles.Empty();
        ForEachItem(value, [this](const String& item)
                    { playerHandles.Add((uint32_t)strtoul(item.CStr(), nullptr, 10)); });
    }
    else if (strcmp(key, "gadgets") == 0)
    {
        offers.Empty();
        ForEachItem(value,
                    [this](const String& item)
                    {
                        // Ids beyond the last slot are dropped, because there are widgets for
                        // kMaxOffers offers and no more.
                        if (offers.Count() < kMaxOffers)
                        {
                            offers.Add(item);
                        }
                    });
    }
    else
    {
        // An unknown key changes nothing, so the refresh below is skipped.
        return;
    }
    Refresh();
}

// Without a profile or a stored value the result is 0, which also hides the reroll button. The
// stored text is clamped to 0..1000000 before it becomes an int.
int ScreenChooseGadget::GetRerollsLeft()
{
    Profile* profile = ActiveProfile();
    const char* text = profile != nullptr ? profile->GetValue("INFO", "rerolls_left", "value") : nullptr;
    long count = text != nullptr ? strtol(text, nullptr, 10) : 0;
    return count > 0 ? (count < 1000000 ? (int)count : 1000000) : 0;
}

// Rebuilds the widgets from offers, levels and the profile, so it has to run after any of these
// change. Widget names count from 1 and offers from 0: offers[0] fills gadget_name_1,
// gadget_desc_1 and gadget_icon_1.
void ScreenChooseGadget::Refresh()
{
    for (int i = 0; i < kMaxOffers; ++i)
    {
        String name;
        name.AssignFormat("SelectGadget_%d", i + 1);
        UIComp* button = GetComp(name.CStr());
        String nameComp;
        nameComp.AssignFormat("gadget_name_%d", i + 1);
        String descComp;
        descComp.AssignFormat("gadget_desc_%d", i + 1);
        String iconComp;
        iconComp.AssignFormat("gadget_icon_%d", i + 1);
        bool shown = i < offers.Count();
        ScreenManager::SetCompVisible(button, shown);
        // An empty slot is made inactive as well as hidden. With two offers, slot 3 gets both and
        // the rest of the loop is skipped for it.
        ScreenManager::SetCompActive(button, shown);
        ScreenManager::SetCompVisible(GetComp(nameComp.CStr()), shown);
        ScreenManager::SetCompVisible(GetComp(descComp.CStr()), shown);
        UIComp* icon = GetComp(iconComp.CStr());
        ScreenManager::SetCompVisible(icon, shown);
        if (!shown)
        {
            continue;
        }
        const char* id = offers[i].CStr();
        const PerkDefinition* perk = PerkManager::Get().FindPerk(id, 0);
        const char* title = perk != nullptr ? MetaValue(perk, "name") : nullptr;
        // The id stands in for a perk that is unknown or has no name. Going through "%s" keeps a
        // percent sign in a translation from being read as a conversion.
        ScreenManager::SetCompText(GetComp(nameComp.CStr()), "%s", Translate(title != nullptr ? title : id));
        const char* description = perk != nullptr ? MetaValue(perk, "desc") : nullptr;
        // A null description becomes an empty text here, which clears what the previous offer left
        // in the slot.
        ScreenManager::SetCompText(GetComp(descComp.CStr()), "%s", Translate(description));
        // The type test is what makes the static_cast below valid.
        if (icon != nullptr && icon->type == UICOMP_IMAGE)
        {
            const ScriptedPerkDefinition* scripted = Perk_AsScripted(perk);
            bool epic = IsEpic(perk);
            cv_bitmap_t* bitmap = scripted != nullptr ? scripted->icon : nullptr;
            // Epic icons are drawn by the screen with their pulsing effect.
            static_cast<UICompImage*>(icon)->SetBitmap(
                epic ? "ui/gfx/empty.png" : (bitmap != nullptr ? bitmap->name : "perks/icons/empty.png"));
            // Assigned for both cases, since a slot that held an epic perk may hold an ordinary
            // one after a reroll.
            icon->custom_draw = epic;
        }
    }
    int rerolls = GetRerollsLeft();
    UIComp* reroll = GetComp("Reroll");
    ScreenManager::SetCompVisible(reroll, rerolls > 0);
    ScreenManager::SetCompActive(reroll, rerolls > 0);
    UIComp* counter = GetComp("rerolls_left");
    ScreenManager::SetCompVisible(counter, rerolls > 0);
    ScreenManager::SetCompText(counter, "%s %d", Translate("Rerolls left:"), rerolls);
    UIComp* pending = GetComp("levels");
    // Shown from two pending level-ups on; the last one needs no count.
    ScreenManager::SetCompVisible(pending, levels > 1);
    ScreenManager::SetCompText(pending, "%s %d", Translate("Level-ups to spend:"), levels);
}

// Returns false for an index without an offer, which covers a second choice made before new offers
// have arrived, since the list is emptied below.
bool ScreenChooseGadget::Choose(int index)
{
    if (index < 0 || index >= offers.Count())
    {
        return false;
    }
    // A copy, so the id does not depend on the offers list while the calls below run.
    String id = offers[index];
    // Taking an offer is heard, by click, key or pad alike (a button of the offers naming its own sound would
    // release the template's uncounted copy of the menu sounds).
    AudioManager::Get()->PlaySound(CV_Audio_GetSound("sfx/ui/perk-choose"), 1.0f, 0.0f, 1.0f);
    GameDirector& director = GameDirector::Get();
    for (int i = 0; i < director.GetNumberOfPlayers(); ++i)
    {
        Player* player = director.GetPlayer(i);
        SOActor* actor = player != nullptr ? player->GetActor(true) : nullptr;
        if (actor == nullptr)
        {
            continue;
        }
        for (int k = 0; k < playerHandles.Count(); ++k)
        {
            // The perk goes to players whose actor handle was named in the "player" message;
            // others are passed over.
            if (playerHandles[k] == (uint32_t)actor->GetHandle())
            {
                GivePerk(player, id.CStr());
                // Stops at the first match, so a handle listed twice still gives one perk.
                break;
            }
        }
    }
    MissionManager::Get().OnPerkChosen(id.CStr());
    director.AcknowledgeLevel();
    levels = levels > 0 ? levels - 1 : 0;
    // Emptied before new offers are requested: clearing afterwards would also drop offers that
    // arrive during the request.
    offers.Empty();
    if (levels > 0)
    {
        // The next level-up's offers come back through the "gadgets" message.
        PerkOffers::Get().RerollOffers();
        Refresh();
    }
    else
    {
        GetScreenManager().PopScreen(this, true);
    }
    return true;
}

// Returns false and charges nothing when no reroll is left or there is no active profile.
bool ScreenChooseGadget::Reroll()
{
    int rerolls = GetRerollsLeft();
    Profile* profile = ActiveProfile();
    if (rerolls <= 0 || profile == nullptr)
    {
        return false;
    }
    for (int i = 0; i < kMaxOffers; ++i)
    {
        // The current offers are stored before RerollOffers is asked for others. Unused slots are
        // written as empty, so an id from an earlier reroll does not linger.
        profile->SetValue("INFO", kRerolledNodes[i], "value", i < offers.Count() ? offers[i].CStr() : "");
    }
    profile->SetValueFormat("INFO", "rerolls_left", "value", "%d", rerolls - 1);
    PerkOffers::Get().RerollOffers();
    Refresh();
    return true;
}

void ScreenChooseGadget::OnBackAction()
{
    // The level-ups stay unspent; the level bar offers them again.
    if (GetScreenManager().GetTopScreen() == this && !leaving)
    {
        GetScreenManager().PopScreen(this, true);
    }
}

bool ScreenChooseGadget::OnClick(UIComp* comp)
{
    if (comp == nullptr || leaving)
    {
        return true;
    }
    int index = OfferIndexOf(comp->name.CStr());
    if (index >= 0)
    {
        Choose(index);
    }
    else if (strcmp(comp->name.CStr(), "Reroll") == 0)
    {
        Reroll();
    }
    return true;
}

bool ScreenChooseGadget::OnInputEvent(cv_event_t* event)
{
    if (event == nullptr || event->type != CV_EVENT_KEY_DOWN || leaving ||
        GetScreenManager().GetTopScreen() != this)
    {
        return true;
    }
    int code = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
    // The number keys map straight to offers: '1' gives index 0 and '2' gives index 1. Choose
    // rejects a key whose slot is empty.
    if (code >= '1' && code < '1' + kMaxOffers)
    {
        Choose(code - '1');
        return true;
    }
    bool padY = false;
    for (int pad = 0; pad < CV_INPUT_GAMEPAD_COUNT; ++pad)
    {
        // Each pad's codes are shifted by the stride, so the Y button of whichever pad is pressed
        // counts.
        padY = padY || code == CV_INPUT_GAMEPAD_Y + CV_INPUT_GAMEPAD_STRIDE * pad;
    }
    if (code == kKeyReroll || padY)
    {
        Reroll();
    }
    return true;
}

void ScreenChooseGadget::OnDrawComponent(UIComp* comp)
{
    if (comp == nullptr || strncmp(comp->name.CStr(), "gadget_icon_", 12) != 0)
    {
        return;
    }
    // Position 12 is the character right after the prefix: "gadget_icon_2" gives 1. A name that
    // ends there gives a negative index, which the range test rejects.
    int index = comp->name.CStr()[12] - '1';
    if (index >= 0 && index < offers.Count())
    {
        Hud::Get().DrawEpicPerkIcon(comp, offers[index].CStr());
    }
}

// Creates the screen on the first call and returns the same one afterwards, until
// ScreenChooseGadget_Destroy.
ScreenChooseGadget* ScreenChooseGadget_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenChooseGadget();
    }
    return s_screen;
}

void ScreenChooseGadget_Destroy()
{
    delete s_screen;
    // Cleared so that a second destroy does nothing and a later register builds a new screen.
    s_screen = nullptr;
}
