/*
 * Runs the game without a person at the controls. AIPlayerManager is the single shared entry: its
 * Update passes each frame to one active AIPlayer, which either plays the level or, on a menu,
 * waits until the top screen is at rest and then clicks a component or, failing that, sends a key.
 * What to click comes first from the player's ChooseComponent, then from the manager's navigation
 * and forward rules. Initialize loads those rules and the on/off state, while Start picks the
 * profile slot to play on. The aip helpers reach the engine table and fall back to neutral results
 * where an entry is missing.
 */
#include "editors/diagnostics/AIPlayer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AIPlayerSupport.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/FeatureManager.h"
#include "cv/File.h"
#include "cv/Input.h"
#include "cv/String.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UISet.h"

namespace
{
int (*s_random)() = nullptr;

constexpr int kKeyA = 65;
constexpr int kKeyControl = 17;

// The mark of the player's own profile.
constexpr const char* kAIProfileArray = "AI_PLAYER";
constexpr const char* kAIProfileNode = "is_ai_player_profile";

// A screen at rest: fully faded in, or fully faded out while it leaves.
bool IsAtRest(const Screen* screen)
{
    return screen->leaving ? screen->alpha <= 0.0f : screen->alpha >= 1.0f;
}

// "probability" of a rule node: 100 when absent.
int Probability(const DMNode* node)
{
    // A text that does not begin with a number gives 0 through atoi, and a rule with 0 never
    // fires.
    const char* text = node->GetValue("probability");
    return text != nullptr ? atoi(text) : 100;
}

bool Fires(int probability)
{
    // The draw lies between 0 and 100 and must be below the probability: 30 fires for draws 0 to
    // 29, and 0 for none.
    return AIPlayer_Random() % 101 < probability;
}
} // namespace

AIPlayerServices& AIPlayer_Services()
{
    static AIPlayerServices services;
    return services;
}

namespace aip
{
cv_api_t* Api()
{
    return Framework_GetEngineApi();
}

bool FeatureExists(const char* word)
{
    AIPlayerServices& services = AIPlayer_Services();
    // An installed service takes precedence over the feature manager, so a host can answer feature
    // questions itself.
    return services.productFeatureExists != nullptr ? services.productFeatureExists(word)
                                                    : GetFeatureManager().ProductFeatureExists(word);
}

uint32_t GetKey(int index)
{
    cv_api_t* api = Api();
    return api != nullptr && api->GetKeyState != nullptr ? api->GetKeyState(index) : 0;
}

void SetKey(int index, uint32_t state)
{
    cv_api_t* api = Api();
    // The guard also stops negative indices. Callers may therefore pass the result of a failed key
    // lookup or loop from 0 without testing first.
    if (index > 0 && api != nullptr && api->SetKeyState != nullptr)
    {
        api->SetKeyState(index, state);
    }
}

float GetAxis(int index)
{
    cv_api_t* api = Api();
    return api != nullptr && api->GetAxisValue != nullptr ? api->GetAxisValue(index) : 0.0f;
}

void SetAxis(int index, float value)
{
    cv_api_t* api = Api();
    if (index > 0 && api != nullptr && api->SetAxisValue != nullptr)
    {
        api->SetAxisValue(index, value);
    }
}

void InitEvent(cv_event_t* event, uint32_t type)
{
    cv_api_t* api = Api();
    if (api != nullptr && api->InitInputEvent != nullptr)
    {
        api->InitInputEvent(event, type);
    }
    else
    {
        // Clearing comes before setting the type, which it would otherwise wipe. Attributes the
        // caller does not set then read as zero.
        memset(event, 0, sizeof(*event));
        event->type = type;
    }
}

void DeveloperPrint(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut off, and the buffer stays terminated.
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    cv_api_t* api = Api();
    if (api != nullptr && api->DeveloperPrint != nullptr)
    {
        // The finished text goes in as an argument, not as the format, so a percent sign inside it
        // is not interpreted a second time.
        api->DeveloperPrint("%s", text);
    }
}

int64_t EpochSeconds()
{
    cv_api_t* api = Api();
    return api != nullptr && api->GetTimeSecondsElapsedSinceEpoch != nullptr
               ? api->GetTimeSecondsElapsedSinceEpoch()
               : 0;
}
} // namespace aip

