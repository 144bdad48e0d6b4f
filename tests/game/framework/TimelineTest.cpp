// The timeline: events in file order through fading transitions that pop and push the screens, jumps,
// the saved place in the profile, and timeline files that are missing or broken.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "ScreenTestSupport.h"
#include "cv/DataManager.h"
#include "cv/FeatureManager.h"
#include "cv/Manager.h"
#include "framework/Timeline.h"
#include "options/GameOptions.h"
#include "ui/UICompListbox.h"

using namespace sctest;

namespace
{
// Plays timelines against a fake profile, a static map that the lambdas installed in SetUp read,
// write and erase in place of stored player data. Starting or ending an event only puts the
// transition screen on the stack; the screens change while the manager is updated, partly with the
// help of a loader thread. Tests therefore call RunTransition before they compare the stack, the
// current event, the log and the profile. Timeline, transition, services and hooks are global, so
// both SetUp and TearDown put them back to a fresh state.
std::map<std::string, std::string>& Profile()
{
    static std::map<std::string, std::string> values;
    return values;
}

std::string ProfileKey(const char* array, const char* node, const char* key)
{
    return std::string(array) + "/" + node + "/" + key;
}

// The order of the nodes matters: "Back" sits between "Play" and "Editor", so ending "Play" leads
// to "Menu" and "Editor" is reached only by starting it directly. The text begins right after the
// opening parenthesis because an XML declaration has to be the very first thing in a file.
const char* kTimeline = R"(<?xml version="1.0"?>
<root>
	<array id="timeline">
		<node id="Menu" screens="A" transition="FADE_BLACK"/>
		<node id="Play" type="GAME" screens="A,B" parm_greeting="hello" game="Stage" level="arena"/>
		<node id="Back" type="JUMP" event="Menu"/>
		<node id="Editor" screens="C" transition="DYNAMIC"/>
	</array>
</root>
)";

class TimelineTest : public ScreenFixture
{
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        Profile().clear();
        // Unload comes while the timeline still holds what the last user loaded; the assignment
        // after it then resets the remaining fields.
        GetTimeline().Unload();
        GetTimeline() = Timeline();
        TimelineServices& services = Timeline_Services();
        // Drops services that a single test has set, such as the news hooks, before the common
        // ones are filled in.
        services = TimelineServices();
        ProfileValueHooks& values = Options_ProfileValueHooks();
        // The returned pointer refers to the string inside the map and is good only until that key
        // is written or erased. A key that is not there gives null, not an empty string.
        values.getProfileValue = [](const char* array, const char* node, const char* key) -> const char*
        {
            auto it = Profile().find(ProfileKey(array, node, key));
            return it != Profile().end() ? it->second.c_str() : nullptr;
        };
        values.setProfileValue = [](const char* array, const char* node, const char* key, const char* value)
        { Profile()[ProfileKey(array, node, key)] = value; };
        services.removeProfileValue = [](const char* array, const char* node, const char* key)
        { Profile().erase(ProfileKey(array, node, key)); };
        // Writes the same key that getProfileValue looks up, so a stored event can be found again
        // when the timeline resumes.
        services.storeTimelineEvent = [](const char* timeline, const char* event)
        { Profile()[ProfileKey("!TIMELINES", timeline, "event")] = event; };
        // Accepts only "Stage". Any other name is still logged, but the timeline is told that the
        // game could not be made active.
        services.setActiveGame = [](const char* name)
        {
            Note(std::string("game ") + name);
            return std::string(name) == "Stage";
        };
        services.loadLevel = [](const char* level) { Note(std::string("level ") + level); };
        // A saved game is always on offer, so whether "load saved game" is logged depends only on
        // what the timeline decides.
        services.hasSavedGame = [] { return true; };
        services.loadSavedGame = [] { Note("load saved game"); };
        services.discardSavedGame = [] { Note("discard saved game"); };
        for (const char* name : {"A", "B", "C"})
        {
            // The events name their screens as text, so A, B and C have to exist before one
            // starts. They are marked as preloaded because they have no files to load.
            MakeScreen(name)->preloaded = true;
        }
        WriteBytes(temp.File("timeline.xml"), kTimeline);
        // If this fails, the test body is skipped, since a fatal failure in SetUp stops the test;
        // TearDown still runs.
        ASSERT_TRUE(GetTimeline().SetActiveTimeline("user://timeline.xml"));
    }

    void TearDown() override
    {
        GetTimeline().Unload();
        GetTimeline() = Timeline();
        Timeline_Services() = TimelineServices();
        Options_ProfileValueHooks() = ProfileValueHooks();
        // The manager lets go of the stack first; then the transition screen goes with its set.
        GetScreenManager().ResetState();
        TimelineTransition_Destroy();
        DataManager::GetFrameworkInstance()->ReleaseAll();
        // Comes last because it deletes A, B and C, which the manager's stack must no longer hold
        // by then.
        ScreenFixture::TearDown();
    }

    // Frames until the transition has left the stack (the loader thread is waited for between frames).
    void RunTransition()
    {
        // The limit of 200 frames, or 20 seconds of game time, turns a transition that never ends
        // into a failure and not a hang.
        for (int frame = 0; frame < 200 && Manager().IsScreenInStackByName("TimelineTransition"); ++frame)
        {
            Manager().Update(0.1f);
            // Gives the loader thread real time to work; without the pause all 200 frames could be
            // over before it finishes.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal assertion in a helper leaves only the helper, so the calling test goes on to its
        // own checks.
        ASSERT_FALSE(Manager().IsScreenInStackByName("TimelineTransition"));
    }

    // Names in index order, which is the order of pushing: the screens "A,B" give {"A", "B"} with
    // B on top.
    std::vector<std::string> Stack()
    {
        std::vector<std::string> names;
        for (int i = 0; i < Manager().stack.count; ++i)
        {
            names.push_back(Manager().stack[i]->GetName());
        }
        return names;
    }

    TempDir temp;
};
} // namespace

