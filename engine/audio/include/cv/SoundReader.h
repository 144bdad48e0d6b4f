// Sound readers: one candidate file read into a sound data record and handed to the back end, the PCM WAV
// reader, and the read position that feeds a playing channel.
#pragma once

#include <cstddef>
#include <cstdint>

struct cv_sound_t;
struct cv_sound_data_t;
struct cv_file_t;

// A channel's view of its sound's data; the position exists only for PCM data.
struct cv_sound_stream_t
{
    uint64_t* position;
    cv_sound_data_t* data;
};

// Largest WAV sample block accepted (bytes): anything bigger is no sound effect.
enum
{
    CV_WAV_MAX_DATA_SIZE = 256 * 1024 * 1024,
};

bool CVI_ReadSound(cv_sound_t* sound, const char* file_name);
bool CVI_ReadPCMWave(cv_sound_data_t* data, cv_file_t* file);
// The same checks over bytes in memory (the fuzz target and tests use it); path names the source in reports.
bool CVI_ParsePCMWave(cv_sound_data_t* data, const uint8_t* bytes, size_t size, const char* path);

cv_sound_stream_t CVI_OpenSoundStream(cv_sound_data_t* data);
uint64_t CVI_ReadSoundStream(cv_sound_stream_t* stream, void* destination, uint64_t count);
void CVI_RewindSoundStream(cv_sound_stream_t* stream);
void CVI_CloseSoundStream(cv_sound_stream_t* stream);
