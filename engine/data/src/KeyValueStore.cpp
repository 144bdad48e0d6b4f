// The key-value store: typed access by name and its three text forms.
#include "cv/KeyValueStore.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "DataIO.h"
#include "cv/DataManager.h"
#include "cv/KeyValuePath.h"

namespace
{
const int kFieldLimit = 2047;

// Allocates the class that belongs to a type id; the store that takes the value deletes it later.
// The setters cast the result by type id without a further check, so each id must map to its own
// class here. An id without a case gives null, which Add hands on to its caller.
KeyValue* CreateValue(int type, const char* name)
{
    switch (type)
    {
    case KEY_VALUE_TYPE_BOOLEAN:
        return new KeyValueBoolean(name);
    case KEY_VALUE_TYPE_FLOAT:
        return new KeyValueFloat(name);
    case KEY_VALUE_TYPE_INTEGER:
        return new KeyValueInteger(name);
    case KEY_VALUE_TYPE_STRING:
        return new KeyValueString(name);
    case KEY_VALUE_TYPE_STAGE_OBJECT_REFERENCE:
        return new KeyValueStageObjectReference(name);
    case KEY_VALUE_TYPE_BITMAP:
        return new KeyValueBitmap(name);
    case KEY_VALUE_TYPE_SOUND:
        return new KeyValueSound(name);
    case KEY_VALUE_TYPE_ACTOR_TYPE:
        return new KeyValueActorType(name);
    case KEY_VALUE_TYPE_PARTICLE_EFFECT:
        return new KeyValueParticleEffect(name);
    case KEY_VALUE_TYPE_POSITION:
        return new KeyValuePosition(name);
    case KEY_VALUE_TYPE_PATH:
        return new KeyValuePath(name);
    default:
        return nullptr;
    }
}

// Attribute values go through the XML reader, which resolves backslash sequences and the entities &quot;,
// &apos;, &lt;, &gt; and &amp;: those are escaped, everything else is written as it stands.
void AppendAttributeText(TextBuffer* out, const char* text)
{
    // run marks the start of text not yet written. Plain stretches go out in one piece: for a"b
    // the loop writes a, then &quot;, and the tail b follows after the loop.
    const char* run = text;
    for (const char* c = text; *c != 0; ++c)
    {
        const char* replacement = nullptr;
        switch (*c)
        {
        case '\\':
            replacement = "\\\\";
            break;
        case '"':
            replacement = "&quot;";
            break;
        case '\n':
            replacement = "\\n";
            break;
        case '\r':
            replacement = "\\r";
            break;
        case '\t':
            replacement = "\\t";
            break;
        case '&':
            // An ampersand is escaped only where it would read as an entity: "a & b" stays as it
            // is, while the literal text "&lt;" becomes "&amp;lt;" and reads back as "&lt;".
            if (strncmp(c, "&quot;", 6) == 0 || strncmp(c, "&amp;", 5) == 0 || strncmp(c, "&apos;", 6) == 0 ||
                strncmp(c, "&lt;", 4) == 0 || strncmp(c, "&gt;", 4) == 0)
            {
                replacement = "&amp;";
            }
            break;
        default:
            break;
        }
        if (replacement != nullptr)
        {
            out->Append(run, (size_t)(c - run));
            out->Append(replacement);
            run = c + 1;
        }
    }
    // Writes the rest after the last replacement, or the whole text if nothing was replaced.
    out->Append(run);
}

// Reads one field of the string form starting at *position up to the delimiter or the end. Type and name
// fields are cut after kFieldLimit characters, the character after the cut standing in for the delimiter;
// a value is read whole, since the writer writes values of any length (a long path) and a cut value would
// lose the whole store on the next read. With unescape, backslash sequences are resolved so that an escaped
// quote stays inside the field. False when the end was reached.
bool ReadField(const char* text, size_t length, size_t* position, char delimiter, bool unescape, String* out)
{
    std::string buffer;
    size_t n = 0;
    size_t p = *position;
    // The largest size_t serves as no limit for fields read with unescape.
    const size_t limit = unescape ? (size_t)-1 : (size_t)kFieldLimit;
    while (p < length && text[p] != delimiter && n < limit)
    {
        char c = text[p];
        // A backslash that is the last character has nothing to combine with and is kept as an
        // ordinary character.
        if (unescape && c == '\\' && p + 1 < length)
        {
            switch (text[p + 1])
            {
            case 'b':
                c = '\b';
                break;
            case 't':
                c = '\t';
                break;
            case 'n':
                c = '\n';
                break;
            case 'r':
                c = '\r';
                break;
            default:
                // This covers \" and \\, and any unknown sequence simply loses its backslash.
                // Together with the cases above it reverses EscapeText.
                c = text[p + 1];
                break;
            }
            // Both characters are consumed here, so an escaped delimiter never reaches the loop
            // condition.
            p += 2;
        }
        else
        {
            ++p;
        }
        buffer.push_back(c);
        ++n;
    }
    out->Assign(buffer.c_str(), (int)n);
    // The field is filled even when the end is reached, so callers have to look at the result and
    // not at the field to notice a missing delimiter.
    if (p >= length)
    {
        *position = p;
        return false;
    }
    *position = p + 1;
    return true;
}

// One stored value read back from XML or an array node: an existing value takes the text, a missing one is
// added; object references keep only the id until the stage resolves it.
void ReadPersistentValue(KeyValueStore* store, const char* name, int type, const char* text)
{
    KeyValue* value = store->GetKeyValue(name);
    // This branch is taken only if the name is free or already holds a reference, which makes the
    // cast below valid. A value of another type under that name falls through and takes the text
    // in its own form.
    if (type == KEY_VALUE_TYPE_STAGE_OBJECT_REFERENCE &&
        (value == nullptr || value->GetType() == KEY_VALUE_TYPE_STAGE_OBJECT_REFERENCE))
    {
        if (value == nullptr)
        {
            value = store->Add(name, type, nullptr);
        }
        // strtol gives 0 for text that does not start with a number, the same id as for null text.
        static_cast<KeyValueStageObjectReference*>(value)->SetPendingId(
            text != nullptr ? (int)strtol(text, nullptr, 10) : 0);
    }
    else if (value != nullptr)
    {
        // The type of the existing value wins over the stored one: if the name already holds an
        // integer and the data says float, the text is handed to the integer.
        value->SetValueFromString(text);
    }
    else
    {
        value = store->Add(name, type, text);
        if (value == nullptr)
        {
            return;
        }
    }
    // The flag makes the value take part in WriteXMLAttributes, WriteToNode and WriteToArray,
    // which skip values without it.
    value->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
}
} // namespace

