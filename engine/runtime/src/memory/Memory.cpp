/*
 * Hands out heap memory as raw blocks, byte buffers and string lists, keeps one system information
 * text, and edits C strings. A buffer or list is a zeroed header with separately allocated
 * contents, and its free function releases the contents before the header. Lists own copies of the
 * texts put into them. The system information text is shared between threads and is read and
 * replaced under a mutex.
 */
#include "cv/Memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "cv/Array.h"
#include "cv/String.h"
#include "threading/LogBridge.h"

namespace
{

std::mutex g_systemInfoLock;
char* g_systemInfo = nullptr;

char* CopyText(const char* text)
{
    size_t length = strlen(text);
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy != nullptr)
    {
        memcpy(copy, text, length + 1);
    }
    return copy;
}

} // namespace

void* CV_Core_Allocate(uint32_t size)
{
    void* block = malloc(size);
    if (block == nullptr)
    {
        CVI_BRIDGE_LOG(2, "Failed to allocate %u bytes of memory.", size);
    }
    return block;
}

void CV_Core_Free(void* block)
{
    free(block);
}

// Null means the header could not be allocated. If only the data allocation fails, the caller gets
// a buffer with null data and size 0, so data must be checked as well. The bytes are not
// initialised, and a size of zero or less gives an empty buffer.
cv_byte_buffer_t* CV_Core_CreateByteBuffer(int size)
{
    cv_byte_buffer_t* buffer = static_cast<cv_byte_buffer_t*>(calloc(1, sizeof(cv_byte_buffer_t)));
    if (buffer == nullptr)
    {
        return nullptr;
    }
    if (size > 0)
    {
        buffer->data = static_cast<uint8_t*>(malloc(static_cast<size_t>(size)));
        if (buffer->data != nullptr)
        {
            buffer->size = size;
            buffer->capacity = size;
        }
    }
    return buffer;
}

void CV_Core_FreeByteBuffer(cv_byte_buffer_t* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    free(buffer->data);
    free(buffer);
}

void CV_Core_FreeStringList(cv_string_list_t* list)
{
    if (list == nullptr)
    {
        return;
    }
    if (list->items != nullptr)
    {
        for (int32_t i = 0; i < list->count; ++i)
        {
            free(list->items[i]);
        }
        free(list->items);
    }
    free(list);
}

cv_string_list_t* CVI_CreateStringList()
{
    return static_cast<cv_string_list_t*>(calloc(1, sizeof(cv_string_list_t)));
}

// Copies the text before touching the list, and raises the count last, so a failure at any step
// leaves the list as it was.
bool CVI_AppendToStringList(cv_string_list_t* list, const char* text)
{
    if (list == nullptr || text == nullptr)
    {
        return false;
    }
    char* copy = CopyText(text);
    if (copy == nullptr)
    {
        return false;
    }
    // The result goes into a separate variable because a failed realloc returns null while the old
    // array stays valid and still belongs to the list.
    char** items =
        static_cast<char**>(realloc(list->items, sizeof(char*) * (static_cast<size_t>(list->count) + 1)));
    if (items == nullptr)
    {
        free(copy);
        return false;
    }
    items[list->count] = copy;
    list->items = items;
    ++list->count;
    return true;
}

cv_string_list_t* CVI_CreateStringListFromArray(const Array<String>& texts)
{
    cv_string_list_t* list = CVI_CreateStringList();
    if (list == nullptr || texts.count == 0)
    {
        return list;
    }
    list->items = static_cast<char**>(calloc(static_cast<size_t>(texts.count), sizeof(char*)));
    if (list->items == nullptr)
    {
        return list;
    }
    for (int32_t i = 0; i < texts.count; ++i)
    {
        // The list's own count is the write index, so a failed copy is skipped without leaving a
        // gap. The result can therefore hold fewer entries than the array.
        list->items[list->count] = CopyText(texts[i].CStr());
        if (list->items[list->count] != nullptr)
        {
            ++list->count;
        }
    }
    if (list->count == 0)
    {
        free(list->items);
        list->items = nullptr;
    }
    return list;
}

// A null text clears the stored one.
void CVI_SetSystemInfoString(const char* text)
{
    std::lock_guard<std::mutex> guard(g_systemInfoLock);
    free(g_systemInfo);
    g_systemInfo = text != nullptr ? CopyText(text) : nullptr;
}

const char* CV_Core_GetSystemInfoString()
{
    std::lock_guard<std::mutex> guard(g_systemInfoLock);
    return g_systemInfo;
}

void* CV_Core_Reserved33(void* first)
{
    return first;
}

// Copies source into destination, then replaces matches there from left to right. A source that
// does not fit with its terminator leaves destination untouched, yet destination is still
// returned; null is returned only for a null source, a null destination or a size below 1.
char* StringReplaceAll(const char* source, const char* pattern, const char* replacement, char* destination,
                       int destination_size)
{
    if (source == nullptr || destination == nullptr || destination_size < 1)
    {
        return nullptr;
    }
    size_t sourceLength = strlen(source);
    if (sourceLength >= static_cast<size_t>(destination_size))
    {
        return destination;
    }
    // memmove allows source and destination to be the same buffer. The copy also makes an empty
    // pattern or a null replacement a plain copy.
    memmove(destination, source, sourceLength + 1);
    if (pattern == nullptr || pattern[0] == '\0' || replacement == nullptr)
    {
        return destination;
    }
    const long patternLength = static_cast<long>(strlen(pattern));
    const long replacementLength = static_cast<long>(strlen(replacement));
    const long grow = replacementLength - patternLength;
    // Bytes still free behind the terminator; a replacement that grows the text must fit in them.
    long spare = static_cast<long>(destination_size) - static_cast<long>(sourceLength) - 1;
    long length = static_cast<long>(sourceLength);

    char* found = strstr(destination, pattern);
    while (found != nullptr)
    {
        // When space runs out, the replacements already made stay and the rest of the text is kept
        // unchanged.
        if (grow > 0 && spare < grow)
        {
            break;
        }
        long at = found - destination;
        long tail = length - at - patternLength; // characters after the pattern, terminator not counted
        // Moves the tail with its terminator before the replacement is written over the gap. For
        // "a-b" with "-" becoming "::" in 8 bytes, spare is 4, at is 1 and tail is 1, so two bytes
        // move; length becomes 4 and spare 3.
        memmove(found + replacementLength, found + patternLength, static_cast<size_t>(tail) + 1);
        memcpy(found, replacement, static_cast<size_t>(replacementLength));
        length += grow;
        spare -= grow;
        // Searching on behind the inserted text keeps a replacement that contains the pattern from
        // being replaced again without end.
        found = strstr(found + replacementLength, pattern);
    }
    return destination;
}

String ConcatCStringAndString(const char* text, const String& string)
{
    String result(text != nullptr ? text : "");
    if (!string.IsEmpty())
    {
        result.Append(string.CStr());
    }
    return result;
}
