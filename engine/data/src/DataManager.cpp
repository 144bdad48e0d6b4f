// Data manager: the registry of databases and the database, array and node operations.
#include "cv/DataManager.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "DataIO.h"
#include "cv/DataLog.h"
#include "cv/File.h"
#include "cv/ProgramConfig.h"

namespace
{
void FreeValues(Array<DMValue>& values)
{
    for (DMValue& v : values)
    {
        free(v.key);
        free(v.value);
    }
    values.Free();
}

// First value whose key matches; the hash is compared before the text.
int FindValueByHash(const Array<DMValue>& values, const char* key)
{
    if (key == nullptr)
    {
        return -1;
    }
    uint32_t hash = DM_Hash(key);
    for (int i = 0; i < values.count; ++i)
    {
        const DMValue& v = values[i];
        if (v.keyHash == hash && v.key != nullptr && strcmp(v.key, key) == 0)
        {
            return i;
        }
    }
    return -1;
}

int FindValueByText(const Array<DMValue>& values, const char* key)
{
    if (key == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < values.count; ++i)
    {
        if (values[i].key != nullptr && strcmp(values[i].key, key) == 0)
        {
            return i;
        }
    }
    return -1;
}

void Append(Array<DMValue>& values, const char* key, const char* value)
{
    DMValue v;
    v.key = DataCopyText(key);
    v.keyHash = DM_Hash(v.key);
    v.value = DataCopyText(value);
    values.Add(v);
}

uint64_t CurrentThreadKey()
{
    return (uint64_t)std::hash<std::thread::id>{}(std::this_thread::get_id());
}

// Completion of loads that other threads wait for.
std::mutex s_loadMutex;
std::condition_variable s_loadDone;
} // namespace

uint32_t DM_Hash(const char* text)
{
    uint32_t h = 0;
    if (text == nullptr)
    {
        return 0;
    }
    for (const unsigned char* p = (const unsigned char*)text; *p != 0; ++p)
    {
        h = h * 37u + *p;
    }
    return h;
}

// ---------------------------------------------------------------------------------------------------------
// DMNode

DMNode::DMNode(DMArray* owner) : owner(owner) {}

DMNode::~DMNode()
{
    for (DMValue& v : values)
    {
        FreeText(v.key);
        FreeText(v.value);
    }
    if (values.data == slots)
    {
        values.data = nullptr;
        values.count = 0;
        values.capacity = 0;
    }
    values.Free();
    FreeText(id);
}

void DMNode::LeaveFullSlots()
{
    if (slots == nullptr || values.data != slots || values.count < values.capacity)
    {
        return;
    }
    DMValue* stored = values.data;
    int count = values.count;
    values.data = nullptr;
    values.count = 0;
    values.capacity = 0;
    values.SetCapacity(count * 2);
    for (int i = 0; i < count; ++i)
    {
        values.Add(stored[i]);
    }
}

void DMNode::AppendPair(const char* key, const char* value)
{
    LeaveFullSlots();
    Append(values, key, value);
}

void DMNode::operator delete(DMNode* node, std::destroying_delete_t)
{
    bool stored = node->inStore;
    node->~DMNode();
    if (!stored)
    {
        ::operator delete(node);
    }
}

void DMNode::FreeText(char* text) const
{
    uintptr_t at = (uintptr_t)text;
    uintptr_t start = (uintptr_t)texts;
    if (at < start || at >= start + textsSize)
    {
        free(text);
    }
}

const char* DMNode::GetValue(const char* key) const
{
    int index = FindValueByHash(values, key);
    return index >= 0 ? values[index].value : nullptr;
}

void DMNode::SetValue(const char* key, const char* value)
{
    if (key == nullptr)
    {
        return;
    }
    if (strcmp(key, "id") == 0)
    {
        FreeText(id);
        id = DataCopyText(value);
        idHash = DM_Hash(id);
    }
    int index = FindValueByHash(values, key);
    if (index >= 0)
    {
        if (value != nullptr)
        {
            char* copy = DataCopyText(value);
            FreeText(values[index].value);
            values[index].value = copy;
        }
        return;
    }
    AppendPair(key, value);
}

