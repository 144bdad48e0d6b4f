/*
 * Answers what a player is pressing, where they move and aim, and which picture a prompt shows,
 * from a per-player list of sources (kind 0 keyboard and mouse, 1 gamepad, 2 touch) and a table of
 * codes indexed by action, kind and device. SetupPlayers has to run first, as it sizes the
 * parallel schemes, gamepads and sources vectors and loads the bindings; a player then needs
 * ResetPlayerSources or AssignPlayerSources to own any source. The movement and aim queries are
 * not passive: they switch the player's scheme to the device in use, and the prompts and vibration
 * read that scheme. Settings go through the KEYS profile section, where pad codes are stored
 * without their pad offset.
 */
#include "ui/input/InputManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cv/FeatureManager.h"
#include "cv/Input.h"
#include "cv/ProgramConfig.h"
#include "options/GameOptions.h"
#include "ui/UICompScriptable.h"
#include "ui/input/VirtualControls.h"
#include "cv/UnsetHook.h"

// The position is the input kind, and the text is the field name under which LoadBindings and
// SaveSettings keep that kind's codes, so changing a string or the order detaches stored bindings.
const char* const InputSchemeNames[3] = {"wasdmouse", "gamepad", "touch"};
// The position is the action number used throughout, so entry 5 is melee and entry 15 is aim. The
// text is also the profile node name for the action's bindings.
const char* const InputActionNames[16] = {"fire",    "ability",   "reload", "level_up", "use",  "melee",
                                          "up",      "down",      "left",   "right",    "back", "accept",
                                          "options", "show_info", "move",   "aim"};

namespace
{
InputHooks s_hooks;
// GetBindings returns a reference, so a rejected index needs an empty list that outlives the call.
const std::vector<int> kNoCodes;

// Without the hook a player counts as not alive, which makes Vibrate queue nothing for them.
bool PlayerAlive(int player)
{
    return CV_HookSet(s_hooks.isPlayerAlive, "InputHooks.isPlayerAlive") && s_hooks.isPlayerAlive(player);
}

// Code 0 stands for "nothing bound" in this table, so zero and below are never held. The upper
// bound is tested before the key state is asked for.
bool KeyHeld(int code)
{
    return code > 0 && code < CV_INPUT_INDEX_COUNT && CV_Core_GetKeyState(code) != 0;
}

float Axis(int code)
{
    return CV_Core_GetAxisValue(code);
}

// Each pad owns a block of 64 codes above the base: control 4 on pad 1 is base + 68.
// NormalizeGamepadCode undoes the pad part.
int GamepadAxis(int pad, int control)
{
    return kGamepadCodeBase + 64 * pad + control;
}

// Knows one pad block only, so codes from other pads must be normalized first. An unlisted code
// gives null, which callers have to test for or rule out beforehand.
const char* GamepadImageName(int code)
{
    switch (code)
    {
    case 826:
        return "button-a";
    case 827:
        return "button-b";
    case 828:
        return "button-x";
    case 829:
        return "button-y";
    case 824:
        return "left-shoulder";
    case 825:
        return "right-shoulder";
    case 801:
        return "left-trigger";
    case 802:
        return "right-trigger";
    case 810:
        return "button-dpad-up";
    case 811:
        return "button-dpad-down";
    case 812:
        return "button-dpad-left";
    case 813:
        return "button-dpad-right";
    case 822:
        return "left-stick";
    case 823:
        return "right-stick";
    default:
        return nullptr;
    }
}

String GamepadImage(const char* name)
{
    char text[160];
    snprintf(text, sizeof(text), "|img scale=0.5 src='controller-art/gamepad/%s.png'|", name);
    return String(text);
}

const char kMouseLeft[] = "|img scale=0.5 src='controller-art/wasdmouse/mouse-left.png'|";
const char kMouseRight[] = "|img scale=0.5 src='controller-art/wasdmouse/mouse-right.png'|";

bool Contains(const std::vector<int32_t>& list, int value)
{
    for (int32_t v : list)
    {
        if (v == value)
        {
            return true;
        }
    }
    return false;
}

void RemoveCode(std::vector<int>& list, int code)
{
    // The index moves on only when nothing was erased, because an erase shifts the next element
    // into the current slot. Repeated copies of the code all go.
    for (size_t i = 0; i < list.size();)
    {
        if (list[i] == code)
        {
            list.erase(list.begin() + (long)i);
        }
        else
        {
            ++i;
        }
    }
}
} // namespace

InputHooks& Input_Hooks()
{
    return s_hooks;
}

bool Input_ProductFeature(const char* word)
{
    // An installed hook replaces the feature manager's answer completely; the two are not
    // combined.
    if (s_hooks.productFeatureExists != nullptr)
    {
        return s_hooks.productFeatureExists(word);
    }
    return GetFeatureManager().ProductFeatureExists(word);
}

InputManager& GetInputManager()
{
    // Built on the first call and shared by all callers afterwards, so the key pictures are filled
    // in before anyone can read them.
    static InputManager manager;
    return manager;
}

