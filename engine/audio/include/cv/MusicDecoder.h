// Decoder of music tracks (MP3 through libmpg123) into 16-bit PCM for the OpenAL music stream.
#pragma once

#include <cstddef>
#include <cstdint>

class MusicDecoder
{
  public:
    virtual ~MusicDecoder();
    // Opens over bytes that the caller keeps for the decoder's life; false when it cannot read them.
    virtual bool Open(const uint8_t* bytes, size_t size) = 0;
    // Decodes up to capacity bytes of interleaved 16-bit samples into destination and sets *got.
    // Returns 1 while data comes, 0 at the end of the track, -1 when the stream cannot be decoded.
    virtual int Read(uint8_t* destination, size_t capacity, size_t* got) = 0;
    // Back to the start of the track.
    virtual bool Rewind() = 0;
    // Format of the samples read so far; 0 before the first frame.
    virtual int32_t GetSampleRate() = 0;
    virtual int32_t GetChannels() = 0;
};

typedef MusicDecoder* (*cv_music_decoder_factory_t)();

// A new decoder from the current factory (libmpg123 unless a test set another).
MusicDecoder* CVI_CreateMusicDecoder();
// Null restores the libmpg123 decoder.
void CVI_SetMusicDecoderFactory(cv_music_decoder_factory_t factory);

// True when an MP3 file's bytes end inside a frame, or short of the length its encoder's header gives: the
// file was cut (a download or copy that stopped).
bool CVI_IsMp3CutShort(const uint8_t* bytes, size_t size);
