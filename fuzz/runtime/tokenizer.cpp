// Splits arbitrary text with the field tokenizer: the first byte picks the separator (0 selects the
// separator text that follows up to the next 0 byte), the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cv/State.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
    {
        return 0;
    }
    int separator = data[0];
    std::string separatorText;
    size_t offset = 1;
    if (separator == 0)
    {
        while (offset < size && data[offset] != 0 && separatorText.size() < 8)
        {
            separatorText.push_back((char)data[offset++]);
        }
        ++offset;
    }
    std::string text;
    if (offset < size)
    {
        text.assign((const char*)data + offset, size - offset);
    }
    // The engine's texts end at the first zero byte.
    text.resize(strlen(text.c_str()));

    cv_tokenizer_t tokenizer;
    CVI_TokenizerInit(&tokenizer, text.c_str(), separator, separatorText.c_str());
    size_t total = 0;
    for (int i = 0; i < 4096; ++i)
    {
        const char* field = CVI_TokenizerNext(&tokenizer);
        if (field == nullptr)
        {
            break;
        }
        total += strlen(field);
        if (strlen(field) > 511 || total > text.size())
        {
            __builtin_trap();
        }
    }
    for (int n = 0; n < 16; ++n)
    {
        const char* field = CVI_TokenizerGetField(&tokenizer, n);
        if (field != nullptr && strlen(field) > 511)
        {
            __builtin_trap();
        }
    }
    return 0;
}