InputManager::InputManager()
{
    // These lists hold action numbers. BindKeyToAction takes a reused code away from the listed
    // actions only, and SaveSettings refuses to store bindings while a listed action has no code.
    keyboardRebindable = {0, 1, 2, 4, 3, 5, 6, 7, 8, 9};
    gamepadRebindable = {0, 1, 2, 3, 4, 5};
    // Codes are indexes into keyImages. A code in neither this table nor the loop below keeps an
    // empty picture, which GetActionPrompt takes as a sign to try something else.
    static const struct
    {
        int code;
        const char* name;
    } kImages[] = {{8, "Backspace"},
                   {9, "Tab"},
                   {13, "Enter"},
                   {16, "Shift"},
                   {17, "Ctrl"},
                   {18, "Alt"},
                   {27, "Esc"},
                   {32, "Space"},
                   {33, "Page_Up"},
                   {35, "End"},
                   {36, "Home"},
                   {37, "Arrow_Left"},
                   {38, "Arrow_Up"},
                   {39, "Arrow_Right"},
                   {40, "Arrow_Down"},
                   {43, "Plus"},
                   {46, "Del"},
                   {59, "Semicolon"},
                   {60, "Mark_Left"},
                   {62, "Mark_Right"},
                   {63, "Question"},
                   {91, "Bracket_Left"},
                   {92, "Slash"},
                   {93, "Bracket_Right"},
                   {126, "Tilda"},
                   {144, "Num_Lock"},
                   // Each of these codes had two images in turn; the second one stands.
                   {34, "Quote"},
                   {42, "Asterisk"},
                   {45, "Minus"}};
    char path[96];
    for (const auto& image : kImages)
    {
        snprintf(path, sizeof(path), "controller-art/wasdmouse/button-%s.png", image.name);
        keyImages[image.code] = path;
    }
    for (int c = 48; c <= 90; ++c)
    {
        // Skips 58 to 64, between the digits and the letters, so the pictures set above for 59,
        // 60, 62 and 63 survive. Code 65 becomes button-A.png.
        if (c <= 57 || c >= 65)
        {
            snprintf(path, sizeof(path), "controller-art/wasdmouse/button-%c.png", (char)c);
            keyImages[c] = path;
        }
    }
}

// --- players and sources --------------------------------------------------------------------------

void InputManager::SetupPlayers(int count)
{
    bool virtualControls = Input_ProductFeature("VIRTUAL_CONTROLS");
    // The old schemes must be read before assign overwrites them below. On a repeated setup touch
    // counts as in use only if some player was still on it; on the first one the product feature
    // decides.
    if (!schemes.empty())
    {
        touchInUse = false;
        for (int32_t scheme : schemes)
        {
            touchInUse = touchInUse || scheme == CONTROL_SCHEME_TOUCH;
        }
    }
    else
    {
        touchInUse = virtualControls;
    }
    // A negative count would turn into a huge size in the casts below.
    count = count < 0 ? 0 : count;
    schemes.assign((size_t)count, virtualControls ? CONTROL_SCHEME_TOUCH : CONTROL_SCHEME_UNDECIDED);
    // -1 means no pad has been recorded for the player yet.
    gamepads.assign((size_t)count, -1);
    sources.assign((size_t)count, {});
    // Loading does not overwrite the whole table: keyboard codes go to device 0 only, and a failed
    // load falls back to defaults that skip actions without one. Clearing first keeps old codes
    // from lingering there.
    ClearBindings();
    GetVirtualControls().SetMovableSticks(true);
    LoadSettings();
}

int InputManager::ResolveScheme() const
{
    // With virtual controls, touchInUse as left by SetupPlayers picks touch or gamepad. Otherwise
    // a console starts on the gamepad, and anything else stays undecided until some input settles
    // it.
    if (Input_ProductFeature("VIRTUAL_CONTROLS"))
    {
        return touchInUse ? CONTROL_SCHEME_TOUCH : CONTROL_SCHEME_GAMEPAD;
    }
    return Input_ProductFeature("CONSOLE_CONTROLS") ? CONTROL_SCHEME_GAMEPAD : CONTROL_SCHEME_UNDECIDED;
}

void InputManager::ResetPlayerSources(int player)
{
    // Takes the sources away from all players, not just the given one, and this happens even when
    // the player number turns out to be invalid.
    for (size_t i = 0; i < schemes.size(); ++i)
    {
        sources[i].clear();
        schemes[i] = CONTROL_SCHEME_UNDECIDED;
        gamepads[i] = 0;
    }
    if (!ValidPlayer(player))
    {
        return;
    }
    std::vector<InputSource>& list = sources[(size_t)player];
    // With the touch controls the keyboard and mouse stay the player's too: a touch-screen laptop has both.
    // The mouse takes over once it moves, not for where it was left.
    if (Input_ProductFeature("VIRTUAL_CONTROLS"))
    {
        list.push_back({2, 0});
        lastCursorX = Axis(CV_INPUT_MOUSE_X);
        lastCursorY = Axis(CV_INPUT_MOUSE_Y);
    }
    // The order of the list matters: IsActionPressed and GetAimDirection stop at the first source
    // that answers, so touch, if present, is asked before the keyboard, and the pads follow by
    // number.
    list.push_back({0, 0});
    for (int pad = 0; pad < kInputDeviceCount; ++pad)
    {
        list.push_back({1, pad});
    }
    schemes[(size_t)player] = ResolveScheme();
}

