// The stage script API's creation of stage objects, one-shot effects, the operations that belong to one
// kind of object, and the actor type questions.
#include <cmath>

#include "ScriptSupport.h"
#include "StageScriptNatives.h"
#include "StageScriptSupport.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "cv/Bitmap.h"
#include "cv/Font.h"
#include "content/ParticleEffect.h"
#include "world/SODecal.h"
#include "world/SOLight.h"
#include "world/SOMarker.h"
#include "world/SOParticleEmitter.h"
#include "world/SOSoundSource.h"

using namespace stagescript;

namespace
{
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// Starting radius for each marker made by script; Marker_SetRadius changes it afterwards.
const float kMarkerRadius = 16.0f;

// The engine API is fetched anew on each call and may be absent, so callers test the result, and
// the function pointer they need, before using either.
cv_graphics_api_t* Graphics()
{
    cv_api_t* api = Scripting_GetEngineApi();
    return api != nullptr ? api->graphics : nullptr;
}

// A string and x, y, z counted back from the last argument.
bool ReadNameAndPosition(HSQUIRRELVM vm, const SQChar** name, Vector3* position)
{
    return scriptargs::Run(vm, -4, name, &position->x, &position->y, &position->z);
}

// The handle (reported when not a number) and the object of that kind, or none.
template <typename T>
bool ReadTyped(HSQUIRRELVM vm, SQInteger index, const char* badText, uint32_t kind, T** object)
{
    // Only a value that is not a number is reported. A numeric handle that finds no object of the
    // kind returns false without a message.
    SQInteger handle = 0;
    if (!scriptargs::Integer(vm, index, &handle))
    {
        SCRIPT_REPORT(1, "%s", badText);
        return false;
    }
    *object = static_cast<T*>(FindObjectOfKind(handle, kind));
    // The cast above is unchecked and relies on the kind filter in FindObjectOfKind. The kind
    // passed in must therefore belong to T: SO_KIND_LIGHT goes with SOLight, SO_KIND_MARKER with
    // SOMarker.
    return *object != nullptr;
}

ActorType* GetType(const char* name)
{
    return ActorTypeRegistry::Global().GetActorType(name, true);
}

// The type named by the last argument, or none.
ActorType* ReadType(HSQUIRRELVM vm)
{
    const SQChar* name = nullptr;
    return scriptargs::String(vm, -1, &name) ? GetType(name) : nullptr;
}

// A decal made on the ground, placed where it lies (its turn and size kept) as the stage's loader places
// what it reads, which files it in the stage's index when it is made.
StageObject* FileDecal(Stage* stage, StageObject* decal)
{
    // A null decal passes straight through, so callers can wrap the creation call and hand the
    // result to ReturnHandle without a test of their own.
    if (decal != nullptr)
    {
        stage->SetObjectPosition(decal, decal->transform.position);
    }
    return decal;
}

// The bounding box of a type in its own frame; false when it has none.
bool GetTypeBox(const ActorType* type, Vector3* minimum, Vector3* maximum)
{
    const Collider& collider = type->collider;
    // Only these three kinds count as having a box. For any other kind the outputs are left
    // untouched, so callers must check the result before reading them.
    if (collider.kind != COLLIDER_KIND_SPHERE && collider.kind != COLLIDER_KIND_CYLINDER &&
        collider.kind != COLLIDER_KIND_MESH)
    {
        return false;
    }
    // The bounds come as a centre and half extents, and the corners are the centre minus and plus
    // those: a centre of 5 with a half extent of 10 spans -5 to 15.
    ColliderBounds bounds;
    collider.ComputeBounds(&bounds);
    *minimum = Vector3{bounds.centre.x - bounds.half_extents.x, bounds.centre.y - bounds.half_extents.y,
                       bounds.centre.z - bounds.half_extents.z};
    *maximum = Vector3{bounds.centre.x + bounds.half_extents.x, bounds.centre.y + bounds.half_extents.y,
                       bounds.centre.z + bounds.half_extents.z};
    return true;
}
} // namespace

