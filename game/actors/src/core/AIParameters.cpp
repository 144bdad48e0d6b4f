/*
 * Declares typed AI parameters by writing the given value into a key-value store and flagging the
 * entry as persistent. Each function hands back the entry it set.
 */
#include "actors/core/AIParameters.h"

namespace
{
// Passes null through, so a setter that returns no entry leads to a null result instead of a flag
// write.
template <typename T> T* MarkForSaving(T* value)
{
    if (value != nullptr)
    {
        value->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
    }
    return value;
}
} // namespace

KeyValueBoolean* DeclareParameterBoolean(KeyValueStore* store, const char* name, bool value)
{
    return MarkForSaving(store->SetBoolean(name, value));
}

KeyValueInteger* DeclareParameterInteger(KeyValueStore* store, const char* name, int32_t value)
{
    return MarkForSaving(store->SetInteger(name, value));
}

KeyValueFloat* DeclareParameterFloat(KeyValueStore* store, const char* name, float value)
{
    return MarkForSaving(store->SetFloat(name, value));
}

KeyValueString* DeclareParameterString(KeyValueStore* store, const char* name, const char* value)
{
    return MarkForSaving(store->SetString(name, value));
}

KeyValueActorType* DeclareParameterActorType(KeyValueStore* store, const char* name, ActorType* value)
{
    return MarkForSaving(store->SetActorType(name, value));
}
