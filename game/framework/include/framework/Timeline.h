// The game's screen flow from "timeline.xml": events name the screens of each step, a game and level to
// start, and the transition that fades from the old screens to the new ones.
#pragma once

#include <atomic>
#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "framework/screens/Screen.h"

class DMArray;
class DMDatabase;
class DMNode;

// The game's hook object: sees each event before the default handling.
class TimelineProcessor
{
  public:
    virtual ~TimelineProcessor() = default;
    // True when the event was handled and the default (game activation) is skipped.
    virtual bool ProcessEvent(DMNode*) { return false; }
    virtual int Reserved3() { return 0; }
    virtual void OnJumpToEvent(const char*) {}
    virtual void OnSkipEvent(const char*, DMNode*) {}
};

// The game's processor: a level event tells the stage loading screen which stage to load.
class EmberlineTimelineProcessor : public TimelineProcessor
{
  public:
    bool ProcessEvent(DMNode* event) override;
};

// Transition requests of Timeline::StartEvent.
enum
{
    TIMELINE_REQUEST_FADE_BLACK = 0,
    TIMELINE_REQUEST_DYNAMIC = 1,
    TIMELINE_REQUEST_DYNAMIC_IF_SHOWN = 2,
    TIMELINE_REQUEST_DEFAULT = 3,
};

struct TimelineStartParameters
{
    bool resume = false;
    int32_t request = TIMELINE_REQUEST_DEFAULT;
    bool store = true;
};

// What the timeline needs of the profile and the game manager; the rules layer fills it. Null members do
// nothing (a missing value reads as absent). The profile's values are read and written through the options
// layer (options/GameOptions.h).
struct TimelineServices
{
    void (*removeProfileValue)(const char* array, const char* node, const char* key);
    // "$profile.cat.node.value" queries; null when nothing answers.
    const char* (*queryProfile)(const char* query);
    bool (*setActiveGame)(const char* name);
    void (*loadLevel)(const char* level);
    void (*storeTimelineEvent)(const char* timeline, const char* event);
    void (*discardSavedGame)();
    bool (*hasSavedGame)();
    void (*loadSavedGame)();
    void (*stopMusic)(float fadeSeconds);
    // The news feed: a pending item is offered at each transition with the trigger "Before_<event id>".
    bool (*hasPendingNews)();
    void (*tryShowNews)(const char* trigger);
};
TimelineServices& Timeline_Services();

class Timeline
{
  public:
    bool SetActiveTimeline(const char* fileName);
    const char* GetActiveTimelineName() const;
    void Unload();
    void SetProcessor(TimelineProcessor* newProcessor) { processor = newProcessor; }
    TimelineProcessor* GetProcessor() const { return processor; }

    // While the transition screen is past its fade-in (popping, loading or pushing the last event's screens)
    // the event waits for it: StartQueuedEvent runs it when that transition ends.
    bool StartEvent(const char* id, const TimelineStartParameters& parameters);
    // The transition screen's end: starts a waiting event on the same transition; false when none waits.
    bool StartQueuedEvent();
    bool HasQueuedEvent() const { return !queuedEvent.IsEmpty(); }
    void RestartEvent();
    void ResumeSavedEvent();
    void EndEvent();
    // The event after it in file order (wrapping), or that event's jump target; null for an unknown id.
    const char* GetNextEventId(const char* id) const;
    void JumpToEvent(const char* id);
    Screen* GetKeyScreenForEvent(const char* id) const;
    bool SendEventParametersToKeyScreen(const char* id);
    bool GetEventInfo(const char* id, String* type, String* game, String* screens, int* index) const;

    const char* GetCurrentEventId() const { return currentEvent.CStr(); }
    const char* GetDatabaseName() const { return databaseName.CStr(); }
    bool IsResuming() const { return resume; }
    bool IsNoStore() const { return noStore; }
    int GetEventCount() const;
    DMNode* FindEvent(const char* id) const;
    DMNode* GetEventByIndex(int index) const;

    // The transition screen's phase 5 clears it.
    void ClearNoStore() { noStore = false; }

  private:
    TimelineProcessor* processor = nullptr;
    String currentEvent;
    int64_t eventStart = 0;
    bool resume = false;
    bool noStore = false;
    int32_t defaultRequest = TIMELINE_REQUEST_DYNAMIC_IF_SHOWN;
    DMDatabase* database = nullptr;
    DMArray* events = nullptr;
    String databaseName;
    String queuedEvent;
    TimelineStartParameters queuedParameters;
};

Timeline& GetTimeline();

// The fade speed of a transition without a fade (a duration of 0): it covers the screen in its first frame.
constexpr float kTimelineInstantFadeSpeed = 1000.0f;

// The screen every event change runs through: fade out, pop the old screens, load the new ones on the
// "TimelineLoader" thread, push them and fade in.
class TimelineTransition : public Screen
{
  public:
    struct Target
    {
        Screen* screen;
        uint8_t reenter;
    };

    TimelineTransition();
    // The screen owns the set its preload loaded.
    ~TimelineTransition() override;
    bool Preload() override;
    void Draw() override;
    void Update(float dt) override;
    void OnEnter() override { phase = 0; }
    bool OnClick(UIComp*) override { return true; }

    void AddTargetScreen(Screen* screen, bool reenter);
    void ClearTargets() { targets.Empty(); }
    // Fades to black over fadeSeconds (fading out again as long), then shows the screens; 0 shows them at
    // once, and they fade in on their own.
    void SwitchToScreens(const char* names, float fadeSeconds = 0.5f);
    void SetTransitionType(int type);
    // "fader" component alpha (when the UI file has one).
    void SetFaderAlpha(float value);

    int phase = 0;
    int transitionType = 0;
    String eventId;
    Array<Target> targets;
    std::atomic<int> loaderState{0};
    // -1 follows the product feature NO_MULTITHREADED_LOADING; 0 and 1 choose (tools and tests).
    int loadInline = -1;
    Array<Screen*> loaderScreens;
    float pushDelay = 0;

  private:
    void Step();
    void DoTransitionPhasePop();
    void DoTransitionPhasePush();
    static void LoadingThread(void* argument);
};

TimelineTransition& GetTimelineTransition();
// Takes the transition screen out of the ring (tests, program exit); the next use makes it again.
void TimelineTransition_Destroy();

// Fills the game manager's timeline steps (script functions, "timeline.xml", unloading), the framework's
// timeline services and the screen manager's switch.
void Timeline_InstallHooks();
// The five Timeline_ script functions.
void Timeline_RegisterScriptFunctions();

// Developer screen "Timeline": lists the events and plays the selected one.
class ScreenTimeline : public Screen
{
  public:
    ScreenTimeline();
    ~ScreenTimeline() override;
    bool Preload() override;
    void OnEnter() override;
    void Update(float dt) override;
    bool OnClick(UIComp* comp) override;

  private:
    // The id of the selected list line, or empty.
    String SelectedEventId();
};

// Makes the screen and links it into the ring (once; the program's start), and takes it out again.
ScreenTimeline* ScreenTimeline_Register();
void ScreenTimeline_Destroy();
