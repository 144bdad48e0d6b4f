// The engine's global state record, the field tokenizer and the scratch ring.
#include "cv/State.h"

#include <cstdlib>
#include <cstring>

// Defined ahead of s_stateTeardown on purpose: objects in one source file are destroyed in reverse
// order, so the teardown still finds this record alive.
cv_state_t g_cvState;

namespace
{
// Releases the state's texts at process exit. An earlier CVI_DestroyState does no harm, since
// freed fields are set to null.
struct StateTeardown
{
    ~StateTeardown() { CVI_DestroyState(); }
} s_stateTeardown;

// Each thread has its own ring: item walks on worker threads must not reuse the main thread's buffers.
thread_local int t_scratchIndex = -1;
// Eight buffers of 512 bytes for each thread, handed out in turn by CVI_NextScratchBuffer.
thread_local char t_scratchBuffers[8][512];

const int kFieldLimit = 511;

// Copies a field into the buffer that rotation selects, so the caller must advance rotation first.
// A field of 511 characters is accepted; one of 512 gives null and leaves the buffer untouched.
const char* StoreField(cv_tokenizer_t* tokenizer, const char* field, int length)
{
    if (length > kFieldLimit)
    {
        return nullptr;
    }
    char* buffer = tokenizer->buffers[tokenizer->rotation];
    memcpy(buffer, field, (size_t)length);
    buffer[length] = 0;
    return buffer;
}

// Finds the next separator at or after text; returns null when there is none.
const char* FindSeparator(const cv_tokenizer_t* tokenizer, const char* text)
{
    if (tokenizer->separator != 0)
    {
        return strchr(text, tokenizer->separator);
    }
    return strstr(text, tokenizer->separator_text);
}

// Needs a usable separator: with a zero separator and a null text, strlen would read through null.
// Both callers check HasUsableSeparator first.
int SeparatorLength(const cv_tokenizer_t* tokenizer)
{
    return tokenizer->separator != 0 ? 1 : (int)strlen(tokenizer->separator_text);
}

// A separator text must be non-empty: an empty one would never advance the position.
bool HasUsableSeparator(const cv_tokenizer_t* tokenizer)
{
    return tokenizer->separator != 0 ||
           (tokenizer->separator_text != nullptr && tokenizer->separator_text[0] != 0);
}
} // namespace

void CVI_SetStateText(char** field, const char* text)
{
    if (field == nullptr)
    {
        return;
    }
    // The copy is made before the old text is freed, so text may point at the field's own value. A
    // null text clears the field, and so does a failed copy.
    char* copy = text != nullptr ? strdup(text) : nullptr;
    free(*field);
    *field = copy;
}

void CVI_ResetState()
{
    // Frees the owned texts first, then sets the plain values one by one. Overwriting the whole
    // record with zeros would lose pointers and break its class members.
    CVI_DestroyState();
    g_cvState.base_package_height = 0;
    g_cvState.byte_order_mark = 0;
    g_cvState.console_toggle_key = 9;
    g_cvState.logging_verbose_level = 2;
    g_cvState.allow_multiple_instances = 0;
    g_cvState.autoscale = 0;
    g_cvState.console = 0;
    g_cvState.developer_mode = 0;
    g_cvState.logging = 0;
    g_cvState.no_popups = 0;
    g_cvState.reference_counting = 1;
    g_cvState.vsync = 1;
    g_cvState.hide_cursor = 0;
    g_cvState.unlimited_memory = 0;
    g_cvState.program = nullptr;
    g_cvState.allow_all_resolutions = 0;
    memset(&g_cvState.reinitialize_parameters, 0, sizeof(g_cvState.reinitialize_parameters));
}

