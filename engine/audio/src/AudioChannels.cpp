// The channel table (playing and scheduled instances by handle), the music state and the per-frame audio
// update. Main thread only: the audio update runs inside the engine frame.
#include <cmath>
#include <cstring>

#include "AudioInternal.h"
#include "cv/Audio.h"
#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/Engine.h"
#include "cv/MathUtil.h"
#include "cv/SoundImpOpenAL.h"
#include "cv/SoundImplementation.h"
#include "cv/State.h"

namespace
{
// Keeps playing and scheduled sounds in a packed table searched by handle, and runs the music as
// one current track plus one pending track. Public calls mostly edit s_state and pass changes on
// to BackEnd(); time moves on in CVI_UpdateAudio, which advances channel slides, starts delayed
// sounds and then handles music fades and track changes. Handles stay valid while slots move, so
// code that may have removed a slot must look its index up again. CVI_AudioInstallHooks connects
// this to the engine, and CVI_AudioStartBackEnd chooses between OpenAL and the silent back end.
cv_audio_state_t MakeInitialState()
{
    cv_audio_state_t state;
    memset(&state, 0, sizeof(state));
    state.slide_target = 1.0f;
    state.slide_start = 1.0f;
    state.slide_duration = 1.0f;
    state.music_volume = 1.0f;
    state.next_handle = 1;
    state.master_volume = 1.0f;
    return state;
}

cv_audio_state_t s_state = MakeInitialState();
// Below 0 there is no override and the program's no_sound parameter decides; 0 forces sound on, a
// larger value forces it off.
int s_disabledOverride = -1;

// Longest delay in seconds that CV_Audio_PlaySoundEx accepts; larger values are cut to it.
const float kMaxDelay = 15.0f;
// Limit on started instances of one sound. StartChannel counts without the one being started, so
// the 21st is refused.
const int kMaxInstancesPerSound = 20;

// Pulls volumes near the edges to exactly 0 or 1, so that later comparisons don't trip over
// rounding: 0.0004 gives 0, 0.9995 gives 1. It also limits values outside 0..1, which
// CV_Audio_SetMasterVolume relies on because it doesn't clamp first.
float Snap(float value)
{
    if (value < 0.001f)
    {
        return 0.0f;
    }
    if (value > 0.999f)
    {
        return 1.0f;
    }
    return value;
}

// Engine time cut to 32 bits; the code here counts it in milliseconds, as the factors of 1000
// show.
int32_t Now()
{
    return (int32_t)CV_Core_GetTime();
}

// Falls back to the silent implementation, so the code here can call the result without a null
// check even before a back end is installed.
SoundImplementation* BackEnd()
{
    return s_state.sound_implementation != nullptr ? s_state.sound_implementation
                                                   : SoundImplementationNull::GetInstance();
}

// Linear search over the used slots. Handle 0 is refused first, since 0 marks a free slot and must
// not match one. The index holds only until a slot is removed.
int FindSlot(cv_sound_channel_t handle)
{
    if (handle == 0)
    {
        return -1;
    }
    for (int i = 0; i < s_state.channel_count; ++i)
    {
        if (s_state.channels[i].handle == handle)
        {
            return i;
        }
    }
    return -1;
}

// Keeps the used slots packed: the last one moves into the hole.
void RemoveSlot(int index)
{
    const int last = s_state.channel_count - 1;
    if (index < 0 || index > last)
    {
        return;
    }
    if (index != last)
    {
        // The index now holds a different channel, so a loop that removes must look at the same
        // index again instead of advancing.
        s_state.channels[index] = s_state.channels[last];
    }
    // Clearing the old last slot sets its handle to 0, which is how FindFreeChannel recognises a
    // free one.
    memset(&s_state.channels[last], 0, sizeof(cv_channel_slot_t));
    s_state.channel_count = last;
}

// Anything but PURGE_KEPT means the slot was removed, and the index now holds another slot or lies
// past the used range.
enum PurgeResult
{
    PURGE_KEPT,
    PURGE_FINISHED,
    PURGE_EMPTY,
};

PurgeResult Purge(int index, int32_t now)
{
    cv_channel_slot_t& slot = s_state.channels[index];
    if (slot.handle == 0)
    {
        return PURGE_KEPT;
    }
    if (slot.sound == nullptr)
    {
        RemoveSlot(index);
        return PURGE_EMPTY;
    }
    // The back end is asked only once the sound is within 100 ms of its end: with a duration of 2
    // seconds, from 1900 ms after the start. Younger channels cost no query, and a looping or
    // slowed one stays as long as the back end reports it playing.
    if (slot.started && (float)(now - slot.start_time) >= slot.sound->duration * 1000.0f - 100.0f &&
        !BackEnd()->IsChannelPlaying(slot.backend_channel))
    {
        RemoveSlot(index);
        return PURGE_FINISHED;
    }
    return PURGE_KEPT;
}

// Looks for a free slot among the used ones, then purges finished channels, then takes the first
// free slot of the whole table. With a packed table that is the one at channel_count, so the
// caller has to raise the count. Returns -1 when the table is still full.
int FindFreeChannel()
{
    for (int i = 0; i < s_state.channel_count; ++i)
    {
        if (s_state.channels[i].handle == 0)
        {
            return i;
        }
    }
    const int32_t now = Now();
    for (int i = 0; i < s_state.channel_count;)
    {
        if (Purge(i, now) == PURGE_KEPT)
        {
            ++i;
        }
    }
    for (int i = 0; i < CV_CHANNEL_SLOT_COUNT; ++i)
    {
        if (s_state.channels[i].handle == 0)
        {
            return i;
        }
    }
    return -1;
}

// Starts the slot of that handle on the back end; false when refused (the slot is left to the caller).
bool StartChannel(cv_sound_channel_t handle, cv_sound_t* sound, float volume, float pan, float frequency,
                  bool looping)
{
    const int32_t now = Now();
    // One sound can't start twice within 25 ms, so identical starts in one frame don't pile up. A
    // last_start_time of 0 means it has not started yet.
    if (sound->last_start_time != 0 && now - sound->last_start_time < 25)
    {
        return false;
    }
    int alive = 0;
    for (int i = 0; i < s_state.channel_count;)
    {
        cv_channel_slot_t& other = s_state.channels[i];
        if (other.handle != handle && other.started && other.sound == sound)
        {
            if (Purge(i, now) != PURGE_KEPT)
            {
                // The purge refilled index i with another slot, so the loop looks at it again
                // without advancing.
                continue;
            }
            ++alive;
        }
        ++i;
    }
    if (alive >= kMaxInstancesPerSound)
    {
        return false;
    }
    // Looked up only now, since the purges above may have moved the slot.
    const int index = FindSlot(handle);
    if (index < 0)
    {
        return false;
    }
    volume = Snap(volume);
    const int64_t channel = BackEnd()->PlaySoundLooping(sound, looping, volume, pan, frequency);
    // 0 is taken as a refusal; the slot's fields are still untouched and the caller removes it.
    if (channel == 0)
    {
        return false;
    }
    // Stores 1 at time 0, because 0 would read as never started and switch off the 25 ms check.
    sound->last_start_time = now != 0 ? now : 1;
    cv_channel_slot_t& slot = s_state.channels[index];
    slot.backend_channel = channel;
    slot.pan = pan;
    slot.frequency = frequency;
    slot.start_time = now;
    slot.sound = sound;
    slot.volume = volume;
    slot.sliding = false;
    slot.looping = looping;
    slot.started = true;
    return true;
}

// A scheduled slot has no back end channel yet, so only a started one is stopped. Afterwards a
// reference to this slot no longer means the same channel.
void StopAndRemove(int index)
{
    cv_channel_slot_t& slot = s_state.channels[index];
    if (slot.started)
    {
        BackEnd()->StopChannel(slot.backend_channel);
    }
    RemoveSlot(index);
}

// True while the current track fades towards its stop. CV_Audio_GetCurrentMusic and
// CV_Audio_PlayMusic no longer count such a track as the current music.
bool MusicFadingOut()
{
    return s_state.current_music != nullptr && s_state.music_sliding && s_state.stop_after_slide;
}

// Does nothing when a stopping fade already runs, so the first fade keeps its length: after
// CV_Audio_StopMusic(3), the 1 second fade requested by CV_Audio_PlayMusic changes nothing.
void FadeMusicOutToStop(float seconds)
{
    if (s_state.current_music == nullptr || MusicFadingOut())
    {
        return;
    }
    s_state.music_sliding = true;
    s_state.stop_after_slide = true;
    // Aiming slightly below 0 brings the clamped volume to silence shortly before the slide ends:
    // from 0.5 it reaches 0 after 0.5 / 0.51, about 98% of the time.
    s_state.slide_target = -0.01f;
    s_state.slide_start = s_state.music_volume;
    s_state.slide_duration = seconds;
    s_state.slide_elapsed = 0.0f;
}

void StartMusicSlide(float target, float seconds)
{
    s_state.music_sliding = true;
    s_state.slide_start = s_state.music_volume;
    s_state.slide_target = target;
    s_state.slide_duration = seconds;
    s_state.slide_elapsed = 0.0f;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------

cv_audio_state_t* CVI_GetAudioState()
{
    return &s_state;
}

SoundImplementation* CVI_GetSoundImplementation()
{
    return s_state.sound_implementation;
}

// Forgets the channel table without stopping anything, because its back end channel numbers belong
// to the previous implementation. The music fields are kept. The new back end receives the master
// volume at once, as CV_Audio_SetMasterVolume sends only changes.
void CVI_SetSoundImplementation(SoundImplementation* implementation)
{
    s_state.sound_implementation = implementation;
    memset(s_state.channels, 0, sizeof(s_state.channels));
    s_state.channel_count = 0;
    if (implementation != nullptr)
    {
        implementation->SetSoundEffectVolume(s_state.master_volume);
    }
}

// Without an override or a current program, sound counts as enabled.
bool CVI_IsSoundDisabled()
{
    if (s_disabledOverride >= 0)
    {
        return s_disabledOverride != 0;
    }
    cv_program_t* program = CVI_GetCurrentProgram();
    return program != nullptr && program->parameters.no_sound != 0;
}

void CVI_SetSoundDisabledOverride(int disabled)
{
    s_disabledOverride = disabled;
}

void CVI_ResetAudioForTests()
{
    SoundImplementation* backEnd = s_state.sound_implementation;
    CVI_ResetSoundTable();
    s_state = MakeInitialState();
    // The fresh state has no implementation, so the one in use is put back.
    s_state.sound_implementation = backEnd;
    s_disabledOverride = -1;
}

// ---------------------------------------------------------------------------------------------------------
// Channels.

cv_sound_channel_t CV_Audio_PlaySoundEx(cv_sound_t* sound, bool looping, float volume, float pan,
                                        float frequency, float delay_seconds)
{
    if (CVI_IsSoundDisabled())
    {
        return 0;
    }
    // A name starting with '!' or a record without data can't be played, and the caller gets
    // handle 0.
    if (sound == nullptr || sound->name == nullptr || sound->name[0] == '!' || sound->data == nullptr)
    {
        return 0;
    }
    volume = Clamp(volume, 0.0f, 1.0f);
    pan = Clamp(pan, -1.0f, 1.0f);
    frequency = Clamp(frequency, 0.25f, 1.5f);
    if (delay_seconds > kMaxDelay)
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "Trying to play sound '%s' with too long delay %.1fs (warning triggers at %.0fs)",
                       sound->name, delay_seconds, kMaxDelay);
        delay_seconds = kMaxDelay;
    }
    const int index = FindFreeChannel();
    if (index < 0)
    {
        return 0;
    }
    cv_channel_slot_t& slot = s_state.channels[index];
    memset(&slot, 0, sizeof(slot));
    const cv_sound_channel_t handle = s_state.next_handle++;
    slot.handle = handle;
    // The slot must count as used from here on, or FindSlot inside StartChannel would not see it.
    if (index + 1 > s_state.channel_count)
    {
        s_state.channel_count = index + 1;
    }
    if (delay_seconds > 0.0f)
    {
        // For a scheduled slot start_time is the due time: a delay of 2.5 seconds gives now +
        // 2500. The cleared started flag makes CVI_UpdateChannels start it later with the values
        // stored here.
        slot.start_time = Now() + (int32_t)(delay_seconds * 1000.0f);
        slot.backend_channel = 0;
        slot.volume = volume;
        slot.pan = pan;
        slot.frequency = frequency;
        slot.sound = sound;
        slot.looping = looping;
        slot.sliding = false;
        return handle;
    }
    if (!StartChannel(handle, sound, volume, pan, frequency, looping))
    {
        // StartChannel may have purged slots and moved this one, so its index is looked up again.
        const int at = FindSlot(handle);
        if (at >= 0)
        {
            RemoveSlot(at);
        }
        return 0;
    }
    return handle;
}

