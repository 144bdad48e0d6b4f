// Model container reader: arbitrary bytes as a .model file, then the geometry work a loaded model gets.
#include <cstddef>
#include <cstdint>

#include "content/Model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Model model;
    model.name = "models/fuzz/input.model";
    if (model.LoadFromContainerMemory(data, size, model.name.CStr()))
    {
        for (ModelSurface* surface : model.surfaces)
        {
            surface->CalculateNormals();
            surface->CalculateTangents();
            float point[3] = {0, 0, -100};
            surface->SortTrianglesByDistance(point);
            surface->Optimize();
        }
        model.CalculateBounds();
        model.FillVertexArrays();
    }
    model.Free();
    return 0;
}