TEST_F(TimelineTest, EventsFollowInFileOrderThroughTransitionsAndAJumpLeadsBack)
{
    TimelineStartParameters fade{false, TIMELINE_REQUEST_FADE_BLACK, true};
    ASSERT_TRUE(GetTimeline().StartEvent("Menu", fade));
    EXPECT_TRUE(Manager().IsScreenInStackByName("TimelineTransition"));
    // Type 0 is the fade to black and type 1, seen further down, the dynamic one.
    EXPECT_EQ(GetTimelineTransition().transitionType, 0);
    RunTransition();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"A"}));
    EXPECT_STREQ(GetTimeline().GetCurrentEventId(), "Menu");
    EXPECT_EQ(Profile()[ProfileKey("!TIMELINES", "user://timeline.xml", "event")], "Menu");

    // The next event keeps A (shown already, so the default request fades dynamically) and adds B, which
    // gets the event's parameters; the game starts with the level.
    Log().clear();
    GetTimeline().EndEvent();
    EXPECT_EQ(GetTimelineTransition().transitionType, 1);
    RunTransition();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"A", "B"}));
    EXPECT_STREQ(GetTimeline().GetCurrentEventId(), "Play");
    // A is in both events, so it stays on the stack and must not be entered a second time.
    EXPECT_EQ(Count("enter A"), 0);
    EXPECT_EQ(Count("enter B"), 1);
    EXPECT_GE(IndexOf("enter B"), 0);
    // The attribute parm_greeting arrives without its prefix, as "greeting=hello", and before the
    // screen is entered, so OnEnter can already rely on it.
    EXPECT_LT(IndexOf("message B greeting=hello"), IndexOf("enter B"));
    // The game has to be active before its level is loaded.
    EXPECT_LT(IndexOf("game Stage"), IndexOf("level arena"));
    // A saved game is available, yet moving on normally must not load it; that is left to
    // resuming.
    EXPECT_EQ(Count("load saved game"), 0);

    // After "Play" comes the jump, which is never started itself: "Menu" again, and B goes.
    EXPECT_STREQ(GetTimeline().GetNextEventId("Play"), "Menu");
    GetTimeline().EndEvent();
    RunTransition();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(Count("leave B"), 1);
    EXPECT_STREQ(GetTimeline().GetCurrentEventId(), "Menu");
}

// "Play" is followed by the jump "Back", which resolves to its target "Menu". "Back" itself is
// followed by "Editor", and "Editor", the last node, wraps round to "Menu".
TEST_F(TimelineTest, NextEventIdsWrapFollowJumpsAndAreNullForUnknownIds)
{
    struct Case
    {
        const char* id;
        const char* next;
    } cases[] = {
        {"Menu", "Play"}, {"Play", "Menu"}, {"Back", "Editor"}, {"Editor", "Menu"}, {"Nope", nullptr}};
    for (const Case& c : cases)
    {
        const char* next = GetTimeline().GetNextEventId(c.id);
        // EXPECT_STREQ treats two null pointers as equal, so the unknown id needs no case of its
        // own.
        EXPECT_STREQ(next, c.next) << c.id;
    }
}

