// The bitmap loader without GL: sources by name and extension, res:// fixtures, manifests, downloads cached
// in cache://, the edge colour fill, the bilinear sample, resizing and saving.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "../BitmapTestSupport.h"

using cvtest::BitmapFixturePixel;
using cvtest::BitmapTableTest;

namespace
{
// The tests compare bitmap->pixels after loading, so they ask for the cache mode that keeps the
// pixels in memory.
const int kPixels = CV_CACHE_PIXELS;

// Recomputes each pixel from the seed and compares all four bytes. It walks the stored size, not
// the drawn one, as a manifest can make them differ. A failed ASSERT leaves this helper, not the
// calling test.
void ExpectFixturePixels(const cv_bitmap_t* bitmap, int seed)
{
    ASSERT_NE(bitmap->pixels, nullptr);
    for (int y = 0; y < bitmap->pixel_height; ++y)
    {
        for (int x = 0; x < bitmap->pixel_width; ++x)
        {
            uint8_t expected[4];
            BitmapFixturePixel(seed, x, y, expected);
            ASSERT_EQ(0, memcmp(bitmap->pixels + ((size_t)y * bitmap->pixel_width + x) * 4, expected, 4))
                << x << "," << y;
        }
    }
}

// The loader keeps the resolved source path in loader_data, which shows the file or URL that was
// chosen for a name.
const char* SourceOf(const cv_bitmap_t* bitmap)
{
    return static_cast<const char*>(bitmap->loader_data);
}
} // namespace

TEST_F(BitmapTableTest, NamesWithoutExtensionAreProbedInOrder)
{
    // The name has no extension, so the loader tries candidates until a file exists and records
    // the full name it found.
    cv_bitmap_t* button = CV_Graphics_GetBitmapWithCacheMode("ui/button", kPixels);
    EXPECT_STREQ(SourceOf(button), "ui/button.png");
    EXPECT_EQ(button->width, 5);
    EXPECT_EQ(button->height, 3);
    EXPECT_NE(button->flags & CV_BITMAP_FLAG_ALPHA, 0);
    EXPECT_EQ(button->state, CV_BITMAP_STATE_READY);
    ExpectFixturePixels(button, 1);

    // A '.' only in a folder name still asks for an extension.
    cv_bitmap_t* dotted = CV_Graphics_GetBitmapWithCacheMode("img/a.b/c", kPixels);
    // The dot belongs to the folder "a.b", so the file name "c" still counts as having no
    // extension.
    EXPECT_STREQ(SourceOf(dotted), "img/a.b/c.png");
    ExpectFixturePixels(dotted, 2);

    // With both present the JPEG wins.
    WriteImage("user://pick.png", 4, 4, 1);
    WriteImage("user://pick.jpg", 4, 4, 1);
    cv_bitmap_t* pick = CV_Graphics_GetBitmapWithCacheMode("user://pick", kPixels);
    EXPECT_STREQ(SourceOf(pick), "user://pick.jpg");
    // JPEG carries no alpha, so the missing flag confirms that the file really was read as one.
    // Its pixels are not compared, because the format is lossy.
    EXPECT_EQ(pick->flags & CV_BITMAP_FLAG_ALPHA, 0);
}

TEST_F(BitmapTableTest, SourcesThatCannotBeResolvedFail)
{
    // Three different stages fail: the scheme is refused, the search for an extension finds no
    // file, and a name with its own extension skips that search and fails when opened.
    struct Case
    {
        const char* name;
        const char* report;
    } cases[] = {
        {"https://example.com/a", "BitmapLoader: HTTPS paths are not supported - 'https://example.com/a'."},
        {"ui/missing", "BitmapLoader: source file does not exist - 'ui/missing'."},
        {"ui/missing.png", "ImageLoader: failed to open file 'ui/missing.png'."},
    };
    for (const Case& c : cases)
    {
        cv_bitmap_t* bitmap = CV_Graphics_GetBitmapWithCacheMode(c.name, kPixels);
        // A failed load still returns a record; the failure shows in its null pixels and in the
        // log.
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->pixels, nullptr);
        EXPECT_EQ(CountLines(c.report), 1) << AllLines();
        // A general line naming the bitmap follows the specific report, and both appear once.
        EXPECT_EQ(CountLines(std::string("Failed to load bitmap '") + c.name + "'."), 1);
    }
}

