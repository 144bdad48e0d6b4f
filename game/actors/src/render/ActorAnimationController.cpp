/*
 * Turns an actor's movement, aim and elapsed time into a skeleton pose. A controller's Update
 * writes its results (blend weight, cycle phase, chosen cycle, hip offset) into the playback
 * record, and ApplyPose then reads them and blends clips into the pose of the actor's model
 * instance, so Update has to run before ApplyPose for a frame to show current values. The
 * per-actor state lives in the playback, which lets one controller object serve many actors. The
 * registry at the end owns the controllers and hands them out by name or index.
 */
#include "actors/render/ActorAnimationController.h"

#include <cmath>
#include <cstring>

#include "actors/ActorsLog.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorAnimationPlayback.h"
#include "actors/render/ActorRenderer.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "actors/types/TagRegistry.h"
#include "content/Skeleton.h"
#include "content/SkeletonAnimation.h"
#include "world/Stage.h"
#include "cv/MathUtil.h"

namespace
{
const float kPi = 3.14159265358979f;

// Null means no actor or no pose. An ApplyPose that got a non-null pose may therefore use
// playback.actor without testing it again.
SkeletonPose* PoseOf(const ActorAnimationPlayback& p)
{
    return p.actor != nullptr ? p.actor->modelInstance.pose : nullptr;
}

const SkeletonAnimation* AnimationOf(const ActorTypeAnimation* entry)
{
    const SkeletonAnimation* a = entry != nullptr ? entry->skeletonAnimation : nullptr;
    // A clip with zero frames counts as missing, so callers need just one null test before
    // blending.
    return a != nullptr && a->GetNumberOfFrames() > 0 ? a : nullptr;
}

// Horizontal distance covered this frame.
float FrameDistance(const SOActor* actor)
{
    Vector3 now = actor->transform.worldPosition;
    Vector3 before = actor->previousTransform.worldPosition;
    float dx = now.x - before.x;
    float dy = now.y - before.y;
    // Height is left out: an actor that moves straight up or down covers no distance here.
    return std::sqrt(dx * dx + dy * dy);
}

// Uses the stored velocity, whereas FrameDistance measures how far the actor really moved. The two
// differ when a moving actor is blocked.
float HorizontalVelocity(const SOActor* actor)
{
    return std::sqrt(actor->velocity.x * actor->velocity.x + actor->velocity.y * actor->velocity.y);
}

void ApplyPlaybackWeights(SkeletonPose* pose, const ActorAnimationPlayback& p)
{
    if (p.boneGroup != nullptr)
    {
        pose->ApplyBoneGroupWeights(p.boneGroup);
    }
    else
    {
        // Bone weights stay on the pose between blends. Without this reset a full-body playback
        // would inherit the mask of the last bone group.
        pose->ResetBoneWeights();
    }
}

// One second of animation per 200 units covered at speed 1.
void AdvancePhase(ActorAnimationPlayback& p, const ActorTypeAnimation* entry, float dt)
{
    const SOActor* actor = p.actor;
    float vx = actor->velocity.x;
    float vy = actor->velocity.y;
    if (vx * vx + vy * vy > 0.001f && entry != nullptr)
    {
        // At velocity (300, 400) the speed is 500, so a dt of 0.02 with playbackSpeed 1 adds 500 *
        // 0.02 * 0.005 = 0.05 seconds.
        p.phase += std::sqrt(vx * vx + vy * vy) * dt * 0.005f * entry->playbackSpeed;
        if (entry->skeletonAnimation != nullptr && p.phase > entry->skeletonAnimation->duration)
        {
            // Subtracting the duration keeps the overshoot, so the loop has no hitch: with a
            // duration of 1.0, a phase of 1.03 becomes 0.03. It is done once per call, which
            // suffices while a step is shorter than the clip.
            p.phase -= entry->skeletonAnimation->duration;
        }
    }
}

// The step of the leg offset toward its target: slower over the last quarter turn.
float LegTurnRate(const SOActor* actor, float remaining)
{
    float r = actor->properties.turnSpeed;
    if (remaining < kPi / 4.0f)
    {
        // The cut starts at 45 degrees, where the rate drops straight to 0.3 of turnSpeed. It
        // holds there down to 13.5 degrees, then falls in proportion: 9 degrees left gives 0.2.
        // The floor of 0.05 keeps the turn from stalling before it arrives.
        r *= Clamp(remaining * 4.0f / kPi, 0.05f, 0.3f);
    }
    return r;
}

// Null when the actor has no type, or when the lookup finds no such entry. The actor itself must
// not be null.
const ActorTypeAnimation* FindEntry(const SOActor* actor, const char* name)
{
    return actor->type != nullptr ? ActorAnimationList::Find(actor->type->animations, name) : nullptr;
}
} // namespace