KeyValueStore::~KeyValueStore()
{
    // The store owns its values, so pointers obtained from the getters or setters end with it.
    Clear();
}

// ---------------------------------------------------------------------------------------------------------
// Lookups.

int KeyValueStore::IndexOf(const char* name) const
{
    // A null name matches nothing, not even a value without a name. Such values can be reached
    // only by index or by walking the array.
    if (name == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < values.count; ++i)
    {
        const char* own = values[i]->GetName();
        // The comparison is exact, including case, and the first match wins.
        if (own != nullptr && strcmp(own, name) == 0)
        {
            return i;
        }
    }
    return -1;
}

KeyValue* KeyValueStore::GetKeyValue(const char* name) const
{
    int index = IndexOf(name);
    return index >= 0 ? values[index] : nullptr;
}

namespace
{
// Checks the type id before casting, so the typed getters return null both for a missing name and
// for a value of another type.
template <typename T> T* Typed(KeyValue* value, int type)
{
    return value != nullptr && value->GetType() == type ? static_cast<T*>(value) : nullptr;
}
} // namespace

KeyValueBoolean* KeyValueStore::GetKeyValueBoolean(const char* name) const
{
    return Typed<KeyValueBoolean>(GetKeyValue(name), KEY_VALUE_TYPE_BOOLEAN);
}
KeyValueInteger* KeyValueStore::GetKeyValueInteger(const char* name) const
{
    return Typed<KeyValueInteger>(GetKeyValue(name), KEY_VALUE_TYPE_INTEGER);
}
KeyValueFloat* KeyValueStore::GetKeyValueFloat(const char* name) const
{
    return Typed<KeyValueFloat>(GetKeyValue(name), KEY_VALUE_TYPE_FLOAT);
}
KeyValueString* KeyValueStore::GetKeyValueString(const char* name) const
{
    return Typed<KeyValueString>(GetKeyValue(name), KEY_VALUE_TYPE_STRING);
}
KeyValueStageObjectReference* KeyValueStore::GetKeyValueStageObjectReference(const char* name) const
{
    return Typed<KeyValueStageObjectReference>(GetKeyValue(name), KEY_VALUE_TYPE_STAGE_OBJECT_REFERENCE);
}
KeyValueBitmap* KeyValueStore::GetKeyValueBitmap(const char* name) const
{
    return Typed<KeyValueBitmap>(GetKeyValue(name), KEY_VALUE_TYPE_BITMAP);
}
KeyValueSound* KeyValueStore::GetKeyValueSound(const char* name) const
{
    return Typed<KeyValueSound>(GetKeyValue(name), KEY_VALUE_TYPE_SOUND);
}
KeyValueActorType* KeyValueStore::GetKeyValueActorType(const char* name) const
{
    return Typed<KeyValueActorType>(GetKeyValue(name), KEY_VALUE_TYPE_ACTOR_TYPE);
}
KeyValueParticleEffect* KeyValueStore::GetKeyValueParticleEffect(const char* name) const
{
    return Typed<KeyValueParticleEffect>(GetKeyValue(name), KEY_VALUE_TYPE_PARTICLE_EFFECT);
}
KeyValuePosition* KeyValueStore::GetKeyValuePosition(const char* name) const
{
    return Typed<KeyValuePosition>(GetKeyValue(name), KEY_VALUE_TYPE_POSITION);
}
KeyValuePath* KeyValueStore::GetKeyValuePath(const char* name) const
{
    return Typed<KeyValuePath>(GetKeyValue(name), KEY_VALUE_TYPE_PATH);
}

