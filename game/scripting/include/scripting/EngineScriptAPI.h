// The engine script API: the CV_ constants and functions every Squirrel VM of the manager has as globals
// (developer printing, clocks, program facts, display re-initialisation, shutdown, sounds, music and
// two-dimensional drawing with bitmaps, fonts and text).
#pragma once

#include "cv/cv_api.h"

class SquirrelManager;
struct cv_sound_t;

// Registers the 14 constants and 41 functions; SquirrelManager::Init runs it once.
void RegisterEngineScriptAPI(SquirrelManager* manager);

// What the audio functions ask of the game's audio manager. The default goes to AudioManager; tools and
// tests may put their own in place.
class ScriptAudioServices
{
  public:
    virtual ~ScriptAudioServices() = default;
    virtual cv_sound_channel_t PlaySound(cv_sound_t* sound, float volume, float pan, float frequency);
    virtual void SwitchMusic(cv_sound_t* sound, float fadeInSeconds, float fadeOutSeconds);
    virtual void StopMusic(float fadeOutSeconds);
    // Clamped to 0..1 and slid to over the seconds.
    virtual void SetMusicVolume(float volume, float seconds);
    virtual float GetMusicVolume();
    // Clamped to 0..1; sounds already playing keep their volume.
    virtual void SetEffectVolume(float volume);
    virtual float GetEffectVolume();
};

ScriptAudioServices* Scripting_GetAudioServices();
// Null restores the default.
void Scripting_SetAudioServices(ScriptAudioServices* services);

// The program descriptor whose flags, version and display parameters the API reads. The program sets the
// one it handed to the engine; until then the engine's current program serves.
void Scripting_SetProgram(cv_program_t* program);
cv_program_t* Scripting_GetProgram();
