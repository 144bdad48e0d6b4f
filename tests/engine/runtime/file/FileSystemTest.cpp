// The file systems behind the schemes: POSIX files, res:// read-only, atomic whole-file writes, the memory
// system, the save:// write batch, the http:// cache and the user folders.
#include "../FileTestSupport.h"

#include <filesystem>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cv/FileSystem.h"
#include "cv/cv_api.h"

using cvtest::FileTest;

namespace
{

// Lists a folder with readdir, past the engine's own listing, so files that FindFiles leaves out
// can show up. Names that begin with a dot are skipped, "." and ".." among them. A folder that
// cannot be opened gives an empty list, and the order is whatever readdir delivers.
std::vector<std::string> DirectoryNames(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str()))
    {
        while (struct dirent* item = readdir(dir))
        {
            if (item->d_name[0] != '.')
            {
                names.emplace_back(item->d_name);
            }
        }
        closedir(dir);
    }
    return names;
}

TEST_F(FileTest, UserFoldersAreLaidOutUnderTheUserBase)
{
    EXPECT_STREQ(CVI_GetBaseDirectory(CV_SCHEME_USER).CStr(), user.c_str());
    // With the user base set directly, the cache lies below it; it has a place of its own only
    // when the XDG folders are used.
    EXPECT_STREQ(CVI_GetBaseDirectory(CV_SCHEME_CACHE).CStr(), (user + "/cache").c_str());
    EXPECT_STREQ(CVI_GetBaseDirectory(CV_SCHEME_DOCS).CStr(), (user + "/documents").c_str());
    EXPECT_STREQ(CVI_GetBaseDirectory(CV_SCHEME_LOGS).CStr(), (user + "/logs").c_str());
    EXPECT_STREQ(CVI_GetBaseDirectory(CV_SCHEME_SAVE).CStr(), (user + "/save").c_str());
    EXPECT_TRUE(cvtest::Exists(user + "/cache"));
    EXPECT_TRUE(cvtest::Exists(user + "/logs"));
    EXPECT_FALSE(cvtest::Exists(user + "/save")); // made by the first write batch
}

TEST_F(FileTest, UserBaseFollowsXdgFoldersOrTheEnvironmentOverride)
{
    // The folders are worked out during start-up, so the running file systems are shut down and
    // the fixed user base is cleared before the environment is changed.
    CVI_ShutdownFileSystems();
    CVI_SetUserBaseDirectory(nullptr);
    std::string saved[3];
    const char* names[3] = {"XDG_DATA_HOME", "XDG_CACHE_HOME", "CV_USER_BASE"};
    for (int i = 0; i < 3; ++i)
    {
        const char* value = getenv(names[i]);
        // A variable that is unset and one that is set but empty are both kept as an empty text,
        // so both end up unset at the end of the test.
        saved[i] = value ? value : "";
    }
    // setenv copies the text, so the temporary string may go right after the call.
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cached").c_str(), 1);
    unsetenv("CV_USER_BASE");
    CVI_InitializeFileSystems();
    CVI_InitializeUserPaths("Dev", "My_Game");
    // Both XDG folders get the two names appended, "Dev" and then "My_Game".
    EXPECT_STREQ(CVI_GetBaseDirectory(CV_SCHEME_USER).CStr(), (root + "/data/Dev/My_Game").c_str());
    EXPECT_STREQ(CVI_GetBaseDirectory(CV_SCHEME_CACHE).CStr(), (root + "/cached/Dev/My_Game").c_str());
    // The logs go below the data folder and not below the cache folder.
    EXPECT_TRUE(cvtest::Exists(root + "/data/Dev/My_Game/logs"));
    EXPECT_TRUE(cvtest::Exists(root + "/cached/Dev/My_Game"));
    CVI_ShutdownFileSystems();

    setenv("CV_USER_BASE", (root + "/moved").c_str(), 1);
    CVI_InitializeFileSystems();
    CVI_InitializeUserPaths("Dev", "My_Game");
    // The override wins although both XDG variables are still set. It is used as it stands,
    // without the two names, and the cache moves below it.
    EXPECT_STREQ(CVI_GetBaseDirectory(CV_SCHEME_USER).CStr(), (root + "/moved").c_str());
    EXPECT_STREQ(CVI_GetBaseDirectory(CV_SCHEME_CACHE).CStr(), (root + "/moved/cache").c_str());

    // The environment belongs to the whole process, so values left behind would reach later tests.
    for (int i = 0; i < 3; ++i)
    {
        if (saved[i].empty())
        {
            unsetenv(names[i]);
        }
        else
        {
            setenv(names[i], saved[i].c_str(), 1);
        }
    }
}

