// The DM_ functions that read any database of the data manager and the Profile_ functions on the active
// profile. Arguments are read from the back; one that cannot be read gives null without a report.
#include <climits>

#include "ScriptArgs.h"
#include "ScriptSupport.h"
#include "cv/DataManager.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "scripting/ScriptProfileAccess.h"
#include "scripting/SquirrelManager.h"

namespace
{
// Native functions let scripts look up values and counts in the data manager's databases and read
// or write the active profile. A DM_ call walks from database to array to node to value, and a
// step that finds nothing ends in a null result. Profile_ calls go through a ScriptProfileAccess
// fetched on each call, either the built-in one or a replacement set from outside.
// RegisterDataFunctions hands the functions to the manager, which binds them into its VMs.
ScriptProfileAccess s_activeProfile;
ScriptProfileAccess* s_profile = nullptr;

// An index beyond 32 bits names nothing instead of wrapping onto a small one.
int ToIndex(SQInteger value)
{
    // With a 64-bit SQInteger, 4294967297 would be cast to 1; here it gives -1. The DM_ lookups by
    // index receive that -1 as it is, while Profile_GetValue tests for it first.
    return value < 0 || value > INT_MAX ? -1 : (int)value;
}

DMDatabase* ReadDatabase(HSQUIRRELVM vm, SQInteger index)
{
    const SQChar* name = nullptr;
    if (!scriptargs::String(vm, index, &name))
    {
        return nullptr;
    }
    return DataManager::GetFrameworkInstance()->GetDatabase(name);
}

// By id when the argument is a string, else by integer index. False when the argument is neither.
template <typename Result, typename ById, typename ByIndex>
bool ReadByIdOrIndex(HSQUIRRELVM vm, SQInteger index, Result* result, ById byId, ByIndex byIndex)
{
    const SQChar* id = nullptr;
    SQInteger position = 0;
    // The string test comes first: the text "3" is looked up as an id, the number 3 as an index.
    if (scriptargs::String(vm, index, &id))
    {
        *result = byId(id);
        // True means the argument could be read, not that something was found: *result may be null
        // here.
        return true;
    }
    if (scriptargs::Integer(vm, index, &position))
    {
        *result = byIndex(ToIndex(position));
        return true;
    }
    return false;
}

// The database must not be null, since both lookups call through it; callers test it first.
bool ReadArray(HSQUIRRELVM vm, SQInteger index, DMDatabase* database, DMArray** array)
{
    return ReadByIdOrIndex(
        vm, index, array, [database](const char* id) { return database->GetArray(id); },
        [database](int position) { return database->GetArrayByIndex(position); });
}

// Unlike ReadArray, this accepts a null array and gives a null node for it, so callers need no
// separate test.
bool ReadNode(HSQUIRRELVM vm, SQInteger index, DMArray* array, DMNode** node)
{
    return ReadByIdOrIndex(
        vm, index, node, [array](const char* id) { return array != nullptr ? array->GetNode(id) : nullptr; },
        [array](int position) { return array != nullptr ? array->GetNodeByIndex(position) : nullptr; });
}

// A string result, or no value for none.
SQInteger PushText(HSQUIRRELVM vm, const char* value)
{
    if (value == nullptr)
    {
        return 0;
    }
    sq_pushstring(vm, value, -1);
    // Squirrel takes 1 as "the result is on top of the stack" and 0 as no result, which the script
    // sees as null.
    return 1;
}

// The arguments sit at -4 to -1 as database, array, node and value. A missing array or node does
// not stop the walk: the null is carried on to the value lookup and comes out as null.
SQInteger DM_GetArrayNodeValue(HSQUIRRELVM vm)
{
    DMDatabase* database = ReadDatabase(vm, -4);
    DMArray* array = nullptr;
    DMNode* node = nullptr;
    if (database == nullptr || !ReadArray(vm, -3, database, &array) || !ReadNode(vm, -2, array, &node))
    {
        return 0;
    }
    const char* value = nullptr;
    // The returned bool is not needed: an unreadable argument leaves value null, just like a
    // lookup that finds nothing.
    ReadByIdOrIndex(
        vm, -1, &value, [node](const char* key) { return node != nullptr ? node->GetValue(key) : nullptr; },
        [node](int position) { return node != nullptr ? node->GetValueByIndex(position) : nullptr; });
    return PushText(vm, value);
}

SQInteger DM_GetNumberOfArrays(HSQUIRRELVM vm)
{
    DMDatabase* database = ReadDatabase(vm, -1);
    if (database == nullptr)
    {
        return 0;
    }
    sq_pushinteger(vm, database->GetNumberOfArrays());
    return 1;
}

SQInteger DM_GetArrayNumberOfNodes(HSQUIRRELVM vm)
{
    DMDatabase* database = ReadDatabase(vm, -2);
    DMArray* array = nullptr;
    // The array can be null after a successful read, so it is tested before its count is taken.
    // The script thus gets null for a missing array, not a count.
    if (database == nullptr || !ReadArray(vm, -1, database, &array) || array == nullptr)
    {
        return 0;
    }
    sq_pushinteger(vm, array->GetNodeCount());
    return 1;
}

SQInteger DM_GetArrayNodeNumberOfValues(HSQUIRRELVM vm)
{
    DMDatabase* database = ReadDatabase(vm, -3);
    DMArray* array = nullptr;
    DMNode* node = nullptr;
    if (database == nullptr || !ReadArray(vm, -2, database, &array) || !ReadNode(vm, -1, array, &node) ||
        node == nullptr)
    {
        return 0;
    }
    sq_pushinteger(vm, node->GetNumberOfValues());
    return 1;
}

SQInteger Profile_GetValue(HSQUIRRELVM vm)
{
    const SQChar* arrayId = nullptr;
    const SQChar* key = nullptr;
    if (!scriptargs::String(vm, -3, &arrayId) || !scriptargs::String(vm, -1, &key))
    {
        return 0;
    }
    ScriptProfileAccess* profile = Scripting_GetProfileAccess();
    const char* value = nullptr;
    // The node alone may be given by id or by index. A negative position, or one that ToIndex
    // turned into -1, never reaches the profile.
    ReadByIdOrIndex(
        vm, -2, &value, [&](const char* nodeId) { return profile->GetValue(arrayId, nodeId, key); },
        [&](int index) { return index >= 0 ? profile->GetValueByNodeIndex(arrayId, index, key) : nullptr; });
    return PushText(vm, value);
}

SQInteger Profile_SetValue(HSQUIRRELVM vm)
{
    const SQChar* arrayId = nullptr;
    const SQChar* nodeId = nullptr;
    const SQChar* key = nullptr;
    const SQChar* value = nullptr;
    // The four strings are read from -4 up to the top, and nothing is written unless Run succeeds.
    if (scriptargs::Run(vm, -4, &arrayId, &nodeId, &key, &value))
    {
        Scripting_GetProfileAccess()->SetValue(arrayId, nodeId, key, value);
    }
    return 0;
}

SQInteger Profile_GetNumberOfNodesInArray(HSQUIRRELVM vm)
{
    const SQChar* arrayId = nullptr;
    // Slot 1 holds the this object of a Squirrel call, so slot 2 is the first argument.
    if (!scriptargs::String(vm, 2, &arrayId))
    {
        return 0;
    }
    // With the built-in access, no active profile gives 0, whereas an unreadable argument gives
    // null.
    sq_pushinteger(vm, Scripting_GetProfileAccess()->GetNumberOfNodesInArray(arrayId));
    return 1;
}

SQInteger Profile_GetNumberOfValuesInArrayNode(HSQUIRRELVM vm)
{
    const SQChar* arrayId = nullptr;
    const SQChar* nodeId = nullptr;
    if (!scriptargs::Run(vm, -2, &arrayId, &nodeId))
    {
        return 0;
    }
    sq_pushinteger(vm, Scripting_GetProfileAccess()->GetNumberOfValuesInArrayNode(arrayId, nodeId));
    return 1;
}
} // namespace

