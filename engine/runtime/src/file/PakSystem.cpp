// PAK archives: a first-level content directory shipped as one file "<name>.pak".
#include <cstring>
#include <vector>

#include "cv/Core.h"
#include "cv/FileSystem.h"

namespace CVFileSystem
{

namespace
{
// Serves read-only files out of archives that lie beside a content directory of the same name. A
// native path is split into an archive path and an entry name; the archive's directory is parsed
// on first use and cached, and the entry is found by its lower-case name. An opened entry is a
// window onto its own handle of the archive, with reads and seeks shifted by the entry's start and
// held to its size. One recursive mutex guards the cache, and pointers into the cache are used
// only while it is held.
const uint8_t kSignature[8] = {0x50, 0x41, 0x4B, 0x00, 0x56, 0x31, 0x31, 0x00};
// The terminating zero has to fall inside this window, so the longest accepted name has 510
// characters.
const int kMaxNameRead = 511;
const uint64_t kChunk = 64 * 1024;

// Assembles the value from its lowest byte up, whatever the byte order or alignment rules of the
// machine: 2C 01 00 00 gives 0x2C + 1 * 256 = 300.
uint32_t ReadU32(const uint8_t* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

bool EndsWith(const String& text, const char* suffix)
{
    int n = (int)strlen(suffix);
    return text.Length() >= n && memcmp(text.CStr() + text.Length() - n, suffix, (size_t)n) == 0;
}

// Reads the directory through a window of the file so that a huge archive never needs one huge block.
class Cursor
{
  public:
    explicit Cursor(File* source) : file(source) {}

    // Makes up to want bytes at pos available; returns how many are.
    uint64_t Ensure(uint64_t want)
    {
        // A request inside the window needs no file access. With base 0 and length 65536, 511
        // bytes at 65000 end at 65511 and are served; at 65100 they would end at 65611, so the
        // window is refilled from 65100.
        if (pos >= base && pos + want <= base + length)
        {
            return want;
        }
        if (atEnd && pos >= base && pos <= base + length)
        {
            return base + length - pos; // the rest of the file is already here
        }
        uint64_t chunk = want > kChunk ? want : kChunk;
        if (!file->SeekAbsolute(pos))
        {
            return 0;
        }
        // Refilling overwrites and may move the buffer, so a pointer taken from At() must not be
        // used after another Ensure.
        buffer.resize((size_t)chunk);
        base = pos;
        length = file->Read(buffer.data(), chunk);
        // A read shorter than the chunk is taken as the end of the file, which lets later requests
        // near the end be answered without reading again.
        atEnd = length < chunk;
        return length < want ? length : want;
    }
    const uint8_t* At() const { return buffer.data() + (pos - base); }

    File* file;
    std::vector<uint8_t> buffer;
    uint64_t base = 0;
    uint64_t length = 0;
    uint64_t pos = 0;
    bool atEnd = false;
};
} // namespace

String CVI_LowerAscii(const char* text, int length)
{
    if (text == nullptr || length <= 0)
    {
        return String();
    }
    std::vector<char> copy(text, text + length);
    for (char& c : copy)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = (char)(c - 'A' + 'a');
        }
    }
    return String(copy.data(), length);
}

// Expects a name already passed through CVI_LowerAscii, since the keys are stored that way. The
// result points into entries and lives no longer than the archive.
const PAKEntry* PAKArchive::Find(const String& lowered) const
{
    auto found = lookup.find(lowered);
    return found == lookup.end() ? nullptr : &entries[(size_t)found->second];
}

