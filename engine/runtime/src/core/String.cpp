/*
 * Holds a text that is either null or zero-terminated, in a small buffer inside the object or in a
 * heap block that it owns. Constructors and assignments end in Assign and AssignInternal, which
 * choose between the two places; Append always builds a new heap block. FreeHeap must be able to
 * tell them apart, so it compares data with inlineBuffer. Formatting goes through FormatInto,
 * which renders the text first and then hands it to Assign or Append. If an allocation fails,
 * Assign and Append return quietly with the old text still in place.
 */
#include "cv/String.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

String::String(const char* text)
{
    Assign(text);
}

String::String(const char* text, int textLength)
{
    Assign(text, textLength);
}

String::String(const String& other)
{
    Assign(other.data, other.length);
}

String::String(String&& other) noexcept
{
    *this = static_cast<String&&>(other);
}

String::~String()
{
    FreeHeap();
}

String& String::operator=(const String& other)
{
    if (this != &other)
    {
        Assign(other.data, other.length);
    }
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    if (this == &other)
    {
        return *this;
    }
    // Inline text lives inside the other object, so its pointer can't be taken over; it is copied
    // and the source keeps its value. A null source clears this string.
    if (other.data == nullptr || other.IsInline())
    {
        Assign(other.data, other.length);
        return *this;
    }
    FreeHeap();
    data = other.data;
    capacity = other.capacity;
    length = other.length;
    // The block now belongs to this string; clearing the source keeps its destructor from freeing
    // it again.
    other.data = nullptr;
    other.capacity = 0;
    other.length = 0;
    return *this;
}

String& String::operator=(const char* text)
{
    Assign(text);
    return *this;
}

void String::FreeHeap()
{
    // The inline buffer is part of the object and must not reach free. Capacity and length are
    // left for the caller to set.
    if (data != nullptr && data != inlineBuffer)
    {
        free(data);
    }
    data = nullptr;
}

void String::Clear()
{
    FreeHeap();
    capacity = 0;
    length = 0;
}

void String::Assign(const char* text)
{
    // Null gives a string without data, which differs from "": several methods test data for null.
    if (text == nullptr)
    {
        Clear();
        return;
    }
    AssignInternal(text, (int)strlen(text));
}

void String::Assign(const char* text, int textLength)
{
    if (text == nullptr)
    {
        Clear();
        return;
    }
    // A negative length counts as 0, giving an empty but non-null text.
    AssignInternal(text, textLength < 0 ? 0 : textLength);
}

void String::AssignInternal(const char* text, int textLength)
{
    // Equal text changes nothing.
    if (data != nullptr && length == textLength && memcmp(data, text, (size_t)textLength) == 0)
    {
        return;
    }
    // The new text may be part of the current one, as in s.Assign(s.CStr() + 2). Such a text takes
    // neither the in-place memcpy nor an early free.
    bool overlaps = data != nullptr && text >= data && text <= data + capacity;
    // Shorter text reuses the buffer in place when it is at most 255 characters shorter.
    if (data != nullptr && textLength <= length && length - textLength <= 255 && !overlaps)
    {
        memcpy(data, text, (size_t)textLength);
        data[textLength] = 0;
        length = textLength;
        return;
    }
    char* old = (data != nullptr && data != inlineBuffer) ? data : nullptr;
    char* target;
    char saved[16];
    if (textLength <= kInlineCapacity)
    {
        // Source and target would be the same inline buffer, so the text is set aside first.
        if (overlaps && data == inlineBuffer)
        {
            memcpy(saved, text, (size_t)textLength);
            text = saved;
        }
        target = inlineBuffer;
        capacity = kInlineCapacity;
    }
    else
    {
        target = (char*)malloc((size_t)textLength + 1);
        // Nothing has been changed yet, so the string keeps its old value.
        if (target == nullptr)
        {
            return;
        }
        capacity = textLength;
    }
    memmove(target, text, (size_t)textLength);
    target[textLength] = 0;
    data = target;
    length = textLength;
    // Freed last, because text may have pointed into the old block.
    if (old != nullptr)
    {
        free(old);
    }
}

void String::Append(const char* text)
{
    if (text != nullptr)
    {
        Append(text, (int)strlen(text));
    }
}