void AIPlayer_SetRandom(int (*random)())
{
    s_random = random;
}

int AIPlayer_Random()
{
    return s_random != nullptr ? s_random() : rand();
}

float AIPlayer_Draw()
{
    // The random source has to span 0 to 2147483647 for the draws to fill 0 to 1; 1073741824, for
    // example, gives 0.5. The top value gives exactly 1, so comparisons must allow for both ends.
    return (float)AIPlayer_Random() / 2147483647.0f;
}

// ---------------------------------------------------------------------------------------------------------

const char* AIPlayer::ChooseComponent(Screen* screen)
{
    (void)screen;
    // The fallback for players without their own choice. If the screen has no such component,
    // Update turns to the rules.
    return "Ok";
}

// The order matters: OnUpdate sees each frame first, in a level and on menus alike. A level then
// takes the whole frame, a busy player controls the screen without any waiting, and only then does
// the timed menu step get its turn.
void AIPlayer::Update(float dt)
{
    OnUpdate(dt);
    actionTimer += dt;
    ScreenManager& manager = GetScreenManager();
    if (IsInGame())
    {
        // A handled gameplay frame keeps the timer at zero, so the wait on the next menu counts
        // from the end of the level.
        if (UpdateGameplay(dt))
        {
            actionTimer = 0.0f;
        }
        return;
    }
    Screen* top = manager.PeekScreen(0);
    if (IsBusy())
    {
        // The top screen has not been tested yet at this point, so an override of ControlScreen
        // must accept null.
        ControlScreen(top, dt);
        return;
    }
    // The timer keeps running during a fade. If the wait has passed by the time the screen comes
    // to rest, the action follows at once.
    if (actionTimer <= screenWait || top == nullptr || !IsAtRest(top))
    {
        return;
    }
    const char* name = ChooseComponent(top);
    // Only existence is tested here. A component that exists but is hidden keeps its name, fails
    // in ClickComponent and leads to PressKey rather than to a forward rule.
    if (name == nullptr || top->GetComp(name) == nullptr)
    {
        name = AIPlayerManager::Get().PickRule(top, "forward");
    }
    if (!ClickComponent(top, name))
    {
        // PressKey leaves the timer alone, so a screen that cannot be clicked is tried again on
        // the next update, without a new wait.
        PressKey(top);
    }
}

bool AIPlayer::ClickComponent(Screen* screen, const char* name)
{
    UIComp* comp = name != nullptr ? screen->GetComp(name) : nullptr;
    if (comp == nullptr || !comp->IsVisible() || !comp->IsInsideVisibleArea())
    {
        return false;
    }
    ScreenManager& manager = GetScreenManager();
    UIPoint topLeft = comp->GetTopLeft();
    // Fractions of the component's size. One point strictly inside the screen area is enough: a
    // component at x -30 with width 100 probes x at -5, 45 and 20, so on a screen starting at 0
    // the first misses and the second can hit.
    static const float kProbes[3][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.5f, 0.75f}};
    float left = manager.offsetX;
    float top = manager.offsetY;
    float right = left + (float)manager.width;
    float bottom = top + (float)manager.height;
    bool inside = false;
    for (const auto& probe : kProbes)
    {
        float x = topLeft.x + comp->width * probe[0];
        float y = topLeft.y + comp->height * probe[1];
        if (left < x && x < right && top < y && y < bottom)
        {
            inside = true;
            break;
        }
    }
    if (!inside)
    {
        return false;
    }
    // The component's name outlives the click only while the component does; keep a copy for the print.
    String clicked(comp->name);
    // Worked out before the click, because the click may destroy the component; nothing after it
    // reads comp.
    float cx = topLeft.x + comp->width * 0.5f;
    float cy = topLeft.y + comp->height * 0.5f;
    manager.ClickComponent(comp, screen->uiSet);
    // The cursor goes where the player clicked.
    cv_event_t move;
    aip::InitEvent(&move, CV_EVENT_POINTER_MOVED);
    CV_EventSet<int8_t>(&move, CV_EVENT_AT_POINTER_INDEX, 0);
    CV_EventSet<int32_t>(&move, CV_EVENT_AT_POINTER_X, (int32_t)cx);
    CV_EventSet<int32_t>(&move, CV_EVENT_AT_POINTER_Y, (int32_t)cy);
    CV_EventSet<uint16_t>(&move, CV_EVENT_AT_POINTER_BUTTON, (uint16_t)CVI_KeyCodeFromName("MOUSE_BUTTON_0"));
    // The axes are written as well as the event sent, since DrawCursor reads the position back
    // from them.
    aip::SetAxis(CV_INPUT_MOUSE_X, cx);
    aip::SetAxis(CV_INPUT_MOUSE_Y, cy);
    manager.HandleInputEvent(&move);
    actionTimer = 0.0f;
    // Printing name instead would be wrong: PickRule may have returned the text of the component's
    // own name, which can go away with the component.
    aip::DeveloperPrint("AI clicked %s", clicked.CStr());
    return true;
}

