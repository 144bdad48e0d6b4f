// Bitmap textures on the headless GL context: padded uploads, render targets, textures asked for by other
// threads and carried out by the frame (at most 16 a frame), and the rebuild after a renderer restart.
#include <atomic>
#include <thread>
#include <vector>

#include "BitmapTestSupport.h"
#include "RendererTestSupport.h"
#include "TempDirTestSupport.h"
#include "cv/Engine.h"
#include "cv/Input.h"

namespace
{
// Runs bitmap textures on the renderer of the base fixture, with its own temporary user directory
// and an emptied bitmap table for each test. It does not derive from BitmapTableTest, so manifests
// and the configuration database are neither set up nor cleared here; a test that needs them does
// both itself.
class BitmapTextureTest : public cvtest::RendererFixture
{
  protected:
    void SetUp() override
    {
        cvtest::RendererFixture::SetUp();
        // When the base fixture skips, root stays empty, and TearDown takes that as the sign that
        // nothing below was set up.
        if (IsSkipped())
        {
            return;
        }
        root = cvtest::MakeTempDir("cv_textures");
        ASSERT_FALSE(root.empty());
        CVI_SetBundleDirectory((std::string(CV_TEST_DATA_DIR) + "/images/bitmaps").c_str());
        CVI_SetUserBaseDirectory((root + "/user").c_str());
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Game");
        CV_File_AddSearchPath("res://", false);
        // A copy by value, since the hooks are reached through a pointer and some tests call
        // CVI_InstallBitmapFrameWork. TearDown hands this copy back.
        savedHooks = *CVI_GetRendererHooks();
        CVI_ResetBitmapTable();
        CVI_InitializeBitmapTable();
        Start();
    }

    void TearDown() override
    {
        if (!root.empty())
        {
            // The table is emptied before the base TearDown runs, so the bitmaps let go of their
            // textures while the renderer's fixture is still up.
            CVI_ResetBitmapTable();
            CVI_SetRendererHooks(&savedHooks);
            CV_File_RemoveSearchPath("res://");
            CVI_ShutdownFileSystems();
            CVI_SetUserBaseDirectory(nullptr);
            CVI_SetBundleDirectory(nullptr);
            cvtest::RemoveTempDir(root);
        }
        cvtest::RendererFixture::TearDown();
    }

    // The texture's pixels read back through a framebuffer of our own, rows top first as uploaded.
    std::vector<uint8_t> ReadTexture(const cv_bitmap_t* bitmap)
    {
        // Sized by the texture, not by the image, so any border is read too: a 7 by 5 texture
        // gives 7 * 5 * 4 = 140 bytes.
        std::vector<uint8_t> pixels((size_t)bitmap->texture_width * bitmap->texture_height * 4);
        GLuint framebuffer = 0;
        g_cvGL.GenFramebuffers(1, &framebuffer);
        g_cvGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        g_cvGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                    bitmap->texture->name, 0);
        // Row 0 of the framebuffer is the first row uploaded, so the rows come back in upload
        // order and need no flip.
        g_cvGL.ReadPixels(0, 0, bitmap->texture_width, bitmap->texture_height, GL_RGBA, GL_UNSIGNED_BYTE,
                          pixels.data());
        g_cvGL.BindFramebuffer(GL_FRAMEBUFFER, 0);
        g_cvGL.DeleteFramebuffers(1, &framebuffer);
        // The framebuffer was bound with direct GL calls, past the renderer's record of what is
        // bound. Marking that record invalid keeps the renderer from relying on a stale binding.
        CVI_GetRenderer()->cache.framebufferValid = 0;
        return pixels;
    }

    std::string root;
    cv_renderer_hooks_t savedHooks = {};
};

// The final 1 is what sets this descriptor apart from the others in these tests, which end in 0:
// bitmaps made from it are render targets.
const cv_bitmap_desc_t kTarget = {CV_TEXTURE_FORMAT_RGBA8, CV_TEXTURE_TYPE_2D, 1, 16, 16, 1, 1};
} // namespace

