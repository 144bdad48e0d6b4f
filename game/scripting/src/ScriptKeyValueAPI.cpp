// Script access to typed key-values: the engine settings, the current stage's own store and each stage
// object's store. Every value a script sets is marked to be written with its store.
#include <climits>

#include "ScriptArgs.h"
#include "ScriptSupport.h"
#include "StageScriptNatives.h"
#include "cv/KeyValue.h"
#include "cv/KeyValueStore.h"
#include "framework/EmberlineCore.h"
#include "scripting/SquirrelManager.h"
#include "scripting/StageScriptAPI.h"
#include "world/Stage.h"
#include "world/StageObject.h"
#include "world/StageServices.h"

namespace
{
// Flag of a value that its store writes out.
const int32_t kWrittenWithStore = 1;

// Shown by ReadTargetObject, and so shared by the generic and the typed setters of stage objects.
const char* kBadObjectIndex = "EmberlineSquirrelGetKeyValueForStageObject - bad stage object index";

// A missing argument looks like a null one, which lets SetByScriptType ignore both in the same
// way.
SQObjectType TypeAt(HSQUIRRELVM vm, SQInteger index)
{
    return scriptargs::Exists(vm, index) ? sq_gettype(vm, index) : OT_NULL;
}

// The object of a script handle in the current stage; none for a handle no table can hold.
StageObject* FindObject(SQInteger handle)
{
    Stage* stage = GetCurrentStage();
    // The range is tested before the cast: with 64-bit script integers, 4294967301 cut to 32 bits
    // would become 5 and name a different object.
    if (stage == nullptr || handle < 0 || handle > INT_MAX)
    {
        return nullptr;
    }
    return stage->GetStageObject((so_handle)handle);
}

// A value of another type under the name stays as it is; the value found or made is marked for writing.
template <typename Setter> void SetTyped(KeyValueStore* store, const char* key, int type, Setter set)
{
    // Looked up first, because the setter must not run when the key holds another type. If "speed"
    // is an integer 3, setting it to the float 2.5 leaves 3 in place, yet still marks it for
    // writing.
    KeyValue* existing = store->GetKeyValue(key);
    KeyValue* result = existing != nullptr && existing->GetType() != type ? existing : set();
    // A setter that returns no value leaves nothing to mark.
    if (result != nullptr)
    {
        result->SetFlag(kWrittenWithStore, true);
    }
}

// This and the next four functions pair a value type with its store setter. The lambdas capture by
// reference, which holds because SetTyped runs them before it returns.
void SetFloat(KeyValueStore* store, const char* key, float value)
{
    SetTyped(store, key, KEY_VALUE_TYPE_FLOAT, [&] { return store->SetFloat(key, value); });
}

void SetInteger(KeyValueStore* store, const char* key, int32_t value)
{
    SetTyped(store, key, KEY_VALUE_TYPE_INTEGER, [&] { return store->SetInteger(key, value); });
}

void SetBoolean(KeyValueStore* store, const char* key, bool value)
{
    SetTyped(store, key, KEY_VALUE_TYPE_BOOLEAN, [&] { return store->SetBoolean(key, value); });
}

void SetString(KeyValueStore* store, const char* key, const char* value)
{
    SetTyped(store, key, KEY_VALUE_TYPE_STRING, [&] { return store->SetString(key, value); });
}

// The value is null when the script's handle names no object, and goes to the store as it is.
void SetReference(KeyValueStore* store, const char* key, StageObject* value)
{
    SetTyped(store, key, KEY_VALUE_TYPE_STAGE_OBJECT_REFERENCE,
             [&] { return store->SetStageObjectReference(key, value); });
}

// Pushes a boolean, float, integer or string value; false (nothing pushed) for other types.
bool PushValue(HSQUIRRELVM vm, const KeyValue* value)
{
    // The type tag is what makes each cast below valid, so a case must cast to the class of its
    // own tag.
    switch (value->GetType())
    {
    case KEY_VALUE_TYPE_BOOLEAN:
        sq_pushbool(vm, static_cast<const KeyValueBoolean*>(value)->value ? SQTrue : SQFalse);
        return true;
    case KEY_VALUE_TYPE_FLOAT:
        sq_pushfloat(vm, static_cast<const KeyValueFloat*>(value)->value);
        return true;
    case KEY_VALUE_TYPE_INTEGER:
        sq_pushinteger(vm, static_cast<const KeyValueInteger*>(value)->value);
        return true;
    case KEY_VALUE_TYPE_STRING:
    {
        const String& text = static_cast<const KeyValueString*>(value)->value;
        // With -1 Squirrel measures the text itself, up to its first zero character.
        sq_pushstring(vm, text.CStr(), -1);
        return true;
    }
    // Object references end up here. StageObject_GetKeyValue handles them before calling this
    // function; the engine and stage getters do not, and so return null for them.
    default:
        return false;
    }
}

// The value (last argument) by its script type: numbers as floats, booleans, strings; anything else ends.
void SetByScriptType(HSQUIRRELVM vm, KeyValueStore* store, const char* key)
{
    // The script's type picks the stored type, and integers are stored as floats: 5 becomes 5.0. A
    // key that already holds an integer is therefore left unchanged by this path, and only
    // StageObject_SetKeyValueInteger can give it a new number.
    SQObjectType type = TypeAt(vm, -1);
    SQFloat number = 0.0f;
    bool flag = false;
    const SQChar* text = nullptr;
    if ((type == OT_FLOAT || type == OT_INTEGER) && scriptargs::Float(vm, -1, &number))
    {
        SetFloat(store, key, number);
    }
    else if (type == OT_BOOL && scriptargs::Bool(vm, -1, &flag))
    {
        SetBoolean(store, key, flag);
    }
    else if (type == OT_STRING && scriptargs::String(vm, -1, &text))
    {
        SetString(store, key, text);
    }
}

// Serves the engine and the stage getter. The result is the count of pushed values, so 0 makes the
// script see null: for a bad key, a missing store, an unknown key or a type PushValue refuses.
SQInteger GetStoreKeyValue(HSQUIRRELVM vm, KeyValueStore* store)
{
    const SQChar* key = nullptr;
    // The key is the last argument. In a call without arguments, -1 is the environment object,
    // which is no string and is reported like any other bad key.
    if (!scriptargs::String(vm, -1, &key))
    {
        SCRIPT_REPORT(1, "SquirrelAPI_GetKeyValueStoreKeyValue - bad id");
        return 0;
    }
    KeyValue* value = store != nullptr ? store->GetKeyValue(key) : nullptr;
    return value != nullptr && PushValue(vm, value) ? 1 : 0;
}

// Expects the key second-last and the value last. Unlike the getter, it ignores a bad key without
// a report.
SQInteger SetStoreKeyValue(HSQUIRRELVM vm, KeyValueStore* store)
{
    const SQChar* key = nullptr;
    if (store != nullptr && scriptargs::String(vm, -2, &key))
    {
        SetByScriptType(vm, store, key);
    }
    return 0;
}

// The store is part of the stage, so the pointer is fetched for each call and not kept. Without a
// stage it is null, which both store functions accept.
KeyValueStore* StageStore()
{
    Stage* stage = GetCurrentStage();
    return stage != nullptr ? &stage->keyValues : nullptr;
}

} // namespace

