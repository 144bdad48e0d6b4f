// Path schemes, validation, patterns, search paths, manifests and path resolution.
#include "../FileTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

using cvtest::FileTest;

namespace
{

// One call of the validator with its two switches and the expected answer. The path is a
// std::string because two of the cases are built by joining texts.
struct ValidityCase
{
    std::string path;
    bool schemeRequired;
    bool emptyAllowed;
    bool valid;
};

TEST(FilePathTest, ValidityTable)
{
    // Six characters of prefix and 505 letters reach the limit exactly. The table holds this path
    // and the same path with one more letter, so the limit is fixed from both sides.
    const std::string longest = "res://" + std::string(505, 'a'); // 511 characters
    const ValidityCase cases[] = {
        {"res://data/ui/menu.xml", false, false, true},
        {"data/ui/menu.xml", false, false, true},
        {"res://My File (2)@x.png", false, false, true},
        {"user://profiles/", false, false, true},
        {"mem://scratch", false, false, true},
        {longest, false, false, true},
        {longest + "a", false, false, false}, // 512 characters
        {"project://data/x.xml", false, false, false},
        {"https://example.com/x", false, false, false},
        {"res://", false, false, false},
        {"res://", true, true, true},
        {"", false, true, false},
        {"res:///x", false, false, false},
        {"/etc/passwd", false, false, false},
        {"res://a//b", false, false, false},
        {"res://a/../b", false, false, false},
        {"../secret", false, false, false},
        {"res://a..b", false, false, false},
        {"res://a+b", false, false, false},
        {"res://a\\b", false, false, false},
        {"res://caf\xc3\xa9", false, false, false},
        {"data/x.xml", true, false, false},
        {"save://slot.dat", true, false, true},
    };
    for (const ValidityCase& c : cases)
    {
        EXPECT_EQ(CVI_ValidatePath(c.path.c_str(), c.schemeRequired, c.emptyAllowed), c.valid)
            << c.path << " (" << c.schemeRequired << ", " << c.emptyAllowed << ")";
        // The public check takes no switches and has to agree with the validator when both are
        // off, so only those rows are compared.
        if (!c.schemeRequired && !c.emptyAllowed)
        {
            EXPECT_EQ(CV_File_IsPathValid(c.path.c_str()), c.valid) << c.path;
        }
    }
    // A null path counts as invalid and must not be read.
    EXPECT_FALSE(CV_File_IsPathValid(nullptr));
}

TEST(FilePathTest, SchemeIndexTable)
{
    const std::pair<const char*, int> cases[] = {
        {"res://a", CV_SCHEME_RES},     {"cache://a", CV_SCHEME_CACHE},
        {"docs://a", CV_SCHEME_DOCS},   {"http://a", CV_SCHEME_HTTP},
        {"logs://a", CV_SCHEME_LOGS},   {"mem://a", CV_SCHEME_MEM},
        {"save://a", CV_SCHEME_SAVE},   {"user://a", CV_SCHEME_USER},
        {"ugc://a", CV_SCHEME_UGC},     {"a/b.xml", CV_SCHEME_PLAIN},
        {"", CV_SCHEME_PLAIN},          {"project://a", CV_SCHEME_INVALID},
        {"ftp://a", CV_SCHEME_INVALID}, {"a/res://b", CV_SCHEME_INVALID},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CVI_GetSchemeIndex(c.first), c.second) << c.first;
    }
    EXPECT_STREQ(CVI_GetSchemeName(CV_SCHEME_SAVE), "save");
    EXPECT_STREQ(CVI_GetSchemeName(CV_SCHEME_PLAIN), "");
}

// The patterns are given as one text with semicolons between them, which the test splits before
// matching.
struct PatternCase
{
    const char* name;
    const char* patterns;
    bool matches;
};

