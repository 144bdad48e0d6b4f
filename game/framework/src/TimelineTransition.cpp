// The screen every timeline event change runs through.
#include <cstring>

#include "cv/Core.h"
#include "cv/FeatureManager.h"
#include "cv/UnsetHook.h"
#include "framework/FrameworkApi.h"
#include "framework/Timeline.h"
#include "framework/screens/ScreenManager.h"
#include "screens/ScreenEngine.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

namespace
{
bool IsProductFeature(const char* word)
{
    return GetFeatureManager().ProductFeatureExists(word);
}

cv_api_t* Api()
{
    return Framework_GetEngineApi();
}
} // namespace

TimelineTransition::TimelineTransition()
{
    // StartEvent, EndEvent and SwitchToScreens look the screen up by this exact name, so they must
    // change together.
    SetName("TimelineTransition");
}

TimelineTransition::~TimelineTransition()
{
    delete uiSet;
    // The base class destructor runs after this one and must not see the deleted pointer.
    uiSet = nullptr;
}

namespace
{
TimelineTransition* s_instance = nullptr;
}

TimelineTransition& GetTimelineTransition()
{
    // Made on first use, so that programs and tests without a timeline have no such screen in the ring.
    if (s_instance == nullptr)
    {
        s_instance = new TimelineTransition();
    }
    return *s_instance;
}

// References obtained earlier are dead after this. A later GetTimelineTransition call makes a new
// transition.
void TimelineTransition_Destroy()
{
    delete s_instance;
    s_instance = nullptr;
}

// Puts the transition back to idle and clears the event id. Callers therefore run the preload
// before setting their id, or it would be lost.
bool TimelineTransition::Preload()
{
    LoadUISet("ui");
    phase = 0;
    loaderState.store(0);
    eventId.Assign("");
    return true;
}

// Targets are listed from bottom to top. A null screen is reported and left out, so the phases
// that walk the list can use its entries unchecked.
void TimelineTransition::AddTargetScreen(Screen* screen, bool reenter)
{
    if (screen == nullptr)
    {
        UI_Report(2, "TimelineTransition::AddTargetScreen has null screen parameter!");
        return;
    }
    targets.Add(Target{screen, (uint8_t)(reenter ? 1 : 0)});
}

void TimelineTransition::SetTransitionType(int type)
{
    transitionType = type != 0 ? 1 : 0;
    UI_DeveloperPrint("SetTransitionType %d (%s)", type, type != 0 ? "DYNAMIC" : "FADE_BLACK");
}

void TimelineTransition::SetFaderAlpha(float value)
{
    // A layout without this component is accepted, and the call then does nothing.
    if (UIComp* fader = GetComp("fader"))
    {
        fader->alpha = value;
    }
}

// Runs the same transition without a timeline event. The empty event id makes Step leave out the
// news and the event parameters.
void TimelineTransition::SwitchToScreens(const char* names, float fadeSeconds)
{
    Screen::EnsurePreloaded(this);
    eventId.Assign("");
    ClearTargets();
    if (names != nullptr)
    {
        const char* start = names;
        for (;;)
        {
            const char* comma = strchr(start, ',');
            String name(start, comma != nullptr ? (int)(comma - start) : (int)strlen(start));
            // Reenter is false, so a listed screen that is already showing stays as it is.
            AddTargetScreen(Screen::GetScreen(name.CStr()), false);
            if (comma == nullptr)
            {
                break;
            }
            start = comma + 1;
        }
    }
    SetTransitionType(0);
    SetFaderAlpha(1.0f);
    // As a timeline event's transition_duration: no time is as good as none.
    float speed = fadeSeconds > 0.0f ? 1.0f / fadeSeconds : kTimelineInstantFadeSpeed;
    fadeInSpeed = speed;
    fadeOutSpeed = speed;
    pushDelay = 0;
    GetScreenManager().PushScreenByName("TimelineTransition", 0);
}

void TimelineTransition::Update(float dt)
{
    // Work begins only when the fade-in is complete, because screens removed earlier would be seen
    // going.
    if (alpha >= 1.0f && !leaving && phase == 0)
    {
        phase = 1;
        Step();
    }
    if (phase != 0)
    {
        // The delay starts counting once the view is covered and runs while the screens load, so
        // loading time is not added to it.
        pushDelay -= dt;
        Step();
        if (phase == 6)
        {
            phase = 0;
            // An event started while this one was under way runs now, on this transition.
            if (!GetTimeline().StartQueuedEvent())
            {
                // Without a fade it goes in this frame: no frame more of black over the new screens.
                if (fadeOutSpeed >= kTimelineInstantFadeSpeed)
                {
                    alpha = 0.0f;
                }
                GetScreenManager().PopScreen(this, true);
            }
        }
    }
}