// The active profile is asked for on each call instead of being kept, so a change of profile takes
// effect with the next call.
const char* ScriptProfileAccess::GetValue(const char* array, const char* node, const char* key)
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    return profile != nullptr ? profile->GetValue(array, node, key) : nullptr;
}

const char* ScriptProfileAccess::GetValueByNodeIndex(const char* array, int index, const char* key)
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    return profile != nullptr ? profile->GetArrayNodeValueByIndex(array, index, key) : nullptr;
}

void ScriptProfileAccess::SetValue(const char* array, const char* node, const char* key, const char* value)
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    // Without an active profile the value is dropped, and the caller is not told.
    if (profile != nullptr)
    {
        profile->SetValue(array, node, key, value);
    }
}

int ScriptProfileAccess::GetNumberOfNodesInArray(const char* array)
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    return profile != nullptr ? profile->GetNumberOfNodesInArray(array) : 0;
}

int ScriptProfileAccess::GetNumberOfValuesInArrayNode(const char* array, const char* node)
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    return profile != nullptr ? profile->GetNumberOfValuesInArrayNode(array, node) : 0;
}

ScriptProfileAccess* Scripting_GetProfileAccess()
{
    return s_profile != nullptr ? s_profile : &s_activeProfile;
}

// Only the pointer is stored, so the object has to live until another one is set. Passing null
// brings the built-in access back.
void Scripting_SetProfileAccess(ScriptProfileAccess* access)
{
    s_profile = access;
}

