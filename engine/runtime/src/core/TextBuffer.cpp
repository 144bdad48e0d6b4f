/*
 * Builds a growing, zero-terminated text in one heap block. Appends first call Reserve, which
 * doubles the block when needed, and then write at length. A failed allocation returns false and
 * leaves the text as it was; Release hands the block to the caller.
 */
#include "cv/TextBuffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

TextBuffer::~TextBuffer()
{
    free(data);
}

bool TextBuffer::Reserve(size_t needed)
{
    if (needed + 1 <= capacity)
    {
        return true;
    }
    size_t newCapacity = capacity ? capacity : 256;
    // Needing 600 characters from an empty buffer goes 256, 512, 1024, as the terminator makes it
    // 601.
    while (newCapacity < needed + 1)
    {
        newCapacity *= 2;
    }
    char* block = (char*)realloc(data, newCapacity);
    if (block == nullptr)
    {
        return false;
    }
    data = block;
    capacity = newCapacity;
    return true;
}

bool TextBuffer::Append(const char* text)
{
    return text == nullptr || Append(text, strlen(text));
}

bool TextBuffer::Append(const char* text, size_t textLength)
{
    if (!Reserve(length + textLength))
    {
        return false;
    }
    memcpy(data + length, text, textLength);
    length += textLength;
    data[length] = 0;
    return true;
}

bool TextBuffer::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool ok = AppendFormatV(format, args);
    va_end(args);
    return ok;
}

bool TextBuffer::AppendFormatV(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    // A first pass measures the text, using a copy because the arguments are read again below.
    int needed = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    bool ok = needed >= 0 && Reserve(length + (size_t)needed);
    if (ok)
    {
        vsnprintf(data + length, (size_t)needed + 1, format, args);
        length += (size_t)needed;
    }
    return ok;
}

char* TextBuffer::Release()
{
    // The caller must free the block; it is null if nothing was reserved.
    char* block = data;
    data = nullptr;
    length = 0;
    capacity = 0;
    return block;
}
