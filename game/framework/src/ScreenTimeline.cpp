// The developer screen that lists the timeline's events and plays one.
#include <cstring>

#include "cv/DataManager.h"
#include "framework/FrameworkApi.h"
#include "framework/Timeline.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompListbox.h"
#include "ui/UISet.h"
#include "cv/UnsetHook.h"

namespace
{
// Sole instance, shared by the Register and Destroy functions below.
ScreenTimeline* s_screen = nullptr;
}

ScreenTimeline::ScreenTimeline()
{
    SetName("Timeline");
}

ScreenTimeline::~ScreenTimeline()
{
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenTimeline::Preload()
{
    LoadUISet("ui");
    return true;
}

// Rebuilds the list on each entry, with one line per event in timeline order, so a line's index is
// also its event's index. SelectedEventId relies on this.
void ScreenTimeline::OnEnter()
{
    Timeline& timeline = GetTimeline();
    // Loaded again, so that edits of the file show without a restart.
    const char* active = timeline.GetActiveTimelineName();
    if (active != nullptr)
    {
        // Copied first, because the pointer came from the timeline and may not outlive Unload.
        String name(active);
        timeline.Unload();
        timeline.SetActiveTimeline(name.CStr());
    }
    UICompListbox* list = GetComp<UICompListbox>("Events");
    if (list == nullptr)
    {
        return;
    }
    // Old lines must go first, or a second visit would append duplicates and shift the indices.
    list->RemoveAllLines();
    cv_api_t* api = Framework_GetEngineApi();
    cv_bitmap_t* none = api != nullptr && api->graphics != nullptr && api->graphics->GetBitmap != nullptr
                            ? api->graphics->GetBitmap("!NONE")
                            : nullptr;
    for (int i = 0; i < timeline.GetEventCount(); ++i)
    {
        DMNode* event = timeline.GetEventByIndex(i);
        const char* id = event->GetId() != nullptr ? event->GetId() : "";
        int line = list->AddLine(none, "%s", id);
        const char* type = event->GetValue("type");
        const char* game = event->GetValue("game");
        // An event of type GAME with game "abc" shows "GAME=abc"; other types show just the type,
        // and a missing value shows as empty text.
        if (type != nullptr && strcmp(type, "GAME") == 0)
        {
            list->SetLineSecondText(line, "GAME=%s", game != nullptr ? game : "");
        }
        else
        {
            list->SetLineSecondText(line, "%s", type != nullptr ? type : "");
        }
    }
}

// Returns an empty string when the list is missing, no event matches the selected index or the
// event has no id. Callers test for that instead of for null.
String ScreenTimeline::SelectedEventId()
{
    UICompListbox* list = GetComp<UICompListbox>("Events");
    int index = list != nullptr ? list->GetSelectedLineIndex() : -1;
    DMNode* event = GetTimeline().GetEventByIndex(index);
    return String(event != nullptr && event->GetId() != nullptr ? event->GetId() : "");
}

// Polls the selection every update, so the labels follow it without a selection event.
void ScreenTimeline::Update(float)
{
    String id = SelectedEventId();
    String type;
    String game;
    String screens;
    int index = 0;
    // With no usable selection the labels keep their previous text.
    if (id.IsEmpty() || !GetTimeline().GetEventInfo(id.CStr(), &type, &game, &screens, &index))
    {
        return;
    }
    ScreenManager::SetCompText(GetComp("QuestName"), "%s", game.CStr());
    ScreenManager::SetCompText(GetComp("QuestDesc"), "%s", screens.CStr());
}

bool ScreenTimeline::OnClick(UIComp* comp)
{
    // Matches a part of the name, case-sensitively: "PlayButton" counts, "play" does not.
    if (comp != nullptr && strstr(comp->name.CStr(), "Play") != nullptr)
    {
        String id = SelectedEventId();
        if (!id.IsEmpty())
        {
            TimelineServices& services = Timeline_Services();
            // The saved game is discarded before the jump, and only once an event is known to be
            // selected. An unset hook skips this step but not the jump.
            if (CV_HookSet(services.discardSavedGame, "TimelineServices.discardSavedGame"))
            {
                services.discardSavedGame();
            }
            GetTimeline().JumpToEvent(id.CStr());
        }
    }
    // Returns true for every click, whether or not it started an event.
    return true;
}

// Creates the screen on the first call; later calls return the same one, which stays owned here,
// so callers must not delete it.
ScreenTimeline* ScreenTimeline_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenTimeline();
    }
    return s_screen;
}

void ScreenTimeline_Destroy()
{
    delete s_screen;
    // Cleared so that a later Register creates a new screen instead of returning the deleted one.
    s_screen = nullptr;
}
