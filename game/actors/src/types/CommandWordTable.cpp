/*
 * Turns command words into 16-bit ids, so that messages can be compared by number, and back into
 * text. The id is the word's position in one list guarded by a lock, and it holds until Clear. The
 * built-in words are interned into a record of ids that messages are checked against.
 */
#include "actors/types/CommandWordTable.h"

#include <cstring>

CommandWords g_commandWords;

CommandWordTable& CommandWordTable::Global()
{
    static CommandWordTable table;
    return table;
}

uint16_t CommandWordTable::Intern(const char* word)
{
    std::lock_guard<std::mutex> guard(lock);
    if (word != nullptr)
    {
        for (int i = 0; i < words.count; ++i)
        {
            if (words[i].Data() != nullptr && strcmp(words[i].CStr(), word) == 0)
            {
                // Index 0 is also FindIndex's answer for an unknown word, so a match there is
                // passed over and the word is added again under a nonzero id.
                if (i != 0)
                {
                    return (uint16_t)i;
                }
                break;
            }
        }
    }
    words.Add(String(word));
    return (uint16_t)(words.count - 1);
}

uint16_t CommandWordTable::FindIndex(const char* word)
{
    if (word == nullptr)
    {
        return 0;
    }
    std::lock_guard<std::mutex> guard(lock);
    for (int i = 0; i < words.count; ++i)
    {
        if (words[i].Data() != nullptr && strcmp(words[i].CStr(), word) == 0)
        {
            return (uint16_t)i;
        }
    }
    return 0;
}

const char* CommandWordTable::GetName(uint16_t id)
{
    std::lock_guard<std::mutex> guard(lock);
    if ((int)id >= words.count)
    {
        return nullptr;
    }
    return words[id].CStr();
}

int CommandWordTable::GetCount()
{
    std::lock_guard<std::mutex> guard(lock);
    return words.count;
}

void CommandWordTable::Clear()
{
    std::lock_guard<std::mutex> guard(lock);
    words.Free();
}

void CommandWords_InternBuiltIns(CommandWordTable& table, CommandWords& record)
{
// Field and text come from the same token: seek_target becomes record.seek_target =
// table.Intern("seek_target").
#define CV_COMMAND_WORD_INTERN(word) record.word = table.Intern(#word);
    CV_BUILTIN_COMMAND_WORDS(CV_COMMAND_WORD_INTERN)
#undef CV_COMMAND_WORD_INTERN
}
