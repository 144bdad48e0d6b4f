// The data manager: named databases of arrays of nodes of key/value texts, loaded from XML or CSV files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "cv/Array.h"
#include "cv/TextBuffer.h"

class XMLReader;
class DMArray;
class DMDatabase;

// The engine and the framework each keep a manager; they differ in a few reader and writer details.
enum DMVariant
{
    DM_VARIANT_ENGINE = 0,
    DM_VARIANT_FRAMEWORK = 1,
};

// DMDatabase::SaveToFile flags.
enum
{
    DM_SAVE_SCRAMBLED = 1,
};

// h = h * 37 + byte over the unsigned bytes, wrapping; 0 for null.
uint32_t DM_Hash(const char* text);

// One key/value pair; owned and freed by the node or array that holds it.
struct DMValue
{
    char* key;
    uint32_t keyHash;
    char* value;
};

class DMNode
{
  public:
    explicit DMNode(DMArray* owner = nullptr);
    ~DMNode();
    DMNode(const DMNode&) = delete;
    DMNode& operator=(const DMNode&) = delete;

    const char* GetId() const { return id; }
    uint32_t GetIdHash() const { return idHash; }
    DMArray* GetOwner() const { return owner; }

    const char* GetValue(const char* key) const;
    void SetValue(const char* key, const char* value);
    void SetValueFormatted(const char* key, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool RemoveValue(const char* key);

    int GetNumberOfValues() const { return values.count; }
    const char* GetValueByIndex(int index) const;
    const char* GetValueKeyByIndex(int index) const;

    // Appends a pair without looking for an existing key (loaders keep repeated attributes); the key "id"
    // also sets the node's id unless takeId is false (table rows have no id).
    void AppendValue(const char* key, const char* value, bool takeId = true);

    // A node a database's loader made lives in the database's store, which delete leaves alone.
    void operator delete(DMNode* node, std::destroying_delete_t);

    Array<DMValue> values;

  private:
    friend class DMArray;
    friend class DMDatabase;
    // AppendValue for each pair into `slots` (count + 1 of them), their texts copied into `block` (of the
    // size the pairs need); the node frees neither.
    void AppendValuesIn(DMValue* slots, char* block, size_t size, const char* const* keys,
                        const char* const* texts, int count);
    // Frees a text unless it lives in the node's text block.
    void FreeText(char* text) const;
    // Moves the values out of the store's slots before they would grow out of them.
    void LeaveFullSlots();
    void AppendPair(const char* key, const char* value);

    char* id = nullptr;
    uint32_t idHash = 0;
    DMArray* owner = nullptr;
    char* texts = nullptr;
    size_t textsSize = 0;
    DMValue* slots = nullptr;
    bool inStore = false;
};

class DMArray
{
  public:
    explicit DMArray(DMDatabase* owner = nullptr, const char* id = nullptr);
    ~DMArray();
    DMArray(const DMArray&) = delete;
    DMArray& operator=(const DMArray&) = delete;

    const char* GetId() const { return id; }
    DMDatabase* GetOwner() const { return owner; }

    DMNode* GetNode(const char* id) const;
    DMNode* GetNodeByIndex(int index) const;
    int GetNumberOfNodes() const { return nodes.count; }
    int GetNodeCount() const { return nodes.count; }
    int GetNodeIndex(const char* id) const;
    const char* GetNodeValue(const char* nodeId, const char* key) const;
    const char* GetNodeValueByIndex(int index, const char* key) const;
    void SetNodeValue(const char* nodeId, const char* key, const char* value);
    void SetNodeValueFormatted(const char* nodeId, const char* key, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    DMNode* GetOrCreateNode(const char* id);
    // Appends a node without id and without values.
    DMNode* AddNode();
    bool RemoveNode(const char* id);
    bool RemoveNodeByIndex(int index);

    void SetValue(const char* key, const char* value);
    const char* GetValue(const char* key) const;
    int GetNumberOfValues() const { return values.count; }
    const char* GetValueByIndex(int index) const;
    const char* GetValueKeyByIndex(int index) const;

    const char* GetDatabaseName() const;

    Array<DMValue> values;
    Array<DMNode*> nodes;

  private:
    friend class DMDatabase;
    char* id = nullptr;
    DMDatabase* owner = nullptr;
};

class DMDatabase
{
  public:
    explicit DMDatabase(DMVariant variant = DM_VARIANT_FRAMEWORK);
    ~DMDatabase();
    DMDatabase(const DMDatabase&) = delete;
    DMDatabase& operator=(const DMDatabase&) = delete;

    const char* GetName() const { return name; }
    uint32_t GetNameHash() const { return nameHash; }
    // Copies the name ("" for null) and recomputes the hash.
    void SetName(const char* name);
    DMVariant GetVariant() const { return variant; }

