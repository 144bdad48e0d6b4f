// Tags: names interned in a registry of at most 256 entries, and 256-bit sets over such a registry.
// Actor tags and animation tags keep one registry each; stage objects carry an actor-tag set.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"

class TagRegistry
{
  public:
    static constexpr int kMaxTags = 256;

    TagRegistry();

    // The index of the name, registered when new; 0 (never a tag) for a null or empty name or a full registry.
    int FindOrRegister(const char* name);
    // The index of the name, 0 when not registered.
    int Find(const char* name) const;
    // Null outside the registered indices.
    const char* GetName(int index) const;
    int GetCount() const { return names.Count(); }

    // The registry of actor tags, shared by every stage object.
    static TagRegistry* GetActorTags();
    // The registry of animation tags ("BIRTH_ANIMATION" ...).
    static TagRegistry* GetAnimationTags();

  private:
    // Entry 0 is reserved so that a set's first tag is bit 1.
    Array<String> names;
};

class TagSet
{
  public:
    TagSet() { Clear(); }

    void Clear();
    // Indices outside 0..255 are ignored.
    void Set(int index);
    void Reset(int index);
    bool Test(int index) const;
    // Registers a new name first (in the actor tags when no registry is given).
    bool TestByName(const char* name, TagRegistry* registry = nullptr);
    // True when every tag of the other set is here; an empty other set gives true.
    bool ContainsAll(const TagSet& other) const;
    void Union(const TagSet& other);
    void Remove(const TagSet& other);
    bool IsEmpty() const;
    bool operator==(const TagSet& other) const;
    bool operator!=(const TagSet& other) const { return !(*this == other); }

    // Sets the tag of every comma-separated name, registering new names.
    void Parse(const char* names, TagRegistry* registry = nullptr);
    // The names of the set tags from tag 1 upward, each followed by ",".
    String Format(const TagRegistry* registry = nullptr) const;

  private:
    uint32_t bits[8];
};