void InputManager::AssignPlayerSources(int player, int kind1, int device1, int kind2, int device2)
{
    if (!ValidPlayer(player))
    {
        return;
    }
    std::vector<InputSource>& list = sources[(size_t)player];
    list.clear();
    // Kind 4 leaves that slot empty.
    if (kind1 != 4)
    {
        list.push_back({kind1, device1});
        if (kind1 == 1)
        {
            // With two pads the first one is recorded: kinds 1 and 1 with devices 0 and 2 give pad
            // 0, while both remain sources for input. With no pad at all the old number stays, and
            // GetPlayerGamepadIndex hides it.
            gamepads[(size_t)player] = device1;
        }
    }
    if (kind2 != 4)
    {
        list.push_back({kind2, device2});
        // A pad given second (keyboard first) is still the player's pad: rumble and prompts go to it.
        if (kind2 == 1 && kind1 != 1)
        {
            gamepads[(size_t)player] = device2;
        }
    }
    schemes[(size_t)player] = ResolveScheme();
}

int InputManager::GetPlayerScheme(int player) const
{
    return ValidPlayer(player) ? schemes[(size_t)player] : CONTROL_SCHEME_UNDECIDED;
}

int InputManager::GetPlayerGamepadIndex(int player) const
{
    if (!ValidPlayer(player))
    {
        return -1;
    }
    // The recorded pad counts only while the player has a gamepad source, so a number left from an
    // earlier assignment is not handed out.
    for (const InputSource& source : sources[(size_t)player])
    {
        if (source.kind == 1)
        {
            return gamepads[(size_t)player];
        }
    }
    return -1;
}

bool InputManager::IsUsingVirtualControls() const
{
    // Apart from the override this looks at the current schemes, not at the sources: a player who
    // owns a touch source but last steered with a pad does not count.
    if (virtualControlsOverride)
    {
        return true;
    }
    for (int32_t scheme : schemes)
    {
        if (scheme == CONTROL_SCHEME_TOUCH)
        {
            return true;
        }
    }
    return false;
}

const std::vector<InputSource>& InputManager::GetPlayerSources(int player) const
{
    // Gives an invalid player a lasting empty list to refer to. For a valid one the reference
    // points into live data, which the next assignment or setup rewrites.
    static const std::vector<InputSource> none;
    return ValidPlayer(player) ? sources[(size_t)player] : none;
}

// --- queries --------------------------------------------------------------------------------------------

bool InputManager::IsActionPressed(int player, int action)
{
    if (!ValidPlayer(player) || action < 0 || action >= INPUT_ACTION_COUNT)
    {
        return false;
    }
    VirtualControls& touch = GetVirtualControls();
    // Covers actions 2 to 5, hence the index action - 2 below: melee, action 5, reads entry 3,
    // TELEPORT.
    static const char* const kTouchButtons[] = {"RELOAD", "LEVEL_UP", "USE", "TELEPORT"};
    std::vector<InputSource> list = sources[(size_t)player];
    for (const InputSource& source : list)
    {
        if (source.kind == 2)
        {
            if (action == INPUT_ACTION_FIRE)
            {
                float x = 0, y = 0;
                touch.GetStickVector("AIM", &x, &y);
                // Pushing the aim stick off centre fires as well as pressing it; the tiny
                // threshold just means "not zero".
                if (touch.IsControlPressed("AIM") || std::sqrt(x * x + y * y) > 1e-6f)
                {
                    return true;
                }
            }
            else if (action == INPUT_ACTION_ABILITY)
            {
                if (touch.IsControlPressed("ABILITY"))
                {
                    // When the press only changes the scheme, the loop goes on, so a bound key or
                    // button held on a later source can still make the action count as pressed.
                    if (schemes[(size_t)player] == CONTROL_SCHEME_TOUCH)
                    {
                        return true;
                    }
                    // The first press only switches the scheme.
                    schemes[(size_t)player] = CONTROL_SCHEME_TOUCH;
                }
            }
            else if (action >= 2 && action <= 5)
            {
                if (touch.IsControlPressed(kTouchButtons[action - 2]))
                {
                    return true;
                }
            }
        }
        else if (source.kind == 0 || source.kind == 1)
        {
            // One held code out of the list is enough. A device number out of range yields an
            // empty list and so no press.
            for (int code : GetBindings(action, source.kind, source.device))
            {
                if (KeyHeld(code))
                {
                    return true;
                }
            }
        }
    }
    return false;
}

bool InputManager::IsCodeBoundToAction(int player, int action, int code) const
{
    if (!ValidPlayer(player) || action < 0 || action >= INPUT_ACTION_COUNT || code <= 0)
    {
        return false;
    }
    for (const InputSource& source : sources[(size_t)player])
    {
        // Touch sources are passed over, as their buttons are known by name. A pad code matches
        // only with its own pad's offset, so a button on pad 1 does not count for a player who
        // owns just pad 0.
        if (source.kind != 0 && source.kind != 1)
        {
            continue;
        }
        for (int bound : GetBindings(action, source.kind, source.device))
        {
            if (bound == code)
            {
                return true;
            }
        }
    }
    return false;
}

void InputManager::KeyboardMove(int player, float* x, float* y)
{
    // Counts the held keys instead of answering yes or no: two keys held for right against one for
    // left still give 2 - 1 = 1. The player index is not checked here; GetMoveDirection has done
    // so.
    auto held = [this](int action)
    {
        int n = 0;
        for (int code : bindings[action][0][0])
        {
            n += KeyHeld(code) ? 1 : 0;
        }
        return n;
    };
    float kx = (float)(held(INPUT_ACTION_RIGHT) - held(INPUT_ACTION_LEFT));
    float ky = (float)(held(INPUT_ACTION_DOWN) - held(INPUT_ACTION_UP));
    // Opposite keys cancel to zero and then leave the scheme alone; the test also keeps the
    // division below from a zero length. Right and down together give (1, 1), length about 1.414,
    // and so about 0.707 on each axis, as fast as a straight walk.
    if (std::fabs(kx) > 1e-6f || std::fabs(ky) > 1e-6f)
    {
        schemes[(size_t)player] = CONTROL_SCHEME_WASDMOUSE;
        float length = std::sqrt(kx * kx + ky * ky);
        kx /= length;
        ky /= length;
    }
    *x = kx;
    *y = ky;
}