void AIPlayer::PressKey(Screen* screen)
{
    AIPlayerServices& services = AIPlayer_Services();
    const char* controls = services.primaryControllerInterface != nullptr
                               ? services.primaryControllerInterface()
                               : GetFeatureManager().GetPrimaryControllerInterface();
    // The controller interface selects the rule attribute: an interface called "pad" would look up
    // "press_button_pad" on the screen's navigation rule.
    String key = String::Format("press_button_%s", controls != nullptr ? controls : "");
    const char* keyName = AIPlayerManager::Get().PickRule(screen, key.CStr());
    int index = CVI_KeyCodeFromName(keyName);
    // When no navigation rule fires, PickRule can answer with a component's name from the forward
    // rules, which is not meant as a key. An index below 1 ends the attempt.
    if (index < 1)
    {
        return;
    }
    ScreenManager& manager = GetScreenManager();
    cv_event_t event;
    aip::InitEvent(&event, CV_EVENT_KEY_DOWN);
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, index);
    // Each event is handled before its key state is written: a handler of the press still reads
    // the old state, a handler of the release reads 1. Both happen in one call, so the key is
    // never left held.
    manager.HandleInputEvent(&event);
    aip::SetKey(index, 1);
    aip::InitEvent(&event, CV_EVENT_KEY_UP);
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, index);
    manager.HandleInputEvent(&event);
    aip::SetKey(index, 0);
}

// ---------------------------------------------------------------------------------------------------------

AIPlayerManager& AIPlayerManager::Get()
{
    static AIPlayerManager manager;
    return manager;
}

AIPlayerManager::~AIPlayerManager()
{
    // Only the player made in Update is deleted. Those handed in through AddPlayer belong to their
    // makers.
    delete ownPlayer;
    players.Free();
}

void AIPlayerManager::Clear()
{
    players.Free();
    enabled = false;
    navigationRules = nullptr;
    forwardRules = nullptr;
    // This may point at ownPlayer, which is deleted next, so it must not survive. Players and
    // rules have to be supplied again after Clear.
    activePlayer = nullptr;
    delete ownPlayer;
    ownPlayer = nullptr;
}

void AIPlayerManager::Initialize()
{
    enabled = aip::FeatureExists("AUTO_TESTING_MODE");
    if (CV_File_FileExists("ai-player.xml"))
    {
        DataManager* data = DataManager::GetFrameworkInstance();
        SetRules(data->GetArray("ai-player.xml", "navigation"), data->GetArray("ai-player.xml", "forward"));
    }
}

