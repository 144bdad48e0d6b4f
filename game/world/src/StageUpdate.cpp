// The stage's frame: sub-stepped actor passes (clock, script, springs, markers, think, move), the object
// pass, one actor's frame with birth and the death sequence, the combat primitives and the start of play.
#include "world/StageUpdate.h"

#include <cmath>

#include "cv/Audio.h"
#include "cv/AudioManager.h"
#include "cv/BitmapTable.h"
#include "cv/KeyValue.h"
#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/MathUtil.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "world/Camera.h"
#include "world/SOParticleEmitter.h"
#include "world/SpringSystem.h"
#include "world/Stage.h"
#include "world/StageLog.h"
#include "world/StageRenderer.h"
#include "world/StageServices.h"
#include "world/StageParticles.h"
#include "content/ParticleSystem.h"

namespace
{
StageActorFrameServices s_defaultFrameServices;
StageActorFrameServices* s_frameServices = &s_defaultFrameServices;

EmberlineListener* ActiveListener()
{
    return GetEmberlineCore().GetActiveListener();
}

// A setting that is missing counts as on, except for SETTING_RUN_PERFORMANCE_MEASUREMENT, which
// must be switched on explicitly.
bool Setting(int setting)
{
    return StageRenderer_IsSettingOn(setting, setting != SETTING_RUN_PERFORMANCE_MEASUREMENT);
}

// The fields of StageActorState are pointers, so reads give the current value and writes through
// them change what they point at. The state must come from a successful GetState.
bool IsDying(const StageActorState& state)
{
    return *state.lifeState == STAGE_ACTOR_DYING;
}
} // namespace

StageActorFrameServices* GetStageActorFrameServices()
{
    return s_frameServices;
}

void SetStageActorFrameServices(StageActorFrameServices* services)
{
    s_frameServices = services != nullptr ? services : &s_defaultFrameServices;
}

// Splits the scaled frame time into equal sub-steps for the actors, then updates the other objects
// once with the time that was stepped. Equal steps mean no short remainder at the end: 0.05 s
// gives n = 1, so two steps of 0.025 s.
void Stage::Update(float timeDelta)
{
    if (!Setting(SETTING_ENABLED_UPDATE) || !valid)
    {
        return;
    }
    float x = timeScale * timeDelta;
    // A broken frame time (not a number, negative) advances nothing.
    if (!(x >= 0.0f))
    {
        x = 0.0f;
    }
    // After a long hitch (or at a high time scale) the frame runs at most this many sub-steps; the rest
    // of the time is dropped, so that a slow frame does not make the next one slower still.
    const float longest = (float)kStageMaximumSubStepsPerFrame * kStageMaximumSubStep;
    if (x > longest)
    {
        x = longest;
    }
    // Taken in single precision on purpose: a frame of exactly 1/30 s gives two sub-steps.
    volatile float product = x * 29.999998f;
    // Beyond the int range the count would be undefined; such a frame gets the longest count there is.
    int n = product < 2147483520.0f ? (int)product : 2147483520;
    int steps = n + 1;
    float h = x / (float)steps;
    PoseUndrawnActors();
    int i = 0;
    for (; i <= n; ++i)
    {
        UpdateActors(h);
        // A script or an actor may pause the stage during the sub-step; the remaining ones are
        // then skipped.
        if (IsPaused())
        {
            break;
        }
    }
    // After a full loop i equals steps, so the objects get the whole of x. After a pause i counts
    // the sub-steps before the pausing one: a pause in the first gives the objects 0 seconds.
    UpdateObjects(h * (float)i);
}

void Stage::PoseUndrawnActors()
{
    // The game reads muzzles and bones off the poses the drawing makes; an awake actor the last frame did
    // not draw (off screen, or the stage not drawn at all) gets its pose here, before anything reads it.
    StageActorFrameServices* frame = GetStageActorFrameServices();
    for (StageObject* actor : kindLists[SO_KIND_ACTOR])
    {
        StageActorState state;
        if (actor->IsLive() && frame->GetState(actor, &state) && (*state.awakeFlags & 1u) != 0)
        {
            frame->PoseIfUndrawn(actor);
        }
    }
}