TEST_F(BitmapTableTest, AManifestGivesTheDrawnSizeAndPackMode)
{
    // The manifest has to be added before the bitmap is first asked for, as the load takes size
    // and pack mode from it.
    CVI_AddManifest("res://manifest-test.xml");
    cv_bitmap_t* scaled = CV_Graphics_GetBitmapWithCacheMode("ui/scaled", kPixels);
    ASSERT_NE(scaled, nullptr);
    // The width and height are the drawn size, 8 x 4, while the pixel size stays that of the 4 x 2
    // image.
    EXPECT_EQ(scaled->width, 8);
    EXPECT_EQ(scaled->height, 4);
    EXPECT_EQ(scaled->pixel_width, 4);
    EXPECT_EQ(scaled->pixel_height, 2);
    EXPECT_EQ(scaled->pack_mode, CV_PACK_NO_PADDING);
    ExpectFixturePixels(scaled, 3);

    cv_bitmap_t* button = CV_Graphics_GetBitmapWithCacheMode("ui/button", kPixels);
    // With the manifest loaded, this bitmap still takes its size from the image and leaves packing
    // to the loader.
    EXPECT_EQ(button->width, 5);
    EXPECT_EQ(button->pack_mode, CV_PACK_DECIDED_BY_LOADER);
}

TEST_F(BitmapTableTest, URLsAreReadFromTheirCachedCopy)
{
    // The .invalid domain is reserved and never resolves, so the load can succeed here only from
    // the cache.
    const char* url = "http://example.invalid/pictures/logo";
    // The colon and both slashes each become an underscore, hence "http___". Dots, dashes and
    // underscores stay, and the second case shows that a space is replaced too.
    EXPECT_STREQ(CVI_MakeCachePath(url, false).CStr(), "cache://http___example.invalid_pictures_logo");
    EXPECT_STREQ(CVI_MakeCachePath("a b:c/d-e.f_g", false).CStr(), "cache://a_b_c_d-e.f_g");
    // The URL has no extension but the cached file does, so the cache lookup must try extensions
    // as well.
    WriteImage("cache://http___example.invalid_pictures_logo.png", 3, 2, 5);
    cv_bitmap_t* bitmap = CV_Graphics_GetBitmapWithCacheMode(url, kPixels);
    ASSERT_NE(bitmap, nullptr);
    // The recorded source stays the URL, not the cache path, so a later refresh knows where to
    // download from.
    EXPECT_STREQ(SourceOf(bitmap), url) << AllLines();
    ExpectFixturePixels(bitmap, 5);

    // '*' is refused before any cache lookup.
    CV_Graphics_GetBitmapWithCacheMode("http://example.invalid/a*b.png", kPixels);
    // Counting the report once shows that this name was refused for its character, not for a
    // missing file.
    EXPECT_EQ(CountLines("BitmapLoader: invalid character '*' in source path"), 1);
}

TEST_F(BitmapTableTest, RefreshingAURLFetchesItAgain)
{
    const char* url = "http://127.0.0.1:1/pic";
    // Putting a copy in the cache first makes the initial load work although nothing answers at
    // this address.
    WriteImage("cache://http___127.0.0.1_1_pic.png", 2, 2, 3);
    cv_bitmap_t* bitmap = CV_Graphics_GetBitmapWithCacheMode(url, kPixels);
    ExpectFixturePixels(bitmap, 3);
    EXPECT_EQ(CountLines("failed to download"), 0);
    // A refresh deletes the cached copy before it downloads. As the download fails here, both the
    // file and the old pixels are gone afterwards.
    CV_Graphics_RefreshBitmap(bitmap);
    EXPECT_FALSE(CV_File_FileExists("cache://http___127.0.0.1_1_pic.png"));
    EXPECT_EQ(CountLines("BitmapLoader: failed to download (-6) - 'http://127.0.0.1:1/pic'."), 1)
        << AllLines();
    EXPECT_EQ(bitmap->pixels, nullptr);
}

TEST_F(BitmapTableTest, AFailedDownloadLeavesNoCacheFile)
{
    // Nothing listens on port 1 of the loopback address: the connection is refused at once.
    const char* url = "http://127.0.0.1:1/none.png";
    cv_bitmap_t* bitmap = CV_Graphics_GetBitmapWithCacheMode(url, kPixels);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->pixels, nullptr);
    EXPECT_EQ(CountLines("BitmapLoader: failed to download ("), 1) << AllLines();
    // Nothing may stay under the cache name, or the next load would take a failed download for a
    // valid copy.
    EXPECT_FALSE(CV_File_FileExists(CVI_MakeCachePath(url, false).CStr()));
    EXPECT_EQ(bitmap->state, CV_BITMAP_STATE_LOADING);
}

