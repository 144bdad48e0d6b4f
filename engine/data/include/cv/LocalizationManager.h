// The game's translation table: texts looked up in the current language's "language.xml" (mounted from
// "res://data-<language>"), missing texts recorded for the translators, mapped texts per control interface,
// and number and time formatting with the language's separators.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"

class DMDatabase;
struct cv_mutex_t;

struct LocalizationEntry
{
    char* source;      // untranslated text; null for comments and breaks
    uint32_t hash;     // DM_Hash of the source
    char* translation; // may be null
    char* comment;     // context line, "@" for a break
    uint8_t fromFile;  // 1 read from the language file, 0 made at run time
    uint64_t useCount;
};

// What the layers above supply; neutral answers until they are set.
struct cv_localization_hooks_t
{
    // "TOUCH", "MOUSE", "GAMEPAD" or "KEYBOARD"; null when unknown.
    const char* (*GetPrimaryControlInterface)(void* user);
    // The screen manager re-translates its screens.
    void (*OnLanguageChanged)(const char* language, void* user);
    void* user;
};

class LocalizationManager
{
  public:
    LocalizationManager();
    ~LocalizationManager();
    LocalizationManager(const LocalizationManager&) = delete;
    LocalizationManager& operator=(const LocalizationManager&) = delete;

    // The one global table of the game.
    static LocalizationManager* GetInstance();

    void SetHooks(const cv_localization_hooks_t* hooks);
    const cv_localization_hooks_t& GetHooks() const { return hooks; }

    void Initialize();
    void Shutdown();

    // The translation, the text itself when it has none (and then recorded as missing), null for "@...".
    const char* Translate(const char* text);
    // 1 when switched, 0 otherwise.
    int ChangeLanguage(const char* language);
    // Reads the current language's texts again from the "language.xml" the search paths give now (a mod's,
    // once mods are applied).
    void ReloadLanguageFile();
    void AddContextComment(const char* comment);
    void AddContextBreak();
    const char* TranslateMapped(const char* id);
    const char* GetMappedText(const char* id);
    void LoadMappingFile();

    // Results live in rings of four 64-byte buffers each: a result is overwritten by the fourth call after
    // it.
    const char* FormatInteger(int value);
    const char* FormatTime(int milliseconds);

    int GetEntryCount() const { return entries.count; }
    const LocalizationEntry* GetEntry(int index) const;
    void RemoveLastEntry();
    // The last entry's comment, taken under the lock (other threads record texts): "" for a break; false
    // when the last entry is a text, or there is none.
    bool GetLastContextComment(String* comment);

    bool IsEnabled() const { return enabled; }
    bool IsInitialized() const { return initialized; }
    const char* GetLanguage() const { return language.CStr(); }
    const char* GetLanguageFileName() const { return languageFileName.CStr(); }
    const char* GetMissingStringsFileName() const { return missingFileName.CStr(); }
    char GetThousandsSeparator() const { return thousandsSeparator; }
    char GetHourSeparator() const { return hourSeparator; }
    char GetMinuteSeparator() const { return minuteSeparator; }

  private:
    void Lock();
    void Unlock();
    void AppendEntry(const LocalizationEntry& entry);
    void ClearEntries(bool reportUnused);
    void ReadLanguageFile();
    // The texts and the separators read from the language file.
    void ReadLanguageTexts();
    void WriteMissingStrings();

    Array<LocalizationEntry> entries;
    String languageFileName;
    String missingFileName;
    char thousandsSeparator = ',';
    char hourSeparator = ':';
    char minuteSeparator = ':';
    bool enabled = false;
    String language;
    DMDatabase* mapping = nullptr;
    cv_mutex_t* lock = nullptr;
    bool initialized = false;
    cv_localization_hooks_t hooks;

    char integerBuffers[4][64];
    int integerRing = 0;
    char timeBuffers[4][64];
    int timeRing = 0;
};