// One sub-step. The clock moves first, so script, springs, markers and actors see the new time.
// The actors then go through two loops, first thinking and messages for the whole list, then
// UpdateActor, so that they decide before UpdateActor has moved any of them in this sub-step.
void Stage::UpdateActors(float timeDelta)
{
    previousTime = (int32_t)time;
    AdvanceClock(timeDelta);
    ++updateCounter;
    RunScriptUpdate(timeDelta);
    if (springSystem != nullptr)
    {
        springSystem->Step(timeDelta);
    }
    for (int i = 0; i < kindLists[SO_KIND_MARKER].Count(); ++i)
    {
        kindLists[SO_KIND_MARKER][i]->Update(timeDelta);
    }

    // The pass works on a copy: actors created meanwhile wait for the next pass, and a deleted entry is
    // told by its serial (a pooled object may come back as another actor).
    Array<StageObject*> listed;
    Array<uint32_t> serials;
    for (StageObject* actor : kindLists[SO_KIND_ACTOR])
    {
        listed.Add(actor);
        serials.Add(actor->serial);
    }

    StageActorFrameServices* frame = GetStageActorFrameServices();
    StageActorServices* actors = GetStageActorServices();
    bool ai = Setting(SETTING_ENABLED_AI);
    bool sleepAllowed = Setting(SETTING_ENABLED_AWAKE_OPTIMIZATIONS);
    for (int i = 0; i < listed.Count(); ++i)
    {
        StageObject* actor = listed[i];
        StageActorState state;
        if (!actor->IsLive() || actor->serial != serials[i] || !frame->GetState(actor, &state) ||
            (*state.awakeFlags & 1u) == 0)
        {
            continue;
        }
        // Time in milliseconds since the actor's wake deadline; it is negative while the deadline
        // lies ahead. Past it the actor stays awake for kStageSleepGraceMilliseconds more, or for
        // as long as it is marked always active or sleeping is disabled.
        int32_t elapsed = (int32_t)time - *state.awakeUntil;
        bool stays = *state.awakeUntil >= (int32_t)time || elapsed <= kStageSleepGraceMilliseconds ||
                     frame->IsAlwaysActive(actor) || !sleepAllowed;
        if (!stays)
        {
            actors->SetAwake(actor, 0);
            continue;
        }
        if (*state.lifeState == STAGE_ACTOR_LIVING && ai)
        {
            // Taken before Think so that the children work with the same parent scale, whatever
            // Think changes. A child's own scale multiplies it: parent 0.5 and child 2 let the
            // child think with the full timeDelta.
            float scale = actor->timeScale;
            frame->Think(actor, scale * timeDelta);
            for (int c = 0; c < actors->GetNumberOfChildActors(actor); ++c)
            {
                if (StageObject* child = actors->GetChildActor(actor, c))
                {
                    frame->Think(child, scale * timeDelta * child->timeScale);
                }
            }
        }
        // Thinking can delete the actor or return it to the pool, hence the second look at the
        // serial. Messages are also processed for dying actors and with AI switched off.
        if (actor->IsLive() && actor->serial == serials[i])
        {
            frame->ProcessMessages(actor);
        }
    }
    // All conditions are tested again because the first loop can put actors to sleep or remove
    // them.
    for (int i = 0; i < listed.Count(); ++i)
    {
        StageObject* actor = listed[i];
        StageActorState state;
        if (!actor->IsLive() || actor->serial != serials[i] || !frame->GetState(actor, &state) ||
            (*state.awakeFlags & 1u) == 0)
        {
            continue;
        }
        UpdateActor(actor, timeDelta);
    }
}