void DMNode::SetValueFormatted(const char* key, const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    SetValue(key, text);
}

bool DMNode::RemoveValue(const char* key)
{
    int index = FindValueByHash(values, key);
    if (index < 0)
    {
        return false;
    }
    FreeText(values[index].key);
    FreeText(values[index].value);
    values.RemoveAt(index);
    return true;
}

const char* DMNode::GetValueByIndex(int index) const
{
    return index >= 0 && index < values.count ? values[index].value : nullptr;
}

const char* DMNode::GetValueKeyByIndex(int index) const
{
    return index >= 0 && index < values.count ? values[index].key : nullptr;
}

void DMNode::AppendValue(const char* key, const char* value, bool takeId)
{
    if (key == nullptr)
    {
        return;
    }
    if (takeId && strcmp(key, "id") == 0)
    {
        FreeText(id);
        id = DataCopyText(value);
        idHash = DM_Hash(id);
    }
    AppendPair(key, value);
}

void DMNode::AppendValuesIn(DMValue* slots, char* block, size_t size, const char* const* keys,
                            const char* const* values, int count)
{
    texts = block;
    textsSize = size;
    if (this->values.data == nullptr)
    {
        this->slots = slots;
        this->values.data = slots;
        this->values.capacity = count + 1;
    }
    else
    {
        this->values.SetCapacity(this->values.count + count + 1);
    }
    char* out = block;
    for (int i = 0; i < count; ++i)
    {
        if (keys[i] == nullptr)
        {
            continue;
        }
        DMValue v;
        v.key = out;
        uint32_t hash = 0;
        for (const unsigned char* c = (const unsigned char*)keys[i];; ++c)
        {
            *out++ = (char)*c;
            if (*c == 0)
            {
                break;
            }
            hash = hash * 37u + *c;
        }
        v.keyHash = hash;
        v.value = nullptr;
        if (values[i] != nullptr)
        {
            size_t length = strlen(values[i]);
            memcpy(out, values[i], length + 1);
            v.value = out;
            out += length + 1;
        }
        if (strcmp(v.key, "id") == 0)
        {
            FreeText(id);
            id = v.value;
            idHash = DM_Hash(id);
        }
        this->values.Add(v);
    }
}

// ---------------------------------------------------------------------------------------------------------
// DMArray

DMArray::DMArray(DMDatabase* owner, const char* id) : id(DataCopyText(id)), owner(owner) {}

DMArray::~DMArray()
{
    for (DMNode* node : nodes)
    {
        delete node;
    }
    nodes.Free();
    FreeValues(values);
    free(id);
}

DMNode* DMArray::GetNode(const char* nodeId) const
{
    int index = GetNodeIndex(nodeId);
    return index >= 0 ? nodes[index] : nullptr;
}

DMNode* DMArray::GetNodeByIndex(int index) const
{
    return index >= 0 && index < nodes.count ? nodes[index] : nullptr;
}

int DMArray::GetNodeIndex(const char* nodeId) const
{
    if (nodeId == nullptr)
    {
        return -1;
    }
    uint32_t hash = DM_Hash(nodeId);
    for (int i = 0; i < nodes.count; ++i)
    {
        const DMNode* node = nodes[i];
        if (node->idHash == hash && node->id != nullptr && strcmp(node->id, nodeId) == 0)
        {
            return i;
        }
    }
    return -1;
}

const char* DMArray::GetNodeValue(const char* nodeId, const char* key) const
{
    if (nodeId == nullptr || key == nullptr)
    {
        return nullptr;
    }
    DMNode* node = GetNode(nodeId);
    return node != nullptr ? node->GetValue(key) : nullptr;
}

const char* DMArray::GetNodeValueByIndex(int index, const char* key) const
{
    DMNode* node = GetNodeByIndex(index);
    return node != nullptr ? node->GetValue(key) : nullptr;
}

