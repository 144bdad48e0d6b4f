// The bitmap table: reference counts and their reports, placeholders, names, types, the full table, created
// bitmaps, hibernation and handles. Loads keep pixels only (cache mode 2): no GL is needed.
#include <thread>

#include "../BitmapTestSupport.h"

using cvtest::BitmapTableTest;

namespace
{
// Used wherever a test needs real image data; tests of names, types and table slots pass
// CV_CACHE_NOTHING instead and need no image file.
const int kPixels = CV_CACHE_PIXELS;
}

TEST_F(BitmapTableTest, GetCountsOnceLoadCountsEveryCall)
{
    cv_bitmap_t* got = nullptr;
    // Gets stop counting at two: the first makes the count 1, the second 2, and the third leaves
    // it there. Loads add one on every call, so the loop below reaches 3.
    for (int i = 0; i < 3; ++i)
    {
        got = CV_Graphics_GetBitmapWithCacheMode("ui/button", kPixels);
    }
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->reference_count, 2);

    cv_bitmap_t* loaded = nullptr;
    for (int i = 0; i < 3; ++i)
    {
        loaded = CV_Graphics_LoadBitmap("img/a.b/c", kPixels);
    }
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->reference_count, 3);
    // The handle count follows records, not calls: six calls on two names give 2.
    EXPECT_EQ(CV_Graphics_GetBitmapHandleCount(), 2);
}

TEST_F(BitmapTableTest, ReleasingMoreOftenThanAcquiringIsReportedWithTheName)
{
    cv_bitmap_t* bitmap = CV_Graphics_LoadBitmap("ui/button", kPixels);
    ASSERT_NE(bitmap, nullptr);
    CV_Graphics_ReleaseBitmap(bitmap);
    EXPECT_EQ(CountLines("reference count less than zero"), 0);
    // The count is already 0 here. The extra release is reported and the count stays at 0 instead
    // of turning negative.
    CV_Graphics_ReleaseBitmap(bitmap);
    EXPECT_EQ(CountLines("Bitmap 'ui/button' reference count less than zero."), 1);
    EXPECT_EQ(bitmap->reference_count, 0);

    // Two gets count two; the second release reaches 0 on a record a get has counted.
    cv_bitmap_t* got = CV_Graphics_GetBitmapWithCacheMode("img/a.b/c", kPixels);
    CV_Graphics_GetBitmapWithCacheMode("img/a.b/c", kPixels);
    CV_Graphics_ReleaseBitmap(got);
    CV_Graphics_ReleaseBitmap(got);
    EXPECT_EQ(CountLines("Releasing bitmap 'img/a.b/c' too many times"), 1);
}

TEST_F(BitmapTableTest, TheFeatureSilencesTheReleaseReports)
{
    // The feature silences only the report. The count is still held at 0 on the surplus release.
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "DISABLE_REFERENCE_COUNT_ERROR_POPUPS");
    cv_bitmap_t* bitmap = CV_Graphics_LoadBitmap("ui/button", kPixels);
    CV_Graphics_ReleaseBitmap(bitmap);
    CV_Graphics_ReleaseBitmap(bitmap);
    EXPECT_EQ(CountLines("less than zero"), 0);
    EXPECT_EQ(bitmap->reference_count, 0);
}