// Releases texts and lists but leaves numbers, flags and the program pointer as they are;
// CVI_ResetState handles those.
void CVI_DestroyState()
{
    CVI_SetStateText(&g_cvState.locale, nullptr);
    CVI_SetStateText(&g_cvState.application_features, nullptr);
    CVI_SetStateText(&g_cvState.command_line_features, nullptr);
    CVI_SetStateText(&g_cvState.variant_features, nullptr);
    CVI_SetStateText(&g_cvState.supported_resolutions, nullptr);
    CVI_SetStateText(&g_cvState.input_implementations, nullptr);
    CVI_SetStateText(&g_cvState.command_line, nullptr);
    g_cvState.launch_uri.Clear();
    g_cvState.variant_id.Clear();
    g_cvState.sfx_package.Clear();
    g_cvState.music_package.Clear();
    g_cvState.packages.Clear();
    g_cvState.gfx_packages.Clear();
    g_cvState.developer_packages.Clear();
    g_cvState.control_interfaces.Clear();
    g_cvState.addon_packages.Clear();
}

void CVI_TokenizerInit(cv_tokenizer_t* tokenizer, const char* text, int separator, const char* separator_text)
{
    if (tokenizer == nullptr)
    {
        return;
    }
    // The first call moves rotation from -1 to 0.
    tokenizer->rotation = -1;
    tokenizer->position = 0;
    // The text is copied into the tokenizer, but separator_text is kept as a pointer and must
    // outlive it. A non-zero separator character takes precedence over separator_text.
    tokenizer->text.Assign(text);
    tokenizer->separator = separator;
    tokenizer->separator_text = separator_text;
}

// Walks the fields from left to right. "a,,b" gives "a", "", "b" and then null, while "a," gives
// just "a", because the position has then reached the end.
const char* CVI_TokenizerNext(cv_tokenizer_t* tokenizer)
{
    if (tokenizer == nullptr)
    {
        return nullptr;
    }
    // Advances even when the call returns null. A result stays intact for the next seven calls on
    // this tokenizer; the eighth reuses its buffer.
    tokenizer->rotation = (tokenizer->rotation + 1) % 8;
    if (tokenizer->text.Data() == nullptr || !HasUsableSeparator(tokenizer))
    {
        return nullptr;
    }
    const char* text = tokenizer->text.CStr();
    int textLength = tokenizer->text.Length();
    if (tokenizer->position < 0 || tokenizer->position >= textLength)
    {
        return nullptr;
    }
    const char* start = text + tokenizer->position;
    const char* end = FindSeparator(tokenizer, start);
    int length = end != nullptr ? (int)(end - start) : textLength - tokenizer->position;
    const char* field = StoreField(tokenizer, start, length);
    if (field == nullptr)
    {
        return nullptr;
    }
    // Moved only after the field was stored, so a field that is too long leaves the position where
    // it was.
    tokenizer->position += length;
    // At the end of the text no separator follows, so none is skipped.
    if (tokenizer->position < textLength)
    {
        tokenizer->position += SeparatorLength(tokenizer);
    }
    return field;
}

// Counts from the start of the text on each call and ignores the position of CVI_TokenizerNext,
// but shares its eight buffers. Field numbers start at 0: in "a,b" field 1 is "b" and field 2 is
// null.
const char* CVI_TokenizerGetField(cv_tokenizer_t* tokenizer, int field)
{
    if (tokenizer == nullptr)
    {
        return nullptr;
    }
    tokenizer->rotation = (tokenizer->rotation + 1) % 8;
    if (tokenizer->text.Data() == nullptr || !HasUsableSeparator(tokenizer) || field < 0)
    {
        return nullptr;
    }
    const char* start = tokenizer->text.CStr();
    int separatorLength = SeparatorLength(tokenizer);
    for (int skipped = 0; skipped < field; ++skipped)
    {
        const char* separator = FindSeparator(tokenizer, start);
        if (separator == nullptr)
        {
            return nullptr;
        }
        start = separator + separatorLength;
        // A trailing separator ends in an empty field here: field 2 of "a,b," is "", which
        // CVI_TokenizerNext wouldn't return.
        if (*start == 0)
        {
            return StoreField(tokenizer, start, 0);
        }
    }
    const char* end = FindSeparator(tokenizer, start);
    int length = end != nullptr ? (int)(end - start) : (int)strlen(start);
    return StoreField(tokenizer, start, length);
}

char* CVI_NextScratchBuffer()
{
    // The pointer belongs to the calling thread and is overwritten on its eighth following call,
    // so longer-lived text must be copied.
    t_scratchIndex = (t_scratchIndex + 1) % 8;
    return t_scratchBuffers[t_scratchIndex];
}