// Parses into local containers and fills the archive only on success. After false the archive is
// unchanged and the caller still has to close the file; after true the archive refers to that
// file.
bool CVI_ReadArchiveDirectory(File* file, const char* archive_path, PAKArchive* archive)
{
    CV_Core_DeveloperPrint("Opening PAK '%s'...", archive_path);
    Cursor cursor(file);
    if (cursor.Ensure(16) < 16 || memcmp(cursor.At(), kSignature, 8) != 0)
    {
        return false;
    }
    uint32_t directoryOffset = ReadU32(cursor.At() + 8);
    uint32_t archiveSize = ReadU32(cursor.At() + 12);
    uint64_t fileSize = file->size;
    // The size recorded in the header must match the real one, so a truncated or extended archive
    // is refused before its directory is read.
    if ((uint64_t)archiveSize != fileSize)
    {
        return false;
    }
    cursor.pos = directoryOffset;
    if (cursor.Ensure(4) < 4)
    {
        return false;
    }
    int32_t count = (int32_t)ReadU32(cursor.At());
    cursor.pos += 4;

    std::vector<PAKEntry> entries;
    std::unordered_map<String, int, StringHash> lookup;
    int skipped = 0;
    String firstSkipped;
    for (int32_t i = 0; i < count; ++i)
    {
        // Asks for the longest possible name, but near the end of the file fewer bytes may remain.
        // That is normal for the last entries, so only zero counts as an error here.
        uint64_t available = cursor.Ensure(kMaxNameRead);
        if (available == 0)
        {
            return false;
        }
        const uint8_t* name = cursor.At();
        const void* zero = memchr(name, 0, (size_t)available);
        if (zero == nullptr)
        {
            CV_Core_Log(1, "File System ReadPAK: PAK has a file with too long name.");
            return false;
        }
        int nameLength = (int)((const uint8_t*)zero - name);
        PAKEntry entry;
        // The name is copied before the next Ensure, which may replace the bytes it points to.
        entry.name.Assign((const char*)name, nameLength);
        cursor.pos += (uint64_t)nameLength + 1;
        if (cursor.Ensure(16) < 16)
        {
            return false;
        }
        entry.offset = ReadU32(cursor.At());
        entry.size = ReadU32(cursor.At() + 4);
        entry.modified = ReadU32(cursor.At() + 8);
        entry.fourth = ReadU32(cursor.At() + 12);
        // A record is the name, its zero and four 32-bit values: a name of 10 characters takes 10
        // + 1 + 16 = 27 bytes.
        cursor.pos += 16;

        // An entry pointing past the archive would read other files' bytes or nothing at all.
        if ((uint64_t)entry.offset + (uint64_t)entry.size > fileSize)
        {
            if (skipped++ == 0)
            {
                firstSkipped = entry.name;
            }
            continue;
        }
        String key = CVI_LowerAscii(entry.name.CStr(), entry.name.Length());
        if (lookup.find(key) != lookup.end())
        {
            continue; // the first entry of a name wins, whatever its letter case
        }
        // The size before push_back is the index the entry is about to get. Indices stay right
        // while the vector grows, whereas pointers to its elements would not.
        lookup.emplace(key, (int)entries.size());
        entries.push_back(entry);
    }
    if (skipped > 0)
    {
        CV_Core_Report(1,
                       "File System ReadPAK: %d entries of PAK '%s' lie outside the archive and are skipped "
                       "(first '%s').",
                       skipped, archive_path, firstSkipped.CStr());
    }
    archive->path = archive_path;
    archive->file = file;
    archive->entries = std::move(entries);
    archive->lookup = std::move(lookup);
    archive->directoryOffset = directoryOffset;
    archive->skippedEntries = skipped;
    return true;
}

// Tries the patterns on the whole path and then on what follows each slash: "a/b/c.txt" is tested
// as "a/b/c.txt", "b/c.txt" and "c.txt". Without recursive, a path containing a slash never
// matches.
bool CVI_MatchesRelativePath(const char* relative, const StringArray& patterns, bool recursive)
{
    const char* part = relative;
    for (;;)
    {
        const char* slash = strchr(part, '/');
        if (slash != nullptr && !recursive)
        {
            return false;
        }
        if (CVI_MatchesAnyPattern(part, patterns))
        {
            return true;
        }
        if (slash == nullptr)
        {
            return false;
        }
        part = slash + 1;
    }
}

// ---------------------------------------------------------------------------------------------------------

PAKFile::PAKFile(File* innerFile, uint64_t entryStart, uint64_t entrySize, int openIndex)
    : inner(innerFile), start(entryStart)
{
    size = entrySize;
    flags = FILE_FLAG_ARCHIVE_ENTRY;
    index = (uint32_t)openIndex;
    writable = false;
}

PAKFile::~PAKFile() = default;

// Adds the entry's start to the value already in offset, so the caller must initialise it: 0 with
// a start of 4096 becomes 4096.
int32_t PAKFile::GetFileDescriptor(int32_t* offset)
{
    if (offset != nullptr)
    {
        *offset = (int32_t)((uint32_t)*offset + (uint32_t)start);
    }
    return inner->GetFileDescriptor(offset == nullptr ? nullptr : offset);
}

