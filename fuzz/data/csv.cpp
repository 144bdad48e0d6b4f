// CSV tables from memory.
#include <cstddef>
#include <cstdint>

#include "cv/DataManager.h"

// Saves whatever table the load leaves behind as text, then deletes the returned buffer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DMDatabase database;
    database.LoadCSVFromMemory(data, size);
    TextBuffer* text = database.SaveToMemory();
    delete text;
    return 0;
}