void InputManager::GetMoveDirection(int player, float* x, float* y)
{
    float sx = 0, sy = 0;
    if (ValidPlayer(player))
    {
        std::vector<InputSource> list = sources[(size_t)player];
        // Contributions are added up and not clamped: the right key with a stick at 0.8 to the
        // right gives 1.8. If several sources are active, the last one in the list decides the
        // scheme.
        for (const InputSource& source : list)
        {
            if (source.kind == 2)
            {
                float vx = 0, vy = 0;
                GetVirtualControls().GetStickVector("MOVE", &vx, &vy);
                if (std::sqrt(vx * vx + vy * vy) > 1e-6f)
                {
                    sx += vx;
                    sy += vy;
                    schemes[(size_t)player] = CONTROL_SCHEME_TOUCH;
                }
            }
            else if (source.kind == 1)
            {
                float vx = Axis(GamepadAxis(source.device, 4));
                float vy = Axis(GamepadAxis(source.device, 5));
                // The dead zone applies to the length, not to each axis: with 0.33, a stick at
                // (0.3, 0.3) has length 0.42 and counts. The values pass through without
                // rescaling.
                if (std::sqrt(vx * vx + vy * vy) > deadZone)
                {
                    sx += vx;
                    sy += vy;
                    schemes[(size_t)player] = CONTROL_SCHEME_GAMEPAD;
                    gamepads[(size_t)player] = source.device;
                }
            }
            else if (source.kind == 0)
            {
                float vx = 0, vy = 0;
                KeyboardMove(player, &vx, &vy);
                sx += vx;
                sy += vy;
            }
        }
    }
    *x = sx;
    *y = sy;
}

void InputManager::GetAimDirection(int player, bool* valid, float* x, float* y)
{
    *valid = false;
    *x = 0;
    *y = 0;
    if (!ValidPlayer(player))
    {
        return;
    }
    VirtualControls& touch = GetVirtualControls();
    std::vector<InputSource> list = sources[(size_t)player];
    // The first source with a direction ends the search. Keyboard sources are ignored here, since
    // the mouse aims at a point through GetMouseAimPoint.
    for (const InputSource& source : list)
    {
        if (source.kind == 2)
        {
            // The device of a touch source doubles as a pad number, so that pad's aim stick is
            // tried as long as the on-screen AIM control is not pressed.
            int d = source.device;
            if (!touch.IsControlPressed("AIM"))
            {
                float vx = Axis(GamepadAxis(d, 6));
                float vy = Axis(GamepadAxis(d, 7));
                if (std::sqrt(vx * vx + vy * vy) > deadZone)
                {
                    schemes[(size_t)player] = CONTROL_SCHEME_GAMEPAD;
                    gamepads[(size_t)player] = d;
                    *valid = true;
                    *x = vx;
                    *y = vy;
                    return;
                }
                float mx = 0, my = 0;
                // This call can itself change the scheme and the recorded pad. When its result is
                // used, valid stays false although x and y are filled, so callers can tell a
                // borrowed walking direction from real aiming.
                GetMoveDirection(player, &mx, &my);
                if (std::sqrt(mx * mx + my * my) > deadZone)
                {
                    // Aiming follows the walk; the remaining sources are not asked.
                    *x = mx;
                    *y = my;
                    return;
                }
            }
            // Reached while AIM is pressed, or when neither the pad nor walking got past the dead
            // zone.
            float vx = 0, vy = 0;
            touch.GetStickVector("AIM", &vx, &vy);
            if (std::sqrt(vx * vx + vy * vy) > 1e-6f)
            {
                schemes[(size_t)player] = CONTROL_SCHEME_TOUCH;
                *valid = true;
                *x = vx;
                *y = vy;
                return;
            }
        }
        else if (source.kind == 1)
        {
            float vx = Axis(GamepadAxis(source.device, 6));
            float vy = Axis(GamepadAxis(source.device, 7));
            if (std::sqrt(vx * vx + vy * vy) > deadZone)
            {
                schemes[(size_t)player] = CONTROL_SCHEME_GAMEPAD;
                gamepads[(size_t)player] = source.device;
                *valid = true;
                *x = vx;
                *y = vy;
                return;
            }
        }
    }
}

void InputManager::GetMouseAimPoint(int player, bool* valid, float* x, float* y)
{
    *valid = false;
    *x = 0;
    *y = 0;
    if (!ValidPlayer(player))
    {
        return;
    }
    float cx = Axis(CV_INPUT_MOUSE_X);
    float cy = Axis(CV_INPUT_MOUSE_Y);
    for (const InputSource& source : sources[(size_t)player])
    {
        if (source.kind != 0)
        {
            continue;
        }
        float dx = cx - lastCursorX;
        float dy = cy - lastCursorY;
        // The distance is measured from the last accepted position, which moves only inside this
        // branch, so slow motion adds up: at 2 units per call in one direction, the third call
        // reaches 6 and the mouse takes over. That position is shared by all players.
        if (std::sqrt(dx * dx + dy * dy) > 5.0f || schemes[(size_t)player] == CONTROL_SCHEME_UNDECIDED)
        {
            lastCursorX = cx;
            lastCursorY = cy;
            schemes[(size_t)player] = CONTROL_SCHEME_WASDMOUSE;
        }
    }
    // The scheme may already be the mouse one, for instance because KeyboardMove set it, and then
    // the cursor is reported without having moved.
    if (schemes[(size_t)player] == CONTROL_SCHEME_WASDMOUSE)
    {
        *valid = true;
        *x = cx;
        *y = cy;
    }
}