// The plain getters do not convert: asking for a float under a name that holds the integer 3 gives
// the fallback, just as a missing name does.
bool KeyValueStore::GetBoolean(const char* name, const bool& fallback) const
{
    KeyValueBoolean* value = GetKeyValueBoolean(name);
    return value != nullptr ? value->value : fallback;
}
int32_t KeyValueStore::GetInteger(const char* name, const int32_t& fallback) const
{
    KeyValueInteger* value = GetKeyValueInteger(name);
    return value != nullptr ? value->value : fallback;
}
float KeyValueStore::GetFloat(const char* name, const float& fallback) const
{
    KeyValueFloat* value = GetKeyValueFloat(name);
    return value != nullptr ? value->value : fallback;
}
const char* KeyValueStore::GetString(const char* name, const char* fallback) const
{
    KeyValueString* value = GetKeyValueString(name);
    // The text belongs to the stored value, so the pointer must not be used after that value is
    // set again, replaced or removed.
    return value != nullptr ? value->value.Data() : fallback;
}
ActorType* KeyValueStore::GetActorType(const char* name, ActorType* fallback) const
{
    KeyValueActorType* value = GetKeyValueActorType(name);
    return value != nullptr ? value->value : fallback;
}

KeyValue* KeyValueStore::GetKeyValueByIndex(int index) const
{
    // Valid indexes run from 0 to count - 1. Removing a value can shift those behind it, so an
    // index should not be kept across a removal.
    if (index < 0 || index >= values.count)
    {
        return nullptr;
    }
    return values[index];
}

// ---------------------------------------------------------------------------------------------------------
// Setting.

KeyValue* KeyValueStore::PrepareForSet(const char* name, int type)
{
    // The setters get their target here: an existing value of the right type is reused, a free
    // name gets a new value at the end, and a value of another type is replaced in place.
    int index = IndexOf(name);
    if (index >= 0 && values[index]->GetType() == type)
    {
        return values[index];
    }
    KeyValue* created = CreateValue(type, name);
    if (index < 0)
    {
        values.Add(created);
        return created;
    }
    // One value per name: a value of another type is never written as this one.
    KeyValue* old = values[index];
    DataReport(1, "KeyValue with key '%s' changes type from '%s' to '%s'.", name, old->GetTypeName(),
               created->GetTypeName());
    // The replacement inherits the flags, so a persistent value is still saved after its type
    // changes.
    created->SetFlag(old->GetFlags(), true);
    // Using the same index keeps the order of the values, and with it the order in which they are
    // written.
    values[index] = created;
    // Deleted last, because its type name and flags are read above. Pointers to the old value held
    // elsewhere are invalid from here on.
    delete old;
    return created;
}

