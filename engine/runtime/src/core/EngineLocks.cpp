// The engine's thirteen named locks, taken by index.
#include "cv/Core.h"
#include "cv/Threading.h"

namespace
{
// The position is the lock's index. The last two share a name, so a name does not always tell
// which lock is meant.
const char* const kEngineLockNames[CV_ENGINE_LOCK_COUNT] = {
    "PRINT",      "GET_MUTEX",      "CREATE_DIR", "GET_PATH",      "GET_BITMAP", "GET_SOUND", "GET_FONT",
    "GET_SHADER", "RESOURCE_QUEUE", "CORE_IMP",   "CORE_VARIABLE", "UNKNOWN",    "UNKNOWN",
};

cv_mutex_t* s_engineLocks[CV_ENGINE_LOCK_COUNT];

// Null for an index out of range or a lock not created; locking and unlocking then do nothing.
cv_mutex_t* LockAt(int index)
{
    if (index < 0 || index >= CV_ENGINE_LOCK_COUNT)
    {
        return nullptr;
    }
    return s_engineLocks[index];
}
} // namespace

void CVI_CreateEngineMutexes()
{
    for (int i = 0; i < CV_ENGINE_LOCK_COUNT; ++i)
    {
        // A filled slot is kept, so a repeated call neither replaces nor leaks a mutex.
        if (s_engineLocks[i] == nullptr)
        {
            s_engineLocks[i] = CVI_CreateMutexObject(kEngineLockNames[i]);
        }
    }
}

void CVI_DestroyEngineMutexes()
{
    for (int i = 0; i < CV_ENGINE_LOCK_COUNT; ++i)
    {
        cv_mutex_t* lock = s_engineLocks[i];
        // The slot is emptied before the mutex is destroyed, so LockAt no longer hands it out.
        s_engineLocks[i] = nullptr;
        CVI_DestroyMutexObject(lock);
    }
}

void CVI_LockEngineMutex(int index)
{
    cv_mutex_t* lock = LockAt(index);
    if (lock != nullptr)
    {
        CVI_LockMutex(lock);
    }
}

void CVI_UnlockEngineMutex(int index)
{
    cv_mutex_t* lock = LockAt(index);
    if (lock != nullptr)
    {
        CVI_UnlockMutex(lock);
    }
}

const char* CVI_GetEngineMutexName(int index)
{
    return (index >= 0 && index < CV_ENGINE_LOCK_COUNT) ? kEngineLockNames[index] : nullptr;
}