TEST_F(BitmapTextureTest, ALoadedImageIsPaddedIntoItsTexture)
{
    cv_bitmap_t* button = CV_Graphics_GetBitmap("ui/button");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->texture_ready);
    ASSERT_NE(button->texture, nullptr);
    EXPECT_EQ(button->pixels, nullptr); // cache mode 4 keeps no pixels
    // The image is 5 by 3 and gets one texel of border on each side, hence 7 by 5. The image
    // therefore starts at u = 1/7 and ends at v = (1 + 3) / 5.
    EXPECT_EQ(button->texture_width, 7);
    EXPECT_EQ(button->texture_height, 5);
    EXPECT_FLOAT_EQ(button->uv_left, 1.0f / 7);
    EXPECT_FLOAT_EQ(button->uv_bottom, 4.0f / 5);
    EXPECT_EQ(button->pack_mode, CV_PACK_DECIDED_BY_LOADER);

    std::vector<uint8_t> texels = ReadTexture(button);
    // Texel (1, 1), the first inside the border, starts at byte (1 * 7 + 1) * 4 = 32.
    auto at = [&](int x, int y) { return &texels[((size_t)y * 7 + x) * 4]; };
    uint8_t first[4];
    // Seed 1 at (0, 0) gives red 40, green 0, blue 170 and alpha 255.
    cvtest::BitmapFixturePixel(1, 0, 0, first);
    EXPECT_EQ(0, memcmp(at(1, 1), first, 4));
    // The border copies the edge colours with alpha 0 (an image with alpha, pack mode decided by the loader).
    EXPECT_EQ(0, memcmp(at(0, 1), first, 3));
    EXPECT_EQ(at(0, 1)[3], 0);
    EXPECT_EQ(0, memcmp(at(1, 0), first, 3));
    EXPECT_EQ(at(1, 0)[3], 0);
    EXPECT_EQ(0, memcmp(at(0, 0), first, 3));

    // Pixels asked for later are read although the texture is there.
    cv_bitmap_t* again = CV_Graphics_GetBitmapWithCacheMode("ui/button", CV_CACHE_PIXELS);
    // The same record comes back with one more reference, so the button now holds two.
    EXPECT_EQ(again, button);
    EXPECT_NE(button->pixels, nullptr);
    EXPECT_TRUE(button->texture_ready);

    // Hibernating destroys the texture; the handle stays.
    CV_Graphics_ReleaseBitmap(button);
    // The second release matches the second get; only now does the count reach 0 and the bitmap
    // hibernate.
    CV_Graphics_ReleaseBitmap(button);
    EXPECT_EQ(button->texture, nullptr);
    EXPECT_FALSE(button->texture_ready);
    EXPECT_STREQ(button->name, "ui/button");
}

TEST_F(BitmapTextureTest, RenderTargetsGetTheirTextureAtOnce)
{
    cv_bitmap_t* target = CV_Graphics_CreateBitmap("target", &kTarget);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->texture_ready);
    EXPECT_EQ(target->texture_width, 16);
    EXPECT_EQ(target->cache_mode, CV_CACHE_TEXTURE);
    EXPECT_NE(target->flags & CV_BITMAP_FLAG_RENDER_TARGET, 0);
    EXPECT_TRUE(CV_Graphics_IsFormatSupported(&kTarget));

    cv_bitmap_desc_t other = kTarget;
    other.format = CV_TEXTURE_FORMAT_RGB8;
    GL::Texture* texture = target->texture;
    // Creating under a name in use returns the existing record, unchanged in format and texture,
    // and logs the mismatch. It also counts a reference, which is why two releases are needed
    // below to reach 0.
    EXPECT_EQ(CV_Graphics_CreateBitmap("target", &other), target);
    EXPECT_TRUE(Logged(
        "CV_Graphics_CreateBitmap(): render target 'target' already exists and has different parameters"));
    EXPECT_EQ(target->format, CV_TEXTURE_FORMAT_RGBA8);
    EXPECT_EQ(target->texture, texture);

    // Released to 0 it hibernates; counted again it gets a texture again.
    CV_Graphics_ReleaseBitmap(target);
    CV_Graphics_ReleaseBitmap(target);
    EXPECT_FALSE(target->texture_ready);
    const int one = 1;
    // The amount is passed by address, hence the named constant. Going from 0 to 1 wakes the
    // record.
    CV_Graphics_IncreaseBitmapReferenceCount(target, &one);
    EXPECT_TRUE(target->texture_ready);
    EXPECT_EQ(target->state, CV_BITMAP_STATE_READY);

    // Resizing a render target that is not bound makes a new texture of the new size.
    CV_Graphics_ResizeBitmap(target, 32, 8);
    EXPECT_TRUE(target->texture_ready);
    // A render target gets no border: its texture has exactly the size asked for.
    EXPECT_EQ(target->texture_width, 32);
    EXPECT_EQ(target->texture_height, 8);
}

