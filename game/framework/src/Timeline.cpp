// The timeline: events of "timeline.xml" started by id, in order, by jumps and from the saved place.
#include "framework/Timeline.h"

#include <cstring>

#include "cv/DataManager.h"
#include "cv/FeatureManager.h"
#include "cv/Manager.h"
#include "cv/UnsetHook.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/ScreenManager.h"
#include "options/GameOptions.h"
#include "ui/UIContext.h"

namespace
{
// One shared instance serves GetTimeline, the script functions and the installed hooks. StartEvent
// on it only chooses the event and prepares the transition screen. The event becomes current
// later, when the transition has covered the view and calls SendEventParametersToKeyScreen, so the
// flags resume and noStore have to survive between the two calls.
Timeline s_timeline;
// Starts with its hooks unset, so a caller tests each one with CV_HookSet before using it and goes
// on without it otherwise.
TimelineServices s_services = {};
// Takes part only once the InstallTimelineProcessor hook has handed its address to the timeline.
// Being static, it stays valid for as long as that pointer is held.
EmberlineTimelineProcessor s_gameProcessor;

const int kMaxItemLength = 1022;

// Without an engine time function this gives 0, so the event duration logged by EndEvent comes out
// as 0 instead of failing.
int64_t NowMs()
{
    cv_api_t* api = Framework_GetEngineApi();
    return api != nullptr && api->GetTime != nullptr ? (int64_t)api->GetTime() : 0;
}

// Splits "screens" at commas; an item ending the list after a comma is an empty one.
void SplitItems(const char* list, Array<String>* items)
{
    // A null list, which is what an absent attribute gives, adds nothing, while an empty string
    // adds one empty item.
    if (list == nullptr)
    {
        return;
    }
    const char* start = list;
    for (;;)
    {
        const char* comma = strchr(start, ',');
        size_t length = comma != nullptr ? (size_t)(comma - start) : strlen(start);
        // An item above the limit is dropped and the later ones move up one index. That matters to
        // StartEvent, which treats index 0 differently.
        if (length <= (size_t)kMaxItemLength)
        {
            String item;
            // The length is passed because the item usually ends at a comma, not at a terminator.
            item.Assign(start, (int)length);
            items->Add(item);
        }
        if (comma == nullptr)
        {
            break;
        }
        start = comma + 1;
    }
}

// "$" items are profile queries; the "!" and "&" marks are stripped.
String ResolveItem(const char* raw)
{
    const char* text = raw;
    // The marks are taken off in this order only: "!&Map" becomes "Map", but "&!Map" becomes
    // "!Map".
    if (text[0] == '!')
    {
        ++text;
    }
    if (text[0] == '&')
    {
        ++text;
    }
    String name;
    if (text[0] == '$')
    {
        // The query text still carries its "$" when it goes to the hook. An unset hook counts as a
        // null answer.
        const char* value = CV_HookSet(s_services.queryProfile, "TimelineServices.queryProfile")
                                ? s_services.queryProfile(text)
                                : nullptr;
        if (value == nullptr)
        {
            UI_Report(1, "Profile query '%s' returned null.", text);
            // A failed query yields an empty name, not a null one, so callers can pass the result
            // on without a check.
            return name;
        }
        name.Assign(value);
        return name;
    }
    name.Assign(text);
    return name;
}

// The fallback stands in for a missing attribute only. Text that atof can't read gives 0, not the
// fallback.
float AttributeFloat(DMNode* node, const char* key, float fallback)
{
    const char* value = node->GetValue(key);
    return value != nullptr ? (float)atof(value) : fallback;
}
} // namespace

TimelineServices& Timeline_Services()
{
    return s_services;
}

Timeline& GetTimeline()
{
    return s_timeline;
}

// Passes the level to the loading stage screen and returns false, which leaves the event's "game"
// to be handled by SendEventParametersToKeyScreen.
bool EmberlineTimelineProcessor::ProcessEvent(DMNode* event)
{
    const char* level = event != nullptr ? event->GetValue("level") : nullptr;
    if (level != nullptr)
    {
        GetScreenManager().SendScreenMessage(Screen::FindScreen("LoadingStage"), "Stage", level);
    }
    return false;
}

