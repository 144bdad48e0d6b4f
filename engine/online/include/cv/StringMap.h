// An ordered list of key/value texts: the values of one analytics event. Keys may repeat; appending does not
// look them up.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"

struct StringMapEntry
{
    String key;
    String value;
};

class StringMap : public Array<StringMapEntry>
{
  public:
    // Appends copies of both texts. The entry may be one of this list: it is copied before the old block
    // goes.
    void Add(const StringMapEntry& entry) { Array<StringMapEntry>::Add(entry); }
    void Add(const char* key, const char* value);
    // Makes this list an entry-by-entry copy of the other.
    void Assign(const StringMap& other) { CopyFrom(other); }
    // The value of the first entry with the key; a missing key is appended with an empty value.
    String& GetValue(const char* key);
};
