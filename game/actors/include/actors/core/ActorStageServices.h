// The actor layer's side of the stage's services: what the stage asks of actors, actor types and colliders.
#pragma once

#include "world/StageServices.h"

// Answers the stage's questions about actors, actor types and colliders, so that the stage can
// work through StageObject and Collider pointers without using SOActor itself. A collider is
// created first and then given a cylinder or box shape, while an actor is set up from a type,
// queried and sent messages during play, and asked for its type, tags and hit points by the stage
// file code. One instance serves the stage and is handed over by Actors_InstallStageServices at
// start-up.
class ActorStageServices : public StageActorServices
{
  public:
    Collider* CreateCollider() override;
    void DestroyCollider(Collider* collider) override;
    void CopyCollider(Collider* destination, const Collider* source) override;
    void InitCylinderCollider(Collider* collider, float radius, float height) override;
    void GetColliderBounds(const Collider* collider, Vector3* centre, float* radius) override;
    bool ColliderIntersectsCircle(const Collider* collider, const Vector3& centre, float radius) override;
    void DrawColliderDebug(const Collider* collider, const Color& color) override;
    // Commands are identified by 16-bit ids from the global word table; the base brain starts the
    // sinking death on "death_slide_body_underground".
    uint16_t GetDeathSlideCommand() override;

    bool HasActorType(const StageObject* object) override;
    ActorType* GetActorType(const StageObject* object) override;
    bool IsTypeUsable(ActorType* type) override;
    bool IsTypeLoaded(ActorType* type) override;
    bool AcquireType(ActorType* type) override;
    void ReleaseType(ActorType* type) override;
    // The angle is in radians. The flags are signed here but unsigned in SOActor::Setup; the
    // conversion keeps the bits, so -1 arrives as 0xFFFFFFFF.
    void Setup(StageObject* object, ActorType* type, Stage* stage, const Vector3& position, int flags,
               float angle) override;
    // SOActor::IsAwake tests bit 0 alone, so stored flags of 2 do not count as awake.
    void SetAwake(StageObject* object, uint32_t flags) override;
    void UpdateLighting(StageObject* object) override;
    uint32_t GetFlags(const StageObject* object) override;
    void SetFlags(StageObject* object, uint32_t flags) override;
    void OnTransformSet(StageObject* object) override;
    // Dying is a life state, separate from hit points: an actor can be at 0 hit points before
    // Actors_KillActor has put it into that state.
    bool IsDying(const StageObject* object) override;
    int GetNumberOfChildActors(const StageObject* object) override;
    // SOActor counts child records, and a record has no prop when the pool ran out, so a loop up
    // to the count must still expect null.
    StageObject* GetChildActor(const StageObject* object, int index) override;
    // A queued message takes effect when SOActor::ProcessMessages hands it to the brain, the
    // renderer and the children, not during this call.
    void QueueMessage(StageObject* object, const StageMessage& message) override;
    void OnStageLoaded(StageObject* object) override;
    float GetBoundingRadius(const StageObject* object) override;
    Model* GetActorModel(const StageObject* object) override;
    const ActorFriendGroup* GetFriendGroup(const StageObject* object) override;
    bool IsFriendOf(const ActorFriendGroup* group, const StageObject* object) override;
    bool AIHasLineOfSight(StageObject* object, StageObject* target) override;
    int GetColliderKind(const StageObject* object) override;
    bool ActorColliderIntersectsSegment(const StageObject* object, const Vector3& start,
                                        const Vector3& end) override;
    bool ActorColliderIntersectsCircle(const StageObject* object, const Vector3& centre,
                                       float radius) override;
    // Use point and normal after a true result only; the declaration promises no values for a
    // miss.
    bool RayCastActor(const StageObject* object, const Vector3& start, const Vector3& end, Vector3* point,
                      Vector3* normal) override;
    float GetHorizontalRadius(const StageObject* object) override;
    float GetHalfHeight(const StageObject* object) override;
    bool GetColliderCentre(const StageObject* object, Vector3* centre) override;

    // The stage file's questions.
    ActorType* FindActorType(const char* name) override;
    ActorType* LookUpActorType(const char* name) override;
    const char* GetActorTypeName(ActorType* type) override;
    const char* GetActorTypeDisplayName(ActorType* type) override;
    float GetActorTypeScale(ActorType* type) override;
    void GetActorTypeTags(ActorType* type, StageObjectTags* tags) override;
    void OnActorReadFromStage(StageObject* object) override;
    String FormatTags(const StageObjectTags& tags) override;
    void ParseTags(const char* text, StageObjectTags* tags) override;
    uint32_t FindTag(const char* name) override;
    const char* GetCommandWordName(uint16_t id) override;
    uint16_t FindCommandWord(const char* name) override;
    int GetColliderShape(const Collider* collider, float* radius, float* height, Vector3* boxSize) override;
    void InitBoxCollider(Collider* collider, const Vector3& size) override;
    // Objects that are not actors keep the stage's default (alive).
    float GetHitPoints(const StageObject* object) override;
};

// The layer's instance.
ActorStageServices* Actors_GetStageServices();
// Hands the layer's instance and its listener to the stage, makes SOActor the class of the pool's actor kind
// (from the pool's next Init) and lets key values name actor types (start-up).
void Actors_InstallStageServices();
