// The file systems behind the path schemes and the files they open.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "cv/Array.h"
#include "cv/File.h"
#include "cv/String.h"

namespace CVFileSystem
{

// Hash of the engine's keyed tables: h = h * 37 + byte.
struct StringHash
{
    size_t operator()(const String& text) const
    {
        uint32_t h = 0;
        for (int i = 0; i < text.Length(); ++i)
        {
            h = h * 37u + (uint8_t)text[i];
        }
        return h;
    }
};

enum
{
    FILE_FLAG_ARCHIVE_ENTRY = 4,
};

class File
{
  public:
    virtual ~File() = default;
    virtual void Flush() {}
    // The native descriptor or -1; an archive entry adds its start to *offset.
    virtual int32_t GetFileDescriptor(int32_t* offset)
    {
        (void)offset;
        return -1;
    }
    virtual uint64_t Tell() = 0;
    virtual uint64_t Read(void* buffer, uint64_t length) = 0;
    // origin 0 from the start, 1 from the current position, 2 from the end.
    virtual void Seek(int32_t offset, int32_t origin) = 0;
    virtual uint64_t Write(const void* data, uint64_t length) = 0;
    // Positions at an absolute byte offset (archives beyond 2 GB); false when the file cannot.
    virtual bool SeekAbsolute(uint64_t position) = 0;
    // A write that must not replace the file's previous contents when closed (a failed download).
    virtual void Abandon() {}

    uint64_t size = 0;
    uint32_t flags = 0;
    uint32_t index = 0;
    bool writable = false;
};

class System
{
  public:
    virtual ~System() = default;
    virtual bool CloseFile(File* file) = 0;
    virtual bool CreateDirectory(int index, const String& native)
    {
        (void)index;
        (void)native;
        return false;
    }
    virtual bool CreateRootDirectory(int index)
    {
        (void)index;
        return false;
    }
    virtual bool DeleteDirectory(int index, const String& native, bool with_files)
    {
        (void)index;
        (void)native;
        (void)with_files;
        return false;
    }
    virtual bool DeleteFile(int index, const String& native)
    {
        (void)index;
        (void)native;
        return false;
    }
    virtual bool FileExists(int index, const String& native) = 0;
    // Appends matches not already present to results.
    virtual void FindFiles(int index, const String& directory, const String& native_directory,
                           const StringArray& patterns, bool recursive, StringArray& results) = 0;
    virtual bool GetFileInfo(int index, const String& native, cv_file_info_t* info) = 0;
    virtual bool Mount(int32_t mode)
    {
        (void)mode;
        return false;
    }
    virtual File* OpenFile(int index, const String& native, int32_t mode) = 0;
    virtual void Unmount() {}

    bool write_batches = false;
};

// ---------------------------------------------------------------------------------------------------------
// Files.

// A C stream. A file opened for writing (outside logs://) goes to a temporary sibling that replaces the
// real file only when it is closed after a complete, flushed write.
class POSIXFile : public File
{
  public:
    POSIXFile(FILE* stream, const char* final_path, const char* temp_path);
    ~POSIXFile() override;
    void Flush() override;
    uint64_t Tell() override;
    uint64_t Read(void* buffer, uint64_t length) override;
    void Seek(int32_t offset, int32_t origin) override;
    uint64_t Write(const void* data, uint64_t length) override;
    bool SeekAbsolute(uint64_t position) override;
    void Abandon() override { abandoned = true; }
    // Closes the stream and, for a replacing write, puts the new contents in place; false when it failed.
    bool Close();

    FILE* stream = nullptr;
    String finalPath;
    String tempPath;
    bool failed = false;
    bool abandoned = false;
    int writeError = 0; // the error of the first short write
};

class MemoryFile : public File
{
  public:
    ~MemoryFile() override;
    uint64_t Tell() override { return position; }
    uint64_t Read(void* buffer, uint64_t length) override;
    void Seek(int32_t offset, int32_t origin) override;
    uint64_t Write(const void* data, uint64_t length) override;
    bool SeekAbsolute(uint64_t target) override;

