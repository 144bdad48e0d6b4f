// The WAV reader over arbitrary bytes: refuses or reads, never reads past the input nor allocates beyond it.
#include <cstddef>
#include <cstdint>

#include "cv/Audio.h"
#include "cv/State.h"
#include "cv/SoundReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_cvState.logging_verbose_level = 3;
    cv_sound_data_t sound;
    if (CVI_ParsePCMWave(&sound, data, size, "fuzz.wav"))
    {
        const size_t body = size > 44 ? size - 44 : 0;
        if (sound.samples.size() > body || sound.kind != CV_SOUND_DATA_PCM)
        {
            __builtin_trap();
        }
        cv_sound_stream_t stream = CVI_OpenSoundStream(&sound);
        uint8_t chunk[512];
        uint64_t total = 0;
        for (uint64_t got; (got = CVI_ReadSoundStream(&stream, chunk, sizeof(chunk))) > 0;)
        {
            total += got;
        }
        if (total != sound.samples.size())
        {
            __builtin_trap();
        }
        CVI_CloseSoundStream(&stream);
    }
    return 0;
}