TEST_F(TimelineTest, AFadeBlackEventReplacesTheShownScreensAndTheTransitionDrawsOverThem)
{
    Manager().PushScreen(Screen::FindScreen("C"), 0);
    ASSERT_TRUE(
        GetTimeline().StartEvent("Menu", TimelineStartParameters{false, TIMELINE_REQUEST_DYNAMIC, true}));
    // The event's own transition wins over the request.
    EXPECT_EQ(GetTimelineTransition().transitionType, 0);
    RunTransition();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(Count("leave C"), 1);
}

TEST_F(TimelineTest, TheSavedPlaceIsResumedAndAnUnstoredEventBecomesTheRestartEvent)
{
    GetTimeline().StartEvent("Play", TimelineStartParameters{false, TIMELINE_REQUEST_FADE_BLACK, true});
    RunTransition();
    // Besides the event, the name of the timeline file is kept, so that a later resume knows which
    // file to load.
    EXPECT_EQ(Profile()[ProfileKey("!SAVE_STATE", "timeline", "value")], "user://timeline.xml");

    // A developer event started without store is remembered as the restart point, and not as progress.
    GetTimeline().StartEvent("Editor", TimelineStartParameters{false, TIMELINE_REQUEST_FADE_BLACK, false});
    RunTransition();
    EXPECT_EQ(Profile()[ProfileKey("!TIMELINES", "user://timeline.xml", "event")], "Play");
    EXPECT_EQ(Profile()[ProfileKey("!TIMELINES", "user://timeline.xml", "restart_event")], "Editor");
    // The no-store mark belongs to one start only and is gone once that event has run.
    EXPECT_FALSE(GetTimeline().IsNoStore());

    Log().clear();
    GetTimeline().RestartEvent();
    RunTransition();
    EXPECT_STREQ(GetTimeline().GetCurrentEventId(), "Editor");
    EXPECT_EQ(Count("discard saved game"), 1);
    // The restart point is used up by restarting, so a second restart cannot pick up an old one.
    EXPECT_EQ(Profile().count(ProfileKey("!TIMELINES", "user://timeline.xml", "restart_event")), 0u);

    // Resuming goes back to the stored event with the saved game.
    Log().clear();
    GetTimeline().ResumeSavedEvent();
    RunTransition();
    // "Editor" and not "Play": this time it was started by the restart, which moved the saved
    // place as well.
    EXPECT_STREQ(GetTimeline().GetCurrentEventId(), "Editor");
    // Changes the profile behind the timeline's back while "Editor" is current, which shows that
    // resuming goes by the stored event and not by the current one.
    Profile()[ProfileKey("!TIMELINES", "user://timeline.xml", "event")] = "Play";
    GetTimeline().ResumeSavedEvent();
    RunTransition();
    EXPECT_STREQ(GetTimeline().GetCurrentEventId(), "Play");
    // The log covers both resumes, but "Editor" names no game, so only resuming "Play" loads one.
    EXPECT_EQ(Count("load saved game"), 1);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(TimelineTest, MissingOrBrokenTimelineFilesAreReportedAndStartNothing)
{
    // The first file ends in the middle of an attribute. The second is well-formed XML, but its
    // array is called "events", so it holds no timeline.
    WriteBytes(temp.File("broken.xml"), "<root><array id=\"timeline\"><node id=");
    WriteBytes(temp.File("other.xml"), "<?xml version=\"1.0\"?><root><array id=\"events\"/></root>");
    // No saved timeline to fall back on.
    Profile().clear();
    for (const char* name : {"user://missing.xml", "user://broken.xml", "user://other.xml"})
    {
        reports.lines.clear();
        EXPECT_FALSE(GetTimeline().SetActiveTimeline(name)) << name;
        EXPECT_GE(reports.Count("could not be loaded"), 1) << name;
        // A failed load also drops the timeline that was active before, so the old events cannot
        // go on under the new name.
        EXPECT_EQ(GetTimeline().GetActiveTimelineName(), nullptr);
        EXPECT_FALSE(GetTimeline().StartEvent(nullptr, TimelineStartParameters()));
        // Without an active timeline, ending and resuming have to return without putting the
        // transition on the stack.
        GetTimeline().EndEvent();
        GetTimeline().ResumeSavedEvent();
        EXPECT_FALSE(Manager().IsScreenInStackByName("TimelineTransition"));
    }
    // The good file again; an unknown id is reported and starts nothing.
    ASSERT_TRUE(GetTimeline().SetActiveTimeline("user://timeline.xml"));
    reports.lines.clear();
    EXPECT_FALSE(GetTimeline().StartEvent("Nope", TimelineStartParameters()));
    EXPECT_EQ(reports.Count("timeline event with id 'Nope' doesn't exist"), 1);
}

TEST_F(TimelineTest, DeveloperModeValidationReportsMissingScreensUiAndDuplicateIds)
{
    // Set before the file is loaded, because the events are checked during SetActiveTimeline.
    program->parameters.developer_mode = 1;
    WriteBytes(temp.File("bad.xml"), R"(<?xml version="1.0"?>
<root><array id="timeline">
	<node id="X" screens="A"/>
	<node id="X" screens="B" ui="ui/B.xml"/>
	<node id="NoScreens"/>
	<node id="J" type="JUMP" event="X"/>
</array></root>
)");
    reports.lines.clear();
    // The findings are only reported; the file is accepted all the same.
    EXPECT_TRUE(GetTimeline().SetActiveTimeline("user://bad.xml"));
    EXPECT_EQ(reports.Count("Event id 'NoScreens' is missing 'screens' definition"), 1);
    EXPECT_EQ(reports.Count("Event id 'X' has 'ui' defined"), 1);
    // Each ordered pair is reported.
    EXPECT_EQ(reports.Count("Duplicate id 'X'"), 2);
    program->parameters.developer_mode = 0;
}

namespace
{
// Static because the registration hook is a lambda without captures and has no other place to put
// the functions.
std::map<std::string, cv_script_function_t>& Registered()
{
    static std::map<std::string, cv_script_function_t> functions;
    return functions;
}

// Answers only the first argument; null for the others stands for arguments the script left out.
const char* FirstArgument(cv_script_call_t*, int index)
{
    return index == 0 ? "Play" : nullptr;
}
} // namespace

TEST_F(TimelineTest, ScriptFunctionsAreRegisteredAndStartEvents)
{
    Registered().clear();
    cv_script_registry_hooks_t registry = {};
    registry.RegisterSquirrelFunction =
        [](const char* name, cv_script_function_t function, const char*, const char*, const char* help)
    {
        // Every registered function has to bring a help text.
        EXPECT_NE(help, nullptr);
        Registered()[name] = function;
    };
    CVI_SetScriptRegistryHooks(&registry);
    Timeline_RegisterScriptFunctions();
    cv_script_registry_hooks_t none = {};
    CVI_SetScriptRegistryHooks(&none);
    for (const char* name : {"Timeline_SetActiveTimeline", "Timeline_StartEvent", "Timeline_RestartEvent",
                             "Timeline_EndEvent", "Timeline_ResumeSavedEvent"})
    {
        EXPECT_EQ(Registered().count(name), 1u) << name;
    }

    cv_script_call_t call = {};
    call.GetStringArgument = FirstArgument;
    // The call only begins the event, so the current id is checked after RunTransition.
    EXPECT_EQ(Registered()["Timeline_StartEvent"](&call), 0);
    RunTransition();
    EXPECT_STREQ(GetTimeline().GetCurrentEventId(), "Play");
    // A wrong or missing argument ends the function quietly.
    cv_script_call_t empty = {};
    empty.GetStringArgument = [](cv_script_call_t*, int) -> const char* { return nullptr; };
    EXPECT_EQ(Registered()["Timeline_StartEvent"](&empty), 0);
    EXPECT_FALSE(Manager().IsScreenInStackByName("TimelineTransition"));
}

TEST_F(TimelineTest, SwitchingScreensRunsThroughTheTransitionWithoutAnEvent)
{
    // Taken by value before the install, so the game manager hooks can be put back straight
    // afterwards. The rest of the install stays in force, and SwitchScreen below depends on it.
    cv_game_manager_hooks_t saved = *CVI_GetGameManagerHooks();
    Timeline_InstallHooks();
    CVI_SetGameManagerHooks(&saved);
    Manager().PushScreen(Screen::FindScreen("C"), 0);
    Manager().SwitchScreen("A,B");
    EXPECT_TRUE(Manager().IsScreenInStackByName("TimelineTransition"));
    EXPECT_EQ(GetTimelineTransition().fadeInSpeed, 2.0f);
    RunTransition();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"A", "B"}));
    // No event: nothing became current or was stored.
    EXPECT_STREQ(GetTimeline().GetCurrentEventId(), "");
    // The profile was cleared in SetUp and no event ran, so the key must not exist at all; count
    // checks this without creating it.
    EXPECT_EQ(Profile().count(ProfileKey("!TIMELINES", "user://timeline.xml", "event")), 0u);

    // Without a fade the switch waits for no fade to black: one frame of time covers the screen.
    GetTimelineTransition().SwitchToScreens("C", 0.0f);
    Manager().Update(0.0f); // entering a set skips the time of the next update
    // A sixtieth of a second is far too short for a normal fade, so full alpha after it shows that
    // the fade was skipped.
    Manager().Update(1.0f / 60.0f);
    EXPECT_GE(GetTimelineTransition().alpha, 1.0f);
    RunTransition();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"C"}));
}

