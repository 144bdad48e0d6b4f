// XML model files: arbitrary bytes as the database of a model's name, read by the XML model reader into
// materials, surfaces, weights and bones, then the geometry work a loaded model gets.
#include <cstddef>
#include <cstdint>

#include "../ManagedDatabase.h"
#include "content/Model.h"

namespace
{
const char kName[] = "models/fuzz/input.xml";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (PutManagedDatabase(kName, data, size) == nullptr)
    {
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
    ReleaseManagedDatabases();
    return 0;
}
