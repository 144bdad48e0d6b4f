// The active profile as the Profile_ script functions see it. The game rules layer installs the profile
// manager's side at start-up; until then there is no profile: reads give null or 0 and writes do nothing.
#pragma once

class ScriptProfileAccess
{
  public:
    virtual ~ScriptProfileAccess() = default;
    // The value text or null.
    virtual const char* GetValue(const char*, const char*, const char*) { return nullptr; }
    // The value of the key in the node at that position of the array, or null.
    virtual const char* GetValueByNodeIndex(const char*, int, const char*) { return nullptr; }
    // Creates what is missing; marks the profile changed when the stored text differs.
    virtual void SetValue(const char*, const char*, const char*, const char*) {}
    virtual int GetNumberOfNodesInArray(const char*) { return 0; }
    virtual int GetNumberOfValuesInArrayNode(const char*, const char*) { return 0; }
};

ScriptProfileAccess* Scripting_GetProfileAccess();
// Null restores the default (no profile).
void Scripting_SetProfileAccess(ScriptProfileAccess* access);
