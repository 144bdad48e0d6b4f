/*
 * Shared helpers for actors: angle wrapping and turning, aiming, random spread, Roman numerals,
 * and access to values stored on an actor or its root owner. The turning functions build on
 * WrapAngle, which brings a difference into half a turn either way so that the shorter direction
 * is taken. The modifier functions combine an actor's own perks with the global rules and treat
 * missing sources as having no effect.
 */
#include "actors/collision/GameHelpers.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "actors/collision/ActorPerks.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "cv/LocalizationManager.h"

float WrapAngle(float angle)
{
    // Converts to 65536 units per turn, so masking 16 bits removes whole turns. 3*pi/2 is about
    // 49152 units and comes back as -pi/2. Results step by roughly 0.0001 rad.
    double units = (double)angle * 10430.378350470453;
    if (!std::isfinite(units))
    {
        units = 0.0;
    }
    // fmod is exact, so the low 16 bits of the truncated value stay the same for angles from files that
    // would overflow the integer conversion.
    int32_t n = (int32_t)std::fmod(units, 65536.0);
    uint32_t bits = (uint32_t)n & 0xFFFFu;
    float a = (float)((double)bits * 9.587379924285257e-05);
    const double pi = 3.14159265358979323846;
    if ((double)a < -pi)
    {
        a += 6.2831855f;
    }
    else if ((double)a > pi)
    {
        a -= 6.2831855f;
    }
    return a;
}

float TurnAngleTowards(float current, float target, float step)
{
    // Wrapping the difference again picks the short way round: from 3.0 to -3.0 the raw difference
    // is -6.0, the wrapped one about 0.28, so a step of 0.1 leads to 3.1.
    float difference = WrapAngle(WrapAngle(target) - WrapAngle(current));
    float signedStep = difference >= 0.0f ? step : -step;
    if (std::fabs(signedStep) > std::fabs(difference))
    {
        // Lands on the target without overshooting. Adding to current keeps its number of whole
        // turns, so the result may lie outside the wrapped range.
        return current + difference;
    }
    return current + signedStep;
}

float VectorToAngle(float x, float y)
{
    return std::atan2(y, x);
}

void TurnAimTowardsAngle(SOActor* actor, float targetAngle, float rate)
{
    if (actor == nullptr)
    {
        return;
    }
    float& aim = actor->properties.aimAngle;
    // On the raw angles: the last 0.2 rad are covered more slowly.
    float factor = std::fabs(aim - targetAngle) * 5.0f;
    factor = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
    // With the aim at 1.0 and the target at 1.1 the factor is 0.5, so half of turnSpeed * rate is
    // applied.
    float step = actor->properties.turnSpeed * rate * factor;
    aim = TurnAngleTowards(aim, targetAngle, step);
}

void TurnAimTowardsPoint(SOActor* actor, float x, float y, float rate, float turnPast)
{
    if (actor == nullptr)
    {
        return;
    }
    float ax = 0.0f;
    float ay = 0.0f;
    actor->transform.GetWorldPositionXY(&ax, &ay);
    float dx = x - ax;
    float dy = y - ay;
    // Closer than about 0.03 units the direction to the point means little, so the aim stays put.
    if (dx * dx + dy * dy > 0.001f)
    {
        TurnAimTowardsAngle(actor, std::atan2(dy, dx) + turnPast, rate);
    }
}

// Finds the heading at which a ray that starts lateral units to the side still passes through the
// point. For a point 10 units along x and a lateral of 5, asin(0.5) turns the heading back by
// about 0.52 rad.
float AimAngleThroughPoint(float fromX, float fromY, float x, float y, float lateral, float headingOffset)
{
    float dx = x - fromX;
    float dy = y - fromY;
    float distance = std::sqrt(dx * dx + dy * dy);
    float ratio = distance > 0.0f ? lateral / distance : 0.0f;
    // asin has no result outside -1 to 1, which happens when the point is nearer than the lateral
    // offset; the correction then stays at a quarter turn.
    ratio = ratio < -1.0f ? -1.0f : (ratio > 1.0f ? 1.0f : ratio);
    return std::atan2(dy, dx) - std::asin(ratio) - headingOffset;
}