    uint8_t* GetData() { return data; }
    uint64_t GetSize() const { return dataSize; }
    bool SetData(const void* source, uint64_t length, bool from_start);
    bool LoadFromFile(File* file, bool from_start);
    void SetOpenMode(int index, int32_t mode);
    uint64_t GetCapacity() const { return capacity; }

    uint8_t* data = nullptr;
    uint64_t capacity = 0;
    uint64_t dataSize = 0;
    uint64_t position = 0;

  private:
    bool Reserve(uint64_t needed);
};

// An entry of a PAK archive: reads stay between the entry's start and its end.
class PAKFile : public File
{
  public:
    PAKFile(File* inner, uint64_t start, uint64_t entry_size, int index);
    ~PAKFile() override;
    int32_t GetFileDescriptor(int32_t* offset) override;
    uint64_t Tell() override { return position; }
    uint64_t Read(void* buffer, uint64_t length) override;
    void Seek(int32_t offset, int32_t origin) override;
    uint64_t Write(const void* data, uint64_t length) override
    {
        (void)data;
        (void)length;
        return 0;
    }
    bool SeekAbsolute(uint64_t target) override;

    File* inner = nullptr;
    uint64_t start = 0;
    uint64_t position = 0; // relative to start

  private:
    bool innerPositioned = true;
};

// ---------------------------------------------------------------------------------------------------------
// PAK archives.

struct PAKEntry
{
    String name; // as stored
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t modified = 0;
    uint32_t fourth = 0;
};

struct PAKArchive
{
    String path;
    File* file = nullptr;
    std::vector<PAKEntry> entries;                      // directory order
    std::unordered_map<String, int, StringHash> lookup; // lower-cased name -> entry
    uint32_t directoryOffset = 0;
    int skippedEntries = 0; // entries outside the archive

    const PAKEntry* Find(const String& lowered) const;
};

// Reads an archive's directory from a file opened for reading whose size is file->size.
bool CVI_ReadArchiveDirectory(File* file, const char* archive_path, PAKArchive* archive);
// Lower-cases A-Z only.
String CVI_LowerAscii(const char* text, int length);
// True when the relative entry path, or (recursive) any part of it after a '/', matches a pattern.
bool CVI_MatchesRelativePath(const char* relative, const StringArray& patterns, bool recursive);

class PAKSystem : public System
{
  public:
    ~PAKSystem() override;
    bool CloseFile(File* file) override;
    bool FileExists(int index, const String& native) override;
    void FindFiles(int index, const String& directory, const String& native_directory,
                   const StringArray& patterns, bool recursive, StringArray& results) override;
    bool GetFileInfo(int index, const String& native, cv_file_info_t* info) override;
    File* OpenFile(int index, const String& native, int32_t mode) override;
    virtual String GetPackagePath(int index, const String& native);

    // Opens the plain file of an archive; the POSIX system answers this from the disk.
    virtual File* OpenArchiveFile(const String& archive_path) = 0;
    virtual void CloseArchiveFile(File* file) = 0;

  protected:
    void CloseAllArchives();

  private:
    PAKArchive* FindArchive(const String& archive_path);
    bool FindEntry(int index, const String& native, PAKArchive** archive, const PAKEntry** entry);

    std::recursive_mutex mutex;
    std::unordered_map<String, PAKArchive*, StringHash> archives;
};

// ---------------------------------------------------------------------------------------------------------
// The systems start-up builds.

class POSIXSystem : public PAKSystem
{
  public:
    ~POSIXSystem() override;
    bool CloseFile(File* file) override;
    bool FileExists(int index, const String& native) override;
    void FindFiles(int index, const String& directory, const String& native_directory,
                   const StringArray& patterns, bool recursive, StringArray& results) override;
    bool GetFileInfo(int index, const String& native, cv_file_info_t* info) override;
    File* OpenFile(int index, const String& native, int32_t mode) override;
    File* OpenArchiveFile(const String& archive_path) override;
    void CloseArchiveFile(File* file) override;

