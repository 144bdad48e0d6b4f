// The engine's own string: 32 bytes, up to 14 characters kept in-line, longer text in an exact heap block.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

class String
{
public:
    String() = default;
    String(const char* text);
    String(const char* text, int length);
    String(const String& other);
    String(String&& other) noexcept;
    ~String();

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text);

    // Assigns text; null gives the empty, unset string. Equal text changes nothing.
    void Assign(const char* text);
    void Assign(const char* text, int length);
    void Append(const char* text);
    void Append(const char* text, int length);
    void AssignFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AssignFormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormatV(const char* format, va_list args);
    // Replaces every occurrence of pattern; an empty pattern changes nothing.
    void Replace(const char* pattern, const char* replacement);
    // Frees the storage: data null, capacity and length 0.
    void Clear();

    static String Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static String FormatV(const char* format, va_list args);
    // At most length characters from position; empty when position is at or beyond the end.
    String Substring(int position, int length) const;

    // The text, or "" when empty (never null).
    const char* CStr() const { return data ? data : ""; }
    // The raw data pointer: null when the string has never held text.
    const char* Data() const { return data; }
    int Length() const { return length; }
    int Capacity() const { return capacity; }
    bool IsEmpty() const { return length == 0; }
    bool IsInline() const { return data == inlineBuffer; }
    bool Equals(const char* text) const;
    bool EqualsNoCase(const char* text) const;
    int Find(const char* pattern, int from = 0) const;
    char operator[](int index) const { return data[index]; }

    bool operator==(const String& other) const { return Equals(other.CStr()); }
    bool operator==(const char* text) const { return Equals(text); }
    bool operator<(const String& other) const;

    static constexpr int kInlineCapacity = 14;

private:
    void AssignInternal(const char* text, int textLength);
    void FreeHeap();

    char* data = nullptr;
    char inlineBuffer[16] = {};
    int32_t capacity = 0;
    int32_t length = 0;
};

static_assert(sizeof(String) == 32, "String keeps its 32-byte layout");
