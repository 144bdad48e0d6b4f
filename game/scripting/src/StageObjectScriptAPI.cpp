// The stage script API's functions on any stage object: validity and kind, id, parent and children, scale,
// angles, position, bounds, lookup by id, deletion, area queries and commands. Handles are slots of the
// current stage's table: a kept handle may go stale and later name a newer object.
#include "ScriptSupport.h"
#include "StageScriptNatives.h"
#include "StageScriptSupport.h"
#include "actors/types/CommandWordTable.h"
#include "scripting/SquirrelManager.h"

using namespace stagescript;

namespace
{
// The most objects an area query may write. The buffer from AcquireQueryBuffer has to hold at
// least this many pointers, so raise the two together.
const int kQueryLimit = 2048;
// Every kind of object.
const uint32_t kAllKinds = 0xFFFFFF;

// The handle at the position; a non-number is reported with the binding's text.
bool ReadHandle(HSQUIRRELVM vm, SQInteger index, const char* badText, SQInteger* handle)
{
    if (!scriptargs::Integer(vm, index, handle))
    {
        // The text goes in as an argument of "%s", so a percent sign in it is printed and not read
        // as a format.
        SCRIPT_REPORT(1, "%s", badText);
        return false;
    }
    return true;
}

// The handle's object; false (reported) for a non-number and (silent) for no object.
bool ReadObject(HSQUIRRELVM vm, SQInteger index, const char* badText, StageObject** object)
{
    // Callers can't tell the two failures apart from the result alone. A native that must treat a
    // missing object differently calls ReadHandle and FindObject itself, as StageObject_IsValid
    // and Stage_DeleteStageObject do.
    SQInteger handle = 0;
    if (!ReadHandle(vm, index, badText, &handle))
    {
        return false;
    }
    *object = FindObject(handle);
    return *object != nullptr;
}
} // namespace