void AIPlayerManager::SetRules(DMArray* navigation, DMArray* forward)
{
    // The arrays are kept by pointer, not copied, and must live as long as the rules are in use.
    // Either may be null, which PickRule treats as an empty list.
    navigationRules = navigation;
    forwardRules = forward;
    for (int i = 0; navigation != nullptr && i < navigation->GetNumberOfNodes(); ++i)
    {
        const DMNode* node = navigation->GetNodeByIndex(i);
        const char* screen = node->GetId();
        // A rule for a screen the game does not have never fires; say so once, here.
        if (screen == nullptr || Screen::FindScreen(screen) == nullptr)
        {
            CV_Core_Log(CV_LOG_WARNING, "ai-player.xml: navigation rule for unknown screen '%s'.",
                        screen != nullptr ? screen : "");
        }
    }
}

// Settles which profile slot the automatic player uses and which one is handed over as the
// person's slot, then starts the player and saves. With a person's profile in slot 0, slots 1 and
// 2 empty and a marked one in slot 3, the result is own 3 and player 0.
void AIPlayerManager::Start()
{
    ProfileManager& profiles = ProfileManager::Get();
    auto isOwn = [](const Profile* profile)
    { return profile != nullptr && profile->HasNode(kAIProfileArray, kAIProfileNode); };
    // The player's own profile stays the one the next ordinary start takes.
    int playerSlot = -1;
    for (int slot = 0; slot < 4 && playerSlot < 0; ++slot)
    {
        Profile* profile = profiles.GetProfile(slot);
        playerSlot = profile != nullptr && !isOwn(profile) ? slot : -1;
    }
    // An active profile of a person beats the first one found: with such profiles in slots 0 and 2
    // and slot 2 active, slot 2 is kept. If there is none at all, the value stays -1.
    if (Profile* active = profiles.GetActiveProfile(); active != nullptr && !isOwn(active))
    {
        playerSlot = active->GetSlot();
    }
    if (isOwn(profiles.GetActiveProfile()))
    {
        profiles.SetAutomaticPlayerProfile(profiles.GetActiveProfile()->GetSlot(), playerSlot);
    }
    else
    {
        // The player's own profile is marked; a player's profile is never played on, nor made active on the
        // way.
        int own = -1;
        for (int slot = 0; slot < 4 && own < 0; ++slot)
        {
            own = isOwn(profiles.GetProfile(slot)) ? slot : -1;
        }
        // Searches from the last slot down, so the low slots stay free longest. A failed creation
        // moves on to the next empty slot.
        for (int slot = 3; slot >= 0 && own < 0; --slot)
        {
            if (profiles.GetProfile(slot) == nullptr)
            {
                Profile* made = profiles.CreateProfile(slot);
                if (made != nullptr)
                {
                    made->SetTag(kAIProfileArray, kAIProfileNode);
                    own = slot;
                }
            }
        }
        if (own < 0)
        {
            CV_Core_Log(CV_LOG_WARNING,
                        "AI player: every profile slot holds a player's profile; not started.");
            enabled = false;
            return;
        }
        profiles.SetAutomaticPlayerProfile(own, playerSlot);
    }
    // Before the first enabled Update no player is active yet, so the first one added is started.
    // With an empty list nothing is started; the fallback player is only made later, in Update.
    AIPlayer* player = activePlayer != nullptr ? activePlayer : (players.Count() > 0 ? players[0] : nullptr);
    if (player != nullptr)
    {
        player->Start();
    }
    // Comes last so that a mark set above is saved too and the next start can find the profile
    // again.
    profiles.SaveAllProfiles();
}

// Null is ignored, duplicates are not. The first player added is the one Update will choose.
void AIPlayerManager::AddPlayer(AIPlayer* player)
{
    if (player != nullptr)
    {
        players.Add(player);
    }
}

void AIPlayerManager::Update(float dt)
{
    if (!enabled)
    {
        return;
    }
    // The choice is made once and holds until Clear; a player added later does not take over.
    if (activePlayer == nullptr)
    {
        if (players.Count() == 0)
        {
            ownPlayer = new AIPlayer();
            AddPlayer(ownPlayer);
        }
        activePlayer = players[0];
    }
    activePlayer->Update(dt);
}

