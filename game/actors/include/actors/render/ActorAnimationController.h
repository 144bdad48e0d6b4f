// Animation controllers: shared objects registered by name that advance a playing animation of an actor
// each frame and write it into the actor's skeleton pose. Per-actor state lives in the playback record.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"

class ActorTypeAnimation;
class SkeletonPose;
struct ActorAnimationPlayback;
struct StageMessage;

class ActorAnimationController
{
  public:
    explicit ActorAnimationController(const char* name) : name(name) {}
    virtual ~ActorAnimationController() = default;
    ActorAnimationController(const ActorAnimationController&) = delete;
    ActorAnimationController& operator=(const ActorAnimationController&) = delete;

    virtual bool ValidateAnimation(ActorTypeAnimation* entry) { return (void)entry, true; }
    // From 1 ms before the start.
    virtual bool HasStarted(const ActorAnimationPlayback& playback);
    virtual bool IsFullBody(const ActorAnimationPlayback& playback) { return (void)playback, false; }
    // dt in seconds, already scaled by the actor's time scale.
    virtual void Update(ActorAnimationPlayback& playback, float dt);
    virtual void OnMessage(ActorAnimationPlayback& playback, const StageMessage& message)
    {
        (void)playback, (void)message;
    }
    virtual void ApplyPose(ActorAnimationPlayback& playback) { (void)playback; }
    virtual void OnStart(ActorAnimationPlayback& playback) { (void)playback; }
    virtual void OnStop(ActorAnimationPlayback& playback) { (void)playback; }

    // Writes the local rotation of a bone as a turn by angle about its y axis; a missing bone is skipped.
    static void SetBoneTurn(SkeletonPose* pose, const char* boneName, float angle);

    String name;
};

class ActorAnimationControllerPlaybackSequence : public ActorAnimationController
{
  public:
    using ActorAnimationController::ActorAnimationController;
    bool ValidateAnimation(ActorTypeAnimation* entry) override;
    bool IsFullBody(const ActorAnimationPlayback& playback) override;
    void OnMessage(ActorAnimationPlayback& playback, const StageMessage& message) override
    {
        (void)playback, (void)message;
    }
    void ApplyPose(ActorAnimationPlayback& playback) override;
    void OnStart(ActorAnimationPlayback& playback) override;
};

class ActorAnimationControllerEnemyMove : public ActorAnimationController
{
  public:
    using ActorAnimationController::ActorAnimationController;
    void Update(ActorAnimationPlayback& playback, float dt) override;
    void ApplyPose(ActorAnimationPlayback& playback) override;
};

class ActorAnimationControllerEnemyMoveWithStrafe : public ActorAnimationController
{
  public:
    using ActorAnimationController::ActorAnimationController;
    void Update(ActorAnimationPlayback& playback, float dt) override;
    void ApplyPose(ActorAnimationPlayback& playback) override;
};

class ActorAnimationControllerHumanoidTwinStick : public ActorAnimationController
{
  public:
    using ActorAnimationController::ActorAnimationController;
    // Where in the twist animation (0 start, 1 end) the torso's turn t from the legs is sampled.
    static float GetTwistFraction(float t);
    void Update(ActorAnimationPlayback& playback, float dt) override;
    void ApplyPose(ActorAnimationPlayback& playback) override;
};

class ActorAnimationControllerMechTwinStick : public ActorAnimationController
{
  public:
    using ActorAnimationController::ActorAnimationController;
    bool HasStarted(const ActorAnimationPlayback& playback) override { return (void)playback, true; }
    void Update(ActorAnimationPlayback& playback, float dt) override;
    void ApplyPose(ActorAnimationPlayback& playback) override;
};

// The controllers by name, in registration order; owns them.
class ActorAnimationControllerRegistry
{
  public:
    ActorAnimationControllerRegistry() = default;
    ~ActorAnimationControllerRegistry() { Clear(); }
    ActorAnimationControllerRegistry(const ActorAnimationControllerRegistry&) = delete;
    ActorAnimationControllerRegistry& operator=(const ActorAnimationControllerRegistry&) = delete;

    static ActorAnimationControllerRegistry& Global();

    void Register(ActorAnimationController* controller);
    // The first of the name (exact); otherwise "Unknown SOActor Animation Controller '%s'." and null.
    ActorAnimationController* Find(const char* name) const;
    ActorAnimationController* GetByIndex(int index) const;
    int GetCount() const { return controllers.Count(); }
    void Clear();

  private:
    Array<ActorAnimationController*> controllers;
};

// The controller class of that name in AnimationControllerTable.cpp (the base class for names it does not
// know).
ActorAnimationController* ActorAnimationController_Create(const char* name);