// The inner handle is moved only after a seek changed the position; consecutive reads simply
// continue where it stands. With size 100 and position 90, a request for 20 bytes is cut to 10.
uint64_t PAKFile::Read(void* buffer, uint64_t length)
{
    if (buffer == nullptr || position >= size)
    {
        return 0;
    }
    // Reads stop at the entry's end.
    uint64_t count = size - position;
    if (length < count)
    {
        count = length;
    }
    if (!innerPositioned)
    {
        if (!inner->SeekAbsolute(start + position))
        {
            return 0;
        }
        innerPositioned = true;
    }
    uint64_t got = inner->Read(buffer, count);
    // Advancing by the bytes received, not those requested, keeps the position in step with the
    // inner handle after a short read.
    position += got;
    return got;
}

void PAKFile::Seek(int32_t offset, int32_t origin)
{
    int64_t target;
    switch (origin)
    {
    case 0:
        target = offset;
        break;
    case 1:
        // Signed 64-bit arithmetic lets a target before the start show up as negative: position 10
        // with offset -20 gives -10, which is then raised to 0.
        target = (int64_t)position + offset;
        break;
    case 2:
        target = (int64_t)size + offset;
        break;
    default:
        return;
    }
    // Kept inside the entry: before the start is its first byte, past the end its end.
    if (target < 0)
    {
        target = 0;
    }
    SeekAbsolute((uint64_t)target);
}

// Only records the new position and marks the inner handle as out of place; the next Read does the
// real seek. A target past the end moves to the end and returns false.
bool PAKFile::SeekAbsolute(uint64_t target)
{
    uint64_t clamped = target > size ? size : target;
    if (clamped != position)
    {
        position = clamped;
        innerPositioned = false;
    }
    return clamped == target;
}

// ---------------------------------------------------------------------------------------------------------

PAKSystem::~PAKSystem()
{
    CloseAllArchives();
}

void PAKSystem::CloseAllArchives()
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    for (auto& item : archives)
    {
        CloseArchiveFile(item.second->file);
        delete item.second;
    }
    archives.clear();
}

// Cuts the path after the first directory below the base. With base "/game/",
// "/game/data/maps/a.txt" has its next slash at index 10, so the first 10 characters plus ".pak"
// give "/game/data.pak". An empty result means that no archive can hold the path.
String PAKSystem::GetPackagePath(int index, const String& native)
{
    const String& base = CVI_GetBaseDirectory(index);
    int skip = base.Length();
    if (skip > 0 && base[skip - 1] != '/')
    {
        ++skip;
    }
    if (native.Length() <= skip || strncmp(native.CStr(), base.CStr(), (size_t)base.Length()) != 0)
    {
        return String();
    }
    int slash = native.Find("/", skip);
    if (slash < 0)
    {
        return String(); // a file directly in the base directory has no archive
    }
    return String::Format("%.*s.pak", slash, native.CStr());
}

// Returns the cached archive or opens and parses it now. The caller must hold the mutex, because
// the map is read and changed here without locking.
PAKArchive* PAKSystem::FindArchive(const String& archive_path)
{
    auto found = archives.find(archive_path);
    if (found != archives.end())
    {
        return found->second;
    }
    File* file = OpenArchiveFile(archive_path);
    if (file == nullptr)
    {
        return nullptr; // not remembered: the next lookup tries again
    }
    PAKArchive* archive = new PAKArchive();
    if (!CVI_ReadArchiveDirectory(file, archive_path.CStr(), archive))
    {
        delete archive;
        CloseArchiveFile(file);
        return nullptr;
    }
    archives.emplace(archive_path, archive);
    return archive;
}

// Must run under the mutex, and the returned pointers stay valid only while the archive is cached.
// For "/game/data.pak" skip is 14 - 4 + 1 = 11, which leaves "maps/a.txt" of
// "/game/data/maps/a.txt". The outputs are written only on success.
bool PAKSystem::FindEntry(int index, const String& native, PAKArchive** archive, const PAKEntry** entry)
{
    String archivePath = GetPackagePath(index, native);
    if (archivePath.IsEmpty())
    {
        return false;
    }
    PAKArchive* found = FindArchive(archivePath);
    if (found == nullptr)
    {
        return false;
    }
    // The entry name follows "<archive without .pak>/".
    int skip = archivePath.Length() - 4 + 1;
    if (native.Length() < skip)
    {
        return false;
    }
    String name = CVI_LowerAscii(native.CStr() + skip, native.Length() - skip);
    const PAKEntry* item = found->Find(name);
    if (item == nullptr)
    {
        return false;
    }
    *archive = found;
    *entry = item;
    return true;
}