// "A," leaves an empty name after the comma, so event E has no key screen, and this is reported.
// Event K names A explicitly, which wins over B, the last in its list.
TEST_F(TimelineTest, AScreensListEndingInACommaHasNoKeyScreen)
{
    WriteBytes(temp.File("comma.xml"), R"(<?xml version="1.0"?>
<root><array id="timeline"><node id="E" screens="A,"/><node id="K" screens="A,B" key_screen="A"/></array></root>
)");
    ASSERT_TRUE(GetTimeline().SetActiveTimeline("user://comma.xml"));
    reports.lines.clear();
    EXPECT_EQ(GetTimeline().GetKeyScreenForEvent("E"), nullptr);
    EXPECT_EQ(reports.Count("No Key Screen found for event id 'E'"), 1);
    EXPECT_EQ(GetTimeline().GetKeyScreenForEvent("K"), Screen::FindScreen("A"));
}

// The screen is used directly, without being pushed: OnEnter fills the list and OnClick starts the
// selected event. The components are found by the names "Events" and "PlayButton", so these must
// match.
TEST_F(TimelineTest, TheDeveloperScreenListsTheEventsAndPlaysTheSelectedOne)
{
    ScreenTimeline* screen = ScreenTimeline_Register();
    screen->uiSet = new UISet("ui/Timeline.xml");
    screen->uiSet->screen = screen;
    UICompListbox* list = new UICompListbox();
    list->name = "Events";
    screen->uiSet->AddComp(list);
    LogComp* play = new LogComp("PlayButton", 0, 0, 10, 10);
    screen->uiSet->AddComp(play);
    screen->preloaded = true;

    screen->OnEnter();
    // One line for each node of kTimeline, the jump included, in file order.
    ASSERT_EQ(list->lines.Count(), 4);
    EXPECT_STREQ(list->GetLine(1)->text, "Play");
    // The second text is the event type, followed by "=" and the game if there is one; the jump
    // has only its type.
    EXPECT_STREQ(list->GetLine(1)->secondText, "GAME=Stage");
    EXPECT_STREQ(list->GetLine(2)->secondText, "JUMP");

    // Lines count from 0, so 1 is "Play".
    list->selectedLine = 1;
    Log().clear();
    EXPECT_TRUE(screen->OnClick(play));
    EXPECT_EQ(Count("discard saved game"), 1);
    RunTransition();
    EXPECT_STREQ(GetTimeline().GetCurrentEventId(), "Play");
    EXPECT_EQ(Stack(), (std::vector<std::string>{"A", "B"}));
    // This screen is not in the fixture's owned list, so the test has to destroy it.
    ScreenTimeline_Destroy();
}

