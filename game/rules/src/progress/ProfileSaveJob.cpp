// Save jobs: each runs on a short-lived "ProfileSave" thread, waits 400 ms so that a newer job for the same
// file can supersede it, and does its work under the lock "ProfileSaving".
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RulesEngine.h"
#include "cv/Array.h"
#include "cv/File.h"
#include "cv/FileSystem.h"
#include "cv/Memory.h"
#include "cv/ScrambledContainer.h"
#include "cv/String.h"
#include "rules/progress/ProfileManager.h"

namespace
{
const uint32_t kCoalesceMilliseconds = 400;

struct Job
{
    String path;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    int kind = PROFILE_JOB_WRITE;
    bool cancelled = false;
};

// A later write or delete of the same file decides what the file ends up as, whichever thread wakes first.
bool Supersedes(const Job* later, const Job* job)
{
    if (later->path != job->path)
    {
        return false;
    }
    bool laterReplaces = later->kind == PROFILE_JOB_WRITE || later->kind == PROFILE_JOB_DELETE_FILE;
    bool jobReplaces = job->kind == PROFILE_JOB_WRITE || job->kind == PROFILE_JOB_DELETE_FILE;
    return later->kind == job->kind || (laterReplaces && jobReplaces);
}

// Guarded by the lock "ProfileSaving".
Array<Job*> s_queue;
int s_running = 0;
bool s_folderMade = false;

void Lock()
{
    cv_api_t* api = RulesApi();
    api->threading->LockMutex(ProfileManager::Get().GetSavingLock());
}

void Unlock()
{
    cv_api_t* api = RulesApi();
    api->threading->UnlockMutex(ProfileManager::Get().GetSavingLock());
}

bool IsCloudAvailable(cv_api_t* api)
{
    return api->cloud != nullptr && api->cloud->IsAvailable != nullptr && api->cloud->IsAvailable();
}

// The bytes reach the file whole or not at all: the file system writes a sibling and renames it over the
// file when it is closed, and an incomplete write is abandoned so that the previous file stays.
bool WriteWholeFile(cv_api_t* api, const char* path, const void* data, uint32_t size)
{
    cv_file_t* file = api->file->OpenFile(path, "w");
    if (file == nullptr)
    {
        return false;
    }
    uint64_t written = size > 0 ? api->file->WriteFile(data, size, file) : 0;
    bool complete = written == size;
    if (!complete && file->file != nullptr)
    {
        file->file->Abandon();
    }
    api->file->CloseFile(file);
    if (!complete)
    {
        return false;
    }
    // The file sub-table answers no file information for user:// paths, so the written file is measured by
    // reading it back.
    cv_file_t* check = api->file->OpenFile(path, "rb");
    if (check == nullptr)
    {
        return false;
    }
    api->file->SeekFile(check, 0, SEEK_END);
    uint64_t length = api->file->GetFilePosition(check);
    api->file->CloseFile(check);
    return length == size;
}

void Write(cv_api_t* api, Job* job)
{
    const ProfileSwitches& switches = ProfileManager::Get().GetSwitches();
    if (!s_folderMade)
    {
        s_folderMade = api->file->CreateDirectory("user://profiles");
    }
    uint32_t start = api->GetTime();
    const uint8_t* bytes = job->data;
    uint32_t size = job->size;
    uint8_t* scrambled = nullptr;
    if (switches.scramble)
    {
        scrambled = size <= 0xFFFFFFFFu - kScrambleHeaderSize ? ScrambleContainer(job->data, size) : nullptr;
        if (scrambled == nullptr)
        {
            // Nothing rather than an unscrambled or partial file.
            RulesLog(CV_LOG_ERROR, "Not enough memory to save '%s'; the previous file is kept.",
                     job->path.CStr());
            return;
        }
        bytes = scrambled;
        size += kScrambleHeaderSize;
    }
    if (switches.useCloud)
    {
        if (IsCloudAvailable(api) && api->cloud->WriteData != nullptr)
        {
            api->cloud->WriteData(job->path.CStr(), bytes, size);
        }
    }
    // The folder may have gone since it was made; it is made again once before the write gives up.
    else if (!WriteWholeFile(api, job->path.CStr(), bytes, size) &&
             !(api->file->CreateDirectory("user://profiles") &&
               WriteWholeFile(api, job->path.CStr(), bytes, size)))
    {
        RulesLog(CV_LOG_WARNING, "Saving '%s' failed; the previous file is kept.", job->path.CStr());
    }
    free(scrambled);
    RulesDeveloperPrint("DB %s saving thread completed in %d msecs", job->path.CStr(),
                        (int)(api->GetTime() - start));
}

void Work(Job* job)
{
    cv_api_t* api = RulesApi();
    switch (job->kind)
    {
    case PROFILE_JOB_WRITE:
        Write(api, job);
        break;
    case PROFILE_JOB_DELETE_FILE:
        api->file->DeleteFile(job->path.CStr());
        // A profile deleted from the cloud store must not come back at the next load.
        if (ProfileManager::Get().GetSwitches().useCloud && IsCloudAvailable(api) &&
            api->cloud->RemoveData != nullptr)
        {
            api->cloud->RemoveData(job->path.CStr());
        }
        break;
    default:
        s_folderMade = api->file->CreateDirectory(job->path.CStr());
        break;
    }
}

void Finish(Job* job)
{
    Lock();
    int at = s_queue.IndexOf(job);
    bool superseded = job->cancelled;
    for (int i = s_queue.Count() - 1; i > at && at >= 0 && !superseded; --i)
    {
        if (Supersedes(s_queue[i], job))
        {
            superseded = true;
            break;
        }
    }
    if (!superseded)
    {
        Work(job);
    }
    // Older jobs for the file whose threads wake later must not undo this one.
    for (int i = 0; i < at; ++i)
    {
        if (Supersedes(job, s_queue[i]))
        {
            s_queue[i]->cancelled = true;
        }
    }
    if (at >= 0)
    {
        s_queue.RemoveAt(at);
    }
    free(job->data);
    delete job;
    --s_running;
    Unlock();
}

void JobThread(void* argument)
{
    RulesApi()->threading->SleepMilliseconds(kCoalesceMilliseconds);
    Finish(static_cast<Job*>(argument));
}

void Start(int kind, const char* path, uint8_t* data, uint32_t size)
{
    Job* job = new Job;
    job->kind = kind;
    job->path.Assign(path);
    job->data = data;
    job->size = size;
    // Counted and queued before the thread exists, so that a wait for the jobs or a newer job for the same
    // file always sees it, in the order the saves were asked for.
    Lock();
    s_queue.shrinkOnRemove = true;
    s_queue.Add(job);
    ++s_running;
    Unlock();
    cv_api_t* api = RulesApi();
    if (api->threading->CreateThread("ProfileSave", JobThread, job, 0) == 0)
    {
        // Without a thread the work is done here, rather than lost.
        Finish(job);
    }
}
} // namespace

namespace ProfileSaveJob
{
void QueueMakeDirectory(const char* path)
{
    Start(PROFILE_JOB_MAKE_DIRECTORY, path, nullptr, 0);
}

void QueueDeleteFile(const char* path)
{
    Start(PROFILE_JOB_DELETE_FILE, path, nullptr, 0);
}

void QueueWrite(const char* path, uint8_t* data, uint32_t size)
{
    Start(PROFILE_JOB_WRITE, path, data, size);
}

void CancelPendingDeletes(const char* path)
{
    Lock();
    for (Job* job : s_queue)
    {
        if (job->kind == PROFILE_JOB_DELETE_FILE && job->path == path)
        {
            job->cancelled = true;
        }
    }
    Unlock();
}

int GetRunningCount()
{
    Lock();
    int running = s_running;
    Unlock();
    return running;
}

void ForgetFolder()
{
    Lock();
    s_folderMade = false;
    Unlock();
}
} // namespace ProfileSaveJob