namespace stagenatives
{
// Returning 0 gives the script null and returning 1 gives it the value on top of the stack. A
// non-number therefore yields null, while a number that names no object yields false.
SQInteger StageObject_IsValid(HSQUIRRELVM vm)
{
    SQInteger handle = 0;
    if (!ReadHandle(vm, -1, "sqf_StageObject_IsValid - bad stage object index", &handle))
    {
        return 0;
    }
    StageObject* object = FindObject(handle);
    // Being found in the table is not enough: an object that is there but not live also counts as
    // invalid.
    sq_pushbool(vm, object != nullptr && object->IsLive() ? SQTrue : SQFalse);
    return 1;
}

SQInteger StageObject_GetType(HSQUIRRELVM vm)
{
    StageObject* object = nullptr;
    if (!ReadObject(vm, -1, "sqf_StageObject_GetType - bad stage object index", &object))
    {
        return 0;
    }
    // The kind goes out as a plain number with no mapping, for scripts to compare with the
    // STAGE_OBJECT_TYPE constants.
    sq_pushinteger(vm, (SQInteger)object->GetKind());
    return 1;
}

SQInteger StageObject_SetId(HSQUIRRELVM vm)
{
    StageObject* object = nullptr;
    if (!ReadObject(vm, -2, "sqf_StageObject_SetId - bad stage object index", &object))
    {
        return 0;
    }
    const SQChar* id = nullptr;
    // An id that isn't a string does not stop the call: the object's name is set to the empty
    // string instead.
    object->SetName(scriptargs::String(vm, -1, &id) ? id : "");
    return 0;
}

// Both handles must be numbers before anything changes. The two are then treated differently: an
// unknown object ends the call, but an unknown parent is passed on as null.
SQInteger StageObject_SetParent(HSQUIRRELVM vm)
{
    const char* bad = "sqf_StageObject_SetId - bad stage object index";
    SQInteger handle = 0;
    SQInteger parentHandle = 0;
    if (!ReadHandle(vm, -2, bad, &handle) || !ReadHandle(vm, -1, bad, &parentHandle))
    {
        return 0;
    }
    StageObject* object = FindObject(handle);
    if (object != nullptr)
    {
        object->SetParent(FindObject(parentHandle));
    }
    return 0;
}

// Index 2 is the first script argument, because Squirrel keeps the call's "this" at index 1.
// Negative indexes, used by other natives here, count back from the last argument.
SQInteger StageObject_GetParent(HSQUIRRELVM vm)
{
    StageObject* object = nullptr;
    if (!ReadObject(vm, 2, "sqf_StageObject_GetScale - bad stage object index", &object))
    {
        return 0;
    }
    return ReturnHandle(vm, object->GetParent());
}

SQInteger StageObject_GetNumberOfChildren(HSQUIRRELVM vm)
{
    StageObject* object = nullptr;
    if (!ReadObject(vm, 2, "sqf_StageObject_GetScale - bad stage object index", &object))
    {
        return 0;
    }
    sq_pushinteger(vm, object->GetNumberOfChildren());
    return 1;
}

SQInteger StageObject_GetChildByIndex(HSQUIRRELVM vm)
{
    const char* bad = "sqf_StageObject_GetChildByIndex - bad stage object index";
    SQInteger handle = 0;
    SQInteger index = 0;
    // ReadHandle serves here as a plain integer reader for the child index too, so both arguments
    // share one error text.
    if (!ReadHandle(vm, 2, bad, &handle) || !ReadHandle(vm, 3, bad, &index))
    {
        return 0;
    }
    StageObject* object = FindObject(handle);
    // The range is tested on the full SQInteger before the cast to int below. With three children,
    // 0 to 2 pass and 3 gives null. Where SQInteger has 64 bits, 4294967296 would otherwise narrow
    // to 0 and name the first child.
    if (object == nullptr || index < 0 || index >= object->GetNumberOfChildren())
    {
        return 0;
    }
    return ReturnHandle(vm, object->GetChild((int)index));
}

SQInteger StageObject_SetScale(HSQUIRRELVM vm)
{
    StageObject* object = nullptr;
    SQFloat scale = 0.0f;
    // The object is read first, so a bad handle ends the call before the scale is looked at. A
    // scale that can't be read leaves the object unchanged.
    if (!ReadObject(vm, -2, "StageObject_SetScale - bad stage object index", &object) ||
        !scriptargs::Float(vm, -1, &scale))
    {
        return 0;
    }
    if (Stage* stage = GetCurrentStage())
    {
        stage->SetObjectScale(object, scale);
    }
    return 0;
}

SQInteger StageObject_GetScale(HSQUIRRELVM vm)
{
    StageObject* object = nullptr;
    if (!ReadObject(vm, -1, "sqf_StageObject_GetScale - bad stage object index", &object))
    {
        return 0;
    }
    sq_pushfloat(vm, object->transform.GetScale());
    return 1;
}

SQInteger StageObject_SetAngle(HSQUIRRELVM vm)
{
    StageObject* object = nullptr;
    SQFloat angle = 0.0f;
    if (!ReadObject(vm, -2, "Stage_SetActorAngle - bad stage object index", &object) ||
        !scriptargs::Float(vm, -1, &angle))
    {
        return 0;
    }
    if (Stage* stage = GetCurrentStage())
    {
        // Scripts work in degrees and the stage in radians: 90 becomes about 1.5708.
        // StageObject_GetAngle converts back the other way.
        stage->SetObjectAngle(object, (float)(angle * kDegreesToRadians));
    }
    return 0;
}

SQInteger StageObject_SetAngles(HSQUIRRELVM vm)
{
    StageObject* object = nullptr;
    SQFloat x = 0.0f;
    SQFloat y = 0.0f;
    SQFloat z = 0.0f;
    if (!ReadObject(vm, 2, "Stage_SetActorAngles - bad stage object index", &object) ||
        !scriptargs::Run(vm, 3, &x, &y, &z))
    {
        return 0;
    }
    object->transform.angles = Vector3{(float)(x * kDegreesToRadians), (float)(y * kDegreesToRadians),
                                       (float)(z * kDegreesToRadians)};
    // The angles were written straight into the transform, without going through the stage as
    // StageObject_SetAngle does, so the object has to be told to update afterwards.
    object->UpdateTransform();
    return 0;
}

SQInteger StageObject_GetAngle(HSQUIRRELVM vm)
{
    StageObject* object = nullptr;
    if (!ReadObject(vm, 2, "sqf_StageObject_GetAngle - bad stage object index", &object))
    {
        return 0;
    }
    sq_pushfloat(vm, (SQFloat)(object->transform.GetAngle() * kRadiansToDegrees));
    return 1;
}

SQInteger StageObject_GetPosition(HSQUIRRELVM vm)
{
    StageObject* object = nullptr;
    if (!ReadObject(vm, 2, "StageObject_GetPosition - bad stage object index", &object))
    {
        return 0;
    }
    // This is the transform's own position. StageObject_GetStagePosition returns worldPosition, so
    // the two can differ for one object.
    PushVector(vm, object->transform.position);
    return 1;
}

SQInteger StageObject_GetStagePosition(HSQUIRRELVM vm)
{
    StageObject* object = nullptr;
    if (!ReadObject(vm, 2, "StageObject_GetPosition - bad stage object index", &object))
    {
        return 0;
    }
    PushVector(vm, object->transform.worldPosition);
    return 1;
}

SQInteger StageObject_SetPosition(HSQUIRRELVM vm)
{
    StageObject* object = nullptr;
    SQFloat x = 0.0f;
    SQFloat y = 0.0f;
    SQFloat z = 0.0f;
    if (!ReadObject(vm, 2, "Stage_SetActorAngle - bad stage object index", &object) ||
        !scriptargs::Run(vm, 3, &x, &y, &z))
    {
        return 0;
    }
    if (Stage* stage = GetCurrentStage())
    {
        stage->SetObjectPosition(object, Vector3{x, y, z});
    }
    return 0;
}

// Takes only x and y from the script, at indexes 3 and 4, and leaves the height to the stage.
SQInteger StageObject_SetPositionByStackingOnTop(HSQUIRRELVM vm)
{
    StageObject* object = nullptr;
    SQFloat x = 0.0f;
    SQFloat y = 0.0f;
    if (!ReadObject(vm, 2, "Stage_SetActorAngle - bad stage object index", &object) ||
        !scriptargs::Run(vm, 3, &x, &y))
    {
        return 0;
    }
    if (Stage* stage = GetCurrentStage())
    {
        stage->SetPositionByStackingOnTop(object, x, y);
    }
    return 0;
}

SQInteger StageObject_GetById(HSQUIRRELVM vm)
{
    const SQChar* id = nullptr;
    if (!scriptargs::String(vm, -1, &id))
    {
        SCRIPT_REPORT(1, "sqf_StageObject_GetById - bad id");
        return 0;
    }
    Stage* stage = GetCurrentStage();
    // With no current stage the lookup is skipped and ReturnHandle gets null, the same as for an
    // id that isn't found.
    return ReturnHandle(vm, stage != nullptr ? stage->FindStageObjectByName(id) : nullptr);
}

// The script gives the box as a centre and full sizes, so half of each size is taken to either
// side. Centre 10 and size 4 cover 8 to 12. Bounds from 11 to 15 overlap that on the axis, since
// 11 < 12 and 15 > 8; bounds from 12 to 15 do not.
SQInteger StageObject_BoundsIntersectWithBox(HSQUIRRELVM vm)
{
    StageObject* object = nullptr;
    SQFloat c[3] = {};
    SQFloat s[3] = {};
    if (!ReadObject(vm, 2, "EmberlineSquirrelGetKeyValueForStageObject - bad stage object index", &object) ||
        !scriptargs::Run(vm, 3, &c[0], &c[1], &c[2], &s[0], &s[1], &s[2]))
    {
        return 0;
    }
    const Vector3& lo = object->bounds.boxMin;
    const Vector3& hi = object->bounds.boxMax;
    const float mins[3] = {lo.x, lo.y, lo.z};
    const float maxs[3] = {hi.x, hi.y, hi.z};
    // Starts true and can only turn false: one separated axis is enough to rule out an overlap.
    bool overlap = true;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Boxes that only touch do not overlap.
        overlap = overlap && mins[axis] < c[axis] + s[axis] * 0.5f && maxs[axis] > c[axis] - s[axis] * 0.5f;
    }
    sq_pushbool(vm, overlap ? SQTrue : SQFalse);
    return 1;
}