// One actor's sub-step: messages and animation, then the step for its life state, then velocity
// and movement. Many of the calls can run game code that removes the actor, so its serial is
// compared at several points before it is touched again. It also calls itself for dying props
// mounted on the actor.
void Stage::UpdateActor(StageObject* actor, float timeDelta)
{
    StageActorFrameServices* frame = GetStageActorFrameServices();
    StageActorServices* actors = GetStageActorServices();
    StageActorState state;
    if (actor == nullptr || !actor->IsLive() || !frame->GetState(actor, &state))
    {
        return;
    }
    uint32_t serial = actor->serial;
    float t = actor->timeScale * timeDelta;
    *state.seconds += t;
    DeliverDelayedMessages(actor);
    frame->UpdateAnimations(actor, t);
    *state.previousTransform = actor->transform;

    switch (*state.lifeState)
    {
    // The first sub-step of an actor's life. OnBirth may remove it again, in which case its life
    // state must not be written.
    case STAGE_ACTOR_NEWBORN:
        frame->OnBirth(actor);
        if (!actor->IsLive() || actor->serial != serial)
        {
            return;
        }
        // The stage script hears of the birth from the game's listener when the actor is created.
        *state.lifeState = STAGE_ACTOR_LIVING;
        *state.stateProgress = 0.0f;
        break;
    case STAGE_ACTOR_LIVING:
    {
        Vector3& input = *state.moveInput;
        // The length is that of the ground-plane part only, and only input longer than 1 is cut
        // back: (3, 4) becomes (0.6, 0.8), while (0.3, 0.4) stays as it is and means a slower
        // pace.
        float length = sqrtf(input.x * input.x + input.y * input.y);
        if (length > 1.0f)
        {
            input = Vector3{input.x / length, input.y / length, input.z / length};
        }
        *state.stateProgress += t;
        // While living, the progress runs round in a cycle of one second of the actor's time: 0.95
        // plus 0.1 goes to 0.05.
        if (*state.stateProgress > 1.0f)
        {
            *state.stateProgress -= 1.0f;
        }
        break;
    }
    case STAGE_ACTOR_DYING:
    {
        uint16_t slide = actors->GetDeathSlideCommand();
        if (*state.deathCommand == slide && slide != 0 && !*state.sunk)
        {
            // The sinking speeds up over 4000 ms of stage time. After 2 s f is 0.5, which gives
            // 0.25 * 100 = 25 units per second; from 4 s on it is 100. Positive z is down.
            float f = Clamp01((float)((int32_t)time - *state.deathTime) * 0.00025f);
            actor->transform.position.z += f * f * t * 100.0f;
            // Transform and bounds are refreshed at once because the test below reads the bounds.
            actor->UpdateTransform();
            actor->UpdateBounds();
            frame->SetSinking(actor, true);
            const Vector3& c = actor->bounds.center;
            // True once even the top of the bounding sphere is below the ground. With the ground
            // at 0 and a radius of 30, a centre at z = 40 puts the top at 10, so the actor is
            // sunk.
            if (c.z - actor->bounds.radius > GetGroundHeightAtPosition(c.x, c.y))
            {
                *state.sunk = true;
                actors->UpdateLighting(actor);
                actor->UpdateBounds();
                frame->SetSinking(actor, false);
            }
        }
        bool waitForAnimation = false;
        if (*state.stateProgress < 1.0f)
        {
            float played = 0.0f;
            float length = 0.0f;
            // No animation, or one shorter than 0.01, counts as played out; the limit also keeps
            // the division away from zero. 0.6 s played of 1.2 s gives a progress of 0.5 and the
            // actor waits.
            if (frame->GetDeathAnimation(actor, &played, &length) && length >= 0.01f)
            {
                *state.stateProgress = Clamp01(played / length);
                waitForAnimation = *state.stateProgress < 1.0f;
            }
            if (!waitForAnimation)
            {
                *state.stateProgress = 1.0f;
                // Reached once per death, because the progress is now 1 and the enclosing test
                // fails from the next sub-step on. Deaths with a command skip this; the slide does
                // the same work when the actor has sunk.
                if (*state.deathCommand == 0)
                {
                    actors->UpdateLighting(actor);
                    actor->UpdateBounds();
                    frame->SetSinking(actor, false);
                }
            }
        }
        if (!waitForAnimation)
        {
            *state.stateProgress = 1.0f;
            // A death with a command ends with the sunk flag, one without it when the frame
            // services say so.
            bool finished = *state.deathCommand != 0 ? *state.sunk : frame->IsDeathFinished(actor);
            bool childDying = false;
            // The parent may not go before its dying children. Children are kept awake so that
            // their death can proceed, and the search stops at the first one still dying, because
            // one is enough to hold the parent back. Living children do not delay it.
            for (int c = 0; c < actors->GetNumberOfChildActors(actor); ++c)
            {
                StageObject* child = actors->GetChildActor(actor, c);
                if (child == nullptr)
                {
                    continue;
                }
                WakeActorFor(child, 1.0f);
                if (actors->IsDying(child))
                {
                    // A prop mounted on a bone is no entry of the stage's actor list, so no pass of the
                    // stage carries its death on: the parent does, or it would wait for it for ever.
                    if (kindLists[SO_KIND_ACTOR].IndexOf(child) < 0)
                    {
                        UpdateActor(child, timeDelta);
                    }
                    if (actors->GetChildActor(actor, c) != child)
                    {
                        // The prop finished its death and left the parent: the next one takes its index.
                        --c;
                        continue;
                    }
                    childDying = true;
                    break;
                }
            }
            // FinishDeath may take the actor away, so the method returns without touching it
            // again. Until then the dying actor loses its solid flag but stays in the stage.
            if (finished && !childDying)
            {
                frame->FinishDeath(actor);
                return;
            }
            *state.flags &= ~STAGE_ACTOR_FLAG_SOLID;
        }
        break;
    }
    default:
        break;
    }

    if (!actor->IsLive() || actor->serial != serial)
    {
        return;
    }
    // PreMove receives the address of t and may change it; facing, velocity and distance below use
    // the changed value.
    frame->PreMove(actor, &t);
    if (Setting(SETTING_ENABLED_AI))
    {
        frame->UpdateFacing(actor, t);
    }
    Vector3 before = *state.velocity;
    Vector3 a = frame->ComputeAcceleration(actor);
    Vector3 after{before.x + a.x * t, before.y + a.y * t, before.z + a.z * t};
    if ((*state.flags & STAGE_ACTOR_FLAG_STAYS_ON_GROUND) != 0)
    {
        after.z = 0.0f;
    }
    *state.velocity = after;
    // The distance uses the mean of old and new velocity. From 10 with an acceleration of 20 over
    // 0.1 s the speed becomes 12 and the step is 0.1 * 11 = 1.1.
    Vector3 d{t * 0.5f * (before.x + after.x), t * 0.5f * (before.y + after.y),
              t * 0.5f * (before.z + after.z)};
    bool placed = false;
    // Steps of 0.01 units or less are not carried out, though the velocity is kept and can still
    // build up. A dying actor is not moved from here; the slide above changes its position
    // directly.
    if (d.x * d.x + d.y * d.y + d.z * d.z > 0.0001f && !IsDying(state))
    {
        placed = MoveActor(actor, d.x, d.y, d.z);
    }
    if (!actor->IsLive() || actor->serial != serial)
    {
        return;
    }
    // previousTransform was stored before the life-state step, so changes made by birth,
    // thinking-free sinking and movement are all noticed. UpdateTransform is left out when
    // MoveActor reported true, but the actor is filed anew either way.
    if (!actor->transform.Equals(*state.previousTransform))
    {
        if (!placed)
        {
            actor->UpdateTransform();
        }
        FileObject(actor);
    }
}