void DMArray::SetNodeValue(const char* nodeId, const char* key, const char* value)
{
    if (nodeId == nullptr)
    {
        return;
    }
    GetOrCreateNode(nodeId)->SetValue(key, value);
}

void DMArray::SetNodeValueFormatted(const char* nodeId, const char* key, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    SetNodeValue(nodeId, key, text);
}

DMNode* DMArray::GetOrCreateNode(const char* nodeId)
{
    DMNode* node = GetNode(nodeId);
    if (node != nullptr)
    {
        return node;
    }
    node = new DMNode(this);
    if (nodeId != nullptr)
    {
        node->SetValue("id", nodeId);
    }
    nodes.Add(node);
    return node;
}

DMNode* DMArray::AddNode()
{
    DMNode* node = new DMNode(this);
    nodes.Add(node);
    return node;
}

bool DMArray::RemoveNode(const char* nodeId)
{
    int index = GetNodeIndex(nodeId);
    return index >= 0 && RemoveNodeByIndex(index);
}

bool DMArray::RemoveNodeByIndex(int index)
{
    if (index < 0 || index >= nodes.count)
    {
        return false;
    }
    DMNode* node = nodes[index];
    nodes.RemoveAt(index);
    delete node;
    return true;
}

void DMArray::SetValue(const char* key, const char* value)
{
    if (key == nullptr)
    {
        return;
    }
    if (strcmp(key, "id") == 0)
    {
        free(id);
        id = DataCopyText(value);
        return;
    }
    int index = FindValueByText(values, key);
    if (index >= 0)
    {
        if (value != nullptr)
        {
            char* copy = DataCopyText(value);
            free(values[index].value);
            values[index].value = copy;
        }
        return;
    }
    Append(values, key, value);
}

const char* DMArray::GetValue(const char* key) const
{
    int index = FindValueByText(values, key);
    return index >= 0 ? values[index].value : nullptr;
}

const char* DMArray::GetValueByIndex(int index) const
{
    return index >= 0 && index < values.count ? values[index].value : nullptr;
}

const char* DMArray::GetValueKeyByIndex(int index) const
{
    return index >= 0 && index < values.count ? values[index].key : nullptr;
}

const char* DMArray::GetDatabaseName() const
{
    if (owner == nullptr)
    {
        return "(no db)";
    }
    const char* name = owner->GetName();
    return name != nullptr && name[0] != 0 ? name : "(unnamed db)";
}

// ---------------------------------------------------------------------------------------------------------
// DMDatabase

DMDatabase::DMDatabase(DMVariant variant) : variant(variant) {}

DMDatabase::~DMDatabase()
{
    RemoveAllArrays();
    free(name);
}

void DMDatabase::SetName(const char* newName)
{
    const char* text = newName != nullptr ? newName : "";
    if (name != nullptr && strcmp(name, text) == 0)
    {
        return;
    }
    free(name);
    name = DataCopyText(text);
    nameHash = DM_Hash(name);
}

void DMDatabase::RemoveAllArrays()
{
    for (DMArray* array : arrays)
    {
        delete array;
    }
    arrays.Free();
    FreeStore();
}

void* DMDatabase::TakeFromStore(size_t size)
{
    const size_t kAlign = alignof(std::max_align_t);
    size = (size + kAlign - 1) & ~(kAlign - 1);
    if (size > storeLeft)
    {
        // Removed nodes leave their space behind until every array goes; chunks are big enough that a file's
        // nodes take a few of them.
        const size_t kChunk = 256 * 1024;
        size_t chunkSize = size > kChunk ? size : kChunk;
        char* chunk = (char*)malloc(chunkSize);
        if (chunk == nullptr)
        {
            return nullptr;
        }
        storeChunks.Add(chunk);
        storeNext = chunk;
        storeLeft = chunkSize;
    }
    void* block = storeNext;
    storeNext += size;
    storeLeft -= size;
    return block;
}

void DMDatabase::FreeStore()
{
    for (char* chunk : storeChunks)
    {
        free(chunk);
    }
    storeChunks.Free();
    storeNext = nullptr;
    storeLeft = 0;
}

