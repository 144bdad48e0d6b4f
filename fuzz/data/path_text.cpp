// Path texts: one point per ';'-separated text, and the written text reads back to as many points.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "cv/KeyValuePath.h"
#include "cv/KeyValueStore.h"

// Checks the point count after parsing, after cloning and after a round trip through text, but not
// the coordinates.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text((const char*)data, size);
    // The setter receives a C string, so separators after the first zero byte must not be counted.
    text.resize(strlen(text.c_str()));
    KeyValuePath path("path");
    path.SetValueFromString(text.c_str());
    // Empty pieces count too: "1;2;" expects three points, while an empty text expects none.
    int expected = 0;
    if (!text.empty())
    {
        expected = 1;
        for (char c : text)
        {
            expected += c == ';';
        }
    }
    if (path.points.count != expected)
    {
        __builtin_trap();
    }
    String written = path.GetValueAsString();
    std::unique_ptr<KeyValue> clone(path.Clone());
    KeyValuePath again("again");
    again.SetValueFromString(written.CStr());
    if (again.points.count != path.points.count ||
        static_cast<KeyValuePath*>(clone.get())->points.count != path.points.count)
    {
        __builtin_trap();
    }
    return 0;
}