void Stage::UpdateVisibleParticleEmitters(float timeDelta)
{
    SOCamera* camera = dynamic_cast<SOCamera*>(mainCamera);
    for (int i = 0; i < kindLists[SO_KIND_PARTICLE_EMITTER].Count(); ++i)
    {
        SOParticleEmitter* emitter = dynamic_cast<SOParticleEmitter*>(kindLists[SO_KIND_PARTICLE_EMITTER][i]);
        if (emitter == nullptr || emitter->GetCore().effect == nullptr)
        {
            continue;
        }
        // The visible radius is widened by 30 percent, so an effect with radius 100 already runs
        // when it is within 130 of the view. Emitters further out, or a stage without an SOCamera,
        // get no update here.
        float radius = 1.3f * emitter->GetCore().visible_radius;
        if (camera != nullptr && camera->IsSphereInsideFrustum(emitter->transform.worldPosition, radius))
        {
            emitter->Update(timeDelta);
        }
    }
}

// Runs once per frame after the actor sub-steps. The visible set is gathered last, so that it is
// based on where everything stands at the end of the update. Without a camera the renderer keeps
// its earlier set.
void Stage::UpdateObjects(float timeDelta)
{
    if (ParticleSystem* particles = Stage_FindParticleSystem(this))
    {
        particles->Update(timeDelta);
    }
    ProcessLightingDirtyBox();
    if (Setting(SETTING_DRAW_PARTICLES))
    {
        UpdateVisibleParticleEmitters(timeDelta);
    }
    for (int i = 0; i < kindLists[SO_KIND_SOUND_SOURCE].Count(); ++i)
    {
        kindLists[SO_KIND_SOUND_SOURCE][i]->Update(timeDelta);
    }
    SOCamera* camera = dynamic_cast<SOCamera*>(mainCamera);
    if (camera != nullptr)
    {
        if (StageRenderer* renderer = GetRenderer())
        {
            renderer->SetCamera(camera);
            renderer->UpdateVisibleObjects(timeDelta);
        }
    }
}

