/*
 * Gives tag names small fixed numbers and keeps groups of tags as bits at those numbers.
 * Registering a name searches and appends under a lock, while reading a name back takes no lock
 * here and relies on the published count. Sets hold no names, so two sets can be compared only if
 * their numbers came from the same registry, and text goes in and out through that registry.
 * Number 0 is the reserved entry that null, overlong or unplaceable names fall back to.
 */
#include "actors/types/TagRegistry.h"

#include <cstring>

#include "actors/ActorsLog.h"

TagRegistry::TagRegistry()
{
    names[0] = "NULL";
    count.store(1, std::memory_order_release);
}

TagRegistry& TagRegistry::Global()
{
    static TagRegistry registry;
    return registry;
}

uint32_t TagRegistry::FindOrRegister(const char* name)
{
    if (name == nullptr)
    {
        return 0;
    }
    std::lock_guard<std::mutex> guard(lock);
    // Relaxed is enough here, because registration changes the count only while holding this same
    // lock.
    uint32_t n = count.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < n; ++i)
    {
        if (strcmp(names[i].CStr(), name) == 0)
        {
            return i;
        }
    }
    if (n >= kCapacity)
    {
        return 0;
    }
    ActorsDeveloperPrint("Registering tag #%d: '%s'", (int)n, name);
    names[n] = name;
    // Readers that see the new count also see the stored name.
    count.store(n + 1, std::memory_order_release);
    return n;
}

const char* TagRegistry::GetName(uint32_t index) const
{
    if (index >= GetCount())
    {
        return nullptr;
    }
    return names[index].CStr();
}

void TagSet::Clear()
{
    for (uint32_t& w : words)
    {
        w = 0;
    }
}

void TagSet::SetOnly(uint32_t index)
{
    Clear();
    Set(index);
}

void TagSet::Add(const TagSet& other)
{
    for (int i = 0; i < kWords; ++i)
    {
        words[i] |= other.words[i];
    }
}

void TagSet::Remove(const TagSet& other)
{
    for (int i = 0; i < kWords; ++i)
    {
        words[i] &= ~other.words[i];
    }
}

// An empty other set is contained in every set, including an empty one.
bool TagSet::ContainsAll(const TagSet& other) const
{
    for (int i = 0; i < kWords; ++i)
    {
        if ((words[i] & other.words[i]) != other.words[i])
        {
            return false;
        }
    }
    return true;
}

bool TagSet::Equals(const TagSet& other) const
{
    for (int i = 0; i < kWords; ++i)
    {
        if (words[i] != other.words[i])
        {
            return false;
        }
    }
    return true;
}

bool TagSet::IsEmpty() const
{
    for (uint32_t w : words)
    {
        if (w != 0)
        {
            return false;
        }
    }
    return true;
}

// Asking about an unknown name registers it, which uses up a slot while there is room.
bool TagSet::TestByName(const char* name, TagRegistry& registry)
{
    return Test(registry.FindOrRegister(name));
}

// Adds to the bits already set instead of replacing them. Names are taken as written, without
// trimming: "A, B" looks up "A" and " B", with the space.
void TagSet::Parse(const char* text, TagRegistry& registry)
{
    if (text == nullptr || text[0] == '\0')
    {
        return;
    }
    const char* item = text;
    for (;;)
    {
        const char* comma = strchr(item, ',');
        size_t length = comma != nullptr ? (size_t)(comma - item) : strlen(item);
        if (length > 511)
        {
            Set(0);
        }
        else
        {
            char scratch[512];
            memcpy(scratch, item, length);
            scratch[length] = '\0';
            Set(registry.FindOrRegister(scratch));
        }
        if (comma == nullptr)
        {
            break;
        }
        // A comma that ends the text still leaves one empty item after it.
        item = comma + 1;
    }
}

String TagSet::Format(const TagRegistry& registry) const
{
    String result;
    uint32_t n = registry.GetCount();
    // Starts at 1, so the reserved bit is never printed. Names come out in order of registration,
    // not in the order they were parsed.
    for (uint32_t i = 1; i < n; ++i)
    {
        if (Test(i))
        {
            result.Append(registry.GetName(i));
            result.Append(",");
        }
    }
    if (result.Length() > 0 && result[result.Length() - 1] == ',')
    {
        result = result.Substring(0, result.Length() - 1);
    }
    return result;
}

TagSet TagSet::FromStageObjectTags(const StageObjectTags& tags)
{
    static_assert(StageObjectTags::kWords == kWords, "stage objects carry the same 256 bits");
    TagSet set;
    memcpy(set.words, tags.words, sizeof(set.words));
    return set;
}

StageObjectTags TagSet::ToStageObjectTags() const
{
    StageObjectTags tags;
    memcpy(tags.words, words, sizeof(words));
    return tags;
}