// Advances by one phase at most: 1 removes old screens, 2 waits for them to leave and may show
// news, 3 sends the event parameters and starts loading, 4 waits for the loader and the delay and
// then pushes, 5 finishes. Phase 6 is left for Update to handle.
void TimelineTransition::Step()
{
    ScreenManager& manager = GetScreenManager();
    if (phase == 2)
    {
        // Screens popped with an animation are still in the stack. Going on now would mix them
        // with the new ones.
        for (int i = 0; i < manager.stack.count; ++i)
        {
            if (manager.stack[i] != this && manager.stack[i]->leaving)
            {
                return;
            }
        }
    }
    if (IsProductFeature("NEWS"))
    {
        Screen* top = manager.GetTopScreen();
        if (top != nullptr && strcmp(top->GetName(), "VexlorNews") == 0)
        {
            return;
        }
    }
    switch (phase)
    {
    case 1:
        DoTransitionPhasePop();
        break;
    case 2:
    {
        // The news screen, when one shows, goes on top and holds the transition until it leaves.
        TimelineServices& services = Timeline_Services();
        // Set before the news is shown, so it is asked for once per event. While it is on top, the
        // check above stops phase 3.
        phase = 3;
        if (!eventId.IsEmpty() && CV_HookSet(services.hasPendingNews, "TimelineServices.hasPendingNews") &&
            CV_HookSet(services.tryShowNews, "TimelineServices.tryShowNews") && services.hasPendingNews())
        {
            // Quitting while the news shows resumes at the event the transition goes to.
            UI_DeveloperPrint("Save at next timeline event.");
            Timeline& timeline = GetTimeline();
            const char* current = timeline.GetCurrentEventId();
            // Before the first event has become current there is no place to move on from, and
            // nothing is stored.
            if (current != nullptr && current[0] != '\0')
            {
                const char* next = timeline.GetNextEventId(current);
                if (next == nullptr)
                {
                    CV_Core_Report(CV_LOG_WARNING, "Warning: null timeline event.");
                }
                else if (CV_HookSet(services.storeTimelineEvent, "TimelineServices.storeTimelineEvent"))
                {
                    services.storeTimelineEvent(timeline.GetDatabaseName(), next);
                }
            }
            String trigger = String::Format("Before_%s", eventId.CStr());
            services.tryShowNews(trigger.CStr());
        }
        break;
    }
    case 3:
        if (!eventId.IsEmpty())
        {
            GetTimeline().SendEventParametersToKeyScreen(eventId.CStr());
        }
        if (loaderState.load() == 0)
        {
            phase = 4;
            // The loader walks its own list, so a change to targets on the main thread can't
            // disturb it.
            loaderScreens.Empty();
            for (const Target& target : targets)
            {
                loaderScreens.Add(target.screen);
            }
            loaderState.store(1);
            cv_api_t* api = Api();
            // A negative loadInline leaves the choice to the product feature; 0 asks for a thread
            // and a positive value loads inline.
            bool inlineLoad =
                loadInline >= 0 ? loadInline != 0 : IsProductFeature("NO_MULTITHREADED_LOADING");
            bool threaded = !inlineLoad && api != nullptr && api->threading != nullptr &&
                            api->threading->CreateThread != nullptr &&
                            api->threading->CreateThread("TimelineLoader", LoadingThread, this, 0) != 0;
            // Also reached when the thread could not be created, so the loading always takes
            // place. The call returns with the loader state already at 2.
            if (!threaded)
            {
                LoadingThread(this);
                manager.SkipNextFrameTime();
            }
        }
        break;
    case 4:
        // State 2 means that loading is finished. Both conditions must hold, so a delay of 1
        // second still applies if loading takes only 0.2.
        if (loaderState.load() == 2 && pushDelay <= 0)
        {
            uint32_t start = manager.GetTime();
            DoTransitionPhasePush();
            UI_DeveloperPrint("Pushing screens from main thread took %d msecs.",
                              (int)(manager.GetTime() - start));
            // Back to idle, or phase 3 of the next event would never start a load.
            loaderState.store(0);
        }
        break;
    case 5:
        phase = 6;
        // Comes after the flag has been used and before Update starts a queued event, which sets
        // its own.
        GetTimeline().ClearNoStore();
        break;
    default:
        break;
    }
}