// The deadline is replaced, not extended. At time 2000 a call with 5 seconds sets it to 7000; a
// call with 1 second at 3000 brings it down to 4000.
void Stage::WakeActorFor(StageObject* actor, float seconds)
{
    StageActorState state;
    if (actor != nullptr && GetStageActorFrameServices()->GetState(actor, &state))
    {
        *state.awakeFlags |= 1u;
        *state.awakeUntil = (int32_t)time + (int32_t)(seconds * 1000.0f);
    }
}

// Child actors are killed first, while they are still attached, and the recursion copes with a
// null child. An actor already dying is left alone, so its death is not started twice.
void Stage::KillActor(StageObject* actor)
{
    StageActorFrameServices* frame = GetStageActorFrameServices();
    StageActorServices* actors = GetStageActorServices();
    StageActorState state;
    if (actor == nullptr || !actor->IsLive() || !frame->GetState(actor, &state) || IsDying(state))
    {
        return;
    }
    for (int c = 0; c < actors->GetNumberOfChildActors(actor); ++c)
    {
        KillActor(actors->GetChildActor(actor, c));
    }
    // The stage script hears of the death from the game's listener (OnActorKilled), once.
    frame->Kill(actor);
}

// Follows damage redirects to the final target, then lets the listener and the target's own
// handler alter the record before hit points are taken. The actor named by the caller may thus
// stay unharmed while another one takes the damage.
void Stage::DealDamage(StageObject* source, StageObject* target, int32_t damageType, float amount)
{
    StageActorFrameServices* frame = GetStageActorFrameServices();
    StageActorState state;
    if (target == nullptr || !frame->GetState(target, &state))
    {
        return;
    }
    // A chain of redirects that loops back is cut after as many hops as there are handles.
    for (int hops = 0; hops < handles.Count() + 1; ++hops)
    {
        StageObject* next = state.damageRedirect->GetActorObject();
        StageActorState nextState;
        if (next == nullptr || next == target || !frame->GetState(next, &nextState))
        {
            break;
        }
        target = next;
        state = nextState;
    }
    // Checked on the final target: an indestructible actor can still pass damage on to another
    // one, but it ends here if the last in the chain is indestructible. Nobody is then woken or
    // notified.
    if ((*state.flags & STAGE_ACTOR_FLAG_INDESTRUCTIBLE) != 0)
    {
        return;
    }
    WakeActorFor(target, 5.0f);
    DamageRecord record;
    record.time = (int32_t)time;
    record.type = damageType;
    record.amount = amount;
    record.target.Set(target);
    record.source.Set(source);
    frame->SetLastDamage(target, record);
    if (EmberlineListener* listener = ActiveListener())
    {
        listener->OnDamageDealt(&record);
    }
    // The listener gets the record's address and can cancel the hit by setting the amount to 0.
    // Written as a negated comparison, the test also stops a value that is not a number.
    if (!(record.amount > 0.0f))
    {
        return;
    }
    frame->OnDealtDamage(target, &record);
    // OnDealtDamage may change the amount again or remove the target, so both are tested before
    // the hit points are written.
    if (!(record.amount > 0.0f) || !target->IsLive())
    {
        return;
    }
    *state.hitPoints -= record.amount;
    if (*state.hitPoints <= 0.0f)
    {
        KillActor(target);
    }
}