// As in the other setters, the returned pointer stays owned by the store. A caller that wants the
// value saved can set the persistent flag through it.
KeyValueBoolean* KeyValueStore::SetBoolean(const char* name, const bool& value)
{
    KeyValueBoolean* target = static_cast<KeyValueBoolean*>(PrepareForSet(name, KEY_VALUE_TYPE_BOOLEAN));
    target->value = value;
    return target;
}
KeyValueInteger* KeyValueStore::SetInteger(const char* name, const int32_t& value)
{
    KeyValueInteger* target = static_cast<KeyValueInteger*>(PrepareForSet(name, KEY_VALUE_TYPE_INTEGER));
    target->value = value;
    return target;
}
KeyValueFloat* KeyValueStore::SetFloat(const char* name, const float& value)
{
    KeyValueFloat* target = static_cast<KeyValueFloat*>(PrepareForSet(name, KEY_VALUE_TYPE_FLOAT));
    target->value = value;
    return target;
}
KeyValueString* KeyValueStore::SetString(const char* name, const char* value)
{
    KeyValueString* target = static_cast<KeyValueString*>(PrepareForSet(name, KEY_VALUE_TYPE_STRING));
    // The text is assigned into the value's own string, whereas the bitmap, sound, actor type and
    // particle effect setters store just the pointer they are given.
    target->value.Assign(value);
    return target;
}
KeyValueStageObjectReference* KeyValueStore::SetStageObjectReference(const char* name, StageObject* value)
{
    KeyValueStageObjectReference* target = static_cast<KeyValueStageObjectReference*>(
        PrepareForSet(name, KEY_VALUE_TYPE_STAGE_OBJECT_REFERENCE));
    target->SetStageObject(value);
    return target;
}
KeyValueBitmap* KeyValueStore::SetBitmap(const char* name, cv_bitmap_t* value)
{
    KeyValueBitmap* target = static_cast<KeyValueBitmap*>(PrepareForSet(name, KEY_VALUE_TYPE_BITMAP));
    target->value = value;
    return target;
}
KeyValueSound* KeyValueStore::SetSound(const char* name, cv_sound_t* value)
{
    KeyValueSound* target = static_cast<KeyValueSound*>(PrepareForSet(name, KEY_VALUE_TYPE_SOUND));
    target->value = value;
    return target;
}
KeyValueActorType* KeyValueStore::SetActorType(const char* name, ActorType* value)
{
    KeyValueActorType* target =
        static_cast<KeyValueActorType*>(PrepareForSet(name, KEY_VALUE_TYPE_ACTOR_TYPE));
    target->value = value;
    return target;
}
KeyValueParticleEffect* KeyValueStore::SetParticleEffect(const char* name, ParticleEffect* value)
{
    KeyValueParticleEffect* target =
        static_cast<KeyValueParticleEffect*>(PrepareForSet(name, KEY_VALUE_TYPE_PARTICLE_EFFECT));
    target->value = value;
    return target;
}

// Unlike the setters, this refuses a name that is in use: the existing value stays unchanged and
// the result is null. The result is also null for a type CreateValue does not know, so callers
// have to check it.
KeyValue* KeyValueStore::Add(const char* name, int type, const char* text)
{
    if (IndexOf(name) >= 0)
    {
        DataReport(1, "KeyValue with key '%s' already exists.", name);
        return nullptr;
    }
    KeyValue* value = CreateValue(type, name);
    if (value == nullptr)
    {
        return nullptr;
    }
    // Null text is passed on to the value; for a path it means a path without points.
    value->SetValueFromString(text);
    values.Add(value);
    return value;
}

// ---------------------------------------------------------------------------------------------------------
// Removing and copying.

void KeyValueStore::Remove(const char* name)
{
    int index = IndexOf(name);
    if (index < 0)
    {
        return;
    }
    KeyValue* value = values[index];
    // The entry leaves the array before the value is deleted, so the array never holds a dangling
    // pointer.
    values.RemoveAt(index);
    delete value;
}

// The value is deleted even if this store does not hold it, so it must not belong to another
// store, which would keep a dangling pointer.
void KeyValueStore::RemoveAndDelete(KeyValue* value)
{
    if (value == nullptr)
    {
        return;
    }
    int index = values.IndexOf(value);
    if (index >= 0)
    {
        values.RemoveAt(index);
    }
    delete value;
}

