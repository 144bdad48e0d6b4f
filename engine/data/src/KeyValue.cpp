// Key values: text forms of the eleven types, the key-name rules and the used-name lists.
#include "cv/KeyValue.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "cv/Core.h"

namespace
{
// Indexed by type id, so the order must match the KEY_VALUE_TYPE values. Every slot needs a
// string, because KeyValueTypeFromString passes entries 1 and up straight to strcmp and a null one
// would crash it.
const char* const kTypeNames[KEY_VALUE_TYPE_COUNT] = {
    "INVALID", "BOOLEAN", "FLOAT",      "INTEGER",         "STRING",   "STAGE_OBJECT_REFERENCE",
    "BITMAP",  "SOUND",   "ACTOR_TYPE", "PARTICLE_EFFECT", "POSITION", "PATH",
};

// ---------------------------------------------------------------------------------------------------------
// Neutral lookups until the layers above fill theirs.

void* NeutralAcquire(const char*, void*)
{
    return nullptr;
}
void NeutralRelease(void*, void*) {}
const char* NeutralGetName(const void*, void*)
{
    return nullptr;
}
// Stands in for any resource kind without hooks: acquiring yields null, releasing does nothing and
// names are null, so callers can call through the table without testing its function pointers.
const cv_key_value_resource_hooks_t kNeutralResourceHooks = {NeutralAcquire, NeutralRelease, NeutralGetName,
                                                             nullptr};
cv_key_value_resource_hooks_t s_resourceHooks[KEY_VALUE_RESOURCE_COUNT] = {
    kNeutralResourceHooks, kNeutralResourceHooks, kNeutralResourceHooks, kNeutralResourceHooks};

StageObject* NeutralGetStageObject(int, void*)
{
    return nullptr;
}
// Serial 0 means "no live object" to StageObjectHandle, so while this hook is in place each handle
// reads as empty, even one that was given an object.
uint32_t NeutralGetSerial(const StageObject*, void*)
{
    return 0;
}
int NeutralGetHandleNumber(const StageObject*, void*)
{
    return 0;
}
const cv_key_value_stage_hooks_t kNeutralStageHooks = {NeutralGetStageObject, NeutralGetSerial,
                                                       NeutralGetHandleNumber, nullptr};
cv_key_value_stage_hooks_t s_stageHooks = kNeutralStageHooks;

// ---------------------------------------------------------------------------------------------------------
// Used key names, one list per type id; entry 0 stays empty.

struct UsedKeyNames
{
    Array<String> lists[KEY_VALUE_TYPE_COUNT];
    // Loading threads name values too (actor types, stages), so appends are serialised.
    std::mutex lock;
};

// The function-local static is built on first use, so key values named during static
// initialisation in other source files still find a constructed list and mutex.
UsedKeyNames& GetUsedNames()
{
    static UsedKeyNames names;
    return names;
}

// With no current program, for example before start-up has set one, this answers false and SetName
// records nothing.
bool IsDeveloperMode()
{
    cv_program_t* program = CVI_GetCurrentProgram();
    return program != nullptr && program->parameters.developer_mode != 0;
}

// Plain ASCII ranges instead of isalpha, so the result does not depend on the locale and bytes of
// multi-byte characters are rejected.
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsLaterKeyCharacter(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == '_';
}

// One field of a position text: [start, end) read by atof when shorter than 512 characters.
float ParseField(const char* start, const char* end)
{
    size_t length = (size_t)(end - start);
    // The longest accepted field is 511 characters, which leaves one byte of the buffer for the
    // terminator. An empty field, as between the commas of "1,,3", reads as 0.
    if (length == 0 || length >= 512)
    {
        return 0.0f;
    }
    // The field ends at a comma or the end of the text, not necessarily at a zero byte, so it is
    // copied and terminated before atof sees it.
    char buffer[512];
    memcpy(buffer, start, length);
    buffer[length] = 0;
    return (float)atof(buffer);
}

String ResourceName(int kind, const void* resource)
{
    if (resource == nullptr)
    {
        return String();
    }
    return String(CVI_KeyValue_GetResourceName(kind, resource));
}

// Null or empty text means "no resource" and never reaches the Acquire hook. A null result can
// therefore come from here or from a hook that found nothing.
void* ResourceFromText(int kind, const char* text)
{
    if (text == nullptr || text[0] == 0)
    {
        return nullptr;
    }
    return CVI_KeyValue_AcquireResource(kind, text);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Hooks.

void CVI_KeyValue_SetResourceHooks(int kind, const cv_key_value_resource_hooks_t* hooks)
{
    if (kind < 0 || kind >= KEY_VALUE_RESOURCE_COUNT)
    {
        return;
    }
    cv_key_value_resource_hooks_t chosen = hooks != nullptr ? *hooks : kNeutralResourceHooks;
    // Gaps are filled one by one, so a caller may supply only some of the functions. The acquire,
    // release and name calls below rely on this and invoke the pointers without a null test.
    if (chosen.Acquire == nullptr)
    {
        chosen.Acquire = NeutralAcquire;
    }
    if (chosen.Release == nullptr)
    {
        chosen.Release = NeutralRelease;
    }
    if (chosen.GetName == nullptr)
    {
        chosen.GetName = NeutralGetName;
    }
    s_resourceHooks[kind] = chosen;
}

// Never returns null: an unknown kind gets the neutral table. For a known kind the pointer refers
// to the live entry, so a later CVI_KeyValue_SetResourceHooks shows through it.
const cv_key_value_resource_hooks_t* CVI_KeyValue_GetResourceHooks(int kind)
{
    if (kind < 0 || kind >= KEY_VALUE_RESOURCE_COUNT)
    {
        return &kNeutralResourceHooks;
    }
    return &s_resourceHooks[kind];
}

void* CVI_KeyValue_AcquireResource(int kind, const char* name)
{
    const cv_key_value_resource_hooks_t* hooks = CVI_KeyValue_GetResourceHooks(kind);
    return hooks->Acquire(name, hooks->user);
}

void CVI_KeyValue_ReleaseResource(int kind, void* resource)
{
    if (resource == nullptr)
    {
        return;
    }
    const cv_key_value_resource_hooks_t* hooks = CVI_KeyValue_GetResourceHooks(kind);
    hooks->Release(resource, hooks->user);
}

const char* CVI_KeyValue_GetResourceName(int kind, const void* resource)
{
    if (resource == nullptr)
    {
        return nullptr;
    }
    const cv_key_value_resource_hooks_t* hooks = CVI_KeyValue_GetResourceHooks(kind);
    return hooks->GetName(resource, hooks->user);
}

// Follows the same rules as the resource hooks: the table is copied, null restores the neutral set
// and missing functions are filled in, because the handle and reference code calls them unchecked.
void CVI_KeyValue_SetStageHooks(const cv_key_value_stage_hooks_t* hooks)
{
    cv_key_value_stage_hooks_t chosen = hooks != nullptr ? *hooks : kNeutralStageHooks;
    if (chosen.GetStageObject == nullptr)
    {
        chosen.GetStageObject = NeutralGetStageObject;
    }
    if (chosen.GetSerial == nullptr)
    {
        chosen.GetSerial = NeutralGetSerial;
    }
    if (chosen.GetHandleNumber == nullptr)
    {
        chosen.GetHandleNumber = NeutralGetHandleNumber;
    }
    s_stageHooks = chosen;
}

const cv_key_value_stage_hooks_t* CVI_KeyValue_GetStageHooks()
{
    return &s_stageHooks;
}

// Records the object's serial next to its pointer, so a later reuse of the same address can be
// told apart. The stage hooks must be in place by now, since a serial of 0 makes the handle read
// as empty for good.
void StageObjectHandle::Set(StageObject* target)
{
    object = target;
    serial = target != nullptr ? s_stageHooks.GetSerial(target, s_stageHooks.user) : 0;
}

StageObject* StageObjectHandle::Get() const
{
    // The pointer counts only while the object still reports the stored serial. If it was stored
    // with serial 7 and the hook now answers 8, the result is null. The stored pointer goes to the
    // hook as it is, before anything shows that the object still exists.
    if (object == nullptr || serial == 0 || s_stageHooks.GetSerial(object, s_stageHooks.user) != serial)
    {
        return nullptr;
    }
    return object;
}

// Compares the pointers first and then the serial, so a new object at an old address does not
// match a handle made for its predecessor. A null target never matches, not even an empty handle.
bool StageObjectHandle::Matches(const StageObject* target) const
{
    return target != nullptr && target == object && serial != 0 &&
           s_stageHooks.GetSerial(target, s_stageHooks.user) == serial;
}

// ---------------------------------------------------------------------------------------------------------
// Base.

void KeyValue::SetName(const char* text)
{
    // The name is stored before any of the checks below; they only decide whether it also enters
    // the used-name list of its type.
    name.Assign(text);
    if (text == nullptr || !IsDeveloperMode() || type <= 0 || type >= KEY_VALUE_TYPE_COUNT)
    {
        return;
    }
    // Names such as "id_12" or "new_key" stay usable but are left out of the list. The prefix test
    // is case-sensitive.
    if (strncmp(text, "id_", 3) == 0 || strncmp(text, "new_", 4) == 0)
    {
        return;
    }
    UsedKeyNames& used = GetUsedNames();
    std::lock_guard<std::mutex> guard(used.lock);
    Array<String>& list = used.lists[type];
    // The search and the append share one lock, which keeps each name at most once per list even
    // when two threads set the same name together.
    for (const String& known : list)
    {
        if (known.Equals(text))
        {
            return;
        }
    }
    list.Add(String(text));
}

// The mask may hold several bits; they are set or cleared together and the others stay as they
// were.
void KeyValue::SetFlag(int32_t mask, bool set)
{
    if (set)
    {
        flags |= mask;
    }
    else
    {
        flags &= ~mask;
    }
}

const char* KeyValue::GetTypeName() const
{
    return KeyValueTypeToString(type);
}

// Removes this value's name from the list of its type but leaves the name on the value. The list
// keeps no use count, so one call drops the entry even if other values of the type carry the same
// name.
void KeyValue::UnregisterUsedKeyName()
{
    if (name.Data() == nullptr || type <= 0 || type >= KEY_VALUE_TYPE_COUNT)
    {
        return;
    }
    UsedKeyNames& used = GetUsedNames();
    std::lock_guard<std::mutex> guard(used.lock);
    Array<String>& list = used.lists[type];
    for (int i = 0; i < list.count; ++i)
    {
        if (list[i].Equals(name.Data()))
        {
            // Stopping at the first match is enough because SetName admits no duplicates, and the
            // loop does not go on over a list whose entries have just shifted.
            list.RemoveAt(i);
            return;
        }
    }
}

const Array<String>& KeyValue::GetUsedKeyNames(int type)
{
    UsedKeyNames& used = GetUsedNames();
    if (type < 0 || type >= KEY_VALUE_TYPE_COUNT)
    {
        // SetName refuses type 0, so list 0 never gains an entry and serves as the empty answer
        // for an unknown type.
        return used.lists[0];
    }
    return used.lists[type];
}

void KeyValue::CopyBaseTo(KeyValue* clone) const
{
    // Assigns the name directly instead of through SetName, so cloning does not touch the
    // used-name lists. The Clone methods construct with a null name for the same reason and call
    // this before copying their own value.
    clone->name = name;
    clone->flags = flags;
}

// ---------------------------------------------------------------------------------------------------------
// Types.

KeyValueBoolean::KeyValueBoolean(const char* name) : KeyValue(KEY_VALUE_TYPE_BOOLEAN)
{
    SetName(name);
}
String KeyValueBoolean::GetValueAsString() const
{
    return String(value ? "true" : "false");
}
void KeyValueBoolean::SetValueFromString(const char* text)
{
    // Only the exact lower-case word counts: "TRUE", "1" and null all give false.
    value = text != nullptr && strcmp(text, "true") == 0;
}
KeyValue* KeyValueBoolean::Clone() const
{
    KeyValueBoolean* clone = new KeyValueBoolean(nullptr);
    CopyBaseTo(clone);
    clone->value = value;
    return clone;
}

KeyValueFloat::KeyValueFloat(const char* name) : KeyValue(KEY_VALUE_TYPE_FLOAT)
{
    SetName(name);
}
String KeyValueFloat::GetValueAsString() const
{
    // %g keeps six significant digits, so the text can be coarser than the value: 1234567 becomes
    // "1.23457e+06" and reads back as 1234570.
    return String::Format("%g", (double)value);
}
void KeyValueFloat::SetValueFromString(const char* text)
{
    value = text != nullptr ? (float)atof(text) : 0.0f;
}
KeyValue* KeyValueFloat::Clone() const
{
    KeyValueFloat* clone = new KeyValueFloat(nullptr);
    CopyBaseTo(clone);
    clone->value = value;
    return clone;
}

KeyValueInteger::KeyValueInteger(const char* name) : KeyValue(KEY_VALUE_TYPE_INTEGER)
{
    SetName(name);
}
String KeyValueInteger::GetValueAsString() const
{
    return String::Format("%d", value);
}
// Reading stops at the first character that is not part of the number: "12abc" gives 12, while
// "abc" and null give 0.
void KeyValueInteger::SetValueFromString(const char* text)
{
    // atoi's rules without its overflow: out-of-range numbers wrap like the 32-bit field they land in.
    value = text != nullptr ? (int32_t)strtol(text, nullptr, 10) : 0;
}
KeyValue* KeyValueInteger::Clone() const
{
    KeyValueInteger* clone = new KeyValueInteger(nullptr);
    CopyBaseTo(clone);
    clone->value = value;
    return clone;
}

KeyValueString::KeyValueString(const char* name, const char* text) : KeyValue(KEY_VALUE_TYPE_STRING)
{
    SetName(name);
    value.Assign(text);
}
String KeyValueString::GetValueAsString() const
{
    return value;
}
void KeyValueString::SetValueFromString(const char* text)
{
    value.Assign(text);
}
KeyValue* KeyValueString::Clone() const
{
    KeyValueString* clone = new KeyValueString(nullptr);
    CopyBaseTo(clone);
    clone->value = value;
    return clone;
}

KeyValueStageObjectReference::KeyValueStageObjectReference(const char* name, StageObject* object)
    : KeyValue(KEY_VALUE_TYPE_STAGE_OBJECT_REFERENCE)
{
    SetName(name);
    handle.Set(object);
}
String KeyValueStageObjectReference::GetValueAsString() const
{
    // An unresolved pending id, an object that is gone and an empty reference all come out as
    // empty text, since GetStageObject returns null for each.
    StageObject* object = GetStageObject();
    if (object == nullptr)
    {
        return String();
    }
    return String::Format("%d", s_stageHooks.GetHandleNumber(object, s_stageHooks.user));
}
void KeyValueStageObjectReference::SetValueFromString(const char* text)
{
    int number = text != nullptr ? (int)strtol(text, nullptr, 10) : 0;
    // The number is looked up at once, so the stage hook must already know the object. Null text
    // and text without a number ask for number 0. The call also ends any pending state.
    SetStageObject(s_stageHooks.GetStageObject(number, s_stageHooks.user));
}
KeyValue* KeyValueStageObjectReference::Clone() const
{
    KeyValueStageObjectReference* clone = new KeyValueStageObjectReference(nullptr);
    CopyBaseTo(clone);
    // Goes through the checked getter, so a stale handle is cloned as an empty one, and the clone
    // reads the serial afresh from the live object.
    clone->SetStageObject(GetStageObject());
    return clone;
}
void KeyValueStageObjectReference::SetStageObject(StageObject* object)
{
    handle.Set(object);
    // Setting an object, null included, cancels a pending id; otherwise GetStageObject would go on
    // hiding the new handle.
    hasPendingId = false;
    pendingId = 0;
}
StageObject* KeyValueStageObjectReference::GetStageObject() const
{
    if (hasPendingId)
    {
        return nullptr;
    }
    return handle.Get();
}
// Stores an id to be resolved later. The handle keeps its old contents, but GetStageObject returns
// null until SetStageObject is called.
void KeyValueStageObjectReference::SetPendingId(int id)
{
    pendingId = id;
    hasPendingId = true;
}

KeyValueBitmap::KeyValueBitmap(const char* name) : KeyValue(KEY_VALUE_TYPE_BITMAP)
{
    SetName(name);
}
String KeyValueBitmap::GetValueAsString() const
{
    return ResourceName(KEY_VALUE_RESOURCE_BITMAP, value);
}
void KeyValueBitmap::SetValueFromString(const char* text)
{
    // Takes whatever the Acquire hook returns for the name, so an unknown name or missing hooks
    // can leave the value null. The sound, actor type and particle effect values work the same
    // way.
    value = (cv_bitmap_t*)ResourceFromText(KEY_VALUE_RESOURCE_BITMAP, text);
}
KeyValue* KeyValueBitmap::Clone() const
{
    KeyValueBitmap* clone = new KeyValueBitmap(nullptr);
    CopyBaseTo(clone);
    // Copies the pointer only, without calling the Acquire hook, so both values refer to the same
    // resource.
    clone->value = value;
    return clone;
}

KeyValueSound::KeyValueSound(const char* name) : KeyValue(KEY_VALUE_TYPE_SOUND)
{
    SetName(name);
}
String KeyValueSound::GetValueAsString() const
{
    return ResourceName(KEY_VALUE_RESOURCE_SOUND, value);
}
void KeyValueSound::SetValueFromString(const char* text)
{
    value = (cv_sound_t*)ResourceFromText(KEY_VALUE_RESOURCE_SOUND, text);
}
KeyValue* KeyValueSound::Clone() const
{
    KeyValueSound* clone = new KeyValueSound(nullptr);
    CopyBaseTo(clone);
    clone->value = value;
    return clone;
}

KeyValueActorType::KeyValueActorType(const char* name) : KeyValue(KEY_VALUE_TYPE_ACTOR_TYPE)
{
    SetName(name);
}
String KeyValueActorType::GetValueAsString() const
{
    return ResourceName(KEY_VALUE_RESOURCE_ACTOR_TYPE, value);
}
void KeyValueActorType::SetValueFromString(const char* text)
{
    value = (ActorType*)ResourceFromText(KEY_VALUE_RESOURCE_ACTOR_TYPE, text);
}
KeyValue* KeyValueActorType::Clone() const
{
    KeyValueActorType* clone = new KeyValueActorType(nullptr);
    CopyBaseTo(clone);
    clone->value = value;
    return clone;
}

KeyValueParticleEffect::KeyValueParticleEffect(const char* name) : KeyValue(KEY_VALUE_TYPE_PARTICLE_EFFECT)
{
    SetName(name);
}
String KeyValueParticleEffect::GetValueAsString() const
{
    return ResourceName(KEY_VALUE_RESOURCE_PARTICLE_EFFECT, value);
}
void KeyValueParticleEffect::SetValueFromString(const char* text)
{
    value = (ParticleEffect*)ResourceFromText(KEY_VALUE_RESOURCE_PARTICLE_EFFECT, text);
}
KeyValue* KeyValueParticleEffect::Clone() const
{
    KeyValueParticleEffect* clone = new KeyValueParticleEffect(nullptr);
    CopyBaseTo(clone);
    clone->value = value;
    return clone;
}

KeyValuePosition::KeyValuePosition(const char* name) : KeyValue(KEY_VALUE_TYPE_POSITION)
{
    SetName(name);
}
String KeyValuePosition::GetValueAsString() const
{
    // Comma-separated without spaces, the form CVI_KeyValue_ParseVector reads: (1, 2.5, 0) becomes
    // "1,2.5,0". Each part is limited to six significant digits.
    return String::Format("%g,%g,%g", (double)value.x, (double)value.y, (double)value.z);
}
void KeyValuePosition::SetValueFromString(const char* text)
{
    CVI_KeyValue_ParseVector(text, &value);
}
KeyValue* KeyValuePosition::Clone() const
{
    KeyValuePosition* clone = new KeyValuePosition(nullptr);
    CopyBaseTo(clone);
    clone->value = value;
    return clone;
}

// ---------------------------------------------------------------------------------------------------------
// Free functions.

const char* KeyValueTypeToString(int type)
{
    if (type < 1 || type >= KEY_VALUE_TYPE_COUNT)
    {
        return kTypeNames[0];
    }
    return kTypeNames[type];
}

int KeyValueTypeFromString(const char* name)
{
    if (name == nullptr)
    {
        return 0;
    }
    // Starts at 1, so the text "INVALID" is not matched as a type of its own; it gives 0 like any
    // unknown name. The comparison is case-sensitive.
    for (int type = 1; type < KEY_VALUE_TYPE_COUNT; ++type)
    {
        if (strcmp(name, kTypeNames[type]) == 0)
        {
            return type;
        }
    }
    return 0;
}

// A digit may appear anywhere but first: "a1" is valid and "1a" is not. Spaces and non-ASCII bytes
// are refused everywhere.
bool IsValidKeyName(const char* text)
{
    if (text == nullptr || text[0] == 0)
    {
        return false;
    }
    if (!IsLetter(text[0]) && text[0] != '-' && text[0] != '.' && text[0] != '_')
    {
        return false;
    }
    for (const char* c = text + 1; *c != 0; ++c)
    {
        if (!IsLaterKeyCharacter(*c))
        {
            return false;
        }
    }
    return true;
}

// Drops the characters a key name may not hold instead of replacing them: "9 lives!" becomes
// "lives". Different inputs can thus give the same name, and uniqueness is left to the caller.
String MakeValidKeyName(const char* text)
{
    if (text == nullptr || text[0] == 0)
    {
        return String("NewKey");
    }
    String kept;
    if (IsLetter(text[0]) || text[0] == '-' || text[0] == '_')
    {
        kept.Append(text, 1);
    }
    for (const char* c = text + 1; *c != 0; ++c)
    {
        if (IsLaterKeyCharacter(*c))
        {
            kept.Append(c, 1);
        }
    }
    // Dropping a bad first character can move a digit to the front: "12" leaves "2", which is not
    // a valid name, so the result falls back to "NewKey".
    if (kept.IsEmpty() || !IsValidKeyName(kept.CStr()))
    {
        return String("NewKey");
    }
    return kept;
}

// Reads up to three comma-separated numbers into out, which must not be null and is zeroed first,
// so absent fields stay 0. Returns the text after the third comma, or null if there are fewer
// commas: "1,2,3" gives null, "1,2,3,4" returns "4". This lets a caller read several vectors from
// one string.
const char* CVI_KeyValue_ParseVector(const char* text, Vector3* out)
{
    *out = Vector3();
    if (text == nullptr)
    {
        return nullptr;
    }
    float* fields[3] = {&out->x, &out->y, &out->z};
    const char* start = text;
    for (int i = 0; i < 3; ++i)
    {
        const char* comma = strchr(start, ',');
        const char* end = comma != nullptr ? comma : start + strlen(start);
        *fields[i] = ParseField(start, end);
        // No comma means this was the last field. "5" sets x to 5, leaves y and z at 0 and returns
        // null.
        if (comma == nullptr)
        {
            return nullptr;
        }
        start = comma + 1;
    }
    return start;
}
