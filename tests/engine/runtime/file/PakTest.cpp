// PAK archives, built by the independent tool tests/data/tools/make_pak.py: lookup, reading, rejection of bad
// archives and listing together with loose files.
#include "../FileTestSupport.h"

#include <atomic>
#include <thread>

#include "cv/FileSystem.h"

namespace
{

class PakTest : public cvtest::FileTest
{
  protected:
    void SetUp() override
    {
        cvtest::FileTest::SetUp();
        // The entries are chosen to collide. The second name differs from the first only in letter
        // case, `uix/` shares its first letters with `ui/` without being inside it, and `ui/sub/`
        // adds a deeper level for the listing tests.
        ASSERT_TRUE(cvtest::MakePak(bundle + "/data.pak", R"({"entries": [
            {"name": "ui/menu.xml", "text": "<menu/>", "mtime": 1600000000},
            {"name": "UI/Menu.xml", "text": "second"},
            {"name": "ui/script.nut", "text": "nut"},
            {"name": "ui/sub/deep.png", "text": "png"},
            {"name": "uix/other.xml", "text": "other"},
            {"name": "top.xml", "text": "top"}
        ]})"));
    }
};

TEST_F(PakTest, LookupIgnoresLetterCaseAndTheFirstEntryWins)
{
    EXPECT_TRUE(CV_File_FileExists("res://data/ui/menu.xml"));
    EXPECT_TRUE(CV_File_FileExists("res://data/UI/MENU.XML"));
    // The upper-case request matches both menu entries. Getting `<menu/>` rather than `second`
    // shows that the earlier one is used.
    EXPECT_EQ(cvtest::ReadAll("res://data/UI/MENU.XML"), "<menu/>");
    EXPECT_EQ(cvtest::ReadAll("res://data/top.xml"), "top");
    EXPECT_FALSE(CV_File_FileExists("res://data/ui/missing.xml"));
    EXPECT_FALSE(CV_File_FileExists("res://data.xml"));

    cv_file_info_t info = {};
    // A non-zero marker lets the test tell a field left alone from one that was set to zero.
    info.changed = 7;
    ASSERT_TRUE(CV_File_GetFileInfo("res://data/ui/menu.xml", &info));
    EXPECT_EQ(info.size, 7u);
    EXPECT_EQ(info.modified, 1600000000u);
    EXPECT_EQ(info.changed, 7u); // entries fill only size and modified

    // The archive itself is an ordinary file.
    EXPECT_TRUE(CV_File_FileExists("res://data.pak"));
    EXPECT_EQ(cvtest::ReadAll("res://data.pak").substr(0, 3), "PAK");

    // Plain paths find entries through search paths.
    CV_File_AddSearchPath("res://data", false);
    EXPECT_EQ(cvtest::ReadAll("ui/menu.xml"), "<menu/>");
}

TEST_F(PakTest, ReadsStopAtTheEntryEnd)
{
    cv_file_t* file = CV_File_OpenFile("res://data/ui/menu.xml", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size, 7u);
    char buffer[64] = {};
    // The buffer has room for 64 bytes but the entry holds 7. A read that ran past the entry would
    // return more, taking in other archive bytes. The zero-filled buffer also supplies the
    // terminator for the string comparison.
    EXPECT_EQ(CV_File_ReadFile(buffer, sizeof(buffer), file), 7u);
    EXPECT_STREQ(buffer, "<menu/>");
    EXPECT_EQ(CV_File_ReadFile(buffer, sizeof(buffer), file), 0u);

    // Origin 2 counts from the end of the entry, not of the archive: 7 - 4 = 3, which leaves the
    // four characters `nu/>`.
    CV_File_SeekFile(file, -4, 2);
    EXPECT_EQ(CV_File_GetFilePosition(file), 3u);
    char tail[8] = {};
    EXPECT_EQ(CV_File_ReadFile(tail, sizeof(tail), file), 4u);
    EXPECT_STREQ(tail, "nu/>");

    // Seeks are clamped to the entry. Position 100 becomes 7, and the later step of -100 from
    // there would give -93 but stops at 0.
    CV_File_SeekFile(file, 100, 0);
    EXPECT_EQ(CV_File_GetFilePosition(file), 7u);
    EXPECT_EQ(CV_File_ReadFile(buffer, sizeof(buffer), file), 0u);
    CV_File_SeekFile(file, -100, 1);
    EXPECT_EQ(CV_File_GetFilePosition(file), 0u);
    EXPECT_EQ(CV_File_ReadFile(buffer, 2, file), 2u);
    CV_File_CloseFile(file);

    // Entries are read-only, so opening one for writing gives null even though the name exists.
    EXPECT_EQ(CV_File_OpenFile("res://data/ui/menu.xml", "w"), nullptr);
}