void KeyValueStore::Clear()
{
    // Deletes the values first and empties the array afterwards; every pointer handed out before
    // is invalid after this.
    for (KeyValue* value : values)
    {
        delete value;
    }
    values.Empty();
}

void KeyValueStore::CopyFrom(const KeyValueStore* other)
{
    // Copying a store onto itself is ruled out because values without a name would be appended to
    // the array while it is being walked.
    if (other == nullptr || other == this)
    {
        return;
    }
    // An empty target needs no name lookup and takes clones of everything in the same order.
    if (values.count == 0)
    {
        for (const KeyValue* value : other->values)
        {
            values.Add(value->Clone());
        }
        return;
    }
    for (const KeyValue* value : other->values)
    {
        // A value without a name has no counterpart to update, so merging the same store twice
        // appends it twice.
        KeyValue* own = value->GetName() != nullptr ? GetKeyValue(value->GetName()) : nullptr;
        if (own == nullptr)
        {
            values.Add(value->Clone());
            continue;
        }
        // An existing value keeps its type and flags and takes only the text. An integer 5 merged
        // onto a float arrives there as the text of the integer. Values that exist only in this
        // store are left alone.
        String text = value->GetValueAsString();
        own->SetValueFromString(text.CStr());
    }
}

KeyValueStore* KeyValueStore::Clone(const KeyValueStore* other)
{
    // A null source gives an empty store rather than null. The caller owns the result.
    KeyValueStore* store = new KeyValueStore();
    store->CopyFrom(other);
    return store;
}

// ---------------------------------------------------------------------------------------------------------
// XML attribute form.

void KeyValueStore::WriteXMLAttributes(TextBuffer* out) const
{
    if (out == nullptr)
    {
        return;
    }
    // The count includes values that are not persistent, so a store of four values with a single
    // persistent one still gets the line break.
    bool manyLines = values.count >= 4;
    for (const KeyValue* value : values)
    {
        if (!value->HasFlag(KEY_VALUE_FLAG_PERSISTENT))
        {
            continue;
        }
        // Builds attributes of the form key_TYPE_name="text". ReadFromNode takes the key apart
        // again, so the prefix and the separator have to match what it expects.
        out->Append("key_");
        out->Append(value->GetTypeName());
        out->Append("_");
        if (value->GetName() != nullptr)
        {
            out->Append(value->GetName());
        }
        out->Append("=\"");
        String text = value->GetValueAsString();
        AppendAttributeText(out, text.CStr());
        out->Append("\" ");
        if (manyLines)
        {
            out->Append("\n ");
        }
    }
}

void KeyValueStore::WriteToNode(DMNode* node) const
{
    if (node == nullptr)
    {
        return;
    }
    for (const KeyValue* value : values)
    {
        if (!value->HasFlag(KEY_VALUE_FLAG_PERSISTENT))
        {
            continue;
        }
        // Uses the same key form as WriteXMLAttributes, but hands the text over without escaping
        // it, because it goes into a node and not into XML text.
        String key =
            String::Format("key_%s_%s", value->GetTypeName(), value->GetName() ? value->GetName() : "");
        String text = value->GetValueAsString();
        node->SetValue(key.CStr(), text.CStr());
    }
}

