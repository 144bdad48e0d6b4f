// Effect files: one component list per detail level, derived lists for the lower levels, and the registry.
#include <mutex>
#include <cmath>
#include <cstring>

#include "ParticleEffectLog.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "content/ParticleEffect.h"
#include "content/ParticleSystem.h"

namespace
{
// The index is the detail level: Load matches array ids against these names and Save writes them
// back, so their order has to follow the PARTICLE_DETAIL constants.
const char* const kLevelNames[PARTICLE_DETAIL_LEVEL_COUNT] = {"DEFAULT", "MEDIUM", "LOW"};

// Takes the pointer by reference so that the owner's slot becomes null along with the deletion.
// ChooseList reads a null slot as "not built yet", so a stale pointer here would be emitted from.
// The list owns its components.
void DeleteList(ParticleComponentList*& list)
{
    if (list)
    {
        for (ParticleEffectComponent* c : *list)
        {
            delete c;
        }
        delete list;
        list = nullptr;
    }
}
} // namespace

ParticleEffect::ParticleEffect(const char* name_) : name(name_) {}

ParticleEffect::~ParticleEffect()
{
    Clear();
}

// Replaces only the levels the database names; other slots keep what they hold, which is why
// Reload clears first. A null database leaves the lists alone, so a new effect stays empty and
// emits nothing.
void ParticleEffect::Load(const DMDatabase* database)
{
    if (database == nullptr)
    {
        return;
    }
    const char* fileName = database->GetName() ? database->GetName() : "";
    // A bitmap or curve the file names that cannot be read is reported with the copy of the file that asked.
    String readFrom = FindFileInSearchPaths(fileName);
    ReportContextScope reading(readFrom.IsEmpty() ? fileName : readFrom.CStr());
    for (int i = 0; i < database->GetNumberOfArrays(); ++i)
    {
        const DMArray* array = database->GetArrayByIndex(i);
        // A null array ends the whole load, but levels read in earlier passes stay in place.
        if (array == nullptr)
        {
            ParticleReport(1, "Unabled to load effect from file '%s'", fileName);
            return;
        }
        const char* id = array->GetId();
        int level = -1;
        // The loop has no early exit, so a match must survive the later passes: for "LOW", level
        // stays -1 at l = 0 and 1 and becomes 2 at l = 2. A null id skips the loop and is reported
        // below as invalid.
        for (int l = 0; l < PARTICLE_DETAIL_LEVEL_COUNT && id; ++l)
        {
            level = strcmp(id, kLevelNames[l]) == 0 ? l : level;
        }
        if (level < 0)
        {
            ParticleReport(1, "Effect file file '%s': invalid detail level '%s'.", fileName, id ? id : "");
            continue;
        }
        // A second array of the same level replaces the first.
        DeleteList(lists[level]);
        // An array without nodes still yields a non-null, empty list. ChooseList then returns that
        // list and derives nothing for the level.
        lists[level] = new ParticleComponentList();
        LoadComponents(lists[level], database, array);
    }
}

// Appends one component per node and hands ownership to the list. A null array leaves the list as
// it was, so callers need not check their array lookup first.
void ParticleEffect::LoadComponents(ParticleComponentList* list, const DMDatabase* database,
                                    const DMArray* array)
{
    if (list == nullptr || database == nullptr || array == nullptr)
    {
        return;
    }
    for (int i = 0; i < array->GetNumberOfNodes(); ++i)
    {
        ParticleEffectComponent* component = new ParticleEffectComponent();
        component->Load(database, array->GetNodeByIndex(i));
        list->Add(component);
    }
}

void ParticleEffect::Clear()
{
    for (ParticleComponentList*& list : lists)
    {
        DeleteList(list);
    }
}