TEST(FilePathTest, PatternTable)
{
    // Only the star is a wildcard: "a?c" does not match "abc". Case matters, and "*.*" matches
    // every name tried here, even one without a dot or an empty one. For "m*u.x*l" against
    // "menu.xml" the first star takes "en" and the second takes "m".
    const PatternCase cases[] = {
        {"menu.xml", "*.xml", true},
        {"menu.XML", "*.xml", false},
        {"readme", "*", true},
        {"readme", "*.*", true},
        {"", "*.*", true},
        {"", "m*", false},
        {"menu_main.xml", "menu*.xml", true},
        {"menu.xml", "m*u.x*l", true},
        {"mainmenu.xml", "menu*", false},
        {"abc", "a?c", false},
        {"x.nut", "*.xml;*.nut", true},
        {"x.lua", "*.xml;*.nut", false},
        {"a.xml", "", false},
    };
    for (const PatternCase& c : cases)
    {
        StringArray patterns;
        std::string text = c.patterns;
        size_t start = 0;
        // Cuts the text at its semicolons: "*.xml;*.nut" gives characters 0 to 4, then the part
        // from 6 on. An empty text skips the loop, so the last case tests an empty list and not a
        // list that holds one empty pattern.
        while (!text.empty() && start <= text.size())
        {
            size_t end = text.find(';', start);
            // Without a further semicolon the length is npos, which substr takes as the rest of
            // the text.
            std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            patterns.Add(String(part.c_str()));
            if (end == std::string::npos)
            {
                break;
            }
            start = end + 1;
        }
        EXPECT_EQ(CVI_MatchesAnyPattern(c.name, patterns), c.matches) << c.name << " / " << c.patterns;
    }
}

TEST_F(FileTest, NativePathsJoinTheBaseDirectory)
{
    EXPECT_STREQ(ConvertPathToNativePath(CV_SCHEME_RES, "res://data/a.xml").CStr(),
                 (bundle + "/data/a.xml").c_str());
    EXPECT_STREQ(ConvertPathToNativePath(CV_SCHEME_USER, "user://p.xml").CStr(), (user + "/p.xml").c_str());
    EXPECT_STREQ(ConvertPathToNativePath(CV_SCHEME_SAVE, "save://s").CStr(), (user + "/save/s").c_str());
    // No scheme index is passed here, so the call has to find the scheme in the path itself. The
    // folder is "documents", not the name of the scheme.
    EXPECT_STREQ(CV_ConvertStaticPathToNativeOSPath("docs://x.txt").CStr(),
                 (user + "/documents/x.txt").c_str());
    // A path that has no base directory, plain or with an unknown scheme, gives an empty string.
    EXPECT_STREQ(CV_ConvertStaticPathToNativeOSPath("x.txt").CStr(), "");
    EXPECT_STREQ(CV_ConvertStaticPathToNativeOSPath("project://x").CStr(), "");
}

TEST_F(FileTest, BundleDirectoryIsNormalised)
{
    // The step into "sub" and the step up cancel out and the slashes at the end are dropped, which
    // leaves the bundle folder as it was given.
    std::string messy = bundle + "/sub/..//";
    CVI_SetBundleDirectory(messy.c_str());
    EXPECT_STREQ(CVI_GetBaseDirectory(CV_SCHEME_RES).CStr(), bundle.c_str());
}

// A folder named relative to the working folder stays the folder the user named: the steps up that begin
// it are kept, not dropped.
TEST_F(FileTest, RelativeBundleDirectoriesKeepTheirLeadingStepsUp)
{
    // In "a/../../b" the first step up cancels "a" and the second has nothing left to cancel, so
    // it stays: "../b". Below "/" there is nothing further up, so "/a/../../b" drops the extra
    // step and gives "/b". A path that cancels out completely becomes "." and not an empty text.
    const struct
    {
        const char* given;
        const char* normalised;
    } cases[] = {
        {"../content", "../content"},
        {"./../content/", "../content"},
        {"../../a/b/../c", "../../a/c"},
        {"a/../../b", "../b"},
        {"a/b/..", "a"},
        {".", "."},
        {"./", "."},
        {"/..", "/"},
        {"/a/../../b", "/b"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.given);
        CVI_SetBundleDirectory(c.given);
        EXPECT_STREQ(CVI_GetBundleDirectory(), c.normalised);
    }
    // The loop leaves the setting at its last case, so the fixture's own folder is put back.
    CVI_SetBundleDirectory(bundle.c_str());
}

// Reads the whole list in its current order, so one comparison checks both the contents and the
// order.
std::vector<std::string> SearchPaths()
{
    return cvtest::ToVector(CV_File_GetSearchPaths());
}

