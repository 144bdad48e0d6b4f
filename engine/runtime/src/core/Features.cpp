// Feature words: whole words in the application, variant and command-line lists.
#include "cv/Features.h"

#include <cstring>

#include "cv/Core.h"
#include "cv/State.h"

namespace
{
bool IsWordSeparator(char c)
{
    return c == ' ' || c == ',' || c == ';';
}

// Tells a whole word from a part of a longer one: for "FOO" in "FOOBAR,FOO" the hit at 0 is
// followed by 'B' and rejected, the hit at 7 follows a comma and ends the list. The word must not
// be empty and wordLength must be its strlen.
bool ListHasWord(const char* list, const char* word, size_t wordLength)
{
    for (const char* found = strstr(list, word); found != nullptr; found = strstr(found + 1, word))
    {
        bool startOk = found == list || IsWordSeparator(found[-1]);
        char after = found[wordLength];
        bool endOk = after == 0 || IsWordSeparator(after);
        if (startOk && endOk)
        {
            return true;
        }
    }
    return false;
}

// Developer words share the application list; an unknown level gives null, which
// CVI_AddFeatureWords ignores.
TextBuffer* ListOfLevel(cv_feature_lists_t* lists, int level)
{
    switch (level)
    {
    case CV_FEATURE_LEVEL_APPLICATION:
    case CV_FEATURE_LEVEL_DEVELOPER:
        return &lists->application;
    case CV_FEATURE_LEVEL_COMMAND_LINE:
        return &lists->command_line;
    case CV_FEATURE_LEVEL_VARIANT:
        return &lists->variant;
    default:
        return nullptr;
    }
}
} // namespace

// Looks through the three lists in g_cvState, with case mattering. The device words are not
// searched here.
bool CVI_HasFeature(const char* word)
{
    if (word == nullptr || word[0] == 0)
    {
        return false;
    }
    size_t length = strlen(word);
    const char* lists[3] = {g_cvState.application_features, g_cvState.variant_features,
                            g_cvState.command_line_features};
    for (const char* list : lists)
    {
        if (list != nullptr && ListHasWord(list, word, length))
        {
            return true;
        }
    }
    return false;
}

bool CV_Core_IsFeatureEnabled(const char* word)
{
    return CVI_HasFeature(word);
}

void CVI_AddFeatureWords(cv_feature_lists_t* lists, const char* text, int level)
{
    TextBuffer* list = lists != nullptr ? ListOfLevel(lists, level) : nullptr;
    if (list == nullptr || text == nullptr)
    {
        return;
    }
    cv_tokenizer_t tokenizer;
    CVI_TokenizerInit(&tokenizer, text, ',', nullptr);
    for (const char* word = CVI_TokenizerNext(&tokenizer); word != nullptr;
         word = CVI_TokenizerNext(&tokenizer))
    {
        // The report does not stop the word, which is still appended below. Developer-level words
        // go into the same list without this test.
        if (level == CV_FEATURE_LEVEL_APPLICATION && lists->check_application && strcmp(word, "ANALYST") == 0)
        {
            CV_Core_Report(
                CV_LOG_ERROR,
                "Feature '%s' is forbidden at application level, specify it at variant level instead.", word);
        }
        // A comma goes only between words: "A" followed by "B" becomes "A,B".
        if (list->Length() > 0)
        {
            list->Append(",");
        }
        list->Append(word);
    }
}

// CVI_HasFeature reads g_cvState and not these lists, so gathered words count only once they are
// stored here.
void CVI_StoreFeatureLists(const cv_feature_lists_t* lists)
{
    if (lists == nullptr)
    {
        return;
    }
    CVI_SetStateText(&g_cvState.application_features, lists->application.CStr());
    CVI_SetStateText(&g_cvState.command_line_features, lists->command_line.CStr());
    CVI_SetStateText(&g_cvState.variant_features, lists->variant.CStr());
}

namespace
{
String s_deviceFeatureWords;
}

void CVI_SetDeviceFeatureWords(const char* words)
{
    s_deviceFeatureWords.Assign(words != nullptr ? words : "");
}

// The pointer belongs to s_deviceFeatureWords; do not keep it across CVI_SetDeviceFeatureWords.
const char* CVI_GetDeviceFeatureWords()
{
    return s_deviceFeatureWords.CStr();
}

// Sets the text of a whole list, where CVI_AddFeatureWords appends to one. An unknown level
// changes nothing.
void CVI_SetFeatureList(int level, const char* list)
{
    switch (level)
    {
    case CV_FEATURE_LEVEL_APPLICATION:
    case CV_FEATURE_LEVEL_DEVELOPER:
        CVI_SetStateText(&g_cvState.application_features, list);
        break;
    case CV_FEATURE_LEVEL_COMMAND_LINE:
        CVI_SetStateText(&g_cvState.command_line_features, list);
        break;
    case CV_FEATURE_LEVEL_VARIANT:
        CVI_SetStateText(&g_cvState.variant_features, list);
        break;
    default:
        break;
    }
}