void String::Append(const char* text, int textLength)
{
    // Appending nothing leaves a null string null; it doesn't turn into "".
    if (text == nullptr || textLength <= 0)
    {
        return;
    }
    if (data == nullptr)
    {
        Assign(text, textLength);
        return;
    }
    // The result always lives in a new heap block of the exact size.
    char* block = (char*)malloc((size_t)length + (size_t)textLength + 1);
    if (block == nullptr)
    {
        return;
    }
    memcpy(block, data, (size_t)length);
    memcpy(block + length, text, (size_t)textLength);
    block[length + textLength] = 0;
    // Only now is the old text released, so text may be part of this string and s.Append(s.CStr())
    // doubles it. Each append allocates and copies the whole text, which makes long loops costly.
    FreeHeap();
    data = block;
    length += textLength;
    capacity = length;
}

namespace
{
// Formats into a 4096-byte stack buffer, or a heap block when longer; calls sink with the text.
template <typename Sink> void FormatInto(const char* format, va_list args, Sink sink)
{
    char stackBuffer[4096];
    va_list copy;
    // vsnprintf uses up its argument list, and a long text needs a second pass, so each pass works
    // on a copy.
    va_copy(copy, args);
    int needed = vsnprintf(stackBuffer, sizeof(stackBuffer), format, copy);
    va_end(copy);
    if (needed < 0)
    {
        sink("", 0);
        return;
    }
    // The result excludes the terminator: 4095 characters still fit the stack buffer, 4096 go to
    // the heap.
    if (needed < (int)sizeof(stackBuffer))
    {
        sink(stackBuffer, needed);
        return;
    }
    char* heap = (char*)malloc((size_t)needed + 1);
    if (heap == nullptr)
    {
        sink("", 0);
        return;
    }
    va_copy(copy, args);
    vsnprintf(heap, (size_t)needed + 1, format, copy);
    va_end(copy);
    // The sink must copy the text, because the block is freed right after.
    sink(heap, needed);
    free(heap);
}
} // namespace

void String::AssignFormatV(const char* format, va_list args)
{
    // The text is fully rendered before this string changes, so an argument may point into the
    // string itself.
    FormatInto(format, args, [this](const char* text, int textLength) { Assign(text, textLength); });
}

void String::AssignFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AssignFormatV(format, args);
    va_end(args);
}

void String::AppendFormatV(const char* format, va_list args)
{
    FormatInto(format, args, [this](const char* text, int textLength) { Append(text, textLength); });
}

void String::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

String String::FormatV(const char* format, va_list args)
{
    String result;
    result.AssignFormatV(format, args);
    return result;
}

String String::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    String result = FormatV(format, args);
    va_end(args);
    return result;
}

// Count is cut to what is left: position 3, count 10 on "abcde" gives "de". A start outside the
// text gives a null string.
String String::Substring(int position, int count) const
{
    if (position < 0 || position >= length || count <= 0)
    {
        return String();
    }
    if (count > length - position)
    {
        count = length - position;
    }
    return String(data + position, count);
}

// Works from left to right without looking at replaced text again, so replacing "a" with "aa"
// ends. In "aaa", replacing "aa" with "b" gives "ba".
void String::Replace(const char* pattern, const char* replacement)
{
    if (data == nullptr || pattern == nullptr || *pattern == 0)
    {
        return;
    }
    if (replacement == nullptr)
    {
        replacement = "";
    }
    int patternLength = (int)strlen(pattern);
    if (strstr(data, pattern) == nullptr)
    {
        return;
    }
    String result("");
    const char* cursor = data;
    const char* hit;
    while ((hit = strstr(cursor, pattern)) != nullptr)
    {
        result.Append(cursor, (int)(hit - cursor));
        result.Append(replacement);
        cursor = hit + patternLength;
    }
    result.Append(cursor);
    // Assigned at the end, so pattern and replacement may point into this string while the result
    // is built.
    Assign(result.CStr(), result.length);
}

bool String::Equals(const char* text) const
{
    return strcmp(CStr(), text ? text : "") == 0;
}

bool String::EqualsNoCase(const char* text) const
{
    return strcasecmp(CStr(), text ? text : "") == 0;
}

// Returns the position from the start of the text, not from the given offset, or -1. Starting at
// length is allowed and searches the empty rest.
int String::Find(const char* pattern, int from) const
{
    if (data == nullptr || pattern == nullptr || from < 0 || from > length)
    {
        return -1;
    }
    const char* hit = strstr(data + from, pattern);
    return hit ? (int)(hit - data) : -1;
}

bool String::operator<(const String& other) const
{
    return strcmp(CStr(), other.CStr()) < 0;
}