int InputManager::SourceDevice(int player, int kind, bool* found) const
{
    *found = false;
    int device = 0;
    if (ValidPlayer(player))
    {
        // There is no early exit, so the last source of the kind wins; after ResetPlayerSources
        // that is the highest pad number. The found flag tells device 0 apart from having no such
        // source.
        for (const InputSource& source : sources[(size_t)player])
        {
            if (source.kind == kind)
            {
                *found = true;
                device = source.device;
            }
        }
    }
    return device;
}

const std::vector<int>& InputManager::GetBindings(int action, int kind, int device) const
{
    // All three indexes are checked here, so callers may pass unchecked numbers. The returned list
    // is the live one and changes with the next rebind or load.
    if (action < 0 || action >= INPUT_ACTION_COUNT || kind < 0 || kind >= kInputKindCount || device < 0 ||
        device >= kInputDeviceCount)
    {
        return kNoCodes;
    }
    return bindings[action][kind][device];
}

bool InputManager::IsKeyboardCodeBound(int code) const
{
    for (int action = 0; action < INPUT_ACTION_COUNT; ++action)
    {
        // All device lists are searched because BindKeyToAction writes a keyboard code into each
        // of them, not just into device 0.
        for (int device = 0; device < kInputDeviceCount; ++device)
        {
            for (int bound : bindings[action][CONTROL_SCHEME_WASDMOUSE][device])
            {
                if (bound == code)
                {
                    return true;
                }
            }
        }
    }
    return false;
}

std::vector<int>& InputManager::List(int action, int kind, int device)
{
    // Unlike GetBindings this does no range check, so the indexes must already be valid.
    return bindings[action][kind][device];
}

int InputManager::GetFirstBinding(int player, int kind, int action) const
{
    bool found = false;
    int device = SourceDevice(player, kind, &found);
    if (!found)
    {
        return 0;
    }
    return GetBinding(action, kind, device);
}

int InputManager::GetBinding(int action, int kind, int device) const
{
    const std::vector<int>& list = GetBindings(action, kind, device);
    // The first code in the list is the one that prompts show; 0 means none is bound.
    return list.empty() ? 0 : list[0];
}

const String& InputManager::GetKeyImage(int code) const
{
    static const String none;
    // An empty string comes back both for a code out of range and for one without a picture.
    return code >= 0 && code < 256 ? keyImages[code] : none;
}

String InputManager::GetActionPrompt(int player, int action) const
{
    int scheme = GetPlayerScheme(player);
    // Schemes and kinds share their numbering, so the scheme picks the binding list directly. A
    // scheme outside the kinds gives code 0, and the generic pictures below step in.
    int code = scheme >= 0 && scheme < kInputKindCount ? GetFirstBinding(player, scheme, action) : 0;
    char text[256];
    if (scheme == CONTROL_SCHEME_TOUCH)
    {
        // The touch controls have fixed pictures, so the bound code is not used. Fire shares the
        // aim stick's picture with aim, and melee shares the move stick's.
        switch (action)
        {
        case 0:
        case 15:
            return String("|img scale=0.75 src='ui/gfx/virtual-gamepad-dot-aim.png'|");
        case 1:
            return String("|img scale=0.5 src='controller-art/touch/button-ability.png'|");
        case 2:
            return String("|img scale=0.5 src='controller-art/touch/button-lock.png'|");
        case 3:
            return String("|img scale=0.5 src='controller-art/touch/button-levelup.png'|");
        case 4:
            return String("|img scale=0.5 src='controller-art/touch/button-use.png'|");
        case 5:
        case 14:
            return String("|img scale=0.75 src='ui/gfx/virtual-gamepad-dot-move.png'|");
        default:
            return String();
        }
    }
    if (scheme == CONTROL_SCHEME_WASDMOUSE)
    {
        if (code >= 0 && code <= 255 && !keyImages[code].IsEmpty())
        {
            snprintf(text, sizeof(text), "|img src='%s'|", keyImages[code].CStr());
            return String(text);
        }
        if (code == 511)
        {
            return String(kMouseRight);
        }
        if (code == 510)
        {
            return String(kMouseLeft);
        }
        // Aim and move have no default codes, so they normally arrive here with code 0 and get a
        // picture of the whole mouse or of the WASD block.
        if (action == INPUT_ACTION_AIM)
        {
            return String("|img scale=0.5 src='controller-art/wasdmouse/mouse.png'|");
        }
        if (action == INPUT_ACTION_MOVE)
        {
            return String("|img scale=0.5 src='controller-art/wasdmouse/button-wasd.png'|");
        }
    }
    else
    {
        // Also serves schemes that are neither touch nor mouse. Normalizing lets all pads share
        // one set of pictures: base + 64 + 26 is looked up as base + 26.
        if (const char* name = GamepadImageName(NormalizeGamepadCode(code)))
        {
            return GamepadImage(name);
        }
        if (action == INPUT_ACTION_AIM)
        {
            return GamepadImage("right-stick");
        }
        if (action == INPUT_ACTION_MOVE)
        {
            return GamepadImage("left-stick");
        }
    }
    // Last resort: the key's own prompt between two colour marks, the second of which sets the
    // text back to white.
    snprintf(text, sizeof(text), "|#ffff00|%s|#ffffff|", GetKeyPrompt(code).CStr());
    return String(text);
}

