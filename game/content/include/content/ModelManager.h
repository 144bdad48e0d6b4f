// The registry of models by file path, shared with reference counts. Records live until FreeAllModels, so a
// pointer a user keeps stays valid while the model's data come and go.
#pragma once

#include "cv/Array.h"
#include "content/Model.h"

struct cv_mutex_t;

class ModelManager
{
  public:
    static ModelManager* GetInstance();

    Model* GetModel(const char* path);
    Model* AcquireModel(Model* model);
    void ReleaseModel(Model* model);
    Model* FindOrCreateModel(const char* path);
    void ReloadModel(Model* model);
    void FreeAllModels();

    int GetNumberOfModels() const { return models.Count(); }
    Model* GetModelByIndex(int index) const { return models[index]; }

  private:
    cv_mutex_t* Lock();
    Model* Find(const char* path) const;
    Array<Model*> models;
};
