// Simulated cloud file: arbitrary bytes read as the image of "user://simulated.cloud", then every stored
// value read back.
#include <cstdint>
#include <cstring>

#include "cv/Core.h"
#include "cv/Memory.h"
#include "cv/SimulatedServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SimulatedCloudImplementation cloud;
    cloud.saveOnWrite = false;
    cloud.LoadFromMemory(data, size);
    for (SimulatedCloudEntry* entry : cloud.table)
    {
        cv_byte_buffer_t* value = cloud.ReadData(entry->key.CStr());
        if (value == nullptr || (uint32_t)value->size != entry->size ||
            (entry->size > 0 && memcmp(value->data, entry->data, entry->size) != 0))
        {
            __builtin_trap();
        }
        CV_Core_FreeByteBuffer(value);
    }
    return 0;
}
