// The active profile as the Profile_ script functions see it. The default is the profile manager's active
// profile (no profile: reads give null or 0 and writes do nothing); tools and tests may put their own in
// place.
#pragma once

class ScriptProfileAccess
{
  public:
    virtual ~ScriptProfileAccess() = default;
    // The value text or null.
    virtual const char* GetValue(const char* array, const char* node, const char* key);
    // The value of the key in the node at that position of the array, or null.
    virtual const char* GetValueByNodeIndex(const char* array, int index, const char* key);
    // Creates what is missing; marks the profile changed when the stored text differs.
    virtual void SetValue(const char* array, const char* node, const char* key, const char* value);
    virtual int GetNumberOfNodesInArray(const char* array);
    virtual int GetNumberOfValuesInArrayNode(const char* array, const char* node);
};

ScriptProfileAccess* Scripting_GetProfileAccess();
// Null restores the default.
void Scripting_SetProfileAccess(ScriptProfileAccess* access);
