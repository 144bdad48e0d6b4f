// Physics materials from one data file, and their reactions to hits.
#include "world/PhysicsMaterial.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cv/Audio.h"
#include "cv/BitmapTable.h"
#include "cv/DataManager.h"
#include "content/ParticleEffect.h"
#include "world/Stage.h"
#include "world/StageLog.h"

namespace
{
// Owns every loaded material. Reactions refer to one another's materials by plain pointer, so
// single materials must not be deleted from it.
Array<PhysicsMaterial*> s_materials;

cv_bitmap_t* EngineBitmap(const char* name)
{
    return CV_Graphics_LoadBitmap(name, 4);
}

cv_sound_t* EngineSound(const char* name)
{
    return CV_Audio_LoadSound(name);
}

ParticleEffect* EngineEffect(const char* fileName)
{
    return ParticleEffectManager::GetInstance()->GetEffect(fileName);
}

// The stage's positional sound and effects belong to the stage update; until they are installed a
// reaction plays neither.
void NoSound(cv_sound_t*, const Vector3&, StageObject*) {}
void NoEffect(ParticleEffect*, const Vector3&, float) {}

// Places the decal in the hit actor's local space, so it is attached relative to that actor. The
// actor must not be null, which React checks before calling.
void StageDecal(cv_bitmap_t* bitmap, StageObject* hit, const Vector3& position, const Vector3& normal)
{
    Stage* stage = hit->GetStage();
    if (stage == nullptr)
    {
        return;
    }
    // The tangent: normal x (1, 1, 1) / sqrt 3, or normal x (1, 0, 0) for that very normal.
    const float k = 0.57735026f;
    Vector3 axis{k, k, k};
    if (normal.x == k && normal.y == k && normal.z == k)
    {
        axis = Vector3{1.0f, 0.0f, 0.0f};
    }
    // A cross product of parallel vectors is zero, hence the other axis for that one normal. For
    // normal (0, 0, 1) the tangent is (-k, k, 0); it is perpendicular to the normal but not of
    // unit length.
    Vector3 tangent{normal.y * axis.z - normal.z * axis.y, normal.z * axis.x - normal.x * axis.z,
                    normal.x * axis.y - normal.y * axis.x};
    const Matrix4 inv = hit->transform.GetInverseWorldMatrix();
    // The weight w is 1 for a position and 0 for a direction, so the actor's translation moves the
    // hit point but leaves normal and tangent alone.
    auto point = [&](const Vector3& p, float w)
    {
        return Vector3{inv.At(0, 0) * p.x + inv.At(0, 1) * p.y + inv.At(0, 2) * p.z + inv.At(0, 3) * w,
                       inv.At(1, 0) * p.x + inv.At(1, 1) * p.y + inv.At(1, 2) * p.z + inv.At(1, 3) * w,
                       inv.At(2, 0) * p.x + inv.At(2, 1) * p.y + inv.At(2, 2) * p.z + inv.At(2, 3) * w};
    };
    // Cancels the actor's scale so the decal keeps its size: an actor at scale 2 gets a decal at
    // 0.5. A scale of 0 would divide by zero and is treated as 1.
    float scale = hit->transform.scale != 0.0f ? 1.0f / hit->transform.scale : 1.0f;
    StageObject* decal =
        stage->CreateCollisionDecal(bitmap, point(position, 1.0f), point(normal, 0.0f), point(tangent, 0.0f),
                                    Color{1, 1, 1, 1}, true, hit, scale);
    (void)decal;
}

// Refusing here means React never reaches the default decal placement until another hook set is
// installed.
bool NoDecal(StageObject*)
{
    return false;
}

// With this default no reaction can match, because Load never stores a reaction whose other
// material is null.
PhysicsMaterial* NoMaterial(StageObject*)
{
    return nullptr;
}

// Filled by position, so the order must follow the fields of PhysicsMaterialHooks.
const PhysicsMaterialHooks kDefaults = {&EngineBitmap, &EngineSound, &EngineEffect, &NoSound,
                                        &StageDecal,   &NoEffect,    &NoDecal,      &NoMaterial};
PhysicsMaterialHooks s_hooks = kDefaults;

// The fallback covers a missing value only. Text that is not a number goes through atof and
// becomes 0.
float ValueOr(const char* text, float fallback)
{
    return text != nullptr ? (float)atof(text) : fallback;
}
} // namespace

