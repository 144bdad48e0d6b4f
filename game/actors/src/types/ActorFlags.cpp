/*
 * Converts actor flag bits to names and comma-separated lists, and back. The index of a name in
 * the table is its bit number, and the other functions work from that order, so moving an entry
 * changes what existing text means.
 */
#include "actors/types/ActorFlags.h"

#include <cstring>

namespace
{
// Null entries, including those after the last initializer, are bits without a name.
const char* const kFlagNames[32] = {"STATIC",
                                    "PERMANENT",
                                    "SOLID",
                                    "SEETHROUGH",
                                    "PROJECTILE",
                                    "FRIEND_OR_FOE",
                                    "AFFECTED_BY_GRAVITY",
                                    "COLLIDE_AGAINST_STATIC_EDGES",
                                    nullptr,
                                    "INDESTRUCTIBLE",
                                    "PROP",
                                    "ONLY_VISIBLE_IN_EDITOR",
                                    "WALL",
                                    "WALL_CAP",
                                    "DOOR",
                                    "STAYS_ON_GROUND",
                                    nullptr,
                                    "NO_MOMENTUM_FROM_COLLISIONS"};
} // namespace

const char* GetActorFlagName(int bit)
{
    return bit >= 0 && bit < 32 ? kFlagNames[bit] : nullptr;
}

// Matching is exact: spaces are not trimmed and unknown or empty items are skipped without notice.
// "STATIC,SOLID" gives bits 0 and 2, so 5.
uint32_t ParseActorFlags(const char* text)
{
    uint32_t flags = 0;
    if (text == nullptr)
    {
        return 0;
    }
    const char* item = text;
    while (*item != '\0')
    {
        const char* end = strchr(item, ',');
        size_t length = end != nullptr ? (size_t)(end - item) : strlen(item);
        if (length <= 511)
        {
            for (int bit = 0; bit < 32; ++bit)
            {
                if (kFlagNames[bit] != nullptr && strlen(kFlagNames[bit]) == length &&
                    memcmp(kFlagNames[bit], item, length) == 0)
                {
                    flags |= 1u << bit;
                }
            }
        }
        if (end == nullptr)
        {
            break;
        }
        item = end + 1;
    }
    return flags;
}

// Set bits without a name are dropped, so parsing the result need not give back the same value. 5
// gives "STATIC,SOLID".
String FormatActorFlags(uint32_t flags)
{
    String text;
    for (int bit = 0; bit < 30; ++bit)
    {
        if ((flags & (1u << bit)) != 0 && kFlagNames[bit] != nullptr)
        {
            text.Append(kFlagNames[bit]);
            text.Append(",");
        }
    }
    if (text.Length() > 0 && text[text.Length() - 1] == ',')
    {
        text.Assign(text.CStr(), text.Length() - 1);
    }
    return text;
}
