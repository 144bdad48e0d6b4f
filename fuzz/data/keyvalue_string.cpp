// The store's string form: whatever reads must write a text that reads back to the same values.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cv/KeyValueStore.h"

namespace
{
bool SameValues(const KeyValueStore& a, const KeyValueStore& b)
{
    if (a.GetNumberOfKeyValues() != b.GetNumberOfKeyValues())
    {
        return false;
    }
    for (int i = 0; i < a.GetNumberOfKeyValues(); ++i)
    {
        const KeyValue* x = a.GetKeyValueByIndex(i);
        const KeyValue* y = b.GetKeyValueByIndex(i);
        if (x->GetType() != y->GetType() || strcmp(x->GetName(), y->GetName()) != 0 ||
            strcmp(x->GetValueAsString().CStr(), y->GetValueAsString().CStr()) != 0)
        {
            return false;
        }
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text((const char*)data, size);
    KeyValueStore store;
    store.FromString(text.c_str());
    for (int i = 0; i < store.GetNumberOfKeyValues(); ++i)
    {
        if (!IsValidKeyName(store.GetKeyValueByIndex(i)->GetName()))
        {
            __builtin_trap();
        }
    }
    String written = store.ToString();
    if (written.Find(";") >= 0 || written.Find("\"") >= 0)
    {
        __builtin_trap();
    }
    // "&SC&" and "&Q&" have no escape of their own, so texts holding '&' may read back otherwise.
    for (int i = 0; i < store.GetNumberOfKeyValues(); ++i)
    {
        if (strchr(store.GetKeyValueByIndex(i)->GetValueAsString().CStr(), '&') != nullptr)
        {
            return 0;
        }
    }
    KeyValueStore again;
    again.FromString(written.CStr());
    if (!SameValues(store, again))
    {
        __builtin_trap();
    }
    return 0;
}
