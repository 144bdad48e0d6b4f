// The POSIX file system behind res://, cache://, docs://, logs:// and user://: archives first, then the disk.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cv/Core.h"
#include "cv/FileSystem.h"
#include "cv/UserFiles.h"

namespace CVFileSystem
{

namespace
{
// Carries out file operations with POSIX calls and, for the schemes that use archives, looks there
// before the disk. Whole-file writes other than logs go to a temporary sibling, which Close syncs
// and renames over the target, so a failed write leaves the old file in place; appends and log
// records go straight to their file. Write remembers its first error so that Close can discard the
// replacement and report why. Listings put archive entries first and add loose files after them.
// The counter makes temporary names differ between threads of one process.
std::atomic<uint32_t> s_tempCounter{0};

// Schemes whose files never come from archives: logs, save, user.
bool UsesArchives(int index)
{
    return index != 4 && index != 7 && index != 8;
}

// stat follows symbolic links, so a link to a regular file counts as one.
bool IsRegularFile(const char* native, struct stat* status)
{
    return stat(native, status) == 0 && S_ISREG(status->st_mode);
}

// The search starts at depth 0 and enters no directory more than 32 levels below that.
const int kMaxListDepth = 32;

// native is the directory on disk, while relative is the part below the searched directory, empty
// at first and "maps/" one level down. Patterns are tested on relative plus the name, and
// directory is put in front unchanged, so it must bring its own final slash.
void ListLoose(const String& directory, const std::string& native, const std::string& relative,
               const StringArray& patterns, bool recursive, int depth, StringArray& results)
{
    DIR* dir = opendir(native.c_str());
    if (dir == nullptr)
    {
        return;
    }
    std::vector<std::string> names;
    while (struct dirent* item = readdir(dir))
    {
        if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0)
        {
            names.emplace_back(item->d_name);
        }
    }
    // Closed before any recursion, so a deep tree holds only one directory stream open at a time.
    closedir(dir);
    // readdir promises no order; sorting makes the order of results repeatable.
    std::sort(names.begin(), names.end());