DMNode* DMDatabase::AddStoredNode(DMArray* array, const char* const* keys, const char* const* texts,
                                  int count)
{
    size_t size = 0;
    for (int i = 0; i < count; ++i)
    {
        if (keys[i] != nullptr)
        {
            size += strlen(keys[i]) + 1 + (texts[i] != nullptr ? strlen(texts[i]) + 1 : 0);
        }
    }
    const size_t slotsSize = sizeof(DMValue) * (size_t)(count + 1);
    char* block = (char*)TakeFromStore(sizeof(DMNode) + slotsSize + size);
    if (block == nullptr)
    {
        DMNode* node = array->AddNode();
        for (int i = 0; i < count; ++i)
        {
            node->AppendValue(keys[i], texts[i]);
        }
        return node;
    }
    DMNode* node = new (block) DMNode(array);
    node->inStore = true;
    node->AppendValuesIn((DMValue*)(block + sizeof(DMNode)), block + sizeof(DMNode) + slotsSize, size, keys,
                         texts, count);
    array->nodes.Add(node);
    return node;
}

DMArray* DMDatabase::GetArrayByIndex(int index) const
{
    return index >= 0 && index < arrays.count ? arrays[index] : nullptr;
}

DMArray* DMDatabase::GetArray(const char* arrayId) const
{
    for (DMArray* array : arrays)
    {
        if (arrayId == nullptr ? array->id == nullptr
                               : (array->id != nullptr && strcmp(array->id, arrayId) == 0))
        {
            return array;
        }
    }
    return nullptr;
}

DMArray* DMDatabase::CreateArray(const char* arrayId)
{
    DMArray* array = new DMArray(this, arrayId);
    arrays.Add(array);
    return array;
}

bool DMDatabase::RemoveArray(const char* arrayId)
{
    if (arrayId == nullptr)
    {
        return false;
    }
    for (int i = 0; i < arrays.count; ++i)
    {
        if (arrays[i]->id != nullptr && strcmp(arrays[i]->id, arrayId) == 0)
        {
            DMArray* array = arrays[i];
            arrays.RemoveAt(i);
            delete array;
            return true;
        }
    }
    return false;
}

int DMDatabase::GetArrayNumberOfNodes(const char* arrayId) const
{
    DMArray* array = GetArray(arrayId);
    return array != nullptr ? array->GetNumberOfNodes() : 0;
}

const char* DMDatabase::GetArrayNodeValueByIndex(const char* arrayId, int index, const char* key) const
{
    DMArray* array = GetArray(arrayId);
    return array != nullptr ? array->GetNodeValueByIndex(index, key) : nullptr;
}

DMNode* DMDatabase::GetNode(const char* arrayId, const char* nodeId) const
{
    if (nodeId == nullptr)
    {
        return nullptr;
    }
    DMArray* array = GetArray(arrayId);
    return array != nullptr ? array->GetNode(nodeId) : nullptr;
}

const char* DMDatabase::GetValue(const char* arrayId, const char* nodeId, const char* key) const
{
    if (variant == DM_VARIANT_ENGINE && arrayId == nullptr)
    {
        return nullptr;
    }
    if (nodeId == nullptr || key == nullptr)
    {
        return nullptr;
    }
    DMArray* array = GetArray(arrayId);
    return array != nullptr ? array->GetNodeValue(nodeId, key) : nullptr;
}

void DMDatabase::SetValue(const char* arrayId, const char* nodeId, const char* key, const char* value)
{
    DMArray* array = GetArray(arrayId);
    if (array == nullptr)
    {
        array = CreateArray(arrayId);
    }
    if (nodeId == nullptr)
    {
        return;
    }
    array->GetOrCreateNode(nodeId)->SetValue(key, value);
}

void DMDatabase::SetValueFormatted(const char* arrayId, const char* nodeId, const char* key,
                                   const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    SetValue(arrayId, nodeId, key, text);
}

// ---------------------------------------------------------------------------------------------------------
// DataManager

DataManager::DataManager(DMVariant variant) : variant(variant) {}

DataManager::~DataManager()
{
    ReleaseAll();
}