String InputManager::GetKeyPrompt(int code) const
{
    char text[160];
    // Only these keys appear as pictures here, and the constructor gives each of them one. Others
    // that have a picture, such as 13 for Enter, are written out by name.
    bool keyImage = code == 9 || code == 16 || code == 17 || code == 32 || code == 35 ||
                    (code >= 37 && code <= 40) || code == 46 || (code >= 48 && code <= 57) ||
                    (code >= 65 && code <= 90);
    if (keyImage)
    {
        snprintf(text, sizeof(text), "|img src='%s'|", keyImages[code].CStr());
        return String(text);
    }
    if (code == 18)
    {
        return String("|img src='controller-art/wasdmouse/button-ALT.png'|");
    }
    if (code == 510)
    {
        return String(kMouseLeft);
    }
    if (code == 511)
    {
        return String(kMouseRight);
    }
    // Each code let through here has a name in GamepadImageName, so null cannot reach
    // GamepadImage. The stick codes 822 and 823 are left out because they get separate "press"
    // pictures below.
    if (code == 801 || code == 802 || (code >= 810 && code <= 813) || (code >= 824 && code <= 829))
    {
        return GamepadImage(GamepadImageName(code));
    }
    switch (code)
    {
    case 820:
        return GamepadImage("button-start");
    case 821:
        return GamepadImage("button-back");
    case 822:
        return GamepadImage("left-stick-press");
    case 823:
        return GamepadImage("right-stick-press");
    default:
        break;
    }
    static const char* const kMouseNames[] = {"MOUSE_MIDDLE", "MOUSE_3", "MOUSE_4",
                                              "MOUSE_5",      "MOUSE_6", "MOUSE_7"};
    const char* name = code >= 512 && code <= 517 ? kMouseNames[code - 512] : KeyCodeToName(code);
    // Must come before the string tests below, which cannot take a null name.
    if (name == nullptr)
    {
        name = "UNKNOWN";
    }
    // Cuts the first ten characters, and the length test keeps the pointer inside the string. A
    // name such as GAMEPAD_1_BUTTON_LEFT_SHOULDER becomes BUTTON_LEFT_SHOULDER, then loses BUTTON_
    // as well and ends up as "LEFT SHOULDER".
    if (strncmp(name, "GAMEPAD", 7) == 0 && strlen(name) >= 10)
    {
        name += 10;
        size_t n = strlen(name);
        auto endsWith = [&](const char* tail)
        {
            size_t t = strlen(tail);
            return n >= t && strcmp(name + n - t, tail) == 0;
        };
        if (strncmp(name, "BUTTON_", 7) == 0 && (endsWith("THUMB") || endsWith("SHOULDER")))
        {
            name += 7;
        }
    }
    // The underscores are replaced in a copy, since the name may point to constant text.
    snprintf(text, sizeof(text), "%s", name);
    for (char* c = text; *c != '\0'; ++c)
    {
        if (*c == '_')
        {
            *c = ' ';
        }
    }
    return String(text);
}

bool InputManager::IsGamepadCode(int code)
{
    return code >= kGamepadCodeBase && code <= kGamepadCodeEnd;
}

int InputManager::NormalizeGamepadCode(int code)
{
    // Keyboard, mouse and first-pad codes come back unchanged; base + 91 becomes base + 27.
    if (code < kGamepadCodeBase + 64 || code >= kGamepadCodeEnd)
    {
        return code;
    }
    return kGamepadCodeBase + (code - kGamepadCodeBase) % 64;
}

// --- settings -----------------------------------------------------------------------------------------

void InputManager::ClearBindings()
{
    for (auto& action : bindings)
    {
        for (auto& kind : action)
        {
            for (auto& list : kind)
            {
                list.clear();
            }
        }
    }
}

void InputManager::LoadSettings()
{
    gamepadVibration = GameOptions::GamepadVibration();
    if (gamepadVibration)
    {
        GameOptions::SetGamepadVibration(true);
    }
    const char* dead = Options_GetProfileValue("KEYS", "deadzone", "value");
    // The default stands in only for a missing value. Text that is not a number reads as 0, which
    // means no dead zone at all.
    deadZone = dead != nullptr ? (float)atof(dead) : 0.33f;
    const char* scale = Options_GetProfileValue("KEYS", "button_scale", "value");
    buttonScale = scale != nullptr ? (float)atof(scale) : 1.0f;
    for (int action = 0; action < INPUT_ACTION_COUNT; ++action)
    {
        for (int kind = 0; kind < kInputKindCount; ++kind)
        {
            // One required action without a code sends all actions back to their defaults,
            // including those already loaded. A profile with no stored bindings ends up here too.
            if (!LoadBindings(action, kind))
            {
                ResetBindingsToDefaults();
                return;
            }
        }
    }
}

