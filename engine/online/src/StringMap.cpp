// Ordered key/value text list of analytics events.
#include "cv/StringMap.h"

// Appends entries without looking for an equal key, so duplicates can exist; GetValue returns the
// first match by reference and adds an entry when none matches, so even a lookup can grow the map.
void StringMap::Add(const char* key, const char* value)
{
    StringMapEntry entry;
    entry.key.Assign(key);
    entry.value.Assign(value);
    Add(entry);
}

String& StringMap::GetValue(const char* key)
{
    for (int i = 0; i < count; ++i)
    {
        if (data[i].key.Equals(key != nullptr ? key : ""))
        {
            return data[i].value;
        }
    }
    Add(key, nullptr);
    return data[count - 1].value;
}
