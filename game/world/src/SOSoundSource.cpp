// Sound sources: triggers, the distance rule with its stop margin, pan and volume from the view.
#include "world/SOSoundSource.h"

#include <cmath>

#include "cv/Audio.h"
#include "cv/AudioManager.h"
#include "cv/MathUtil.h"
#include "world/Camera.h"
#include "world/Stage.h"

namespace
{
// One pointer shared by all sources; while it is null, Update falls back to DefaultListener.
so_sound_listener_fn s_listener = nullptr;

// The listener is the world point at the screen centre and leftEdge the one at the middle of the
// left border. On an 800 x 600 screen these come from (400, 300) and (0, 300). Update uses their x
// distance as the unit for pan.
void DefaultListener(Stage* stage, Vector3* listener, Vector3* leftEdge)
{
    int width = 0;
    int height = 0;
    SOCamera_GetScreenSize(&width, &height);
    *listener = stage->ScreenToWorld(width * 0.5f, height * 0.5f, 0.0f);
    *leftEdge = stage->ScreenToWorld(0.0f, height * 0.5f, 0.0f);
}
} // namespace

void SOSoundSource_SetListenerFunction(so_sound_listener_fn function)
{
    s_listener = function;
}

SOSoundSource::SOSoundSource()
{
    kind = SO_KIND_SOUND_SOURCE;
}

SOSoundSource::~SOSoundSource()
{
    // Destruction cuts the channel off at once, where Release fades it out. The channel goes
    // before the sound it plays is given back.
    if (channel != 0)
    {
        CV_Audio_StopChannel(channel);
        channel = 0;
    }
    ReleaseSound();
}

// Gives back the one reference this object holds. Clearing the pointer makes a second call do
// nothing, so Release followed by the destructor returns the reference once.
void SOSoundSource::ReleaseSound()
{
    if (sound != nullptr)
    {
        CV_Audio_ReleaseSound(sound);
        sound = nullptr;
    }
}

// Overwrites sound and channel without releasing or stopping them, so Release has to run before a
// used object is reset.
void SOSoundSource::Reset()
{
    StageObject::Reset();
    playType = SO_SOUND_POSITIONAL;
    triggerPlayingOncePerLevel = false;
    triggerOnGameStart = false;
    triggerOnEnterRadius = true;
    triggerEndOnLeaveRadius = true;
    innerRadius = 128.0f;
    outerRadius = 256.0f;
    // A pooled object gave its sound back when it was released.
    sound = nullptr;
    looping = false;
    volume = 1.0f;
    frequency = 1.0f;
    channel = 0;
    started = false;
}

void SOSoundSource::Release()
{
    StageObject::Release();
    if (channel != 0)
    {
        // The handle is dropped below while the fade is still running, so the audio layer finishes
        // the half second without this object.
        CV_Audio_StopChannelWithFadeOut(channel, 0.5f);
    }
    // A once-per-level source keeps its started flag here, as it does in Stop; Reset clears it in
    // either case.
    if (started && !triggerPlayingOncePerLevel)
    {
        started = false;
    }
    channel = 0;
    // The pool's next reset forgets the pointer, so the reference goes back now.
    ReleaseSound();
}

void SOSoundSource::CopyFrom(const StageObject* other)
{
    StageObject::CopyFrom(other);
    const SOSoundSource* source = dynamic_cast<const SOSoundSource*>(other);
    // For another type, or for the object itself, the base class copy is all that happens.
    if (source == nullptr || source == this)
    {
        return;
    }
    playType = source->playType;
    triggerPlayingOncePerLevel = source->triggerPlayingOncePerLevel;
    triggerOnGameStart = source->triggerOnGameStart;
    triggerOnEnterRadius = source->triggerOnEnterRadius;
    triggerEndOnLeaveRadius = source->triggerEndOnLeaveRadius;
    innerRadius = source->innerRadius;
    outerRadius = source->outerRadius;
    // With the same sound on both sides the reference already held stays valid and no count
    // changes. Otherwise the old one is returned and one is added for the shared pointer, because
    // each source releases its own.
    if (source->sound != sound)
    {
        ReleaseSound();
        sound = source->sound;
        if (sound != nullptr)
        {
            const int32_t one = 1;
            CV_Audio_IncreaseSoundReferenceCount(sound, &one);
        }
    }
    looping = source->looping;
    volume = source->volume;
    frequency = source->frequency;
    // Playback state is not taken over: with a copied channel handle, two sources would stop and
    // pan the same voice.
    channel = 0;
    started = false;
    // Has to follow the copy of outerRadius, from which the bounds are built.
    UpdateBounds();
}

// Loads the new sound before giving back the old one, so setting the name already in use does not
// drop the sound in between. A null or zero-length name leaves the source without a sound. A
// channel that is playing is not touched.
void SOSoundSource::SetSound(const char* soundName)
{
    cv_sound_t* previous = sound;
    sound = soundName != nullptr && soundName[0] != 0 ? CV_Audio_LoadSound(soundName) : nullptr;
    if (previous != nullptr)
    {
        CV_Audio_ReleaseSound(previous);
    }
}

// Takes the values as given; Update corrects radii that are too small or in the wrong order before
// it uses them.
void SOSoundSource::SetRadii(float inner, float outer)
{
    innerRadius = inner;
    outerRadius = outer;
    UpdateBounds();
}