// Replaces the loaded timeline. The old one is unloaded before the new one is read, so a failed
// load leaves no timeline active. Success also records the file name in the profile, where
// RestartEvent and ResumeSavedEvent find it.
bool Timeline::SetActiveTimeline(const char* fileName)
{
    if (fileName == nullptr || fileName[0] == 0)
    {
        return false;
    }
    // Asking for the timeline already loaded keeps its nodes and leaves the profile untouched.
    if (database != nullptr && databaseName == fileName)
    {
        return true;
    }
    Unload();
    DataManager* data = DataManager::GetFrameworkInstance();
    DMDatabase* loaded = data->GetDatabase(fileName);
    DMArray* array = loaded != nullptr ? loaded->GetArray("timeline") : nullptr;
    if (array == nullptr)
    {
        if (loaded != nullptr)
        {
            // A database without a "timeline" array was still obtained. It has to be released
            // here, because Unload releases only what the database field holds.
            data->ReleaseDatabaseByName(fileName);
        }
        UI_Report(2, "Timeline '%s' could not be loaded.", fileName);
        return false;
    }
    database = loaded;
    events = array;
    databaseName.Assign(fileName);
    // These checks compare each event with all the others, so they run in developer mode only.
    // They report and never reject: two events sharing an id give two reports, one from each side.
    if (Framework_IsDeveloperMode())
    {
        for (int i = 0; i < events->GetNumberOfNodes(); ++i)
        {
            DMNode* node = events->GetNodeByIndex(i);
            const char* type = node->GetValue("type");
            // A JUMP entry only points to another event, so it needs no screens.
            bool jump = type != nullptr && strcmp(type, "JUMP") == 0;
            if (!jump && node->GetValue("screens") == nullptr)
            {
                UI_Report(1, "Event id '%s' is missing 'screens' definition in timeline '%s'.",
                          node->GetId() != nullptr ? node->GetId() : "", fileName);
            }
            if (!jump && node->GetValue("ui") != nullptr)
            {
                UI_Report(1,
                          "Event id '%s' has 'ui' defined in timeline '%s'. The UI is tied to Screen at load "
                          "time and cannot be altered afterwards.",
                          node->GetId() != nullptr ? node->GetId() : "", fileName);
            }
            for (int j = 0; j < events->GetNumberOfNodes(); ++j)
            {
                DMNode* other = events->GetNodeByIndex(j);
                if (j != i && node->GetId() != nullptr && other->GetId() != nullptr &&
                    strcmp(node->GetId(), other->GetId()) == 0)
                {
                    UI_Report(1, "Duplicate id '%s' in timeline '%s'.", node->GetId(), fileName);
                }
            }
        }
    }
    Options_SetProfileValue("!SAVE_STATE", "timeline", "value", fileName);
    return true;
}

// The returned pointer belongs to databaseName, so copy the text if it must outlast a change of
// timeline.
const char* Timeline::GetActiveTimelineName() const
{
    return database != nullptr ? databaseName.CStr() : nullptr;
}

// The release needs databaseName, so the name is cleared last. The current and queued event ids
// are not touched here.
void Timeline::Unload()
{
    if (database != nullptr)
    {
        DataManager::GetFrameworkInstance()->ReleaseDatabaseByName(databaseName.CStr());
    }
    database = nullptr;
    events = nullptr;
    databaseName.Assign("");
}

int Timeline::GetEventCount() const
{
    return events != nullptr ? events->GetNumberOfNodes() : 0;
}

// Gives null for an index out of range or with no timeline loaded. Callers that use the result
// unchecked have tested the count first.
DMNode* Timeline::GetEventByIndex(int index) const
{
    return events != nullptr && index >= 0 && index < events->GetNumberOfNodes()
               ? events->GetNodeByIndex(index)
               : nullptr;
}

