// XML model files: arbitrary bytes as the database of a model's name, read by the XML model reader into
// materials, surfaces, weights and bones, then the geometry work a loaded model gets.
#include <cstddef>
#include <cstdint>

#include "cv/DataManager.h"
#include "cv/Model.h"

namespace
{
const char kName[] = "models/fuzz/input.xml";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader takes its database from the manager by name: the bytes are put there first.
    DataManager* manager = DataManager::GetFrameworkInstance();
    DMDatabase* database = manager->CreateDatabase(kName);
    if (!database->LoadFromMemory(data, size))
    {
        manager->ReleaseDatabaseByName(kName);
        return 0;
    }
    Model model;
    if (model.LoadFromXML(kName))
    {
        for (ModelSurface* surface : model.surfaces)
        {
            surface->CalculateNormals();
            surface->CalculateTangents();
        }
        model.CalculateBounds();
    }
    model.Free();
    manager->ReleaseDatabaseByName(kName);
    return 0;
}