// Sphere and cube both follow the outer radius. At (100, 50, 0) with radius 256 the box runs from
// (-156, -206, -256) to (356, 306, 256). It must be called again whenever the position or
// outerRadius changes.
void SOSoundSource::UpdateBounds()
{
    const Vector3& p = transform.worldPosition;
    float r = outerRadius;
    bounds.center = p;
    bounds.radius = r;
    bounds.boxMin = Vector3{p.x - r, p.y - r, p.z - r};
    bounds.boxMax = Vector3{p.x + r, p.y + r, p.z + r};
}

void SOSoundSource::OnGameStart()
{
    if (triggerOnGameStart)
    {
        // Starts at full gain whatever the distance; the next Update sets the real level, or stops
        // the sound if the listener is beyond the margin.
        Start(1.0f);
    }
}

// Music started by this source has no channel stored here, so pausing does not reach it.
void SOSoundSource::SetPaused(bool paused)
{
    if (channel != 0)
    {
        CV_Audio_SetChannelPaused(channel, paused);
    }
}

// Gain scales positional sounds alone; ambient ones play at their plain volume.
void SOSoundSource::Start(float gain)
{
    if (triggerPlayingOncePerLevel && started)
    {
        return;
    }
    // Set before playing and kept even if no channel is obtained, so the radius trigger in Update
    // does not try again on each call.
    started = true;
    AudioManager* audio = AudioManager::Get();
    switch (playType)
    {
    case SO_SOUND_POSITIONAL:
    case SO_SOUND_AMBIENT:
        // A channel still held means the sound was already started, and a second voice would
        // overwrite the handle of the first.
        if (channel == 0)
        {
            float level = playType == SO_SOUND_POSITIONAL ? volume * gain : volume;
            channel = audio->PlaySound(sound, level, 0.0f, frequency);
            if (channel != 0 && looping)
            {
                CV_Audio_SetChannelLooping(channel, true);
            }
        }
        break;
    case SO_SOUND_CHANGE_MUSIC_TRACK:
        if (sound != nullptr)
        {
            audio->PlayMusic(sound, 1.0f);
        }
        else
        {
            // A music source without a sound acts as a stop command. Update returns early when
            // there is no sound, so this is reached through OnGameStart or a direct call to Start.
            audio->StopMusic(1.0f);
        }
        break;
    default:
        break;
    }
}

// Keeping started for once-per-level sources is what makes a later Start return at once. Music is
// not stopped here, since it leaves channel at zero.
void SOSoundSource::Stop(float fadeSeconds)
{
    if (!triggerPlayingOncePerLevel)
    {
        started = false;
    }
    if (channel != 0)
    {
        CV_Audio_StopChannelWithFadeOut(channel, fadeSeconds);
        channel = 0;
    }
}

void SOSoundSource::Update(float timeDelta)
{
    (void)timeDelta;
    if (sound == nullptr || stage == nullptr)
    {
        return;
    }
    // The radii are corrected before the distance rule uses them. An outer radius of 100 with an
    // inner one of 300 gives an inner radius of 50.
    if (outerRadius < 1.0f)
    {
        outerRadius = 1.0f;
    }
    if (innerRadius > outerRadius)
    {
        innerRadius = outerRadius * 0.5f;
    }
    Vector3 listener;
    Vector3 leftEdge;
    (s_listener != nullptr ? s_listener : DefaultListener)(stage, &listener, &leftEdge);
    const Vector3& p = transform.worldPosition;
    float dx = p.x - listener.x;
    float dy = p.y - listener.y;
    float dz = p.z - listener.z;
    float d = sqrtf(dx * dx + dy * dy + dz * dz);

    // Starting needs d below outerRadius, stopping needs d above outerRadius + kStopMargin. In the
    // band between them nothing changes, so a listener moving along the edge does not restart the
    // sound over and over.
    if (d > outerRadius + kStopMargin && started)
    {
        // Without the leave trigger a playing sound is left to finish, with its last pan and
        // volume. Once it has ended, Stop runs and clears started, so coming back can trigger it
        // again.
        if (!triggerEndOnLeaveRadius && channel != 0 && CV_Audio_IsSoundPlaying(channel))
        {
            return;
        }
        Stop(0.3f);
        return;
    }

    float span = outerRadius - innerRadius;
    // Falls from 1 at the inner radius to 0 at the outer one: with radii 128 and 256, a distance
    // of 192 gives 1 - 64 / 128 = 0.5. The minimum span of 1 avoids a division by zero when both
    // radii are equal.
    float k = 1.0f - Clamp((d - innerRadius) / (span > 1.0f ? span : 1.0f), 0.0f, 1.0f);
    if (d < outerRadius && triggerOnEnterRadius && !started)
    {
        Start(k);
    }
    if (playType == SO_SOUND_POSITIONAL && channel != 0)
    {
        // Half the view width in world units. With the listener at x 400 and the left edge at 0, a
        // source at x 500 pans to 0.25, and one at x 0 gives -1, which is limited to -0.75.
        float across = listener.x - leftEdge.x;
        // A degenerate view (no width on the ground) keeps the sound centred.
        float pan = across != 0.0f ? Clamp((p.x - listener.x) / across, -0.75f, 0.75f) : 0.0f;
        CV_Audio_SetChannelPan(channel, pan);
        if (started)
        {
            // Replaces the level given to PlaySound on each update, so changes of distance, volume
            // or effectVolume are heard while the sound plays.
            float level = AudioManager::Get()->effectVolume * k * volume;
            CV_Audio_SetChannelVolume(channel, Clamp(level, 0.0f, 1.0f));
        }
    }
}