bool InputManager::LoadBindings(int action, int kind)
{
    const char* value = Options_GetProfileValue("KEYS", InputActionNames[action], InputSchemeNames[kind]);
    // The keyboard fills one device. For pads the same stored text is read again for each pad and
    // shifted to its block, so "27,28" becomes base + 91 and base + 92 on pad 1.
    int devices = kind == 0 ? 1 : kInputDeviceCount;
    for (int device = 0; device < devices; ++device)
    {
        std::vector<int>& list = List(action, kind, device);
        list.clear();
        const char* p = value;
        while (p != nullptr && *p != '\0')
        {
            const char* comma = strchr(p, ',');
            size_t length = comma != nullptr ? (size_t)(comma - p) : strlen(p);
            long long v = 0;
            // A longer piece does not fit the buffer; it keeps the value 0 and is dropped below.
            if (length <= 511)
            {
                char piece[512];
                memcpy(piece, p, length);
                piece[length] = '\0';
                // Empty or non-numeric pieces give 0, and numbers too large for the type are
                // clamped to its limits, which the range test then rejects.
                v = strtoll(piece, nullptr, 10);
            }
            // Numbers beyond any input index are no codes; dropping them before the pad offset keeps the sum
            // from overflowing.
            if (v <= -1000000 || v >= 1000000)
            {
                v = 0;
            }
            if (kind == 1 && v != 0)
            {
                v += kGamepadCodeBase + 64 * device;
            }
            if (v != 0 && v > -1000000 && v < 1000000)
            {
                list.push_back((int)v);
            }
            p = comma != nullptr ? comma + 1 : nullptr;
        }
        // These may stay empty without failing the load: the pad's four directions, since walking
        // reads the stick; move and aim, which have no default code; and everything for touch.
        bool optional = (kind == 1 && action >= INPUT_ACTION_UP && action <= INPUT_ACTION_RIGHT) ||
                        action == INPUT_ACTION_MOVE || action == INPUT_ACTION_AIM || kind == 2;
        if (!optional && list.empty())
        {
            return false;
        }
    }
    return true;
}

bool InputManager::SaveSettings()
{
    char text[64];
    snprintf(text, sizeof(text), "%.5f", deadZone);
    Options_SetProfileValue("KEYS", "deadzone", "value", text);
    snprintf(text, sizeof(text), "%.5f", buttonScale);
    Options_SetProfileValue("KEYS", "button_scale", "value", text);
    // The checks run before any binding is written, so a false result leaves the stored bindings
    // as they were. The dead zone and button scale have been handed over by then.
    for (int action : keyboardRebindable)
    {
        if (bindings[action][0][0].empty())
        {
            return false;
        }
    }
    for (int action : gamepadRebindable)
    {
        if (bindings[action][1][0].empty())
        {
            return false;
        }
    }
    for (int action = 0; action < INPUT_ACTION_COUNT; ++action)
    {
        if (CV_HookSet(s_hooks.removeProfileNode, "InputHooks.removeProfileNode"))
        {
            // Has to come before the writes below: kinds with an empty list are skipped there, and
            // without the removal their old value would stay stored.
            s_hooks.removeProfileNode("KEYS", InputActionNames[action]);
        }
        for (int kind = 0; kind < kInputKindCount; ++kind)
        {
            // Device 0 stands for all pads, because loading, defaults and rebinding give each pad
            // the same controls, 64 codes apart.
            const std::vector<int>& list = bindings[action][kind][0];
            if (list.empty())
            {
                continue;
            }
            std::string joined;
            for (size_t i = 0; i < list.size(); ++i)
            {
                // Pad codes are stored relative to the base because LoadBindings adds it again.
                // Two codes for reload come out as "27,28".
                snprintf(text, sizeof(text), i == 0 ? "%d" : ",%d",
                         IsGamepadCode(list[i]) ? list[i] - kGamepadCodeBase : list[i]);
                joined += text;
            }
            Options_SetProfileValue("KEYS", InputActionNames[action], InputSchemeNames[kind], joined.c_str());
        }
    }
    return true;
}

void InputManager::ResetBindingsToDefaults()
{
    for (int action = 0; action < INPUT_ACTION_COUNT; ++action)
    {
        SetDefaultBindings(action);
    }
}

void InputManager::SetDefaultBindings(int action)
{
    // Indexed by action; 0 means no default and leaves the current list untouched. Letters equal
    // their key codes, so 'R' is 82. Actions may share a key, as reload and show_info do here.
    static const int kKeyboard[INPUT_ACTION_COUNT] = {510, 511, 'R', 9,  'E', 32,  'W', 'S',
                                                      'A', 'D', 27,  32, 27,  'R', 0,   0};
    // Control numbers within a pad's block, up to two for each action. A 0 in first place means
    // the action has no pad default.
    static const int kGamepad[INPUT_ACTION_COUNT][2] = {{2, 0},  {1, 0},  {27, 28}, {29, 0}, {26, 0}, {24, 0},
                                                        {0, 0},  {0, 0},  {0, 0},   {0, 0},  {27, 0}, {26, 0},
                                                        {20, 0}, {28, 0}, {0, 0},   {0, 0}};
    if (action < 0 || action >= INPUT_ACTION_COUNT)
    {
        return;
    }
    if (kKeyboard[action] != 0)
    {
        bindings[action][0][0] = {kKeyboard[action]};
    }
    if (kGamepad[action][0] != 0)
    {
        for (int pad = 0; pad < kInputDeviceCount; ++pad)
        {
            std::vector<int>& list = bindings[action][1][pad];
            list.clear();
            for (int control : kGamepad[action])
            {
                if (control != 0)
                {
                    list.push_back(GamepadAxis(pad, control));
                }
            }
        }
    }
}