  protected:
    File* OpenPlainFile(int index, const String& native, int32_t mode);
};

// The POSIX system of this platform: directories and deletion.
class LinuxPOSIXSystem : public POSIXSystem
{
  public:
    bool CreateDirectory(int index, const String& native) override;
    bool CreateRootDirectory(int index) override;
    bool DeleteDirectory(int index, const String& native, bool with_files) override;
    bool DeleteFile(int index, const String& native) override;
    void FindFiles(int index, const String& directory, const String& native_directory,
                   const StringArray& patterns, bool recursive, StringArray& results) override;
};

// mkdir with 0777 under the process's own umask; an existing directory counts as success.
bool CVI_MakeDirectory(const char* native);
// Makes every missing directory along an absolute path.
bool CVI_MakeDirectories(const char* native);

class HTTPSystem : public System
{
  public:
    explicit HTTPSystem(System* wrapped_system) : wrapped(wrapped_system) {}
    bool CloseFile(File* file) override;
    bool FileExists(int index, const String& native) override;
    void FindFiles(int index, const String& directory, const String& native_directory,
                   const StringArray& patterns, bool recursive, StringArray& results) override;
    bool GetFileInfo(int index, const String& native, cv_file_info_t* info) override;
    File* OpenFile(int index, const String& native, int32_t mode) override;

    // The cache file's native path for a URL.
    static String GetCachePath(const char* url);

    System* wrapped;
};

class MountSystem : public System
{
  public:
    explicit MountSystem(System* wrapped_system);
    ~MountSystem() override;
    bool CloseFile(File* file) override;
    bool CreateDirectory(int index, const String& native) override;
    bool CreateRootDirectory(int index) override;
    bool DeleteDirectory(int index, const String& native, bool with_files) override;
    bool DeleteFile(int index, const String& native) override;
    bool FileExists(int index, const String& native) override;
    void FindFiles(int index, const String& directory, const String& native_directory,
                   const StringArray& patterns, bool recursive, StringArray& results) override;
    bool GetFileInfo(int index, const String& native, cv_file_info_t* info) override;
    bool Mount(int32_t mode) override;
    File* OpenFile(int index, const String& native, int32_t mode) override;
    void Unmount() override;

    struct Buffered
    {
        MemoryFile* file = nullptr;
        String path;
        bool open = false;
    };

    System* wrapped;
    // Keyed by the handed-out file's address.
    std::unordered_map<File*, Buffered> buffered;
    // Still open when their batch was committed; freed when closed.
    std::vector<MemoryFile*> detached;
    int32_t handedThrough = 0;
    bool mounted = false;
};

class MemorySystem : public System
{
  public:
    ~MemorySystem() override;
    bool CloseFile(File* file) override;
    bool DeleteFile(int index, const String& native) override;
    bool FileExists(int index, const String& native) override;
    void FindFiles(int index, const String& directory, const String& native_directory,
                   const StringArray& patterns, bool recursive, StringArray& results) override;
    bool GetFileInfo(int index, const String& native, cv_file_info_t* info) override;
    File* OpenFile(int index, const String& native, int32_t mode) override;

  private:
    struct Entry
    {
        MemoryFile* file = nullptr;
        bool open = false;
    };
    std::mutex mutex;
    std::unordered_map<String, Entry, StringHash> files;
    // Deleted while a handle was still open: freed when that handle closes.
    std::vector<MemoryFile*> orphans;
};

// Adds the text unless an equal one is already there.
void CVI_AddUniquePath(StringArray& results, const String& path);
// "File System: %s() is not implemented for files in '%s://' on %s."
void CVI_ReportNotImplemented(const char* operation, const char* scheme, const char* platform);

} // namespace CVFileSystem
