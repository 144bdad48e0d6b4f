// Named, typed values that print themselves as text and parse themselves back, so that stores of any mix
// of them can be written and read; the key-name rules and the per-type lists of names seen so far.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "cv/Vector3.h"

struct cv_bitmap_t;
struct cv_sound_t;
class ActorType;
class ParticleEffect;
class StageObject;

enum KeyValueType
{
    KEY_VALUE_TYPE_INVALID = 0,
    KEY_VALUE_TYPE_BOOLEAN = 1,
    KEY_VALUE_TYPE_FLOAT = 2,
    KEY_VALUE_TYPE_INTEGER = 3,
    KEY_VALUE_TYPE_STRING = 4,
    KEY_VALUE_TYPE_STAGE_OBJECT_REFERENCE = 5,
    KEY_VALUE_TYPE_BITMAP = 6,
    KEY_VALUE_TYPE_SOUND = 7,
    KEY_VALUE_TYPE_ACTOR_TYPE = 8,
    KEY_VALUE_TYPE_PARTICLE_EFFECT = 9,
    KEY_VALUE_TYPE_POSITION = 10,
    KEY_VALUE_TYPE_PATH = 11,
    KEY_VALUE_TYPE_COUNT = 12,
};

enum
{
    // Only values carrying it are written by the store's writers.
    KEY_VALUE_FLAG_PERSISTENT = 1,
};

// ---------------------------------------------------------------------------------------------------------
// Lookups of the layers above the data layer. Graphics, audio, actors and particles fill them at start-up;
// until then every lookup answers null and every name is empty.

enum KeyValueResourceKind
{
    KEY_VALUE_RESOURCE_BITMAP = 0,
    KEY_VALUE_RESOURCE_SOUND = 1,
    KEY_VALUE_RESOURCE_ACTOR_TYPE = 2,
    KEY_VALUE_RESOURCE_PARTICLE_EFFECT = 3,
    KEY_VALUE_RESOURCE_COUNT = 4,
};

struct cv_key_value_resource_hooks_t
{
    // The resource of that name, loaded when needed; may be a placeholder or null.
    void* (*Acquire)(const char* name, void* user);
    // Gives back one acquisition. Key values never call it: they share their pointers with their clones.
    void (*Release)(void* resource, void* user);
    // The resource's name, null when it has none.
    const char* (*GetName)(const void* resource, void* user);
    void* user;
};

// Null restores the neutral lookups of that kind.
void CVI_KeyValue_SetResourceHooks(int kind, const cv_key_value_resource_hooks_t* hooks);
const cv_key_value_resource_hooks_t* CVI_KeyValue_GetResourceHooks(int kind);
void* CVI_KeyValue_AcquireResource(int kind, const char* name);
void CVI_KeyValue_ReleaseResource(int kind, void* resource);
const char* CVI_KeyValue_GetResourceName(int kind, const void* resource);

struct cv_key_value_stage_hooks_t
{
    // The object in that handle slot of the current stage; null with no stage or outside the table.
    StageObject* (*GetStageObject)(int handle_number, void* user);
    // The object's serial; a handle yields its object only while the serial is unchanged.
    uint32_t (*GetSerial)(const StageObject* object, void* user);
    // The object's slot in its stage's handle table.
    int (*GetHandleNumber)(const StageObject* object, void* user);
    void* user;
};

void CVI_KeyValue_SetStageHooks(const cv_key_value_stage_hooks_t* hooks);
const cv_key_value_stage_hooks_t* CVI_KeyValue_GetStageHooks();

// {object, serial}: the object only while its serial still matches. Serial 0 (a free object, or no object)
// never matches.
struct StageObjectHandle
{
    StageObject* object = nullptr;
    uint32_t serial = 0;

    StageObjectHandle() = default;
    explicit StageObjectHandle(StageObject* target) { Set(target); }

    void Set(StageObject* target);
    StageObject* Get() const;
    bool IsValid() const { return Get() != nullptr; }
    // The handle names this object under its current serial.
    bool Matches(const StageObject* target) const;
    // Set once, whether or not the object is still there.
    bool IsSet() const { return object != nullptr && serial != 0; }
};

// ---------------------------------------------------------------------------------------------------------

class KeyValue
{
  public:
    virtual String GetValueAsString() const = 0;
    virtual void SetValueFromString(const char* text) = 0;
    // A new value of the same class with the name, flags and value; resource pointers are shared.
    virtual KeyValue* Clone() const = 0;
    virtual ~KeyValue() = default;

    KeyValue(const KeyValue&) = delete;
    KeyValue& operator=(const KeyValue&) = delete;

