// Sound readers: picks a reader by extension, fills a sound data record and gives it to the back end.
#include "cv/SoundReader.h"

#include <cstring>

#include "cv/Audio.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/SoundImplementation.h"
#include "cv/State.h"

namespace
{
// Little-endian, put together byte by byte, so neither the alignment of p nor the byte order of
// the machine matters. Bytes 0x44 0xAC give 0xAC44, which is 44100.
uint16_t U16(const uint8_t* p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}
// Each byte is widened to uint32_t before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t U32(const uint8_t* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Compares the last four characters, so the suffix must be exactly four long. The match is
// case-sensitive: "hit.WAV" is not taken for ".wav".
bool EndsWith(const char* text, const char* suffix)
{
    size_t length = strlen(text);
    return length >= 4 && strcmp(text + length - 4, suffix) == 0;
}

// Checks the canonical 44-byte header; available is the number of bytes that follow it in the file.
// On success fills everything but the samples and gives the number of sample bytes to read.
bool CheckWaveHeader(cv_sound_data_t* data, const uint8_t* header, uint64_t available, const char* path,
                     uint32_t* to_read)
{
    if (memcmp(header, "RIFF", 4) != 0)
    {
        CV_Core_Report(CV_LOG_ERROR, "SoundReader - PCM: invalid header (RIFF) in file '%s'.", path);
        return false;
    }
    // The tags are expected at fixed offsets, 12 for the format and 36 for the data. A file with
    // another chunk between them is refused, not searched.
    if (memcmp(header + 12, "fmt ", 4) != 0)
    {
        CV_Core_Report(CV_LOG_ERROR, "SoundReader - PCM: invalid header (fmt ) in file '%s'.", path);
        return false;
    }
    if (memcmp(header + 36, "DATA", 4) != 0 && memcmp(header + 36, "data", 4) != 0)
    {
        CV_Core_Report(CV_LOG_ERROR, "SoundReader - PCM: invalid header (DATA) in file '%s'.", path);
        return false;
    }
    const uint16_t bits = U16(header + 34);
    if (bits != 16)
    {
        CV_Core_Report(CV_LOG_ERROR, "SoundReader - PCM: sample bit count is not 16 in file '%s'.", path);
        return false;
    }
    // Compressed formats and more than two channels would be played as noise.
    const uint16_t format = U16(header + 20);
    if (format != 1)
    {
        CV_Core_Report(CV_LOG_ERROR, "SoundReader - PCM: audio format %d is not PCM in file '%s'.",
                       (int)format, path);
        return false;
    }
    const uint16_t channels = U16(header + 22);
    if (channels != 1 && channels != 2)
    {
        CV_Core_Report(CV_LOG_ERROR, "SoundReader - PCM: %d channels in file '%s'.", (int)channels, path);
        return false;
    }
    const uint32_t declared = U32(header + 40);
    // Tested before the size is used, because it is later narrowed to int32_t and decides how
    // large the sample buffer becomes.
    if (declared > CV_WAV_MAX_DATA_SIZE)
    {
        CV_Core_Report(CV_LOG_ERROR, "SoundReader - PCM: data size %u is too large in file '%s'.", declared,
                       path);
        return false;
    }
    // The rate is taken from the byte rate; a zero in either field would hand the back end frequency 0.
    const uint32_t byteRate = U32(header + 28);
    // Only 16 bits and one or two channels get this far, so the divisor is 2 or 4 and cannot be
    // zero. A stereo byte rate of 176400 gives 176400 / 4 = 44100. A stereo byte rate of 3 gives 0
    // and is refused below.
    const uint32_t divisor = (uint32_t)(bits / 8) * channels;
    const uint32_t rate = byteRate / divisor;
    if (U32(header + 24) == 0 || rate == 0 || rate > 0x7FFFFFFF)
    {
        CV_Core_Report(CV_LOG_ERROR,
                       "SoundReader - PCM: sample rate %u (byte rate %u) is not valid in file '%s'.",
                       U32(header + 24), byteRate, path);
        return false;
    }
    data->channels = channels;
    data->bytes_per_sample = bits / 8;
    data->sample_rate = (int32_t)rate;
    // The samples the file really holds: a declared size past its end reads only what is there.
    uint32_t size = declared;
    // A short file is a warning, not a failure: with 1000 bytes declared and 600 present, 600 are
    // used. The narrowing of available cannot lose bits, as it is smaller than a 32-bit value
    // here.
    if (size > available)
    {
        CV_Core_Log(CV_LOG_WARNING, "SoundReader - PCM: data size %u exceeds the file '%s'; using %u bytes.",
                    declared, path, (uint32_t)available);
        size = (uint32_t)available;
    }
    data->data_size = (int32_t)size;
    *to_read = size;
    return true;
}
} // namespace

// Memory counterpart of CVI_ReadPCMWave. The samples are copied, so the caller's buffer may go
// away afterwards; path serves only the messages and may be null.
bool CVI_ParsePCMWave(cv_sound_data_t* data, const uint8_t* bytes, size_t size, const char* path)
{
    // Zero-filled so that input shorter than 44 bytes leaves zeros in the missing fields, which
    // the header check can examine without reading past the input.
    uint8_t header[44] = {};
    memcpy(header, bytes, size < 44 ? size : 44);
    const uint64_t available = size > 44 ? size - 44 : 0;
    uint32_t toRead = 0;
    if (!CheckWaveHeader(data, header, available, path != nullptr ? path : "", &toRead))
    {
        return false;
    }
    data->kind = CV_SOUND_DATA_PCM;
    data->samples.assign(bytes + 44, bytes + 44 + toRead);
    return true;
}