TEST_F(FileTest, SearchPathOrderAndMoves)
{
    CV_File_AddSearchPath("res://a", false);
    CV_File_AddSearchPath("res://b/", false);
    CV_File_AddSearchPath("res://c", true);
    EXPECT_EQ(SearchPaths(), (std::vector<std::string>{"res://c/", "res://a/", "res://b/"}));

    // Adding a listed path again moves the entry and makes no second one.
    CV_File_AddSearchPath("res://a", false); // moves to the end
    EXPECT_EQ(SearchPaths(), (std::vector<std::string>{"res://c/", "res://b/", "res://a/"}));
    CV_File_AddSearchPath("res://b", true); // moves to the front
    EXPECT_EQ(SearchPaths(), (std::vector<std::string>{"res://b/", "res://c/", "res://a/"}));

    EXPECT_TRUE(CV_File_HasSearchPath("res://c"));
    EXPECT_TRUE(CV_File_HasSearchPath("res://c/"));
    // The root is not in the list, although listed paths lie below it: the whole path has to
    // match, not just its beginning.
    EXPECT_FALSE(CV_File_HasSearchPath("res://"));

    CV_File_RemoveSearchPath("res://c");
    EXPECT_EQ(SearchPaths(), (std::vector<std::string>{"res://b/", "res://a/"}));
    CV_File_RemoveSearchPath("res://c");
    // The first removal finds its entry and logs nothing. The second logs one line, with the slash
    // that was added to the path.
    EXPECT_EQ(CountLines("RemoveSearchPath: path 'res://c/' was not found in search paths."), 1);
}

TEST_F(FileTest, SearchPathSchemesAreLimited)
{
    CV_File_AddSearchPath("res://", true);
    CV_File_AddSearchPath("docs://mods", false);
    CV_File_AddSearchPath("user://profiles", false);
    CV_File_AddSearchPath("res://../x", false);
    CV_File_AddSearchPath(nullptr, false);
    EXPECT_EQ(SearchPaths(), (std::vector<std::string>{"res://", "docs://mods/"}));
    EXPECT_EQ(CountLines("AddSearchPath: path prefix is invalid in path 'user://profiles'"), 1);
    EXPECT_EQ(CountLines("File System AddSearchPath: path 'res://../x' is invalid"), 1);
}

// Paths given to RecordManifest, in call order. The loader's parameters carry no user data, so the
// record is kept here and has to be cleared before a test uses it.
std::vector<std::string> s_loadedManifests;

// Takes the place of a manifest loader: it notes the path and reports success without opening the
// file. The pointers it hands out are there only to be non-null, and the array behind them is
// static so that they stay valid after the return.
bool RecordManifest(const char* path, void** database, void** first_array)
{
    s_loadedManifests.emplace_back(path);
    static int token[8];
    // The path has been added by now, so the first load gets slot 1 and the eighth wraps round to
    // slot 0.
    int slot = (int)s_loadedManifests.size() % 8;
    *database = &token[slot];
    *first_array = &token[slot];
    return true;
}

// Visitor that hands back the first array it is given, so a non-null result of the visit shows
// that a manifest was registered.
void* FirstArray(void* first_array, void* user)
{
    (void)user;
    return first_array;
}

TEST_F(FileTest, SearchPathLoadsItsManifestOnce)
{
    s_loadedManifests.clear();
    CVI_SetManifestLoader(RecordManifest);
    // The file name follows from the search path, with "data/ui" turned into "data-ui" and the
    // file lying in the scheme root. It has to exist before the path is added, because adding is
    // what loads it.
    cvtest::WriteText(bundle + "/manifest-data-ui.xml", "<root/>");

    CV_File_AddSearchPath("res://", false);         // a scheme root has no manifest
    CV_File_AddSearchPath("res://data/ui", true);   // res://manifest-data-ui.xml
    CV_File_AddSearchPath("res://data/ui/", false); // already loaded
    CV_File_AddSearchPath("res://data/fx", true);   // no such manifest file
    EXPECT_EQ(s_loadedManifests, (std::vector<std::string>{"res://manifest-data-ui.xml"}));
    EXPECT_NE(CVI_VisitManifests(FirstArray, nullptr), nullptr);
    EXPECT_EQ(CountLines("Added manifest 'res://manifest-data-ui.xml'."), 1);
    // The loader stays set beyond this test, so it is taken out again.
    CVI_SetManifestLoader(nullptr);
}

