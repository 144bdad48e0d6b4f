// The actor on a stage: a stage object of the actor kind made from an actor type, with its own copy of the
// type's attributes, its brain and behaviours, its messages, velocity, life state and drawing state.
#pragma once

#include <cstdint>

#include "actors/collision/Collider.h"
#include "actors/core/ActorRecords.h"
#include "actors/render/ActorAnimationPlayback.h"
#include "actors/types/ActorType.h"
#include "cv/Array.h"
#include "content/ModelInstance.h"
#include "cv/String.h"
#include "world/StageMessage.h"
#include "world/StageObject.h"

class ActorAI;
class ActorRendererState;
class ParticleSystem;
struct ActorAIState;

enum ActorLifeState : int32_t
{
    ACTOR_LIFE_BIRTH = 0,
    ACTOR_LIFE_ALIVE = 1,
    ACTOR_LIFE_DYING = 2,
};

// A child actor (prop) mounted on a bone of its owner.
struct ActorPropMount
{
    String id;
    // Null when the pool had no actor left.
    SOActor* prop = nullptr;
    SOActor* owner = nullptr;
    int32_t boneIndex = -1;
    Matrix4 mountMatrix;

    // Places the prop on its bone with the owner's lighting, then prepares it for drawing.
    void Update();
    // Places the prop on its bone as posed now (the part of Update the simulation reads).
    void Place();
};

struct ActorAttachedParticleSystem
{
    ParticleSystem* system = nullptr;
    int32_t boneIndex = -1;
    bool positionOnly = false;
};

class SOActor : public StageObject
{
  public:
    SOActor();
    ~SOActor() override;

    void Reset() override;
    void Release() override;
    // Active, hit points above 0 and PERMANENT.
    bool IsSerializable() const override;
    void CopyFrom(const StageObject* other) override;
    void PrepareDraw() override;
    void Draw(StageRenderContext* context) override;
    void UpdateVisuals(float dt) override;
    void UpdateTransform() override;
    void UpdateBounds() override;
    void OnGameStart() override;
    SOActor* AsActor() override { return this; }
    const SOActor* AsActor() const override { return this; }
    // For a frame the actor is not drawn in: the pose and the props' places that preparing it for drawing
    // gives, since muzzles and bones read by the game come from them.
    void UpdatePose();

    // Places the actor: type, stage, position, flags, angle (radians).
    void Setup(ActorType* newType, Stage* newStage, const Vector3& position, uint32_t newFlags, float angle);
    // Binds the actor to a type, or unbinds it with null.
    void SetActorType(ActorType* newType);
    // Hands the queued messages to the brain, the renderer and the children, then empties the queue.
    void ProcessMessages();
    void QueueMessage(const StageMessage& message);
    void SetAwake(uint32_t awake);
    void WakeUpFor(float seconds);
    bool IsAwake() const { return (awakeFlags & 1u) != 0; }
    void AddVelocity(const Vector3& v);
    void MarkLightingDirty();
    void UpdateCollider();

    ActorType* GetActorType() const { return type; }
    ActorAI* GetAI() const { return ai; }
    ActorRenderer* GetRenderer() const;
    uint32_t GetFlags() const { return properties.flags; }
    void SetFlags(uint32_t value) { properties.flags = value; }
    bool HasFlags(uint32_t mask) const { return (properties.flags & mask) == mask; }
    float GetHitPoints() const { return properties.hitPoints; }
    bool IsAlive() const { return properties.hitPoints > 0.0f; }
    bool IsDying() const { return lifeState == ACTOR_LIFE_DYING; }
    // Dying from now, the death sequence from its start.
    void StartDying();
    // While dying: the seconds (of the actor's own time) since it started.
    float GetDyingSeconds() const { return age - dyingSince; }
    const ActorFriendGroup& GetFriendGroup() const { return properties.friendGroup; }
    Array<AIBehavior*>& GetBehaviors() { return properties.behaviors; }
    int GetNumberOfQueuedMessages() const { return messages.Count(); }

    // Child actors (props).
    int GetNumberOfChildActors() const { return childActors.Count(); }
    // The prop actor of child record #index, null out of range or without one.
    SOActor* GetChildActor(int index) const;
    ActorPropMount* GetChildRecord(int index) const;
    ActorPropMount* GetPropWithId(const char* id) const;
    // Mounts a new child actor of the type on the bone; needs the actor's skeleton pose. Null on failure.
    ActorPropMount* AddPropWithId(const char* id, const char* boneName, ActorType* propType);
    void RemovePropWithId(const char* id);
    void RemoveChildActor(ActorPropMount* record);
    void RemoveAllChildActors();
    // A prop going back to the pool empties its owner's record of it.
    void DetachFromOwnerRecord();
    // The props of the actor's type with their mount matrices.
    void AddTypeProps();

