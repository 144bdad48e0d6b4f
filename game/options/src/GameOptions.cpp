// The options table and the profile-value hooks.
#include "options/GameOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cv/UnsetHook.h"

namespace
{
// Every profile read and write below goes through this one table, and Options_ProfileValueHooks
// hands out a reference to it for filling.
ProfileValueHooks s_hooks;

#define GAME_OPTION(name, key, type, missing, low, high)                                                     \
    {GameOption::name, key, OptionType::type, missing, (float)(low), (float)(high)},
const GameOptionRow kRows[] = {
#include "options/GameOptionTable.inc"
};
#undef GAME_OPTION

// Checks only the number of rows. Row() indexes by the enum value, so the rows must also stand in
// the order of GameOption.
static_assert(sizeof kRows / sizeof kRows[0] == (size_t)GameOption::Count, "one row per option");

const char* const kOptionArray = "!INFO";
const char* const kOptionKey = "value";
} // namespace

ProfileValueHooks& Options_ProfileValueHooks()
{
    return s_hooks;
}

const char* Options_GetProfileValue(const char* array, const char* node, const char* key)
{
    // With no getter set the answer is null, which the readers below treat as an option that was
    // never stored.
    return CV_HookSet(s_hooks.getProfileValue, "ProfileValueHooks.getProfileValue")
               ? s_hooks.getProfileValue(array, node, key)
               : nullptr;
}

void Options_SetProfileValue(const char* array, const char* node, const char* key, const char* value)
{
    if (CV_HookSet(s_hooks.setProfileValue, "ProfileValueHooks.setProfileValue"))
    {
        s_hooks.setProfileValue(array, node, key, value);
    }
}

namespace GameOptions
{
const GameOptionRow& Row(GameOption option)
{
    // No range check: the option must be below GameOption::Count.
    return kRows[(int)option];
}

const GameOptionRow* Find(const char* key)
{
    for (const GameOptionRow& row : kRows)
    {
        if (key != nullptr && strcmp(row.key, key) == 0)
        {
            return &row;
        }
    }
    return nullptr;
}

int Count()
{
    return (int)GameOption::Count;
}

const char* Stored(GameOption option)
{
    return Options_GetProfileValue(kOptionArray, Row(option).key, kOptionKey);
}

// Only null counts as missing; an empty string is parsed like other text. The type decides the
// rest: "true" is on for FlagUnlessZero and FlagWord but off for the default case, while "yes" is
// on for FlagUnlessZero alone.
bool ParseFlag(const char* text, OptionType type, bool missing)
{
    if (text == nullptr)
    {
        return missing;
    }
    switch (type)
    {
    case OptionType::FlagUnlessZero:
        return strcmp(text, "0") != 0;
    case OptionType::FlagWord:
        return strcmp(text, "1") == 0 || strcmp(text, "true") == 0 || strcmp(text, "TRUE") == 0;
    default:
        return strcmp(text, "1") == 0;
    }
}

bool Flag(GameOption option, bool missing)
{
    return ParseFlag(Stored(option), Row(option).type, missing);
}

bool MissingFlag(GameOption option)
{
    // The row's default goes through the same parser as stored text, so both follow the type's
    // rule; a row without a default gives false.
    return ParseFlag(Row(option).missing, Row(option).type, false);
}

double MissingNumber(GameOption option)
{
    const char* missing = Row(option).missing;
    return missing != nullptr ? strtod(missing, nullptr) : 0.0;
}

bool Flag(GameOption option)
{
    return Flag(option, MissingFlag(option));
}

double Number(GameOption option, double missing)
{
    const char* text = Stored(option);
    // Stored text that doesn't start with a number gives 0, not the missing value.
    return text != nullptr ? strtod(text, nullptr) : missing;
}

double Number(GameOption option)
{
    return Number(option, MissingNumber(option));
}

const char* Text(GameOption option, const char* missing)
{
    const char* text = Stored(option);
    if (text != nullptr)
    {
        return text;
    }
    // The caller's fallback wins over the row's; the result is null when both are null.
    return missing != nullptr ? missing : Row(option).missing;
}

void SetFlag(GameOption option, bool on)
{
    // "1" and "0" read back correctly under every flag type.
    SetText(option, on ? "1" : "0");
}

void SetNumber(GameOption option, double value)
{
    char text[32];
    // %g keeps six significant digits: 1234567 is stored as "1.23457e+06" and reads back as
    // 1234570.
    snprintf(text, sizeof text, "%g", value);
    SetText(option, text);
}

void SetText(GameOption option, const char* text)
{
    Options_SetProfileValue(kOptionArray, Row(option).key, kOptionKey, text);
}
} // namespace GameOptions