DMNode* Timeline::FindEvent(const char* id) const
{
    return events != nullptr && id != nullptr ? events->GetNode(id) : nullptr;
}

// Prepares the transition for an event and pushes it; the screens change later, in the
// transition's Update. True means started or queued, false means that no event was found. A null
// id stands for the first event.
bool Timeline::StartEvent(const char* id, const TimelineStartParameters& parameters)
{
    if (GetEventCount() == 0)
    {
        return false;
    }
    if (id == nullptr)
    {
        id = GetEventByIndex(0)->GetId();
    }
    DMNode* event = FindEvent(id);
    if (event == nullptr)
    {
        UI_Report(2, "Timeline::StartEvent error: timeline event with id '%s' doesn't exist.", id);
        return false;
    }
    // The id may live in the node that a later profile write replaces: keep a copy.
    String eventId(id);
    TimelineTransition& transition = GetTimelineTransition();
    ScreenManager& manager = GetScreenManager();
    // Read once, before the branches below, one of which may take the transition off the stack.
    const bool running = manager.IsScreenInStack(&transition);
    // Past its fade-in the transition works for the last event's screens; changing its targets now would
    // leave them half done and the push below would be refused, so the event waits for it.
    if (running && !transition.leaving && transition.phase != 0)
    {
        UI_DeveloperPrint("Timeline event '%s' waits for the running transition", eventId.CStr());
        // There is room for one waiting event, so a later call replaces an earlier one. The
        // parameters are kept with it because resume, request and store must apply when it really
        // starts.
        queuedEvent = eventId;
        queuedParameters = parameters;
        return true;
    }
    // A transition fading out is done: it goes at once, so that it can be pushed again.
    if (running && transition.leaving)
    {
        manager.PopScreen(&transition, false);
        manager.RemoveLeftScreens();
    }
    UI_DeveloperPrint("Timeline starting event '%s' after transition", eventId.CStr());
    // Its preload resets the event, so it must not first run at the push below.
    Screen::EnsurePreloaded(&transition);
    transition.eventId = eventId;
    // Both flags are read only when SendEventParametersToKeyScreen runs for this event, after the
    // fade-in.
    resume = parameters.resume;
    noStore = !parameters.store;
    // A stored event clears "restart_event", so RestartEvent falls back to the stored "event". An
    // event that must not be stored leaves its id in "restart_event" instead, and can be restarted
    // without changing the saved place.
    if (parameters.store)
    {
        if (CV_HookSet(s_services.removeProfileValue, "TimelineServices.removeProfileValue"))
        {
            s_services.removeProfileValue("!TIMELINES", databaseName.CStr(), "restart_event");
        }
    }
    else
    {
        Options_SetProfileValue("!TIMELINES", databaseName.CStr(), "restart_event", eventId.CStr());
    }

    // Targets of an earlier event would otherwise be pushed along with the new ones, for instance
    // when a fade-in is taken over.
    transition.ClearTargets();
    Array<String> items;
    SplitItems(event->GetValue("screens"), &items);
    String firstName;
    for (int i = 0; i < items.Count(); ++i)
    {
        const char* raw = items[i].CStr();
        String name = ResolveItem(raw);
        // Kept for the request type that depends on whether the first screen is already showing.
        if (i == 0)
        {
            firstName = name;
        }
        Screen* screen = Screen::GetScreen(name.CStr());
        // Reenter decides whether a screen already in the stack is removed and pushed again. With
        // "Map,&Hud" and both showing, Map stays for being first and Hud stays for its mark. With
        // "Map,Hud", Hud is pushed anew.
        bool keepMark = raw[0] == '&';
        bool reenter = !keepMark;
        if (i == 0 && manager.IsScreenInStack(screen))
        {
            reenter = false;
        }
        // "!&" overrides both rules above, so even a first screen that is showing is entered
        // again. A lone "!" changes nothing here.
        if (raw[0] == '!' && raw[1] == '&')
        {
            reenter = true;
        }
        transition.AddTargetScreen(screen, reenter);
    }

    // The type is settled in rising priority: the timeline's default request, the caller's
    // request, then the event's own "transition" attribute. Type 0 is a fade through black and 1
    // is dynamic. Any other "transition" text leaves the request's choice in place.
    int request = parameters.request == TIMELINE_REQUEST_DEFAULT ? defaultRequest : parameters.request;
    int type = request == TIMELINE_REQUEST_DYNAMIC ? 1 : 0;
    if (request == TIMELINE_REQUEST_DYNAMIC_IF_SHOWN)
    {
        type = manager.IsScreenInStackByName(firstName.CStr()) ? 1 : 0;
    }
    const char* kind = event->GetValue("transition");
    if (kind != nullptr && strcmp(kind, "FADE_BLACK") == 0)
    {
        type = 0;
    }
    else if (kind != nullptr && strcmp(kind, "DYNAMIC") == 0)
    {
        type = 1;
    }
    transition.SetTransitionType(type);
    // The fader component belongs to the transition's UI, another reason for the preload above.
    transition.SetFaderAlpha(type == 0 ? 1.0f : 0.0f);
    float duration = AttributeFloat(event, "transition_duration", 0.5f);
    // Speed is alpha per second: the default 0.5 seconds gives 2, and 0.25 gives 4. Zero or a
    // negative duration would break the division and means an instant fade.
    float speed = duration > 0 ? 1.0f / duration : kTimelineInstantFadeSpeed;
    transition.fadeInSpeed = speed;
    transition.fadeOutSpeed = speed;
    // Counted in seconds from the moment the screen is covered, not from this call.
    transition.pushDelay = AttributeFloat(event, "trans_delay", 0.0f);
    const char* stopMusic = event->GetValue("stop_music");
    if (stopMusic != nullptr && CV_HookSet(s_services.stopMusic, "TimelineServices.stopMusic"))
    {
        s_services.stopMusic((float)atof(stopMusic));
    }
    // A transition still fading in goes on with the new values.
    if (!manager.IsScreenInStack(&transition))
    {
        manager.PushScreenByName("TimelineTransition", 0);
    }
    return true;
}