// Clearing first also drops the derived lists, which would otherwise keep values from the earlier
// load; ChooseList builds them again on demand. Pointers to components taken before this call are
// dead afterwards.
void ParticleEffect::Reload()
{
    Clear();
    DataManager* manager = DataManager::GetFrameworkInstance();
    DMDatabase* database = manager->GetDatabase(name.CStr());
    Load(database);
    if (database)
    {
        manager->ReleaseDatabase(database);
    }
}

// Writes only levels that have components of their own. Returns false for a null name or when no
// database can be created, otherwise the outcome of the write.
bool ParticleEffect::Save(const char* fileName) const
{
    if (fileName == nullptr)
    {
        return false;
    }
    DataManager* manager = DataManager::GetFrameworkInstance();
    DMDatabase* database = manager->CreateDatabase(fileName);
    if (database == nullptr)
    {
        return false;
    }
    for (int level = 0; level < PARTICLE_DETAIL_LEVEL_COUNT; ++level)
    {
        const ParticleComponentList* list = lists[level];
        // The first component speaks for the whole list, and the count test must come before it is
        // indexed. A skipped level gets no array, so a later load leaves its slot null and the
        // level is derived again.
        if (list == nullptr || list->count == 0 || (*list)[0]->is_derived)
        {
            continue;
        }
        DMArray* array = database->CreateArray(kLevelNames[level]);
        for (const ParticleEffectComponent* c : *list)
        {
            c->Save(array->AddNode());
        }
    }
    // The file the effect was read from lends its layout: only the values that differ change in it.
    bool saved = database->SaveKeepingLayout(fileName, FindFileInSearchPaths(name.CStr()).CStr());
    manager->ReleaseDatabase(database);
    return saved;
}

// Leaves a single DEFAULT component holding the declared defaults, for example number_of_particles
// "1" and age_to_die "0.5;0.8".
void ParticleEffect::InitNew()
{
    Clear();
    lists[PARTICLE_DETAIL_DEFAULT] = new ParticleComponentList();
    lists[PARTICLE_DETAIL_DEFAULT]->Add(new ParticleEffectComponent());
}

// Parses the DEFAULT array into fresh components and lets ApplyDetailLevel adjust each, so the
// DEFAULT list in memory is not touched. ChooseList calls this only for levels above DEFAULT,
// because it needs an existing DEFAULT list and a missing requested one.
void ParticleEffect::DeriveDetailLevel(int level)
{
    if (level < 0 || level >= PARTICLE_DETAIL_LEVEL_COUNT)
    {
        return;
    }
    DeleteList(lists[level]);
    lists[level] = new ParticleComponentList();
    if (lists[PARTICLE_DETAIL_DEFAULT] && level != PARTICLE_DETAIL_DEFAULT)
    {
        // The copy is taken from the file; the database stays registered for later derivations.
        DMDatabase* database = DataManager::GetFrameworkInstance()->GetDatabase(name.CStr());
        if (database)
        {
            LoadComponents(lists[level], database, database->GetArray("DEFAULT"));
        }
    }
    // The slot was given a new list above, so it can be dereferenced even when no database was
    // found; the loop then has nothing to do.
    for (ParticleEffectComponent* c : *lists[level])
    {
        c->ApplyDetailLevel(level);
    }
}

// Unlike DeriveDetailLevel, this skips ApplyDetailLevel, so the level starts with the full default
// values. DEFAULT is refused as a target because its own list would be deleted first.
void ParticleEffect::CopyDefaultToDetailLevel(int level)
{
    if (level < 0 || level >= PARTICLE_DETAIL_LEVEL_COUNT || level == PARTICLE_DETAIL_DEFAULT)
    {
        return;
    }
    DeleteList(lists[level]);
    lists[level] = new ParticleComponentList();
    DMDatabase* database = DataManager::GetFrameworkInstance()->GetDatabase(name.CStr());
    if (database)
    {
        LoadComponents(lists[level], database, database->GetArray("DEFAULT"));
    }
}