TEST_F(BitmapTextureTest, OtherThreadsQueueTextureWorkForTheFrame)
{
    // The test plays the frame itself by calling the ProcessQueuedWork hook, so nothing leaves the
    // queue between the checks.
    CVI_InstallBitmapFrameWork();
    std::vector<cv_bitmap_t*> targets(20, nullptr);
    cv_bitmap_t* button = nullptr;
    std::thread worker(
        [&]
        {
            // The order matters for the checks below: 20 targets are queued first and the button
            // last, so the button falls into the second frame.
            for (int i = 0; i < 20; ++i)
            {
                targets[(size_t)i] =
                    CV_Graphics_CreateBitmap(("queued" + std::to_string(i)).c_str(), &kTarget);
            }
            button = CV_Graphics_GetBitmap("ui/button");
        });
    // Joining makes the worker's writes to targets and button visible here without a lock.
    worker.join();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->texture_ready);
    EXPECT_NE(button->pixels, nullptr); // read off the main thread, waiting for its texture
    EXPECT_EQ(CVI_GetQueuedResourceCount(), 21);

    // One frame carries out 16, the next the rest.
    CVI_GetRendererHooks()->ProcessQueuedWork();
    // 21 queued less the 16 of one frame leaves 5: targets 16 to 19 and the button.
    EXPECT_EQ(CVI_GetQueuedResourceCount(), 5);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_TRUE(targets[(size_t)i]->texture_ready) << i;
    }
    EXPECT_FALSE(targets[16]->texture_ready);
    CVI_GetRendererHooks()->ProcessQueuedWork();
    EXPECT_EQ(CVI_GetQueuedResourceCount(), 0);
    EXPECT_TRUE(targets[19]->texture_ready);
    EXPECT_TRUE(button->texture_ready);
    EXPECT_EQ(button->texture_width, 7);

    // A texture given up on another thread is destroyed by the frame; the record lets go at once.
    std::thread releaser([&] { CV_Graphics_ReleaseBitmap(button); });
    releaser.join();
    EXPECT_EQ(button->texture, nullptr);
    EXPECT_EQ(CVI_GetQueuedResourceCount(), 1);
    CVI_GetRendererHooks()->ProcessQueuedWork();
    EXPECT_EQ(CVI_GetQueuedResourceCount(), 0);
}

