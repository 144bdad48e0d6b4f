// Co-op character selection.
#include "screens/menus/ScreenCharacterSelectionCoop.h"

#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/Input.h"
#include "cv/LocalizationManager.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MetaGame.h"
#include "ui/UISet.h"
#include "ui/input/InputManager.h"

namespace
{
// The single instance: Register returns the same pointer until Destroy deletes it.
ScreenCharacterSelectionCoop* s_screen = nullptr;

// Button offsets within one gamepad's block of key codes. OnInputEvent adds them to the block's
// base, so they mean nothing as key codes on their own.
constexpr int kButtonA = 26;
constexpr int kButtonB = 27;
constexpr int kButtonY = 29;
constexpr int kKeyReturn = 13;

// Falls back to the source text when there is no localization manager or it returns null, so a
// non-null text always gives a printable result.
const char* Translate(const char* text)
{
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const char* translated = localization != nullptr ? localization->Translate(text) : nullptr;
    return translated != nullptr ? translated : text;
}

bool HasPrefix(const char* name, const char* prefix)
{
    return strncmp(name, prefix, strlen(prefix)) == 0;
}
} // namespace

ScreenCharacterSelectionCoop::ScreenCharacterSelectionCoop()
{
    SetName("CharacterSelectionCoop");
}

ScreenCharacterSelectionCoop::~ScreenCharacterSelectionCoop()
{
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenCharacterSelectionCoop::Preload()
{
    if (!LoadUISet("ui"))
    {
        CV_Core_Log(CV_LOG_WARNING, "CharacterSelectionCoop: the screen's UI file could not be loaded.");
    }
    return true;
}

void ScreenCharacterSelectionCoop::OnEnter()
{
    // No count of pads can equal -1, so the first Update after entering always writes the gamepad
    // line.
    shownGamepads = -1;
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        // Entering starts from default slots, so no join or accept carries over from an earlier
        // visit.
        slots[slot] = CoopSlot();
    }
    UpdateSlots();
    // The gamepads press the slots' buttons through this screen, not through a selector.
    if (uiSet != nullptr)
    {
        for (int i = 0; i < uiSet->comps.count; ++i)
        {
            uiSet->comps[i]->can_be_accessed_with_gamepads = false;
            uiSet->comps[i]->control_mask = UIPLAYER_NONE;
        }
    }
    for (int n = 1; n <= kSlotCount; ++n)
    {
        String name = String::Format("Label_%d", n);
        if (UIComp* label = GetComp(name.CStr()))
        {
            // Slot n (1 to 4) wears the colour of pad n - 1: the table holds four colours from 0.
            const Color& colour = GameDirector::Get().GetPlayerColour(n - 1);
            // Mixes the player's colour with a quarter of white to lighten it: a channel at 0
            // becomes 0.25, one at 0.5 becomes 0.625 and one at 1 stays 1.
            label->color = Color{0.75f * colour.r + 0.25f, 0.75f * colour.g + 0.25f, 0.75f * colour.b + 0.25f,
                                 0.75f * colour.a + 0.25f};
        }
    }
}

void ScreenCharacterSelectionCoop::Update(float)
{
    // The keyboard and mouse serve one player: the others need a pad each, and the screen says how many
    // are there.
    int connected = 0;
    for (int pad = 0; pad < CV_INPUT_GAMEPAD_COUNT; ++pad)
    {
        connected += CV_Core_GetKeyState(kGamepadCodeBase + CV_INPUT_GAMEPAD_STRIDE * pad) != 0 ? 1 : 0;
    }
    // The text is translated and set only when the count changes, not on each frame.
    if (connected != shownGamepads)
    {
        shownGamepads = connected;
        UIComp* line = GetComp("gamepads");
        if (connected == 0)
        {
            ScreenManager::SetCompText(line, "%s",
                                       Translate("No gamepad connected: plug one in for each player after "
                                                 "the first."));
        }
        else
        {
            ScreenManager::SetCompText(line, "%s %d", Translate("Gamepads connected:"), connected);
        }
    }
}