bool ActorAnimationController::HasStarted(const ActorAnimationPlayback& playback)
{
    // Counts as started slightly early, in the units of Now(): with a start of 101, a Now() of 100
    // gives -1 and passes, while a start of 102 gives -2 and does not.
    return playback.Now() - playback.start > -2;
}

void ActorAnimationController::Update(ActorAnimationPlayback& playback, float dt)
{
    (void)dt;
    // The weight depends on elapsed time alone, so repeated or skipped updates do not accumulate
    // an error.
    playback.weight = playback.GetFadeWeight(playback.GetElapsedSeconds());
}

// Replaces the bone's rotation instead of adding to it, so it must come after the blends that
// write the same bone. An unknown bone name or a null pose leaves things unchanged.
void ActorAnimationController::SetBoneTurn(SkeletonPose* pose, const char* boneName, float angle)
{
    int index = pose != nullptr ? pose->GetBoneIndexByName(boneName) : -1;
    // The test for a negative index comes first because a null pose yields -1 and must not reach
    // pose->bones.
    if (index < 0 || index >= pose->bones.Count())
    {
        return;
    }
    float* q = pose->bones[index].rotation;
    // A quaternion with the scalar part first, turning about the second axis by the negated angle.
    // Angle 0 gives (1, 0, 0, 0); pi/2 gives about (0.707, 0, -0.707, 0).
    q[0] = std::cos(-angle * 0.5f);
    q[1] = 0.0f;
    q[2] = std::sin(-angle * 0.5f);
    q[3] = 0.0f;
}

// ---------------------------------------------------------------------------------------------------------

bool ActorAnimationControllerPlaybackSequence::ValidateAnimation(ActorTypeAnimation* entry)
{
    // Tests just that a clip is present. One without frames passes here and is skipped later by
    // ApplyPose.
    if (entry != nullptr && entry->skeletonAnimation != nullptr)
    {
        return true;
    }
    ActorsDeveloperPrint("AnimationController '%s' requires skeleton animation for animation '%s'.",
                         name.CStr(), entry != nullptr ? entry->name.CStr() : "");
    return false;
}

bool ActorAnimationControllerPlaybackSequence::IsFullBody(const ActorAnimationPlayback& playback)
{
    // A bone group limits the playback to part of the skeleton, so it is not full body even with a
    // valid clip.
    if (playback.boneGroup != nullptr)
    {
        return false;
    }
    return playback.entry != nullptr && playback.entry->skeletonAnimation != nullptr;
}

void ActorAnimationControllerPlaybackSequence::OnStart(ActorAnimationPlayback& playback)
{
    const ActorType* type = playback.actor != nullptr ? playback.actor->type : nullptr;
    // This is a diagnostic and does not stop the playback. A type with no renderer at all is
    // reported too.
    if (type == nullptr ||
        (type->renderer != nullptr && type->renderer->kind == ACTOR_RENDERER_KIND_SKINNED_MODEL))
    {
        return;
    }
    ActorsDeveloperPrint("Actor '%s' renderer should be set to ModelSkinned to playback skeleton animations "
                         "(anim id '%s').",
                         type->GetName(), playback.entry != nullptr ? playback.entry->name.CStr() : "");
}