    // Null when unset.
    const char* GetName() const { return name.Data(); }
    // Copies the name and, in developer mode, adds it to the used names of the type.
    void SetName(const char* text);
    int GetType() const { return type; }
    void SetFlag(int32_t mask, bool set);
    bool HasFlag(int32_t mask) const { return (flags & mask) != 0; }
    int32_t GetFlags() const { return flags; }
    const char* GetTypeName() const;
    void UnregisterUsedKeyName();

    // The names seen so far for a type (key-value store editor suggestions); empty for other ids.
    static const Array<String>& GetUsedKeyNames(int type);

  protected:
    explicit KeyValue(int type) : type(type) {}
    void CopyBaseTo(KeyValue* clone) const;

    String name;
    int32_t type;
    int32_t flags = 0;
};

class KeyValueBoolean : public KeyValue
{
  public:
    explicit KeyValueBoolean(const char* name);
    String GetValueAsString() const override;
    void SetValueFromString(const char* text) override;
    KeyValue* Clone() const override;

    bool value = false;
};

class KeyValueFloat : public KeyValue
{
  public:
    explicit KeyValueFloat(const char* name);
    String GetValueAsString() const override;
    void SetValueFromString(const char* text) override;
    KeyValue* Clone() const override;

    float value = 0.0f;
};

class KeyValueInteger : public KeyValue
{
  public:
    explicit KeyValueInteger(const char* name);
    String GetValueAsString() const override;
    void SetValueFromString(const char* text) override;
    KeyValue* Clone() const override;

    int32_t value = 0;
};

class KeyValueString : public KeyValue
{
  public:
    explicit KeyValueString(const char* name, const char* text = nullptr);
    String GetValueAsString() const override;
    void SetValueFromString(const char* text) override;
    KeyValue* Clone() const override;

    String value;
};

class KeyValueStageObjectReference : public KeyValue
{
  public:
    explicit KeyValueStageObjectReference(const char* name, StageObject* object = nullptr);
    String GetValueAsString() const override;
    void SetValueFromString(const char* text) override;
    KeyValue* Clone() const override;

    // Points the handle at the object (null allowed) and ends any pending id.
    void SetStageObject(StageObject* object);
    StageObject* GetStageObject() const;

    // The object id read from a file before the stage's objects exist; the stage reader resolves it.
    void SetPendingId(int id);
    bool HasPendingId() const { return hasPendingId; }
    int GetPendingId() const { return pendingId; }

  private:
    StageObjectHandle handle;
    int32_t pendingId = 0;
    bool hasPendingId = false;
};

class KeyValueBitmap : public KeyValue
{
  public:
    explicit KeyValueBitmap(const char* name);
    String GetValueAsString() const override;
    void SetValueFromString(const char* text) override;
    KeyValue* Clone() const override;

    cv_bitmap_t* value = nullptr;
};

class KeyValueSound : public KeyValue
{
  public:
    explicit KeyValueSound(const char* name);
    String GetValueAsString() const override;
    void SetValueFromString(const char* text) override;
    KeyValue* Clone() const override;

    cv_sound_t* value = nullptr;
};

class KeyValueActorType : public KeyValue
{
  public:
    explicit KeyValueActorType(const char* name);
    String GetValueAsString() const override;
    void SetValueFromString(const char* text) override;
    KeyValue* Clone() const override;

    ActorType* value = nullptr;
};

class KeyValueParticleEffect : public KeyValue
{
  public:
    explicit KeyValueParticleEffect(const char* name);
    String GetValueAsString() const override;
    void SetValueFromString(const char* text) override;
    KeyValue* Clone() const override;

    ParticleEffect* value = nullptr;
};

class KeyValuePosition : public KeyValue
{
  public:
    explicit KeyValuePosition(const char* name);
    String GetValueAsString() const override;
    void SetValueFromString(const char* text) override;
    KeyValue* Clone() const override;

    Vector3 value;
};

// "BOOLEAN" ... "PATH" for 1..11, "INVALID" otherwise.
const char* KeyValueTypeToString(int type);
// Exact, case-sensitive; 0 for null or an unknown name.
int KeyValueTypeFromString(const char* name);
bool IsValidKeyName(const char* text);
// "NewKey" when nothing valid can be kept.
String MakeValidKeyName(const char* text);

// The field rule of positions and path points: x, y and z are the first three comma-separated fields, read
// by atof; a missing, empty or over-long (512 characters or more) field gives 0. Returns the text after the
// third comma, or null when there is none.
const char* CVI_KeyValue_ParseVector(const char* text, Vector3* out);
