// The 256 tag bits a stage object carries: tag i is bit (i mod 32) of word (i / 32). The tag names and
// their registry belong to the actor layer; the stage only stores, clears, copies and compares the bits.
#pragma once

#include <cstdint>
#include <cstring>

struct StageObjectTags
{
    static constexpr int kWords = 8;

    uint32_t words[kWords] = {};

    void Clear() { memset(words, 0, sizeof(words)); }
    // Indices outside 0..255 are ignored.
    void Set(uint32_t index)
    {
        if (index < 256)
        {
            words[index >> 5] |= 1u << (index & 31);
        }
    }
    bool Test(uint32_t index) const { return index < 256 && ((words[index >> 5] >> (index & 31)) & 1u) != 0; }
    // True when every tag of the other set is here; an empty other set gives true.
    bool ContainsAll(const StageObjectTags& other) const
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
    bool IsEmpty() const
    {
        for (uint32_t word : words)
        {
            if (word != 0)
            {
                return false;
            }
        }
        return true;
    }
    bool operator==(const StageObjectTags& other) const
    {
        return memcmp(words, other.words, sizeof(words)) == 0;
    }
};