// Called by the transition's Update when it has finished an event. False, because nothing waits or
// the id isn't in the loaded timeline, tells Update to take the transition off the screen.
bool Timeline::StartQueuedEvent()
{
    if (queuedEvent.IsEmpty())
    {
        return false;
    }
    // Copied and cleared before the start, so StartEvent works on its own text and the same event
    // can't run twice.
    String id = queuedEvent;
    TimelineStartParameters parameters = queuedParameters;
    queuedEvent.Clear();
    TimelineTransition& transition = GetTimelineTransition();
    // The transition is fully shown: it starts over from its fade-in with the waiting event's screens.
    transition.phase = 0;
    return StartEvent(id.CStr(), parameters);
}

// Looks for the id in "restart_event", then "event", and falls back to the first event of the
// timeline when neither is set.
void Timeline::RestartEvent()
{
    const char* saved = Options_GetProfileValue("!SAVE_STATE", "timeline", "value");
    if (saved != nullptr)
    {
        // SetActiveTimeline writes the very key this text was read from, so it gets a copy.
        String name(saved);
        SetActiveTimeline(name.CStr());
    }
    const char* id = Options_GetProfileValue("!TIMELINES", databaseName.CStr(), "restart_event");
    if (id == nullptr)
    {
        id = Options_GetProfileValue("!TIMELINES", databaseName.CStr(), "event");
    }
    // StartEvent removes "restart_event" while it runs, and the id may point into that value. From
    // here on the pointer is only tested for null.
    String eventId(id != nullptr ? id : "");
    if (CV_HookSet(s_services.discardSavedGame, "TimelineServices.discardSavedGame"))
    {
        // Has to come before the start: with resume set, a saved game still present would be
        // loaded again when the event's parameters are sent.
        s_services.discardSavedGame();
    }
    TimelineStartParameters parameters;
    parameters.resume = id != nullptr;
    parameters.request = TIMELINE_REQUEST_FADE_BLACK;
    parameters.store = true;
    StartEvent(id != nullptr ? eventId.CStr() : nullptr, parameters);
}