bool InputManager::BindKeyToAction(int kind, int action, int code)
{
    if (kind < 0 || kind >= kInputKindCount || action < 0 || action >= INPUT_ACTION_COUNT)
    {
        return false;
    }
    // Brings the code to the first pad's block, so that pressing a button on any pad binds it on
    // all of them.
    int c0 = NormalizeGamepadCode(code);
    bool gamepad = IsGamepadCode(c0);
    for (int a = 0; a < INPUT_ACTION_COUNT; ++a)
    {
        // For keyboard and pads, only rebindable actions lose the code. Binding Space (32) to fire
        // takes it from melee but leaves it with accept; if melee had no other key, SaveSettings
        // then returns false until it gets one.
        bool rebindable = kind == 2 || (kind == 0 && Contains(keyboardRebindable, a)) ||
                          (kind == 1 && Contains(gamepadRebindable, a));
        if (!rebindable)
        {
            continue;
        }
        for (int device = 0; device < kInputDeviceCount; ++device)
        {
            RemoveCode(bindings[a][kind][device], gamepad ? c0 + 64 * device : c0);
        }
    }
    for (int device = 0; device < kInputDeviceCount; ++device)
    {
        // Replaces the whole list, so a second code the action had is gone. The removal above has
        // to come first, or it would strip the new binding again.
        bindings[action][kind][device] = {gamepad ? c0 + 64 * device : code};
    }
    return true;
}

void InputManager::SetButtonScale(float value)
{
    buttonScale = value;
    GetVirtualControls().SetButtonScale(value);
}

void InputManager::SetGamepadVibration(bool on)
{
    // The field is what UpdateVibration reads and the option is what LoadSettings reads back, so
    // both are set together.
    gamepadVibration = on;
    GameOptions::SetGamepadVibration(on);
}

bool InputManager::GetLockCursorToWindow() const
{
    return GameOptions::LockCursorToWindow();
}

void InputManager::SetLockCursorToWindow(bool on)
{
    GameOptions::SetLockCursorToWindow(on);
}

// --- vibration ----------------------------------------------------------------------------------------

void InputManager::Vibrate(int player, int motor, float strength, float duration)
{
    // Runs ahead of the player checks, so motor 0 reaches the extension whatever the player's
    // state or scheme.
    if (motor == 0)
    {
        if (s_hooks.callExtension != nullptr)
        {
            s_hooks.callExtension("IPHONE_Vibration", "");
        }
        else
        {
            CV_Core_CallExtension("IPHONE_Vibration", "");
        }
    }
    // Player 4 means all of players 0 to 3. The nested calls pass those numbers, so they cannot
    // come back into this branch.
    if (player == 4)
    {
        for (int p = 0; p < 4; ++p)
        {
            if (PlayerAlive(p))
            {
                Vibrate(p, motor, strength, duration);
            }
        }
        return;
    }
    if (!ValidPlayer(player) || !PlayerAlive(player))
    {
        return;
    }
    int scheme = schemes[(size_t)player];
    if (scheme != CONTROL_SCHEME_GAMEPAD && scheme != CONTROL_SCHEME_TOUCH)
    {
        return;
    }
    VibrationRecord record;
    // The pad is fixed now: if the player picks up another one later, this record still runs on
    // the old one. It can be -1, for example with touch alone, and the record then simply runs
    // out.
    record.pad = GetPlayerGamepadIndex(player);
    record.duration = duration;
    record.strength = strength;
    record.motor = motor;
    vibrations.push_back(record);
}

void InputManager::UpdateVibration(float dt)
{
    for (size_t i = 0; i < vibrations.size();)
    {
        VibrationRecord& record = vibrations[i];
        record.elapsed += dt;
        // A record without a usable pad or motor is still timed and removed, but its axis number
        // must not be used.
        bool hasPad =
            record.pad >= 0 && record.pad < kInputDeviceCount && (record.motor == 0 || record.motor == 1);
        // The motors sit at controls 40 and 41 of each block: motor 1 on pad 1 is base + 105.
        int axis = kGamepadCodeBase + 64 * record.pad + 40 + record.motor;
        if (record.elapsed <= record.duration)
        {
            if (hasPad)
            {
                // A zero duration counts as finished, which avoids dividing by zero.
                float t = record.duration > 0 ? record.elapsed / record.duration : 1.0f;
                t = t < 0 ? 0 : (t > 1 ? 1 : t);
                // Half a sine wave, so the strength swells and fades: at a quarter of the duration
                // it is about 0.71, and a strength of 0.8 gives about 0.57.
                float envelope = std::sin(t * 3.14159265f);
                float value = 0;
                // With vibration switched off, 0 is written to the motor while the records keep
                // ageing, so old ones do not start up when it is switched on again.
                if (gamepadVibration)
                {
                    // Keeps the stronger of this record and what the axis already holds, so a weak
                    // record does not damp a strong one on the same motor.
                    value = std::fmax(envelope * record.strength, CV_Core_GetAxisValue(axis));
                    value = value < 0 ? 0 : (value > 1 ? 1 : value);
                }
                CV_Core_SetAxisValue(axis, value);
            }
            ++i;
            continue;
        }
        if (hasPad)
        {
            // Without this the motor would be left at the last value written to it.
            CV_Core_SetAxisValue(axis, 0);
        }
        // The record reference is dead after this. The index stays put, since the next record has
        // moved into this slot.
        vibrations.erase(vibrations.begin() + (long)i);
    }
}
