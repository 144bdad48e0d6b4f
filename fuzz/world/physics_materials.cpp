// Physics material files: arbitrary bytes as "physics-materials.xml", read through the data manager into the
// materials and their reactions to one another, then every pair made to react at a few speeds. Bitmaps,
// sounds and effects resolve to stand-ins; actors are stand-ins whose material is chosen by the test.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "../ManagedDatabase.h"
#include "world/PhysicsMaterial.h"

namespace
{
const char kName[] = "physics-materials.xml";
char s_stand_in;
PhysicsMaterial* s_moving = nullptr;

cv_bitmap_t* Bitmap(const char*)
{
    return (cv_bitmap_t*)(void*)&s_stand_in;
}
cv_sound_t* Sound(const char*)
{
    return (cv_sound_t*)(void*)&s_stand_in;
}
ParticleEffect* Effect(const char*)
{
    return (ParticleEffect*)(void*)&s_stand_in;
}
void Play(cv_sound_t*, const Vector3&, StageObject*) {}
void Decal(cv_bitmap_t*, StageObject*, const Vector3&, const Vector3&) {}
void Spawn(ParticleEffect*, const Vector3&, float) {}
bool WantsDecal(StageObject*)
{
    return true;
}
PhysicsMaterial* MaterialOf(StageObject*)
{
    return s_moving;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const PhysicsMaterialHooks hooks = {Bitmap, Sound, Effect,     Play,
                                               Decal,  Spawn, WantsDecal, MaterialOf};
    PhysicsMaterial::SetHooks(&hooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PutManagedDatabase(kName, data, size);
    PhysicsMaterial::LoadAll(kName);
    ReleaseManagedDatabases();
    StageObject* actor = (StageObject*)(void*)&s_stand_in;
    const int count = PhysicsMaterial::GetNumberOfMaterials();
    for (int i = 0; i < count && i < 16; ++i)
    {
        for (int j = 0; j < count && j < 16; ++j)
        {
            s_moving = PhysicsMaterial::GetByIndex(j);
            for (float speed : {0.0f, 49.0f, 1000.0f})
            {
                PhysicsMaterial::GetByIndex(i)->React(actor, actor, Vector3{speed, 0.0f, 0.0f}, Vector3{},
                                                      Vector3{0.0f, 1.0f, 0.0f});
            }
        }
    }
    s_moving = nullptr;
    PhysicsMaterial::FreeAll();
    return 0;
}