// Emptying a slot above DEFAULT does not switch that level off: while a DEFAULT list exists,
// ChooseList derives the level again when it is next asked for.
void ParticleEffect::DeleteDetailLevel(int level)
{
    if (level >= 0 && level < PARTICLE_DETAIL_LEVEL_COUNT)
    {
        DeleteList(lists[level]);
    }
}

// Clamps the level (5 becomes 2, -1 becomes 0) and may build a missing list on the way, so merely
// emitting can change the effect's lists.
ParticleComponentList* ParticleEffect::ChooseList(int level)
{
    if (level < 0 || level >= PARTICLE_DETAIL_LEVEL_COUNT)
    {
        level = level < 0 ? 0 : PARTICLE_DETAIL_LEVEL_COUNT - 1;
    }
    if (lists[level] == nullptr && lists[PARTICLE_DETAIL_DEFAULT] != nullptr)
    {
        DeriveDetailLevel(level);
    }
    // Matters when there is no DEFAULT list to derive from: a request for LOW with only MEDIUM
    // loaded returns MEDIUM. The search never goes to a higher index, so a request for DEFAULT
    // returns null in that case.
    for (int l = level; l >= 0; --l)
    {
        if (lists[l])
        {
            return lists[l];
        }
    }
    return nullptr;
}

// The manager's detail level is read on each call, so a changed setting takes hold with the next
// emit.
void ParticleEffect::Emit(const ParticleEmitInfo& info)
{
    ParticleComponentList* list = ChooseList(ParticleEffectManager::GetInstance()->GetDetailLevel());
    if (list)
    {
        for (ParticleEffectComponent* c : *list)
        {
            c->Emit(info);
        }
    }
}

// Angles are in radians and q is stored scalar first (w, x, y, z). It is the product of the x, y
// and z axis quaternions in that order, with the first two angles negated. For angles (0, 0, pi/2)
// q is about (0.707, 0, 0, 0.707); for (pi/2, 0, 0) it is about (0.707, -0.707, 0, 0).
void ParticleEmitInfo_RotationFromAngles(const float* angles, float* q)
{
    float cx = cosf(-angles[0] * 0.5f), sx = sinf(-angles[0] * 0.5f);
    float cy = cosf(-angles[1] * 0.5f), sy = sinf(-angles[1] * 0.5f);
    float cz = cosf(angles[2] * 0.5f), sz = sinf(angles[2] * 0.5f);
    q[0] = cx * cy * cz - sx * sy * sz;
    q[1] = sx * cy * cz + cx * sy * sz;
    q[2] = cx * sy * cz - sx * cy * sz;
    q[3] = cx * cy * sz + sx * sy * cz;
}

// Packs the arguments into a ParticleEmitInfo for Emit. A null position or null angles keeps the
// value the info was constructed with.
void ParticleEffect::Spawn(ParticleSystem* target, const float* position, const float* angles,
                           float ageOffset, void* owner, bool playSounds)
{
    ParticleEmitInfo info;
    info.target = target;
    if (position)
    {
        memcpy(info.position, position, sizeof(info.position));
    }
    if (angles)
    {
        ParticleEmitInfo_RotationFromAngles(angles, info.rotation);
    }
    info.owner = owner;
    info.play_sounds = playSounds;
    info.age_offset = ageOffset;
    Emit(info);
}

ParticleEffectManager* ParticleEffectManager::GetInstance()
{
    static ParticleEffectManager instance;
    return &instance;
}

ParticleEffectManager::~ParticleEffectManager()
{
    Shutdown();
}

// Registers the new system with the manager. Shutdown deletes effects only, so a system made here
// is ended through DestroyParticleSystem.
ParticleSystem* ParticleEffectManager::CreateParticleSystem(ParticleEffect* effect, float interval)
{
    ParticleSystem* system = new ParticleSystem(128, 32, 0);
    particleSystems.shrinkOnRemove = true;
    particleSystems.Add(system);
    // Without an effect, or with an interval of 0.01 or less, the system keeps the sizes given to
    // its constructor.
    if (effect != nullptr && interval > 0.01f)
    {
        system->ResizeForEffect(effect, interval);
    }
    return system;
}