// Does not revive: an actor at 0 hit points or below is refused, as is an amount that is not
// positive. The result is capped, so 90 plus 30 with a maximum of 100 gives 100.
void Stage::HealActor(StageObject* actor, float amount)
{
    StageActorState state;
    if (actor == nullptr || !actor->IsLive() || !GetStageActorFrameServices()->GetState(actor, &state) ||
        !(*state.hitPoints > 0.0f) || !(amount > 0.0f))
    {
        return;
    }
    *state.hitPoints += amount;
    if (*state.hitPoints > *state.maxHitPoints)
    {
        *state.hitPoints = *state.maxHitPoints;
    }
}

// Takes the loaded stage into play: music, actor placement and lighting, the start calls of all
// objects, the script's start and finally the preparation of particles and lighting. The objects'
// start calls come before the script's, so the script meets objects that have already started.
void Stage::StartGame()
{
    StageActorServices* actors = GetStageActorServices();
    if (!musicTrack.IsEmpty())
    {
        // A track that cannot be found leaves the current music running; only an empty name fades
        // it out.
        if (cv_sound_t* sound = CV_Audio_GetSound(musicTrack.CStr()))
        {
            AudioManager::Get()->SwitchMusic(sound, 0.0f, 1.0f);
        }
    }
    else
    {
        AudioManager::Get()->StopMusic(2.0f);
    }
    if (Framework_IsDeveloperMode())
    {
        // An undo point of the stage as it was before play, unless an editor of types or effects runs it.
        ScreenManager& screens = GetScreenManager();
        Screen* editor = Screen::FindScreen("StageEditor");
        if (editor != nullptr && !screens.IsScreenInStackByName("ActorTypeEditor") &&
            !screens.IsScreenInStackByName("ParticleEffectEditor"))
        {
            screens.SendScreenMessage(editor, "PushUndo", "");
        }
    }
    for (int i = 0; i < kindLists[SO_KIND_ACTOR].Count(); ++i)
    {
        StageObject* actor = kindLists[SO_KIND_ACTOR][i];
        if (!actors->HasActorType(actor))
        {
            continue;
        }
        actor->UpdateTransform();
        actors->UpdateLighting(actor);
        const StageObjectTransform& t = actor->transform;
        SetObjectTransform(actor, t.position, t.angles.z, t.scale);
        if (StageRenderer* renderer = GetRenderer())
        {
            // Comes after the transform update, because the world position is read at the moment
            // of adding.
            renderer->AddToCombinedModels(actor);
        }
    }
    EmberlineListener* listener = ActiveListener();
    if (listener != nullptr)
    {
        listener->OnGameStarting(this);
    }
    // Read once, so that OnGameStarted is sent exactly when the objects were given their start.
    // The script's start and PrepareForPlay run in both cases.
    bool quitting = Framework_IsQuitSignalled();
    if (!quitting)
    {
        StageListener* stageListener = GetActiveStageListener();
        // OnGameStart may create objects, also in handle slots the sweep has passed. If the object
        // in slot 5 creates one in slot 2, the second sweep starts it and the third finds nothing
        // and ends the loop. The limit of 100 stops objects that keep creating new ones.
        for (int pass = 0; pass < 100; ++pass)
        {
            bool startedAny = false;
            for (int h = 1; h < handles.Count(); ++h)
            {
                StageObject* object = handles[h];
                if (object == nullptr || object->gameStarted)
                {
                    continue;
                }
                object->OnGameStart();
                if (object->IsType(SO_KIND_ACTOR) && stageListener != nullptr)
                {
                    stageListener->OnActorGameStart(object);
                }
                object->gameStarted = true;
                startedAny = true;
            }
            if (!startedAny)
            {
                break;
            }
        }
    }
    gameStarted = true;
    if (!quitting && listener != nullptr)
    {
        listener->OnGameStarted(this);
    }
    RunScriptGameStart();
    PrepareForPlay();
}

