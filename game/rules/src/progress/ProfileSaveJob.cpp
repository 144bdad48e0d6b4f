// Save jobs, served in the order they were asked for by one "ProfileSave" thread that runs while any are
// queued. A job waits 400 ms so that a newer job for the same file can supersede it, but a file's changes
// wait at most 2 s in all however often they are saved again; the work is done under the lock
// "ProfileSaving".
#include <chrono>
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
const int64_t kCoalesceMilliseconds = 400;
// The longest a file's first unsaved change waits, while newer saves of it keep superseding older ones.
const int64_t kLongestWaitMilliseconds = 2000;
// The serving thread looks for newer jobs at least this often while it waits.
const int64_t kPollMilliseconds = 20;

int64_t NowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Job
{
    String path;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    int kind = PROFILE_JOB_WRITE;
    bool cancelled = false;
    int64_t askedAt = 0;
    // When the oldest save of the file that this job supersedes was asked for.
    int64_t pendingSince = 0;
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
bool s_serving = false;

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

bool IsSuperseded(int at)
{
    Job* job = s_queue[at];
    if (job->cancelled)
    {
        return true;
    }
    for (int i = s_queue.Count() - 1; i > at; --i)
    {
        if (Supersedes(s_queue[i], job))
        {
            return true;
        }
    }
    return false;
}

void Drop(int at)
{
    Job* job = s_queue[at];
    s_queue.RemoveAt(at);
    free(job->data);
    delete job;
    --s_running;
}

// Serves the queue from its oldest job until it is empty; with waitForDue false (no thread could be made)
// each job is done at once. Called and returns under the lock.
void Serve(bool waitForDue)
{
    cv_api_t* api = RulesApi();
    while (s_queue.Count() > 0)
    {
        if (IsSuperseded(0))
        {
            Drop(0);
            continue;
        }
        Job* job = s_queue[0];
        int64_t due = job->askedAt + kCoalesceMilliseconds;
        if (job->pendingSince + kLongestWaitMilliseconds < due)
        {
            due = job->pendingSince + kLongestWaitMilliseconds;
        }
        int64_t now = NowMilliseconds();
        if (waitForDue && now < due)
        {
            int64_t wait = due - now < kPollMilliseconds ? due - now : kPollMilliseconds;
            Unlock();
            api->threading->SleepMilliseconds((uint32_t)wait);
            Lock();
            continue;
        }
        Work(job);
        Drop(0);
    }
}

void ServingThread(void*)
{
    Lock();
    Serve(true);
    s_serving = false;
    Unlock();
}

void Start(int kind, const char* path, uint8_t* data, uint32_t size)
{
    Job* job = new Job;
    job->kind = kind;
    job->path.Assign(path);
    job->data = data;
    job->size = size;
    job->askedAt = NowMilliseconds();
    job->pendingSince = job->askedAt;
    // Counted and queued before any thread sees it, so that a wait for the jobs or a newer job for the same
    // file always sees it, in the order the saves were asked for.
    Lock();
    for (int i = s_queue.Count() - 1; i >= 0; --i)
    {
        if (!s_queue[i]->cancelled && Supersedes(job, s_queue[i]))
        {
            job->pendingSince = s_queue[i]->pendingSince;
            break;
        }
    }
    s_queue.shrinkOnRemove = true;
    s_queue.Add(job);
    ++s_running;
    bool startThread = !s_serving;
    s_serving = true;
    Unlock();
    cv_api_t* api = RulesApi();
    if (startThread && api->threading->CreateThread("ProfileSave", ServingThread, nullptr, 0) == 0)
    {
        // Without a thread the work is done here, rather than lost.
        Lock();
        Serve(false);
        s_serving = false;
        Unlock();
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

void MakeQueuedJobsDue()
{
    Lock();
    int64_t dueNow = NowMilliseconds() - kCoalesceMilliseconds;
    for (Job* job : s_queue)
    {
        if (job->askedAt > dueNow)
        {
            job->askedAt = dueNow;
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