// Expects the file to be positioned at its start: the header is read first, and the samples follow
// from where that read stopped.
bool CVI_ReadPCMWave(cv_sound_data_t* data, cv_file_t* file)
{
    const char* path = file->path != nullptr ? file->path : "";
    uint8_t header[44] = {};
    const uint64_t got = CV_File_ReadFile(header, sizeof(header), file);
    // Both values are unsigned, so the comparison guards against a wrap to a huge number when the
    // size is not above what was read.
    const uint64_t available = file->size > got ? file->size - got : 0;
    uint32_t toRead = 0;
    if (!CheckWaveHeader(data, header, available, path, &toRead))
    {
        return false;
    }
    data->kind = CV_SOUND_DATA_PCM;
    data->samples.assign(toRead, 0);
    if (toRead > 0)
    {
        // A file that ends early leaves silence at the end.
        CV_File_ReadFile(data->samples.data(), toRead, file);
    }
    return true;
}

// Owns the data record until the last lines. Any failure before that deletes it and leaves
// sound->data as it was; on success the record passes to the sound.
bool CVI_ReadSound(cv_sound_t* sound, const char* file_name)
{
    SoundImplementation* backEnd = CVI_GetSoundImplementation();
    // Having no back end counts as success, even for null arguments. The sound is left untouched,
    // so its loaded field does not change.
    if (backEnd == nullptr)
    {
        return true;
    }
    if (sound == nullptr || file_name == nullptr)
    {
        return false;
    }
    cv_sound_data_t* data = nullptr;
    // A back end with its own extension reads the file itself, so it is given an empty record and
    // the file is not opened here.
    if (backEnd->GetPreferredFileExtension() != nullptr)
    {
        data = new cv_sound_data_t();
    }
    else
    {
        cv_file_t* file = CV_File_OpenFile(file_name, "r");
        if (file == nullptr)
        {
            return false;
        }
        // data stays null in this branch, which makes the common exit below close the file and
        // fail. CVI_LoadSoundData can then go on to its next extension.
        if (EndsWith(file_name, ".ogg"))
        {
            CV_Core_Report(CV_LOG_ERROR, "Sound Reader: the target platform does not support Vorbis format.");
        }
        else if (EndsWith(file_name, ".wav"))
        {
            data = new cv_sound_data_t();
            if (!CVI_ReadPCMWave(data, file))
            {
                delete data;
                data = nullptr;
            }
        }
        else
        {
            // Other extensions are not parsed: LoadSound receives a blank record and decides what
            // to do with it.
            data = new cv_sound_data_t();
        }
        // Closed before the result is tested, so the failure paths above do not leak the file.
        CV_File_CloseFile(file);
        if (data == nullptr)
        {
            return false;
        }
    }
    if (!backEnd->LoadSound(sound, data, file_name))
    {
        delete data;
        return false;
    }
    // Looked at after LoadSound, which may have filled in the record. Streamed data holds no full
    // sample buffer to measure, so its size comes from the record itself.
    if (data->kind == CV_SOUND_DATA_STREAMED)
    {
        sound->data_size = data->data_size;
    }
    else if (data->kind == CV_SOUND_DATA_PCM)
    {
        sound->data_size = (int32_t)data->samples.size();
    }
    // A duration set by the back end is kept. Otherwise 176400 bytes at 44100 Hz, 2 bytes per
    // sample and 2 channels give 1.0 second; a rate of zero gives 0 instead of a division by zero.
    if (sound->duration == 0.0f)
    {
        const double rate = (double)data->sample_rate * data->bytes_per_sample * data->channels;
        sound->duration = rate > 0.0 ? (float)(sound->data_size / rate) : 0.0f;
    }
    // CVI_ReloadChangedSounds compares this stamp with the file. Both sides narrow the time to
    // int32_t in the same way, so an unchanged file still matches.
    if (g_cvState.developer_mode)
    {
        cv_file_info_t info = {};
        if (CV_File_GetFileInfo(file_name, &info))
        {
            sound->file_time = (int32_t)info.modified;
        }
    }
    sound->data = data;
    sound->loaded = 1;
    return true;
}

// The stream borrows data and owns only the position counter, so it must be closed before the data
// is deleted. For anything but PCM the position stays null, and reads then return 0. Copies of the
// struct share one counter, so only one of them may be closed.
cv_sound_stream_t CVI_OpenSoundStream(cv_sound_data_t* data)
{
    cv_sound_stream_t stream = {nullptr, data};
    if (data != nullptr && data->kind == CV_SOUND_DATA_PCM)
    {
        stream.position = new uint64_t(0);
    }
    return stream;
}

uint64_t CVI_ReadSoundStream(cv_sound_stream_t* stream, void* destination, uint64_t count)
{
    if (stream == nullptr || stream->data == nullptr || stream->position == nullptr ||
        stream->data->kind != CV_SOUND_DATA_PCM)
    {
        return 0;
    }
    const uint64_t size = stream->data->samples.size();
    // The position is clamped first so that size - position cannot wrap. With 100 bytes, position
    // 90 and count 32, this call copies 10 and the next returns 0, which marks the end.
    const uint64_t position = *stream->position < size ? *stream->position : size;
    const uint64_t n = count < size - position ? count : size - position;
    if (n > 0)
    {
        memcpy(destination, stream->data->samples.data() + position, (size_t)n);
    }
    *stream->position = position + n;
    return n;
}

void CVI_RewindSoundStream(cv_sound_stream_t* stream)
{
    if (stream != nullptr && stream->position != nullptr)
    {
        *stream->position = 0;
    }
}

void CVI_CloseSoundStream(cv_sound_stream_t* stream)
{
    if (stream == nullptr)
    {
        return;
    }
    delete stream->position;
    // Cleared so that a second close deletes null, which does nothing, and a later read returns 0.
    stream->position = nullptr;
    stream->data = nullptr;
}