void ActorAnimationControllerPlaybackSequence::ApplyPose(ActorAnimationPlayback& playback)
{
    SkeletonPose* pose = PoseOf(playback);
    const SkeletonAnimation* animation = AnimationOf(playback.entry);
    if (pose == nullptr || animation == nullptr)
    {
        return;
    }
    // The weights must be in place before the blend they are meant to mask.
    ApplyPlaybackWeights(pose, playback);
    pose->BlendAnimation(animation, playback.wrapMode, playback.GetElapsedSeconds(), playback.weight);
}

// ---------------------------------------------------------------------------------------------------------

void ActorAnimationControllerEnemyMove::Update(ActorAnimationPlayback& playback, float dt)
{
    // Also protects the division by dt below.
    if (dt <= 0.0f || playback.actor == nullptr)
    {
        return;
    }
    // Measured from positions, so an actor that pushes against an obstacle without moving fades
    // its cycle out.
    float speed = FrameDistance(playback.actor) / dt;
    if (speed > 10.0f)
    {
        float cap = playback.GetFadeWeight(playback.GetElapsedSeconds());
        // Rises from 0 to 1 in 0.2 seconds but never above the fade weight: 0.3 with a dt of 0.02
        // would reach 0.4, and a cap of 0.25 holds it at 0.25.
        playback.weight = std::fmin(playback.weight + 5.0f * dt, cap);
    }
    else
    {
        // Fades out in 0.1 seconds, twice as fast as it fades in.
        playback.weight = std::fmax(playback.weight - 10.0f * dt, 0.0f);
    }
    AdvancePhase(playback, playback.entry, dt);
}

void ActorAnimationControllerEnemyMove::ApplyPose(ActorAnimationPlayback& playback)
{
    SkeletonPose* pose = PoseOf(playback);
    const SkeletonAnimation* animation =
        playback.entry != nullptr ? playback.entry->skeletonAnimation : nullptr;
    if (pose == nullptr || animation == nullptr)
    {
        return;
    }
    ApplyPlaybackWeights(pose, playback);
    // Sampled at the phase, which grows with distance covered, so the stride follows the actor's
    // speed instead of the clock.
    pose->BlendAnimation(animation, playback.wrapMode, playback.phase, playback.weight);
}

// ---------------------------------------------------------------------------------------------------------

void ActorAnimationControllerEnemyMoveWithStrafe::Update(ActorAnimationPlayback& playback, float dt)
{
    SOActor* actor = playback.actor;
    if (dt <= 0.0f || actor == nullptr)
    {
        playback.weight = 0.0f;
        return;
    }
    Vector3 now = actor->transform.worldPosition;
    Vector3 before = actor->previousTransform.worldPosition;
    float dx = now.x - before.x;
    float dy = now.y - before.y;
    float speed = std::sqrt(dx * dx + dy * dy) / dt;
    const ActorTypeAnimation* walk = FindEntry(actor, "walk");
    const ActorTypeAnimation* left = FindEntry(actor, "strafe_left");
    const ActorTypeAnimation* right = FindEntry(actor, "strafe_right");
    ActorTypeAnimation* previous = playback.chosen;
    // Starts from the last choice, which stands when the angle falls between the sectors tested
    // below.
    const ActorTypeAnimation* choice = previous;
    if (speed > 5.0f)
    {
        // The facing relative to the direction of travel. The sectors leave gaps 0.4 radians wide
        // around 45 and 135 degrees on both sides. An angle of 0.8 lies between 0.585 and 0.985
        // and keeps the current cycle, so small wobbles near a diagonal do not flip it back and
        // forth.
        float rel = WrapAngle(actor->transform.GetWorldAngle() - std::atan2(dy, dx));
        float a = std::fabs(rel);
        if (rel > 0.9853981892254691f && rel < 2.156194464364324f)
        {
            choice = left;
        }
        else if (rel > -2.156194464364324f && rel < -0.9853981892254691f)
        {
            choice = right;
        }
        else if (a < 0.58539814f || a > 2.5561945160203656f)
        {
            // Walking backwards uses the walk cycle too.
            choice = walk;
        }
    }
    else
    {
        choice = walk;
    }
    if (choice == previous)
    {
        float cap = playback.GetFadeWeight(playback.GetElapsedSeconds());
        playback.weight = std::fmin(playback.weight + dt, cap);
    }
    else
    {
        // A new cycle starts invisible and then gains weight at 1 per second, up to the fade
        // weight. This hides the jump between the two clips.
        playback.weight = 0.0f;
    }
    playback.chosen = const_cast<ActorTypeAnimation*>(choice);
}

