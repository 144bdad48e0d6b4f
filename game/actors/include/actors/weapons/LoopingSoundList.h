// Sounds that start once, loop while an action lasts and end with an end sound, each tied to the actor that
// makes it. One list serves the game: the game rules update it every game frame and stop it all when a level
// ends; weapons and scripts start and stop entries by id.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "world/StageObjectPool.h"

class SOActor;
struct cv_sound_t;

class LoopingSoundList
{
  public:
    struct Entry
    {
        int32_t id = 0;
        ActorHandle actor;
        cv_sound_t* endSound = nullptr;
        uint64_t channel = 0;
    };

    LoopingSoundList() = default;
    ~LoopingSoundList() = default;
    LoopingSoundList(const LoopingSoundList&) = delete;
    LoopingSoundList& operator=(const LoopingSoundList&) = delete;

    // The game's list.
    static LoopingSoundList& Global();

    // Plays the start sound once and the loop sound looping at the actor: the new entry's id (never 0), or 0
    // for no actor, no loop sound or no channel.
    int32_t Start(SOActor* actor, cv_sound_t* startSound, cv_sound_t* loopSound, cv_sound_t* endSound);
    // Fades the entry's loop out and plays its end sound while its actor lives; 0 or an unknown id: nothing.
    void Stop(int32_t id);
    // Fades every loop out (no end sounds), forgets them all; the time scale seen becomes 1.
    void StopAll();
    void PauseAll();
    void ResumeAll();
    // Once per game frame: loops of dead or vanished actors fade out; the others follow a changed time scale.
    void Update();
    void RemoveAt(int index);

    int GetCount() const { return entries.Count(); }
    const Entry& GetEntry(int index) const { return entries[index]; }
    float GetTimeScale() const { return timeScale; }

  private:
    int FindIndex(int32_t id) const;

    Array<Entry> entries;
    float timeScale = 1.0f;
};