TEST_F(BitmapTableTest, EdgeColourFillTakesTheFirstVisibleNeighbour)
{
    // Row 0: visible red, hidden, hidden; row 1: hidden, visible green, hidden.
    cv_bitmap_t bitmap = {};
    uint8_t pixels[6][4] = {{255, 0, 0, 255}, {1, 1, 1, 0},   {2, 2, 2, 0},
                            {3, 3, 3, 0},     {0, 255, 0, 9}, {4, 4, 4, 0}};
    // The pixels live on the test's stack, so this record must not be handed to anything that
    // frees them.
    bitmap.pixels = &pixels[0][0];
    bitmap.width = bitmap.pixel_width = 3;
    bitmap.height = bitmap.pixel_height = 2;
    // Without the alpha flag no pixel counts as hidden, so the call returns 0 and changes nothing.
    EXPECT_EQ(CVI_FillTransparentEdgeColors(&bitmap), 0); // no alpha flag
    bitmap.flags = CV_BITMAP_FLAG_ALPHA;
    // (2, 0) has no visible neighbour when its turn comes: the fill is one pass in place.
    EXPECT_EQ(CVI_FillTransparentEdgeColors(&bitmap), 3);
    // Hidden pixels take a neighbour's colour but keep alpha 0, so a filled pixel is no source for
    // the next. (0, 1) touches red above and green to its right and takes green, so the sideways
    // neighbour comes first. (2, 0) meets green only diagonally, which does not count.
    const uint8_t expected[6][4] = {{255, 0, 0, 255}, {255, 0, 0, 0}, {2, 2, 2, 0},
                                    {0, 255, 0, 0},   {0, 255, 0, 9}, {0, 255, 0, 0}};
    EXPECT_EQ(0, memcmp(pixels, expected, sizeof(expected)));
}

TEST_F(BitmapTableTest, BilinearSampleWeightsAndTransparentOutside)
{
    cv_bitmap_t bitmap = {};
    uint8_t pixels[2][4] = {{0, 100, 200, 255}, {200, 100, 0, 255}};
    bitmap.pixels = &pixels[0][0];
    bitmap.width = bitmap.pixel_width = 2;
    bitmap.height = bitmap.pixel_height = 1;
    uint32_t packed = CVI_SampleBitmapBilinear(&bitmap, 0.25f, 0.0f); // x = 0.5 between both
    uint8_t out[4];
    memcpy(out, &packed, 4);
    // Halfway between the columns, red is (0 + 200) / 2 and blue (200 + 0) / 2, both 100.
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[2], 100);
    EXPECT_EQ(out[3], 255);
    // Past the last column the neighbour is clamped: with alpha it counts as transparent.
    bitmap.flags = CV_BITMAP_FLAG_ALPHA;
    // x is 0.75 * 2 = 1.5, halfway past the last column. The colour stays at 200, but half the
    // alpha is lost: 255 / 2, cut to 127.
    packed = CVI_SampleBitmapBilinear(&bitmap, 0.75f, 0.0f);
    memcpy(out, &packed, 4);
    EXPECT_EQ(out[0], 200);
    EXPECT_EQ(out[3], 127);
}