TEST_F(BitmapTableTest, PlaceholdersAreNeverCountedLoadedOrReleased)
{
    // A null name, an empty name and "!NONE" all lead to one shared record. Its count stays at 1
    // whatever is loaded or released, so callers may release it like any other bitmap.
    cv_bitmap_t* none = CV_Graphics_GetBitmap(nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(none->name, "!NONE");
    EXPECT_EQ(CV_Graphics_GetBitmap(""), none);
    EXPECT_EQ(CV_Graphics_LoadBitmap("!NONE", kPixels), none);
    EXPECT_EQ(none->reference_count, 1);
    // Even a load that asks for pixels leaves the placeholder without them, so code that reads
    // pixels has to check the pointer.
    EXPECT_EQ(none->pixels, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        CV_Graphics_ReleaseBitmap(none);
    }
    EXPECT_EQ(none->reference_count, 1);
    EXPECT_STREQ(none->name, "!NONE");
    EXPECT_EQ(CountLines("reference count"), 0);
}

TEST_F(BitmapTableTest, LeadingSlashesAreReportedOnceEachAndDropped)
{
    cv_bitmap_t* bitmap = CV_Graphics_GetBitmapWithCacheMode("//ui/button", kPixels);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_STREQ(bitmap->name, "ui/button");
    // The slashes are taken off one at a time with a report for each, hence 2 for "//". The record
    // is stored under the shortened name, and the get without slashes finds it and adds no new
    // one.
    EXPECT_EQ(CountLines("name path starting with '/' is not allowed."), 2);
    EXPECT_EQ(CV_Graphics_GetBitmapWithCacheMode("ui/button", kPixels), bitmap);
}

TEST_F(BitmapTableTest, LoadCountIsCappedAt4096WithAReportEachTime)
{
    cv_bitmap_t* bitmap = CV_Graphics_LoadBitmap("ui/button", kPixels);
    // The load gives 1 and the increase 4094 more, making 4095. The next load reaches 4096 without
    // a report; the two after it stay at 4096 and log one line each.
    const int more = 4094;
    CV_Graphics_IncreaseBitmapReferenceCount(bitmap, &more);
    EXPECT_EQ(bitmap->reference_count, 4095);
    CV_Graphics_LoadBitmap("ui/button", kPixels);
    EXPECT_EQ(CountLines("suspiciously high"), 0);
    CV_Graphics_LoadBitmap("ui/button", kPixels);
    CV_Graphics_LoadBitmap("ui/button", kPixels);
    EXPECT_EQ(bitmap->reference_count, 4096);
    EXPECT_EQ(CountLines("Bitmap 'ui/button' reference count suspiciously high: capping at 4096."), 2);
}

TEST_F(BitmapTableTest, AReleasedFileBitmapHibernatesAndKeepsItsHandle)
{
    cv_bitmap_t* bitmap = CV_Graphics_LoadBitmap("ui/button", kPixels);
    ASSERT_NE(bitmap->pixels, nullptr) << AllLines();
    const int handle = bitmap->handle;
    CV_Graphics_ReleaseBitmap(bitmap);
    // Reaching zero drops the pixels and resets the cache mode, but the slot, name and handle
    // remain. Pointers and handles to a file bitmap therefore outlive its data.
    EXPECT_EQ(CV_Graphics_GetBitmapFromHandle(&handle), bitmap);
    EXPECT_STREQ(bitmap->name, "ui/button");
    EXPECT_EQ(bitmap->pixels, nullptr);
    EXPECT_EQ(bitmap->cache_mode, 0);
    EXPECT_EQ(CountLines("Hibernating bitmap 'ui/button'.."), 1);

    // The next lookup loads it again in the same slot.
    EXPECT_EQ(CV_Graphics_LoadBitmap("ui/button", kPixels), bitmap);
    EXPECT_NE(bitmap->pixels, nullptr) << AllLines() << bitmap->state << " " << (int)bitmap->cache_mode;
    // The count starts again from zero after hibernation, so one load makes it 1.
    EXPECT_EQ(bitmap->reference_count, 1);

    // One record exists, so valid handles run from 0 to 0. The three values are below the range,
    // the first unused slot, and one past the end of the table; each must give null rather than
    // index the table.
    const int bad[3] = {-1, CV_Graphics_GetBitmapHandleCount(), kCVBitmapTableSize};
    for (int value : bad)
    {
        EXPECT_EQ(CV_Graphics_GetBitmapFromHandle(&value), nullptr) << value;
    }
}

TEST_F(BitmapTableTest, LookupOnlyAndNothingModes)
{
    // A lookup never creates a record, so an unknown name gives null. CV_CACHE_NOTHING does create
    // one, but neither loads nor counts it, which leaves the state at created.
    EXPECT_EQ(CV_Graphics_GetBitmapWithCacheMode("ui/button", CV_CACHE_LOOKUP_ONLY), nullptr);
    cv_bitmap_t* bitmap = CV_Graphics_GetBitmapWithCacheMode("ui/button", CV_CACHE_NOTHING);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->reference_count, 0);
    EXPECT_EQ(bitmap->pixels, nullptr);
    EXPECT_EQ(bitmap->state, CV_BITMAP_STATE_CREATED);
    EXPECT_EQ(CV_Graphics_GetBitmapWithCacheMode("ui/button", CV_CACHE_LOOKUP_ONLY), bitmap);
    EXPECT_EQ(bitmap->reference_count, 0);
}

