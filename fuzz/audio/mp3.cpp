// The music decoder over arbitrary bytes: decodes, ends or fails, and always returns.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "cv/MusicDecoder.h"

// Opens the input as music and reads it in two passes of at most 64 chunks, the second after a
// rewind, so that decoding also restarts from used state; a failed open or rewind ends the run
// early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<MusicDecoder> decoder(CVI_CreateMusicDecoder());
    if (!decoder->Open(data, size))
    {
        return 0;
    }
    static uint8_t chunk[16384];
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int i = 0; i < 64; ++i)
        {
            size_t got = 0;
            const int result = decoder->Read(chunk, sizeof(chunk), &got);
            // A count above the buffer's size would mean the decoder wrote past it.
            if (got > sizeof(chunk))
            {
                __builtin_trap();
            }
            if (result <= 0)
            {
                break;
            }
        }
        if (!decoder->Rewind())
        {
            break;
        }
    }
    return 0;
}