// Init calls this before it creates the main VM, which then gets the functions from the list in
// CreateVM. VMs already alive get them at once from RegisterFunction.
void SquirrelManager::RegisterDataFunctions()
{
    // Init already holds a synchronize block at this point, so these blocks have to nest.
    ScriptBeginSynchronize();
    // The type and parameter strings are help texts: RegisterFunction checks no call against them,
    // so each native function tests its own arguments.
    RegisterFunction(
        "DM_GetArrayNodeValue", DM_GetArrayNodeValue, "string",
        "string database,string/integer array,string/integer node,string/integer value_id",
        "Returns node value in given array in given database. The value is always string or null.");
    RegisterFunction("DM_GetNumberOfArrays", DM_GetNumberOfArrays, "integer", "string database",
                     "Returns number of arrays in given database.");
    RegisterFunction("DM_GetArrayNumberOfNodes", DM_GetArrayNumberOfNodes, "integer",
                     "string database,string/integer array",
                     "Returns number of nodes in given array or null if array doesn't exist.");
    RegisterFunction("DM_GetArrayNodeNumberOfValues", DM_GetArrayNodeNumberOfValues, "integer",
                     "string database,string/integer array,string/integer node",
                     "Returns number of values in given database array or null if node doesn't exist.");
    RegisterFunction("Profile_GetValue", Profile_GetValue, "string",
                     "string array_id,string node_id/integer node_index,string value_name",
                     "Returns value of the key in given node in given array or null if it doesn't exist.");
    RegisterFunction("Profile_SetValue", Profile_SetValue, "",
                     "string array_id,string node_id,string value_name",
                     "Sets the value of the key in given node in given array. If array, node, or key doesn't "
                     "exists, it is created.");
    RegisterFunction("Profile_GetNumberOfNodesInArray", Profile_GetNumberOfNodesInArray, "integer",
                     "string array_id",
                     "Returns the number of nodes in given array. Returns 0 if node doesn't exist.");
    RegisterFunction("Profile_GetNumberOfValuesInArrayNode", Profile_GetNumberOfValuesInArrayNode, "integer",
                     "string array_id,string node_id/integer node_index",
                     "Returns the number of values in given node. Returns 0 if node doesn't exist.");
    ScriptEndSynchronize();
}