// A bitmap read on a loader thread waits for its texture; a screen that lets it go before the frame builds
// the texture hibernates it (its pixels go). The frame then builds nothing from pixels that are gone, and a
// later use loads it again.
TEST_F(BitmapTextureTest, ABitmapHibernatedBeforeItsQueuedTextureIsBuiltIsLeftAsleep)
{
    CVI_InstallBitmapFrameWork();
    cv_bitmap_t* logo = nullptr;
    std::thread loader([&] { logo = CV_Graphics_GetBitmap("ui/button"); });
    loader.join();
    ASSERT_NE(logo, nullptr);
    ASSERT_FALSE(logo->texture_ready);
    // Exactly one entry must be waiting at this point, or the release below would not come before
    // the texture is built and the test would show nothing.
    ASSERT_EQ(CVI_GetQueuedResourceCount(), 1);
    // The get on the loader thread took the only reference, so a single release hibernates the
    // bitmap while its entry is still queued.
    CV_Graphics_ReleaseBitmap(logo);
    EXPECT_EQ(logo->pixels, nullptr) << "hibernated";
    CVI_GetRendererHooks()->ProcessQueuedWork();
    // The entry is used up although no texture came of it; it is not put back for a later frame.
    EXPECT_EQ(CVI_GetQueuedResourceCount(), 0);
    EXPECT_FALSE(Logged("pixel data does not exist"));
    EXPECT_FALSE(logo->texture_ready);
    // Hibernating kept the record, so the same pointer comes back. This call is on the main thread
    // and builds the texture at once, without a queue entry.
    EXPECT_EQ(CV_Graphics_GetBitmap("ui/button"), logo);
    EXPECT_TRUE(logo->texture_ready) << "woken on the main thread";
    EXPECT_FALSE(Logged("pixel data does not exist"));
}

TEST_F(BitmapTextureTest, ATiledImageRepeatsTheOppositeEdgeInItsBorder)
{
    // The manifest has to be in place before the get, because the pack mode checked below is
    // settled when the image is loaded.
    cvtest::InstallDataManagerConfigDatabase();
    CVI_AddManifest("res://manifest-test.xml");
    cv_bitmap_t* tiled = CV_Graphics_GetBitmap("ui/tiled");
    // Cleared straight after the load and before the first ASSERT, which would leave the test
    // early. This fixture's TearDown does not clear them, so they would carry over into later
    // tests.
    CVI_ClearManifests();
    DataManager::GetEngineInstance()->ReleaseAll();
    CVI_SetConfigDatabaseApi(nullptr);
    ASSERT_TRUE(tiled->texture_ready);
    EXPECT_EQ(tiled->pack_mode, CV_PACK_PAD_EXPAND_TILED);
    // The image is 3 by 2; one texel of border on each side makes it 5 by 4.
    ASSERT_EQ(tiled->texture_width, 5);
    ASSERT_EQ(tiled->texture_height, 4);
    std::vector<uint8_t> texels = ReadTexture(tiled);
    auto at = [&](int x, int y) { return &texels[((size_t)y * 5 + x) * 4]; };
    auto image = [](int x, int y)
    {
        // Seed 7 wraps around in two channels: at (0, 0) red is 280 & 255 = 24 and blue is (200 -
        // 210) & 255 = 246.
        std::vector<uint8_t> pixel(4);
        cvtest::BitmapFixturePixel(7, x, y, pixel.data());
        return pixel;
    };
    EXPECT_EQ(0, memcmp(at(1, 1), image(0, 0).data(), 4));
    // The left border holds the last column, x = 2, and the right border at x = 4 holds column 0;
    // the top border likewise holds row 1 and the bottom one row 0. All four bytes are compared,
    // since here the border keeps the alpha of the image.
    EXPECT_EQ(0, memcmp(at(0, 1), image(2, 0).data(), 4));
    EXPECT_EQ(0, memcmp(at(4, 1), image(0, 0).data(), 4));
    EXPECT_EQ(0, memcmp(at(1, 0), image(0, 1).data(), 4));
    EXPECT_EQ(0, memcmp(at(1, 3), image(0, 0).data(), 4));
}