// All slots are refreshed after any change, because one slot can affect the others: when the
// keyboard and mouse take a slot, the joining hint in every empty slot changes.
void ScreenCharacterSelectionCoop::UpdateSlots()
{
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        UpdateSlot(slot);
    }
}

// Shows one slot in one of three states: empty or accepted (the Join text), joined by a gamepad
// (button hints), or joined by keyboard and mouse (clickable buttons). The conditions exclude each
// other, so only one group is visible at a time.
void ScreenCharacterSelectionCoop::UpdateSlot(int slot)
{
    if (slot < 0 || slot >= kSlotCount)
    {
        return;
    }
    const CoopSlot& state = slots[slot];
    // Slots count from 0 in the array but from 1 in component names: slot 0 owns "Join_1".
    int n = slot + 1;
    bool gamepad = state.device >= 0 && state.device < kTouchDevice && !state.accepted;
    bool touch = state.device == kTouchDevice && !state.accepted;
    auto show = [this, n](const char* format, bool visible)
    {
        String name = String::Format(format, n);
        ScreenManager::SetCompVisible(GetComp(name.CStr()), visible);
    };
    // An empty slot says how to join, by what is still free: once the keyboard and mouse serve a slot, a
    // gamepad's A is the only way in. An accepted slot says it is ready for the others.
    const bool keyboardTaken = FindSlot(kTouchDevice) >= 0;
    const char* joinText = state.accepted ? "Ready"
                           : keyboardTaken
                               ? "Gamepad: press A to join."
                               : "Gamepad: press A to join. Keyboard and mouse: click here or press Enter.";
    String joinName = String::Format("Join_%d", n);
    if (UIComp* join = GetComp(joinName.CStr()))
    {
        // The slot's text is chosen and translated here, by what the slot waits for: the component's own
        // text is only its first one.
        join->localize = false;
        ScreenManager::SetCompText(join, "%s", Translate(joinText));
    }
    show("Join_%d", state.device < 0 || state.accepted);
    show("Accept_%d", gamepad);
    show("Leave_%d", gamepad);
    show("AcceptButton_%d", touch);
    show("LeaveButton_%d", touch);
}

// Returns the lowest slot held by the device, or -1. Since an empty slot stores -1 as its device,
// FindSlot(-1) finds the first free slot.
int ScreenCharacterSelectionCoop::FindSlot(int device) const
{
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        if (slots[slot].device == device)
        {
            return slot;
        }
    }
    return -1;
}

// One action with two meanings. A device without a slot takes one; a device that already has one
// accepts it; after that, further presses do nothing. A device therefore never holds two slots.
void ScreenCharacterSelectionCoop::JoinOrAccept(int device, int preferredSlot)
{
    int held = FindSlot(device);
    if (held >= 0)
    {
        if (slots[held].accepted)
        {
            return;
        }
        slots[held].accepted = true;
        UpdateSlots();
        int joined = 0;
        int accepted = 0;
        for (const CoopSlot& slot : slots)
        {
            joined += slot.device >= 0 ? 1 : 0;
            accepted += slot.device >= 0 && slot.accepted ? 1 : 0;
        }
        // The game starts once at least two players have joined and each of them has accepted.
        // With three joined and two accepted it waits for the third.
        if (joined >= 2 && accepted == joined)
        {
            StartCoop();
        }
        return;
    }
    // A new device gets the slot it asked for if that is free, else the slot with the pad's own
    // number, else the lowest free one. Pad 2 normally lands in slot 2, but if the keyboard player
    // clicked that slot first, the pad goes to the first empty slot.
    int slot = -1;
    if (preferredSlot >= 0 && preferredSlot < kSlotCount && slots[preferredSlot].device < 0)
    {
        slot = preferredSlot;
    }
    else if (device >= 0 && device < kTouchDevice && slots[device].device < 0)
    {
        slot = device;
    }
    else
    {
        slot = FindSlot(-1);
    }
    // Every slot is taken, so the press is ignored.
    if (slot < 0)
    {
        return;
    }
    slots[slot].device = device;
    slots[slot].accepted = false;
    UpdateSlots();
}

