// Localisation: the translation table of the current language, the missing-strings file, mapped texts and
// number and time formatting.
#include "cv/LocalizationManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DataIO.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/Input.h"
#include "cv/TextBuffer.h"
#include "cv/Threading.h"
#include "cv/XMLReader.h"
#include "cv/UnsetHook.h"

namespace
{
// Texts are translated through one in-memory table that maps source strings to translations.
// ChangeLanguage swaps the search path, refills the table from the language file, derives the
// number and time separators, loads the mapped texts and then tells the program and the hook.
// Translate searches the table and appends a text it does not find as its own translation, which
// in developer mode also rewrites the missing-strings file. Translate, the context methods and
// loading take the same lock around the table. Initialize has to run first, since it creates that
// lock and decides from the locale whether translation is enabled.
const char kLanguageFile[] = "language.xml";
const char kMappingFile[] = "localized-texts.xml";

bool IsDeveloperMode()
{
    cv_program_t* program = CVI_GetCurrentProgram();
    return program != nullptr && program->parameters.developer_mode != 0;
}

// The missing-strings file's escapes: quotes and lone backslashes get a backslash, control characters become
// sequences; backslash-n, -r and -t already stand for their characters and are kept.
void AppendEscaped(TextBuffer& out, const char* text)
{
    // A null text appends nothing, so an entry without a translation is written as an empty
    // attribute.
    if (text == nullptr)
    {
        return;
    }
    for (const char* c = text; *c != 0; ++c)
    {
        switch (*c)
        {
        case '"':
            out.Append("\\\"");
            break;
        case '\\':
            // Looking at c[1] is fine even on the last character, where it is the ending zero. For
            // a kept sequence both characters are copied and c moves on, so the letter is not
            // handled twice. With that, "C:\dir" becomes "C:\\dir" while a written "\n" stays as
            // it is.
            if (c[1] == 'n' || c[1] == 'r' || c[1] == 't')
            {
                out.Append(c, 2);
                ++c;
            }
            else
            {
                out.Append("\\\\");
            }
            break;
        case '\t':
            out.Append("\\t");
            break;
        case '\r':
            out.Append("\\r");
            break;
        case '\n':
            out.Append("\\n");
            break;
        default:
            out.Append(c, 1);
            break;
        }
    }
}

// Counts the steps from blank to non-blank, so " Play  now " gives 2 and a null or blank text
// gives 0.
int CountWords(const char* text)
{
    int words = 0;
    bool inWord = false;
    for (const char* c = text; c != nullptr && *c != 0; ++c)
    {
        bool blank = *c == ' ' || *c == '\t' || *c == '\r' || *c == '\n';
        if (!blank && !inWord)
        {
            ++words;
        }
        inWord = !blank;
    }
    return words;
}

// The entry owns its three strings. Setting them to null makes a second call harmless, because
// free ignores null.
void FreeEntry(LocalizationEntry& entry)
{
    free(entry.source);
    free(entry.translation);
    free(entry.comment);
    entry.source = nullptr;
    entry.translation = nullptr;
    entry.comment = nullptr;
}
} // namespace

// The two file names are placeholders until ChangeLanguage accepts a language and sets the real
// ones.
LocalizationManager::LocalizationManager()
    : languageFileName("none.xml"), missingFileName("none-new.xml"), hooks{nullptr, nullptr, nullptr}
{
    entries.shrinkOnRemove = true;
}

// The lock is left to Shutdown: the global instance outlives the threading registry at exit.
LocalizationManager::~LocalizationManager()
{
    // Shutdown clears the table only when translation is enabled; whatever is left by then is
    // freed here, without the lock.
    for (LocalizationEntry& entry : entries)
    {
        FreeEntry(entry);
    }
    entries.Empty();
}

LocalizationManager* LocalizationManager::GetInstance()
{
    // Built on the first call and destroyed at program exit; the language guarantees that threads
    // racing for the first call get the same finished object.
    static LocalizationManager instance;
    return &instance;
}