// Unlike RestartEvent, this uses only the stored "event" and keeps the saved game, which is loaded
// once the event's level has been.
void Timeline::ResumeSavedEvent()
{
    const char* saved = Options_GetProfileValue("!SAVE_STATE", "timeline", "value");
    if (saved != nullptr)
    {
        String name(saved);
        SetActiveTimeline(name.CStr());
    }
    const char* id = Options_GetProfileValue("!TIMELINES", databaseName.CStr(), "event");
    String eventId(id != nullptr ? id : "");
    TimelineStartParameters parameters;
    parameters.resume = id != nullptr;
    parameters.request = TIMELINE_REQUEST_FADE_BLACK;
    parameters.store = true;
    StartEvent(id != nullptr ? eventId.CStr() : nullptr, parameters);
}

// Moves on to the following event. While the transition is in the stack the call is ignored, so
// several calls during one change can't skip events.
void Timeline::EndEvent()
{
    if (GetScreenManager().IsScreenInStackByName("TimelineTransition") || GetEventCount() == 0 ||
        currentEvent.IsEmpty())
    {
        return;
    }
    resume = false;
    UI_DeveloperPrint("Timeline ending event '%s'. Event duration was %.2f", currentEvent.CStr(),
                      (double)(NowMs() - eventStart) / 1000.0);
    const char* next = GetNextEventId(currentEvent.CStr());
    // No next id means that the current event isn't in this timeline or that the following entry
    // names none. The current event then simply stays.
    if (next == nullptr)
    {
        return;
    }
    String nextId(next);
    StartEvent(nextId.CStr(), TimelineStartParameters{false, TIMELINE_REQUEST_DEFAULT, true});
}

// Order wraps around: with 3 events, index 2 leads to (2 + 1) % 3 = 0. If the following entry is a
// JUMP, the id in its "event" attribute is returned without checking that it exists.
const char* Timeline::GetNextEventId(const char* id) const
{
    int count = GetEventCount();
    int index = events != nullptr && id != nullptr ? events->GetNodeIndex(id) : -1;
    if (index < 0 || count == 0)
    {
        return nullptr;
    }
    DMNode* next = GetEventByIndex((index + 1) % count);
    const char* type = next->GetValue("type");
    if (type != nullptr && strcmp(type, "JUMP") == 0)
    {
        return next->GetValue("event");
    }
    return next->GetId();
}

// Walks from the first event up to the target and reports each one passed to the processor as
// skipped, then starts the target. With a null id all events are passed and the first one starts.
// An unknown id also passes them all before StartEvent reports it.
void Timeline::JumpToEvent(const char* id)
{
    // The id may be the text of currentEvent, which the loop overwrites.
    String target(id != nullptr ? id : "");
    if (processor != nullptr)
    {
        processor->OnJumpToEvent(id != nullptr ? target.CStr() : nullptr);
    }
    for (int i = 0; i < GetEventCount(); ++i)
    {
        DMNode* node = GetEventByIndex(i);
        if (id != nullptr && node->GetId() != nullptr && target == node->GetId())
        {
            break;
        }
        // Set before the callback, so a processor asking for the current event gets the one being
        // skipped. The target itself becomes current only when its parameters are sent.
        currentEvent.Assign(node->GetId() != nullptr ? node->GetId() : "");
        if (processor != nullptr)
        {
            processor->OnSkipEvent(id != nullptr ? target.CStr() : nullptr, node);
        }
    }
    StartEvent(id != nullptr ? target.CStr() : nullptr,
               TimelineStartParameters{false, TIMELINE_REQUEST_DEFAULT, true});
}