TEST_F(BitmapTextureTest, CreatedBitmapsReachTheScreenThroughARefresh)
{
    cv_bitmap_desc_t desc = {CV_TEXTURE_FORMAT_RGBA8, CV_TEXTURE_TYPE_2D, 1, 8, 8, 1, 0};
    cv_bitmap_t* canvas = CV_Graphics_CreateBitmap("canvas", &desc);
    memset(canvas->pixels, 0x40, 8 * 8 * 4);
    // Writing to the pixels alone uploads nothing; the texture first appears with the refresh.
    EXPECT_FALSE(canvas->texture_ready);
    CV_Graphics_RefreshBitmap(canvas);
    ASSERT_TRUE(canvas->texture_ready);
    // Created bitmaps get no border, so the texture is as wide as the bitmap.
    EXPECT_EQ(canvas->texture_width, 8);
    GL::Texture* texture = canvas->texture;

    // The old texture stays on screen until the next refresh.
    CV_Graphics_ResizeBitmap(canvas, 16, 4);
    EXPECT_EQ(canvas->texture, texture);
    EXPECT_EQ(canvas->texture_width, 8);
    CV_Graphics_RefreshBitmap(canvas);
    EXPECT_EQ(canvas->texture_width, 16);
    EXPECT_EQ(canvas->texture_height, 4);

    // With the renderer's limit in force sizes are clamped to 1..limit.
    CV_Graphics_ResizeBitmap(canvas, 0, 0);
    EXPECT_EQ(canvas->width, 1);
    EXPECT_EQ(canvas->height, 1);
    const int limit = CV_Graphics_GetMaximumTextureSize();
    ASSERT_GT(limit, 0);
    // Only the width passes the limit; a height of 1 keeps the pixel memory to about four times
    // the limit in bytes.
    cv_bitmap_desc_t wide = {CV_TEXTURE_FORMAT_RGBA8, CV_TEXTURE_TYPE_2D, 1, limit + 5, 1, 1, 0};
    cv_bitmap_t* clamped = CV_Graphics_CreateBitmap("wide", &wide);
    EXPECT_EQ(clamped->width, limit);
    EXPECT_TRUE(Logged("CV_Graphics_CreateBitmap: bitmap 'wide' has too large dimension(s)"));
}

TEST_F(BitmapTextureTest, AGeneratedSequenceSharesTheAtlasTexture)
{
    CV_File_CreateDirectory("user://anim");
    cv_bitmap_desc_t desc = {CV_TEXTURE_FORMAT_RGBA8, CV_TEXTURE_TYPE_2D, 1, 4, 4, 1, 0};
    for (int i = 0; i < 3; ++i)
    {
        cv_bitmap_t* frame = CV_Graphics_CreateBitmap("frame", &desc);
        // Fills the three frames with 10, 50 and 10, so neighbouring frames differ.
        memset(frame->pixels, 40 * (i % 2) + 10, 4 * 4 * 4);
        std::string path = "user://anim/walk_000" + std::to_string(i) + ".png";
        ASSERT_EQ(CV_Graphics_SaveBitmap(frame, path.c_str(), 100), 1);
        CV_Graphics_ReleaseBitmap(frame);
    }
    // No walk.bms was written: the sequence is put together from walk_0000.png to walk_0002.png.
    cv_bitmap_t* walk = CV_Graphics_GetBitmap("user://anim/walk.bms");
    ASSERT_EQ(walk->frame_count, 3);
    ASSERT_NE(walk->atlas, nullptr);
    ASSERT_TRUE(walk->atlas->texture_ready);
    for (int i = 0; i < 3; ++i)
    {
        // Frames point at the atlas's texture instead of owning one, so rebuilding the atlas must
        // update all of these pointers.
        EXPECT_EQ(walk->frames[i].texture, walk->atlas->texture) << i;
    }
    EXPECT_EQ(walk->texture, walk->atlas->texture);
    EXPECT_EQ(walk->atlas->pixels, nullptr); // cache mode 4 keeps no pixels

    // Asking for pixels as well reads the sequence again and rebuilds its one texture.
    CV_Graphics_SetBitmapCacheMode(walk, CV_CACHE_PIXELS | CV_CACHE_TEXTURE);
    ASSERT_NE(walk->atlas, nullptr);
    EXPECT_NE(walk->atlas->pixels, nullptr);
    EXPECT_TRUE(walk->atlas->texture_ready);
    EXPECT_EQ(walk->frames[2].texture, walk->atlas->texture);

    // Changing the cache mode took no reference, so one release is enough to hibernate the
    // sequence and drop its atlas and frames.
    CV_Graphics_ReleaseBitmap(walk);
    EXPECT_EQ(walk->atlas, nullptr);
    EXPECT_EQ(walk->frames, nullptr);
    EXPECT_FALSE(walk->texture_ready);
}

