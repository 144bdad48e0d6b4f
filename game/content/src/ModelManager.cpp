// The shared model registry. Loads and frees run under "MODELMAN" so that no thread is handed a model that
// another thread is still filling or emptying.
#include "content/ModelManager.h"

#include "ModelLog.h"
#include "cv/File.h"
#include "cv/Threading.h"

// Keeps models in a list by name and counts their users: the first GetModel or AcquireModel loads
// the content and the last ReleaseModel frees it. The entry stays in the list after that, so
// pointers held elsewhere remain valid and a later acquire loads the content again. Only
// FreeAllModels deletes entries. Methods that change the list or a count hold the mutex from Lock
// and must unlock it on each way out.
ModelManager* ModelManager::GetInstance()
{
    // Never destroyed: models still in use at exit stay reachable (nothing is released on exit).
    static ModelManager& instance = *new ModelManager();
    return &instance;
}

cv_mutex_t* ModelManager::Lock()
{
    cv_mutex_t* mutex = CV_Threading_GetMutex("MODELMAN");
    CV_Threading_LockMutex(mutex);
    return mutex;
}

// Takes no lock itself: the callers here already hold the mutex. A null path matches nothing.
Model* ModelManager::Find(const char* path) const
{
    if (path == nullptr)
    {
        return nullptr;
    }
    for (Model* model : models)
    {
        if (model->name.Equals(path))
        {
            return model;
        }
    }
    return nullptr;
}

Model* ModelManager::GetModel(const char* path)
{
    cv_mutex_t* mutex = Lock();
    Model* model = Find(path);
    if (model == nullptr)
    {
        model = new Model();
        model->name = path ? path : "";
        models.Add(model);
        // Zero makes the test below see a first user, so a new entry is loaded at once.
        model->referenceCount = 0;
    }
    if (model->referenceCount++ == 0)
    {
        model->LoadFromFile(model->name.CStr());
    }
    CV_Threading_UnlockMutex(mutex);
    return model;
}

Model* ModelManager::AcquireModel(Model* model)
{
    if (model == nullptr)
    {
        return nullptr;
    }
    cv_mutex_t* mutex = Lock();
    if (model->referenceCount++ == 0)
    {
        model->LoadFromFile(model->name.CStr());
    }
    CV_Threading_UnlockMutex(mutex);
    return model;
}

void ModelManager::ReleaseModel(Model* model)
{
    if (model == nullptr)
    {
        return;
    }
    cv_mutex_t* mutex = Lock();
    // A surplus release ends here with the count unchanged, so the content is not freed a second
    // time.
    if (model->referenceCount < 1)
    {
        CV_Threading_UnlockMutex(mutex);
        ModelReport(1, "ModelManager::ReleaseModel '%s' trying to release model with reference count %d.",
                    model->name.CStr(), model->referenceCount);
        return;
    }
    if (--model->referenceCount <= 0)
    {
        model->Free();
    }
    CV_Threading_UnlockMutex(mutex);
}

// Registers the path without loading it or taking a reference; the content still has to be
// acquired.
Model* ModelManager::FindOrCreateModel(const char* path)
{
    cv_mutex_t* mutex = Lock();
    Model* model = Find(path);
    if (model == nullptr)
    {
        model = new Model();
        model->name = path ? path : "";
        models.Add(model);
    }
    CV_Threading_UnlockMutex(mutex);
    return model;
}

void ModelManager::ReloadModel(Model* model)
{
    if (model == nullptr)
    {
        return;
    }
    cv_mutex_t* mutex = Lock();
    String path = model->name;
    // Tested before Free, so that a model whose file is gone keeps the content it has.
    if (CV_File_FileExists(path.CStr()))
    {
        model->Free();
        model->LoadFromFile(path.CStr());
    }
    CV_Threading_UnlockMutex(mutex);
}

void ModelManager::FreeAllModels()
{
    cv_mutex_t* mutex = Lock();
    for (Model* model : models)
    {
        model->Free();
        delete model;
    }
    // The entries are deleted, so the list must not keep their pointers.
    models.count = 0;
    CV_Threading_UnlockMutex(mutex);
}