namespace stagenatives
{
SQInteger Engine_GetKeyValue(HSQUIRRELVM vm)
{
    // The settings belong to the core and not to a stage, so scripts can use them with no stage
    // loaded.
    return GetStoreKeyValue(vm, &GetEmberlineCore().GetEngineSettings());
}

SQInteger Engine_SetKeyValue(HSQUIRRELVM vm)
{
    return SetStoreKeyValue(vm, &GetEmberlineCore().GetEngineSettings());
}

SQInteger Stage_GetKeyValue(HSQUIRRELVM vm)
{
    return GetStoreKeyValue(vm, StageStore());
}

SQInteger Stage_SetKeyValue(HSQUIRRELVM vm)
{
    return SetStoreKeyValue(vm, StageStore());
}

SQInteger StageObject_GetKeyValue(HSQUIRRELVM vm)
{
    SQInteger handle = 0;
    const SQChar* key = nullptr;
    // Handle, then key. Arguments of the wrong type are reported, while an unknown object or key
    // quietly gives null.
    if (!scriptargs::Integer(vm, -2, &handle))
    {
        SCRIPT_REPORT(1, "sqf_StageObject_GetKeyValue - bad stage object handle");
        return 0;
    }
    if (!scriptargs::String(vm, -1, &key))
    {
        SCRIPT_REPORT(1, "sqf_StageObject_GetKeyValue - bad id");
        return 0;
    }
    StageObject* object = FindObject(handle);
    KeyValue* value = object != nullptr ? object->keyValues.GetKeyValue(key) : nullptr;
    if (value == nullptr)
    {
        return 0;
    }
    // Has to come before PushValue, which has no case for references. The script gets the target's
    // handle as an integer, the same form it passes in to name an object.
    if (value->GetType() == KEY_VALUE_TYPE_STAGE_OBJECT_REFERENCE)
    {
        // Only while the referenced object lives: a newer object in the same slot is not it.
        StageObject* target = static_cast<KeyValueStageObjectReference*>(value)->GetStageObject();
        if (target == nullptr)
        {
            return 0;
        }
        sq_pushinteger(vm, (SQInteger)target->GetHandle());
        return 1;
    }
    return PushValue(vm, value) ? 1 : 0;
}

// The handle (third-last) and the object it names; false when the handle is not a number (reported) or the
// object is missing (silent).
bool ReadTargetObject(HSQUIRRELVM vm, StageObject** object)
{
    SQInteger handle = 0;
    // Counted from the end: -3 is the handle, -2 the key and -1 the value, the layout that the
    // setters below share.
    if (!scriptargs::Integer(vm, -3, &handle))
    {
        SCRIPT_REPORT(1, "%s", kBadObjectIndex);
        return false;
    }
    *object = FindObject(handle);
    return *object != nullptr;
}

// Takes its stored type from the script value, as the engine and stage setters do. A bad key or a
// value of an unsupported type changes nothing and is not reported.
SQInteger StageObject_SetKeyValue(HSQUIRRELVM vm)
{
    StageObject* object = nullptr;
    const SQChar* key = nullptr;
    if (ReadTargetObject(vm, &object) && scriptargs::String(vm, -2, &key))
    {
        SetByScriptType(vm, &object->keyValues, key);
    }
    return 0;
}

// The typed setters: handle, key, then a value of the setter's own type, reported with badValue when it is
// of another.
template <typename Value, typename Set>
SQInteger SetObjectValue(HSQUIRRELVM vm, const char* badValue, Set set)
{
    StageObject* object = nullptr;
    const SQChar* key = nullptr;
    Value value{};
    // The object and the key are settled first, so a bad value is reported only when there is an
    // object to set it on.
    if (!ReadTargetObject(vm, &object) || !scriptargs::String(vm, -2, &key))
    {
        return 0;
    }
    // The overload of One follows from Value, and with it the conversions allowed. An integer
    // setter takes 2.9 as 2 and true as 1; a float setter takes the integer 3 as 3.0.
    if (!scriptargs::One(vm, -1, &value))
    {
        SCRIPT_REPORT(1, "%s", badValue);
        return 0;
    }
    set(&object->keyValues, key, value);
    return 0;
}

// Passing SetFloat directly works because its parameters match the store, key and value that
// SetObjectValue hands over; the integer and reference setters need a lambda to convert the value
// first.
SQInteger StageObject_SetKeyValueFloat(HSQUIRRELVM vm)
{
    return SetObjectValue<SQFloat>(vm, "StageObject_SetKeyValueFloat bad value type.", SetFloat);
}

SQInteger StageObject_SetKeyValueInteger(HSQUIRRELVM vm)
{
    // The message names the float setter: it is the one text this binding has always shown.
    return SetObjectValue<SQInteger>(vm, "StageObject_SetKeyValueFloat bad value type.",
                                     [](KeyValueStore* store, const char* key, SQInteger value)
                                     { SetInteger(store, key, (int32_t)value); });
}

SQInteger StageObject_SetKeyValueBoolean(HSQUIRRELVM vm)
{
    return SetObjectValue<bool>(vm, "StageObject_SetKeyValueFloat bad value type.", SetBoolean);
}

// The text pointer comes from the script's stack, so it has to be used within this call.
SQInteger StageObject_SetKeyValueString(HSQUIRRELVM vm)
{
    return SetObjectValue<const SQChar*>(vm, "StageObject_SetKeyValueString bad value type.", SetString);
}

// The value is a second handle, looked up in the current stage at the time of the call. The stored
// reference then follows that object and not the number.
SQInteger StageObject_SetKeyValueStageObjectReference(HSQUIRRELVM vm)
{
    return SetObjectValue<SQInteger>(vm, "StageObject_SetKeyValueStageObjectReference bad value type.",
                                     [](KeyValueStore* store, const char* key, SQInteger value)
                                     { SetReference(store, key, FindObject(value)); });
}
} // namespace stagenatives