TEST_F(BitmapTextureTest, ACubeMapStripBecomesACubeTexture)
{
    // 4 wide and 24 high is six 4 by 4 faces on top of each other. The descriptor still says 2D;
    // the loaded file is what becomes a cube.
    cv_bitmap_desc_t desc = {CV_TEXTURE_FORMAT_RGBA8, CV_TEXTURE_TYPE_2D, 1, 4, 24, 1, 0};
    cv_bitmap_t* strip = CV_Graphics_CreateBitmap("strip", &desc);
    memset(strip->pixels, 0x80, 4 * 24 * 4);
    ASSERT_EQ(CV_Graphics_SaveBitmap(strip, "user://sky_CUBE.png", 100), 1);
    cv_bitmap_t* sky = CV_Graphics_GetBitmap("user://sky_CUBE.png");
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->type, CV_TEXTURE_TYPE_CUBE);
    ASSERT_TRUE(sky->texture_ready);
    EXPECT_EQ(sky->texture->type, CV_TEXTURE_TYPE_CUBE);
    EXPECT_EQ(sky->texture_width, 4);
    // GL keeps an error until it is asked for, so this also covers the calls made during the
    // upload.
    EXPECT_EQ(g_cvGL.GetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(BitmapTextureTest, SequencesAndTheRebuildAfterARestart)
{
    cv_bitmap_t* fx = CV_Graphics_GetBitmap("fx/fx_*.png");
    ASSERT_EQ(fx->frame_count, 3);
    for (int i = 0; i < 3; ++i)
    {
        // Unlike the atlas sequence, each frame here has a texture of its own, and the sequence
        // shows that of frame 0.
        EXPECT_TRUE(fx->frames[i].texture_ready) << i;
    }
    EXPECT_EQ(fx->texture, fx->frames[0].texture);
    cv_bitmap_t* target = CV_Graphics_CreateBitmap("target", &kTarget);
    cv_bitmap_t* button = CV_Graphics_GetBitmap("ui/button");

    // Drops the textures but not the records, so the pointers held here stay usable for the
    // rebuild.
    CVI_ReleaseBitmapTextures();
    EXPECT_FALSE(fx->texture_ready);
    EXPECT_FALSE(fx->frames[1].texture_ready);
    EXPECT_FALSE(target->texture_ready);
    EXPECT_FALSE(button->texture_ready);

    // A static can be used in the lambda without a capture, so the lambda still converts to a
    // plain function pointer. It lives on after the test, hence the clear.
    static std::vector<cv_bitmap_t*> refreshed;
    refreshed.clear();
    cv_program_t program = {};
    program.Event = [](cv_event_t* event)
    {
        if (event->type == CV_EVENT_REFRESH)
        {
            refreshed.push_back(CV_EventGet<cv_bitmap_t*>(event, CV_EVENT_AT_POINTER_1));
        }
        return 1;
    };
    cv_program_t* previous = CVI_GetCurrentProgram();
    CVI_SetCurrentProgram(&program);
    CVI_RebuildBitmaps();
    // Restored before the ASSERT, because program is a local and must not stay installed if the
    // test returns early.
    CVI_SetCurrentProgram(previous);
    // Only the render target is reported, as its contents were drawn and cannot be read from a
    // file again. The button and the sequence are reloaded without an event.
    ASSERT_EQ(refreshed.size(), 1u);
    EXPECT_EQ(refreshed[0], target);
    EXPECT_TRUE(fx->texture_ready);
    EXPECT_TRUE(fx->frames[2].texture_ready);
    EXPECT_EQ(fx->texture, fx->frames[0].texture);
    EXPECT_TRUE(target->texture_ready);
    EXPECT_TRUE(button->texture_ready);
}
