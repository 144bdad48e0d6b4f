// Tag registries and tag sets.
#include "world/TagSet.h"

#include <cstring>

#include "cv/Core.h"

// Maps tag names to small integer indices and keeps sets of those indices as bits. A registry
// numbers names in the order they are first seen and only appends, so an index stays valid for the
// registry's lifetime. The constructor fills slot 0 with an empty string, which lets 0 mean "no
// tag" everywhere. Actor and animation tags are numbered separately, so a set makes sense only
// with the registry that filled it; a null registry means the actor one.
TagRegistry::TagRegistry()
{
    names.Add(String());
}

int TagRegistry::Find(const char* name) const
{
    if (name == nullptr || name[0] == 0)
    {
        return 0;
    }
    for (int i = 1; i < names.Count(); ++i)
    {
        if (names[i].Equals(name))
        {
            return i;
        }
    }
    return 0;
}

int TagRegistry::FindOrRegister(const char* name)
{
    int index = Find(name);
    if (index != 0 || name == nullptr || name[0] == 0)
    {
        return index;
    }
    // The count includes the reserved slot 0, so at most kMaxTags - 1 names fit. A full registry
    // returns 0, which callers treat as no tag.
    if (names.Count() >= kMaxTags)
    {
        CV_Core_Report(1, "Too many tags: can't register '%s' (maximum is %d).", name, kMaxTags - 1);
        return 0;
    }
    names.Add(String(name));
    CV_Core_Log(0, "Registering tag #%d: '%s'", names.Count() - 1, name);
    return names.Count() - 1;
}

// Index 0 gives null just like an index out of range, so Format can skip bits that have no name.
const char* TagRegistry::GetName(int index) const
{
    if (index < 1 || index >= names.Count())
    {
        return nullptr;
    }
    return names[index].CStr();
}

TagRegistry* TagRegistry::GetActorTags()
{
    static TagRegistry registry;
    return &registry;
}

TagRegistry* TagRegistry::GetAnimationTags()
{
    static TagRegistry registry;
    return &registry;
}

void TagSet::Clear()
{
    memset(bits, 0, sizeof(bits));
}

void TagSet::Set(int index)
{
    if (index >= 0 && index < TagRegistry::kMaxTags)
    {
        // The upper part of the index picks the 32-bit word and the low five bits the position in
        // it: index 37 is bit 5 of word 1.
        bits[index >> 5] |= 1u << (index & 31);
    }
}

void TagSet::Reset(int index)
{
    if (index >= 0 && index < TagRegistry::kMaxTags)
    {
        bits[index >> 5] &= ~(1u << (index & 31));
    }
}

bool TagSet::Test(int index) const
{
    if (index < 0 || index >= TagRegistry::kMaxTags)
    {
        return false;
    }
    return (bits[index >> 5] & (1u << (index & 31))) != 0;
}

// Asking about an unknown name registers it, so even a query can use up a slot.
bool TagSet::TestByName(const char* name, TagRegistry* registry)
{
    TagRegistry* tags = registry != nullptr ? registry : TagRegistry::GetActorTags();
    int index = tags->FindOrRegister(name);
    return index != 0 && Test(index);
}

// An empty other set is contained in every set.
bool TagSet::ContainsAll(const TagSet& other) const
{
    for (int i = 0; i < 8; ++i)
    {
        if ((bits[i] & other.bits[i]) != other.bits[i])
        {
            return false;
        }
    }
    return true;
}

void TagSet::Union(const TagSet& other)
{
    for (int i = 0; i < 8; ++i)
    {
        bits[i] |= other.bits[i];
    }
}

void TagSet::Remove(const TagSet& other)
{
    for (int i = 0; i < 8; ++i)
    {
        bits[i] &= ~other.bits[i];
    }
}

bool TagSet::IsEmpty() const
{
    for (uint32_t word : bits)
    {
        if (word != 0)
        {
            return false;
        }
    }
    return true;
}

bool TagSet::operator==(const TagSet& other) const
{
    return memcmp(bits, other.bits, sizeof(bits)) == 0;
}

// Adds to the bits already set; call Clear first to replace them. Null text changes nothing.
void TagSet::Parse(const char* text, TagRegistry* registry)
{
    if (text == nullptr)
    {
        return;
    }
    TagRegistry* tags = registry != nullptr ? registry : TagRegistry::GetActorTags();
    const char* start = text;
    while (true)
    {
        const char* end = strchr(start, ',');
        int length = end != nullptr ? (int)(end - start) : (int)strlen(start);
        // Blanks around the names are not part of them.
        while (length > 0 && (*start == ' ' || *start == '\t'))
        {
            ++start;
            --length;
        }
        while (length > 0 && (start[length - 1] == ' ' || start[length - 1] == '\t'))
        {
            --length;
        }
        // Empty fields, as in "a,,b" or after a trailing comma, are skipped.
        if (length > 0)
        {
            String name(start, length);
            int index = tags->FindOrRegister(name.CStr());
            if (index != 0)
            {
                Set(index);
            }
        }
        if (end == nullptr)
        {
            break;
        }
        start = end + 1;
    }
}

// Lists names in index order, each followed by a comma. Parse accepts the trailing comma.
String TagSet::Format(const TagRegistry* registry) const
{
    const TagRegistry* tags = registry != nullptr ? registry : TagRegistry::GetActorTags();
    String result;
    for (int i = 1; i < TagRegistry::kMaxTags; ++i)
    {
        const char* name = Test(i) ? tags->GetName(i) : nullptr;
        if (name != nullptr)
        {
            result.Append(name);
            result.Append(",");
        }
    }
    return result;
}