SQInteger Stage_DeleteStageObject(HSQUIRRELVM vm)
{
    SQInteger handle = 0;
    if (!ReadHandle(vm, -1, "sqf_Stage_DeleteStageObject - bad stage object index", &handle))
    {
        return 0;
    }
    StageObject* object = FindObject(handle);
    if (object == nullptr)
    {
        // Deleting an object that is already gone is reported with the script's call stack. The
        // trace stays in a local so that its characters outlive the report call.
        String trace = SquirrelManager::GetStackTrace(vm);
        SCRIPT_REPORT(1, "Deleting invalid stage object (#%d). Stack trace:\n%s", (int)handle, trace.CStr());
        return 0;
    }
    if (Stage* stage = GetCurrentStage())
    {
        stage->DeleteStageObject(object);
    }
    return 0;
}

// The four numbers are the last four arguments, centre first and then width and height. The stage
// fills its buffer and PushHandles turns the pointers into handles for the script.
SQInteger Stage_QueryStageObjectsInsideRectangle(HSQUIRRELVM vm)
{
    SQFloat x = 0.0f;
    SQFloat y = 0.0f;
    SQFloat w = 0.0f;
    SQFloat h = 0.0f;
    if (!scriptargs::Run(vm, -4, &x, &y, &w, &h))
    {
        return 0;
    }
    Stage* stage = GetCurrentStage();
    StageObject** results = stage != nullptr ? stage->AcquireQueryBuffer() : nullptr;
    int count = results != nullptr
                    ? stage->QueryStageObjectsInsideRectangle(results, kQueryLimit, kAllKinds, x, y, w, h)
                    : 0;
    // Without a stage or a buffer the count is 0, so the null pointer comes with nothing to read
    // and the call still returns a value.
    PushHandles(vm, results, count);
    return 1;
}