void LocalizationManager::SetHooks(const cv_localization_hooks_t* newHooks)
{
    // The structure is copied, so the caller's own may go away, but whatever the user pointer
    // refers to must live as long as the hooks are set. Null clears all three members, which turns
    // the callbacks off.
    if (newHooks != nullptr)
    {
        hooks = *newHooks;
    }
    else
    {
        hooks = cv_localization_hooks_t{nullptr, nullptr, nullptr};
    }
}

void LocalizationManager::Lock()
{
    // Without a mutex, before Initialize or after Shutdown, locking quietly does nothing and the
    // table can still be used from a single thread.
    if (lock != nullptr)
    {
        CV_Threading_LockMutex(lock);
    }
}

void LocalizationManager::Unlock()
{
    if (lock != nullptr)
    {
        CV_Threading_UnlockMutex(lock);
    }
}

void LocalizationManager::Initialize()
{
    // These defaults remain in force when no locale is set; otherwise ReadLanguageTexts replaces
    // them from the language's own texts.
    thousandsSeparator = ',';
    hourSeparator = ':';
    minuteSeparator = ':';
    // A repeated Initialize keeps the existing mutex. It has to exist before ChangeLanguage below,
    // which fills the table under it.
    if (lock == nullptr)
    {
        lock = CV_Threading_GetMutex(nullptr);
    }
    cv_program_t* program = CVI_GetCurrentProgram();
    String locale(program != nullptr ? program->parameters.locale : nullptr);
    // With an empty locale Translate hands back its argument and ChangeLanguage returns 0. The
    // flag must be set before the call below for the same reason.
    enabled = !locale.IsEmpty();
    initialized = true;
    if (enabled)
    {
        DataDeveloperPrint("Initializing language translation.");
        // On the first start no language is active, so ChangeLanguage skips its check for the file
        // and accepts the locale even if there is none; the table then starts empty.
        ChangeLanguage(locale.CStr());
    }
}

