// Small helpers shared by the brains, behaviours, controllers, path following, the game rules and the
// screens: angles and aiming, a centred random number, Roman numerals, owner chains, actor key values and
// gameplay modifiers, and distances to lines.
#pragma once

#include <cstdint>

#include "cv/String.h"

class ModifierSet;
class SOActor;

// The angle in [-pi, pi), through 16-bit angle units (65536 per turn); half a turn becomes -pi.
float WrapAngle(float angle);
// Moves current toward target by at most step (>= 0) the short way round; the result is not wrapped again.
float TurnAngleTowards(float current, float target, float step);
// atan2(y, x).
float VectorToAngle(float x, float y);

// Turns the actor's aim angle toward the target angle by turn_speed x rate, slower over the last 0.2 rad.
void TurnAimTowardsAngle(SOActor* actor, float targetAngle, float rate);
// The same toward a world point, turned on past its direction by turnPast radians; a point closer than about
// 0.0316 changes nothing.
void TurnAimTowardsPoint(SOActor* actor, float x, float y, float rate, float turnPast = 0.0f);
// The aim angle from (fromX, fromY) whose shots pass through (x, y), when they leave `lateral` to the left of
// the aim's centre line (on the side of +90 degrees from their heading) and fly headingOffset from the aim
// angle. A point closer than `lateral` gets the nearest angle: a quarter turn away.
float AimAngleThroughPoint(float fromX, float fromY, float x, float y, float lateral, float headingOffset);

// Sum of six rand() fractions, scaled into [-1, 1]: mean 0, roughly normal.
float RandomCentered();

// Roman numerals below 4000 (0 gives ""), decimal from 4000 on and for the languages "ja", "ko" and
// "zh-CN" (the localisation manager's current language).
String FormatRomanNumeral(uint32_t number);
// The same for an explicit language code (null counts as none).
String FormatRomanNumeralForLanguage(uint32_t number, const char* language);

// The topmost live owner up the actor's owner handles; the actor itself when it has none, null for null.
// A chain that leads back into itself stops at the last actor before the repeat.
SOActor* SOActor_GetRootOwner(SOActor* actor);

// FLOAT key values of the root owner's own store.
float GetRootOwnerFloat(SOActor* actor, const char* name, float fallback);
// Adds delta and clamps to minimum..maximum; a missing FLOAT value stays missing.
void ChangeRootOwnerFloat(SOActor* actor, const char* name, float delta, float minimum, float maximum);
// Creates the value when missing.
void SetRootOwnerFloat(SOActor* actor, const char* name, float value);

// The actor's own INTEGER / FLOAT key value, created with the default when missing (a value of the name
// with another type is replaced). The default for a null actor.
int32_t GetOrAddActorInteger(SOActor* actor, const char* name, int32_t fallback);
float GetOrAddActorFloat(SOActor* actor, const char* name, float fallback);

// The actor's perk modifiers; null for null actors, actors without FRIEND_OR_FOE and actors without perks.
const ModifierSet* GetActorModifiers(SOActor* actor);
// The actor's boolean modifier or, with includeGlobal, the game-wide one.
bool GetModifierFlag(const char* name, SOActor* actor, bool includeGlobal);
// The actor's text modifier, "" when missing; the game-wide set is not consulted.
String GetModifierString(const char* name, SOActor* actor);
// 1 + max(actor's float + game-wide float (with includeGlobal), -0.95): never below 0.05.
float GetModifierMultiplier(const char* name, SOActor* actor, bool includeGlobal);
// The same with the actor's own float already read.
float GetModifierMultiplierOf(float own, const char* name, bool includeGlobal);

// Distance from P to the line through A and B (A != B); *length receives |B - A| when not null.
float PointToLineDistance(float ax, float ay, float bx, float by, float px, float py, float* length);
// Positive on the side reached by turning A->B clockwise in a y-up plane.
float SignedDistanceToLine(float ax, float ay, float bx, float by, float px, float py, float* length);