// Takes the system off the list before deleting it, so the list does not keep a dead pointer. A
// system that is not on the list is deleted all the same.
void ParticleEffectManager::DestroyParticleSystem(ParticleSystem* system)
{
    if (system == nullptr)
    {
        return;
    }
    int index = particleSystems.IndexOf(system);
    if (index >= 0)
    {
        particleSystems.RemoveAt(index);
    }
    delete system;
}

void ParticleEffectManager::Initialize(bool developerMode)
{
    detailLevel = 0;
    if (developerMode)
    {
        // The constructor declares the full parameter table, so a throwaway component is enough to
        // describe every parameter.
        ParticleEffectComponent* component = new ParticleEffectComponent();
        component->WriteHelpFile();
        delete component;
    }
}

// Clamps to 0..2, the valid indices of the level names; 7 becomes 2. The literal 2 has to follow
// PARTICLE_DETAIL_LEVEL_COUNT if levels are added.
void ParticleEffectManager::SetDetailLevel(int level)
{
    detailLevel = level < 0 ? 0 : (level > 2 ? 2 : level);
}

// Returns the registered effect of that name or loads and registers it; the manager keeps
// ownership until Shutdown. With no database the result is still a registered, empty effect rather
// than null, and later calls return that same one without another lookup.
ParticleEffect* ParticleEffectManager::GetEffect(const char* fileName)
{
    if (fileName == nullptr)
    {
        return nullptr;
    }
    // Held over the load as well: another thread asking for the same effect waits for it whole. Recursive,
    // because a component may name another effect.
    std::lock_guard<std::recursive_mutex> guard(mutex);
    for (ParticleEffect* e : effects)
    {
        if (e->GetName().Equals(fileName))
        {
            return e;
        }
    }
    DataManager* manager = DataManager::GetFrameworkInstance();
    DMDatabase* database = manager->GetDatabase(fileName);
    ParticleEffect* effect = new ParticleEffect(fileName);
    // Added before loading: a component naming this effect again finds it instead of recursing.
    effects.Add(effect);
    effect->Load(database);
    if (database)
    {
        manager->ReleaseDatabase(database);
    }
    return effect;
}

// Registers without looking for the name first; GetEffect returns whichever effect of a name was
// added earliest. InitNew can run before the lock because no other thread can reach the effect
// yet.
ParticleEffect* ParticleEffectManager::CreateEffect(const char* name)
{
    ParticleEffect* effect = new ParticleEffect(name);
    effect->InitNew();
    std::lock_guard<std::recursive_mutex> guard(mutex);
    effects.Add(effect);
    return effect;
}

void ParticleEffectManager::EmitEffect(ParticleEffect* effect, const ParticleEmitInfo& info)
{
    if (effect)
    {
        effect->Emit(info);
    }
}

void ParticleEffectManager::SpawnEffect(ParticleEffect* effect, ParticleSystem* target, const float* position,
                                        const float* angles, float ageOffset, void* owner, bool playSounds)
{
    if (effect)
    {
        effect->Spawn(target, position, angles, ageOffset, owner, playSounds);
    }
}

void ParticleEffectManager::ReloadEffects()
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    // Indexed, with the count read again on each pass, because a reload can name an effect not yet
    // registered and so grow the array. Such an effect is then reloaded in the same run.
    for (int i = 0; i < effects.count; ++i)
    {
        effects[i]->Reload();
    }
}

int ParticleEffectManager::GetNumberOfEffects() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return effects.count;
}

// Ends the life of every effect pointer handed out. Resetting the count lets the destructor call
// this again after an explicit shutdown without deleting anything twice.
void ParticleEffectManager::Shutdown()
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    for (ParticleEffect* e : effects)
    {
        delete e;
    }
    effects.count = 0;
}