void LocalizationManager::Shutdown()
{
    if (enabled)
    {
        DataDeveloperPrint("LocalizationManager::Shutdown");
        // Clearing takes the lock, so it has to come before the mutex is destroyed. Unused texts
        // are not reported here.
        ClearEntries(false);
    }
    // The mapping database belongs to the data manager, which may release it after the game manager stops.
    mapping = nullptr;
    if (lock != nullptr)
    {
        CV_Threading_DestroyMutex(lock);
        // From here on Lock and Unlock do nothing, and a later Initialize creates a new mutex.
        lock = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Entries.

void LocalizationManager::AppendEntry(const LocalizationEntry& entry)
{
    // The table takes over the entry's string pointers. No lock is taken here: Translate, the
    // context methods and ReadLanguageFile call this while already holding it.
    entries.Add(entry);
}

// Frees the strings along with the entries, so pointers that Translate handed out from the table
// must not be used afterwards.
void LocalizationManager::ClearEntries(bool reportUnused)
{
    Lock();
    for (int i = 0; i < entries.count; ++i)
    {
        LocalizationEntry& entry = entries[i];
        // Texts from the language file start with a use count of 0 and those added by Translate
        // with 1, so the report names file texts that were not asked for.
        if (reportUnused && entry.source != nullptr && entry.useCount == 0)
        {
            CV_Core_Log(1, "Translation #%d: '%s' never used.", i, entry.source);
        }
        FreeEntry(entry);
    }
    entries.Empty();
    Unlock();
}

const LocalizationEntry* LocalizationManager::GetEntry(int index) const
{
    // Any index outside the table gives null. The lock is not taken, and the returned pointer goes
    // stale once the table is cleared or an append moves it.
    if (index < 0 || index >= entries.count)
    {
        return nullptr;
    }
    return &entries[index];
}

void LocalizationManager::RemoveLastEntry()
{
    Lock();
    // An empty table is left alone. The strings are freed first because they belong to the entry
    // being dropped.
    if (entries.count > 0)
    {
        FreeEntry(entries[entries.count - 1]);
        entries.RemoveLast();
    }
    Unlock();
}

bool LocalizationManager::GetLastContextComment(String* comment)
{
    Lock();
    const LocalizationEntry* last = entries.count > 0 ? &entries[entries.count - 1] : nullptr;
    // Only a comment or a break in last place counts: both have no source, while a text entry has
    // one. When the result is false the caller's string is not touched.
    bool found = last != nullptr && last->source == nullptr && last->comment != nullptr;
    if (found)
    {
        // A break is stored as "@" and reported as an empty string, so callers can tell it from a
        // real comment.
        comment->Assign(strcmp(last->comment, "@") == 0 ? "" : last->comment);
    }
    Unlock();
    return found;
}

// ---------------------------------------------------------------------------------------------------------
// Translation.

const char* LocalizationManager::Translate(const char* text)
{
    // These cases return the caller's own pointer, not a table string, so the result lives only as
    // long as the argument does. Nothing is recorded for them.
    if (text == nullptr || !enabled || text[0] == 0 || strcmp(text, " ") == 0)
    {
        return text;
    }
    // Texts starting with '@' are not looked up or recorded, and the caller gets null and must be
    // ready for it.
    if (text[0] == '@')
    {
        return nullptr;
    }
    // The hash needs no shared data, so it is computed before the lock is taken.
    uint32_t hash = DM_Hash(text);
    // Loading threads translate too, and an append may move the table: lookups hold the lock as well.
    Lock();
    for (LocalizationEntry& entry : entries)
    {
        // The hash rules out most entries cheaply and strcmp settles the case of two texts with
        // one hash. The first match wins, so of two file entries with the same id the earlier
        // translation is used.
        if (entry.hash == hash && entry.source != nullptr && entry.translation != nullptr &&
            strcmp(entry.source, text) == 0)
        {
            ++entry.useCount;
            // The pointer is read before unlocking, since the entry itself may move afterwards.
            // The string it points to stays in place until the entry is cleared or removed.
            const char* found = entry.translation;
            Unlock();
            return found;
        }
    }
    // An unknown text serves as its own translation. The two format keys are the exception,
    // because their names would make no sense as separators.
    const char* fallback = text;
    bool special = false;
    if (strcmp(text, "THOUSANDS_SEPARATOR") == 0)
    {
        fallback = ",";
        special = true;
    }
    else if (strcmp(text, "TIME_FORMAT") == 0)
    {
        fallback = "HH:MM:SS";
        special = true;
    }
    if (special)
    {
        // A break in front of a format key puts an empty line before it in the missing-strings
        // file.
        AppendEntry(LocalizationEntry{nullptr, 0, nullptr, DataCopyText("@"), 0, 0});
    }
    // Once stored, the text is found by the loop above on the next call, so it is added just once.
    // The 0 marks it as not read from the language file, which is what gets it into the
    // missing-strings file.
    AppendEntry(LocalizationEntry{DataCopyText(text), hash, DataCopyText(fallback), nullptr, 0, 1});
    const char* result = entries[entries.count - 1].translation;
    // Only for translators at work: a player's run leaves no file behind.
    if (IsDeveloperMode())
    {
        // The whole file is rewritten for each new text. This happens under the lock because the
        // writer walks the table.
        WriteMissingStrings();
    }
    Unlock();
    return result;
}

void LocalizationManager::AddContextComment(const char* comment)
{
    if (!enabled || comment == nullptr)
    {
        return;
    }
    Lock();
    for (const LocalizationEntry& entry : entries)
    {
        // A comment already in the table is not added again, even if other entries came in
        // between.
        if (entry.comment != nullptr && strcmp(entry.comment, comment) == 0)
        {
            Unlock();
            return;
        }
    }
    // A comment entry has no source, so Translate cannot match it. Its place in the table decides
    // which texts follow it in the written file.
    AppendEntry(LocalizationEntry{nullptr, 0, nullptr, DataCopyText(comment), 0, 0});
    Unlock();
}

void LocalizationManager::AddContextBreak()
{
    if (!enabled)
    {
        return;
    }
    Lock();
    // Breaks, unlike comments, are not checked for duplicates.
    AppendEntry(LocalizationEntry{nullptr, 0, nullptr, DataCopyText("@"), 0, 0});
    Unlock();
}

// Builds the complete file in memory, in table order, so comments stay ahead of the texts they
// introduce. It takes no lock itself; the caller must hold it.
void LocalizationManager::WriteMissingStrings()
{
    TextBuffer out;
    out.Append("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n");
    out.Append("<root>\n");
    out.Append("<array id=\"STRINGS\">\n");
    int words = 0;
    int strings = 0;
    for (const LocalizationEntry& entry : entries)
    {
        // Texts read from the language file are already known to the translators.
        if (entry.fromFile)
        {
            continue;
        }
        if (entry.source != nullptr)
        {
            out.Append(" <node\n");
            out.Append("  id = \"");
            AppendEscaped(out, entry.source);
            out.Append("\"\n");
            out.Append("  to = \"");
            AppendEscaped(out, entry.translation);
            out.Append("\" />\n");
            // Words are counted in the raw source, not in its escaped form: "NEW GAME" adds 2
            // words and 1 string.
            words += CountWords(entry.source);
            ++strings;
        }
        else if (entry.comment != nullptr && strcmp(entry.comment, "@") == 0)
        {
            out.Append("\n");
        }
        else if (entry.comment != nullptr)
        {
            out.Append(" <!-- ");
            AppendEscaped(out, entry.comment);
            out.Append(" -->\n");
        }
    }
    out.Append("\n\n");
    out.AppendFormat(" <!-- %d ref words in total. -->\n", words);
    out.AppendFormat(" <!-- %d ref strings in total. -->\n", strings);
    out.Append("</array>\n");
    out.Append("</root>\n");
    // A file that cannot be written is skipped: it only serves the translators.
    DataWriteFileAtomic(missingFileName.CStr(), out.CStr(), out.Length());
}

void LocalizationManager::ReadLanguageFile()
{
    XMLReader reader(DM_VARIANT_FRAMEWORK);
    if (!reader.OpenFile(languageFileName.CStr()))
    {
        // A missing file is no failure: the table stays empty and Translate fills it as texts are
        // asked for. The return comes before the lock is taken.
        DataDeveloperPrint("Language file not found. Starting with no strings.");
        return;
    }
    bool first = true;
    // Held over the whole read so that a loading thread cannot append or search while the table is
    // being filled.
    Lock();
    while (XMLElement* element = reader.NextElement())
    {
        // The reader leaves the name null for text between tags and for CDATA.
        if (element->name == nullptr)
        {
            continue;
        }
        // The first named element is the document's root, since the reader has already passed the
        // XML header line.
        if (first)
        {
            first = false;
            continue;
        }
        // Closing tags such as </node> carry no attributes and drop out here, as does any other
        // element name.
        if (element->attributeCount == 0 ||
            (strcmp(element->name, "node") != 0 && strcmp(element->name, "String") != 0))
        {
            continue;
        }
        // The source text may stand under "id" or "from"; "id" wins when both are present.
        const char* source = element->GetAttribute("id");
        if (source == nullptr)
        {
            source = element->GetAttribute("from");
        }
        if (source == nullptr)
        {
            continue;
        }
        // Copies are needed because the attribute strings lie in the reader's block, which the
        // next element overwrites. The entry is marked as coming from the file and not yet used.
        AppendEntry(LocalizationEntry{DataCopyText(source), DM_Hash(source),
                                      DataCopyText(element->GetAttribute("to")), nullptr, 1, 0});
    }
    Unlock();
    reader.Close();
}

void LocalizationManager::ReadLanguageTexts()
{
    // The old language has to go first, otherwise its entries would be found ahead of the new
    // ones.
    ClearEntries(IsDeveloperMode());
    ReadLanguageFile();

    const char* separator = Translate("THOUSANDS_SEPARATOR");
    // Only the first character counts. An empty translation gives 0, which FormatInteger takes as
    // no grouping at all.
    thousandsSeparator = separator != nullptr ? separator[0] : 0;
    const char* timeFormat = Translate("TIME_FORMAT");
    if (timeFormat == nullptr)
    {
        timeFormat = "HH:MM:SS";
    }
    // The separators are read from fixed places: in "HH.MM.SS" positions 2 and 5 both give '.'. A
    // shorter format leaves the separator it does not reach as it was.
    size_t formatLength = strlen(timeFormat);
    if (formatLength > 2)
    {
        hourSeparator = timeFormat[2];
    }
    if (formatLength > 5)
    {
        minuteSeparator = timeFormat[5];
    }
}

void LocalizationManager::ReloadLanguageFile()
{
    // Only the table and the separators are refreshed; search paths, the mapping, the event and
    // the hook are left alone.
    if (!enabled || language.IsEmpty())
    {
        return;
    }
    ReadLanguageTexts();
}

// Returns 1 after a switch and 0 when nothing was changed: translation disabled, null, the same
// language again, or no language file found.
int LocalizationManager::ChangeLanguage(const char* newLanguage)
{
    if (!enabled || newLanguage == nullptr)
    {
        return 0;
    }
    bool active = !language.IsEmpty();
    String candidate = String::Format("res://data-%s/%s", newLanguage, kLanguageFile);
    // With a language already active, a switch is refused if neither the new folder nor the plain
    // name leads to a file, so the current texts survive.
    if (active && !CV_File_FileExists(candidate.CStr()) && !CV_File_FileExists(kLanguageFile))
    {
        return 0;
    }
    if (active)
    {
        if (language.Equals(newLanguage))
        {
            return 0;
        }
        String oldPath = String::Format("res://data-%s", language.CStr());
        // The old folder leaves the search path before the new one joins, so its language file
        // cannot be picked up in place of the new one.
        CV_File_RemoveSearchPath(oldPath.CStr());
    }
    languageFileName.Assign(kLanguageFile);
    String code(newLanguage);
    language = code;
    String searchPath = String::Format("res://data-%s", code.CStr());
    CV_File_AddSearchPath(searchPath.CStr(), true);
    // The content folder is read-only; the list goes beside the player's other files.
    missingFileName = String::Format("user://language-new-strings-%s.xml", code.CStr());

    // By now the search path and both file names must be set, because a missing format key can
    // already make Translate write the missing-strings file. The mapping comes second since it
    // translates its texts against the fresh table.
    ReadLanguageTexts();
    LoadMappingFile();

    cv_program_t* program = CVI_GetCurrentProgram();
    // Told last, so that a listener asking for texts gets those of the new language.
    if (program != nullptr && program->Event != nullptr)
    {
        cv_event_t event;
        memset(&event, 0, sizeof(event));
        event.type = CV_EVENT_NAMED_MESSAGE;
        CV_EventSet<const char*>(&event, CV_EVENT_AT_POINTER_1, "ChangeLanguage");
        program->Event(&event);
    }
    if (hooks.OnLanguageChanged != nullptr)
    {
        hooks.OnLanguageChanged(code.CStr(), hooks.user);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Mapped texts.

void LocalizationManager::LoadMappingFile()
{
    // Without a mapping file the mapping pointer stays as it was.
    if (!CV_File_FileExists(kMappingFile))
    {
        return;
    }
    mapping = DataManager::GetFrameworkInstance()->GetDatabase(kMappingFile);
    String comment = String::Format("Texts in localization mapping file '%s'.", kMappingFile);
    // Added before the loop so that it stands above the mapped texts in the missing-strings file.
    AddContextComment(comment.CStr());
    DMArray* array = mapping != nullptr ? mapping->GetArrayByIndex(0) : nullptr;
    if (array == nullptr)
    {
        return;
    }
    for (int i = 0; i < array->GetNumberOfNodes(); ++i)
    {
        DMNode* node = array->GetNodeByIndex(i);
        // The results are dropped: the point is to record untranslated texts now instead of when
        // they are first shown. A missing value is null, which Translate passes through.
        Translate(node->GetValue("text"));
        Translate(node->GetValue("text_mouse"));
        Translate(node->GetValue("text_touch"));
    }
}

// Gives the untranslated text of an id, or null after a report. The string comes from the mapping
// database.
const char* LocalizationManager::GetMappedText(const char* id)
{
    DMArray* array = mapping != nullptr ? mapping->GetArrayByIndex(0) : nullptr;
    DMNode* node = array != nullptr && id != nullptr ? array->GetNode(id) : nullptr;
    const char* text = nullptr;
    if (node != nullptr)
    {
        text = node->GetValue("text");
        // A plain "text" value wins. The control interface is asked only for nodes without one.
        if (text == nullptr && CV_HookSet(hooks.GetPrimaryControlInterface,
                                          "cv_localization_hooks_t.GetPrimaryControlInterface"))
        {
            const char* interface = hooks.GetPrimaryControlInterface(hooks.user);
            const char* key = nullptr;
            if (interface != nullptr)
            {
                if (strcmp(interface, "MOUSE") == 0)
                {
                    key = "text_mouse";
                }
                else if (strcmp(interface, "TOUCH") == 0)
                {
                    key = "text_touch";
                }
                else if (strcmp(interface, "GAMEPAD") == 0)
                {
                    key = "text_gamepad";
                }
                else if (strcmp(interface, "KEYBOARD") == 0)
                {
                    key = "text_keyboard";
                }
            }
            // An interface name outside the four above leaves the key null, so it ends in the
            // report below.
            text = key != nullptr ? node->GetValue(key) : nullptr;
        }
    }
    if (text == nullptr)
    {
        DataReport(1, "Localized text for id '%s' not found in '%s'.", id != nullptr ? id : "", kMappingFile);
    }
    return text;
}

const char* LocalizationManager::TranslateMapped(const char* id)
{
    // An unknown id yields null here too, because Translate returns a null text unchanged.
    return Translate(GetMappedText(id));
}

// ---------------------------------------------------------------------------------------------------------
// Formatting.

const char* LocalizationManager::FormatInteger(int value)
{
    // Four buffers take turns, so one print call can show four numbers, and a result is
    // overwritten by the fourth call after it.
    char* out = integerBuffers[integerRing];
    integerRing = (integerRing + 1) % 4;
    char digits[32];
    snprintf(digits, sizeof(digits), "%d", value);
    if (thousandsSeparator == 0)
    {
        memcpy(out, digits, strlen(digits) + 1);
        return out;
    }
    int n = 0;
    // The sign is set aside so that it does not count as a digit; otherwise -100 would be grouped
    // as "-,100".
    int start = digits[0] == '-' ? 1 : 0;
    if (start == 1)
    {
        out[n++] = '-';
    }
    int count = (int)strlen(digits) - start;
    for (int i = 0; i < count; ++i)
    {
        out[n++] = digits[start + i];
        // Digits still to come decide about the separator. For 1234567 that is 6 after the first
        // digit and 3 after the fourth, giving "1,234,567"; after the last digit it is 0 and
        // nothing is added.
        int after = count - 1 - i;
        if (after > 0 && after % 3 == 0)
        {
            out[n++] = thousandsSeparator;
        }
    }
    out[n] = 0;
    return out;
}

const char* LocalizationManager::FormatTime(int milliseconds)
{
    // Uses a ring of four buffers like FormatInteger, with its own counter.
    char* out = timeBuffers[timeRing];
    timeRing = (timeRing + 1) % 4;
    // A negative time (an overdue countdown) keeps its sign in front instead of inside the fields.
    const char* sign = milliseconds < 0 ? "-" : "";
    // Widened before negating, since the smallest int has no positive counterpart in an int.
    long long magnitude = milliseconds < 0 ? -(long long)milliseconds : milliseconds;
    // Seconds within the hour, with fractions cut off. 3725000 ms is 3725 s, which leaves 125 here
    // and prints as "01:02:05"; 59999 ms prints as "00:59".
    int seconds = (int)((magnitude / 1000) % 3600);
    if (magnitude >= 3600000)
    {
        snprintf(out, 64, "%s%.2lld%c%.2d%c%.2d", sign, magnitude / 3600000, hourSeparator, seconds / 60,
                 minuteSeparator, seconds % 60);
    }
    else
    {
        snprintf(out, 64, "%s%.2d%c%.2d", sign, seconds / 60, minuteSeparator, seconds % 60);
    }
    return out;
}
