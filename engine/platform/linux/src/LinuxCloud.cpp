// The cloud key-value store of this machine: one file of the user folder shared by every game running on it.
// Writes are read-modify-write under an advisory lock on the file, and the file's identity (a rename gives
// a new one at every write) tells each frame whether another process changed it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/ExtensionModuleLinux.h"
#include "cv/File.h"
#include "cv/Input.h"
#include "cv/Memory.h"

LinuxCloudImplementation::LinuxCloudImplementation(const char* file) : path(file)
{
    nativePath = ConvertPathToNativePath(CVI_GetSchemeIndex(file), file);
    table = new SimulatedCloudImplementation();
    // This object writes the file itself, under its lock.
    table->saveOnWrite = false;
}

LinuxCloudImplementation::~LinuxCloudImplementation()
{
    delete table;
    if (heldFile >= 0)
    {
        close(heldFile);
    }
}

void LinuxCloudImplementation::Remember()
{
    // The file last seen stays open: while it is, no later file can be given its inode number, so a write of
    // another process always shows as a new identity, however quick and however equal in size.
    if (heldFile >= 0)
    {
        close(heldFile);
    }
    heldFile = nativePath.IsEmpty() ? -1 : open(nativePath.CStr(), O_RDONLY | O_CLOEXEC);
    known = Current();
}

LinuxCloudImplementation::Identity LinuxCloudImplementation::Current() const
{
    Identity identity;
    struct stat info;
    if (!nativePath.IsEmpty() && stat(nativePath.CStr(), &info) == 0)
    {
        identity.exists = true;
        identity.device = (uint64_t)info.st_dev;
        identity.inode = (uint64_t)info.st_ino;
        identity.size = (uint64_t)info.st_size;
        identity.modified = (int64_t)info.st_mtim.tv_sec * 1000000000ll + info.st_mtim.tv_nsec;
    }
    return identity;
}

bool LinuxCloudImplementation::ChangedOutside()
{
    std::lock_guard<std::mutex> hold(guard);
    return ChangedOutsideLocked();
}

bool LinuxCloudImplementation::ChangedOutsideLocked() const
{
    const Identity now = Current();
    return now.exists != known.exists || now.device != known.device || now.inode != known.inode ||
           now.size != known.size || now.modified != known.modified;
}

void LinuxCloudImplementation::Reload()
{
    delete table;
    table = new SimulatedCloudImplementation();
    table->saveOnWrite = false;
    table->LoadFromFile(path.CStr());
    Remember();
}

bool LinuxCloudImplementation::Store()
{
    const bool saved = table->SaveToFile(path.CStr());
    Remember();
    return saved;
}

int LinuxCloudImplementation::LockFile()
{
    if (nativePath.IsEmpty())
    {
        return -1;
    }
    String lockPath = nativePath;
    lockPath.Append(".lock");
    const int descriptor = open(lockPath.CStr(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor >= 0)
    {
        while (flock(descriptor, LOCK_EX) != 0 && errno == EINTR)
        {
        }
    }
    return descriptor;
}

void LinuxCloudImplementation::UnlockFile(int descriptor)
{
    if (descriptor >= 0)
    {
        flock(descriptor, LOCK_UN);
        close(descriptor);
    }
}

bool LinuxCloudImplementation::Initialize()
{
    std::lock_guard<std::mutex> hold(guard);
    const int descriptor = LockFile();
    Reload();
    const int64_t now = (int64_t)CV_Core_GetTimeSecondsElapsedSinceEpoch();
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
    {
        bytes[i] = (uint8_t)((uint64_t)now >> (8 * i));
    }
    table->WriteData("time", bytes, 8);
    const bool stored = Store();
    UnlockFile(descriptor);
    return stored;
}

void LinuxCloudImplementation::Update()
{
    {
        std::lock_guard<std::mutex> hold(guard);
        const bool changed = ChangedOutsideLocked();
        if (!changed && !mergedOutsideChange)
        {
            return;
        }
        mergedOutsideChange = false;
        if (changed)
        {
            const int descriptor = LockFile();
            Reload();
            UnlockFile(descriptor);
        }
    }
    CV_Core_Log(CV_LOG_SYSTEM, "Cloud data was changed by another process.");
    cv_event_t event;
    CV_Core_InitInputEvent(&event, CV_EVENT_CLOUD_CHANGED);
    CV_Core_PostInputEvent(&event);
}

void LinuxCloudImplementation::WriteData(const char* key, const void* data, uint32_t size)
{
    if (key == nullptr)
    {
        return;
    }
    std::lock_guard<std::mutex> hold(guard);
    const int descriptor = LockFile();
    // What another game wrote since stays: only this key changes. The game still hears of it.
    if (ChangedOutsideLocked())
    {
        Reload();
        mergedOutsideChange = true;
    }
    table->WriteData(key, data, size);
    Store();
    UnlockFile(descriptor);
}

cv_byte_buffer_t* LinuxCloudImplementation::ReadData(const char* key)
{
    std::lock_guard<std::mutex> hold(guard);
    cv_byte_buffer_t* buffer = table->ReadData(key);
    if (buffer != nullptr && buffer->size <= 0)
    {
        CV_Core_FreeByteBuffer(buffer);
        return nullptr;
    }
    return buffer;
}

bool LinuxCloudImplementation::RemoveData(const char* key)
{
    std::lock_guard<std::mutex> hold(guard);
    const int descriptor = LockFile();
    if (ChangedOutsideLocked())
    {
        Reload();
        mergedOutsideChange = true;
    }
    const bool removed = table->RemoveData(key);
    if (removed)
    {
        Store();
    }
    UnlockFile(descriptor);
    return removed;
}