cv_sound_channel_t CV_Audio_PlaySound(cv_sound_t* sound, float volume, float pan, float frequency)
{
    return CV_Audio_PlaySoundEx(sound, false, volume, pan, frequency, 0.0f);
}

cv_sound_t* CV_Audio_GetChannelSound(cv_sound_channel_t channel)
{
    if (CVI_IsSoundDisabled())
    {
        return nullptr;
    }
    const int index = FindSlot(channel);
    if (index < 0)
    {
        return nullptr;
    }
    cv_channel_slot_t& slot = s_state.channels[index];
    // Finished channels are also dropped here, on query. A looping or scheduled one returns its
    // sound without asking the back end.
    if (slot.started && !slot.looping && !BackEnd()->IsChannelPlaying(slot.backend_channel))
    {
        RemoveSlot(index);
        return nullptr;
    }
    return slot.sound;
}

bool CV_Audio_IsSoundPlaying(cv_sound_channel_t channel)
{
    if (CVI_IsSoundDisabled())
    {
        return false;
    }
    const int index = FindSlot(channel);
    if (index < 0)
    {
        return false;
    }
    cv_channel_slot_t& slot = s_state.channels[index];
    // Scheduled sounds count as playing, so a caller waiting for the end also waits through the
    // delay.
    if (!slot.started || slot.looping)
    {
        return true;
    }
    if (BackEnd()->IsChannelPlaying(slot.backend_channel))
    {
        return true;
    }
    RemoveSlot(index);
    return false;
}

