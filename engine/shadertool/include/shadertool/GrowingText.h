// Text the compiler builds piece by piece (translated code, message reports): it grows by doubling, so an
// append costs its own length and never a copy of everything written before.
#pragma once

#include <cstdarg>

#include "cv/String.h"
#include "cv/TextBuffer.h"

namespace ShaderTool
{

class GrowingText
{
  public:
    GrowingText() = default;
    GrowingText(const GrowingText& other) { Append(other.CStr(), other.Length()); }
    GrowingText& operator=(const GrowingText& other)
    {
        if (this != &other)
        {
            buffer.Clear();
            Append(other.CStr(), other.Length());
        }
        return *this;
    }

    void Append(const char* text) { buffer.Append(text); }
    void Append(const char* text, int length)
    {
        if (text != nullptr && length > 0)
        {
            buffer.Append(text, (size_t)length);
        }
    }
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        buffer.AppendFormatV(format, args);
        va_end(args);
    }
    void AppendFormatV(const char* format, va_list args) { buffer.AppendFormatV(format, args); }
    // Appends one character count times.
    void AppendRepeated(char c, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            buffer.Append(&c, 1);
        }
    }
    void Clear() { buffer.Clear(); }

    const char* CStr() const { return buffer.CStr(); }
    int Length() const { return (int)buffer.Length(); }
    bool IsEmpty() const { return buffer.Length() == 0; }
    String ToString() const { return String(CStr(), Length()); }

  private:
    TextBuffer buffer;
};

} // namespace ShaderTool