DataManager* DataManager::GetEngineInstance()
{
    // Never destroyed: databases may still be read while the process exits.
    static DataManager* instance = new DataManager(DM_VARIANT_ENGINE);
    return instance;
}

DataManager* DataManager::GetFrameworkInstance()
{
    static DataManager* instance = new DataManager(DM_VARIANT_FRAMEWORK);
    return instance;
}

DMDatabase* DataManager::FindLocked(const char* name, uint32_t hash) const
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (DMDatabase* database : databases)
    {
        if (database->nameHash == hash && database->name != nullptr && strcmp(database->name, name) == 0)
        {
            return database;
        }
    }
    return nullptr;
}

void DataManager::WaitUntilLoaded(DMDatabase* database)
{
    std::unique_lock<std::mutex> lock(s_loadMutex);
    if (!database->loading || database->loaderThread == CurrentThreadKey())
    {
        return;
    }
    s_loadDone.wait(lock, [database] { return !database->loading; });
}

DMDatabase* DataManager::GetDatabase(const char* name)
{
    uint32_t hash = DM_Hash(name);
    DataLockManager();
    DMDatabase* database = FindLocked(name, hash);
    if (database != nullptr)
    {
        DataUnlockManager();
        WaitUntilLoaded(database);
        return database;
    }
    database = new DMDatabase(variant);
    database->SetName(name);
    {
        // Marked before it becomes visible, so that no other thread sees it half-loaded.
        std::lock_guard<std::mutex> lock(s_loadMutex);
        database->loading = true;
        database->loaderThread = CurrentThreadKey();
    }
    databases.Add(database);
    DataUnlockManager();

    database->Load(name);

    {
        std::lock_guard<std::mutex> lock(s_loadMutex);
        database->loading = false;
    }
    s_loadDone.notify_all();
    return database;
}

DMDatabase* DataManager::CreateDatabase(const char* name)
{
    uint32_t hash = DM_Hash(name);
    DataLockManager();
    DMDatabase* database = FindLocked(name, hash);
    if (database == nullptr)
    {
        database = new DMDatabase(variant);
        database->SetName(name);
        databases.Add(database);
    }
    DataUnlockManager();
    WaitUntilLoaded(database);
    return database;
}

void DataManager::ReleaseDatabaseByName(const char* name)
{
    uint32_t hash = DM_Hash(name);
    DataLockManager();
    DMDatabase* database = FindLocked(name, hash);
    if (database != nullptr)
    {
        databases.RemoveAt(databases.IndexOf(database));
    }
    DataUnlockManager();
    if (database != nullptr)
    {
        WaitUntilLoaded(database);
        delete database;
    }
}

void DataManager::ReleaseDatabase(DMDatabase* database)
{
    if (database == nullptr)
    {
        return;
    }
    DataLockManager();
    int index = databases.IndexOf(database);
    if (index >= 0)
    {
        databases.RemoveAt(index);
    }
    DataUnlockManager();
    if (index >= 0)
    {
        WaitUntilLoaded(database);
        delete database;
    }
}

DMArray* DataManager::GetArray(const char* name, const char* arrayId)
{
    return GetDatabase(name)->GetArray(arrayId);
}

int DataManager::GetArrayNumberOfNodes(const char* name, const char* arrayId)
{
    return GetDatabase(name)->GetArrayNumberOfNodes(arrayId);
}

const char* DataManager::GetValue(const char* name, const char* arrayId, const char* nodeId, const char* key)
{
    return GetDatabase(name)->GetValue(arrayId, nodeId, key);
}

const char* DataManager::GetArrayNodeValueByIndex(const char* name, const char* arrayId, int index,
                                                  const char* key)
{
    return GetDatabase(name)->GetArrayNodeValueByIndex(arrayId, index, key);
}

void DataManager::ReloadAll()
{
    DataLockManager();
    for (DMDatabase* database : databases)
    {
        WaitUntilLoaded(database);
        if (database->name != nullptr && database->name[0] != 0)
        {
            database->RemoveAllArrays();
            database->Load(database->name);
        }
    }
    DataUnlockManager();
}