// The slot of a channel a caller may still change: none while sound is off or once the channel is gone.
static cv_channel_slot_t* LiveSlot(cv_sound_channel_t channel)
{
    const int index = CVI_IsSoundDisabled() ? -1 : FindSlot(channel);
    return index >= 0 ? &s_state.channels[index] : nullptr;
}

void CV_Audio_SetChannelFrequency(cv_sound_channel_t channel, float multiplier)
{
    cv_channel_slot_t* live = LiveSlot(channel);
    if (live == nullptr)
    {
        return;
    }
    cv_channel_slot_t& slot = *live;
    slot.frequency = Clamp(multiplier, 0.25f, 1.5f);
    // A scheduled slot only stores the value, and StartChannel passes it on later. The pan and
    // volume setters work the same way.
    if (slot.started)
    {
        BackEnd()->SetChannelFrequency(slot.backend_channel, slot.frequency);
    }
}

void CV_Audio_SetChannelLooping(cv_sound_channel_t channel, bool looping)
{
    cv_channel_slot_t* live = LiveSlot(channel);
    if (live == nullptr)
    {
        return;
    }
    cv_channel_slot_t& slot = *live;
    if (slot.started && slot.looping != looping)
    {
        slot.looping = looping;
        BackEnd()->SetChannelLooping(slot.backend_channel, looping);
    }
}