TEST_F(TimelineTest, WithoutLoadingThreadsTheScreensLoadInThePhaseThreeFrameAndTheNextStepIsSkipped)
{
    GetTimeline().StartEvent("Menu", TimelineStartParameters{false, TIMELINE_REQUEST_FADE_BLACK, true});
    TimelineTransition& transition = GetTimelineTransition();
    // 1 forces loading inside the frame, without a thread. It is set after StartEvent but before
    // the transition has reached its loading phase.
    transition.loadInline = 1;
    // No pause is needed between frames, as there is no thread to wait for. The loop ends with the
    // first frame that reaches phase 4, before another update can move on.
    for (int frame = 0; frame < 50 && transition.phase < 4; ++frame)
    {
        Manager().Update(0.1f);
    }
    ASSERT_EQ(transition.phase, 4);
    // Loaded within the frame, no thread left to wait for; the manager drops the next frame's time.
    EXPECT_EQ(transition.loaderState.load(), 2);
    // Loading inline makes this frame long; counting that time in the next step would make the
    // fade jump.
    EXPECT_TRUE(Manager().skipNextFrameTime);
    RunTransition();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"A"}));
    // The transition object is global, so the forced mode is taken off again.
    transition.loadInline = -1;
}

// An event started while a transition is under way is not lost: fading in, the transition goes on with it;
// once it pops, loads or has pushed the first event's screens, the event waits and runs on the same
// transition after it; fading out, the transition goes at once and a new one starts.
TEST_F(TimelineTest, AnEventStartedDuringATransitionRunsAfterIt)
{
    // Each case pairs a moment of the first transition with whether an event started then has to
    // wait. The phase and the leaving flag together tell fading in from fading out.
    const struct
    {
        const char* when;
        bool (*reached)(const TimelineTransition&);
        bool waits;
    } cases[] = {
        {"fading in", [](const TimelineTransition& t) { return t.phase == 0 && !t.leaving; }, false},
        {"loading", [](const TimelineTransition& t) { return t.phase == 4; }, true},
        {"pushed", [](const TimelineTransition& t) { return t.phase == 5; }, true},
        {"fading out", [](const TimelineTransition& t) { return t.leaving; }, false},
    };
    TimelineStartParameters fade{false, TIMELINE_REQUEST_FADE_BLACK, true};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.when);
        // Each round leaves C on the stack, so it is emptied before "Menu" is started again.
        GetScreenManager().PopAllScreens(false);
        ASSERT_TRUE(GetTimeline().StartEvent("Menu", fade));
        const TimelineTransition& transition = GetTimelineTransition();
        for (int frame = 0; frame < 200 && !c.reached(transition); ++frame)
        {
            Manager().Update(0.1f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Tells a moment that was reached from a loop that merely ran out of frames.
        ASSERT_TRUE(c.reached(transition));
        ASSERT_TRUE(Manager().IsScreenInStackByName("TimelineTransition"));
        Log().clear();
        ASSERT_TRUE(GetTimeline().StartEvent("Editor", fade));
        EXPECT_EQ(GetTimeline().HasQueuedEvent(), c.waits);
        RunTransition();
        // The reports are never cleared between rounds, so this covers all cases so far: no round
        // may push a screen that is already there.
        EXPECT_EQ(reports.Count("already in stack"), 0);
        EXPECT_FALSE(GetTimeline().HasQueuedEvent());
        // Whatever the moment, the end is the same: only the second event's screen is left, and
        // the first event's A is gone.
        EXPECT_EQ(Stack(), (std::vector<std::string>{"C"}));
        EXPECT_STREQ(GetTimeline().GetCurrentEventId(), "Editor");
    }
}