void DataManager::ReleaseAll()
{
    DataLockManager();
    Array<DMDatabase*> released = databases;
    databases.Free();
    DataUnlockManager();
    for (DMDatabase* database : released)
    {
        WaitUntilLoaded(database);
        delete database;
    }
}

void DataManager::CopyDatabaseList(Array<DMDatabase*>* out) const
{
    if (out == nullptr)
    {
        return;
    }
    DataLockManager();
    *out = databases;
    DataUnlockManager();
}

bool CVI_Data_LoadManifest(const char* path, void** database, void** firstArray)
{
    *database = nullptr;
    *firstArray = nullptr;
    DMDatabase* manifest = DataManager::GetEngineInstance()->GetDatabase(path);
    DMArray* first = manifest->GetArrayByIndex(0);
    if (first == nullptr)
    {
        return false;
    }
    *database = manifest;
    *firstArray = first;
    return true;
}

void CVI_Data_InstallManifestLoader()
{
    CVI_SetManifestLoader(&CVI_Data_LoadManifest);
}

namespace
{
// The runtime's configuration reader over the engine's data manager (the handles are DMDatabase, DMArray,
// DMNode).
thread_local String s_lastLoadReport;

void HearLoadReport(int, const char* text, void*)
{
    if (s_lastLoadReport.IsEmpty() && text != nullptr)
    {
        s_lastLoadReport.Assign(text);
    }
}

// The configuration is read on the start-up thread, before the log is open: the loader's first report is
// kept for the reader to name.
void* DbLoad(const char* path)
{
    s_lastLoadReport.Clear();
    CVI_Data_SetThreadReportHook(&HearLoadReport, nullptr);
    void* database = DataManager::GetEngineInstance()->GetDatabase(path);
    CVI_Data_SetThreadReportHook(nullptr, nullptr);
    return database;
}
const char* DbLastLoadReport()
{
    return s_lastLoadReport.IsEmpty() ? nullptr : s_lastLoadReport.CStr();
}
int DbArrayCount(void* database)
{
    return static_cast<DMDatabase*>(database)->GetNumberOfArrays();
}
void* DbArrayByIndex(void* database, int index)
{
    return static_cast<DMDatabase*>(database)->GetArrayByIndex(index);
}
void* DbArray(void* database, const char* id)
{
    return static_cast<DMDatabase*>(database)->GetArray(id);
}
const char* DbArrayId(void* array)
{
    return static_cast<DMArray*>(array)->GetId();
}
int DbNodeCount(void* array)
{
    return static_cast<DMArray*>(array)->GetNumberOfNodes();
}
void* DbNodeByIndex(void* array, int index)
{
    return static_cast<DMArray*>(array)->GetNodeByIndex(index);
}
void* DbNode(void* array, const char* id)
{
    return static_cast<DMArray*>(array)->GetNode(id);
}
const char* DbNodeId(void* node)
{
    return node != nullptr ? static_cast<DMNode*>(node)->GetId() : nullptr;
}
int DbValueCount(void* node)
{
    return static_cast<DMNode*>(node)->GetNumberOfValues();
}
const char* DbValueKey(void* node, int index)
{
    return static_cast<DMNode*>(node)->GetValueKeyByIndex(index);
}
const char* DbValueByIndex(void* node, int index)
{
    return static_cast<DMNode*>(node)->GetValueByIndex(index);
}
const char* DbValue(void* node, const char* key)
{
    return static_cast<DMNode*>(node)->GetValue(key);
}
} // namespace

void CVI_Data_InstallConfigDatabase()
{
    static const cv_config_database_api_t api = {
        DbLoad, DbArrayCount, DbArrayByIndex, DbArray,    DbArrayId,      DbNodeCount, DbNodeByIndex,
        DbNode, DbNodeId,     DbValueCount,   DbValueKey, DbValueByIndex, DbValue,    DbLastLoadReport};
    CVI_SetConfigDatabaseApi(&api);
    CVI_Data_InstallManifestLoader();
}