void CV_Audio_SetChannelPan(cv_sound_channel_t channel, float pan)
{
    cv_channel_slot_t* live = LiveSlot(channel);
    if (live == nullptr)
    {
        return;
    }
    cv_channel_slot_t& slot = *live;
    slot.pan = Clamp(pan, -1.0f, 1.0f);
    if (slot.started)
    {
        BackEnd()->SetChannelPan(slot.backend_channel, slot.pan);
    }
}

void CV_Audio_SetChannelPaused(cv_sound_channel_t channel, bool paused)
{
    cv_channel_slot_t* live = LiveSlot(channel);
    if (live == nullptr)
    {
        return;
    }
    cv_channel_slot_t& slot = *live;
    if (slot.started && slot.paused != paused)
    {
        slot.paused = paused;
        BackEnd()->PauseChannel(slot.backend_channel, paused);
    }
}

void CV_Audio_SetChannelVolume(cv_sound_channel_t channel, float volume)
{
    cv_channel_slot_t* live = LiveSlot(channel);
    if (live == nullptr)
    {
        return;
    }
    cv_channel_slot_t& slot = *live;
    volume = Snap(Clamp(volume, 0.0f, 1.0f));
    // Differences under 0.0001 are dropped to spare the back end a call.
    if (std::fabs(volume - slot.volume) < 0.0001f)
    {
        return;
    }
    slot.volume = volume;
    if (slot.started)
    {
        BackEnd()->SetChannelVolume(slot.backend_channel, volume);
    }
}

void CV_Audio_SetMasterVolume(float volume)
{
    if (CVI_IsSoundDisabled())
    {
        return;
    }
    volume = Snap(volume);
    // AudioManager::Update sends its level again and again, so the back end hears only of changes.
    const bool changed = volume != s_state.master_volume;
    s_state.master_volume = volume;
    g_cvRun.master_volume = volume;
    if (changed)
    {
        BackEnd()->SetSoundEffectVolume(volume);
    }
}