TEST_F(BitmapTableTest, TheTableHolds3072Names)
{
    for (int i = 0; i < kCVBitmapTableSize; ++i)
    {
        // Each name must be different, as a repeated one would find its old record and take no
        // slot. CV_CACHE_NOTHING keeps the loop independent of image files.
        std::string name = "name" + std::to_string(i);
        ASSERT_NE(CV_Graphics_GetBitmapWithCacheMode(name.c_str(), CV_CACHE_NOTHING), nullptr) << i;
    }
    // A full table gives null both for a lookup of a new name and for a created bitmap, each with
    // its own message. Callers have to handle null from either call.
    EXPECT_EQ(CV_Graphics_GetBitmapWithCacheMode("one more", CV_CACHE_NOTHING), nullptr);
    EXPECT_EQ(CountLines(" ! Corvid out of free bitmaps."), 1);
    cv_bitmap_desc_t desc = {CV_TEXTURE_FORMAT_RGBA8, CV_TEXTURE_TYPE_2D, 1, 4, 4, 1, 0};
    EXPECT_EQ(CV_Graphics_CreateBitmap("created", &desc), nullptr);
    EXPECT_EQ(CountLines("Failed to create bitmap 'created': Corvid is out of free bitmaps."), 1);
}

TEST_F(BitmapTableTest, TypeMarkersAndMipLevelsComeFromTheName)
{
    // A marker counts only when a dot follows it, so "plain_CUBE" stays 2D. When a name has two,
    // the last decides: "a_CUBE.b_2D.png" is 2D and "a_2D.b_CUBE.png" is a cube. Of these names,
    // only the one under models/ gets 0 mip levels.
    struct Case
    {
        const char* name;
        int type;
        int mipLevels;
    } cases[] = {
        {"sky_CUBE.png", CV_TEXTURE_TYPE_CUBE, 1},       {"vol_3D.png", CV_TEXTURE_TYPE_3D, 1},
        {"a_CUBE.b_2D.png", CV_TEXTURE_TYPE_2D, 1},      {"a_2D.b_CUBE.png", CV_TEXTURE_TYPE_CUBE, 1},
        {"models/textures/wall", CV_TEXTURE_TYPE_2D, 0}, {"plain_CUBE", CV_TEXTURE_TYPE_2D, 1},
    };
    for (const Case& c : cases)
    {
        cv_bitmap_t* bitmap = CV_Graphics_GetBitmapWithCacheMode(c.name, CV_CACHE_NOTHING);
        ASSERT_NE(bitmap, nullptr) << c.name;
        EXPECT_EQ(bitmap->type, c.type) << c.name;
        EXPECT_EQ(bitmap->mip_levels, c.mipLevels) << c.name;
        EXPECT_EQ(bitmap->pack_mode, CV_PACK_DECIDED_BY_LOADER) << c.name;
    }
}

