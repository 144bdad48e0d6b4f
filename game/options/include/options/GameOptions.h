// The player's options and the profile values under them. Every layer reads and writes the active profile
// through ProfileValueHooks, which the rules layer (where the profiles live) fills once; the options of
// GameOptionTable.inc are rows over it with a type and what a missing value means, reached by typed
// accessors (GameOptions::ScreenShake()) or, for the option screens, by key.
#pragma once

// The active profile's values, array / node / key. Empty members: every value reads as missing and writes
// are dropped (a layer under test without profiles).
struct ProfileValueHooks
{
    const char* (*getProfileValue)(const char* array, const char* node, const char* key) = nullptr;
    void (*setProfileValue)(const char* array, const char* node, const char* key,
                            const char* value) = nullptr;
};

ProfileValueHooks& Options_ProfileValueHooks();

// Null when there is no profile or no such value.
const char* Options_GetProfileValue(const char* array, const char* node, const char* key);
void Options_SetProfileValue(const char* array, const char* node, const char* key, const char* value);

// The flags differ only in the stored texts they read as on (see GameOptionTable.inc).
enum class OptionType
{
    Flag,
    FlagUnlessZero,
    FlagWord,
    Number,
    Text
};

inline bool IsFlag(OptionType type)
{
    return type == OptionType::Flag || type == OptionType::FlagUnlessZero || type == OptionType::FlagWord;
}

#define GAME_OPTION(name, key, type, missing, low, high) name,
enum class GameOption
{
#include "options/GameOptionTable.inc"
    Count
};
#undef GAME_OPTION

struct GameOptionRow
{
    GameOption option;
    const char* key;
    OptionType type;
    // The text a missing value means; null where the reader passes it.
    const char* missing;
    // A Number's slider range; low == high for none.
    float low;
    float high;
};

namespace GameOptions
{
const GameOptionRow& Row(GameOption option);
// The row of a key; null for a key that is no option.
const GameOptionRow* Find(const char* key);
int Count();

// The stored text, null when missing.
const char* Stored(GameOption option);

// A stored text as a flag of the type; null (nothing stored) gives the missing value.
bool ParseFlag(const char* text, OptionType type, bool missing);

// The row's own missing value (false, 0 where the row leaves it to the reader).
bool MissingFlag(GameOption option);
double MissingNumber(GameOption option);

// The readers: a missing value gives the row's missing value, or the one passed where the row leaves it to
// the reader.
bool Flag(GameOption option);
bool Flag(GameOption option, bool missing);
double Number(GameOption option);
double Number(GameOption option, double missing);
const char* Text(GameOption option, const char* missing = nullptr);

// The writers: a flag as "1" / "0", a number as "%g".
void SetFlag(GameOption option, bool on);
void SetNumber(GameOption option, double value);
void SetText(GameOption option, const char* text);

// The typed accessors, one per row: flag rows read bool, Number rows double, Text rows const char*.
// clang-format off
#define GAME_OPTION(name, key, type, missing, low, high) GAME_OPTION_ACCESSORS_##type(name)
#define GAME_OPTION_ACCESSORS_Flag(name)                                                                         \
    inline bool name() { return Flag(GameOption::name); }                                                        \
    inline bool name(bool missing) { return Flag(GameOption::name, missing); }                                   \
    inline void Set##name(bool on) { SetFlag(GameOption::name, on); }
#define GAME_OPTION_ACCESSORS_FlagUnlessZero(name) GAME_OPTION_ACCESSORS_Flag(name)
#define GAME_OPTION_ACCESSORS_FlagWord(name) GAME_OPTION_ACCESSORS_Flag(name)
#define GAME_OPTION_ACCESSORS_Number(name)                                                                       \
    inline double name() { return Number(GameOption::name); }                                                    \
    inline double name(double missing) { return Number(GameOption::name, missing); }                             \
    inline void Set##name(double value) { SetNumber(GameOption::name, value); }
#define GAME_OPTION_ACCESSORS_Text(name)                                                                         \
    inline const char* name(const char* missing = nullptr) { return Text(GameOption::name, missing); }           \
    inline void Set##name(const char* text) { SetText(GameOption::name, text); }
#include "options/GameOptionTable.inc"
#undef GAME_OPTION
#undef GAME_OPTION_ACCESSORS_Flag
#undef GAME_OPTION_ACCESSORS_FlagUnlessZero
#undef GAME_OPTION_ACCESSORS_FlagWord
#undef GAME_OPTION_ACCESSORS_Number
#undef GAME_OPTION_ACCESSORS_Text
// clang-format on
} // namespace GameOptions