TEST_F(PakTest, OpenEntriesReadIndependently)
{
    cv_file_t* a = CV_File_OpenFile("res://data/ui/menu.xml", "rb");
    cv_file_t* b = CV_File_OpenFile("res://data/top.xml", "rb");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    char x[4] = {};
    char y[4] = {};
    // Both handles are open on the same archive while the reads alternate. Each has to keep its
    // own position, or the second read would disturb or follow the first.
    CV_File_ReadFile(x, 3, a);
    CV_File_ReadFile(y, 3, b);
    EXPECT_STREQ(x, "<me");
    EXPECT_STREQ(y, "top");
    CV_File_CloseFile(a);
    CV_File_CloseFile(b);
}

TEST_F(PakTest, ThreadsReadEntriesInParallel)
{
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    // Four threads make 50 reads each, 200 in all. The parity of `i + t` makes neighbouring
    // threads want different entries at the same step, so a shared read position would show up as
    // wrong text.
    for (int t = 0; t < 4; ++t)
    {
        // `t` is captured by value because the loop changes it while the threads run. Mismatches
        // go to an atomic counter that is checked once on the main thread.
        threads.emplace_back(
            [&mismatches, t]
            {
                for (int i = 0; i < 50; ++i)
                {
                    bool even = (i + t) % 2 == 0;
                    std::string text =
                        cvtest::ReadAll(even ? "res://data/ui/menu.xml" : "res://data/ui/script.nut");
                    if (text != (even ? "<menu/>" : "nut"))
                    {
                        ++mismatches;
                    }
                }
            });
    }
    // The threads hold a reference to `mismatches`, so they must all finish before it is read or
    // leaves scope.
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(PakTest, ArchiveWithWrongSizeFallsBackToTheDirectory)
{
    // The size error rejects the archive as a whole, not just one entry. `a.txt` then comes from
    // the loose directory `bad`, and `only-packed.txt` cannot be found at all.
    ASSERT_TRUE(cvtest::MakePak(bundle + "/bad.pak", R"({"size_delta": 1, "entries": [
        {"name": "a.txt", "text": "packed"}, {"name": "only-packed.txt", "text": "p"}]})"));
    cvtest::WriteText(bundle + "/bad/a.txt", "loose");
    EXPECT_EQ(cvtest::ReadAll("res://bad/a.txt"), "loose");
    EXPECT_FALSE(CV_File_FileExists("res://bad/only-packed.txt"));
}

TEST_F(PakTest, EntriesOutsideTheArchiveAreSkippedWithAReport)
{
    // Each bad entry fails differently: `far` starts past the end, `long` runs past it, and `wrap`
    // overflows. For `wrap`, 4294967280 + 32 is 16 more than 2^32, so a 32-bit sum would give 16
    // and seem to lie inside.
    ASSERT_TRUE(cvtest::MakePak(bundle + "/range.pak", R"({"entries": [
        {"name": "good.txt", "text": "good"},
        {"name": "far.txt", "text": "far", "offset": 1000000},
        {"name": "long.txt", "text": "long", "size": 1000000},
        {"name": "wrap.txt", "text": "wrap", "offset": 4294967280, "size": 32}]})"));
    EXPECT_EQ(cvtest::ReadAll("res://range/good.txt"), "good");
    EXPECT_FALSE(CV_File_FileExists("res://range/far.txt"));
    EXPECT_FALSE(CV_File_FileExists("res://range/long.txt"));
    EXPECT_EQ(CV_File_OpenFile("res://range/wrap.txt", "rb"), nullptr);
    // The bad entries share a single summary line, and looking up four names does not repeat it.
    // The good entry stays usable.
    EXPECT_EQ(CountLines("3 entries of PAK '" + bundle + "/range.pak' lie outside the archive"), 1);
}