void ActorAnimationControllerEnemyMoveWithStrafe::ApplyPose(ActorAnimationPlayback& playback)
{
    SkeletonPose* pose = PoseOf(playback);
    const SkeletonAnimation* animation =
        playback.chosen != nullptr ? playback.chosen->skeletonAnimation : nullptr;
    if (pose == nullptr || animation == nullptr)
    {
        return;
    }
    ApplyPlaybackWeights(pose, playback);
    // Sampled by elapsed time. Changing the cycle leaves playback.start alone, so the new clip is
    // entered at the running time, not at its beginning.
    pose->BlendAnimation(animation, playback.wrapMode, playback.GetElapsedSeconds(), playback.weight);
}

// ---------------------------------------------------------------------------------------------------------

void ActorAnimationControllerHumanoidTwinStick::Update(ActorAnimationPlayback& playback, float dt)
{
    SOActor* actor = playback.actor;
    if (actor == nullptr)
    {
        return;
    }
    // Both old values are read before they are overwritten: one detects a change of target, the
    // other tells how far the body turned since the last update.
    float oOld = playback.targetOffset;
    float wOld = playback.previousBodyAngle;
    float aim = WrapAngle(actor->properties.aimAngle);
    float body = WrapAngle(actor->transform.GetWorldAngle());
    playback.previousBodyAngle = body;

    // Picks the cycle by how far the body is turned from the aim, and an offset that brings the
    // hips back to the aim. Body at 100 degrees and aim at 10 gives 90: strafe_right with offset
    // -90, so the hips settle at 100 - 90 = 10 degrees.
    float rel = WrapAngle(body - aim);
    float a = std::fabs(rel);
    const char* cycle = nullptr;
    float o = playback.targetOffset;
    if (a <= kPi / 4.0f)
    {
        o = 0.0f, cycle = "walk_forward";
    }
    else if (a >= 3.0f * kPi / 4.0f)
    {
        o = kPi, cycle = "walk_backward";
    }
    else if (rel > kPi / 4.0f && rel < 3.0f * kPi / 4.0f)
    {
        o = -kPi / 2.0f, cycle = "strafe_right";
    }
    else if (rel > -3.0f * kPi / 4.0f && rel < -kPi / 4.0f)
    {
        o = kPi / 2.0f, cycle = "strafe_left";
    }
    if (cycle != nullptr)
    {
        ActorTypeAnimation* chosen = const_cast<ActorTypeAnimation*>(FindEntry(actor, cycle));
        if (chosen == nullptr)
        {
            // The type lacks that cycle: the legs keep their state this frame.
            return;
        }
        playback.chosen = chosen;
        playback.targetOffset = o;
    }
    else if (playback.chosen == nullptr)
    {
        return;
    }

    float bias = 0.0f;
    if (std::fabs(o - oOld) >= 0.000001f)
    {
        // The cycle changes with the target, so its weight restarts and climbs back within 0.1
        // seconds through the last line of this method.
        playback.weight = 0.0f;
        float s1 = std::sin(aim - body) >= 0.0f ? 1.0f : -1.0f;
        float s2 = o - oOld >= 0.0f ? 1.0f : -1.0f;
        // Decides which way round the legs go when offset and target lie half a turn apart. For an
        // offset of 0 and a new target of pi, +0.01 makes the positive way shorter and -0.01 the
        // negative way.
        bias = 0.01f * s1 * s2;
    }
    // The hips keep their world direction while the body turns.
    float k = WrapAngle(wOld - body + playback.currentOffset) + bias;
    float remaining = std::fabs(WrapAngle(k - o));
    if (remaining < 0.001f)
    {
        k = o;
    }
    else
    {
        float r = LegTurnRate(actor, remaining);
        float step = dt < 0.000001f ? r : r * dt;
        k = TurnAngleTowards(k, o, step);
    }
    playback.currentOffset = k;
    AdvancePhase(playback, playback.chosen, dt);
    playback.weight = Clamp(playback.weight + 10.0f * dt, 0.0f, 1.0f);
}

