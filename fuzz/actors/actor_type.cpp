// Actor type files: arbitrary bytes as a type database, parsed into a type, written back and parsed again,
// and an actor type copied from it. Names inside the file (templates, props, models, effects) reach the
// loaders as they would in the game.
#include <cstddef>
#include <cstdint>

#include "actors/ActorsLog.h"
#include "actors/collision/FriendGroups.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/ActorAI.h"
#include "actors/render/ActorRenderer.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "cv/DataManager.h"
#include "content/ModelManager.h"

namespace
{
void Quiet(int, const char*, void*) {}

void SetUpOnce()
{
    static bool done = false;
    if (done)
    {
        return;
    }
    done = true;
    Actors_SetReportHook(&Quiet, nullptr);
    CommandWords_InternBuiltIns(CommandWordTable::Global(), g_commandWords);
    ActorAI_RegisterFrameworkAIs(&ActorAIRegistry::Global());
    ActorAIRegistry::Global().InitializePrototypes();
    ActorRendererRegistry::Global().Register(ActorRenderer_CreateFrameworkRenderer("Default", 4));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    DMDatabase database;
    database.SetName("actors/fuzz.xml");
    if (!database.LoadFromMemory(data, size))
    {
        return 0;
    }
    {
        ActorType type("actors/fuzz.xml");
        type.Parse(&database);
        DMDatabase* written = type.WriteToDatabase();
        if (written != nullptr)
        {
            ActorType again("actors/fuzz.xml");
            again.Parse(written);
            ActorType copy("actors/fuzz-copy.xml");
            copy.CopyFrom(again);
            DataManager::GetFrameworkInstance()->ReleaseDatabase(written);
        }
    }
    ActorTypeRegistry::Global().Clear();
    DataManager::GetFrameworkInstance()->ReleaseAll();
    ModelManager::GetInstance()->FreeAllModels();
    return 0;
}