TEST_F(TimelineTest, WithNewsToShowTheEventAfterTheCurrentOneIsSavedBeforeTheNews)
{
    // Makes "Menu" the saved place first, so that a later "Play" in the profile can only come from
    // the second start.
    GetTimeline().StartEvent("Menu", TimelineStartParameters{false, TIMELINE_REQUEST_FADE_BLACK, true});
    RunTransition();
    TimelineServices& services = Timeline_Services();
    services.hasPendingNews = [] { return true; };
    // Quitting while the news shows resumes where the timeline goes next, not at the old place.
    services.tryShowNews = [](const char* trigger)
    {
        // Writes the saved event as it is at the moment of the call, so one log line proves both
        // that the news was shown and what had been stored by then.
        Note(std::string("news ") + trigger + " saved " +
             Profile()[ProfileKey("!TIMELINES", "user://timeline.xml", "event")]);
        // The news counts as shown from here on, so it cannot come up a second time. The services
        // are fetched again because a lambda without captures cannot use the local reference.
        Timeline_Services().hasPendingNews = nullptr;
    };
    Log().clear();
    GetTimeline().StartEvent("Play", TimelineStartParameters{false, TIMELINE_REQUEST_FADE_BLACK, true});
    RunTransition();
    EXPECT_STREQ(GetTimeline().GetNextEventId("Menu"), "Play");
    // The trigger is "Before_" plus the id of the event being started. Had the place been saved
    // only afterwards, the line would end in "saved Menu".
    EXPECT_EQ(Count("news Before_Play saved Play"), 1);
}