void CV_Audio_SlideChannelVolume(cv_sound_channel_t channel, float target, float seconds)
{
    const int index = CVI_IsSoundDisabled() ? -1 : FindSlot(channel);
    if (index < 0)
    {
        return;
    }
    cv_channel_slot_t& slot = s_state.channels[index];
    // A target under 0.0001 means fade out and stop, handled further down; a higher one keeps the
    // channel alive when the slide ends.
    if (target >= 0.0001f)
    {
        target = Snap(target);
        // A fade that ends in a stop can't be turned back by a new target.
        if (std::fabs(target - slot.volume) < 0.0001f || (slot.sliding && slot.stop_after_slide))
        {
            return;
        }
        // Nothing audible can slide yet, so the scheduled sound simply starts at the target
        // volume.
        if (!slot.started)
        {
            slot.volume = target;
            return;
        }
        slot.sliding = true;
        slot.stop_after_slide = false;
        slot.slide_start = slot.volume;
        slot.slide_target = target;
        slot.slide_duration = seconds;
        slot.slide_elapsed = 0.0f;
        return;
    }
    // A scheduled sound asked to fade out is cancelled outright.
    if (!slot.started)
    {
        RemoveSlot(index);
        return;
    }
    slot.sliding = true;
    slot.stop_after_slide = true;
    slot.slide_start = slot.volume;
    slot.slide_target = 0.0f;
    slot.slide_duration = seconds;
    slot.slide_elapsed = 0.0f;
}

void CV_Audio_StopChannel(cv_sound_channel_t channel)
{
    const int index = CVI_IsSoundDisabled() ? -1 : FindSlot(channel);
    if (index >= 0)
    {
        StopAndRemove(index);
    }
}

void CV_Audio_StopChannelWithFadeOut(cv_sound_channel_t channel, float seconds)
{
    const int index = CVI_IsSoundDisabled() ? -1 : FindSlot(channel);
    if (index < 0)
    {
        return;
    }
    cv_channel_slot_t& slot = s_state.channels[index];
    if (!slot.started)
    {
        RemoveSlot(index);
        return;
    }
    // Starts from the volume reached so far, so a slide under way turns into the fade without a
    // jump. CVI_UpdateChannels stops and removes the channel when the time is up.
    slot.sliding = true;
    slot.stop_after_slide = true;
    slot.slide_start = slot.volume;
    slot.slide_target = 0.0f;
    slot.slide_duration = seconds;
    slot.slide_elapsed = 0.0f;
}