void TimelineTransition::DoTransitionPhasePop()
{
    UI_DeveloperPrint("DoTransitionPhasePop.");
    ScreenManager& manager = GetScreenManager();
    // Bottom up over a copy: popping at once changes the stack.
    Array<Screen*> below;
    // Screens above the transition are not touched.
    for (int i = 0; i < manager.stack.count && manager.stack[i] != this; ++i)
    {
        below.Add(manager.stack[i]);
    }
    for (Screen* screen : below)
    {
        bool stays = false;
        for (const Target& target : targets)
        {
            // A target marked for reentry is removed like any other screen, and the push phase
            // then brings it in afresh.
            stays = stays || (target.screen == screen && target.reenter == 0);
        }
        if (stays)
        {
            continue;
        }
        UI_DeveloperPrint("DoTransitionPhasePop: removing '%s'", screen->GetName());
        // A dynamic change lets the screen leave with its animation. Behind black nobody would see
        // one, so it goes at once.
        manager.PopScreen(screen, transitionType != 0);
    }
    phase = 2;
}

void TimelineTransition::DoTransitionPhasePush()
{
    UI_DeveloperPrint("DoTransitionPhasePush.");
    ScreenManager& manager = GetScreenManager();
    Screen* anchor = this;
    // From the last target to the first, each screen is placed under the one before it. With
    // targets A and B this gives A, B, transition from bottom to top.
    for (int i = targets.Count() - 1; i >= 0; --i)
    {
        Screen* screen = targets[i].screen;
        if (manager.IsScreenInStack(screen) && !screen->leaving)
        {
            UI_DeveloperPrint("DoTransitionPhasePush: screen '%s' is already in stack no need to do anything",
                              screen->GetName());
        }
        else
        {
            UI_DeveloperPrint("DoTransitionPhasePush: pushing '%s'", screen->GetName());
            int index = manager.GetScreenIndex(anchor);
            if (index < 0)
            {
                index = manager.stack.count;
            }
            // The second argument is a depth from the top. With the anchor at index 2 of 3 screens
            // it is 1, just below the anchor.
            manager.PushScreen(screen, manager.stack.count - index);
        }
        // A push can be refused, so the anchor moves only to a screen that really is in the stack.
        if (manager.IsScreenInStack(screen))
        {
            anchor = screen;
        }
    }
    phase = 5;
}

// Enters the UI of each target, on its own thread or directly from Step. The main thread keeps out
// of these screens until the state is 2.
void TimelineTransition::LoadingThread(void* argument)
{
    TimelineTransition* transition = static_cast<TimelineTransition*>(argument);
    ScreenManager& manager = GetScreenManager();
    transition->loaderState.store(1);
    ++manager.loadingIndicatorRequests;
    uint32_t start = manager.GetTime();
    for (int i = 0; i < transition->loaderScreens.Count(); ++i)
    {
        Screen* screen = transition->loaderScreens[i];
        if (screen == nullptr)
        {
            UI_Report(2, "Null screen in TimelineTransition_LoadingThread list index #%d.", i);
            continue;
        }
        if (screen->uiSet != nullptr)
        {
            screen->uiSet->OnEnter();
        }
    }
    UI_DeveloperPrint("Loading thread spent %d msecs loading screens.", (int)(manager.GetTime() - start));
    --manager.loadingIndicatorRequests;
    // Must stay last, since the main thread may push the screens as soon as it reads this value.
    transition->loaderState.store(2);
}

void TimelineTransition::Draw()
{
    // A dynamic change keeps the old and new screens visible, so no black is drawn.
    if (transitionType != 0)
    {
        return;
    }
    ScreenManager& manager = GetScreenManager();
    screens::SetBlendMode(1);
    screens::SetColor(0, 0, 0);
    screens::SetAlpha(alpha);
    screens::DrawRect(0, 0, (float)manager.width + 2 * manager.offsetX,
                      (float)manager.height + 2 * manager.offsetY);
    // Colour and alpha are shared drawing state; left as they are, they would tint whatever is
    // drawn next.
    screens::SetColor(1, 1, 1);
    screens::SetAlpha(1);
}