TEST_F(PakTest, NamesUpTo510CharactersAreRead)
{
    // 510 is the longest length this test expects to be accepted. The 600-character name is well
    // beyond it.
    const std::string accepted(510, 'n');
    ASSERT_TRUE(cvtest::MakePak(root + "/long.pak",
                                R"({"entries": [{"name": ")" + accepted + R"(", "text": "x"}]})"));
    ASSERT_TRUE(
        cvtest::MakePak(root + "/toolong.pak", R"({"entries": [{"name": "ok", "text": "x"}, {"name": ")" +
                                                   std::string(600, 'n') + R"(", "unterminated": true}]})"));

    std::string bytes = cvtest::ReadText(root + "/long.pak");
    CVFileSystem::MemoryFile file;
    file.SetData(bytes.data(), bytes.size(), true);
    CVFileSystem::PAKArchive archive;
    ASSERT_TRUE(CVFileSystem::CVI_ReadArchiveDirectory(&file, "long.pak", &archive));
    ASSERT_EQ(archive.entries.size(), 1u);
    EXPECT_EQ(archive.entries[0].name.Length(), 510);

    bytes = cvtest::ReadText(root + "/toolong.pak");
    CVFileSystem::MemoryFile second;
    second.SetData(bytes.data(), bytes.size(), true);
    CVFileSystem::PAKArchive rejected;
    // The first entry, `ok`, is valid, yet one overlong name makes the whole directory read fail.
    EXPECT_FALSE(CVFileSystem::CVI_ReadArchiveDirectory(&second, "toolong.pak", &rejected));
    EXPECT_EQ(CountLines("File System ReadPAK: PAK has a file with too long name."), 1);
}

TEST_F(PakTest, ListingCoversOneDirectoryLevelUnlessRecursive)
{
    using List = std::vector<std::string>;
    // Patterns are separated by semicolons. `UI/Menu.xml` adds no second result, `uix/other.xml`
    // is not taken for a child of `ui`, and the folder is accepted with or without its trailing
    // slash.
    EXPECT_EQ(cvtest::ToVector(CV_File_FindFiles("res://data/ui/", "*.xml;*.nut", false)),
              (List{"res://data/ui/menu.xml", "res://data/ui/script.nut"}));
    EXPECT_EQ(cvtest::ToVector(CV_File_FindFiles("res://data/ui", "*.png", false)), List{});
    EXPECT_EQ(cvtest::ToVector(CV_File_FindFiles("res://data/ui", "*.png", true)),
              (List{"res://data/ui/sub/deep.png"}));
    // Recursive matching also tries the path below each directory level.
    EXPECT_EQ(cvtest::ToVector(CV_File_FindFiles("res://data/ui", "sub*", true)),
              (List{"res://data/ui/sub/deep.png"}));
    // The archive's own root names no archive.
    EXPECT_EQ(cvtest::ToVector(CV_File_FindFiles("res://data/", "*", true)), List{});

    CV_File_AddSearchPath("res://", false);
    CV_File_AddSearchPath("res://data", true);
    EXPECT_EQ(cvtest::ToVector(CV_File_FindFiles("ui/", "*.xml", false)), (List{"ui/menu.xml"}));
}

TEST_F(PakTest, FindFilesListsArchiveEntriesThenLooseFilesOnce)
{
    // This file has the same path as an archive entry but different text, so the listing must
    // merge the two and a read shows which one was chosen.
    cvtest::WriteText(bundle + "/data/ui/menu.xml", "loose menu");
    cvtest::WriteText(bundle + "/data/ui/loose.xml", "loose");
    cvtest::WriteText(bundle + "/data/ui/notes.txt", "notes");
    cvtest::WriteText(bundle + "/data/ui/sub/more.xml", "more");
    // This name matches `*.xml` but is expected in neither listing below.
    cvtest::WriteText(bundle + "/data/ui/bad name!.xml", "unreachable");

    using List = std::vector<std::string>;
    EXPECT_EQ(cvtest::ToVector(CV_File_FindFiles("res://data/ui/", "*.xml", false)),
              (List{"res://data/ui/menu.xml", "res://data/ui/loose.xml"}));
    EXPECT_EQ(cvtest::ToVector(CV_File_FindFiles("res://data/ui/", "*.xml", true)),
              (List{"res://data/ui/menu.xml", "res://data/ui/loose.xml", "res://data/ui/sub/more.xml"}));
    // The archive is asked first, so it also serves the file both hold.
    EXPECT_EQ(cvtest::ReadAll("res://data/ui/menu.xml"), "<menu/>");
    EXPECT_EQ(cvtest::ReadAll("res://data/ui/loose.xml"), "loose");

    // Plain paths gather every search path; the first one that yields a name wins.
    cvtest::WriteText(bundle + "/mod/ui/loose.xml", "mod");
    // `mod` holds one name that `data` already has and one new name. Only `extra.xml` is therefore
    // added to the result, after the names from `data`.
    cvtest::WriteText(bundle + "/mod/ui/extra.xml", "extra");
    CV_File_AddSearchPath("res://data", false);
    CV_File_AddSearchPath("res://mod", false);
    EXPECT_EQ(cvtest::ToVector(CV_File_FindFiles("ui", "*.xml", false)),
              (List{"ui/menu.xml", "ui/loose.xml", "ui/extra.xml"}));
}

} // namespace
