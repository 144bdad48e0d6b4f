// Shared pieces of the stage and game script natives: handles of the current stage, positions as arrays
// and degree conversion.
#pragma once

#include <climits>

#include "ScriptArgs.h"
#include "cv/Vector3.h"
#include "squirrel.h"
#include "world/Stage.h"
#include "world/StageObject.h"
#include "world/StageServices.h"

namespace stagescript
{
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;

// The object a script handle names in the current stage now; none for a handle no table can hold.
inline StageObject* FindObject(SQInteger handle)
{
    Stage* stage = GetCurrentStage();
    if (stage == nullptr || handle < 0 || handle > INT_MAX)
    {
        return nullptr;
    }
    return stage->GetStageObject((so_handle)handle);
}

// The object of that kind, or none.
inline StageObject* FindObjectOfKind(SQInteger handle, uint32_t kind)
{
    StageObject* object = FindObject(handle);
    return object != nullptr && object->IsType(kind) ? object : nullptr;
}

inline void PushVector(HSQUIRRELVM vm, float x, float y, float z)
{
    sq_newarray(vm, 0);
    const float values[3] = {x, y, z};
    for (float value : values)
    {
        sq_pushfloat(vm, value);
        sq_arrayappend(vm, -2);
    }
}

inline void PushVector(HSQUIRRELVM vm, const Vector3& v)
{
    PushVector(vm, v.x, v.y, v.z);
}

inline void PushHandles(HSQUIRRELVM vm, StageObject* const* objects, int count)
{
    sq_newarray(vm, 0);
    for (int i = 0; i < count; ++i)
    {
        if (objects[i] != nullptr)
        {
            sq_pushinteger(vm, (SQInteger)objects[i]->GetHandle());
            sq_arrayappend(vm, -2);
        }
    }
}

// The handle of a new object, or nothing.
inline SQInteger ReturnHandle(HSQUIRRELVM vm, StageObject* object)
{
    if (object == nullptr)
    {
        return 0;
    }
    sq_pushinteger(vm, (SQInteger)object->GetHandle());
    return 1;
}
} // namespace stagescript