// Sums six random values, so results cluster around 0 and seldom come near -1 or 1. The scale
// expects a RAND_MAX of 2147483647, which makes each value span 0 to 1: a sum of 0 maps to -1, 3
// to 0 and 6 to 1.
float RandomCentered()
{
    float r[6];
    for (float& value : r)
    {
        value = (float)((double)rand() * 4.656612875245797e-10);
    }
    return (((r[0] + r[1]) + (r[2] + r[3])) + (r[4] + r[5])) * 0.33333334f - 1.0f;
}

namespace
{
// Whether the code is one item of the comma-separated list (exact, case-sensitive).
bool IsListedLanguage(const char* language, const char* list)
{
    if (language == nullptr)
    {
        return false;
    }
    size_t length = strlen(language);
    const char* item = list;
    while (*item != 0)
    {
        const char* comma = strchr(item, ',');
        size_t itemLength = comma != nullptr ? (size_t)(comma - item) : strlen(item);
        // The length check keeps a prefix from matching, so "zh" is not found in "zh-CN".
        if (itemLength == length && strncmp(item, language, length) == 0)
        {
            return true;
        }
        if (comma == nullptr)
        {
            break;
        }
        item = comma + 1;
    }
    return false;
}
} // namespace

// Looks up one table entry per decimal digit: 1994 becomes M, CM, XC and IV. Zero gives an empty
// text. The thousands table ends at MMM, so 4000 and above are written as decimal digits, as they
// are for the listed languages.
String FormatRomanNumeralForLanguage(uint32_t number, const char* language)
{
    if (IsListedLanguage(language, "ja,ko,zh-CN") || number >= 4000)
    {
        return String::Format("%d", (int32_t)number);
    }
    static const char* const thousands[] = {"", "M", "MM", "MMM"};
    static const char* const hundreds[] = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
    static const char* const tens[] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
    static const char* const units[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
    String text;
    text.Append(thousands[number / 1000]);
    text.Append(hundreds[(number % 1000) / 100]);
    text.Append(tens[(number % 100) / 10]);
    text.Append(units[number % 10]);
    return text;
}

String FormatRomanNumeral(uint32_t number)
{
    return FormatRomanNumeralForLanguage(number, LocalizationManager::GetInstance()->GetLanguage());
}

// Follows owner handles until one yields no actor and returns the last actor reached, which is the
// actor itself when it has no owner.
SOActor* SOActor_GetRootOwner(SOActor* actor)
{
    if (actor == nullptr)
    {
        return nullptr;
    }
    // Owner handles come from scripts and spawners; a chain that loops back must still end, so the walk
    // remembers where it has been (chains are a few links long).
    static constexpr int kMaxLinks = 64;
    SOActor* visited[kMaxLinks];
    int count = 0;
    SOActor* current = actor;
    visited[count++] = current;
    while (count < kMaxLinks)
    {
        ActorHandle owner;
        owner.object = current->owner.object;
        owner.serial = current->owner.serial;
        SOActor* next = owner.Get<SOActor>();
        if (next == nullptr)
        {
            break;
        }
        for (int i = 0; i < count; ++i)
        {
            if (visited[i] == next)
            {
                // In a loop such as A owned by B owned by A, a start at A returns B, the last
                // actor before the repeat.
                return current;
            }
        }
        visited[count++] = next;
        current = next;
    }
    return current;
}

float GetRootOwnerFloat(SOActor* actor, const char* name, float fallback)
{
    SOActor* root = SOActor_GetRootOwner(actor);
    if (root == nullptr)
    {
        return fallback;
    }
    KeyValueFloat* value = root->keyValues.GetKeyValueFloat(name);
    return value != nullptr ? value->value : fallback;
}

// Changes a value that already exists on the root owner and never creates one. With limits 0 and
// 100, 95 plus 10 ends at 100.
void ChangeRootOwnerFloat(SOActor* actor, const char* name, float delta, float minimum, float maximum)
{
    SOActor* root = SOActor_GetRootOwner(actor);
    if (root == nullptr)
    {
        return;
    }
    KeyValueFloat* value = root->keyValues.GetKeyValueFloat(name);
    if (value == nullptr)
    {
        return;
    }
    float v = value->value + delta;
    value->value = v < minimum ? minimum : (v < maximum ? v : maximum);
}

void SetRootOwnerFloat(SOActor* actor, const char* name, float value)
{
    SOActor* root = SOActor_GetRootOwner(actor);
    if (root != nullptr && name != nullptr)
    {
        root->keyValues.SetFloat(name, value);
    }
}

// Works on the actor itself, not its root owner. A missing value is stored with the fallback, so
// later reads find it.
int32_t GetOrAddActorInteger(SOActor* actor, const char* name, int32_t fallback)
{
    if (actor == nullptr || name == nullptr)
    {
        return fallback;
    }
    if (KeyValueInteger* value = actor->keyValues.GetKeyValueInteger(name))
    {
        return value->value;
    }
    actor->keyValues.SetInteger(name, fallback);
    return fallback;
}

float GetOrAddActorFloat(SOActor* actor, const char* name, float fallback)
{
    if (actor == nullptr || name == nullptr)
    {
        return fallback;
    }
    if (KeyValueFloat* value = actor->keyValues.GetKeyValueFloat(name))
    {
        return value->value;
    }
    actor->keyValues.SetFloat(name, fallback);
    return fallback;
}

// Null means no modifiers apply: the actor lacks the friend-or-foe flag or has no perks.
const ModifierSet* GetActorModifiers(SOActor* actor)
{
    if (actor == nullptr || !actor->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE))
    {
        return nullptr;
    }
    ActorPerks* perks = Actors_GetPerks(actor);
    return perks != nullptr ? perks->GetModifiers() : nullptr;
}