TEST_F(BitmapTableTest, CubeMapsMustBeStripsOfSquarePowerOfTwoFaces)
{
    // A cube map is six square faces stacked downwards, so the height must be six times the width.
    // 4 x 24 fits; 3 x 18 has the right shape but 3 is no power of two; 4 x 20 would need to be 24
    // high.
    struct Case
    {
        const char* path;
        int width;
        int height;
        const char* report;
    } cases[] = {
        {"user://good_CUBE.png", 4, 24, nullptr},
        {"user://odd_CUBE.png", 3, 18, "Cube map 'user://odd_CUBE.png' must have power of two dimensions."},
        {"user://wide_CUBE.png", 4, 20,
         "The width and height of cube map 'user://wide_CUBE.png' do not match."},
    };
    for (const Case& c : cases)
    {
        WriteImage(c.path, c.width, c.height, 1);
        cv_bitmap_t* bitmap = CV_Graphics_GetBitmapWithCacheMode(c.path, kPixels);
        ASSERT_NE(bitmap, nullptr);
        // The type is taken from the name, so it is a cube even for the two pictures that are
        // rejected.
        EXPECT_EQ(bitmap->type, CV_TEXTURE_TYPE_CUBE);
        if (c.report != nullptr)
        {
            EXPECT_EQ(CountLines(c.report), 1) << AllLines();
        }
    }
    EXPECT_EQ(CountLines("cube map 'user://good_CUBE.png'"), 0);
}

TEST_F(BitmapTableTest, CreatedBitmapsAreCountedAndFreedAtZero)
{
    cv_bitmap_desc_t desc = {CV_TEXTURE_FORMAT_RGBA8, CV_TEXTURE_TYPE_2D, 1, 8, 4, 1, 0};
    cv_bitmap_t* bitmap = CV_Graphics_CreateBitmap("canvas", &desc);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NE(bitmap->pixels, nullptr);
    EXPECT_EQ(bitmap->cache_mode, CV_CACHE_PIXELS | CV_CACHE_TEXTURE);
    EXPECT_EQ(bitmap->pack_mode, CV_PACK_NO_PADDING);
    EXPECT_EQ(bitmap->state, CV_BITMAP_STATE_READY);
    // A created bitmap has no file to load again from. Without the reloadable flag the last
    // release frees its slot, where a file bitmap would hibernate.
    EXPECT_EQ(bitmap->flags & CV_BITMAP_FLAG_RELOADABLE, 0);
    const int handle = bitmap->handle;

    // Again with another size: counted and resampled.
    desc.width = 4;
    desc.height = 2;
    // Creating under a name already in use returns the same record, adds a reference and applies
    // the new description: 8 x 4 becomes 4 x 2. Pointers held from the first call see the changed
    // size.
    EXPECT_EQ(CV_Graphics_CreateBitmap("canvas", &desc), bitmap);
    EXPECT_EQ(bitmap->reference_count, 2);
    EXPECT_EQ(bitmap->width, 4);
    EXPECT_EQ(bitmap->pixel_height, 2);

    // The first of the two releases only lowers the count from 2 to 1, so the name is still there.
    CV_Graphics_ReleaseBitmap(bitmap);
    EXPECT_STREQ(bitmap->name, "canvas");
    CV_Graphics_ReleaseBitmap(bitmap);
    EXPECT_EQ(CountLines("Releasing bitmap 'canvas'.."), 1);
    EXPECT_EQ(CV_Graphics_GetBitmapFromHandle(&handle), nullptr);

    // The first free slot is taken again.
    cv_bitmap_t* next = CV_Graphics_CreateBitmap("next", &desc);
    // A freed slot passes its handle value on to the next bitmap. A handle kept after the last
    // release can therefore resolve to a different bitmap.
    EXPECT_EQ(next->handle, handle);
}

TEST_F(BitmapTableTest, RemovingAHandleStillCountedIsLogged)
{
    cv_bitmap_t* bitmap = CV_Graphics_LoadBitmap("ui/button", kPixels);
    CV_Graphics_LoadBitmap("ui/button", kPixels);
    const int handle = bitmap->handle;
    // Removal ignores the count: two references are still held, yet the data goes and the handle
    // stops resolving. The log line is the only sign of it to the remaining holders.
    CV_Graphics_RemoveBitmapHandle(bitmap);
    EXPECT_EQ(
        CountLines(
            "CV_Graphics_RemoveBitmapHandle: bitmap 'ui/button' is not fully release before this call."),
        1);
    EXPECT_EQ(CV_Graphics_GetBitmapFromHandle(&handle), nullptr);
    EXPECT_EQ(bitmap->pixels, nullptr);
}