// Copies the table, so the caller's need not live on; null brings back the defaults. The hooks are
// called without null checks, so each pointer must be set. The loading hooks run during LoadAll
// and have to be in place before it.
void PhysicsMaterial::SetHooks(const PhysicsMaterialHooks* hooks)
{
    s_hooks = hooks != nullptr ? *hooks : kDefaults;
}

const PhysicsMaterialHooks& PhysicsMaterial::GetHooks()
{
    return s_hooks;
}

// Deletes the reactions but not the materials, bitmaps, sounds or effects they point to.
PhysicsMaterial::~PhysicsMaterial()
{
    for (PhysicsMaterialReaction* reaction : reactions)
    {
        delete reaction;
    }
}

int PhysicsMaterial::GetNumberOfMaterials()
{
    return s_materials.Count();
}

PhysicsMaterial* PhysicsMaterial::GetByIndex(int index)
{
    return index >= 0 && index < s_materials.Count() ? s_materials[index] : nullptr;
}

// Pointers from GetByName or GetByIndex are invalid afterwards. The order of deletion does not
// matter, as no destructor reads another material.
void PhysicsMaterial::FreeAll()
{
    for (PhysicsMaterial* material : s_materials)
    {
        delete material;
    }
    s_materials.Free();
}

// The first match wins, so of two materials with the same id the later one is reachable by index
// alone.
PhysicsMaterial* PhysicsMaterial::GetByName(const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (PhysicsMaterial* material : s_materials)
    {
        if (strcmp(material->name.CStr(), name) == 0)
        {
            return material;
        }
    }
    return nullptr;
}

// Adds to whatever is already loaded; calling it again without FreeAll appends a second set of
// materials.
void PhysicsMaterial::LoadAll(const char* fileName)
{
    DMDatabase* database = DataManager::GetFrameworkInstance()->GetDatabase(fileName);
    if (database == nullptr)
    {
        return;
    }
    Array<const DMArray*> sources;
    Array<PhysicsMaterial*> made;
    for (int i = 0; i < database->GetNumberOfArrays(); ++i)
    {
        const DMArray* array = database->GetArrayByIndex(i);
        if (array->GetId() == nullptr || array->GetId()[0] == 0)
        {
            StageReport(1, "Array #%d is missing id in %s.", i, fileName);
            continue;
        }
        PhysicsMaterial* material = new PhysicsMaterial();
        material->name.Assign(array->GetId());
        s_materials.Add(material);
        sources.Add(array);
        // Grows in step with sources, so index i means the same material in both even when arrays
        // without an id were skipped or s_materials already held others.
        made.Add(material);
    }
    // Every material exists before any reaction names one.
    for (int i = 0; i < made.Count(); ++i)
    {
        made[i]->Load(sources[i]);
    }
}

