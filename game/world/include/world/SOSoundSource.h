// Positional sounds, ambient sounds and music changes placed on a stage: they start when the view comes
// near them or when the game starts, follow the view with pan and volume, and stop when it leaves.
#pragma once

#include <cstdint>

#include "cv/cv_api.h"
#include "world/StageObject.h"

struct cv_sound_t;

enum SOSoundSourcePlayType : int32_t
{
    SO_SOUND_POSITIONAL = 0,
    SO_SOUND_AMBIENT = 1,
    SO_SOUND_CHANGE_MUSIC_TRACK = 2,
};

class SOSoundSource : public StageObject
{
  public:
    // Beyond the outer radius by more than this a started source stops; between, it neither starts nor stops.
    static constexpr float kStopMargin = 15.0f;

    SOSoundSource();
    ~SOSoundSource() override;

    void Reset() override;
    // The channel fades out over 0.5 s.
    void Release() override;
    void CopyFrom(const StageObject* other) override;
    void UpdateBounds() override;
    void OnGameStart() override;
    void SetPaused(bool paused) override;
    void Update(float timeDelta) override;

    // Loads the named sound (none for a null or empty name) and releases the one held before.
    void SetSound(const char* soundName);
    cv_sound_t* GetSound() const { return sound; }
    void Start(float gain);
    // Stops the channel with a fade-out; a once-per-level source stays marked started.
    void Stop(float fadeSeconds);
    void SetRadii(float inner, float outer);

    cv_sound_channel_t GetChannel() const { return channel; }
    bool IsStarted() const { return started; }

    int32_t playType = SO_SOUND_POSITIONAL;
    bool triggerPlayingOncePerLevel = false;
    bool triggerOnGameStart = false;
    bool triggerOnEnterRadius = true;
    bool triggerEndOnLeaveRadius = true;
    float innerRadius = 128.0f;
    float outerRadius = 256.0f;
    bool looping = false;
    float volume = 1.0f;
    float frequency = 1.0f;

  private:
    void ReleaseSound();

    cv_sound_t* sound = nullptr;
    cv_sound_channel_t channel = 0;
    bool started = false;
};

// The listening point and the middle of the screen's left edge on the ground, as the sources use them. By
// default both come from the stage's main camera through the screen size; tests and previews may set their
// own (null restores the default).
typedef void (*so_sound_listener_fn)(Stage* stage, Vector3* listener, Vector3* leftEdge);
void SOSoundSource_SetListenerFunction(so_sound_listener_fn function);
