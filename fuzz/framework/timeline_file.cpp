// Timeline files: arbitrary bytes as the database of a timeline's name, made the active timeline, every
// event looked up and described, then the timeline unloaded.
#include <cstddef>
#include <cstdint>

#include "../ManagedDatabase.h"
#include "framework/Timeline.h"

namespace
{
const char kName[] = "timelines/fuzz.xml";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (PutManagedDatabase(kName, data, size) == nullptr)
    {
        return 0;
    }
    Timeline& timeline = GetTimeline();
    if (timeline.SetActiveTimeline(kName))
    {
        for (int i = -1; i <= timeline.GetEventCount() && i < 256; ++i)
        {
            DMNode* event = timeline.GetEventByIndex(i);
            const char* id = event != nullptr ? event->GetId() : nullptr;
            String type, game, screens;
            int index = -1;
            timeline.GetEventInfo(id, &type, &game, &screens, &index);
        }
        timeline.Unload();
    }
    ReleaseManagedDatabases();
    return 0;
}