TEST_F(FileTest, PlainPathsResolveThroughSearchPathsInOrder)
{
    // The same name gets different contents in each folder, so the text that is read shows which
    // search path won.
    cvtest::WriteText(bundle + "/a/x.txt", "from a");
    cvtest::WriteText(bundle + "/b/x.txt", "from b");
    cvtest::WriteText(bundle + "/b/only-b.txt", "b");
    CV_File_AddSearchPath("res://a", false);
    CV_File_AddSearchPath("res://b", false);

    EXPECT_TRUE(CV_File_FileExists("x.txt"));
    EXPECT_EQ(cvtest::ReadAll("x.txt"), "from a");
    EXPECT_EQ(cvtest::ReadAll("only-b.txt"), "b");
    EXPECT_STREQ(FindFileInSearchPaths("x.txt").CStr(), "res://a/x.txt");
    // A path that has a scheme comes back as it is, even though no such file was made. Only plain
    // paths are looked up, and one that is not found gives an empty string.
    EXPECT_STREQ(FindFileInSearchPaths("docs://whatever").CStr(), "docs://whatever");
    EXPECT_STREQ(FindFileInSearchPaths("missing.txt").CStr(), "");

    CV_File_AddSearchPath("res://b", true);
    EXPECT_EQ(cvtest::ReadAll("x.txt"), "from b");

    // A plain path only ever names an existing file, also for writing.
    EXPECT_EQ(CV_File_OpenFile("new.txt", "wb"), nullptr);
}

// A folder scan finds what opening finds: through every search path, the content root "res://" among them,
// and on the root itself.
TEST_F(FileTest, FolderScansCoverTheContentRootAsEverySearchPath)
{
    cvtest::WriteText(bundle + "/shaders/water.xml", "root");
    cvtest::WriteText(bundle + "/sub/shaders/mod.xml", "sub");
    cvtest::WriteText(bundle + "/top.xml", "top");
    using List = std::vector<std::string>;
    // Without recursion only the file directly in the root is found, and since the folder has a
    // scheme the result has one too.
    EXPECT_EQ(cvtest::ToVector(CV_File_FindFiles("res://", "*.xml", false)), (List{"res://top.xml"}));

    CV_File_AddSearchPath("res://", false);
    EXPECT_TRUE(CV_File_FileExists("shaders/water.xml"));
    // A plain folder gives plain names, which open again through the search paths.
    EXPECT_EQ(cvtest::ToVector(CV_File_FindFiles("shaders/", "*.xml", false)), (List{"shaders/water.xml"}));
    CV_File_AddSearchPath("res://sub", false);
    EXPECT_EQ(cvtest::ToVector(CV_File_FindFiles("shaders", "*.xml", false)),
              (List{"shaders/water.xml", "shaders/mod.xml"}));
    // A package folder below the root is listed once, by the names its own search path opens.
    std::vector<std::string> all = cvtest::ToVector(CV_File_FindFiles("", "*.xml", true));
    // Sorted so that the check does not depend on the order of the scan.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (List{"shaders/mod.xml", "shaders/water.xml", "top.xml"}));
}

TEST_F(FileTest, ResolvePathFindsOrProbesAFile)
{
    cvtest::WriteText(bundle + "/a/x.txt", "x");
    CV_File_AddSearchPath("res://a", false);
    CV_File_AddSearchPath("docs://", false);

    // With true the file has to exist. With false a place where it could be created will do.
    const char* found = CVI_ResolvePath("x.txt", true);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found, "res://a/x.txt");
    EXPECT_EQ(CVI_ResolvePath("new.txt", true), nullptr);

    // res:// cannot take a new file; docs:// can, and the probe leaves nothing behind.
    const char* creatable = CVI_ResolvePath("new.txt", false);
    ASSERT_NE(creatable, nullptr);
    EXPECT_STREQ(creatable, "docs://new.txt");
    EXPECT_FALSE(cvtest::Exists(user + "/documents/new.txt"));

    EXPECT_STREQ(CVI_ResolvePath("res://a/x.txt", true), "res://a/x.txt");
    EXPECT_EQ(CVI_ResolvePath("res://a/none.txt", false), nullptr);
    // Earlier results stay valid for the following calls.
    EXPECT_STREQ(found, "res://a/x.txt");
}