TEST_F(BitmapTableTest, IncreasingACreatedBitmapFromZeroIsReported)
{
    cv_bitmap_desc_t desc = {CV_TEXTURE_FORMAT_RGBA8, CV_TEXTURE_TYPE_2D, 1, 2, 2, 1, 0};
    cv_bitmap_t* bitmap = CV_Graphics_CreateBitmap("zero", &desc);
    // Zero is written directly, because a release down to zero would free a created bitmap and
    // leave nothing to increase.
    bitmap->reference_count = 0;
    const int one = 1;
    CV_Graphics_IncreaseBitmapReferenceCount(bitmap, &one);
    EXPECT_EQ(CountLines("Trying to increase bitmap 'zero' reference count from 0 to 1."), 1);
    // The report does not stop the increase; the count still goes to 1.
    EXPECT_EQ(bitmap->reference_count, 1);
}

TEST_F(BitmapTableTest, TheSubTableSlotsAreFilled)
{
    // The table starts zeroed, so the null DrawBitmap check further down shows that the fill
    // leaves that slot alone.
    cv_graphics_api_t graphics = {};
    CVI_FillBitmapApi(&graphics);
    EXPECT_EQ(graphics.GetBitmap, &CV_Graphics_GetBitmap);
    EXPECT_EQ(graphics.LoadBitmap, &CV_Graphics_LoadBitmap);
    EXPECT_EQ(graphics.ReleaseBitmap, &CV_Graphics_ReleaseBitmap);
    EXPECT_EQ(graphics.SetBitmapSourceRectangle, &CV_Graphics_SetBitmapSourceRectangle);
    EXPECT_EQ(graphics.DrawBitmap, nullptr);
    EXPECT_EQ(CV_Graphics_GetMaximumTextureSize(), 2048);
}

TEST_F(BitmapTableTest, UnlimitedMemoryKeepsAnExtraReference)
{
    CVI_GetBitmapTableSettings()->unlimited_memory = true;
    cv_bitmap_t* bitmap = CV_Graphics_LoadBitmap("ui/button", kPixels);
    // One load gives 2: the caller's reference and an extra one held for the table. The release
    // below returns only the caller's, so the count does not reach zero and the pixels stay.
    EXPECT_EQ(bitmap->reference_count, 2);
    EXPECT_NE(bitmap->flags & CV_BITMAP_FLAG_COUNTED, 0);
    CV_Graphics_ReleaseBitmap(bitmap);
    EXPECT_NE(bitmap->pixels, nullptr);
}

TEST_F(BitmapTableTest, WithoutReferenceCountingAReleaseFrees)
{
    // With counting off, loads are not balanced by releases: two loads are followed by one release
    // from the main thread, and that one frees the record at once.
    CVI_GetBitmapTableSettings()->reference_counting = false;
    cv_bitmap_t* bitmap = CV_Graphics_LoadBitmap("ui/button", kPixels);
    CV_Graphics_LoadBitmap("ui/button", kPixels);
    const int handle = bitmap->handle;

    // Not from another thread.
    std::thread other([bitmap] { CV_Graphics_ReleaseBitmap(bitmap); });
    // The join makes sure the refused release has finished before the log and the handle are
    // checked.
    other.join();
    EXPECT_EQ(
        CountLines("CV_Graphics_ReleaseBitmap 'ui/button' without reference counting is not possible from "
                   "non-main thread."),
        1);
    EXPECT_EQ(CV_Graphics_GetBitmapFromHandle(&handle), bitmap);

    CV_Graphics_ReleaseBitmap(bitmap);
    EXPECT_EQ(CV_Graphics_GetBitmapFromHandle(&handle), nullptr);
    // Two release calls give two of these lines, although only the one on the main thread frees
    // anything.
    EXPECT_EQ(CountLines("Releasing bitmap 'ui/button'.."), 2);
}