    int GetNumberOfArrays() const { return arrays.count; }
    DMArray* GetArrayByIndex(int index) const;
    DMArray* GetArray(const char* id) const;
    DMArray* CreateArray(const char* id);
    bool RemoveArray(const char* id);
    void RemoveAllArrays();
    int GetArrayNumberOfNodes(const char* arrayId) const;
    const char* GetArrayNodeValueByIndex(const char* arrayId, int index, const char* key) const;
    DMNode* GetNode(const char* arrayId, const char* nodeId) const;
    const char* GetValue(const char* arrayId, const char* nodeId, const char* key) const;
    void SetValue(const char* arrayId, const char* nodeId, const char* key, const char* value);
    void SetValueFormatted(const char* arrayId, const char* nodeId, const char* key, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

    // Loading by extension: .csv, .xml or .dat; loaded arrays are appended.
    bool Load(const char* path);
    bool LoadXMLFile(const char* path);
    bool LoadXMLFileWithRetry(const char* path);
    bool LoadFromMemory(const void* data, uint64_t size);
    bool LoadCSV(const char* path);
    bool LoadCSVFromMemory(const void* data, uint64_t size);
    bool ParseXML(XMLReader& reader);
    void Reload();

    // The XML text of the database; the caller owns the buffer.
    TextBuffer* SaveToMemory() const;
    bool Save(const char* path, int flags = 0);
    // True only when the whole text reached the file, which then replaces the old one at once.
    bool SaveToFile(const char* path, int flags = 0);
    // Writes the database to `path` as the text of the file `layoutFrom` (the one it was read from) with only
    // what differs changed in place: values in their tags, nodes taken out with their lines, new nodes after
    // an array's last node in its indentation, new arrays before the end of the root. Every other byte stays,
    // so the file keeps its own layout and spelling. Written whole, laid out anew, when `layoutFrom` cannot be
    // read or is not a plain database file (node texts, comments inside tags).
    bool SaveKeepingLayout(const char* path, const char* layoutFrom);

    int attributeLineLimit = 5;
    Array<DMArray*> arrays;

  private:
    friend class DataManager;
    // The loader's nodes and their texts, a few allocations for a whole file: they go when all arrays go.
    DMNode* AddStoredNode(DMArray* array, const char* const* keys, const char* const* texts, int count);
    void* TakeFromStore(size_t size);
    void FreeStore();

    char* name = nullptr;
    uint32_t nameHash = 0;
    DMVariant variant;
    Array<char*> storeChunks;
    char* storeNext = nullptr;
    size_t storeLeft = 0;
    // Set while the manager's GetDatabase loads it; other threads wait before they see it.
    bool loading = false;
    uint64_t loaderThread = 0;
};

class DataManager
{
  public:
    explicit DataManager(DMVariant variant = DM_VARIANT_FRAMEWORK);
    ~DataManager();
    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

    // The engine's instance (engine files) and the framework's (everything the game loads).
    static DataManager* GetEngineInstance();
    static DataManager* GetFrameworkInstance();

    DMVariant GetVariant() const { return variant; }

    DMDatabase* GetDatabase(const char* name);
    DMDatabase* CreateDatabase(const char* name);
    void ReleaseDatabaseByName(const char* name);
    void ReleaseDatabase(DMDatabase* database);
    DMArray* GetArray(const char* name, const char* arrayId);
    int GetArrayNumberOfNodes(const char* name, const char* arrayId);
    const char* GetValue(const char* name, const char* arrayId, const char* nodeId, const char* key);
    const char* GetArrayNodeValueByIndex(const char* name, const char* arrayId, int index, const char* key);
    void ReloadAll();
    // Releases every database (program exit, tests).
    void ReleaseAll();

    int GetNumberOfDatabases() const { return databases.count; }
    // A copy of the list of loaded databases, in load order, taken under the manager's lock.
    void CopyDatabaseList(Array<DMDatabase*>* out) const;

  private:
    DMDatabase* FindLocked(const char* name, uint32_t hash) const;
    void WaitUntilLoaded(DMDatabase* database);

    DMVariant variant;
    Array<DMDatabase*> databases;
};

// The file layer's image-package manifest loader: the manifest database of the engine's data manager and its
// first array, when it has one.
bool CVI_Data_LoadManifest(const char* path, void** database, void** firstArray);
// Hands CVI_Data_LoadManifest to the file layer; the host calls it at start-up.
void CVI_Data_InstallManifestLoader();
// Makes the engine's data manager the runtime's configuration database reader, manifest loader included.
void CVI_Data_InstallConfigDatabase();