void RegisterScriptKeyValueAPI(SquirrelManager* manager)
{
    using namespace stagenatives;
    // Returns before synchronization begins, so no begin is left without its end.
    if (manager == nullptr)
    {
        return;
    }
    SquirrelManager& m = *manager;
    // The whole set is registered within one synchronized section. A return added between here and
    // the end would leave that section open.
    ScriptBeginSynchronize();
    // The first text is the name scripts call, so changing it breaks scripts that use it. The
    // argument and help texts only describe the function, and have to be kept in step with the
    // positions and types read above.
    m.RegisterFunction("Engine_GetKeyValue", Engine_GetKeyValue, "", "string key",
                       "Returns value associated with string key or null.");
    m.RegisterFunction(
        "Engine_SetKeyValue", Engine_SetKeyValue, "", "string key,<float/integer/boolean/string> value",
        "Sets stage object key value. If key-value was already set to a different type, value is "
        "not changed.");
    m.RegisterFunction("Stage_GetKeyValue", Stage_GetKeyValue, "", "string key",
                       "Returns value associated with string key or null.");
    m.RegisterFunction("Stage_SetKeyValue", Stage_SetKeyValue, "",
                       "string key,<float/integer/boolean/string> value",
                       "Sets stage key value. If key-value was already set to a different type, value is not "
                       "changed.");
    m.RegisterFunction("StageObject_GetKeyValue", StageObject_GetKeyValue, "", "so_handle handle,string key",
                       "Returns value associated with string key or null.");
    m.RegisterFunction(
        "StageObject_SetKeyValue", StageObject_SetKeyValue, "",
        "so_handle handle,string key,<float/integer/boolean/string> value",
        "Sets stage object key value. If key-value was already set to a different type, value is "
        "not changed.");
    m.RegisterFunction(
        "StageObject_SetKeyValueFloat", StageObject_SetKeyValueFloat, "",
        "so_handle handle,string key,float value",
        "Sets stage object key value float. If key-value was already set to a different type, value "
        "is not changed.");
    m.RegisterFunction(
        "StageObject_SetKeyValueInteger", StageObject_SetKeyValueInteger, "",
        "so_handle handle,string key,integer value",
        "Sets stage object key value integer. If key-value was already set to a different type, "
        "value is not changed.");
    m.RegisterFunction(
        "StageObject_SetKeyValueBoolean", StageObject_SetKeyValueBoolean, "",
        "so_handle handle,string key,boolean value",
        "Sets stage object key value boolean. If key-value was already set to a different type, "
        "value is not changed.");
    m.RegisterFunction(
        "StageObject_SetKeyValueString", StageObject_SetKeyValueString, "",
        "so_handle handle,string key,string value",
        "Sets stage object key value string. If key-value was already set to a different type, "
        "value is not changed.");
    m.RegisterFunction(
        "StageObject_SetKeyValueStageObjectReference", StageObject_SetKeyValueStageObjectReference, "",
        "so_handle handle,string key,so_handle value",
        "Sets stage object key value stage object reference. If key-value was already set to a "
        "different type, value is not changed.");
    ScriptEndSynchronize();
}
