// Shared by the targets whose loaders take their database from the framework's data manager by file name:
// the input is put there under that name first, so that the loader reads it without a disk.
#pragma once

#include <cstddef>

#include "cv/DataManager.h"

// The parsed input held by the manager under the name; null (nothing held) when it does not parse.
inline DMDatabase* PutManagedDatabase(const char* name, const void* data, size_t size)
{
    DataManager* manager = DataManager::GetFrameworkInstance();
    DMDatabase* database = manager->CreateDatabase(name);
    if (!database->LoadFromMemory(data, size))
    {
        manager->ReleaseDatabaseByName(name);
        return nullptr;
    }
    return database;
}

// Every database the manager holds goes (also those a loader went on to read by the names in the input),
// so that the next input starts from none.
inline void ReleaseManagedDatabases()
{
    DataManager* manager = DataManager::GetFrameworkInstance();
    Array<DMDatabase*> all;
    manager->CopyDatabaseList(&all);
    for (DMDatabase* database : all)
    {
        manager->ReleaseDatabase(database);
    }
}
