// One profile slot: a database of arrays of nodes of text attributes, read and written by array, node and
// key. Every feature of the game keeps its progress here; the profile manager owns the slots.
#pragma once

#include <cstdint>

#include "cv/String.h"

class DMDatabase;

class Profile
{
  public:
    explicit Profile(int slot);
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;
    // The database stays registered with the data manager; ReleaseDatabase gives it back.
    ~Profile() = default;

    // "user://profiles/<file name>" from the cloud store or the file; false (and no database) when the
    // result holds no arrays.
    bool Load(const char* fileName);
    // A new empty database registered under the profile's path.
    void CreateEmptyDatabase();
    // Unregisters and frees the database.
    void ReleaseDatabase();

    // The accessors do nothing and answer null, 0 or false while the profile has no database.
    const char* GetValue(const char* array, const char* node, const char* key) const;
    // Writes only a changed text; a change marks the profile dirty.
    void SetValue(const char* array, const char* node, const char* key, const char* text);
    void SetValueFormat(const char* array, const char* node, const char* key, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    void SetTag(const char* array, const char* node);
    bool IsAcknowledged(const char* array, const char* node) const;
    void SetAcknowledged(const char* array, const char* node, bool on);
    bool HasNode(const char* array, const char* node) const;
    bool RemoveNode(const char* array, const char* node);
    bool RemoveValue(const char* array, const char* node, const char* key);
    bool RemoveArray(const char* array);
    int GetNumberOfNodesInArray(const char* array) const;
    int GetNumberOfValuesInArrayNode(const char* array, const char* node) const;
    const char* GetArrayNodeValueByIndex(const char* array, int index, const char* key) const;
    const char* GetArrayNodeIdByIndex(const char* array, int index) const;
    const char* GetNodeKeyByIndex(const char* array, const char* node, int index) const;
    const char* GetNodeValueByIndex(const char* array, const char* node, int index) const;
    // STATS/<name>/int plus the amount (written only when the amount is not 0); the resulting count.
    int AddStat(const char* name, int amount);
    int GetStat(const char* name) const;
    // "$profile.<array>.<node>.<key>"; null (with a report for a malformed query) otherwise.
    const char* QueryValue(const char* query) const;

    // Writes one database the way the profile manager's switches say (threaded, cloud, scrambled).
    static void SaveDatabase(DMDatabase* database);

    DMDatabase* GetDatabase() const { return database; }
    int GetSlot() const { return slot; }
    // Tells profiles apart for the program's life: a profile made or loaded anew, even in the same slot and
    // at the same address, has another serial.
    uint32_t GetSerial() const { return serial; }
    const char* GetFileName() const { return fileName.CStr(); }
    // "user://profiles/<file name>".
    const char* GetPath() const { return path.CStr(); }
    bool IsDirty() const { return dirty; }
    void SetDirty(bool value) { dirty = value; }

    // Milliseconds played in this profile.
    int timeActive = 0;

  private:
    DMDatabase* database = nullptr;
    int slot = 0;
    uint32_t serial = 0;
    bool dirty = false;
    String fileName;
    String path;
};