void AIPlayerManager::DrawCursor()
{
    cv_api_t* api = aip::Api();
    cv_graphics_api_t* g = api != nullptr ? api->graphics : nullptr;
    if (activePlayer == nullptr || g == nullptr || g->DrawRect == nullptr)
    {
        return;
    }
    float x = aip::GetAxis(CV_INPUT_MOUSE_X);
    float y = aip::GetAxis(CV_INPUT_MOUSE_Y);
    float one = 1.0f, zero = 0.0f;
    if (g->SetAlpha != nullptr)
    {
        g->SetAlpha(&one);
    }
    if (g->SetColor != nullptr)
    {
        g->SetColor(&one, &zero, &one);
    }
    // Two bars crossing at the pointer. For a pointer at 100, 50 the upright one covers x 99 to
    // 102 and y 40 to 60, the flat one x 90 to 110 and y 49 to 52.
    float vx = x - 1.0f, vy = y - 10.0f, vw = 3.0f, vh = 20.0f;
    g->DrawRect(&vx, &vy, &vw, &vh);
    float hx = x - 10.0f, hy = y - 1.0f, hw = 20.0f, hh = 3.0f;
    g->DrawRect(&hx, &hy, &hw, &hh);
}

bool AIPlayerManager::HandleInputEvent(cv_event_t* event)
{
    if (event == nullptr || event->type != CV_EVENT_KEY_DOWN || !Framework_IsDeveloperMode())
    {
        return false;
    }
    int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
    // The second key must already be held when the first goes down; pressing them the other way
    // round does not toggle.
    bool chord = (key == kKeyA && aip::GetKey(kKeyControl) != 0) ||
                 (key == CV_INPUT_GAMEPAD_BACK && aip::GetKey(CV_INPUT_GAMEPAD_Y) != 0);
    if (!chord)
    {
        return false;
    }
    Toggle();
    return true;
}

void AIPlayerManager::SetEnabled(bool flag)
{
    // Safe to call every frame with the same value: the player's callback and the console line
    // come only on a change.
    if (flag != enabled)
    {
        Toggle();
    }
}

void AIPlayerManager::Toggle()
{
    enabled = !enabled;
    // Before the first enabled Update there is no active player, so the switch changes without a
    // callback.
    if (activePlayer != nullptr)
    {
        if (enabled)
        {
            activePlayer->OnEnabled();
        }
        else
        {
            activePlayer->OnDisabled();
        }
    }
    aip::DeveloperPrint("AI Player is now %s", enabled ? "ENABLED" : "DISABLED");
}

// Returns the value of the first navigation rule for this screen that has the key and fires,
// otherwise the name of the first forward component that is present and fires, otherwise null. The
// key plays no part in the forward pass. The text belongs to the rule or the component, so callers
// must not keep it.
const char* AIPlayerManager::PickRule(Screen* screen, const char* key)
{
    if (screen == nullptr || key == nullptr)
    {
        return nullptr;
    }
    const char* screenName = screen->GetName();
    for (int i = 0; navigationRules != nullptr && i < navigationRules->GetNumberOfNodes(); ++i)
    {
        const DMNode* node = navigationRules->GetNodeByIndex(i);
        if (node->GetId() == nullptr || strcmp(node->GetId(), screenName) != 0)
        {
            continue;
        }
        int probability = Probability(node);
        const char* value = node->GetValue(key);
        // Each rule with the key gets its own draw. With rules at 30 and 80 for one screen, a draw
        // of 12 takes the first; a draw of 70 passes it over, and a new draw decides the second.
        if (value != nullptr && Fires(probability))
        {
            return value;
        }
    }
    for (int i = 0; forwardRules != nullptr && i < forwardRules->GetNumberOfNodes(); ++i)
    {
        const DMNode* node = forwardRules->GetNodeByIndex(i);
        UIComp* comp = node->GetId() != nullptr ? screen->GetComp(node->GetId()) : nullptr;
        if (comp != nullptr && Fires(Probability(node)))
        {
            return comp->name.CStr();
        }
    }
    return nullptr;
}