TEST_F(FileTest, InvalidPathsFailEveryOperationWithOneMessage)
{
    const char* path = "project://data/x.xml";
    EXPECT_FALSE(CV_File_FileExists(path));
    EXPECT_EQ(CV_File_OpenFile(path, "rb"), nullptr);
    EXPECT_FALSE(CV_File_CreateDirectory(path));
    EXPECT_FALSE(CV_File_DeleteFile(path));
    cv_file_info_t info = {};
    EXPECT_FALSE(CV_File_GetFileInfo(path, &info));
    EXPECT_EQ(cvtest::ToVector(CV_File_FindFiles(path, "*", false)).size(), 0u);
    EXPECT_EQ(
        CountLines("File System OpenFile: path 'project://data/x.xml' is invalid, see IsPathValid() for more "
                   "info."),
        1);
    // OpenFile, CreateDirectory, DeleteFile, GetFileInfo and FindFiles add one line each, which
    // makes five.
    EXPECT_EQ(CountLines("is invalid, see IsPathValid()"), 5); // FileExists stays silent
}

TEST_F(FileTest, FindFilesRefusesBadPrefixesAndWildcards)
{
    EXPECT_EQ(cvtest::ToVector(CV_File_FindFiles("user://", "*", true)).size(), 0u);
    EXPECT_EQ(CountLines("FindFiles: path prefix is invalid in path 'user://'"), 1);
    EXPECT_EQ(cvtest::ToVector(CV_File_FindFiles("res://", "*.x?l", true)).size(), 0u);
    EXPECT_EQ(CountLines("FindFiles: wildcards (*.x?l) are invalid"), 1);
    EXPECT_EQ(cvtest::ToVector(CV_File_FindFiles(nullptr, "*", true)).size(), 0u);
    // An empty wildcard still gives a list object, with a count of 0 and null items, and the
    // caller has to free it.
    cv_string_list_t* empty = CV_File_FindFiles("res://", "", true);
    EXPECT_EQ(empty->count, 0);
    EXPECT_EQ(empty->items, nullptr);
    CV_Core_FreeStringList(empty);
}

} // namespace

TEST_F(FileTest, ContentIsWrittenOnlyWithTheEditContentSwitchInDeveloperModeAndNeverOutsideIt)
{
    cvtest::WriteText(bundle + "/data/x.txt", "shipped");
    // Kept so that the mode the fixture set can be put back after the loop changes it.
    const bool developer = g_cvState.developer_mode;
    struct Case
    {
        bool writable;
        bool developerMode;
        // The file opens for writing in one row only, the last, where both switches are on. Either
        // one alone is not enough.
        bool opens;
    } cases[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases)
    {
        CVI_SetContentWritable(c.writable);
        g_cvState.developer_mode = c.developerMode;
        cv_file_t* file = CV_File_OpenFile("res://data/x.txt", "wb");
        EXPECT_EQ(file != nullptr, c.opens) << c.writable << c.developerMode;
        if (file != nullptr)
        {
            // Reached in the last row alone, so the "edited" found at the end comes from the one
            // write that was permitted.
            CV_File_WriteFile("edited", 6, file);
            CV_File_CloseFile(file);
        }
        // A path that climbs out of the content folder is refused in every case.
        EXPECT_EQ(CV_File_OpenFile("res://data/../../escape.txt", "wb"), nullptr);
    }
    // Both settings outlive the test. They go back before the final read, which must work with
    // content closed to writing again.
    CVI_SetContentWritable(false);
    g_cvState.developer_mode = developer;
    EXPECT_EQ(cvtest::ReadAll("res://data/x.txt"), "edited");
    // access() returns 0 when the file exists, so any other value shows that the climb left no
    // file there.
    EXPECT_NE(access((root + "/escape.txt").c_str(), F_OK), 0);
}