SQInteger Stage_QueryStageObjectsInRadius(HSQUIRRELVM vm)
{
    SQFloat x = 0.0f;
    SQFloat y = 0.0f;
    SQFloat radius = 0.0f;
    if (!scriptargs::Run(vm, -3, &x, &y, &radius))
    {
        return 0;
    }
    // Follows the same path as the rectangle query, with the same limit and kinds; only the shape
    // differs.
    Stage* stage = GetCurrentStage();
    StageObject** results = stage != nullptr ? stage->AcquireQueryBuffer() : nullptr;
    int count = results != nullptr
                    ? stage->QueryStageObjectsInRadius(results, kQueryLimit, kAllKinds, x, y, radius)
                    : 0;
    PushHandles(vm, results, count);
    return 1;
}

SQInteger Stage_SendStageObjectCommand(HSQUIRRELVM vm)
{
    SQInteger handle = 0;
    const SQChar* parameter = nullptr;
    const SQChar* command = nullptr;
    // The parameter text comes before the command word: the handle is at -3, the parameter at -2
    // and the command at -1.
    if (!ReadHandle(vm, -3, "EmberlineSquirrelGetKeyValueForStageObject - bad stage object index", &handle) ||
        !scriptargs::Run(vm, -2, &parameter, &command))
    {
        return 0;
    }
    StageObject* object = FindObject(handle);
    Stage* stage = GetCurrentStage();
    if (object == nullptr || stage == nullptr)
    {
        return 0;
    }
    StageMessage message;
    // Scripts name a command by its word, but the message carries the word's index in the global
    // table.
    message.command = CommandWordTable::Global().FindIndex(command);
    message.text.Assign(parameter);
    stage->SendMessage(object, message);
    return 0;
}
} // namespace stagenatives