    // Animation layers. The returned records live in `animations` and move when a layer is added or removed.
    ActorAnimationPlayback* PlayAnimation(const char* name);
    // delay in seconds (null for none); the speed factor scales the entry's speed.
    ActorAnimationPlayback* PlayAnimationWithDelay(const char* name, const float* delay, float speedFactor);
    // Fades out the first layer of the name that is not fading out yet.
    void StopAnimation(const char* name, float fadeOutSeconds);
    void StopAllAnimations();
    // Fires the events that came due, wraps loops and ends finished layers; children follow.
    void UpdateAnimations(float dt);
    void RemoveAnimationAt(int index);
    ActorAnimationPlayback* GetLatestAnimation();
    ActorAnimationPlayback* FindPlayingAnimationWithTag(uint32_t tag);
    ActorAnimationPlayback* FindPlayingAnimationByCategory(const char* category);
    int GetBoneIndex(const char* boneName) const;
    // The bone's world matrix; the actor's own without the bone.
    Matrix4 GetBoneTransform(const char* boneName) const;
    // The actor's own particle system on a bone (-1: the actor itself), made on first use; freed on release.
    ParticleSystem* GetLocalParticleSystem(int boneIndex, bool positionOnly);
    // Moves the attached systems onto their bones and steps their particles.
    void UpdateLocalParticleSystems(float dt);
    void FreeLocalParticleSystems();

    // The sphere (centre, radius) grown to enclose the other one.
    static void MergeBoundingSphere(Vector3* centre, float* radius, const Vector3& otherCentre,
                                    float otherRadius);

    // Emits an animation event's effect at its bone or at the actor.
    void EmitEventEffect(const ActorTypeAnimationEvent& event);

    ActorType* type = nullptr;
    ActorProperties properties;
    ActorAI* ai = nullptr;
    // The AI is the actor's own clone.
    bool ownsAI = false;
    int32_t lifeState = ACTOR_LIFE_BIRTH;
    float stateProgress = 0.0f;
    float age = 0.0f;
    // The age at which dying started.
    float dyingSince = 0.0f;
    StageObjectHandle owner;
    // Damage to this actor goes to the one named here (a shielded part to its holder).
    ActorHandle damageReceiver;
    ActorDamage lastDamage;
    // The type's collider and its bounds in the world.
    const Collider* collider = nullptr;
    ColliderBounds colliderBounds;
    bool lightingDirty = true;
    // Prepared for drawing since the stage's last look (the stage poses an actor not drawn itself).
    bool drawPrepared = false;
    ModelInstance modelInstance;
    ActorRendererState* rendererState = nullptr;
    ActorAIState* aiState = nullptr;
    float renderScale = 1.0f;
    cv_bitmap_t* bitmapA = nullptr;
    cv_bitmap_t* bitmapB = nullptr;
    float randomPhase = 0.0f;
    String overlayText;
    Array<ActorAttachedParticleSystem> particleSystems;
    uint32_t awakeFlags = 0;
    int32_t awakeUntil = 0;
    ActorInput input;
    Array<StageMessage> messages;
    Vector3 velocity;
    float collisionMomentumFactor = 0.0f;
    // Owned records; the child actors come from the pool.
    Array<ActorPropMount*> childActors;
    // Where the actor was placed and the transform at the start of the stage's update.
    Vector3 placedPosition;
    StageObjectTransform previousTransform;
    // The animation layers, oldest first; the pose takes them when it is marked dirty.
    Array<ActorAnimationPlayback> animations;
    bool poseDirty = false;
};

// The actor behind a stage object: null for null, other kinds and objects that are not SOActors.
SOActor* SOActor_From(StageObject* object);
const SOActor* SOActor_From(const StageObject* object);

// Where animation events emit effects that do not go to the actor's own systems: the stage's shared particle
// system, filled in by the layer that owns it. Null (the default) drops those effects.
typedef ParticleSystem* (*actor_stage_particles_t)(Stage* stage);
void SOActor_SetStageParticleSystemQuery(actor_stage_particles_t query);
// The stage's shared particle system through that query; null without one.
ParticleSystem* SOActor_GetStageParticleSystem(Stage* stage);

// Registers SOActor as the class of the pool's actor kind (takes effect at the pool's next Init).
void SOActor_RegisterKindClass();