void PhysicsMaterial::Load(const DMArray* array)
{
    friction = ValueOr(array->GetValue("friction"), 0.5f);
    restitution_coefficient = ValueOr(array->GetValue("restitution_coefficient"), 0.5f);
    density = ValueOr(array->GetValue("density"), 0.5f);
    dampening_factor = ValueOr(array->GetValue("dampening_factor"), 0.0f);
    for (int i = 0; i < array->GetNumberOfNodes(); ++i)
    {
        const DMNode* node = array->GetNodeByIndex(i);
        // GetByName returns null for a null name, so a node without an id takes the same path as
        // an unknown one.
        PhysicsMaterial* other = GetByName(node->GetId());
        if (other == nullptr)
        {
            StageReport(1, "Unknown material id '%s' reaction in material '%s'. Not loading.",
                        node->GetId() != nullptr ? node->GetId() : "(null)", name.CStr());
            continue;
        }
        PhysicsMaterialReaction* reaction = new PhysicsMaterialReaction();
        reaction->other = other;
        reaction->velocity_threshold = ValueOr(node->GetValue("velocity_threshold"), 50.0f);
        if (const char* effect = node->GetValue("hit_effect"))
        {
            reaction->hit_effect = s_hooks.getEffect(effect);
        }
        // All eight numbers are tried for both kinds, so gaps are allowed: decal_0 and decal_5
        // alone give two decals.
        for (int j = 0; j < 8; ++j)
        {
            char key[16];
            snprintf(key, sizeof(key), "decal_%d", j);
            if (const char* decal = node->GetValue(key))
            {
                reaction->decals.Add(s_hooks.loadBitmap(decal));
            }
            snprintf(key, sizeof(key), "sound_%d", j);
            if (const char* sound = node->GetValue(key))
            {
                reaction->sounds.Add(s_hooks.loadSound(sound));
            }
        }
        reactions.Add(reaction);
    }
}

// Finds the reaction to the moving actor's material and plays its sound, decal and effect. Returns
// null if an actor is missing or nothing matches.
const PhysicsMaterialReaction* PhysicsMaterial::React(StageObject* hitActor, StageObject* movingActor,
                                                      const Vector3& velocity, const Vector3& position,
                                                      const Vector3& normal)
{
    if (hitActor == nullptr || movingActor == nullptr)
    {
        return nullptr;
    }
    float speed = sqrtf(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    PhysicsMaterial* movingMaterial = s_hooks.getMaterial(movingActor);
    const PhysicsMaterialReaction* found = nullptr;
    for (const PhysicsMaterialReaction* reaction : reactions)
    {
        // The first match in file order wins and the threshold is inclusive. With thresholds 50
        // and then 200 for the same material, a speed of 300 still takes the first, so the higher
        // one has to be listed earlier.
        if (reaction->other == movingMaterial && reaction->velocity_threshold <= speed)
        {
            found = reaction;
            break;
        }
    }
    if (found == nullptr)
    {
        return nullptr;
    }
    if (found->sounds.Count() > 0)
    {
        // One sound is drawn at random per hit. The count was tested above, since a remainder by
        // zero is undefined.
        s_hooks.playSound(found->sounds[rand() % found->sounds.Count()], position, movingActor);
    }
    if (found->decals.Count() > 0 && s_hooks.wantsDecal(hitActor))
    {
        s_hooks.placeDecal(found->decals[rand() % found->decals.Count()], hitActor, position, normal);
    }
    if (found->hit_effect != nullptr)
    {
        Vector3 d = velocity;
        // A threshold of 0 or less lets a motionless hit through, and dividing by its speed would
        // pass NaN on to the effect.
        if (speed > 0.0f)
        {
            d = Vector3{d.x / speed, d.y / speed, d.z / speed};
        }
        float dot = d.x * normal.x + d.y * normal.y + d.z * normal.z;
        // Mirrors the direction about the surface, assuming a unit normal. Direction (0.6, -0.8,
        // 0) on normal (0, 1, 0) has dot -0.8 and becomes (0.6, 0.8, 0), so the effect is turned
        // to about 0.93 radians.
        Vector3 r{d.x - 2.0f * dot * normal.x, d.y - 2.0f * dot * normal.y, d.z - 2.0f * dot * normal.z};
        float length = sqrtf(r.x * r.x + r.y * r.y + r.z * r.z);
        if (length > 0.0f)
        {
            r = Vector3{r.x / length, r.y / length, r.z / length};
        }
        s_hooks.spawnEffect(found->hit_effect, position, atan2f(r.y, r.x));
    }
    return found;
}
