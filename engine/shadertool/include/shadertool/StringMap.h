// A hash table keyed by text that keeps its entries in insertion order and the first entry for a key.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "cv/Array.h"
#include "cv/String.h"

namespace ShaderTool
{

// Entries sit in one array, and each bucket holds the index of the newest entry in its chain,
// linked on through next. Links are indexes, not pointers, so they stay right wherever the array's
// storage lies.
template <typename V> class StringMap
{
  public:
    struct Entry
    {
        String key;
        V value{};
        uint32_t hash = 0;
        // Index of the next entry in the same bucket; -1 ends the chain.
        int32_t next = -1;
    };

    int Count() const { return entries.count; }
    Entry& At(int index) { return entries[index]; }
    const Entry& At(int index) const { return entries[index]; }

    // Null when the key is absent or null. The result points into entries, so don't keep it across
    // an Insert or Clear.
    V* Find(const char* key)
    {
        int index = FindEntry(key);
        return index >= 0 ? &entries[index].value : nullptr;
    }
    const V* Find(const char* key) const
    {
        int index = FindEntry(key);
        return index >= 0 ? &entries[index].value : nullptr;
    }
    bool Contains(const char* key) const { return FindEntry(key) >= 0; }

    // Adds the entry unless the key is present; either way returns the key's value.
    V* Insert(const char* key, const V& value, bool* inserted = nullptr)
    {
        // An existing value is left as it is, even when the new one differs. The key must not be
        // null here, because Hash reads it.
        int existing = FindEntry(key);
        if (existing >= 0)
        {
            if (inserted != nullptr)
            {
                *inserted = false;
            }
            return &entries[existing].value;
        }
        // Maximum load factor 1.0.
        if ((size_t)entries.count + 1 > buckets.size())
        {
            Rehash(buckets.empty() ? 16 : buckets.size() * 2);
        }
        Entry entry;
        entry.key = key;
        entry.value = value;
        entry.hash = Hash(key);
        size_t bucket = entry.hash % buckets.size();
        // The new entry becomes the head of its chain; entries.count is the index that Add is
        // about to give it.
        entry.next = buckets[bucket];
        buckets[bucket] = entries.count;
        entries.Add(entry);
        if (inserted != nullptr)
        {
            *inserted = true;
        }
        return &entries[entries.count - 1].value;
    }

    // Both go together, since buckets left behind would index entries that are gone.
    void Clear()
    {
        entries.Free();
        buckets.clear();
    }

    static uint32_t Hash(const char* key)
    {
        // 32-bit FNV-1a. Reading bytes as unsigned keeps characters above 127 from being
        // sign-extended into the hash.
        uint32_t hash = 2166136261u;
        for (const unsigned char* p = (const unsigned char*)key; *p != 0; ++p)
        {
            hash = (hash ^ *p) * 16777619u;
        }
        return hash;
    }

  private:
    int FindEntry(const char* key) const
    {
        if (buckets.empty() || key == nullptr)
        {
            return -1;
        }
        uint32_t hash = Hash(key);
        for (int32_t index = buckets[hash % buckets.size()]; index >= 0; index = entries[index].next)
        {
            // Comparing the stored hashes first spares most string comparisons in a shared bucket.
            if (entries[index].hash == hash && strcmp(entries[index].key.CStr(), key) == 0)
            {
                return index;
            }
        }
        return -1;
    }

    void Rehash(size_t bucketCount)
    {
        // Old links are worthless under a new count, so all chains are rebuilt from the stored
        // hashes without reading the keys again.
        buckets.assign(bucketCount, -1);
        for (int32_t i = 0; i < entries.count; ++i)
        {
            size_t bucket = entries[i].hash % bucketCount;
            entries[i].next = buckets[bucket];
            buckets[bucket] = i;
        }
    }

    Array<Entry> entries;
    std::vector<int32_t> buckets;
};

} // namespace ShaderTool