// The key screen is the one named by "key_screen", or else the last item of "screens", which is
// the topmost of them.
Screen* Timeline::GetKeyScreenForEvent(const char* id) const
{
    DMNode* event = FindEvent(id);
    if (event == nullptr)
    {
        UI_Report(2, "Unknown event id '%s' in Timeline::GetKeyScreenForEvent.", id != nullptr ? id : "");
        return nullptr;
    }
    String item;
    const char* key = event->GetValue("key_screen");
    if (key != nullptr)
    {
        item.Assign(key);
    }
    else
    {
        Array<String> items;
        SplitItems(event->GetValue("screens"), &items);
        if (items.Count() > 0)
        {
            item = items[items.Count() - 1];
        }
    }
    Screen* screen = item.IsEmpty() ? nullptr : Screen::GetScreen(ResolveItem(item.CStr()).CStr());
    if (screen == nullptr)
    {
        UI_Report(2, "No Key Screen found for event id '%s' in Timeline::GetKeyScreenForEvent.", id);
    }
    return screen;
}

// Makes the event current and hands out its data: parameters to the key screen, then the game,
// level and saved game, then the saved place. The transition calls it while the view is covered
// and before the screens load.
bool Timeline::SendEventParametersToKeyScreen(const char* id)
{
    if (id == nullptr && GetEventCount() > 0)
    {
        id = GetEventByIndex(0)->GetId();
    }
    DMNode* event = FindEvent(id);
    if (event == nullptr)
    {
        UI_Report(2, "Unknown event id '%s' in Timeline::SendEventParametersToKeyScreen.",
                  id != nullptr ? id : "");
        return false;
    }
    currentEvent.Assign(event->GetId());
    eventStart = NowMs();
    Screen* key = GetKeyScreenForEvent(currentEvent.CStr());
    ScreenManager& manager = GetScreenManager();
    for (int i = 0; i < event->GetNumberOfValues(); ++i)
    {
        const char* name = event->GetValueKeyByIndex(i);
        // The prefix is five characters long, so "parm_mode" arrives at the screen as message
        // "mode". Without a key screen the parameters are skipped, but the game is still started.
        if (name != nullptr && strncmp(name, "parm_", 5) == 0 && key != nullptr)
        {
            manager.SendScreenMessage(key, name + 5, event->GetValueByIndex(i));
        }
    }
    const char* game = event->GetValue("game");
    // The processor is asked first, even for events without a game. If it returns true it has
    // dealt with the event, and the game handling here is left out.
    if ((processor == nullptr || !processor->ProcessEvent(event)) && game != nullptr)
    {
        if (!CV_HookSet(s_services.setActiveGame, "TimelineServices.setActiveGame") ||
            !s_services.setActiveGame(game))
        {
            UI_Report(2, "Timeline::SendEventParametersToKeyScreen: event referring to unknown game '%s'",
                      game);
        }
        else
        {
            const char* level = event->GetValue("level");
            if (CV_HookSet(s_services.loadLevel, "TimelineServices.loadLevel"))
            {
                // An event without a "level" uses its own id as the level name.
                s_services.loadLevel(level != nullptr ? level : currentEvent.CStr());
            }
            // The saved game goes on top of a loaded level, so this follows loadLevel, and only
            // for a start that asked to resume.
            if (resume && CV_HookSet(s_services.hasSavedGame, "TimelineServices.hasSavedGame") &&
                s_services.hasSavedGame() &&
                CV_HookSet(s_services.loadSavedGame, "TimelineServices.loadSavedGame"))
            {
                s_services.loadSavedGame();
            }
        }
    }
    if (!noStore && CV_HookSet(s_services.storeTimelineEvent, "TimelineServices.storeTimelineEvent"))
    {
        s_services.storeTimelineEvent(databaseName.CStr(), currentEvent.CStr());
    }
    return true;
}

// Needs an event with a "type". Without one it returns false and leaves the outputs as they were;
// other missing attributes read "n/a".
bool Timeline::GetEventInfo(const char* id, String* type, String* game, String* screens, int* index) const
{
    DMNode* event = FindEvent(id);
    const char* kind = event != nullptr ? event->GetValue("type") : nullptr;
    if (kind == nullptr)
    {
        return false;
    }
    type->Assign(kind);
    const char* gameName = event->GetValue("game");
    game->Assign(gameName != nullptr ? gameName : "n/a");
    const char* list = event->GetValue("screens");
    screens->Assign(list != nullptr ? list : "n/a");
    *index = events->GetNodeIndex(id);
    return true;
}