// Frees the device's slot, but only before it is accepted: accepting is final while the screen is
// open. The accepted flag needs no reset here, as it is known to be false.
void ScreenCharacterSelectionCoop::Leave(int device)
{
    int slot = FindSlot(device);
    if (slot < 0 || slots[slot].accepted)
    {
        return;
    }
    slots[slot].device = -1;
    UpdateSlots();
}

// Turns the slots into players. Players are numbered without gaps, while the character file and
// colour still follow the slot: with slots 0 and 2 taken, players 0 and 1 get "quillon-coop-1.xml"
// and "quillon-coop-3.xml", with colours 0 and 2.
void ScreenCharacterSelectionCoop::StartCoop()
{
    InputManager& input = GetInputManager();
    input.SetupPlayers(kSlotCount);
    MetaGame::Get().Reset();
    GameDirector& director = GameDirector::Get();
    int player = 0;
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        int device = slots[slot].device;
        if (device < 0)
        {
            continue;
        }
        if (device == kTouchDevice)
        {
            // Each player gets one real input source; the second is left undecided.
            input.AssignPlayerSources(player, CONTROL_SCHEME_WASDMOUSE, 0, CONTROL_SCHEME_UNDECIDED, 0);
        }
        else
        {
            input.AssignPlayerSources(player, CONTROL_SCHEME_GAMEPAD, device, CONTROL_SCHEME_UNDECIDED, 0);
        }
        String file = String::Format("characters/quillon-coop-%d.xml", slot + 1);
        director.AddPlayer(file.CStr(), director.GetPlayerColour(slot));
        ++player;
    }
    // The switch comes last, when the input sources and players are already in place.
    GetScreenManager().SwitchScreen("WorldMap");
}

void ScreenCharacterSelectionCoop::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

bool ScreenCharacterSelectionCoop::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return true;
    }
    const char* name = comp->name.CStr();
    if (HasPrefix(name, "LeaveButton_"))
    {
        // The number in the button's name is not needed: the keyboard and mouse hold at most one
        // slot, and Leave finds it by device.
        Leave(kTouchDevice);
    }
    else if (strstr(name, "AcceptButton_") != nullptr)
    {
        JoinOrAccept(kTouchDevice, -1);
    }
    else if (HasPrefix(name, "Player_") && FindSlot(kTouchDevice) < 0)
    {
        // Skips the seven characters of "Player_". One digit from 1 to 4 must follow, then the end
        // or an underscore: "Player_3" and "Player_3_x" give 3, while "Player_12" gives 0 and is
        // ignored.
        const char* number = name + 7;
        int n = number[0] >= '1' && number[0] <= '4' && (number[1] == '\0' || number[1] == '_')
                    ? number[0] - '0'
                    : 0;
        if (n >= 1)
        {
            JoinOrAccept(kTouchDevice, n - 1);
        }
    }
    return true;
}

bool ScreenCharacterSelectionCoop::OnInputEvent(cv_event_t* event)
{
    if (event == nullptr || event->type != CV_EVENT_KEY_DOWN)
    {
        return true;
    }
    int code = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
    // Enter is the keyboard player's A: it joins and then accepts, as the on-screen buttons do.
    if (code == kKeyReturn)
    {
        JoinOrAccept(kTouchDevice, -1);
        return true;
    }
    // Each pad has a block of 64 codes, so dividing the offset gives the pad: offset 90 is pad 1,
    // and 90 - 64 = 26 is its A button.
    int device =
        code >= kGamepadCodeBase && code < kGamepadCodeEnd ? (code - kGamepadCodeBase) / 64 : kTouchDevice;
    int base = kGamepadCodeBase + 64 * device;
    if (code == base + kButtonB)
    {
        // B on any pad closes the screen for everyone, whatever the state of that pad's slot.
        OnBackAction();
    }
    else if (code == base + kButtonA)
    {
        JoinOrAccept(device, -1);
    }
    else if (code == base + kButtonY)
    {
        Leave(device);
    }
    return true;
}

ScreenCharacterSelectionCoop* ScreenCharacterSelectionCoop_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenCharacterSelectionCoop();
    }
    return s_screen;
}

void ScreenCharacterSelectionCoop_Destroy()
{
    delete s_screen;
    // Reset so that Register can create the screen again after it was destroyed.
    s_screen = nullptr;
}