namespace
{
// The hooks are ordinary functions without captures, so the test hands them its state through
// these two variables and has to reset both before use.
const cv_bitmap_t* s_boundColor = nullptr;
int s_unbinds = 0;

int BoundAs(const cv_bitmap_t* bitmap)
{
    return bitmap == s_boundColor ? 1 : 0;
}

void UnbindAll()
{
    // The call is only counted and s_boundColor stays set. The bitmap thus still appears bound to
    // the next operation, which is why the test expects two unbinds.
    ++s_unbinds;
}
} // namespace

TEST_F(BitmapTableTest, BoundRenderTargetsAreReportedAndUnbound)
{
    cv_bitmap_desc_t desc = {CV_TEXTURE_FORMAT_RGBA8, CV_TEXTURE_TYPE_2D, 1, 4, 4, 1, 1};
    cv_bitmap_t* target = CV_Graphics_CreateBitmap("bound", &desc);
    s_boundColor = target;
    s_unbinds = 0;
    CVI_SetRenderTargetHooks(BoundAs, UnbindAll);
    // Resizing a bound target is refused and the width stays 4, yet the targets are unbound all
    // the same.
    CV_Graphics_ResizeBitmap(target, 8, 8);
    EXPECT_EQ(target->width, 4);
    EXPECT_EQ(
        CountLines("CV_Graphics_ResizeBitmap: Bitmap 'bound' is set as a render target skipping resize"), 1);
    // Unlike the resize, the release goes ahead after its report, and the count reaches 0.
    CV_Graphics_ReleaseBitmap(target);
    EXPECT_EQ(CountLines("CV_Graphics_ReleaseBitmap: Bitmap 'bound' is set as a render target"), 1);
    EXPECT_EQ(s_unbinds, 2);
    EXPECT_EQ(target->reference_count, 0);
    // The hooks are global and would otherwise stay in force for later tests.
    CVI_SetRenderTargetHooks(nullptr, nullptr);
}

TEST_F(BitmapTableTest, VerbosePrintsFollowTheCount)
{
    CVI_GetBitmapTableSettings()->verbose = true;
    cv_bitmap_t* bitmap = CV_Graphics_GetBitmapWithCacheMode("ui/button", kPixels);
    CV_Graphics_GetBitmapWithCacheMode("ui/button", kPixels);
    CV_Graphics_LoadBitmap("ui/button", kPixels);
    CV_Graphics_ReleaseBitmap(bitmap);
    // The count runs 1, 2, 3, 2 over the four calls. The first line has no "++" and names no
    // caller, so these texts differ in form as well as number.
    EXPECT_EQ(CountLines("'ui/button' ref count = 1"), 1);
    EXPECT_EQ(CountLines("'ui/button' ref count++ (GetBitmap): now 2"), 1);
    EXPECT_EQ(CountLines("'ui/button' ref count++ (LoadBitmap): now 3"), 1);
    EXPECT_EQ(CountLines("CV_Graphics_ReleaseBitmap: 'ui/button' ref count--: now 2"), 1);
}

TEST_F(BitmapTableTest, ThreadsLoadingOneNameShareOneRecord)
{
    std::vector<std::thread> threads;
    // The vector has its full size before any thread starts and each thread writes only its own
    // element, so the results need no lock. The index t is captured by value because the loop goes
    // on changing it.
    std::vector<cv_bitmap_t*> results(4, nullptr);
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [t, &results]
            {
                for (int i = 0; i < 25; ++i)
                {
                    results[(size_t)t] = CV_Graphics_LoadBitmap("ui/button", kPixels);
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (cv_bitmap_t* result : results)
    {
        EXPECT_EQ(result, results[0]);
    }
    // Four threads with 25 loads each must give exactly 100. A lost increment would make it less,
    // and a race while adding the name would show as a second record in the handle count below.
    EXPECT_EQ(results[0]->reference_count, 100);
    EXPECT_NE(results[0]->pixels, nullptr);
    EXPECT_EQ(CV_Graphics_GetBitmapHandleCount(), 1);
}