// Full volume up to 0.6 of the reference width, then a linear fall to silence at 1.2. With a width
// of 1000, distance 600 gives factor 1, 900 gives 0.5 and 1200 gives 0.
float StagePositionalVolume(float distance, float referenceWidth, float volume)
{
    if (!(referenceWidth > 0.0f))
    {
        return 0.0f;
    }
    float reach = 0.6f * referenceWidth;
    float attenuation = Clamp01(1.0f - Clamp01((distance - reach) / reach));
    return Clamp01(attenuation * volume);
}

// The result stays within -0.45 to 0.45, so a sound is not pushed fully to one side. With a width
// of 1000, an offset of 500 gives 0.25 and one of 2000 gives 0.45.
float StagePositionalPan(float offsetX, float referenceWidth)
{
    if (!(referenceWidth > 0.0f))
    {
        return 0.0f;
    }
    float pan = offsetX / referenceWidth;
    return (pan < -0.9f ? -0.9f : (pan > 0.9f ? 0.9f : pan)) * 0.5f;
}

// The fallback is used both when the key is missing and when it holds no bitmap.
void Stage::LoadSkyReflection()
{
    KeyValueBitmap* value = keyValues.GetKeyValueBitmap("sky_reflection");
    skyReflection = value != nullptr ? value->value : nullptr;
    if (skyReflection == nullptr)
    {
        skyReflection = CV_Graphics_GetBitmap("models/textures/water-reflection-sky-dark.jpg");
    }
}

// Returns 0 when no sound is started: no name, sounds off, out of hearing or an unknown sound. The
// listener is told only of audible sounds that belong to an object.
uint64_t Stage::PlaySoundAtPosition(const char* soundName, const Vector3& position, int32_t tag,
                                    StageObject* object, float volume, float frequencyFactor)
{
    (void)tag;
    if (soundName == nullptr || !Setting(SETTING_PLAY_SOUNDS))
    {
        return 0;
    }
    cv_program_t* program = CVI_GetCurrentProgram();
    float width = program != nullptr ? (float)program->parameters.reference_width : 0.0f;
    if (!(width > 0.0f))
    {
        // Without a reference width there is no hearing distance to scale by.
        return 0;
    }
    // Distance and pan are measured from the point the camera looks at, not from the camera
    // itself.
    float dx = position.x - cameraTarget.x;
    float dy = position.y - cameraTarget.y;
    float dz = position.z - cameraTarget.z;
    float level = StagePositionalVolume(sqrtf(dx * dx + dy * dy + dz * dz), width, volume);
    if (!(level > 0.0f))
    {
        return 0;
    }
    float pan = StagePositionalPan(dx, width);
    // Slow motion lowers the pitch along with the time scale, within limits: a time scale of 0.25
    // with a factor of 1 is raised to 0.4.
    float frequency = timeScale * frequencyFactor;
    frequency = frequency < 0.4f ? 0.4f : (frequency > 1.5f ? 1.5f : frequency);
    cv_sound_t* sound = CV_Audio_GetSound(soundName);
    if (sound == nullptr)
    {
        return 0;
    }
    if (object != nullptr)
    {
        if (EmberlineListener* listener = ActiveListener())
        {
            listener->OnPositionalSound(sound, object);
        }
    }
    return AudioManager::Get()->PlaySound(sound, level, pan, frequency);
}

void Stage::PrepareForPlay()
{
    LoadSkyReflection();
    uint32_t start = CV_Core_GetTime();
    for (int i = 0; i < kindLists[SO_KIND_PARTICLE_EMITTER].Count(); ++i)
    {
        SOParticleEmitter* emitter = dynamic_cast<SOParticleEmitter*>(kindLists[SO_KIND_PARTICLE_EMITTER][i]);
        if (emitter == nullptr || emitter->GetCore().effect == nullptr)
        {
            continue;
        }
        ParticleEmitterCore& core = emitter->GetCore();
        // A random start within the emit interval keeps emitters with the same interval from
        // emitting in step. It has to be set before Simulate, which then runs two seconds ahead so
        // that effects are already under way when play begins.
        core.time_accumulator = (float)((double)rand() / 2147483647.0) * core.emit_interval;
        emitter->Simulate(2.0f);
    }
    StageDeveloperPrint("Preparing particle emitters took %d msecs", (int)(CV_Core_GetTime() - start));
    RunGroundBakeStep();
    RecalculateLighting();
}