// Makes one pass over the table, starting scheduled sounds that are due and moving slides on by
// the given seconds. After a removal the index stays where it is, since another slot has moved
// there.
void CVI_UpdateChannels(float seconds)
{
    const int32_t now = Now();
    for (int i = 0; i < s_state.channel_count;)
    {
        cv_channel_slot_t& slot = s_state.channels[i];
        if (slot.handle == 0 || slot.sound == nullptr)
        {
            ++i;
            continue;
        }
        if (!slot.started)
        {
            // Starting may purge finished slots and move this one: keep its handle.
            const cv_sound_channel_t handle = slot.handle;
            // A refused start is final: when two delayed plays of one sound fall due together, the
            // second is tried within 25 ms of the first, fails that check and loses its handle.
            if (slot.start_time < now &&
                !StartChannel(handle, slot.sound, slot.volume, slot.pan, slot.frequency, slot.looping))
            {
                const int at = FindSlot(handle);
                if (at >= 0)
                {
                    RemoveSlot(at);
                }
                continue;
            }
            ++i;
            continue;
        }
        float volume = slot.volume;
        if (slot.sliding)
        {
            slot.slide_elapsed += seconds;
            // A duration of 0 or less goes to the else branch, so the division never sees it.
            // Sliding from 0.8 to 0.2 over 2 seconds, 0.5 seconds in gives t = 0.25 and volume
            // 0.65.
            if (slot.slide_elapsed < slot.slide_duration)
            {
                const float t = Clamp(slot.slide_elapsed / slot.slide_duration, 0.0f, 1.0f);
                volume = slot.slide_start + (slot.slide_target - slot.slide_start) * t;
            }
            else
            {
                volume = slot.slide_target;
                slot.sliding = false;
                if (slot.stop_after_slide)
                {
                    StopAndRemove(i);
                    // The slot reference now names whatever moved into this index, so nothing
                    // below may touch it.
                    continue;
                }
            }
        }
        volume = Snap(volume);
        // Small steps are skipped but not lost, because the next volume is computed from
        // slide_start and not from slot.volume.
        if (std::fabs(volume - slot.volume) >= 0.0001f)
        {
            slot.volume = volume;
            BackEnd()->SetChannelVolume(slot.backend_channel, volume);
        }
        ++i;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Music.

cv_sound_t* CV_Audio_GetCurrentMusic()
{
    if (CVI_IsSoundDisabled())
    {
        return nullptr;
    }
    // The pending track wins, as it is the one to be heard next; a track fading out to its stop is
    // reported as no music.
    if (s_state.pending_music != nullptr)
    {
        return s_state.pending_music;
    }
    if (MusicFadingOut())
    {
        return nullptr;
    }
    return s_state.current_music;
}

void CV_Audio_PlayMusic(cv_sound_t* sound, float volume, float fade_in_seconds)
{
    if (CVI_IsSoundDisabled() || sound == nullptr)
    {
        return;
    }
    if (g_cvState.developer_mode)
    {
        if (fade_in_seconds > 10.0f)
        {
            CV_Core_Report(CV_LOG_WARNING, "CV_Audio_PlayMusic: fade_in_time is suspiciously high (%g)",
                           fade_in_seconds);
        }
        if (volume < 0.0f || volume > 1.0f)
        {
            CV_Core_Report(CV_LOG_WARNING, "CV_Audio_PlayMusic: volume is out of range 0..1 (%g)", volume);
        }
    }
    volume = Clamp(volume, 0.0f, 1.0f);
    // The track last asked for: the pending one, else the current one unless it is fading out to
    // its stop.
    cv_sound_t* active = s_state.pending_music;
    if (active == nullptr && !MusicFadingOut())
    {
        active = s_state.current_music;
    }
    if (s_state.music_requested && active == sound)
    {
        const float snapped = Snap(volume);
        // Asking again for the same track doesn't restart it: a pending one takes the new volume,
        // a playing one slides there in 1 second. Differences under 0.01 are ignored unless one of
        // the volumes is 0.
        if (s_state.pending_music != nullptr)
        {
            s_state.pending_volume = snapped;
        }
        else if (!(s_state.music_volume > 0.0f && snapped > 0.0f &&
                   std::fabs(s_state.music_volume - snapped) < 0.01f))
        {
            StartMusicSlide(snapped, 1.0f);
        }
        return;
    }
    // The old track starts to fade before the new sound is checked, so a request for an unplayable
    // sound still ends the old music.
    if (s_state.music_requested && active != nullptr)
    {
        s_state.music_requested = false;
        s_state.pending_music = nullptr;
        FadeMusicOutToStop(1.0f);
    }
    if (sound->name == nullptr || sound->name[0] == '!')
    {
        return;
    }
    if (sound->data == nullptr)
    {
        s_state.music_requested = true;
        return;
    }
    s_state.pending_music = nullptr;
    FadeMusicOutToStop(1.0f);
    // Only noted here; CVI_UpdateAudio starts it once the old track has stopped and current_music
    // is null.
    s_state.pending_music = sound;
    // A volume of about 0 gets no fade-in, since there would be nothing to hear.
    s_state.pending_fade_in = std::fabs(volume) < 0.000001f ? 0.0f : fade_in_seconds;
    s_state.pending_volume = Snap(volume);
    // CVI_UpdateAudio returns before its music part while paused, so a leftover pause would block
    // both the fade and the new start.
    s_state.music_paused = false;
    s_state.music_requested = true;
}

void CV_Audio_SetMusicPaused(bool paused)
{
    if (CVI_IsSoundDisabled() || paused == s_state.music_paused)
    {
        return;
    }
    s_state.music_paused = paused;
    BackEnd()->PauseMusic(paused);
}

void CV_Audio_SlideMusicVolume(float target, float seconds)
{
    if (CVI_IsSoundDisabled())
    {
        return;
    }
    if (g_cvState.developer_mode)
    {
        if (seconds > 10.0f)
        {
            CV_Core_Report(CV_LOG_WARNING, "CV_Audio_SlideMusicVolume: slide_time is suspiciously high (%g)",
                           seconds);
        }
        if (target < 0.0f || target > 1.0f)
        {
            CV_Core_Report(CV_LOG_WARNING,
                           "CV_Audio_SlideMusicVolume: target_volume is out of range 0..1 (%g)", target);
        }
    }
    target = Snap(Clamp(target, 0.0f, 1.0f));
    // The pending track isn't audible yet, so only its volume changes; it keeps its own fade-in
    // time and seconds is not used.
    if (s_state.pending_music != nullptr)
    {
        s_state.pending_volume = target;
        return;
    }
    // Near-equal volumes are ignored only when both are above 0, so a slide to or from silence is
    // carried out even when it is tiny.
    if (s_state.music_volume > 0.0f && target > 0.0f && std::fabs(s_state.music_volume - target) < 0.01f)
    {
        return;
    }
    StartMusicSlide(target, seconds);
}

void CV_Audio_StopMusic(float fade_out_seconds)
{
    // Without a request there is nothing to stop, so a second call leaves the length of the first
    // fade alone.
    if (CVI_IsSoundDisabled() || !s_state.music_requested)
    {
        return;
    }
    s_state.music_requested = false;
    if (g_cvState.developer_mode && fade_out_seconds > 7.0f)
    {
        CV_Core_Report(CV_LOG_WARNING, "CV_Audio_StopMusic: fade_out_time is suspiciously high (%g)",
                       fade_out_seconds);
    }
    s_state.pending_music = nullptr;
    FadeMusicOutToStop(fade_out_seconds);
}

// Channels go first, then the music slide, then the track change. In that order a fade that ends
// here clears current_music and the pending track can start in the same call.
void CVI_UpdateAudio()
{
    const int32_t now = Now();
    const int32_t elapsed = now - s_state.last_update_time;
    // A clock that went backwards counts as no time passed.
    const float seconds = (float)(elapsed > 0 ? elapsed : 0) / 1000.0f;
    // Stored before the pause check, so time spent paused isn't added to a music slide on
    // resuming.
    s_state.last_update_time = now;
    if (seconds > 0.0f)
    {
        CVI_UpdateChannels(seconds);
    }
    if (s_state.music_paused)
    {
        return;
    }
    const float startVolume = s_state.music_volume;
    if (s_state.music_sliding)
    {
        s_state.slide_elapsed += seconds;
        // A duration of 0 jumps straight to the end. Halfway from 0.6 to -0.01 the volume is
        // 0.295.
        const float t = s_state.slide_duration > 0.0f
                            ? Clamp(s_state.slide_elapsed / s_state.slide_duration, 0.0f, 1.0f)
                            : 1.0f;
        s_state.music_volume =
            Clamp(s_state.slide_start + (s_state.slide_target - s_state.slide_start) * t, 0.0f, 1.0f);
        if (s_state.slide_duration <= s_state.slide_elapsed)
        {
            s_state.music_sliding = false;
            if (s_state.stop_after_slide && s_state.current_music != nullptr)
            {
                BackEnd()->StopMusic();
                s_state.current_music = nullptr;
            }
        }
    }
    if (s_state.current_music == nullptr && s_state.pending_music != nullptr)
    {
        if (s_state.pending_fade_in > 0.0f)
        {
            // StartMusicSlide takes its start from music_volume, so this has to be 0 before the
            // call.
            s_state.music_volume = 0.0f;
            StartMusicSlide(s_state.pending_volume, s_state.pending_fade_in);
        }
        else
        {
            s_state.music_volume = s_state.pending_volume;
        }
        if (s_state.pending_music->data != nullptr)
        {
            BackEnd()->PlayMusic(s_state.pending_music, s_state.music_volume);
        }
        // Still set from the old track's fade; left on, the end of the fade-in would stop the new
        // track.
        s_state.stop_after_slide = false;
        s_state.current_music = s_state.pending_music;
        s_state.pending_music = nullptr;
    }
    // Sent after the changes above, and only when the volume differs from the one this update
    // began with.
    if (s_state.music_volume != startVolume)
    {
        BackEnd()->SetMusicVolume(s_state.music_volume);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The engine's hooks and the sub-table.

bool CVI_AudioStartBackEnd(const cv_parameters_t* validated)
{
    // Has to be read before CVI_SetSoundImplementation replaces the pointer it tests.
    const bool wasSilent = s_state.sound_implementation == nullptr ||
                           s_state.sound_implementation == SoundImplementationNull::GetInstance();
    SoundImpOpenAL* openAL = SoundImpOpenAL::GetInstance();
    if (!openAL->Initialize(nullptr, validated))
    {
        // On failure the silent back end is installed, so later calls still have a target while
        // the caller sees false.
        SoundImpOpenAL::DestroyInstance();
        CVI_SetSoundImplementation(SoundImplementationNull::GetInstance());
        return false;
    }
    CVI_SetSoundImplementation(openAL);
    if (wasSilent)
    {
        CVI_ReloadSoundData();
    }
    return true;
}

// The back end shuts down and the records forget its buffers before the instance can be destroyed.
// The comparison with PeekInstance keeps DestroyInstance away from another implementation.
void CVI_AudioStopBackEnd()
{
    SoundImplementation* backEnd = BackEnd();
    backEnd->Shutdown();
    CVI_ForgetBackEndBuffers();
    if (backEnd == SoundImpOpenAL::PeekInstance())
    {
        SoundImpOpenAL::DestroyInstance();
    }
    CVI_SetSoundImplementation(SoundImplementationNull::GetInstance());
    // No back end plays this track any more; left set, it would hold back a pending track until a
    // fade had ended.
    s_state.current_music = nullptr;
}

namespace
{
// The hooks look BackEnd() up at each call, so they follow a later change of implementation
// without being installed again.
void HookReinitialize(const cv_parameters_t* validated)
{
    BackEnd()->Reinitialize(nullptr, validated);
}

void HookPreUpdate()
{
    BackEnd()->PreUpdate();
}

void HookUpdate()
{
    BackEnd()->Update();
}

void HookSetEffectVolume(float volume)
{
    BackEnd()->SetSoundEffectVolume(volume);
}
} // namespace

void CVI_AudioFillApi(cv_api_t* api)
{
    // Static, because api holds a pointer to it after this function returns.
    static cv_audio_api_t table;
    table.GetChannelSound = CV_Audio_GetChannelSound;
    table.GetCurrentMusic = CV_Audio_GetCurrentMusic;
    table.GetSound = CV_Audio_GetSound;
    table.GetSoundWithCacheMode = CV_Audio_GetSoundWithCacheMode;
    table.IncreaseSoundReferenceCount = CV_Audio_IncreaseSoundReferenceCount;
    table.IsSoundLoaded = CV_Audio_IsSoundLoaded;
    table.IsSoundPlaying = CV_Audio_IsSoundPlaying;
    table.LoadSound = CV_Audio_LoadSound;
    table.PlayMusic = CV_Audio_PlayMusic;
    table.PlaySound = CV_Audio_PlaySound;
    table.PlaySoundEx = CV_Audio_PlaySoundEx;
    table.ReleaseSound = CV_Audio_ReleaseSound;
    table.SetChannelFrequency = CV_Audio_SetChannelFrequency;
    table.SetChannelLooping = CV_Audio_SetChannelLooping;
    table.SetChannelPan = CV_Audio_SetChannelPan;
    table.SetChannelPaused = CV_Audio_SetChannelPaused;
    table.SetChannelVolume = CV_Audio_SetChannelVolume;
    table.SetMasterVolume = CV_Audio_SetMasterVolume;
    table.SetMusicPaused = CV_Audio_SetMusicPaused;
    table.SlideChannelVolume = CV_Audio_SlideChannelVolume;
    table.SlideMusicVolume = CV_Audio_SlideMusicVolume;
    table.SoundFileExists = CV_Audio_SoundFileExists;
    table.StopChannel = CV_Audio_StopChannel;
    table.StopChannelWithFadeOut = CV_Audio_StopChannelWithFadeOut;
    table.StopMusic = CV_Audio_StopMusic;
    if (api != nullptr)
    {
        api->audio = &table;
    }
}

void CVI_AudioInstallHooks()
{
    CVI_AddApiFiller(CVI_AudioFillApi);
    cv_sound_hooks_t hooks = {};
    hooks.Initialize = CVI_AudioStartBackEnd;
    hooks.Shutdown = CVI_AudioStopBackEnd;
    hooks.Reinitialize = HookReinitialize;
    hooks.PreUpdate = HookPreUpdate;
    hooks.UpdateAudioState = CVI_UpdateAudio;
    hooks.Update = HookUpdate;
    hooks.SetEffectVolume = HookSetEffectVolume;
    CVI_SetSoundHooks(&hooks);
    // A back end installed earlier stays in place.
    if (s_state.sound_implementation == nullptr)
    {
        CVI_SetSoundImplementation(SoundImplementationNull::GetInstance());
    }
}
