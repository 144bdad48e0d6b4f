// Tag names shared by actor types, stage objects, animations, models and render passes, turned into small
// indices, and the 256-bit sets over them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "cv/String.h"
#include "world/StageObjectTags.h"

class TagRegistry
{
  public:
    static constexpr uint32_t kCapacity = 256;

    // Tag 0 is "NULL"; it also answers for names that cannot be registered.
    TagRegistry();
    TagRegistry(const TagRegistry&) = delete;
    TagRegistry& operator=(const TagRegistry&) = delete;

    // The process-wide registry.
    static TagRegistry& Global();

    // Index of the name (exact, case-sensitive), registered when new; 0 for null and when the table is full.
    uint32_t FindOrRegister(const char* name);
    // The name of a registered index, null at or above the count.
    const char* GetName(uint32_t index) const;
    uint32_t GetCount() const { return count.load(std::memory_order_acquire); }

  private:
    String names[kCapacity];
    std::atomic<uint32_t> count{0};
    // Actor types are parsed on the loading thread while the main thread registers its own tags.
    std::mutex lock;
};

// Eight words; tag i is bit (i mod 32) of word (i / 32). Indices must be below 256.
class TagSet
{
  public:
    static constexpr int kWords = 8;

    TagSet() = default;

    void Clear();
    void Set(uint32_t index) { words[index >> 5] |= 1u << (index & 31); }
    void SetOnly(uint32_t index);
    void Unset(uint32_t index) { words[index >> 5] &= ~(1u << (index & 31)); }
    bool Test(uint32_t index) const { return (words[index >> 5] >> (index & 31)) & 1u; }
    // Union and difference.
    void Add(const TagSet& other);
    void Remove(const TagSet& other);
    bool ContainsAll(const TagSet& other) const;
    bool Equals(const TagSet& other) const;
    bool IsEmpty() const;

    // The name is registered when new; null tests bit 0.
    bool TestByName(const char* name, TagRegistry& registry = TagRegistry::Global());
    // Sets the bit of every item of a comma-separated list (nothing trimmed, bits already set kept).
    void Parse(const char* text, TagRegistry& registry = TagRegistry::Global());
    // The names of the set bits from index 1 upward joined by ",".
    String Format(const TagRegistry& registry = TagRegistry::Global()) const;

    bool operator==(const TagSet& other) const { return Equals(other); }

    // The same bits as a stage object carries them.
    static TagSet FromStageObjectTags(const StageObjectTags& tags);
    StageObjectTags ToStageObjectTags() const;

    uint32_t words[kWords] = {};
};
