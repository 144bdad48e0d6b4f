// An ordered, owning collection of key values with typed access by name and the text forms that files embed:
// XML attributes "key_<TYPE>_<name>", one array node per value, and the one-line string form.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/KeyValue.h"
#include "cv/String.h"
#include "cv/TextBuffer.h"

class DMNode;
class DMArray;
class KeyValuePath;

class KeyValueStore
{
  public:
    KeyValueStore() = default;
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Lookups take the first value of the name (exact text); a null name matches nothing.
    KeyValue* GetKeyValue(const char* name) const;
    // Null also when the first value of the name has another type.
    KeyValueBoolean* GetKeyValueBoolean(const char* name) const;
    KeyValueInteger* GetKeyValueInteger(const char* name) const;
    KeyValueFloat* GetKeyValueFloat(const char* name) const;
    KeyValueString* GetKeyValueString(const char* name) const;
    KeyValueStageObjectReference* GetKeyValueStageObjectReference(const char* name) const;
    KeyValueBitmap* GetKeyValueBitmap(const char* name) const;
    KeyValueSound* GetKeyValueSound(const char* name) const;
    KeyValueActorType* GetKeyValueActorType(const char* name) const;
    KeyValueParticleEffect* GetKeyValueParticleEffect(const char* name) const;
    KeyValuePosition* GetKeyValuePosition(const char* name) const;
    KeyValuePath* GetKeyValuePath(const char* name) const;

    bool GetBoolean(const char* name, const bool& fallback) const;
    int32_t GetInteger(const char* name, const int32_t& fallback) const;
    float GetFloat(const char* name, const float& fallback) const;
    // The text of a STRING value (null when it holds none), else the fallback.
    const char* GetString(const char* name, const char* fallback) const;
    ActorType* GetActorType(const char* name, ActorType* fallback) const;

    int GetNumberOfKeyValues() const { return values.count; }
    // Null outside 0..count-1.
    KeyValue* GetKeyValueByIndex(int index) const;

    // Set the value of the name in place, or append a new value (flags 0). A value of the name with another
    // type is replaced by one of the setter's type, keeping its place and flags.
    KeyValueBoolean* SetBoolean(const char* name, const bool& value);
    KeyValueInteger* SetInteger(const char* name, const int32_t& value);
    KeyValueFloat* SetFloat(const char* name, const float& value);
    KeyValueString* SetString(const char* name, const char* value);
    KeyValueStageObjectReference* SetStageObjectReference(const char* name, StageObject* value);
    KeyValueBitmap* SetBitmap(const char* name, cv_bitmap_t* value);
    KeyValueSound* SetSound(const char* name, cv_sound_t* value);
    KeyValueActorType* SetActorType(const char* name, ActorType* value);
    KeyValueParticleEffect* SetParticleEffect(const char* name, ParticleEffect* value);

    // Creates, parses from the text and appends a value; null (with a report) for a name already present,
    // null without a report for a type outside 1..11.
    KeyValue* Add(const char* name, int type, const char* text);

    void Remove(const char* name);
    // Removes the value when held here and destroys it in either case.
    void RemoveAndDelete(KeyValue* value);
    void Clear();

    void CopyFrom(const KeyValueStore* other);
    static KeyValueStore* Clone(const KeyValueStore* other);

    void WriteXMLAttributes(TextBuffer* out) const;
    void WriteToNode(DMNode* node) const;
    void ReadFromNode(const DMNode* node);
    void WriteToArray(DMArray* array) const;
    void ReadFromArray(const DMArray* array);
    String ToString() const;
    void FromString(const char* text);
    static bool IsStringForm(const char* text);

  protected:
    int IndexOf(const char* name) const;
    // The value of the name when it has the type; a value of another type is replaced in place.
    KeyValue* PrepareForSet(const char* name, int type);

    Array<KeyValue*> values;
};

// Stat modifiers added up from several sources.
class ModifierSet : public KeyValueStore
{
  public:
    void LoadFromNode(const DMNode* node);
    void Accumulate(const KeyValueStore* other);
    void Clear();

    float GetFloat(const char* name, float fallback) const;
    bool GetBoolean(const char* name, bool fallback) const;
    const char* GetString(const char* name, const char* fallback) const;
    KeyValueFloat* SetFloat(const char* name, float value);
    KeyValueBoolean* SetBoolean(const char* name, bool value);
    KeyValueString* SetString(const char* name, const char* value);

    // The id text of the node last loaded (valid while its database stays loaded), null after Accumulate.
    const char* GetSourceId() const { return sourceId; }

  private:
    const char* sourceId = nullptr;
};

// A new heap copy (free() it) with backspace, tab, newline and carriage return written as backslash
// sequences and a backslash put before '"' and '\'; null for null.
char* EscapeText(const char* text);
