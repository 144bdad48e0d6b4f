/*
 * Keeps the looping weapon sounds that are playing, each tied to the actor it plays at and known
 * to callers by a number. Start makes a channel loop and hands out the id that Stop later needs to
 * fade it out. Update has to run regularly: it ends the loops of dead or vanished actors and
 * carries changes of the stage's time scale over to the channels.
 */
#include "actors/weapons/LoopingSoundList.h"

#include "actors/core/SOActor.h"
#include "actors/weapons/WeaponSounds.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
constexpr float kFadeOutSeconds = 0.2f;

// Shared by every list of the process, so that an id names one loop for the whole run.
int32_t s_nextId = 1;

// Ids begin at 1, since Start returns 0 when no loop runs and Stop ignores 0.
int32_t TakeId()
{
    int32_t id = s_nextId < 1 ? 1 : s_nextId;
    s_nextId = id + 1;
    return id;
}
} // namespace

LoopingSoundList& LoopingSoundList::Global()
{
    static LoopingSoundList list;
    return list;
}

int LoopingSoundList::FindIndex(int32_t id) const
{
    for (int i = 0; i < entries.Count(); ++i)
    {
        if (entries[i].id == id)
        {
            return i;
        }
    }
    return -1;
}

int32_t LoopingSoundList::Start(SOActor* actor, cv_sound_t* startSound, cv_sound_t* loopSound,
                                cv_sound_t* endSound)
{
    if (actor == nullptr)
    {
        return 0;
    }
    if (startSound != nullptr)
    {
        WeaponSounds_PlayAtActor(startSound, actor, WEAPON_SOUND_CATEGORY_LOOP);
    }
    // The start sound may have played by now; the 0 only says that there is no loop to stop.
    if (loopSound == nullptr)
    {
        return 0;
    }
    uint64_t channel = WeaponSounds_PlayAtActor(loopSound, actor, WEAPON_SOUND_CATEGORY_LOOP);
    if (channel == 0)
    {
        return 0;
    }
    WeaponSounds_SetChannelLooping(channel, true);
    Entry entry;
    entry.id = TakeId();
    entry.actor = ActorHandle(actor);
    entry.endSound = endSound;
    entry.channel = channel;
    entries.Add(entry);
    return entry.id;
}

void LoopingSoundList::Stop(int32_t id)
{
    if (id == 0)
    {
        return;
    }
    int index = FindIndex(id);
    if (index < 0)
    {
        return;
    }
    // The entry is copied and its index looked up again at the end, so that the list may change
    // during the sound calls; RemoveAt ignores the -1 of an id already gone.
    Entry entry = entries[index];
    WeaponSounds_StopChannelWithFadeOut(entry.channel, kFadeOutSeconds);
    if (entry.endSound != nullptr)
    {
        if (SOActor* actor = entry.actor.Get())
        {
            WeaponSounds_PlayAtActor(entry.endSound, actor, WEAPON_SOUND_CATEGORY_LOOP);
        }
    }
    RemoveAt(FindIndex(id));
}

void LoopingSoundList::StopAll()
{
    for (const Entry& entry : entries)
    {
        WeaponSounds_StopChannelWithFadeOut(entry.channel, kFadeOutSeconds);
    }
    entries.Empty();
    // With the scale back at 1, the next Update sees a difference: at a stage scale of 0.5 it sets
    // loops started since then to 0.5.
    timeScale = 1.0f;
}

void LoopingSoundList::PauseAll()
{
    for (const Entry& entry : entries)
    {
        WeaponSounds_SetChannelPaused(entry.channel, true);
    }
}

void LoopingSoundList::ResumeAll()
{
    for (const Entry& entry : entries)
    {
        WeaponSounds_SetChannelPaused(entry.channel, false);
    }
}

void LoopingSoundList::Update()
{
    Stage* stage = GetCurrentStage();
    float scale = stage != nullptr ? stage->GetTimeScale() : 1.0f;
    // Going backwards, a removal shifts only entries already visited.
    for (int i = entries.Count() - 1; i >= 0; --i)
    {
        if (i >= entries.Count())
        {
            continue;
        }
        SOActor* actor = entries[i].actor.Get();
        if (actor != nullptr && actor->IsLive() && actor->IsAlive())
        {
            if (scale != timeScale)
            {
                WeaponSounds_SetChannelFrequency(entries[i].channel, scale);
            }
            continue;
        }
        // The actor is gone or dead: its loop ends without the end sound.
        int index = FindIndex(entries[i].id);
        if (index >= 0)
        {
            WeaponSounds_StopChannelWithFadeOut(entries[index].channel, kFadeOutSeconds);
            RemoveAt(index);
        }
    }
    // Stored after the loop, because the entries are compared with the previous scale; set
    // earlier, no channel would be adjusted.
    timeScale = scale;
}

void LoopingSoundList::RemoveAt(int index)
{
    if (index >= 0 && index < entries.Count())
    {
        entries.RemoveAt(index);
    }
}