void KeyValueStore::ReadFromNode(const DMNode* node)
{
    if (node == nullptr)
    {
        return;
    }
    // Reading merges into the store: values whose names do not occur in the node stay as they are.
    for (int i = 0; i < node->values.count; ++i)
    {
        const char* key = node->values[i].key;
        const char* text = node->values[i].value;
        // Node attributes without this prefix are not key values and are passed over without a
        // report.
        if (key == nullptr || strncmp(key, "key_", 4) != 0)
        {
            continue;
        }
        const char* rest = key + 4;
        int type = -1;
        for (int candidate = 0; candidate < KEY_VALUE_TYPE_COUNT; ++candidate)
        {
            const char* typeName = candidate == 0 ? "INVALID" : KeyValueTypeToString(candidate);
            // Only the beginning is compared, and the first match ends the search. A type name
            // that begins with another type's name would therefore be taken for the shorter one if
            // that comes first.
            if (strncmp(rest, typeName, strlen(typeName)) == 0)
            {
                type = candidate;
                break;
            }
        }
        // Covers both -1, where no type name matched, and 0, where the key says INVALID. Only this
        // entry is skipped.
        if (type <= 0)
        {
            const DMArray* owner = node->GetOwner();
            DataReport(1, "Invalid key value type in node with id '%s' in xml '%s'",
                       node->GetId() ? node->GetId() : "", owner ? owner->GetDatabaseName() : "");
            continue;
        }
        // The character after the type name stands for the separator; without one there is no name to read.
        size_t typeLength = strlen(KeyValueTypeToString(type));
        if (rest[typeLength] == 0)
        {
            continue;
        }
        // For key_TYPE_max_speed, rest is "TYPE_max_speed"; with a type name of length 4 the name
        // starts at index 5 and is "max_speed". Underscores inside the name do no harm, since the
        // split depends on the length of the type name.
        const char* name = rest + typeLength + 1;
        ReadPersistentValue(this, name, type, text);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Array form.

void KeyValueStore::WriteToArray(DMArray* array) const
{
    if (array == nullptr)
    {
        return;
    }
    for (const KeyValue* value : values)
    {
        // A node without id could not be told apart when read back.
        if (!value->HasFlag(KEY_VALUE_FLAG_PERSISTENT) || value->GetName() == nullptr)
        {
            continue;
        }
        // The name serves as the node id, which ReadFromArray turns back into the name. Nodes of
        // values that have since left the store are not removed here.
        DMNode* node = array->GetOrCreateNode(value->GetName());
        if (node == nullptr)
        {
            continue;
        }
        node->SetValue("type", value->GetTypeName());
        String text = value->GetValueAsString();
        if (!text.IsEmpty())
        {
            node->SetValue("value", text.CStr());
        }
        else
        {
            // A node from an earlier write may still carry old text, which would otherwise come
            // back on the next read.
            node->RemoveValue("value");
        }
    }
}

void KeyValueStore::ReadFromArray(const DMArray* array)
{
    if (array == nullptr)
    {
        return;
    }
    for (int i = 0; i < array->GetNumberOfNodes(); ++i)
    {
        const DMNode* node = array->GetNodeByIndex(i);
        if (node == nullptr)
        {
            continue;
        }
        // Type 0 stands for a name that is not a known type. The entry is reported and skipped,
        // and the remaining nodes are still read.
        int type = KeyValueTypeFromString(node->GetValue("type"));
        if (type == 0)
        {
            DataReport(1, "Invalid key value type in node with id '%s' in array '%s' in xml '%s'.",
                       node->GetId() ? node->GetId() : "", array->GetId() ? array->GetId() : "",
                       array->GetDatabaseName() ? array->GetDatabaseName() : "");
            continue;
        }
        const char* name = node->GetId();
        const char* text = node->GetValue("value");
        ReadPersistentValue(this, name, type, text);
    }
}

// ---------------------------------------------------------------------------------------------------------
// String form.

String KeyValueStore::ToString() const
{
    // Produces {{TYPE,"name","value"},{TYPE,"name","value"}} before the final replacements. All
    // values are included, whether persistent or not.
    String text("{");
    for (int i = 0; i < values.count; ++i)
    {
        const KeyValue* value = values[i];
        if (i > 0)
        {
            text.Append(",");
        }
        text.Append("{");
        text.Append(value->GetTypeName());
        text.Append(",\"");
        if (value->GetName() != nullptr)
        {
            text.Append(value->GetName());
        }
        text.Append("\",\"");
        String raw = value->GetValueAsString();
        // EscapeText returns a malloc buffer, hence the free below. The backslash before a quote
        // is what lets ReadField tell a quote inside the value from the closing one.
        char* escaped = EscapeText(raw.CStr());
        if (escaped != nullptr)
        {
            text.Append(escaped);
            free(escaped);
        }
        text.Append("\"}");
    }
    text.Append("}");
    // After these two steps the result holds no ';' and no quote. The path form depends on the
    // first, as it splits its points at ';': the value a;b is written as a&SC&b.
    text.Replace(";", "&SC&");
    text.Replace("\"", "&Q&");
    return text;
}

bool KeyValueStore::IsStringForm(const char* text)
{
    if (text == nullptr)
    {
        return false;
    }
    size_t length = strlen(text);
    // Only the length and the outer braces are checked. An empty store is written as "{}", which
    // has length 2 and does not count as string form.
    return length >= 3 && text[0] == '{' && text[length - 1] == '}';
}

void KeyValueStore::FromString(const char* text)
{
    // Existing values are not cleared, and Add refuses names already present, so a caller that
    // wants a replacement clears the store first, as PathPoint::FromString does.
    if (!IsStringForm(text))
    {
        return;
    }
    // The escapes are resolved left to right: replacing all "&SC&" first would also take the "&SC&" that
    // straddles a quote and a following "SC" ("&Q&SC&Q&" holds the value SC), losing the whole store.
    String work;
    for (const char* c = text; *c != 0;)
    {
        if (strncmp(c, "&SC&", 4) == 0)
        {
            work.Append(";");
            c += 4;
        }
        else if (strncmp(c, "&Q&", 3) == 0)
        {
            work.Append("\"");
            c += 3;
        }
        else
        {
            // Starting one character further on copies an '&' that begins no escape as plain text
            // and guarantees that the loop advances.
            const char* run = c + 1;
            while (*run != 0 && *run != '&')
            {
                ++run;
            }
            work.Append(c, (int)(run - c));
            c = run;
        }
    }
    const char* s = work.CStr();
    const size_t length = (size_t)work.Length();
    // Starts behind the outer brace. In {{T,"n","1"}} the entry opens at 1, T is read from 2, n
    // from 5 and 1 from 9; position is then 11, on the brace closing the entry, and 12 is the
    // outer one.
    size_t position = 1;
    String typeField;
    String nameField;
    String valueField;
    for (;;)
    {
        // The closing outer brace is the normal end; anything after it is ignored.
        if (position >= length || s[position] == '}')
        {
            return;
        }
        char opener;
        if (s[position] == ',')
        {
            // If the comma is the last character, this reads the terminating zero, which is no
            // opening brace and marks the entry as broken.
            opener = s[position + 1];
            position += 2;
        }
        else
        {
            opener = s[position];
            position += 1;
        }
        bool broken = opener != '{';
        if (!broken)
        {
            // Each step runs only if the previous one succeeded, because a failed read leaves
            // position at the end of the text.
            broken = !ReadField(s, length, &position, ',', false, &typeField);
        }
        if (!broken)
        {
            // The opening quote of the name is skipped unchecked.
            broken = position >= length;
            if (!broken)
            {
                ++position;
                broken = !ReadField(s, length, &position, '"', false, &nameField);
            }
        }
        if (!broken)
        {
            // The comma and the opening quote of the value are skipped unchecked.
            broken = position + 2 > length;
            // ReadField has already stepped over the closing quote of the name, so two characters
            // must remain to be skipped.
            if (!broken)
            {
                position += 2;
                // Only the value is read with unescape, so an escaped quote does not end it.
                broken = !ReadField(s, length, &position, '"', true, &valueField);
            }
        }
        if (!broken)
        {
            // ReadField stops behind the closing quote of the value, so the brace closing the
            // entry has to be exactly here.
            broken = position >= length || s[position] != '}' || typeField.IsEmpty() ||
                     !IsValidKeyName(nameField.CStr());
        }
        if (broken)
        {
            // The first broken entry ends the read, but entries added before it stay in the store.
            DataReport(1, "Broken key value store string representation with string '%s'", text);
            return;
        }
        // The result is not needed: an entry that Add refuses, for a duplicate name or a type that
        // cannot be created, is left out and reading goes on.
        Add(nameField.CStr(), KeyValueTypeFromString(typeField.CStr()), valueField.CStr());
        ++position;
    }
}

// Returns a new buffer that the caller releases with free, or null if the text is null or the
// allocation fails. ReadField with unescape is the counterpart, so a sequence added here needs a
// matching case there.
char* EscapeText(const char* text)
{
    if (text == nullptr)
    {
        return nullptr;
    }
    size_t length = strlen(text);
    // In the worst case every character gets a backslash: three quotes need 6 characters plus the
    // terminating zero.
    char* out = (char*)malloc(length * 2 + 1);
    if (out == nullptr)
    {
        return nullptr;
    }
    size_t n = 0;
    for (size_t i = 0; i < length; ++i)
    {
        char c = text[i];
        switch (c)
        {
        case '\b':
            out[n++] = '\\';
            out[n++] = 'b';
            break;
        case '\t':
            out[n++] = '\\';
            out[n++] = 't';
            break;
        case '\n':
            out[n++] = '\\';
            out[n++] = 'n';
            break;
        case '\r':
            out[n++] = '\\';
            out[n++] = 'r';
            break;
        case '"':
        case '\\':
            out[n++] = '\\';
            out[n++] = c;
            break;
        default:
            out[n++] = c;
            break;
        }
    }
    out[n] = 0;
    return out;
}

// ---------------------------------------------------------------------------------------------------------
// Modifier sets.

void ModifierSet::LoadFromNode(const DMNode* node)
{
    // Clearing first makes this a replacement and not a merge. With a null node the set ends up
    // empty and without a source id.
    Clear();
    ReadFromNode(node);
    sourceId = node != nullptr ? node->GetId() : nullptr;
}

void ModifierSet::Accumulate(const KeyValueStore* other)
{
    // A combined set no longer stands for a single node. The id is dropped even if the call then
    // returns without adding anything.
    sourceId = nullptr;
    if (other == nullptr || other == this)
    {
        return;
    }
    for (int i = 0; i < other->GetNumberOfKeyValues(); ++i)
    {
        const KeyValue* value = other->GetKeyValueByIndex(i);
        const char* name = value->GetName();
        switch (value->GetType())
        {
        case KEY_VALUE_TYPE_BOOLEAN:
        {
            // Booleans combine by OR, so a value that is true once cannot be turned off by a later
            // set.
            bool sum =
                KeyValueStore::GetBoolean(name, false) || static_cast<const KeyValueBoolean*>(value)->value;
            KeyValueStore::SetBoolean(name, sum);
            break;
        }
        case KEY_VALUE_TYPE_FLOAT:
        {
            // A missing name counts as 0, so the first set contributes its plain value and 1.5
            // followed by 0.5 gives 2.0. If this set holds the name with another type, the getter
            // also yields 0 and the setter replaces that value.
            float sum = KeyValueStore::GetFloat(name, 0.0f) + static_cast<const KeyValueFloat*>(value)->value;
            KeyValueStore::SetFloat(name, sum);
            break;
        }
        case KEY_VALUE_TYPE_INTEGER:
        {
            // Wrapping add: modifiers come from data files.
            int32_t sum = (int32_t)((uint32_t)KeyValueStore::GetInteger(name, 0) +
                                    (uint32_t) static_cast<const KeyValueInteger*>(value)->value);
            KeyValueStore::SetInteger(name, sum);
            break;
        }
        case KEY_VALUE_TYPE_STRING:
        {
            const char* theirs = static_cast<const KeyValueString*>(value)->value.Data();
            const char* ours = KeyValueStore::GetString(name, nullptr);
            if (ours != nullptr)
            {
                // Strings are collected as a comma list, "a" and "b" giving "a,b". The joined text
                // is built separately because ours points into the value that SetString
                // overwrites.
                String joined = String::Format("%s,%s", ours, theirs ? theirs : "");
                KeyValueStore::SetString(name, joined.CStr());
            }
            else
            {
                KeyValueStore::SetString(name, theirs);
            }
            break;
        }
        // References, assets, positions and paths have no sum and are left out.
        default:
            break;
        }
    }
}

void ModifierSet::Clear()
{
    // Only the values go; sourceId keeps its content until LoadFromNode or Accumulate sets it.
    KeyValueStore::Clear();
}

float ModifierSet::GetFloat(const char* name, float fallback) const
{
    // The explicit base name is needed here and in the methods below: an unqualified call would
    // find this method again and recurse without end.
    return KeyValueStore::GetFloat(name, fallback);
}
bool ModifierSet::GetBoolean(const char* name, bool fallback) const
{
    return KeyValueStore::GetBoolean(name, fallback);
}
const char* ModifierSet::GetString(const char* name, const char* fallback) const
{
    return KeyValueStore::GetString(name, fallback);
}
KeyValueFloat* ModifierSet::SetFloat(const char* name, float value)
{
    return KeyValueStore::SetFloat(name, value);
}
KeyValueBoolean* ModifierSet::SetBoolean(const char* name, bool value)
{
    return KeyValueStore::SetBoolean(name, value);
}
KeyValueString* ModifierSet::SetString(const char* name, const char* value)
{
    return KeyValueStore::SetString(name, value);
}