namespace
{
const char* CallString(cv_script_call_t* call, int index)
{
    return call->GetStringArgument != nullptr ? call->GetStringArgument(call, index) : nullptr;
}

int ScriptSetActiveTimeline(cv_script_call_t* call)
{
    const char* name = CallString(call, 0);
    if (name != nullptr)
    {
        s_timeline.SetActiveTimeline(name);
    }
    return 0;
}

int ScriptStartEvent(cv_script_call_t* call)
{
    const char* id = CallString(call, 0);
    // StartEvent takes null as the first event, so a script call without an id is stopped here.
    if (id != nullptr)
    {
        s_timeline.StartEvent(id, TimelineStartParameters{false, TIMELINE_REQUEST_DEFAULT, true});
    }
    return 0;
}

int ScriptRestartEvent(cv_script_call_t*)
{
    s_timeline.RestartEvent();
    return 0;
}

int ScriptEndEvent(cv_script_call_t*)
{
    s_timeline.EndEvent();
    return 0;
}

int ScriptResumeSavedEvent(cv_script_call_t*)
{
    s_timeline.ResumeSavedEvent();
    return 0;
}
} // namespace

void Timeline_RegisterScriptFunctions()
{
    const cv_script_registry_hooks_t* registry = CVI_GetScriptRegistryHooks();
    if (!CV_HookSet(registry->RegisterSquirrelFunction,
                    "cv_script_registry_hooks_t.RegisterSquirrelFunction"))
    {
        return;
    }
    cv_api_t* api = Framework_GetEngineApi();
    // Remembered so that the closing call is made exactly when the opening one was.
    bool synchronise =
        api != nullptr && api->threading != nullptr && api->threading->BeginSynchronize != nullptr;
    if (synchronise)
    {
        api->threading->BeginSynchronize();
    }
    registry->RegisterSquirrelFunction("Timeline_SetActiveTimeline", ScriptSetActiveTimeline, "",
                                       "string timeline_xml",
                                       "Sets active timeline xml. By default timeline.xml is used.");
    registry->RegisterSquirrelFunction("Timeline_StartEvent", ScriptStartEvent, "", "string id",
                                       "Starts timeline event with given id.");
    registry->RegisterSquirrelFunction("Timeline_RestartEvent", ScriptRestartEvent, "", "",
                                       "Restarts current timeline event.");
    registry->RegisterSquirrelFunction("Timeline_EndEvent", ScriptEndEvent, "", "",
                                       "Ends current timeline event.");
    registry->RegisterSquirrelFunction("Timeline_ResumeSavedEvent", ScriptResumeSavedEvent, "", "",
                                       "Resumes saved timeline event.");
    if (synchronise)
    {
        api->threading->EndSynchronize();
    }
}

void Timeline_InstallHooks()
{
    // Works on a copy of the whole table and sets it back, so entries filled in by others are
    // kept.
    cv_game_manager_hooks_t game = *CVI_GetGameManagerHooks();
    game.RegisterTimelineFunctions = Timeline_RegisterScriptFunctions;
    game.SetActiveTimeline = [](const char* fileName) { s_timeline.SetActiveTimeline(fileName); };
    game.UnloadTimeline = [] { s_timeline.Unload(); };
    CVI_SetGameManagerHooks(&game);

    EmberlineServiceHooks& services = GetEmberlineHooks().services;
    services.InstallTimelineProcessor = [] { s_timeline.SetProcessor(&s_gameProcessor); };
    services.StartTimelineEvent = [](const char* name, bool resume, int request, bool store) {
        // A null name is passed through and starts the first event, unlike in the script function.
        s_timeline.StartEvent(name, TimelineStartParameters{resume, request, store});
    };
    ScreenManager_Services().switchScreens = [](const char* names)
    { GetTimelineTransition().SwitchToScreens(names); };
}