float ActorAnimationControllerHumanoidTwinStick::GetTwistFraction(float t)
{
    // Maps a twist from -pi/2 to pi/2 onto 0 to 1: straight ahead gives 0.5 and -pi/4 gives 0.25.
    float u = WrapAngle(t + kPi / 2.0f);
    // A half turn wraps to -pi: the aim at +pi/2 is the end of the twist, not its start.
    if (u < -kPi + 0.0001f && t > 0.0f)
    {
        u = kPi;
    }
    return Clamp(u / kPi, 0.0f, 1.0f);
}

void ActorAnimationControllerHumanoidTwinStick::ApplyPose(ActorAnimationPlayback& playback)
{
    SOActor* actor = playback.actor;
    SkeletonPose* pose = PoseOf(playback);
    if (playback.chosen == nullptr || pose == nullptr)
    {
        return;
    }
    if (const SkeletonAnimation* legs = playback.chosen->skeletonAnimation)
    {
        // The legs fade with speed as well: 100 units per second halves their weight, 200 or more
        // leaves it whole, and a standing actor shows no leg cycle.
        float w = playback.weight * Clamp(HorizontalVelocity(actor) * 0.005f, 0.0f, 1.0f);
        pose->BlendAnimation(legs, ACTOR_ANIMATION_LOOP, playback.phase, w);
    }
    float k = playback.currentOffset;
    // The hips point at k plus the body angle, so t is the turn left for the upper body. Aim 1.0,
    // body 0.5 and k 0.2 leave 0.3.
    float t = WrapAngle(actor->properties.aimAngle) - (k + actor->transform.GetWorldAngle());
    bool oneHanded = TagSet::FromStageObjectTags(actor->tags).TestByName("ONE_HANDED");
    const ActorTypeAnimation* twist = FindEntry(actor, oneHanded ? "twist_1handed" : "twist_2handed");
    BoneGroup* torso = pose->skeleton != nullptr ? pose->skeleton->GetBoneGroup("TorsoOnly") : nullptr;
    if (torso != nullptr && twist != nullptr)
    {
        if (const SkeletonAnimation* animation = twist->skeletonAnimation)
        {
            pose->ApplyBoneGroupWeights(torso);
            // The twist clip is not played over time. It serves as a table of poses from one side
            // to the other, sampled at the point that matches the aim: t = 0 takes the middle of
            // the clip.
            pose->BlendAnimation(animation, ACTOR_ANIMATION_PLAY_ONCE,
                                 animation->duration * GetTwistFraction(t), 1.0f);
            // Lifts the torso mask so that it does not limit later blends on this pose.
            pose->ResetBoneWeights();
        }
        SetBoneTurn(pose, "root", k);
    }
    else
    {
        // Without a torso group or a twist entry, a single bone takes the whole turn toward the
        // aim.
        SetBoneTurn(pose, "hip-root", t);
        SetBoneTurn(pose, "root", k);
    }
    pose->dirty = true;
}

// ---------------------------------------------------------------------------------------------------------

