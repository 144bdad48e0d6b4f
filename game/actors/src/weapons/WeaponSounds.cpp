/*
 * Passes weapon sound requests to a replaceable table of functions, which by default lead to the
 * stage and the CV_Audio calls. Playing at an actor yields a channel number, which the other
 * functions take to loop, stop, pause or retune the sound. Channel 0 stands for no sound: a play
 * request that can't go ahead returns it and the control functions ignore it, so callers may pass
 * a result on unchecked.
 */
#include "actors/weapons/WeaponSounds.h"

#include "actors/core/SOActor.h"
#include "cv/Audio.h"
#include "world/Stage.h"
#include "world/StageServices.h"
#include "cv/UnsetHook.h"

namespace
{
uint64_t DefaultPlay(Stage* stage, cv_sound_t* sound, const Vector3& position, int32_t category,
                     SOActor* source, float volume, float pitch, void*)
{
    // Relies on WeaponSounds_PlayAtActor having turned away a null stage, sound or name.
    return stage->PlaySoundAtPosition(sound->name, position, category, source, volume, pitch);
}

void DefaultLooping(uint64_t channel, bool looping, void*)
{
    CV_Audio_SetChannelLooping(channel, looping);
}

void DefaultStop(uint64_t channel, float seconds, void*)
{
    CV_Audio_StopChannelWithFadeOut(channel, seconds);
}

void DefaultPaused(uint64_t channel, bool paused, void*)
{
    CV_Audio_SetChannelPaused(channel, paused);
}

void DefaultFrequency(uint64_t channel, float factor, void*)
{
    CV_Audio_SetChannelFrequency(channel, factor);
}

WeaponSoundHooks Defaults()
{
    WeaponSoundHooks hooks;
    hooks.playAtPosition = &DefaultPlay;
    hooks.setChannelLooping = &DefaultLooping;
    hooks.stopChannelWithFadeOut = &DefaultStop;
    hooks.setChannelPaused = &DefaultPaused;
    hooks.setChannelFrequency = &DefaultFrequency;
    return hooks;
}

WeaponSoundHooks s_hooks = Defaults();
} // namespace

void WeaponSounds_SetHooks(const WeaponSoundHooks* hooks)
{
    // The table is copied, so the caller's own may go away afterwards, but whatever its user
    // pointer refers to must last as long as the hooks use it. Fields left unset are not filled in
    // from the defaults.
    s_hooks = hooks != nullptr ? *hooks : Defaults();
}

const WeaponSoundHooks& WeaponSounds_GetHooks()
{
    // This refers to the live table, so a reference kept by the caller shows later
    // WeaponSounds_SetHooks calls.
    return s_hooks;
}

uint64_t WeaponSounds_PlayAtActor(cv_sound_t* sound, SOActor* actor, int32_t category)
{
    if (sound == nullptr || sound->name == nullptr || actor == nullptr ||
        !CV_HookSet(s_hooks.playAtPosition, "WeaponSoundHooks.playAtPosition"))
    {
        return 0;
    }
    // The actor's own stage comes first; the current one serves only actors that have none.
    Stage* stage = actor->stage != nullptr ? actor->stage : GetCurrentStage();
    if (stage == nullptr)
    {
        return 0;
    }
    return s_hooks.playAtPosition(stage, sound, actor->transform.worldPosition, category, actor, 1.0f, 1.0f,
                                  s_hooks.user);
}

void WeaponSounds_SetChannelLooping(uint64_t channel, bool looping)
{
    if (channel != 0 && CV_HookSet(s_hooks.setChannelLooping, "WeaponSoundHooks.setChannelLooping"))
    {
        s_hooks.setChannelLooping(channel, looping, s_hooks.user);
    }
}

void WeaponSounds_StopChannelWithFadeOut(uint64_t channel, float seconds)
{
    if (channel != 0 && CV_HookSet(s_hooks.stopChannelWithFadeOut, "WeaponSoundHooks.stopChannelWithFadeOut"))
    {
        s_hooks.stopChannelWithFadeOut(channel, seconds, s_hooks.user);
    }
}

void WeaponSounds_SetChannelPaused(uint64_t channel, bool paused)
{
    if (channel != 0 && CV_HookSet(s_hooks.setChannelPaused, "WeaponSoundHooks.setChannelPaused"))
    {
        s_hooks.setChannelPaused(channel, paused, s_hooks.user);
    }
}

void WeaponSounds_SetChannelFrequency(uint64_t channel, float factor)
{
    // The factor is passed on without a range check; LoopingSoundList sends the stage's time scale
    // through here.
    if (channel != 0 && CV_HookSet(s_hooks.setChannelFrequency, "WeaponSoundHooks.setChannelFrequency"))
    {
        s_hooks.setChannelFrequency(channel, factor, s_hooks.user);
    }
}
