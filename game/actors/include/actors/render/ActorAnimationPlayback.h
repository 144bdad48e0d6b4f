// The per-actor animation layers (one record per playing animation, oldest first), the lookups in an actor
// type's animation list, and the per-frame placement of props mounted on their owner's bones.
#pragma once

#include <cstdint>

#include "cv/Array.h"

class SOActor;
class ActorTypeAnimation;
class BoneGroup;

enum ActorAnimationWrapMode : int32_t
{
    ACTOR_ANIMATION_LOOP = 0,
    ACTOR_ANIMATION_PLAY_ONCE = 1,
};

// All times are the stage clock's milliseconds unless the name says seconds.
struct ActorAnimationPlayback
{
    SOActor* actor = nullptr;
    ActorTypeAnimation* entry = nullptr;
    int32_t start = 0;
    int32_t eventTime = 0;
    int32_t wrapMode = ACTOR_ANIMATION_PLAY_ONCE;
    int32_t loops = 0;
    BoneGroup* boneGroup = nullptr;
    float weight = 0.0f;
    float speed = 1.0f;
    bool fadingOut = false;
    int32_t fadeOutStart = 0;
    float fadeOutDuration = 0.0f;
    bool fadingIn = false;
    float fadeInStart = 0.0f;
    float fadeInDuration = 0.0f;
    bool stopped = false;
    float phase = 0.0f;
    float targetOffset = 0.0f;
    float currentOffset = 0.0f;
    float previousBodyAngle = 0.0f;
    ActorTypeAnimation* chosen = nullptr;

    // A record for the entry as it stands at the start: now is the stage clock, delay in seconds,
    // firstLayer when the actor plays nothing else yet. The bone group is left to the caller.
    static ActorAnimationPlayback Begin(SOActor* actor, ActorTypeAnimation* entry, int32_t now, float delay,
                                        float speedFactor, bool firstLayer, float randomFraction);

    bool HasStarted() const;
    int32_t GetElapsedMs() const;
    float GetDuration() const;
    int32_t GetDurationMs() const;
    float GetElapsedSeconds() const;
    float GetFadeWeight(float elapsedSeconds) const;
    // The stage clock of the actor's stage (0 without one).
    int32_t Now() const;
};

// The animation list of an actor type: an Array of entries owned by the type.
namespace ActorAnimationList
{
void Init(Array<ActorTypeAnimation*>* list);
void Add(Array<ActorTypeAnimation*>* list, ActorTypeAnimation* entry);
// The first of the name (exact), null for a null name.
ActorTypeAnimation* Find(const Array<ActorTypeAnimation*>& list, const char* name);
Array<ActorTypeAnimation*> FindAllByCategory(const Array<ActorTypeAnimation*>& list, const char* category);
// The tag is registered when new (and then matches nothing).
Array<ActorTypeAnimation*> FindAllByTag(const Array<ActorTypeAnimation*>& list, const char* tagName);
void ValidateAll(const Array<ActorTypeAnimation*>& list);
// Deletes the entries and frees the storage.
void Clear(Array<ActorTypeAnimation*>* list);
} // namespace ActorAnimationList