    for (const std::string& name : names)
    {
        // Names no path could reach (temporary files, odd characters) are not listed.
        if (!CVI_ValidatePath(name.c_str(), false, false))
        {
            continue;
        }
        std::string child = native + "/" + name;
        std::string childRelative = relative + name;
        struct stat status;
        // lstat shows whether the name itself is a link. For a link, status is then replaced by
        // that of its target, and a dangling link is passed over.
        if (lstat(child.c_str(), &status) != 0)
        {
            continue;
        }
        bool link = S_ISLNK(status.st_mode);
        if (link && stat(child.c_str(), &status) != 0)
        {
            continue;
        }
        if (S_ISREG(status.st_mode))
        {
            if (CVI_MatchesRelativePath(childRelative.c_str(), patterns, recursive))
            {
                String result = String::Format("%s%s", directory.CStr(), childRelative.c_str());
                if (CVI_ValidatePath(result.CStr(), false, false))
                {
                    CVI_AddUniquePath(results, result);
                }
            }
        }
        else if (S_ISDIR(status.st_mode) && recursive && !link && depth < kMaxListDepth)
        {
            // Linked directories are not entered, so a link pointing back up the tree cannot cause
            // a loop; links to regular files are still listed above.
            ListLoose(directory, child, childRelative + "/", patterns, recursive, depth + 1, results);
        }
    }
}
// A new sibling of the file, written in its place and renamed over it when complete.
FILE* OpenReplacement(const String& native, String* temp)
{
    struct stat status;
    bool existing = stat(native.CStr(), &status) == 0 && S_ISREG(status.st_mode);
    if (existing)
    {
        // A file the game may not read is never written over: the player may still get it back.
        int probe = open(native.CStr(), O_RDONLY | O_CLOEXEC);
        if (probe < 0 && (errno == EACCES || errno == EPERM))
        {
            temp->Clear();
            return nullptr;
        }
        if (probe >= 0)
        {
            close(probe);
        }
    }
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        *temp = String::Format("%s.tmp~%d-%u", native.CStr(), (int)getpid(), s_tempCounter.fetch_add(1));
        // O_EXCL makes the open fail if the name exists, so a leftover or another process's
        // temporary file is never reused; the next attempt takes a new counter value.
        int fd = open(temp->CStr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
        {
            if (errno == EEXIST)
            {
                continue;
            }
            break;
        }
        if (existing)
        {
            // The mask keeps the permission bits and drops the file type that st_mode also
            // contains.
            fchmod(fd, status.st_mode & 07777); // the replacement keeps the file's permissions
        }
        FILE* stream = fdopen(fd, "wb");
        if (stream == nullptr)
        {
            // Without a stream nobody else owns the descriptor or the new file, so both are
            // released here.
            close(fd);
            unlink(temp->CStr());
            break;
        }
        return stream;
    }
    temp->Clear();
    return nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------

POSIXFile::POSIXFile(FILE* file_stream, const char* final_path, const char* temp_path)
    : stream(file_stream), finalPath(final_path), tempPath(temp_path)
{
}

// A file destroyed without Close is finished here, which also puts its replacement in place unless
// it failed or was abandoned.
POSIXFile::~POSIXFile()
{
    if (stream != nullptr)
    {
        Close();
    }
}

// Flush, sync, close and rename must happen in this order: renaming earlier could put incomplete
// contents in place of the old file. Files without a temporary path are only closed. A second call
// does no work and repeats the earlier result.
bool POSIXFile::Close()
{
    if (stream == nullptr)
    {
        return !failed;
    }
    bool replacing = !tempPath.IsEmpty();
    int error = 0;
    if (replacing && !abandoned)
    {
        // The new contents must be on the disk before they replace the old ones.
        if (fflush(stream) != 0 || ferror(stream) != 0 || fsync(fileno(stream)) != 0)
        {
            failed = true;
            error = errno;
        }
    }
    // fclose runs in every case because it releases the stream; its error is recorded only if
    // nothing failed before.
    if (fclose(stream) != 0 && !failed)
    {
        failed = true;
        error = errno;
    }
    stream = nullptr;
    if (replacing)
    {
        if (failed || abandoned)
        {
            // The target has not been touched at this point, so removing the temporary file is
            // enough to keep the old contents.
            unlink(tempPath.CStr());
        }
        else if (rename(tempPath.CStr(), finalPath.CStr()) != 0)
        {
            failed = true;
            error = errno;
            unlink(tempPath.CStr());
        }
        // A writer that gave up after a short write still failed for the disk's reason.
        if (error == 0)
        {
            error = writeError;
        }
        // Giving up a file on purpose is no failure and stays silent, unless a write had already
        // gone wrong.
        if (failed && (!abandoned || writeError != 0))
        {
            CV_Core_Log(2, "File System: failed to write '%s' (%s); its previous contents are kept.",
                        finalPath.CStr(), error != 0 ? strerror(error) : "short write");
            CVI_NoteUserWrite((int)index, finalPath.CStr(), error != 0 ? error : ENOSPC);
        }
    }
    return !failed;
}

void POSIXFile::Flush()
{
    if (stream != nullptr)
    {
        fflush(stream);
    }
}

// An error from ftello is reported as position 0, so the caller cannot tell it from the start of
// the file.
uint64_t POSIXFile::Tell()
{
    off_t position = ftello(stream);
    return position < 0 ? 0 : (uint64_t)position;
}

uint64_t POSIXFile::Read(void* buffer, uint64_t length)
{
    if (buffer == nullptr || length == 0)
    {
        return 0;
    }
    return fread(buffer, 1, (size_t)length, stream);
}

uint64_t POSIXFile::Write(const void* data, uint64_t length)
{
    if (data == nullptr || length == 0)
    {
        return 0;
    }
    size_t written = fwrite(data, 1, (size_t)length, stream);
    if (written != length)
    {
        // The mark is never cleared by later writes: after one short write Close discards the
        // replacement, even if further writes succeed.
        failed = true;
        // The first error is the cause; later ones are often only its consequences.
        if (writeError == 0)
        {
            writeError = errno != 0 ? errno : EIO;
        }
    }
    return written;
}

void POSIXFile::Seek(int32_t offset, int32_t origin)
{
    if (origin == 0 || origin == 1 || origin == 2)
    {
        fseek(stream, offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
    }
}

bool POSIXFile::SeekAbsolute(uint64_t position)
{
    // off_t is signed, so a larger value would turn negative in the cast.
    if (position > (uint64_t)INT64_MAX)
    {
        return false;
    }
    return fseeko(stream, (off_t)position, SEEK_SET) == 0;
}

// ---------------------------------------------------------------------------------------------------------

bool CVI_MakeDirectory(const char* native)
{
    // The process umask stays as the user set it.
    if (mkdir(native, 0777) == 0)
    {
        return true;
    }
    // An existing name is acceptable only if it is a directory, which the stat below checks; a
    // regular file there still gives false.
    if (errno != EEXIST)
    {
        return false;
    }
    struct stat status;
    return stat(native, &status) == 0 && S_ISDIR(status.st_mode);
}

// Creates each parent from the top down, then the path itself. "/a//b/c/" loses its last slash and
// yields "/a", "/a//b" and "/a//b/c"; starting at index 1 skips the root, and a doubled slash adds
// no extra step.
bool CVI_MakeDirectories(const char* native)
{
    if (native == nullptr || native[0] == 0)
    {
        return false;
    }
    std::string path(native);
    while (path.size() > 1 && path.back() == '/')
    {
        path.pop_back();
    }
    for (size_t i = 1; i < path.size(); ++i)
    {
        if (path[i] == '/' && path[i - 1] != '/')
        {
            std::string part = path.substr(0, i);
            if (!CVI_MakeDirectory(part.c_str()))
            {
                return false;
            }
        }
    }
    return CVI_MakeDirectory(path.c_str());
}

POSIXSystem::~POSIXSystem()
{
    // This has to happen here, while CloseArchiveFile of this class can still be called; in the
    // base destructor that part of the object is gone. The base destructor then finds an empty
    // map.
    CloseAllArchives();
}

// Opens directly on disk without looking into archives. Mode 0 appends, mode 1 reads and mode 2
// writes the whole file anew; other modes give null.
File* POSIXSystem::OpenPlainFile(int index, const String& native, int32_t mode)
{
    FILE* stream = nullptr;
    String temp;
    struct stat status;
    switch (mode)
    {
    case 0:
        stream = fopen(native.CStr(), "ab");
        break;
    case 1:
        stream = fopen(native.CStr(), "rb");
        break;
    case 2:
    {
        int error = 0;
        if (stat(native.CStr(), &status) == 0 && S_ISDIR(status.st_mode))
        {
            error = EISDIR;
        }
        else if (index != 4 && CVI_IsNativeFileProtected(native.CStr()))
        {
            error = EACCES;
        }
        else
        {
            // Log records stream straight to their file; other whole-file writes replace the file when
            // complete.
            stream = index == 4 ? fopen(native.CStr(), "wb") : OpenReplacement(native, &temp);
            error = stream == nullptr ? (errno != 0 ? errno : EIO) : 0;
        }
        // Only these schemes report a failed whole-file open to the log and the user-file notes;
        // for the others the null result is the only sign.
        if (stream == nullptr && (index == CV_SCHEME_USER || index == CV_SCHEME_DOCS || index == CV_SCHEME_SAVE))
        {
            CV_Core_Log(2, "File System: cannot write '%s' (%s); its previous contents are kept.", native.CStr(),
                        strerror(error));
            CVI_NoteUserWrite(index, native.CStr(), error);
        }
        break;
    }
    default:
        return nullptr;
    }
    if (stream == nullptr)
    {
        return nullptr;
    }
    uint64_t size = 0;
    // A file opened with mode 2 starts empty, so its size stays 0 and no query is needed.
    if (mode != 2)
    {
        // Opening a directory for reading can succeed on Linux, so the type is checked on the open
        // stream.
        if (fstat(fileno(stream), &status) != 0 || S_ISDIR(status.st_mode))
        {
            fclose(stream);
            return nullptr;
        }
        size = (uint64_t)status.st_size;
    }
    // temp is empty except for replacements, and that is how Close knows whether there is anything
    // to rename.
    POSIXFile* file = new POSIXFile(stream, native.CStr(), temp.CStr());
    file->flags = 0;
    file->index = (uint32_t)index;
    file->writable = mode != 1;
    file->size = size;
    return file;
}

File* POSIXSystem::OpenArchiveFile(const String& archive_path)
{
    // Calling OpenPlainFile instead of OpenFile keeps the opening of an archive from starting
    // another archive search.
    return OpenPlainFile(0, archive_path, 1);
}

void POSIXSystem::CloseArchiveFile(File* file)
{
    CloseFile(file);
}

File* POSIXSystem::OpenFile(int index, const String& native, int32_t mode)
{
    // Only reading consults archives, and an entry found there hides a loose file of the same
    // path. Writing always goes to the disk.
    if (UsesArchives(index) && mode == 1)
    {
        if (File* entry = PAKSystem::OpenFile(index, native, mode))
        {
            return entry;
        }
    }
    return OpenPlainFile(index, native, mode);
}

bool POSIXSystem::CloseFile(File* file)
{
    if (file == nullptr)
    {
        return true;
    }
    // The flag is tested first because an entry also owns a handle on its archive. PAKSystem
    // closes that one through CloseArchiveFile, which comes back here with a plain file.
    if (file->flags & FILE_FLAG_ARCHIVE_ENTRY)
    {
        PAKSystem::CloseFile(file);
        return true;
    }
    if (POSIXFile* plain = dynamic_cast<POSIXFile*>(file))
    {
        // Close clears the stream, so the destructor run by delete has nothing left to finish.
        plain->Close();
        delete plain;
    }
    return true;
}

bool POSIXSystem::FileExists(int index, const String& native)
{
    if (UsesArchives(index) && PAKSystem::FileExists(index, native))
    {
        return true;
    }
    struct stat status;
    return IsRegularFile(native.CStr(), &status);
}

bool POSIXSystem::GetFileInfo(int index, const String& native, cv_file_info_t* info)
{
    if (info == nullptr)
    {
        return false;
    }
    if (UsesArchives(index) && PAKSystem::GetFileInfo(index, native, info))
    {
        return true;
    }
    struct stat status;
    // Unlike FileExists, this does not ask for a regular file, so a directory is answered too.
    if (stat(native.CStr(), &status) != 0)
    {
        return false;
    }
    info->size = (uint64_t)status.st_size;
    info->changed = (uint32_t)status.st_ctime;
    info->modified = (uint32_t)status.st_mtime;
    info->accessed = (uint32_t)status.st_atime;
    return true;
}

void POSIXSystem::FindFiles(int index, const String& directory, const String& native_directory,
                            const StringArray& patterns, bool recursive, StringArray& results)
{
    if (!UsesArchives(index))
    {
        return;
    }
    PAKSystem::FindFiles(index, directory, native_directory, patterns, recursive, results);
    // Loose files follow the archive's entries; a name already listed keeps its first place.
    if (patterns.Count() == 0)
    {
        // Without patterns no loose file could match, so the walk over the disk is spared.
        return;
    }
    ListLoose(directory, std::string(native_directory.CStr()), std::string(), patterns, recursive, 0,
              results);
}

// ---------------------------------------------------------------------------------------------------------

bool LinuxPOSIXSystem::CreateDirectory(int index, const String& native)
{
    const String& base = CVI_GetBaseDirectory(index);
    int skip = base.Length();
    // Refuses paths outside the scheme's base directory, and everything when no base is set.
    if (skip == 0 || strncmp(native.CStr(), base.CStr(), (size_t)skip) != 0)
    {
        return false;
    }
    if (base[skip - 1] != '/')
    {
        // The prefix must end at a name boundary: with base "/home/u/save", "/home/u/saves" is
        // refused, while "/home/u/save/a" passes.
        if (native.Length() > skip && native[skip] != '/')
        {
            return false;
        }
        ++skip;
    }
    // One directory at a time below the base: base/a, base/a/b ...
    std::string current(base.CStr());
    // Trailing slashes go because each step below adds its own. From "/home/u/save", the path
    // "/home/u/save/a/b" creates "/home/u/save/a" and then "/home/u/save/a/b".
    while (!current.empty() && current.back() == '/')
    {
        current.pop_back();
    }
    const char* rest = native.Length() > skip ? native.CStr() + skip : "";
    while (*rest != 0)
    {
        const char* slash = strchr(rest, '/');
        size_t length = slash ? (size_t)(slash - rest) : strlen(rest);
        if (length > 0)
        {
            current += "/";
            current.append(rest, length > 1022 ? 0 : length);
            // Existing directories count as success, so repeated calls are harmless. The base
            // itself is not created here; CreateRootDirectory does that.
            if (!CVI_MakeDirectory(current.c_str()))
            {
                return false;
            }
        }
        rest += length;
        if (*rest == '/')
        {
            ++rest;
        }
    }
    return true;
}

bool LinuxPOSIXSystem::CreateRootDirectory(int index)
{
    const String& base = CVI_GetBaseDirectory(index);
    // Makes a single level, so the parent of the base directory must already exist.
    return !base.IsEmpty() && CVI_MakeDirectory(base.CStr());
}

bool LinuxPOSIXSystem::DeleteDirectory(int index, const String& native, bool with_files)
{
    (void)index;
    (void)with_files;
    return rmdir(native.CStr()) == 0;
}

bool LinuxPOSIXSystem::DeleteFile(int index, const String& native)
{
    (void)index;
    // Removes only the loose file; an archive entry of the same path stays readable. Handles
    // already open on the file keep working until they are closed.
    return unlink(native.CStr()) == 0;
}

void LinuxPOSIXSystem::FindFiles(int index, const String& directory, const String& native_directory,
                                 const StringArray& patterns, bool recursive, StringArray& results)
{
    if (!UsesArchives(index))
    {
        CVI_ReportNotImplemented("FindFiles", CVI_GetSchemeName(index), "Linux");
        return;
    }
    POSIXSystem::FindFiles(index, directory, native_directory, patterns, recursive, results);
}

} // namespace CVFileSystem
