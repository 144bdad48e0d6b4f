// Choosing loaders and writers by extension.
#include "../ImageTestSupport.h"

using namespace cvtest;

namespace
{
// Checks how a file extension selects an image loader or writer, and what each writer reports
// about itself. The loader tests call ImageLoader::Create on memory, while the writer tests open a
// real file first because the extension is taken from its path. Refusals are confirmed twice,
// through the returned flag and pointer and through the logged line. The later tests go past
// selection: they compare the rows stored in a TGA file with the source bitmap, and load a PNG
// from memory into a bitmap structure.
class ImageFactoryTest : public ImageTest
{
};

TEST_F(ImageFactoryTest, LoaderExtensionsIgnoreCaseAndJpegIsRefused)
{
    struct Case
    {
        const char* extension;
        bool accepted;
    };
    const Case cases[] = {{"bms", true},   {"JPG", true},  {"Png", true}, {"tga", true},
                          {"jpeg", false}, {"gif", false}, {"", false},   {nullptr, false}};
    // One zero byte is no valid image, yet the accepted cases must still return true: Create
    // decides by the extension alone and leaves the contents to later steps.
    const char byte = 0;
    for (const Case& c : cases)
    {
        // The slot starts with a non-null dummy address, so the null check after a refusal proves
        // that Create cleared it. Without that the delete below would act on address 1.
        ImageLoaderImplementation* loader = reinterpret_cast<ImageLoaderImplementation*>(1);
        EXPECT_EQ(ImageLoader::Create(&loader, c.extension, nullptr, &byte, 1), c.accepted)
            << (c.extension ? c.extension : "null");
        EXPECT_EQ(loader != nullptr, c.accepted);
        delete loader;
    }
    // A null extension is logged as '(null)', and data without a file is logged as 'MEMORY'. Each
    // message belongs to one row of the table, hence the count of exactly one.
    EXPECT_EQ(CountLines("ImageLoader: unsupported file format 'jpeg' - 'MEMORY'."), 1);
    EXPECT_EQ(CountLines("ImageLoader: unsupported file format '(null)' - 'MEMORY'."), 1);
}

TEST_F(ImageFactoryTest, JPGInCapitalsIsDecodedAsJPEG)
{
    cv_bitmap_t* bitmap = MakeBitmap(8, 8);
    ASSERT_TRUE(WriteBitmapFile("user://photo.JPG", bitmap, 90));
    FreeBitmap(bitmap);
    Decoded decoded;
    ASSERT_TRUE(DecodeFile("user://photo.JPG", &decoded));
    EXPECT_EQ(decoded.width, 8u);
    // A JPEG holds no alpha, so a false flag here shows that the capital extension led to the JPEG
    // format on the way out and back.
    EXPECT_FALSE(decoded.alpha);
}

TEST_F(ImageFactoryTest, WriterExtensionComesFromTheLastPathPart)
{
    struct Case
    {
        const char* path;
        bool accepted;
        const char* message;
    };
    // In the last row the only dot belongs to the directory. A search over the whole path would
    // find "v2/plain"; the expected '(null)' requires the search to stay behind the last slash.
    const Case cases[] = {
        {"user://a.png", true, nullptr},
        {"user://b.Tga", true, nullptr},
        {"user://c.JPG", true, nullptr},
        {"user://d.bms", true, nullptr},
        {"user://e.jpeg", false, "ImageWriter: unsupported file format 'jpeg' - 'user://e.jpeg'."},
        {"user://dir.v2/plain", false,
         "ImageWriter: unsupported file format '(null)' - 'user://dir.v2/plain'."},
    };
    ASSERT_TRUE(CV_File_CreateDirectory("user://dir.v2"));
    for (const Case& c : cases)
    {
        cv_file_t* file = CV_File_OpenFile(c.path, "wb");
        ASSERT_NE(file, nullptr) << c.path;
        ImageWriterImplementation* writer = nullptr;
        EXPECT_EQ(ImageWriter::Create(&writer, file), c.accepted) << c.path;
        EXPECT_EQ(writer != nullptr, c.accepted);
        if (c.message != nullptr)
        {
            EXPECT_EQ(CountLines(c.message), 1) << AllLines();
        }
        // The writer was created on this file, so it is destroyed while the file is still open.
        delete writer;
        CV_File_CloseFile(file);
    }
}

TEST_F(ImageFactoryTest, WriterTableAndSlotReplacement)
{
    struct Case
    {
        const char* path;
        bool alpha;
        bool bgr;
        bool single;
    };
    const Case cases[] = {{"user://w.png", true, false, true},
                          {"user://w.jpg", false, false, true},
                          {"user://w.tga", true, true, true},
                          {"user://w.bms", true, false, false}};
    ImageWriterImplementation* writer = nullptr;
    for (const Case& c : cases)
    {
        cv_file_t* file = CV_File_OpenFile(c.path, "wb");
        ASSERT_NE(file, nullptr);
        // The writer held from the previous round is destroyed by Create (the sanitizer sees a leak if not).
        ASSERT_TRUE(ImageWriter::Create(&writer, file));
        EXPECT_EQ(writer->SupportsAlpha(), c.alpha) << c.path;
        EXPECT_EQ(writer->UsesBGROrder(), c.bgr) << c.path;
        EXPECT_EQ(writer->WritesSingleImage(), c.single) << c.path;
        // Each writer must refuse the call it isn't made for: WriteImage when it stores sequences,
        // as bms does, and WriteSequence when it stores single images.
        if (!c.single)
        {
            cv_bitmap_t* bitmap = MakeBitmap(2, 2);
            // The second row begins 8 bytes in: 2 pixels of 4 bytes each.
            uint8_t* rows[2] = {bitmap->pixels, bitmap->pixels + 8};
            EXPECT_FALSE(writer->WriteImage(bitmap, rows, 100));
            FreeBitmap(bitmap);
        }
        else
        {
            EXPECT_FALSE(writer->WriteSequence(nullptr, 100));
        }
        // The writer outlives the file here, since the next Create or the final delete destroys it
        // after the close. It has to let go of the file before that.
        writer->AbandonDestination();
        CV_File_CloseFile(file);
    }
    delete writer;
}

TEST_F(ImageFactoryTest, ConvertedRowsFollowTheWriterLayout)
{
    // TGA asks for blue first with alpha; the file holds the converted rows as they are.
    cv_bitmap_t* bitmap = MakeBitmap(3, 2);
    ASSERT_TRUE(WriteBitmapFile("user://c.tga", bitmap, 0));
    std::string bytes = ReadBack("user://c.tga");
    // An 18-byte header plus 24 bytes of pixels gives 42, so the file has neither row padding nor
    // a trailer.
    ASSERT_EQ(bytes.size(), 18u + 3 * 2 * 4);
    for (int i = 0; i < 6; ++i)
    {
        const uint8_t* in = bitmap->pixels + i * 4;
        const uint8_t* out = (const uint8_t*)bytes.data() + 18 + i * 4;
        EXPECT_EQ(out[0], in[2]);
        EXPECT_EQ(out[1], in[1]);
        EXPECT_EQ(out[2], in[0]);
        EXPECT_EQ(out[3], in[3]);
    }
    FreeBitmap(bitmap);
}

TEST_F(ImageFactoryTest, LoadBitmapFromMemoryFillsPixelsAndSizes)
{
    cv_bitmap_t bitmap = {};
    std::string png = ReadFixture("rgba.png");
    ASSERT_TRUE(CVI_LoadBitmapFromMemory(&bitmap, "png", png.data(), png.size()));
    EXPECT_EQ(bitmap.pixel_width, 5);
    EXPECT_EQ(bitmap.height, 4);
    EXPECT_TRUE(bitmap.flags & CV_BITMAP_FLAG_ALPHA);
    uint8_t expected[4];
    ExpectedPixel(4, 3, expected);
    // Pixel (4, 3) is the last one: (3 * 5 + 4) * 4 = 76, the start of the final 4 of 80 bytes. It
    // is only right if rows are packed without gaps.
    EXPECT_EQ(memcmp(bitmap.pixels + (3 * 5 + 4) * 4, expected, 4), 0);
    // A failed decode keeps what the bitmap held.
    uint8_t* before = bitmap.pixels;
    // Twenty bytes end inside the header chunk, so decoding fails before any pixel is read.
    EXPECT_FALSE(CVI_LoadBitmapFromMemory(&bitmap, "png", png.data(), 20));
    EXPECT_EQ(bitmap.pixels, before);
    // The structure lives on the stack, so only the pixel block is released.
    CV_Core_Free(bitmap.pixels);
}
} // namespace