TEST_F(FileTest, ResIsReadOnly)
{
    cvtest::WriteText(bundle + "/data/a.txt", "content");
    EXPECT_EQ(CV_File_OpenFile("res://data/a.txt", "wb"), nullptr);
    EXPECT_EQ(CV_File_OpenFile("res://data/a.txt", "ab"), nullptr);
    EXPECT_FALSE(CV_File_DeleteFile("res://data/a.txt"));
    EXPECT_FALSE(CV_File_CreateDirectory("res://data/new"));
    EXPECT_FALSE(CV_File_DeleteDirectory("res://data", false));
    // Checked on the disk itself, so a call that returns failure after changing something would
    // still be caught.
    EXPECT_EQ(cvtest::ReadText(bundle + "/data/a.txt"), "content");
    EXPECT_FALSE(cvtest::Exists(bundle + "/data/new"));
    EXPECT_EQ(CountLines("File System"), 0); // refused without a message
    // "rb+" is a read: only the first character of a mode counts.
    EXPECT_EQ(cvtest::ReadAll("res://data/a.txt"), "content");
    // The plus sign does not make the handle writable: the file opens, yet writing to it gives 0
    // bytes.
    cv_file_t* file = CV_File_OpenFile("res://data/a.txt", "rb+");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size, 7u);
    EXPECT_EQ(CV_File_WriteFile("x", 1, file), 0u);
    CV_File_CloseFile(file);
}