namespace stagenatives
{
SQInteger Stage_CreateActor(HSQUIRRELVM vm)
{
    const SQChar* typeName = nullptr;
    Vector3 position;
    Stage* stage = GetCurrentStage();
    if (!ReadNameAndPosition(vm, &typeName, &position) || stage == nullptr)
    {
        return 0;
    }
    ActorType* type = GetType(typeName);
    // An unknown type name takes the same path as a failed creation: null goes to ReturnHandle.
    // Actors made here start at angle zero.
    return ReturnHandle(vm, type != nullptr ? stage->CreateActor(type, position, false, 0.0f) : nullptr);
}

SQInteger Stage_CreateMarker(HSQUIRRELVM vm)
{
    const SQChar* id = nullptr;
    Vector3 position;
    Stage* stage = GetCurrentStage();
    if (!ReadNameAndPosition(vm, &id, &position) || stage == nullptr)
    {
        return 0;
    }
    StageObject* marker = stage->CreateMarker(position, kMarkerRadius);
    if (marker != nullptr)
    {
        // The name is set before the marker is placed, so it is already in place when the marker
        // enters the index.
        marker->SetName(id);
        // Placed as the stage's loader places what it reads, which files it in the stage's index: queries
        // in the same script find it.
        stage->SetObjectPosition(marker, position);
    }
    return ReturnHandle(vm, marker);
}

SQInteger Stage_CreateSoundSource(HSQUIRRELVM vm)
{
    const SQChar* sound = nullptr;
    Vector3 position;
    Stage* stage = GetCurrentStage();
    if (!ReadNameAndPosition(vm, &sound, &position) || stage == nullptr)
    {
        return 0;
    }
    StageObject* source = stage->CreateSoundSource(position, 128.0f, 256.0f);
    if (source != nullptr)
    {
        // The cast holds because the object has just come from CreateSoundSource. As with markers,
        // the object is set up first and placed afterwards.
        static_cast<SOSoundSource*>(source)->SetSound(sound);
        // Filed in the stage's index when made, as a loaded one is.
        stage->SetObjectPosition(source, position);
    }
    return ReturnHandle(vm, source);
}

SQInteger Stage_CreateLight(HSQUIRRELVM vm)
{
    SQInteger type = 0;
    Vector3 position;
    Stage* stage = GetCurrentStage();
    if (!scriptargs::Run(vm, -4, &type, &position.x, &position.y, &position.z) || stage == nullptr)
    {
        return 0;
    }
    // Lights start out white; a script tints them afterwards through Light_SetColor with the
    // returned handle.
    StageObject* light = stage->CreateLight((int32_t)type, kWhite, position);
    // Filed in the stage's index when made, as a loaded one is: the lighting finds lights there, and so do
    // queries in the same script.
    stage->SetObjectPosition(light, position);
    return ReturnHandle(vm, light);
}

SQInteger Stage_CreateDecalOnGround(HSQUIRRELVM vm)
{
    const SQChar* file = nullptr;
    SQFloat x = 0.0f;
    SQFloat y = 0.0f;
    SQFloat angle = 0.0f;
    SQFloat scale = 0.0f;
    Stage* stage = GetCurrentStage();
    if (!scriptargs::Run(vm, -5, &file, &x, &y, &angle, &scale) || stage == nullptr)
    {
        return 0;
    }
    cv_graphics_api_t* graphics = Graphics();
    cv_bitmap_t* bitmap =
        graphics != nullptr && graphics->GetBitmap != nullptr ? graphics->GetBitmap(file) : nullptr;
    // Without graphics, or without a bitmap for the name, no decal is made and the script receives
    // null.
    if (bitmap == nullptr)
    {
        return 0;
    }
    // The decal lies at height zero, untinted, with its angle turned from degrees to radians.
    // FileDecal then places it at the position it already has, which leaves it where it is but
    // enters it in the index.
    return ReturnHandle(vm, FileDecal(stage, stage->CreateDecal(bitmap, Vector3{x, y, 0.0f}, kWhite,
                                                                (float)(angle * kDegreesToRadians), scale)));
}

SQInteger Stage_CreateTextDecalOnGround(HSQUIRRELVM vm)
{
    const SQChar* fontName = nullptr;
    const SQChar* text = nullptr;
    SQFloat x = 0.0f;
    SQFloat y = 0.0f;
    SQFloat angle = 0.0f;
    SQFloat scale = 0.0f;
    Stage* stage = GetCurrentStage();
    // Takes two strings, font and text, ahead of the same x, y, angle and scale as the bitmap
    // decal, hence the start at -6.
    if (!scriptargs::Run(vm, -6, &fontName, &text, &x, &y, &angle, &scale) || stage == nullptr)
    {
        return 0;
    }
    cv_graphics_api_t* graphics = Graphics();
    cv_font_t* font =
        graphics != nullptr && graphics->GetFont != nullptr ? graphics->GetFont(fontName) : nullptr;
    // The font and text arguments select the other CreateDecal overload; from there the decal is
    // filed and returned just as a bitmap decal is.
    return ReturnHandle(vm, FileDecal(stage, stage->CreateDecal(font, text, Vector3{x, y, 0.0f}, kWhite,
                                                                (float)(angle * kDegreesToRadians), scale)));
}

SQInteger Stage_CreateParticleEmitter(HSQUIRRELVM vm)
{
    const SQChar* effectName = nullptr;
    Vector3 position;
    SQFloat interval = 0.0f;
    Stage* stage = GetCurrentStage();
    // The interval is the last argument, after the position, so the name and position start one
    // slot further back than ReadNameAndPosition expects and are read here directly.
    if (!scriptargs::Run(vm, -5, &effectName, &position.x, &position.y, &position.z, &interval) ||
        stage == nullptr)
    {
        return 0;
    }
    StageObject* object = stage->CreateParticleEmitter(position);
    if (object != nullptr)
    {
        SOParticleEmitter* emitter = static_cast<SOParticleEmitter*>(object);
        emitter->SetEffect(ParticleEffectManager::GetInstance()->GetEffect(effectName));
        emitter->SetEmitInterval(interval);
        // Placed once its effect is set, which files it in the stage's index as a loaded or parented emitter
        // is: culling and queries find it from the moment it is made, not only after its first update in
        // view.
        stage->SetObjectPosition(emitter, position);
    }
    return ReturnHandle(vm, object);
}

// Fires an effect once and returns nothing to the script: no stage object is made, so there is no
// handle to move or remove it by. Stage_CreateParticleEmitter is the lasting counterpart.
SQInteger Stage_SpawnEffect(HSQUIRRELVM vm)
{
    const SQChar* effectName = nullptr;
    SQFloat x = 0.0f;
    SQFloat y = 0.0f;
    SQFloat z = 0.0f;
    SQFloat angle = 0.0f;
    // Index 2 counts up from the bottom of the call's stack, where slot 1 holds the Squirrel
    // environment object. The arguments are thus found from the first one on, while the other
    // functions here count back from the last.
    if (!scriptargs::Run(vm, 2, &effectName, &x, &y, &z, &angle))
    {
        return 0;
    }
    ParticleEffectManager* effects = ParticleEffectManager::GetInstance();
    ParticleEffect* effect = effects->GetEffect(effectName);
    if (effect == nullptr)
    {
        return 0;
    }
    // A quaternion holds the sine and cosine of half the turn, so the angle is halved as it is
    // converted to radians.
    double half = angle * kDegreesToRadians * 0.5;
    ParticleEmitInfo info;
    info.target = SOActor_GetStageParticleSystem(GetCurrentStage());
    info.position[0] = x;
    info.position[1] = y;
    info.position[2] = z;
    // The scalar part comes first and the z part last, which makes this a turn about the vertical
    // axis. An angle of 90 degrees gives about 0.707, 0, 0, 0.707, and an angle of zero gives 1,
    // 0, 0, 0.
    info.rotation[0] = (float)std::cos(half);
    info.rotation[1] = 0.0f;
    info.rotation[2] = 0.0f;
    info.rotation[3] = (float)std::sin(half);
    info.scale = 1.0f;
    effects->EmitEffect(effect, info);
    return 0;
}

SQInteger Light_SetRadius(HSQUIRRELVM vm)
{
    SQFloat radius = 0.0f;
    SOLight* light = nullptr;
    // The handle is read before the value, so a bad handle is reported even when the radius is
    // wrong too. A wrong radius alone ends the call without a message. The other light setters
    // follow the same order.
    if (ReadTyped(vm, -2, "sqf_Light_SetRadius - bad stage object index", SO_KIND_LIGHT, &light) &&
        scriptargs::Float(vm, -1, &radius))
    {
        light->SetRadius(radius);
    }
    return 0;
}

SQInteger Light_SetColor(HSQUIRRELVM vm)
{
    SQFloat r = 0.0f;
    SQFloat g = 0.0f;
    SQFloat b = 0.0f;
    SOLight* light = nullptr;
    if (ReadTyped(vm, -4, "sqf_Light_SetRadius - bad stage object index", SO_KIND_LIGHT, &light) &&
        scriptargs::Run(vm, -3, &r, &g, &b))
    {
        light->SetColor(r, g, b);
    }
    return 0;
}

SQInteger Light_SetDirection(HSQUIRRELVM vm)
{
    // The components are read into a local first, so a wrong-typed one leaves the light's
    // direction whole. The vector is stored with the length the script gave it.
    Vector3 direction;
    SOLight* light = nullptr;
    if (ReadTyped(vm, -4, "sqf_Light_SetDirection - bad stage object index", SO_KIND_LIGHT, &light) &&
        scriptargs::Run(vm, -3, &direction.x, &direction.y, &direction.z))
    {
        light->direction = direction;
    }
    return 0;
}

SQInteger Light_SetShadows(HSQUIRRELVM vm)
{
    bool flag = false;
    SOLight* light = nullptr;
    if (ReadTyped(vm, -2, "sqf_Light_SetShadows - bad stage object index", SO_KIND_LIGHT, &light) &&
        scriptargs::Bool(vm, -1, &flag))
    {
        light->castShadows = flag;
    }
    return 0;
}

SQInteger Light_SetHilight(HSQUIRRELVM vm)
{
    bool flag = false;
    SOLight* light = nullptr;
    if (ReadTyped(vm, -2, "sqf_Light_SetHilight - bad stage object index", SO_KIND_LIGHT, &light) &&
        scriptargs::Bool(vm, -1, &flag))
    {
        light->drawHilight = flag;
    }
    return 0;
}

SQInteger Marker_SetRadius(HSQUIRRELVM vm)
{
    SQFloat radius = 0.0f;
    SOMarker* marker = nullptr;
    if (ReadTyped(vm, -2, "sqf_Marker_SetRadius - bad stage object index", SO_KIND_MARKER, &marker) &&
        scriptargs::Float(vm, -1, &radius))
    {
        // The new cylinder has to be set before the transform update, so that the update works
        // from the new radius.
        marker->SetCylinder(radius);
        marker->UpdateTransform();
    }
    return 0;
}

SQInteger SoundSource_SetSound(HSQUIRRELVM vm)
{
    const SQChar* sound = nullptr;
    SOSoundSource* source = nullptr;
    if (ReadTyped(vm, -2, "sqf_SoundSource_SetRadius - bad stage object index", SO_KIND_SOUND_SOURCE,
                  &source) &&
        scriptargs::String(vm, -1, &sound))
    {
        source->SetSound(sound);
    }
    return 0;
}

SQInteger SoundSource_SetRadius(HSQUIRRELVM vm)
{
    SQFloat radius = 0.0f;
    SOSoundSource* source = nullptr;
    if (ReadTyped(vm, -2, "sqf_SoundSource_SetRadius - bad stage object index", SO_KIND_SOUND_SOURCE,
                  &source) &&
        scriptargs::Float(vm, -1, &radius))
    {
        // One script value sets both radii, with the inner at half the outer: 200 gives an inner
        // radius of 100 and an outer radius of 200.
        source->innerRadius = radius * 0.5f;
        source->outerRadius = radius;
    }
    return 0;
}

SQInteger SoundSource_SetLooping(HSQUIRRELVM vm)
{
    bool flag = false;
    SOSoundSource* source = nullptr;
    if (ReadTyped(vm, -2, "sqf_SoundSource_SetRadius - bad stage object index", SO_KIND_SOUND_SOURCE,
                  &source) &&
        scriptargs::Bool(vm, -1, &flag))
    {
        source->looping = flag;
    }
    return 0;
}

SQInteger Decal_SetColor(HSQUIRRELVM vm)
{
    SQInteger handle = 0;
    if (!scriptargs::Integer(vm, -5, &handle))
    {
        SCRIPT_REPORT(1, "sqf_Decal_SetColor - bad stage object index");
        return 0;
    }
    // All four components are gathered here before the decal is touched, so a wrong-typed one
    // changes nothing. Stage_SetGroundTileColor differs: it keeps the components it read before
    // the bad one.
    SQFloat rgba[4] = {};
    if (!scriptargs::Run(vm, -4, &rgba[0], &rgba[1], &rgba[2], &rgba[3]))
    {
        SCRIPT_REPORT(1, "sqf_Decal_SetColor - parameter not float");
        return 0;
    }
    // The lookup comes after both argument checks, so wrong types are reported even when the
    // handle names no decal. A handle without a decal is ignored silently.
    SODecal* decal = static_cast<SODecal*>(FindObjectOfKind(handle, SO_KIND_DECAL));
    if (decal != nullptr)
    {
        for (int i = 0; i < 4; ++i)
        {
            decal->color[i] = rgba[i];
        }
        // The quad carries the packed colour.
        decal->UpdateTransform();
    }
    return 0;
}

SQInteger Actor_GetActorType(HSQUIRRELVM vm)
{
    SOActor* actor = nullptr;
    // ReadTyped has to come first: the actor pointer may be followed only once it has succeeded. A
    // bad handle and an actor without a type both give null.
    if (!ReadTyped(vm, -1, "sqf_Actor_GetActorType - bad stage object index", SO_KIND_ACTOR, &actor) ||
        actor->GetActorType() == nullptr)
    {
        return 0;
    }
    // A length of -1 makes Squirrel measure the zero-terminated string itself.
    sq_pushstring(vm, actor->GetActorType()->GetName(), -1);
    return 1;
}

SQInteger Actor_SetTargetAngle(HSQUIRRELVM vm)
{
    SQInteger handle = 0;
    if (!scriptargs::Integer(vm, -2, &handle))
    {
        SCRIPT_REPORT(1, "sqf_Actor_SetTargetAngle - bad stage object index");
        return 0;
    }
    SQFloat angle = 0.0f;
    if (!scriptargs::Float(vm, -1, &angle))
    {
        SCRIPT_REPORT(1, "sqf_Actor_SetTargetAngle - parameter 2 not float");
        return 0;
    }
    // Both arguments have been checked by now, each with its own message, so what remains is a
    // handle that finds no actor, which is ignored.
    SOActor* actor = SOActor_From(FindObjectOfKind(handle, SO_KIND_ACTOR));
    if (actor != nullptr)
    {
        // The angle is kept in radians, so 180 from a script is stored as about 3.1416.
        // Actor_GetTargetAngle converts it back, and scripts deal in degrees both ways.
        actor->properties.aimAngle = (float)(angle * kDegreesToRadians);
    }
    return 0;
}

SQInteger Actor_GetTargetAngle(HSQUIRRELVM vm)
{
    SOActor* actor = nullptr;
    if (!ReadTyped(vm, -1, "sqf_Actor_GetTargetAngle - bad stage object index", SO_KIND_ACTOR, &actor))
    {
        return 0;
    }
    sq_pushfloat(vm, (SQFloat)(actor->properties.aimAngle * kRadiansToDegrees));
    return 1;
}

// Together with ActorType_GetActorTypeIdByIndex this lets a script walk the registry: valid
// indexes run from 0 to this count less one.
SQInteger ActorType_GetNumberOfActorTypes(HSQUIRRELVM vm)
{
    sq_pushinteger(vm, ActorTypeRegistry::Global().GetCount());
    return 1;
}

SQInteger ActorType_GetActorTypeIdByIndex(HSQUIRRELVM vm)
{
    SQInteger index = 0;
    ActorTypeRegistry& registry = ActorTypeRegistry::Global();
    // The index is compared as an SQInteger before it is narrowed to int, and one outside the
    // registry gives null.
    if (!scriptargs::Integer(vm, -1, &index) || index < 0 || index >= registry.GetCount())
    {
        return 0;
    }
    ActorType* type = registry.GetByIndex((int)index);
    if (type == nullptr)
    {
        return 0;
    }
    sq_pushstring(vm, type->GetName(), -1);
    return 1;
}

SQInteger ActorType_GetBoundingCircleRadius(HSQUIRRELVM vm)
{
    ActorType* type = ReadType(vm);
    if (type == nullptr)
    {
        return 0;
    }
    ColliderBounds bounds;
    // The radius is read straight from the computed bounds, without the kind test in GetTypeBox
    // and without the bitmap fallback that the box dimensions have.
    type->collider.ComputeBounds(&bounds);
    sq_pushfloat(vm, bounds.radius_xy);
    return 1;
}

SQInteger ActorType_GetBoundingBoxDimensions(HSQUIRRELVM vm)
{
    ActorType* type = ReadType(vm);
    if (type == nullptr)
    {
        return 0;
    }
    Vector3 lo;
    Vector3 hi;
    // Three sources are tried in turn: the collider's box, the size of the type's initial bitmap,
    // then a fixed size. A known type therefore yields a size in every case, and only an unknown
    // name gives null. A box from -5 to 15 on x reports 20.
    if (GetTypeBox(type, &lo, &hi))
    {
        PushVector(vm, hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
    }
    else if (type->initialBitmapA != nullptr)
    {
        // A bitmap is flat, so the height is given as 1: a 64 by 32 image yields 64, 32, 1.
        PushVector(vm, (float)type->initialBitmapA->width, (float)type->initialBitmapA->height, 1.0f);
    }
    else
    {
        PushVector(vm, 10.0f, 10.0f, 1.0f);
    }
    return 1;
}

SQInteger ActorType_GetBoundingBoxCenterOffset(HSQUIRRELVM vm)
{
    ActorType* type = ReadType(vm);
    Vector3 lo;
    Vector3 hi;
    // The type test must precede GetTypeBox, which dereferences it. There is no fallback here, so
    // a type sized from its bitmap has dimensions but a null offset, and scripts need to allow for
    // that.
    if (type == nullptr || !GetTypeBox(type, &lo, &hi))
    {
        return 0;
    }
    // The midpoint of the two corners is the box centre in the type's own frame: -5 and 15 give 5.
    // It is zero on each axis when the box is centred on the origin.
    PushVector(vm, (lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f);
    return 1;
}
} // namespace stagenatives