TEST_F(BitmapTableTest, ResizingResamplesPlainBitmaps)
{
    cv_bitmap_desc_t desc = {CV_TEXTURE_FORMAT_RGBA8, CV_TEXTURE_TYPE_2D, 1, 8, 8, 1, 0};
    cv_bitmap_t* bitmap = CV_Graphics_CreateBitmap("resize", &desc);
    bitmap->flags |= CV_BITMAP_FLAG_ALPHA;
    for (int i = 0; i < 64; ++i)
    {
        // Left half opaque white, right half fully transparent.
        const bool left = (i % 8) < 4;
        memset(bitmap->pixels + i * 4, left ? 255 : 0, 4);
    }
    // Resizing to the present size must leave the buffer alone, which the unchanged pointer shows.
    uint8_t* before = bitmap->pixels;
    CV_Graphics_ResizeBitmap(bitmap, 8, 8);
    EXPECT_EQ(bitmap->pixels, before);

    CV_Graphics_ResizeBitmap(bitmap, 2, 2); // box filter (ratio 4)
    EXPECT_EQ(bitmap->width, 2);
    EXPECT_EQ(bitmap->pixel_height, 2);
    // Five samples a side, the last one on the first transparent column.
    EXPECT_EQ(bitmap->pixels[0], 255);
    // Four of the five sampled columns are opaque, so alpha is 255 * 4 / 5 = 204. The colour stays
    // 255, because transparent samples do not darken it.
    EXPECT_EQ(bitmap->pixels[3], 204);
    EXPECT_EQ(bitmap->pixels[4 + 3], 0);   // a fully transparent area stays transparent
    EXPECT_EQ(bitmap->pixels[4 + 0], 255); // its colour comes from the visible neighbour

    // The target comes first and the source second; null for either one returns 0.
    EXPECT_EQ(CV_Bitmaps_Resize(nullptr, bitmap, 1, 1), 0);
    EXPECT_EQ(CV_Bitmaps_Resize(bitmap, nullptr, 1, 1), 0);
    // A zeroed record has neither pixels nor a name, which is why the report prints the name as
    // (null).
    cv_bitmap_t empty = {};
    EXPECT_EQ(CV_Bitmaps_Resize(bitmap, &empty, 1, 1), 0);
    EXPECT_EQ(CountLines("CV_Bitmaps_Resize - source ('(null)') has no pixel data."), 1);
    // Here the source is valid but the width is 0, which also returns 0.
    EXPECT_EQ(CV_Bitmaps_Resize(&empty, bitmap, 0, 4), 0);
}

TEST_F(BitmapTableTest, SavingNeedsPixels)
{
    cv_bitmap_desc_t desc = {CV_TEXTURE_FORMAT_RGBA8, CV_TEXTURE_TYPE_2D, 1, 4, 4, 1, 1};
    cv_bitmap_t* target = CV_Graphics_CreateBitmap("target", &desc);
    ASSERT_NE(target, nullptr);
    // A render target has no pixels in memory until they are copied back, so saving fails and logs
    // both the hint and the error.
    EXPECT_EQ(CV_Graphics_SaveBitmap(target, "user://target.png", 100), 0);
    EXPECT_EQ(CountLines("No pixel data present. Call  cv->graphics->CopyBitmapRenderTargetDataToPixels"), 1);
    EXPECT_EQ(CountLines("Unable to save bitmap as pixels data is null."), 1);
    // Without a GPU to read the copy fails, and the pixels are zero, not what the heap held.
    EXPECT_EQ(CV_Graphics_CopyBitmapRenderTargetDataToPixels(target), 0);
    ASSERT_NE(target->pixels, nullptr);
    // The failed copy still allocated a buffer of 4 * 4 * 4 = 64 bytes, and it must be cleared.
    EXPECT_EQ(std::vector<uint8_t>(target->pixels, target->pixels + 4 * 4 * 4), std::vector<uint8_t>(64, 0));

    // A plain bitmap goes through the writer chosen by the extension.
    WriteImage("user://saved.tga", 3, 2, 4);
    // TGA is written without loss, so reading the saved file back must give exactly the same
    // pixels.
    cv_bitmap_t* saved = CV_Graphics_GetBitmapWithCacheMode("user://saved.tga", kPixels);
    ExpectFixturePixels(saved, 4);
}

TEST_F(BitmapTableTest, FramesAndSourceRectangles)
{
    cv_bitmap_t frames[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        // Each frame gets its own size and offset, so the values found in the bitmap tell which
        // frame was copied.
        frames[i].width = 10 + i;
        frames[i].height = 20 + i;
        frames[i].uv_left = 0.1f * i;
        frames[i].texture_width = 64;
    }
    cv_bitmap_t bitmap = {};
    bitmap.frames = frames;
    bitmap.frame_count = 3;
    // Pairs of requested and resulting frame: a negative index becomes 0, and one past the end
    // wraps around, so 4 of 3 frames gives 1 and 3 gives 0.
    const int cases[][2] = {{-5, 0}, {2, 2}, {4, 1}, {3, 0}};
    for (const auto& c : cases)
    {
        CV_Graphics_SetBitmapFrame(&bitmap, c[0]);
        EXPECT_EQ(bitmap.current_frame, c[1]) << c[0];
        // Choosing a frame copies its size and texture coordinates into the bitmap itself.
        EXPECT_EQ(bitmap.width, 10 + c[1]);
        EXPECT_FLOAT_EQ(bitmap.uv_left, 0.1f * c[1]);
    }

    cv_bitmap_t rect = {};
    rect.width = 7;
    rect.texture_width = 64;
    rect.texture_height = 32;
    CV_Graphics_SetBitmapSourceRectangle(&rect, 16, 8, 32, 16);
    EXPECT_FLOAT_EQ(rect.uv_left, 0.25f);
    // The vertical axis is flipped: the top is 1 - 8 / 32 = 0.75 and the bottom 1 - (8 + 16) / 32
    // = 0.25. Horizontally it is 16 / 64 and 48 / 64.
    EXPECT_FLOAT_EQ(rect.uv_top, 0.75f);
    EXPECT_FLOAT_EQ(rect.uv_right, 0.75f);
    EXPECT_FLOAT_EQ(rect.uv_bottom, 0.25f);
    // The source rectangle changes what is sampled, not the drawn size.
    EXPECT_EQ(rect.width, 7);
}

