// Any text written as a key value attribute must read back unchanged through the XML reader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cv/DataManager.h"
#include "cv/KeyValueStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes up to the first zero are the value's text.
    std::string value((const char*)data, strnlen((const char*)data, size));
    KeyValueStore store;
    store.SetString("value", value.c_str())->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
    store.SetInteger("after", 7)->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
    TextBuffer attributes;
    store.WriteXMLAttributes(&attributes);
    std::string xml = "<?xml version=\"1.0\"?>\n<root>\n<array id=\"a\">\n<node id=\"n\" ";
    xml += attributes.CStr();
    xml += "/>\n</array>\n</root>\n";

    DMDatabase database(DM_VARIANT_FRAMEWORK);
    if (!database.LoadFromMemory(xml.data(), xml.size()))
    {
        __builtin_trap();
    }
    KeyValueStore back;
    back.ReadFromNode(database.GetNode("a", "n"));
    const char* read = back.GetString("value", nullptr);
    if (read == nullptr || value != read || back.GetInteger("after", 0) != 7)
    {
        __builtin_trap();
    }
    return 0;
}
