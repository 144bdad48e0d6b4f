// save://: between Mount and Unmount, written files are buffered in memory and reach the disk together.
#include "cv/FileSystem.h"

#include "cv/Core.h"

namespace CVFileSystem
{

// Wraps another file system and turns files opened for writing into memory buffers, which Unmount
// writes out one after another. Opening asks the wrapped system first, so a path it refuses fails
// at once; reads then get its real handle, and other modes get a buffer remembered with its path.
// Opens, queries and deletions reach the wrapped system only between Mount and Unmount. Closing
// also works afterwards, because a handle may outlive its batch.
MountSystem::MountSystem(System* wrapped_system) : wrapped(wrapped_system)
{
    write_batches = true;
}

MountSystem::~MountSystem()
{
    for (auto& item : buffered)
    {
        delete item.second.file;
    }
    buffered.clear();
    for (MemoryFile* file : detached)
    {
        delete file;
    }
    detached.clear();
}

bool MountSystem::Mount(int32_t mode)
{
    if (mode != 0)
    {
        return false;
    }
    mounted = true;
    return true;
}

File* MountSystem::OpenFile(int index, const String& native, int32_t mode)
{
    if (!mounted)
    {
        return nullptr;
    }
    File* real = wrapped->OpenFile(index, native, mode);
    if (real == nullptr)
    {
        return nullptr;
    }
    if (mode == 1)
    {
        ++handedThrough;
        return real;
    }
    MemoryFile* memory = new MemoryFile();
    memory->flags = 0;
    memory->index = (uint32_t)index;
    memory->writable = true;
    memory->size = real->size;
    if (mode == 0)
    {
        // The handle in real was opened for appending, so the old contents are read through a
        // second one. Passing false leaves the position at the end, where appended bytes belong.
        File* reader = wrapped->OpenFile(index, native, 1);
        bool complete =
            reader != nullptr && memory->LoadFromFile(reader, false) && memory->GetSize() >= real->size;
        if (reader != nullptr)
        {
            wrapped->CloseFile(reader);
        }
        // Unmount rewrites the whole file from the buffer, so a partial copy would cost the file
        // on disk its missing bytes.
        if (!complete)
        {
            delete memory;
            wrapped->CloseFile(real);
            return nullptr;
        }
    }
    else
    {
        // The file on disk keeps its contents until the batch is committed.
        real->Abandon();
    }
    memory->size = real->size;
    // The key is the same address the caller receives as its handle, which lets CloseFile find the
    // buffer again.
    buffered.emplace(memory, Buffered{memory, native, true});
    wrapped->CloseFile(real);
    return memory;
}

bool MountSystem::CloseFile(File* file)
{
    // Looked up by address first: a buffered file is never handed to the wrapped system.
    auto found = buffered.find(file);
    if (found != buffered.end())
    {
        // The bytes still have to reach the disk, so closing only clears the mark and Unmount
        // frees the buffer.
        found->second.open = false;
        return true;
    }
    for (size_t i = 0; i < detached.size(); ++i)
    {
        if ((File*)detached[i] == file)
        {
            delete detached[i];
            detached.erase(detached.begin() + (long)i);
            return true;
        }
    }
    wrapped->CloseFile(file);
    --handedThrough;
    return true;
}

void MountSystem::Unmount()
{
    for (auto& item : buffered)
    {
        MemoryFile* memory = item.second.file;
        // Mode 2 replaces the whole file even for appended data, since such a buffer already
        // begins with the old contents.
        File* real = wrapped->OpenFile((int)memory->index, item.second.path, 2);
        bool written = real != nullptr;
        if (real != nullptr)
        {
            if (memory->GetSize() > 0)
            {
                written = real->Write(memory->GetData(), memory->GetSize()) == memory->GetSize();
            }
            // The close stands left of && so that it also runs after a failed write.
            written = wrapped->CloseFile(real) && written;
        }
        // A save that never reaches the disk must not pass unnoticed.
        if (!written)
        {
            CV_Core_Report(CV_LOG_ERROR,
                           "File System: cannot write saved file '%s'; its new contents are lost.",
                           item.second.path.CStr());
        }
        // A handle the caller still holds stays valid until it is closed.
        if (item.second.open)
        {
            detached.push_back(memory);
        }
        else
        {
            delete memory;
        }
    }
    // This drops only the map's entries; each buffer was freed or moved to detached in the loop.
    buffered.clear();
    mounted = false;
}

bool MountSystem::CreateDirectory(int index, const String& native)
{
    return mounted && wrapped->CreateDirectory(index, native);
}

bool MountSystem::CreateRootDirectory(int index)
{
    return mounted && wrapped->CreateRootDirectory(index);
}

bool MountSystem::DeleteDirectory(int index, const String& native, bool with_files)
{
    return mounted && wrapped->DeleteDirectory(index, native, with_files);
}

bool MountSystem::DeleteFile(int index, const String& native)
{
    return mounted && wrapped->DeleteFile(index, native);
}

bool MountSystem::FileExists(int index, const String& native)
{
    return mounted && wrapped->FileExists(index, native);
}

void MountSystem::FindFiles(int index, const String& directory, const String& native_directory,
                            const StringArray& patterns, bool recursive, StringArray& results)
{
    if (mounted)
    {
        wrapped->FindFiles(index, directory, native_directory, patterns, recursive, results);
    }
}

bool MountSystem::GetFileInfo(int index, const String& native, cv_file_info_t* info)
{
    return mounted && wrapped->GetFileInfo(index, native, info);
}

} // namespace CVFileSystem
