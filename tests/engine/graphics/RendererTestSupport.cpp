/*
 * Serves program parameters to the engine from an in-memory map, posing as a configuration
 * database with one array, "VARIANTS", holding one node, "TEST". SetProgramParameter installs the
 * callback table, selects that variant and stores the value; GetValue then finds it by key until
 * ClearProgramParameters empties the map and removes the table.
 */
#include "RendererTestSupport.h"

#include <map>
#include <string>

namespace
{
std::map<std::string, std::string> s_parameters;
// Only the addresses of these three ints matter: they are the opaque handles the callbacks return
// and compare.
int s_database;
int s_variants;
int s_variant;

void* Load(const char* path)
{
    return std::string(path) == "res://prog.xml" ? &s_database : nullptr;
}
int ArrayCount(void*)
{
    return 1;
}
void* ArrayByIndex(void*, int)
{
    return &s_variants;
}
void* GetArray(void* database, const char* id)
{
    return database == &s_database && std::string(id) == "VARIANTS" ? &s_variants : nullptr;
}
const char* ArrayId(void*)
{
    return "VARIANTS";
}
int NodeCount(void*)
{
    return 1;
}
void* NodeByIndex(void*, int)
{
    return &s_variant;
}
void* GetNode(void* array, const char* id)
{
    return array == &s_variants && std::string(id) == "TEST" ? &s_variant : nullptr;
}
const char* NodeId(void*)
{
    return "TEST";
}
int ValueCount(void*)
{
    // Enumeration shows no values, so parameters are reachable only by key through GetValue.
    return 0;
}
const char* ValueKey(void*, int)
{
    return nullptr;
}
const char* ValueByIndex(void*, int)
{
    return nullptr;
}
const char* GetValue(void* node, const char* key)
{
    if (node != &s_variant)
    {
        return nullptr;
    }
    auto found = s_parameters.find(key);
    // The pointer belongs to the map entry, so overwriting or clearing that parameter invalidates
    // it.
    return found != s_parameters.end() ? found->second.c_str() : nullptr;
}
} // namespace

namespace cvtest
{
void SetProgramParameter(const char* name, const char* value)
{
    // Static, so the table outlives this call.
    static const cv_config_database_api_t api = {Load,      ArrayCount,   ArrayByIndex, GetArray, ArrayId,
                                                 NodeCount, NodeByIndex,  GetNode,      NodeId,   ValueCount,
                                                 ValueKey,  ValueByIndex, GetValue,     nullptr};
    CVI_SetConfigDatabaseApi(&api);
    g_cvState.variant_id = "TEST";
    // Calls accumulate; repeating a name replaces its value.
    s_parameters[name] = value;
}

void ClearProgramParameters()
{
    s_parameters.clear();
    CVI_SetConfigDatabaseApi(nullptr);
}
} // namespace cvtest