void ActorAnimationControllerMechTwinStick::Update(ActorAnimationPlayback& playback, float dt)
{
    SOActor* actor = playback.actor;
    if (actor == nullptr)
    {
        return;
    }
    if (std::fabs(playback.weight) < 0.000001f)
    {
        // At zero weight the cycle is not visible, so the legs can be lined up with the body at
        // once. Refreshing the body angle keeps a turn made meanwhile from showing up as a sudden
        // offset.
        playback.currentOffset = 0.0f;
        playback.previousBodyAngle = WrapAngle(actor->transform.GetWorldAngle());
    }
    if (dt > 0.0f)
    {
        float speed = FrameDistance(actor) / dt;
        if (speed > 10.0f)
        {
            // A speed of zero marks a held cycle. Testing for it restarts the clock when the mech
            // sets off, not on each moving frame.
            if (std::fabs(playback.speed) < 0.000001f)
            {
                playback.start = playback.Now();
                playback.speed = playback.entry != nullptr ? playback.entry->playbackSpeed : 1.0f;
            }
        }
        else
        {
            // The cycle holds while the mech stands.
            playback.speed = 0.0f;
        }
    }
    float wOld = playback.previousBodyAngle;
    float body = WrapAngle(actor->transform.GetWorldAngle());
    // Subtracting the body's turn keeps the legs pointing the same way in the world. Their target
    // is always offset 0, in line with the body, unlike the humanoid's four targets.
    float k = WrapAngle(playback.currentOffset + wOld - body);
    playback.previousBodyAngle = body;
    float remaining = std::fabs(WrapAngle(k));
    if (remaining < 0.001f)
    {
        k = 0.0f;
    }
    else
    {
        // The legs catch up with the body; a step back in time turns nothing.
        float step = LegTurnRate(actor, remaining) * dt;
        k = TurnAngleTowards(k, 0.0f, step > 0.0f ? step : 0.0f);
    }
    playback.currentOffset = k;
    AdvancePhase(playback, playback.entry, dt);
    // A static actor fades out in 0.1 seconds. Once its weight is 0, the block at the top runs on
    // each update and keeps the legs aligned until the flag is cleared.
    float change = (actor->GetFlags() & ACTOR_FLAG_STATIC) != 0 ? -10.0f * dt : 10.0f * dt;
    playback.weight = Clamp(playback.weight + change, 0.0f, 1.0f);
}

void ActorAnimationControllerMechTwinStick::ApplyPose(ActorAnimationPlayback& playback)
{
    SOActor* actor = playback.actor;
    SkeletonPose* pose = PoseOf(playback);
    const SkeletonAnimation* animation =
        playback.entry != nullptr ? playback.entry->skeletonAnimation : nullptr;
    if (pose == nullptr || animation == nullptr)
    {
        return;
    }
    pose->BlendAnimation(animation, ACTOR_ANIMATION_LOOP, playback.phase, playback.weight);
    float k = playback.currentOffset;
    float t = WrapAngle(actor->properties.aimAngle) - (k + actor->transform.GetWorldAngle());
    // The turns go in after the blend, which would otherwise overwrite them. The root carries the
    // leg offset and the chest the rest of the way to the aim.
    SetBoneTurn(pose, "chest", t);
    SetBoneTurn(pose, "root", k);
    pose->dirty = true;
}

// ---------------------------------------------------------------------------------------------------------

ActorAnimationControllerRegistry& ActorAnimationControllerRegistry::Global()
{
    // Built on the first call and shared by all callers after that.
    static ActorAnimationControllerRegistry registry;
    return registry;
}

// Takes ownership: Clear deletes what is added here. A controller must come from new and be
// registered once, since a second entry would be deleted twice. Null is ignored.
void ActorAnimationControllerRegistry::Register(ActorAnimationController* controller)
{
    if (controller != nullptr)
    {
        controllers.Add(controller);
    }
}

// Searches in list order and returns the first match, so a later controller with the same name
// stays hidden. A null or unknown name is reported and gives null, which callers must handle.
ActorAnimationController* ActorAnimationControllerRegistry::Find(const char* controllerName) const
{
    if (controllerName != nullptr)
    {
        for (ActorAnimationController* controller : controllers)
        {
            if (controller->name.Equals(controllerName))
            {
                return controller;
            }
        }
    }
    ActorsReport(1, "Unknown SOActor Animation Controller '%s'.",
                 controllerName != nullptr ? controllerName : "(null)");
    return nullptr;
}

ActorAnimationController* ActorAnimationControllerRegistry::GetByIndex(int index) const
{
    // An index out of range gives null without a report, so callers can probe for the end of the
    // list.
    return index >= 0 && index < controllers.Count() ? controllers[index] : nullptr;
}

// Pointers obtained earlier from Find or GetByIndex are invalid after this call, so nothing may
// still be using a controller.
void ActorAnimationControllerRegistry::Clear()
{
    for (ActorAnimationController* controller : controllers)
    {
        delete controller;
    }
    controllers.Free();
}
