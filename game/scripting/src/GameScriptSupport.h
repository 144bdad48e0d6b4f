// Argument helpers shared by the game script natives.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "cv/Vector3.h"
#include "squirrel.h"

class ExplosionManager;

namespace gamescript
{
// The integers of an array (or table) argument; anything else gives an empty list. Elements that are not
// numbers are skipped.
Array<int32_t> ReadIntegerArray(HSQUIRRELVM vm, SQInteger index);
// Three floats from the position on; each missing or non-numeric component is reported and counts as 0.
Vector3 GetVector3(HSQUIRRELVM vm, SQInteger first);
// Script text with its ASCII letters a-z upper-cased.
String UpperCase(const char* text);
// The binary-angle wrap: into (-pi, pi] through 16 bits.
float WrapAngle16(float angle);
ExplosionManager* GetExplosionManager();
} // namespace gamescript
