// Translations: the input split at NULs into a language's "language.xml", its "localized-texts.xml" mapping
// and a content database read as both "meta-game/collectibles/collectibles.xml" and "monsterpedia.xml", in a
// temporary content folder. A localisation manager starts in that language (the thousands separator and
// time format from the table, every mapped text translated), switches away and back, answers translations,
// mapped texts per control interface and formatted numbers; the game's text table is filled through it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "../ManagedDatabase.h"
#include "../TempContent.h"
#include "cv/DataManager.h"
#include "cv/LocalizationManager.h"
#include "cv/Core.h"
#include "framework/GameTexts.h"

namespace
{
std::string s_language;
std::string s_mapping;
cv_program_t s_program = {};
const char* const kInterfaces[] = {nullptr, "MOUSE", "TOUCH", "GAMEPAD", "KEYBOARD"};
int s_interface = 0;

const char* Interface(void*)
{
    return kInterfaces[s_interface];
}

// The next piece of the input up to a NUL (or its end); false when nothing is left.
bool Piece(const uint8_t** data, size_t* size, const uint8_t** piece, size_t* length)
{
    if (*data == nullptr)
    {
        *piece = nullptr;
        *length = 0;
        return false;
    }
    *piece = *data;
    const uint8_t* split = static_cast<const uint8_t*>(memchr(*data, 0, *size));
    *length = split != nullptr ? (size_t)(split - *data) : *size;
    *size = split != nullptr ? *size - *length - 1 : 0;
    *data = split != nullptr ? split + 1 : nullptr;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tempcontent::Make("localisation");
    s_language = tempcontent::Native("res://data-fz/language.xml");
    s_mapping = tempcontent::Native("res://data-fz/localized-texts.xml");
    s_program.parameters.locale = "fz";
    CVI_SetCurrentProgram(&s_program);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
    {
        return 0;
    }
    const uint8_t* piece = nullptr;
    size_t length = 0;
    Piece(&data, &size, &piece, &length);
    tempcontent::Write(s_language, piece, length);
    if (Piece(&data, &size, &piece, &length))
    {
        tempcontent::Write(s_mapping, piece, length);
    }
    else
    {
        remove(s_mapping.c_str());
    }
    if (Piece(&data, &size, &piece, &length))
    {
        PutManagedDatabase("meta-game/collectibles/collectibles.xml", piece, length);
        PutManagedDatabase("monsterpedia.xml", piece, length);
    }

    LocalizationManager* manager = new LocalizationManager();
    cv_localization_hooks_t hooks = {&Interface, nullptr, nullptr};
    manager->SetHooks(&hooks);
    manager->Initialize();
    manager->ChangeLanguage("fy");
    manager->ChangeLanguage("fz");
    for (int i = 0; i < manager->GetEntryCount() && i < 64; ++i)
    {
        const LocalizationEntry* entry = manager->GetEntry(i);
        if (entry != nullptr && entry->source != nullptr)
        {
            const std::string source(entry->source);
            manager->Translate(source.c_str());
        }
    }
    manager->Translate("@hidden");
    manager->Translate("Level completed!");
    DMDatabase* mapping = DataManager::GetFrameworkInstance()->GetDatabase("localized-texts.xml");
    DMArray* array = mapping != nullptr ? mapping->GetArrayByIndex(0) : nullptr;
    for (int i = 0; array != nullptr && i < array->GetNumberOfNodes() && i < 32; ++i)
    {
        const char* id = array->GetNodeByIndex(i)->GetId();
        const std::string copy(id != nullptr ? id : "");
        for (s_interface = 0; s_interface < 5; ++s_interface)
        {
            manager->TranslateMapped(copy.c_str());
        }
        s_interface = 0;
    }
    manager->GetMappedText("missing");
    for (int value : {0, -1, 999, 1000, 1234567, -2147483647 - 1})
    {
        manager->FormatInteger(value);
    }
    for (int milliseconds : {0, 59999, 3600000, 2147483647, -5})
    {
        manager->FormatTime(milliseconds);
    }
    GameTexts texts;
    texts.Localize(manager);
    for (int id = 0; id < GAME_TEXT_COUNT; ++id)
    {
        if (texts.Get(id) == nullptr)
        {
            __builtin_trap();
        }
    }
    manager->Shutdown();
    delete manager;
    ReleaseManagedDatabases();
    return 0;
}
