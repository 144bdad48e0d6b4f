// XML database text from memory, in both instances; whatever loads must save to a text that loads again.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "cv/DataManager.h"
#include "cv/XMLReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (DMVariant variant : {DM_VARIANT_ENGINE, DM_VARIANT_FRAMEWORK})
    {
        DMDatabase database(variant);
        if (!database.LoadFromMemory(data, size))
        {
            continue;
        }
        TextBuffer* text = database.SaveToMemory();
        DMDatabase again(variant);
        if (!again.LoadFromMemory(text->CStr(), text->Length()) ||
            again.GetNumberOfArrays() != database.GetNumberOfArrays())
        {
            __builtin_trap();
        }
        for (int i = 0; i < database.GetNumberOfArrays(); ++i)
        {
            if (again.GetArrayByIndex(i)->GetNumberOfNodes() !=
                database.GetArrayByIndex(i)->GetNumberOfNodes())
            {
                __builtin_trap();
            }
        }
        delete text;
    }
    // The bare reader, record by record.
    XMLReader reader(DM_VARIANT_FRAMEWORK);
    if (reader.OpenMemory(data, size))
    {
        while (reader.NextElement() != nullptr)
        {
        }
    }
    return 0;
}