namespace
{
// Answers one request on the loopback address with the given header lines and body.
class OneShotServer
{
  public:
    // The port is ready when the constructor returns, so a test can build its URL at once. Each
    // line in headers must end with "\r\n", because the response is joined without adding any.
    OneShotServer(std::string headers, std::string body)
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        // The address was bound with port 0, which lets the system choose a free one; this reads
        // back its choice.
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // Listening starts before the thread does, so a client that connects before accept runs
        // waits in the queue and is not refused.
        listen(listener, 1);
        // The strings are captured by value, because the thread goes on after the constructor's
        // parameters are gone.
        thread = std::thread(
            [this, headers, body]
            {
                int client = accept(listener, nullptr, nullptr);
                if (client < 0)
                {
                    return;
                }
                std::string request;
                char buffer[512];
                // TCP may deliver the request in pieces, so reading goes on until the blank line
                // that ends the headers.
                while (request.find("\r\n\r\n") == std::string::npos)
                {
                    ssize_t got = recv(client, buffer, sizeof(buffer), 0);
                    // Zero means the client closed the connection and a negative value is an
                    // error; either way no more data will come.
                    if (got <= 0)
                    {
                        break;
                    }
                    request.append(buffer, (size_t)got);
                }
                std::string response = "HTTP/1.0 200 OK\r\n" + headers +
                                       "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
                (void)!send(client, response.data(), response.size(), 0);
                close(client);
            });
    }
    // The thread waits in accept until a client connects, so a test has to make its request before
    // the server goes out of scope.
    ~OneShotServer()
    {
        // The thread uses the listener, so it must finish before the socket is closed.
        thread.join();
        close(listener);
    }

    int port = 0;

  private:
    int listener = -1;
    std::thread thread;
};

// Reads the whole file in binary mode; a file that cannot be opened gives an empty string.
std::string FixtureBytes(const char* name)
{
    std::ifstream in(std::string(CV_TEST_DATA_DIR) + "/images/bitmaps/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
} // namespace

TEST_F(BitmapTableTest, ADownloadTypedByItsHeadersIsCachedWithThatExtension)
{
    // The URL ends in "/avatar", so the type can come only from the Content-Type header.
    OneShotServer server("Content-Type: image/png\r\n", FixtureBytes("ui/button.png"));
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/avatar";
    cv_bitmap_t* bitmap = CV_Graphics_GetBitmapWithCacheMode(url.c_str(), kPixels);
    ASSERT_NE(bitmap, nullptr);
    ExpectFixturePixels(bitmap, 1);
    // The cache name is the cleaned URL plus the extension found from the header, with the colon
    // before the port turned into an underscore.
    const std::string cached = "cache://http___127.0.0.1_" + std::to_string(server.port) + "_avatar.png";
    EXPECT_TRUE(CV_File_FileExists(cached.c_str())) << AllLines();
}

TEST_F(BitmapTableTest, ADownloadOfUnknownTypeIsNotCached)
{
    // Neither the URL nor this header names an image type, so there is no extension to store the
    // body under.
    OneShotServer server("Content-Type: text/html\r\n", "<html></html>");
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/page";
    cv_bitmap_t* bitmap = CV_Graphics_GetBitmapWithCacheMode(url.c_str(), kPixels);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->pixels, nullptr);
    EXPECT_EQ(CountLines("BitmapLoader: failed to determine image type from HTTP header"), 1) << AllLines();
    // With no type found there is no extension to add, so the plain cache name is the one to
    // check.
    const std::string cached = "cache://http___127.0.0.1_" + std::to_string(server.port) + "_page";
    EXPECT_FALSE(CV_File_FileExists(cached.c_str()));
}
