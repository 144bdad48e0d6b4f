// MP3 music decoding with libmpg123, fed from the track's bytes in memory.
#include "cv/MusicDecoder.h"

#include <mpg123.h>
#include <mutex>

MusicDecoder::~MusicDecoder() = default;

namespace
{
class Mpg123Decoder : public MusicDecoder
{
  public:
    ~Mpg123Decoder() override
    {
        if (m_handle != nullptr)
        {
            mpg123_close(m_handle);
            mpg123_delete(m_handle);
        }
    }

    bool Open(const uint8_t* bytes, size_t size) override
    {
        static std::once_flag once;
        std::call_once(once, [] { mpg123_init(); });
        m_bytes = bytes;
        m_size = size;
        int error = MPG123_OK;
        m_handle = mpg123_new(nullptr, &error);
        if (m_handle == nullptr)
        {
            return false;
        }
        mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Only 16-bit output: the OpenAL formats the mixer uses.
        mpg123_format_none(m_handle);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
        {
            mpg123_format(m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        }
        return Feed();
    }

    int Read(uint8_t* destination, size_t capacity, size_t* got) override
    {
        size_t total = 0;
        int idle = 0;
        while (total < capacity)
        {
            size_t done = 0;
            const int result = mpg123_read(m_handle, destination + total, capacity - total, &done);
            total += done;
            if (result == MPG123_NEW_FORMAT)
            {
                long rate = 0;
                int channels = 0;
                int encoding = 0;
                if (mpg123_getformat(m_handle, &rate, &channels, &encoding) == MPG123_OK)
                {
                    m_rate = (int32_t)rate;
                    m_channels = channels;
                }
                continue;
            }
            if (result == MPG123_OK)
            {
                // A decoder that keeps answering OK without output would spin here.
                idle = done == 0 ? idle + 1 : 0;
                if (idle > 64)
                {
                    *got = total;
                    return -1;
                }
                continue;
            }
            *got = total;
            if (result == MPG123_NEED_MORE || result == MPG123_DONE)
            {
                return total > 0 ? 1 : 0;
            }
            return -1;
        }
        *got = total;
        return 1;
    }

    bool Rewind() override
    {
        mpg123_close(m_handle);
        return Feed();
    }

    int32_t GetSampleRate() override { return m_rate; }
    int32_t GetChannels() override { return m_channels; }

  private:
    bool Feed()
    {
        if (mpg123_open_feed(m_handle) != MPG123_OK)
        {
            return false;
        }
        return m_size == 0 || mpg123_feed(m_handle, m_bytes, m_size) == MPG123_OK;
    }

    mpg123_handle* m_handle = nullptr;
    const uint8_t* m_bytes = nullptr;
    size_t m_size = 0;
    int32_t m_rate = 0;
    int32_t m_channels = 0;
};

MusicDecoder* MakeMpg123Decoder()
{
    return new Mpg123Decoder();
}

cv_music_decoder_factory_t s_factory = MakeMpg123Decoder;
} // namespace

MusicDecoder* CVI_CreateMusicDecoder()
{
    return s_factory();
}

void CVI_SetMusicDecoderFactory(cv_music_decoder_factory_t factory)
{
    s_factory = factory != nullptr ? factory : MakeMpg123Decoder;
}