bool PAKSystem::FileExists(int index, const String& native)
{
    // Archive files themselves are never looked up inside an archive.
    if (EndsWith(native, ".pak") || EndsWith(native, ".obb"))
    {
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(mutex);
    PAKArchive* archive = nullptr;
    const PAKEntry* entry = nullptr;
    return FindEntry(index, native, &archive, &entry);
}

bool PAKSystem::GetFileInfo(int index, const String& native, cv_file_info_t* info)
{
    if (info == nullptr || EndsWith(native, ".pak") || EndsWith(native, ".obb"))
    {
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(mutex);
    PAKArchive* archive = nullptr;
    const PAKEntry* entry = nullptr;
    if (!FindEntry(index, native, &archive, &entry))
    {
        return false;
    }
    // The directory supplies only these two values; the other fields of info stay as the caller
    // passed them.
    info->size = entry->size;
    info->modified = entry->modified;
    return true;
}

File* PAKSystem::OpenFile(int index, const String& native, int32_t mode)
{
    if (mode != 1 || EndsWith(native, ".pak") || EndsWith(native, ".obb"))
    {
        return nullptr;
    }
    uint64_t start = 0;
    uint64_t entrySize = 0;
    String archivePath;
    {
        std::lock_guard<std::recursive_mutex> guard(mutex);
        PAKArchive* archive = nullptr;
        const PAKEntry* entry = nullptr;
        if (!FindEntry(index, native, &archive, &entry))
        {
            return nullptr;
        }
        // The values are copied out because the entry and archive pointers may not be used once
        // the lock is released.
        start = entry->offset;
        entrySize = entry->size;
        archivePath = archive->path;
    }
    // Every open entry has its own handle on the archive, so entries read in parallel.
    File* inner = OpenArchiveFile(archivePath);
    if (inner == nullptr)
    {
        return nullptr;
    }
    // On failure the new handle has no owner yet, so it has to be closed here.
    if (!inner->SeekAbsolute(start))
    {
        CloseArchiveFile(inner);
        return nullptr;
    }
    return new PAKFile(inner, start, entrySize, index);
}

bool PAKSystem::CloseFile(File* file)
{
    if (file == nullptr || (file->flags & FILE_FLAG_ARCHIVE_ENTRY) == 0)
    {
        return false;
    }
    PAKFile* entry = static_cast<PAKFile*>(file);
    // The destructor of PAKFile does not close the inner handle, so it must be closed before the
    // entry is deleted.
    CloseArchiveFile(entry->inner);
    entry->inner = nullptr;
    delete entry;
    return true;
}

void PAKSystem::FindFiles(int index, const String& directory, const String& native_directory,
                          const StringArray& patterns, bool recursive, StringArray& results)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    String archivePath = GetPackagePath(index, native_directory);
    if (archivePath.IsEmpty())
    {
        return;
    }
    PAKArchive* archive = FindArchive(archivePath);
    if (archive == nullptr)
    {
        return;
    }
    int skip = archivePath.Length() - 4 + 1;
    // The searched directory relative to the archive, in lower case: "/game/data/Maps" with skip
    // 11 gives "maps".
    String inner = native_directory.Length() > skip
                       ? CVI_LowerAscii(native_directory.CStr() + skip, native_directory.Length() - skip)
                       : String();
    int t = inner.Length();

    // Results are the directory text up to its first '/' after the scheme, then the entry's whole name.
    String prefix;
    int scheme = directory.Find("://");
    if (scheme >= 0)
    {
        int slash = directory.Find("/", scheme + 3);
        prefix = slash >= 0 ? directory.Substring(0, slash + 1) : directory;
    }

    for (const PAKEntry& entry : archive->entries)
    {
        const char* name = entry.name.CStr();
        // The name must continue with a slash right after the directory and have something behind
        // it; this keeps "maps2/a.txt" out of a search in "maps". The length test comes first so
        // that name[t] stays inside the string.
        if (entry.name.Length() <= t + 1 || name[t] != '/')
        {
            continue;
        }
        String lowered = CVI_LowerAscii(name, t);
        if (!(lowered == inner))
        {
            continue;
        }
        // A name no path could open is not listed.
        if (!CVI_ValidatePath(name, false, false))
        {
            continue;
        }
        if (CVI_MatchesRelativePath(name + t + 1, patterns, recursive))
        {
            CVI_AddUniquePath(results, String::Format("%s%s", prefix.CStr(), name));
        }
    }
}

} // namespace CVFileSystem
