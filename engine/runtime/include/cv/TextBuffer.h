// An appendable text buffer that doubles when full.
#pragma once

#include <cstdarg>
#include <cstddef>

class TextBuffer
{
public:
    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    ~TextBuffer();

    bool Append(const char* text);
    bool Append(const char* text, size_t textLength);
    bool AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool AppendFormatV(const char* format, va_list args);
    void Clear() { length = 0; if (data) data[0] = 0; }

    const char* CStr() const { return data ? data : ""; }
    size_t Length() const { return length; }
    size_t Capacity() const { return capacity; }
    // Hands the block to the caller (free() it); the buffer becomes empty.
    char* Release();

private:
    bool Reserve(size_t needed);

    char* data = nullptr;
    size_t length = 0;
    size_t capacity = 0;
};
