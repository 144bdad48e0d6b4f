// The automatic test player: every few seconds it looks at the top screen and clicks a component on it or
// presses a key, and while a level runs it hands the frame to the game's own player. The manager holds the
// registered players, the enabled flag and the navigation rules of "ai-player.xml"; it is driven by the
// screen manager's update, draw and input entry. Main thread only.
#pragma once

#include "cv/Array.h"

class DMArray;
class Screen;
struct cv_event_t;

// The base of a player; a game fills in the hooks. Acts only through a player's paths: component clicks,
// input events, key and axis states.
class AIPlayer
{
  public:
    AIPlayer() = default;
    AIPlayer(const AIPlayer&) = delete;
    AIPlayer& operator=(const AIPlayer&) = delete;
    virtual ~AIPlayer() = default;

    virtual const char* GetName() { return "Generic"; }
    // The manager starts the player.
    virtual void Start() {}
    // The player was switched off.
    virtual void OnDisabled() {}
    // The player was switched on (possibly in the middle of a level).
    virtual void OnEnabled() {}
    // True hands the frame to UpdateGameplay.
    virtual bool IsInGame() { return false; }
    // True hands the top screen to ControlScreen.
    virtual bool IsBusy() { return false; }
    virtual float GetDelayScale() { return 1.0f; }
    // The name of the component to press on the screen, or null.
    virtual const char* ChooseComponent(Screen* screen);
    virtual void GetGameplayTouch(float* x, float* y)
    {
        *x = 0.0f;
        *y = 0.0f;
    }
    // One gameplay step; true when the step was handled.
    virtual bool UpdateGameplay(float dt)
    {
        (void)dt;
        return false;
    }
    // The first step of every update.
    virtual void OnUpdate(float dt) { (void)dt; }
    virtual void ControlScreen(Screen* screen, float dt)
    {
        (void)screen;
        (void)dt;
    }

    // The base behaviour: the gameplay, a busy screen, or an action on the top screen once it is at rest.
    void Update(float dt);

    // Seconds since the last screen action; the time the top screen is left alone before the next one.
    float actionTimer = 0.0f;
    float screenWait = 3.0f;

  private:
    // Clicks the component where one of its probe points is visible; false when none is.
    bool ClickComponent(Screen* screen, const char* name);
    void PressKey(Screen* screen);
};

class AIPlayerManager
{
  public:
    static AIPlayerManager& Get();

    AIPlayerManager() = default;
    AIPlayerManager(const AIPlayerManager&) = delete;
    AIPlayerManager& operator=(const AIPlayerManager&) = delete;
    ~AIPlayerManager();

    // Start-up: the flag from AUTO_TESTING_MODE, the rules from "ai-player.xml" when the file exists.
    void Initialize();
    // Puts the player on its own profile, the first marked one, else a new marked profile in the highest free
    // slot, and starts the active (or first) player. With every slot held by a player's profile the player
    // stays off.
    void Start();
    // The manager does not own the player.
    void AddPlayer(AIPlayer* player);
    void Update(float dt);
    void DrawCursor();
    // The toggle chord (developer mode, key-down only); true when the event toggled the player.
    bool HandleInputEvent(cv_event_t* event);
    void SetEnabled(bool flag);
    bool IsEnabled() const { return enabled; }
    // The rule lookup: a navigation rule of the screen with a value under the key, else a forward rule
    // naming a component of the screen; null when none fires.
    const char* PickRule(Screen* screen, const char* key);
    // Takes the rules from the arrays of a loaded database (null: none); reports rules naming no screen.
    void SetRules(DMArray* navigation, DMArray* forward);

    // Back to the state of program start (tests); registered players are forgotten, not destroyed.
    void Clear();

    Array<AIPlayer*> players;
    bool enabled = false;
    DMArray* navigationRules = nullptr;
    DMArray* forwardRules = nullptr;
    AIPlayer* activePlayer = nullptr;

  private:
    void Toggle();
    // The plain player made when none is registered.
    AIPlayer* ownPlayer = nullptr;
};

// What the automatic players ask of the engine's feature configuration; tests replace it. Null members
// give the feature manager's answers.
struct AIPlayerServices
{
    bool (*productFeatureExists)(const char* word) = nullptr;
    const char* (*primaryControllerInterface)() = nullptr;
};
AIPlayerServices& AIPlayer_Services();

// The random source of the automatic players (rand by default); tests install sequences. Null restores it.
void AIPlayer_SetRandom(int (*random)());
int AIPlayer_Random();
// A draw from 0 to 1 (the random value divided by 2147483647).
float AIPlayer_Draw();

// Fills the screen manager's automatic-player hooks, the game manager's start-up steps, the program's
// player creation, the co-op actors' simulated input and the play logs' AI-player test.
void AIPlayer_Install();