TEST_F(FileTest, UserFilesWriteAppendSeekAndInfo)
{
    EXPECT_TRUE(cvtest::WriteAll("user://notes.txt", "hello"));
    // Appending adds 6 characters to the 5 that are there, which is the size of 11 expected below.
    EXPECT_TRUE(cvtest::WriteAll("user://notes.txt", " world", "ab"));
    EXPECT_EQ(cvtest::ReadAll("user://notes.txt"), "hello world");

    cv_file_t* file = CV_File_OpenFile("user://notes.txt", "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size, 11u);
    // Origin 2 counts from the end: 11 - 5 = 6, where "world" begins.
    CV_File_SeekFile(file, -5, 2);
    EXPECT_EQ(CV_File_GetFilePosition(file), 6u);
    // The buffer is zeroed and larger than the 5 bytes read, so the text ends in a null although
    // reading adds none.
    char text[8] = {};
    EXPECT_EQ(CV_File_ReadFile(text, 5, file), 5u);
    EXPECT_STREQ(text, "world");
    CV_File_CloseFile(file);

    // Information is given for res, cache, docs and ugc only.
    cv_file_info_t info = {};
    EXPECT_FALSE(CV_File_GetFileInfo("user://notes.txt", &info));
    EXPECT_EQ(CountLines("GetFileInfo: path prefix is invalid in path 'user://notes.txt'"), 1);
    EXPECT_TRUE(cvtest::WriteAll("docs://d.txt", "1234"));
    EXPECT_TRUE(CV_File_GetFileInfo("docs://d.txt", &info));
    EXPECT_EQ(info.size, 4u);
    // Only a lower bound, because the exact moment of the write is not known to the test.
    EXPECT_GT(info.modified, 1600000000u);
    // The file exists, so it is the null target alone that makes this fail.
    EXPECT_FALSE(CV_File_GetFileInfo("docs://d.txt", nullptr));

    EXPECT_TRUE(CV_File_DeleteFile("user://notes.txt"));
    EXPECT_FALSE(CV_File_FileExists("user://notes.txt"));
    // The file is gone by now, and deleting a missing file counts as a failure.
    EXPECT_FALSE(CV_File_DeleteFile("user://notes.txt"));
}

TEST_F(FileTest, DirectoriesAreMadeUnderTheInheritedUmask)
{
    // With this mask a folder asked for with 0777 gets 0777 & ~027 = 0750. A mask that was cleared
    // or replaced on the way would show up in other bits.
    mode_t previous = umask(027);
    EXPECT_TRUE(CV_File_CreateDirectory("user://a/b/c/"));
    struct stat status;
    ASSERT_EQ(stat((user + "/a/b/c").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0750u);
    // umask() sets the new mask and returns the one before, so this one call puts the old mask
    // back and checks that the engine did not change it.
    EXPECT_EQ(umask(previous), 027u);                     // left as it was
    EXPECT_TRUE(CV_File_CreateDirectory("user://a/b/c")); // existing counts as made

    EXPECT_FALSE(CV_File_DeleteDirectory("user://a/b", false)); // not empty
    EXPECT_TRUE(CV_File_DeleteDirectory("user://a/b/c/", false));
    EXPECT_FALSE(cvtest::Exists(user + "/a/b/c"));

    // Deleting with the contents is refused for a folder that still holds something, and this
    // refusal is logged, unlike the plain one above.
    EXPECT_FALSE(CV_File_DeleteDirectory("user://a", true));
    EXPECT_EQ(
        CountLines("DeleteDirectory: deleting directory 'user://a' with existing files is not allowed."), 1);
    EXPECT_TRUE(cvtest::Exists(user + "/a"));
}

TEST_F(FileTest, WholeFileWritesReplaceTheOldFileOnlyWhenClosed)
{
    EXPECT_TRUE(cvtest::WriteAll("docs://save.xml", "old contents"));
    cv_file_t* file = CV_File_OpenFile("docs://save.xml", "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(CV_File_WriteFile("new", 3, file), 3u);
    // Even a flush must not touch the file under its real name; only the close puts the new
    // contents there.
    CV_File_FlushFile(file);
    // Until the close the old file is intact, and the temporary sibling is never listed.
    EXPECT_EQ(cvtest::ReadText(user + "/documents/save.xml"), "old contents");
    EXPECT_EQ(cvtest::ToVector(CV_File_FindFiles("docs://", "*", false)),
              (std::vector<std::string>{"docs://save.xml"}));
    CV_File_CloseFile(file);
    EXPECT_EQ(cvtest::ReadText(user + "/documents/save.xml"), "new");
    // One name is left, so the temporary sibling has taken the old file's place and no copy
    // remains.
    EXPECT_EQ(DirectoryNames(user + "/documents"), (std::vector<std::string>{"save.xml"}));

    // The replacement keeps the permissions the file had.
    ASSERT_EQ(chmod((user + "/documents/save.xml").c_str(), 0600), 0);
    EXPECT_TRUE(cvtest::WriteAll("docs://save.xml", "newer"));
    struct stat status;
    ASSERT_EQ(stat((user + "/documents/save.xml").c_str(), &status), 0);
    // The new contents were written to another file, so the mode has to be carried over to it;
    // otherwise the mode of a newly made file would appear here.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Sets the contents that the abandoned write below must leave alone.
    EXPECT_TRUE(cvtest::WriteAll("docs://save.xml", "new"));

    // An abandoned write (such as a failed download) leaves the previous file as it was.
    CVFileSystem::System* system = CVI_GetFileSystem(CV_SCHEME_DOCS);
    String native = ConvertPathToNativePath(CV_SCHEME_DOCS, "docs://save.xml");
    // Goes through the file system object directly, because the test needs Abandon on the raw
    // file. This level takes the native path, so the path is converted first.
    CVFileSystem::File* raw = system->OpenFile(CV_SCHEME_DOCS, native, CV_FILE_MODE_WRITE);
    ASSERT_NE(raw, nullptr);
    raw->Write("partial", 7);
    // Has to come before the close, since closing is the step that replaces the old file. The
    // close is still needed afterwards to end the handle, and it must leave no temporary file
    // behind.
    raw->Abandon();
    system->CloseFile(raw);
    EXPECT_EQ(cvtest::ReadText(user + "/documents/save.xml"), "new");
    EXPECT_EQ(DirectoryNames(user + "/documents"), (std::vector<std::string>{"save.xml"}));
}

TEST_F(FileTest, OpenModesAndTrackedHandles)
{
    // Before start-up completes modes are not checked: an unknown one simply opens nothing.
    EXPECT_EQ(CV_File_OpenFile("user://x.txt", "x"), nullptr);
    EXPECT_EQ(CountLines("mode is invalid"), 0);
    // The switch for tracking handles also turns on the check of the mode, so the same call now
    // logs an error.
    CVI_SetFileOpenTracking(true);
    EXPECT_EQ(CV_File_OpenFile("user://x.txt", "x"), nullptr);
    EXPECT_EQ(CountLines("File System OpenFile: mode is invalid, see OpenFile() for more info."), 1);

    std::vector<cv_file_t*> files;
    for (int i = 0; i < 16; ++i)
    {
        std::string path = "user://f" + std::to_string(i) + ".txt";
        // The files are made past the engine, so the 16 opens below are the only handles that it
        // counts.
        cvtest::WriteText(user + "/f" + std::to_string(i) + ".txt", "x");
        files.push_back(CV_File_OpenFile(path.c_str(), "r"));
        ASSERT_NE(files.back(), nullptr);
    }
    cv_file_t* log = CV_File_OpenFile("logs://game.log", "a"); // logs are not tracked
    ASSERT_NE(log, nullptr);
    // The log file is the seventeenth open handle, but the count stays at 16 because it is left
    // out.
    EXPECT_EQ(CVI_GetOpenFilePaths().Count(), 16);
    EXPECT_EQ(CountLines("16 files are open at the same time, last file opened is 'user://f15.txt'."), 1);
    // Looks for the message with any number in it: it came once, at the sixteenth file, and not
    // for the fifteen before it.
    EXPECT_EQ(CountLines("files are open at the same time"), 1);
    for (cv_file_t* file : files)
    {
        CV_File_CloseFile(file);
    }
    CV_File_CloseFile(log);
    EXPECT_EQ(CVI_GetOpenFilePaths().Count(), 0);
    // Closing a null handle has to be accepted without effect.
    CV_File_CloseFile(nullptr);
}

TEST_F(FileTest, MemoryFilesLiveInTheMemorySystem)
{
    EXPECT_EQ(CV_File_OpenFile("mem://a.bin", "rb"), nullptr); // nothing wrote it yet
    EXPECT_FALSE(CV_File_FileExists("mem://a.bin"));
    // Writing is what creates the entry, so the failed read before it left nothing behind.
    cv_file_t* writer = CV_File_OpenFile("mem://a.bin", "wb");
    ASSERT_NE(writer, nullptr);
    // The entry is still open for writing, and a second handle to the same name is refused until
    // it is closed.
    EXPECT_EQ(CV_File_OpenFile("mem://a.bin", "rb"), nullptr); // open at most once
    EXPECT_EQ(CV_File_WriteFile("payload", 7, writer), 7u);
    CV_File_CloseFile(writer);
    EXPECT_TRUE(CV_File_FileExists("mem://a.bin"));
    EXPECT_EQ(cvtest::ReadAll("mem://a.bin"), "payload");
    EXPECT_TRUE(cvtest::WriteAll("mem://a.bin", "+more", "ab"));
    EXPECT_EQ(cvtest::ReadAll("mem://a.bin"), "payload+more");

    // Closing twice: the second close finds the entry closed.
    CVFileSystem::System* memory = CVI_GetFileSystem(CV_SCHEME_MEM);
    CVFileSystem::File* raw = memory->OpenFile(CV_SCHEME_MEM, String("a.bin"), CV_FILE_MODE_READ);
    ASSERT_NE(raw, nullptr);
    EXPECT_TRUE(memory->CloseFile(raw));
    // The same pointer is passed again after its close. That works only as long as the system
    // keeps the file object for its entry and does not free it on closing.
    EXPECT_FALSE(memory->CloseFile(raw));

    // Deleting while a handle is open: the handle keeps working and the name is free at once.
    cv_file_t* reader = CV_File_OpenFile("mem://a.bin", "rb");
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(CV_File_DeleteFile("mem://a.bin"));
    EXPECT_FALSE(CV_File_FileExists("mem://a.bin"));
    // The name can be used for a new file while the old contents are still open in the reader, so
    // the two must not share storage.
    EXPECT_TRUE(cvtest::WriteAll("mem://a.bin", "fresh"));
    char text[16] = {};
    // The buffer has room for 16 bytes but 12 arrive: the 7 of "payload" and the 5 of "+more". The
    // new contents "fresh" do not show through the old handle.
    EXPECT_EQ(CV_File_ReadFile(text, sizeof(text), reader), 12u);
    CV_File_CloseFile(reader);
    EXPECT_EQ(cvtest::ReadAll("mem://a.bin"), "fresh");

    EXPECT_EQ(cvtest::ToVector(CV_File_FindFiles("mem://", "*", false)).size(), 0u);
    EXPECT_EQ(CountLines("FindFiles: path prefix is invalid in path 'mem://'"), 1);
}

TEST(MemoryFileTest, SeekClampsAndCapacityGrowsInGranules)
{
    CVFileSystem::MemoryFile file;
    file.writable = true;
    EXPECT_EQ(file.Write("x", 1), 1u);
    EXPECT_EQ(file.GetCapacity(), 256u);
    file.Seek(0, 0);
    std::string big(257, 'b');
    // Written from the start again, so the size is 257 and not 258. That is one byte over the
    // first 256, and the capacity goes to 512.
    EXPECT_EQ(file.Write(big.data(), big.size()), 257u);
    EXPECT_EQ(file.GetCapacity(), 512u);
    EXPECT_EQ(file.GetSize(), 257u);

    // Each pair is an offset and an origin: 0 is the start, 1 the current position, 2 the end.
    // From position 10 all five must end at 257, the size. Past the end that is a plain clamp, as
    // for 257 + 5. A target before the start goes to the end as well and not to 0, as for 10 - 300
    // = -290.
    const std::pair<int, int> seeks[] = {{-1, 0}, {0, 2}, {1000, 0}, {5, 2}, {-300, 1}};
    for (const auto& seek : seeks)
    {
        file.Seek(10, 0);
        file.Seek(seek.first, seek.second);
        EXPECT_EQ(file.Tell(), 257u) << seek.first << "," << seek.second;
    }
    // 257 - 7 = 250, and three further on is 253, so 4 bytes are left for the read at the end.
    file.Seek(-7, 2);
    EXPECT_EQ(file.Tell(), 250u);
    file.Seek(3, 1);
    EXPECT_EQ(file.Tell(), 253u);
    file.Seek(4, 9); // unknown origin leaves the position
    EXPECT_EQ(file.Tell(), 253u);
    char rest[16];
    EXPECT_EQ(file.Read(rest, sizeof(rest)), 4u);

    // Null data makes the given size of 99 count for nothing: the file becomes empty and keeps the
    // smallest capacity of 256.
    EXPECT_TRUE(file.SetData(nullptr, 99, true));
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(file.GetCapacity(), 256u);
}

TEST_F(FileTest, SaveWritesWaitForTheirBatch)
{
    EXPECT_EQ(CV_File_OpenFile("save://slot.dat", "wb"), nullptr); // no batch open
    // A batch opens for "save" with 0 as the second argument. Another scheme, another number or a
    // null name is refused, and a refused call must not create the folder.
    EXPECT_FALSE(CV_File_BeginWriteBatch("user", 0));
    EXPECT_FALSE(CV_File_BeginWriteBatch("save", 1));
    EXPECT_FALSE(CV_File_BeginWriteBatch(nullptr, 0));
    EXPECT_FALSE(cvtest::Exists(user + "/save"));

    ASSERT_TRUE(CV_File_BeginWriteBatch("save", 0));
    EXPECT_TRUE(cvtest::Exists(user + "/save"));
    // These two files are written past the engine, so they are on the disk already and the
    // buffered writes can be told apart from them.
    cvtest::WriteText(user + "/save/keep.dat", "abc");
    cvtest::WriteText(user + "/save/slot.dat", "previous");
    EXPECT_TRUE(cvtest::WriteAll("save://slot.dat", "slot"));
    // The append is held back too, so at the commit "def" has to be joined to the "abc" on the
    // disk, giving "abcdef".
    EXPECT_TRUE(cvtest::WriteAll("save://keep.dat", "def", "ab"));
    EXPECT_TRUE(cvtest::WriteAll("save://new.dat", "n"));
    // Nothing reaches the disk before the commit; reads are handed through.
    EXPECT_EQ(cvtest::ReadText(user + "/save/slot.dat"), "previous");
    EXPECT_EQ(cvtest::ReadText(user + "/save/keep.dat"), "abc");
    // A read inside the batch gets the file from the disk and does not see the text that is still
    // buffered.
    EXPECT_EQ(cvtest::ReadAll("save://keep.dat"), "abc");
    EXPECT_FALSE(cvtest::Exists(user + "/save/new.dat"));

    CV_File_CommitWriteBatch("save");
    EXPECT_EQ(cvtest::ReadText(user + "/save/slot.dat"), "slot");
    EXPECT_EQ(cvtest::ReadText(user + "/save/keep.dat"), "abcdef");
    EXPECT_EQ(cvtest::ReadText(user + "/save/new.dat"), "n");
    EXPECT_EQ(CV_File_OpenFile("save://slot.dat", "rb"), nullptr); // closed again
}

// A buffered save whose real file cannot be written at the commit is reported, and the batch's other files
// are written all the same.
TEST_F(FileTest, SaveThatCannotReachTheDiskIsReportedAtCommit)
{
    ASSERT_TRUE(CV_File_BeginWriteBatch("save", 0));
    EXPECT_TRUE(cvtest::WriteAll("save://blocked.dat", "lost"));
    EXPECT_TRUE(cvtest::WriteAll("save://fine.dat", "kept"));
    // Something else took the file's place before the commit.
    std::filesystem::remove(user + "/save/blocked.dat");
    // A folder of the same name cannot be opened as a file for writing, whatever rights the user
    // has, so the commit is sure to fail for this entry.
    std::filesystem::create_directory(user + "/save/blocked.dat");
    CV_File_CommitWriteBatch("save");
    EXPECT_EQ(CountLines("File System: cannot write saved file '" + user +
                         "/save/blocked.dat'; its new contents are lost."),
              1);
    EXPECT_EQ(cvtest::ReadText(user + "/save/fine.dat"), "kept");
    EXPECT_EQ(CountLines("cannot write saved file '" + user + "/save/fine.dat'"), 0);
}

TEST_F(FileTest, SaveHandleStillOpenAtCommitStaysUsable)
{
    ASSERT_TRUE(CV_File_BeginWriteBatch("save", 0));
    cv_file_t* file = CV_File_OpenFile("save://late.dat", "wb");
    ASSERT_NE(file, nullptr);
    CV_File_WriteFile("early", 5, file);
    // The commit writes out what the open handle holds so far. The handle has to stay valid after
    // it, because the caller still asks for the position and closes it.
    CV_File_CommitWriteBatch("save");
    EXPECT_EQ(cvtest::ReadText(user + "/save/late.dat"), "early");
    EXPECT_EQ(CV_File_GetFilePosition(file), 5u);
    CV_File_CloseFile(file);
}

TEST_F(FileTest, HttpFilesAreServedFromTheCache)
{
    const char* url = "http://example.com/news/feed.xml?x=1";
    String cachePath = CVFileSystem::HTTPSystem::GetCachePath(url);
    EXPECT_STREQ(cachePath.CStr(), (user + "/cache/http___example.com_news_feed.xml_x_1").c_str());
    EXPECT_FALSE(CV_File_IsPathValid(url)); // '?' is no path character

    const char* cached = "http://example.com/news/feed.xml";
    // With the file already in the cache, the reads below need no request.
    cvtest::WriteText(CVFileSystem::HTTPSystem::GetCachePath(cached).CStr(), "<feed/>");
    EXPECT_EQ(cvtest::ReadAll(cached), "<feed/>");
    EXPECT_TRUE(CV_File_FileExists(cached));
    EXPECT_EQ(CV_File_OpenFile(cached, "wb"), nullptr);

    // A download that fails leaves no cache file; the request never leaves this machine.
    cv_api_t* api = CVI_GetApi();
    auto previous = api->SendHTTPRequest;
    // Returns a negative result and leaves the response untouched, so the caller has to cope with
    // having no buffer.
    api->SendHTTPRequest = [](int, const char*, const char*, const void*, int, cv_byte_buffer_t**,
                              volatile int*) { return -6; };
    EXPECT_EQ(CV_File_OpenFile("http://example.com/other.xml", "rb"), nullptr);
    EXPECT_FALSE(
        cvtest::Exists(CVFileSystem::HTTPSystem::GetCachePath("http://example.com/other.xml").CStr()));
    // The function table is shared by the whole program, so the earlier entry goes back in.
    api->SendHTTPRequest = previous;
}

// Number of calls that FakeRequest has seen. Its parameters carry no user data, so this count and
// the status below are kept outside it, and a test sets both first.
int s_requests = 0;
int s_status = 200;

// Answers a request without a network. The body repeats the address, so a cached file shows which
// request it came from. A body is created for a failing status too, so the status alone has to
// keep it out of the cache. The buffer leaves through the response pointer and is not kept here.
int FakeRequest(int method, const char* url, const char* content_type, const void* body, int body_length,
                cv_byte_buffer_t** response, volatile int* cancel)
{
    (void)body;
    (void)body_length;
    (void)cancel;
    ++s_requests;
    EXPECT_EQ(method, 2); // GET
    EXPECT_STREQ(content_type, "application/octet-stream");
    std::string text = std::string("body of ") + url;
    *response = CV_Core_CreateByteBuffer((int)text.size());
    // Copies the characters without a terminating null, so the length of the buffer is what marks
    // the end.
    memcpy((*response)->data, text.data(), text.size());
    return s_status;
}

TEST_F(FileTest, HttpFilesDownloadOnceIntoTheCache)
{
    cv_api_t* api = CVI_GetApi();
    auto previous = api->SendHTTPRequest;
    api->SendHTTPRequest = FakeRequest;
    s_requests = 0;
    s_status = 200;

    const char* url = "http://example.com/img/a.png";
    EXPECT_EQ(cvtest::ReadAll(url), "body of http://example.com/img/a.png");
    EXPECT_EQ(s_requests, 1);
    // Read straight from the disk, to show that the body was stored and not just passed on to the
    // reader.
    EXPECT_EQ(cvtest::ReadText(user + "/cache/http___example.com_img_a.png"),
              "body of http://example.com/img/a.png");
    EXPECT_EQ(cvtest::ReadAll(url), "body of http://example.com/img/a.png");
    EXPECT_EQ(s_requests, 1); // served from the cache

    s_status = 404;
    EXPECT_EQ(CV_File_OpenFile("http://example.com/img/missing.png", "rb"), nullptr);
    EXPECT_FALSE(CV_File_FileExists("http://example.com/img/missing.png"));
    // One request came from the first download; OpenFile and FileExists then add one each. A
    // failed download is not remembered, so every later attempt asks again.
    EXPECT_EQ(s_requests, 3);
    EXPECT_FALSE(cvtest::Exists(user + "/cache/http___example.com_img_missing.png"));
    api->SendHTTPRequest = previous;
}

TEST_F(FileTest, NativeFileSelectDialogIsNotAvailable)
{
    EXPECT_EQ(CV_File_ShowNativeFileSelectDialog("docs://x", "", 0), 0);
    // The empty path gets as far as the docs path does, although IsPathValid refuses it, so both
    // calls log the same line and the count is 2.
    EXPECT_EQ(CV_File_ShowNativeFileSelectDialog("", "", 0), 0);
    EXPECT_EQ(CountLines("ShowNativeFileSelectDialog() is not implemented on the target platform."), 2);
    EXPECT_EQ(CV_File_ShowNativeFileSelectDialog("res://../x", nullptr, 0), 0);
    // The invalid path is stopped by the path check, so it gets that message and does not add to
    // the other count.
    EXPECT_EQ(CountLines("File System ShowNativeFileSelectDialog: path 'res://../x' is invalid"), 1);
}

} // namespace