// Either source is enough to set the flag; the global rules are consulted only when the actor's
// own set does not have it.
bool GetModifierFlag(const char* name, SOActor* actor, bool includeGlobal)
{
    const ModifierSet* own = GetActorModifiers(actor);
    if (own != nullptr && own->GetBoolean(name, false))
    {
        return true;
    }
    const ModifierSet* global = includeGlobal ? ActorRules_GetGlobalModifiers() : nullptr;
    return global != nullptr && global->GetBoolean(name, false);
}

String GetModifierString(const char* name, SOActor* actor)
{
    const ModifierSet* own = GetActorModifiers(actor);
    const char* text = own != nullptr ? own->GetString(name, "") : "";
    return String(text != nullptr ? text : "");
}

float GetModifierMultiplier(const char* name, SOActor* actor, bool includeGlobal)
{
    const ModifierSet* own = GetActorModifiers(actor);
    return GetModifierMultiplierOf(own != nullptr ? own->GetFloat(name, 0.0f) : 0.0f, name, includeGlobal);
}

float GetModifierMultiplierOf(float own, const char* name, bool includeGlobal)
{
    const ModifierSet* global = includeGlobal ? ActorRules_GetGlobalModifiers() : nullptr;
    float s = global != nullptr ? global->GetFloat(name, 0.0f) : 0.0f;
    float sum = own + s;
    // The two bonuses are added, not multiplied: 0.25 and 0.1 give 1.35. The floor of -0.95 keeps
    // the multiplier at 0.05 or more, so it never reaches zero or turns negative.
    return 1.0f + (sum > -0.95f ? sum : -0.95f);
}

// Distance to the endless line through a and b, not to the segment between them. Going from (0,0)
// to (10,0), the point (5,3) gives -3 and (5,-3) gives 3. The two points must differ, as equal
// ones lead to 0/0; length reports their distance.
float SignedDistanceToLine(float ax, float ay, float bx, float by, float px, float py, float* length)
{
    float dx = bx - ax;
    float dy = by - ay;
    float l = std::sqrt(dx * dx + dy * dy);
    if (length != nullptr)
    {
        *length = l;
    }
    return ((by - ay) * px + bx * ay - (bx - ax) * py - by * ax) / l;
}

float PointToLineDistance(float ax, float ay, float bx, float by, float px, float py, float* length)
{
    return std::fabs(SignedDistanceToLine(ax, ay, bx, by, px, py, length));
}
