// MP3 music decoding with libmpg123, fed from the track's bytes in memory.
#include "cv/MusicDecoder.h"

#include <mpg123.h>

#include <cstring>
#include <mutex>

// Turns MP3 bytes held in memory into 16-bit samples and checks whether such bytes end too early.
// CVI_CreateMusicDecoder makes a decoder through a replaceable factory; Open hands over the whole
// track at once, Read then delivers samples until it returns 0, and Rewind starts over.
// CVI_IsMp3CutShort works apart from the decoder, stepping from frame header to frame header
// without decoding.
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
        // The library is set up once per process, also when decoders are opened from several
        // threads.
        std::call_once(once, [] { mpg123_init(); });
        // Only the pointer is kept, and Rewind feeds from it again, so the bytes must stay valid
        // while the decoder is in use.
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

    // Fills destination as far as it can and returns 1 for data, 0 at the end and -1 on failure;
    // got is set in each case. A short last block returns 1, and the next call returns 0.
    int Read(uint8_t* destination, size_t capacity, size_t* got) override
    {
        size_t total = 0;
        int idle = 0;
        while (total < capacity)
        {
            size_t done = 0;
            const int result = mpg123_read(m_handle, destination + total, capacity - total, &done);
            total += done;
            // The format is reported ahead of the first samples, so rate and channels stay 0 until
            // a Read has got this far.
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
            // The whole track was fed at once, so a wish for more input means the end just as
            // MPG123_DONE does.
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
        // Closing drops the decoding position but keeps the handle and its format settings, so
        // Feed can open it again.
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
        // An empty track opens without error, and the first Read then finds the end.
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

namespace
{
uint32_t BigEndian32(const uint8_t* at)
{
    // The casts come before the shifts because moving a byte of 0x80 or more up by 24 would
    // overflow a signed int.
    return ((uint32_t)at[0] << 24) | ((uint32_t)at[1] << 16) | ((uint32_t)at[2] << 8) | (uint32_t)at[3];
}

struct FrameHeader
{
    size_t length = 0;   // the whole frame, header included
    bool mpeg1 = false;
    bool mono = false;
};

// The frame header at `at` (at least 4 bytes), or false when the bytes are no frame header.
bool ReadFrameHeader(const uint8_t* at, FrameHeader* header)
{
    if (at[0] != 0xFF || (at[1] & 0xE0) != 0xE0)
    {
        return false;
    }
    const int version = (at[1] >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const int layer = (at[1] >> 1) & 3;   // 1: III, 2: II, 3: I
    const int bitrateIndex = (at[2] >> 4) & 15;
    const int rateIndex = (at[2] >> 2) & 3;
    // Refuses the reserved values, and bitrate index 0, which gives no rate to compute a length
    // from.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
    {
        return false;
    }
    static const int kBitrates[2][3][15] = {
        // MPEG 1: layer I, II, III
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        // MPEG 2 and 2.5: layer I, II, III
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
    };
    static const int kRates[3] = {44100, 48000, 32000};
    header->mpeg1 = version == 3;
    const int layerIndex = 3 - layer; // 0: I, 1: II, 2: III
    const int bitrate = kBitrates[header->mpeg1 ? 0 : 1][layerIndex][bitrateIndex] * 1000;
    // MPEG 2 halves the rates and 2.5 quarters them: 44100, 22050, 11025.
    const int rate = kRates[rateIndex] >> (version == 3 ? 0 : (version == 2 ? 1 : 2));
    const int padding = (at[2] >> 1) & 1;
    if (layerIndex == 0)
    {
        header->length = (size_t)((12 * bitrate / rate + padding) * 4);
    }
    else
    {
        // MPEG 2 and 2.5 layer III frames hold half as many samples, hence 72. The bytes FF FB 90
        // 00 mean MPEG 1 layer III, 128000 bit/s, 44100 Hz: 144 * 128000 / 44100 gives 417 bytes.
        const int factor = layerIndex == 2 && !header->mpeg1 ? 72 : 144;
        header->length = (size_t)(factor * bitrate / rate + padding);
    }
    header->mono = ((at[3] >> 6) & 3) == 3;
    return header->length > 4;
}
} // namespace

bool CVI_IsMp3CutShort(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < 4)
    {
        return false;
    }
    size_t at = 0;
    // An ID3v2 tag before the first frame: "ID3", version, flags, a size of 4 times 7 bits.
    if (size >= 10 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3')
    {
        // Size bytes 00 00 02 01 give 2 * 128 + 1 = 257, so the audio starts at 267; a footer,
        // flagged by 0x10, adds 10 more.
        size_t tag = ((size_t)(bytes[6] & 0x7F) << 21) | ((size_t)(bytes[7] & 0x7F) << 14) |
                     ((size_t)(bytes[8] & 0x7F) << 7) | (size_t)(bytes[9] & 0x7F);
        at = 10 + tag + ((bytes[5] & 0x10) != 0 ? 10 : 0);
        if (at >= size)
        {
            return true;
        }
    }
    // The declared length is compared with the bytes from here on, without the tag.
    const size_t audioStart = at;
    bool first = true;
    while (at + 4 <= size)
    {
        FrameHeader header;
        if (!ReadFrameHeader(bytes + at, &header))
        {
            // What follows the last frame (an ID3v1 tag, padding) is not music.
            return false;
        }
        if (first)
        {
            first = false;
            // The encoder's own header in the first frame may give the stream's length in bytes.
            const size_t sideInfo = header.mpeg1 ? (header.mono ? 17 : 32) : (header.mono ? 9 : 17);
            const size_t tagAt = at + 4 + sideInfo;
            if (tagAt + 8 <= size &&
                (memcmp(bytes + tagAt, "Xing", 4) == 0 || memcmp(bytes + tagAt, "Info", 4) == 0))
            {
                const uint32_t flags = BigEndian32(bytes + tagAt + 4);
                // When bit 0 is set, a 4-byte frame count comes before the byte count.
                const size_t bytesAt = tagAt + 8 + ((flags & 1) != 0 ? 4 : 0);
                if ((flags & 2) != 0 && bytesAt + 4 <= size)
                {
                    const uint32_t declared = BigEndian32(bytes + bytesAt);
                    if (declared > 0 && size - audioStart < declared)
                    {
                        return true;
                    }
                }
            }
        }
        // With 417-byte frames and 1000 bytes, the third frame would run from 834 to 1251, so the
        // track is cut short.
        if (at + header.length > size)
        {
            return true;
        }
        at += header.length;
    }
    // Fewer than four bytes after the last whole frame: a header cut through.
    return at < size && bytes[at] == 0xFF;
}

MusicDecoder* CVI_CreateMusicDecoder()
{
    // With the default factory the caller receives a new object and has to delete it.
    return s_factory();
}

void CVI_SetMusicDecoderFactory(cv_music_decoder_factory_t factory)
{
    // Null brings back the libmpg123 decoder.
    s_factory = factory != nullptr ? factory : MakeMpg123Decoder;
}
