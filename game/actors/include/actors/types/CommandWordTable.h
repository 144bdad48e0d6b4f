// Stage-message command words: lower-case words turned into 16-bit ids, and the record of the built-in ids.
#pragma once

#include <cstdint>
#include <mutex>

#include "cv/Array.h"
#include "cv/String.h"

// The built-in words in the order that fixes their ids 0 .. 71; the first seventeen are the framework's.
#define CV_BUILTIN_COMMAND_WORDS(X)                                                                          \
    X(null)                                                                                                  \
    X(fire)                                                                                                  \
    X(reload)                                                                                                \
    X(use)                                                                                                   \
    X(death_start)                                                                                           \
    X(self_destruct)                                                                                         \
    X(melee_attack_start)                                                                                    \
    X(melee_attack_end)                                                                                      \
    X(melee_attack)                                                                                          \
    X(dealt_damage)                                                                                          \
    X(ranged_attack_start)                                                                                   \
    X(ranged_attack_end)                                                                                     \
    X(ranged_attack)                                                                                         \
    X(path_finding_target)                                                                                   \
    X(deal_melee_damage)                                                                                     \
    X(adjust_ai_behavior)                                                                                    \
    X(death_slide_body_underground)                                                                          \
    X(use_spell)                                                                                             \
    X(use_staff)                                                                                             \
    X(line_of_sight_to_target)                                                                               \
    X(start_spawn_enemy)                                                                                     \
    X(spawn_enemy)                                                                                           \
    X(register_spawner)                                                                                      \
    X(unregister_spawner)                                                                                    \
    X(player_died)                                                                                           \
    X(apply_modifiers)                                                                                       \
    X(add_elite_upgrade)                                                                                     \
    X(add_powerup_upgrade)                                                                                   \
    X(add_perk_upgrade)                                                                                      \
    X(add_weapon)                                                                                            \
    X(add_ability)                                                                                           \
    X(remove_perk_upgrade)                                                                                   \
    X(remove_powerups)                                                                                       \
    X(initialize_player)                                                                                     \
    X(teleport_start)                                                                                        \
    X(teleport)                                                                                              \
    X(collect_start)                                                                                         \
    X(collect)                                                                                               \
    X(harvest_soul)                                                                                          \
    X(reload_start)                                                                                          \
    X(reload_end)                                                                                            \
    X(crouch)                                                                                                \
    X(charge_start)                                                                                          \
    X(charge)                                                                                                \
    X(charge_end)                                                                                            \
    X(charge_collision)                                                                                      \
    X(beam_start)                                                                                            \
    X(beam_end)                                                                                              \
    X(beam_shutdown)                                                                                         \
    X(enable)                                                                                                \
    X(disable)                                                                                               \
    X(real_path)                                                                                             \
    X(level_up)                                                                                              \
    X(seek_target)                                                                                           \
    X(start_dig)                                                                                             \
    X(start_dig_out)                                                                                         \
    X(dug_in)                                                                                                \
    X(dug_out)                                                                                               \
    X(end_dig)                                                                                               \
    X(sweep_start)                                                                                           \
    X(sweep_end)                                                                                             \
    X(destroy_obstacles)                                                                                     \
    X(relocate)                                                                                              \
    X(mech_take_off)                                                                                         \
    X(mech_landing)                                                                                          \
    X(weapon_changed)                                                                                        \
    X(mech_part_tutorial)                                                                                    \
    X(whirlwind_attack)                                                                                      \
    X(whirlwind_attack_start)                                                                                \
    X(tentacle_attack)                                                                                       \
    X(tentacle_attack_end)                                                                                   \
    X(weapon_lock_toggle)

// Maps command words to 16-bit ids and back, so that a message can carry a number instead of text.
// Id 0 does double duty: it is the built-in "null" and also the answer of FindIndex for a word it
// doesn't hold, so a caller can't tell the two apart. With the built-ins in place,
// FindIndex("fire") gives 1, while a misspelt "fier" gives 0 and leaves the table as it was;
// Intern("fier") would append it and give it an id of its own.
class CommandWordTable
{
  public:
    // A new table holds no words, not even the built-in ones. Ids follow the order of interning,
    // so the built-ins have to go into an empty table first: a word interned before them would
    // take id 0 and push "null" to 1, "fire" to 2 and so on.
    CommandWordTable() = default;
    // An id means something only together with the table that gave it out. Two copies would each
    // go on appending, and the same number could then stand for different words. The mutex member
    // can't be copied either.
    CommandWordTable(const CommandWordTable&) = delete;
    // Assignment would replace the words under ids already handed out, which may sit in messages
    // and in the built-in record.
    CommandWordTable& operator=(const CommandWordTable&) = delete;

    // The process-wide table.
    static CommandWordTable& Global();

    // Id of the word, appended when not found at a non-zero id (so "null" and a null word append anew).
    uint16_t Intern(const char* word);
    // Id of the word; 0 for null, an empty table or a word not in the table. Content readers use this one.
    uint16_t FindIndex(const char* word);
    // The word of an id handed out here; null for any other id.
    const char* GetName(uint16_t id);
    // Counts entries, not distinct words: each Intern of "null" or of a null pointer adds another
    // entry. It is 72 right after the built-ins went into an empty table. Like the lookups it is
    // not const, because the mutex is not mutable and a const method could not lock it.
    int GetCount();
    // Forgets every word (tests, program exit).
    void Clear();

  private:
    // A word's position here is its id, so entries may only be appended: removing or sorting them
    // would silently change the meaning of ids already held elsewhere. Ids are 16 bits wide, which
    // leaves room for positions 0 to 65535. After Clear, ids handed out earlier no longer name
    // their words.
    Array<String> words;
    // Content may be read on the loading thread while the main thread interns.
    std::mutex lock;
};

// One id per built-in word, filled by CommandWords_InternBuiltIns.
struct CommandWords
{
// Turns a list entry such as X(fire) into the member "uint16_t fire = 0;". Each built-in word must
// therefore be a valid C++ identifier, not a keyword, and may appear only once in the list. The
// semicolon is part of the macro, since the list puts nothing between its entries.
#define CV_COMMAND_WORD_FIELD(word) uint16_t word = 0;
    // Expands to 72 members in the order of the list, so a word added there gets its field here
    // without further editing. A new word belongs at the end: inserted in the middle, it would
    // raise the id of every word after it by one.
    CV_BUILTIN_COMMAND_WORDS(CV_COMMAND_WORD_FIELD)
#undef CV_COMMAND_WORD_FIELD
};

// Lets code compare a message's id with a field instead of looking up text each time. Until the
// built-ins are interned every field is 0, so all words look equal to each other and to "null".
// The fields are run-time values and can't serve as case labels in a switch.
extern CommandWords g_commandWords;

// Written by hand, so it has to change together with the list. Ids 0 to 16 are the framework's
// words and 17 to 71 the other 55; the first word interned after them gets 72. Interning the
// built-ins a second time into the same table would not be neutral: "fire" would be found again at
// 1, but "null" is never matched at id 0 and would be appended, giving its field a non-zero id.
static constexpr int kBuiltInCommandWordCount = 72;

// Interns the built-in words into the table in their fixed order and fills the record. The framework's
// start-up calls it once with the global table before any listener, actor type or stage is loaded.
void CommandWords_InternBuiltIns(CommandWordTable& table, CommandWords& record);
