// Declaring the parameters of brains and behaviours: each value is set to its default in the object's store
// and marked for saving, so that the actor type writer writes every declared parameter.
#pragma once

#include <cstdint>

#include "cv/KeyValueStore.h"

class ActorType;

KeyValueBoolean* DeclareParameterBoolean(KeyValueStore* store, const char* name, bool value);
KeyValueInteger* DeclareParameterInteger(KeyValueStore* store, const char* name, int32_t value);
KeyValueFloat* DeclareParameterFloat(KeyValueStore* store, const char* name, float value);
KeyValueString* DeclareParameterString(KeyValueStore* store, const char* name, const char* value);
KeyValueActorType* DeclareParameterActorType(KeyValueStore* store, const char* name, ActorType* value);
