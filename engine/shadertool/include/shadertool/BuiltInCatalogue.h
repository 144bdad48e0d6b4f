// The built-in functions a shader calls without declaring them: constructors, general intrinsics and the
// texture, image and ray-tracing intrinsics of the stage being compiled.
#pragma once

#include "cv/Array.h"
#include "shadertool/Node.h"
#include "shadertool/ShaderType.h"

namespace ShaderTool
{

// Shader stages as sources name them.
enum StageKind : int32_t
{
    STAGE_VERTEX = 0,
    STAGE_PIXEL = 1,
    STAGE_CLOSEST_HIT = 2,
    STAGE_RAY_GENERATION = 3,
    STAGE_MISS = 4,
    STAGE_INVALID = 6,
};

// Records are kept by value; each owns its parameter list (children[0]) and the parameter Variables in it.
// A record pointer is valid only until the next append to the same list.
class BuiltInCatalogue
{
  public:
    // Fills the permanent list: the 88 constructors, then the 153 general intrinsic overloads.
    BuiltInCatalogue();
    ~BuiltInCatalogue();
    BuiltInCatalogue(const BuiltInCatalogue&) = delete;
    BuiltInCatalogue& operator=(const BuiltInCatalogue&) = delete;

    // Appends a record with the name and id, return type none and an empty parameter list.
    Function* CreateFunction(const char* name, int32_t id, Array<Function>& list);
    // A permanent record whose parameters are count copies of one type.
    void AddRepeated(const char* name, int32_t id, const Type& returnType, const Type& parameterType,
                     int count);
    // Fills the stage list for a stage kind; expects it empty. Unknown kinds add nothing.
    void AddStageBuiltIns(int32_t stage);
    // Frees every record's parameters and empties the list; the slots stay for reuse.
    static void ClearList(Array<Function>& list);

    Array<Function> permanentList;
    Array<Function> stageList;
};

// Built-in parameters are unnamed Variables of a full type or of the scalar of a kind.
void AppendBuiltinParameter(Function& record, const Type& type);
void AppendBuiltinParameter(Function& record, TypeKind scalarKind);

// Gives a record its return type and parameters in order, then stores its signature under name.
template <typename... Parameters>
void AddBuiltinOverload(const char* name, const Type& returnType, Function* record,
                        const Parameters&... parameters)
{
    if (record == nullptr)
    {
        return;
    }
    record->type = returnType;
    (AppendBuiltinParameter(*record, parameters), ...);
    AssignFunctionSignature(name, *record);
}

} // namespace ShaderTool
