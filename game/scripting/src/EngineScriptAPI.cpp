// The engine script API: its registration, and the functions for core services, the program and audio.
// Arguments follow the silent convention: one that cannot be read ends the function without a value or a
// report.
#include "scripting/EngineScriptAPI.h"

#include <cmath>
#include <cstring>

#include "EngineScriptNatives.h"
#include "ScriptArgs.h"
#include "ScriptSupport.h"
#include "cv/AudioManager.h"
#include "cv/Core.h"
#include "scripting/SquirrelManager.h"

namespace
{
ScriptAudioServices s_defaultAudio;
// Null means that no replacement is set and the default object above serves. The pointer is
// borrowed: nothing here deletes it.
ScriptAudioServices* s_audio = nullptr;
cv_program_t* s_program = nullptr;

// A volume that is not a number counts as silence rather than reaching the mixer.
float Volume01(float volume)
{
    // Both comparisons below are false for a NaN, so without this test it would fall through them
    // and be returned as it is.
    if (std::isnan(volume))
    {
        return 0.0f;
    }
    // Clamps to the range 0 to 1: -0.2 gives 0, 1.7 gives 1 and 0.4 stays 0.4.
    return volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
}

// A sound argument: an integer handle, or a name listed (and loaded on first use) like CV_LoadSound does.
bool ReadSound(HSQUIRRELVM vm, SQInteger index, cv_sound_t** sound)
{
    int handle = 0;
    const SQChar* name = nullptr;
    // The integer is tried first, so a number is taken as a handle and never as a name. Both paths
    // end in the same table lookup, in the manager that made this VM, since handles are indices
    // into that manager's own table.
    if (!scriptargs::Int(vm, index, &handle))
    {
        if (!scriptargs::String(vm, index, &name))
        {
            return false;
        }
        handle = SquirrelManager::FromVM(vm)->LoadSound(name);
    }
    *sound = SquirrelManager::FromVM(vm)->GetLoadedSoundByIndex(handle);
    // True says only that the argument could be read, not that the lookup found a sound.
    return true;
}

// In Squirrel a native function returns 1 when the value on top of the stack is its result, and 0
// when it has none, which the script sees as null. The functions below follow this, so each push
// must be matched by a return of 1.
SQInteger CV_IsDeveloperModeEnabled(HSQUIRRELVM vm)
{
    sq_pushbool(vm, ScriptIsDeveloperMode() ? SQTrue : SQFalse);
    return 1;
}

SQInteger CV_Print(HSQUIRRELVM vm)
{
    const SQChar* text = nullptr;
    // Index -1 is the top of the stack, which is the last argument; if a script passes several,
    // only that one is printed.
    if (scriptargs::String(vm, -1, &text))
    {
        // The text goes in as an argument and not as the format, so a percent sign in a script's
        // text is printed as it stands and cannot be read as a conversion.
        SCRIPT_DEVELOPER_PRINT("%s", text);
    }
    return 0;
}

SQInteger CV_Popup(HSQUIRRELVM vm)
{
    const SQChar* text = nullptr;
    if (scriptargs::String(vm, -1, &text))
    {
        SCRIPT_REPORT(0, "%s", text);
    }
    return 0;
}

SQInteger CV_GetTime(HSQUIRRELVM vm)
{
    cv_api_t* api = Scripting_GetEngineApi();
    // Both the table and its entry may be null, for instance before the engine is up or with a
    // table that fills only some entries. The script then gets 0 rather than null, so arithmetic
    // on the result still works.
    sq_pushinteger(vm, api != nullptr && api->GetTime != nullptr ? (SQInteger)api->GetTime() : 0);
    return 1;
}

SQInteger CV_GetTimeSecondsElapsedSinceEpoch(HSQUIRRELVM vm)
{
    cv_api_t* api = Scripting_GetEngineApi();
    sq_pushinteger(vm, api != nullptr && api->GetTimeSecondsElapsedSinceEpoch != nullptr
                           ? (SQInteger)api->GetTimeSecondsElapsedSinceEpoch()
                           : 0);
    return 1;
}

SQInteger CV_IsWindowed(HSQUIRRELVM vm)
{
    cv_program_t* program = Scripting_GetProgram();
    // Without a program the answer is false, which a script cannot tell from fullscreen.
    sq_pushbool(vm, program != nullptr && program->parameters.windowed != 0 ? SQTrue : SQFalse);
    return 1;
}

SQInteger CV_GetProgramVersionString(HSQUIRRELVM vm)
{
    cv_program_t* program = Scripting_GetProgram();
    if (program == nullptr)
    {
        // Pushes an empty string rather than nothing, so scripts can join or compare the result
        // without testing for null.
        sq_pushstring(vm, "", 0);
        return 1;
    }
    // The descriptor's field need not end in a NUL.
    sq_pushstring(vm, program->version, (SQInteger)strnlen(program->version, sizeof(program->version)));
    return 1;
}

SQInteger CV_ReinitializeWithParameters(HSQUIRRELVM vm)
{
    int width = 0;
    int height = 0;
    bool windowed = false;
    // Arguments start at index 2 because Squirrel keeps the function's "this" at index 1. All
    // three must be readable; otherwise the screen stays as it is.
    if (!scriptargs::Run(vm, 2, &width, &height, &windowed))
    {
        return 0;
    }
    cv_program_t* program = Scripting_GetProgram();
    cv_api_t* api = Scripting_GetEngineApi();
    if (program == nullptr || api == nullptr || api->ReinitializeWithParameters == nullptr)
    {
        return 0;
    }
    // Works on a copy of the current parameters, so that settings the script cannot name keep
    // their values and the program's own record is not changed here.
    cv_parameters_t parameters = program->parameters;
    // Zero and negative sizes keep the current one, each dimension by itself. With 1920 by 1080 in
    // use, the arguments 0, 720, true ask for 1920 by 720 in a window.
    if (width > 0)
    {
        parameters.width = width;
    }
    if (height > 0)
    {
        parameters.height = height;
    }
    // Unlike the sizes, the window mode has no value meaning "keep", so a script that changes only
    // the size must pass the current mode, as CV_IsWindowed gives it.
    parameters.windowed = windowed ? 1 : 0;
    api->ReinitializeWithParameters(&parameters);
    return 0;
}

SQInteger CV_SignalShutdown(HSQUIRRELVM)
{
    cv_api_t* api = Scripting_GetEngineApi();
    if (api != nullptr && api->SignalShutdown != nullptr)
    {
        api->SignalShutdown();
    }
    return 0;
}

SQInteger CV_LoadSound(HSQUIRRELVM vm)
{
    // The manager's loader is a template argument, so the reading of the name and the pushing of
    // the handle are shared code and only the resource type is chosen here.
    return enginescript::LoadByName<&SquirrelManager::LoadSound>(vm);
}

SQInteger CV_ReleaseSound(HSQUIRRELVM vm)
{
    return enginescript::ReleaseByHandle<&SquirrelManager::ReleaseSoundByIndex>(vm);
}

SQInteger CV_PlaySound(HSQUIRRELVM vm)
{
    cv_sound_t* sound = nullptr;
    SQFloat volume = 0.0f;
    SQFloat pan = 0.0f;
    SQFloat frequency = 0.0f;
    // The sound is read first, so a name may already have been loaded and listed when a later
    // argument turns out unreadable. Nothing is played then, and the script gets null instead of a
    // channel.
    if (!ReadSound(vm, 2, &sound) || !scriptargs::Run(vm, 3, &volume, &pan, &frequency))
    {
        return 0;
    }
    // The three numbers go on as the script gave them; only the two overall volume setters below
    // pass through Volume01.
    sq_pushinteger(vm, (SQInteger)Scripting_GetAudioServices()->PlaySound(sound, volume, pan, frequency));
    return 1;
}

SQInteger CV_SwitchMusic(HSQUIRRELVM vm)
{
    cv_sound_t* sound = nullptr;
    SQFloat fadeIn = 0.0f;
    SQFloat fadeOut = 0.0f;
    // These indices count down from the top of the stack, so the last three arguments are used.
    // With exactly three, the stack holds four values and -3 is index 2, the first argument.
    // Nothing may be pushed before they are read, or each index would name another value.
    if (!ReadSound(vm, -3, &sound) || !scriptargs::Run(vm, -2, &fadeIn, &fadeOut))
    {
        return 0;
    }
    Scripting_GetAudioServices()->SwitchMusic(sound, fadeIn, fadeOut);
    return 0;
}

SQInteger CV_StopMusic(HSQUIRRELVM vm)
{
    SQFloat seconds = 0.0f;
    // A duration that cannot be read leaves the music playing; it is not taken as zero.
    if (scriptargs::Float(vm, 2, &seconds))
    {
        Scripting_GetAudioServices()->StopMusic(seconds);
    }
    return 0;
}

SQInteger CV_SetMusicVolume(HSQUIRRELVM vm)
{
    SQFloat volume = 0.0f;
    if (scriptargs::Float(vm, 2, &volume))
    {
        // Clamping happens here and not in the service, so a replacement service gets a value from
        // 0 to 1 from scripts, while native callers of the service must keep to the range
        // themselves. The second argument is the service's time in seconds, which scripts cannot
        // choose.
        Scripting_GetAudioServices()->SetMusicVolume(Volume01(volume), 0.15f);
    }
    return 0;
}

SQInteger CV_GetMusicVolume(HSQUIRRELVM vm)
{
    sq_pushfloat(vm, Scripting_GetAudioServices()->GetMusicVolume());
    return 1;
}

SQInteger CV_SetSoundEffectVolume(HSQUIRRELVM vm)
{
    SQFloat volume = 0.0f;
    if (scriptargs::Float(vm, 2, &volume))
    {
        Scripting_GetAudioServices()->SetEffectVolume(Volume01(volume));
    }
    return 0;
}

SQInteger CV_GetSoundEffectVolume(HSQUIRRELVM vm)
{
    sq_pushfloat(vm, Scripting_GetAudioServices()->GetEffectVolume());
    return 1;
}
} // namespace

// The default services hold no state: each method fetches the audio manager at the call and
// forwards to it, so nothing has to be set up before scripts use them.
cv_sound_channel_t ScriptAudioServices::PlaySound(cv_sound_t* sound, float volume, float pan, float frequency)
{
    return AudioManager::Get()->PlaySound(sound, volume, pan, frequency);
}

void ScriptAudioServices::SwitchMusic(cv_sound_t* sound, float fadeInSeconds, float fadeOutSeconds)
{
    AudioManager::Get()->SwitchMusic(sound, fadeInSeconds, fadeOutSeconds);
}

void ScriptAudioServices::StopMusic(float fadeOutSeconds)
{
    AudioManager::Get()->StopMusic(fadeOutSeconds);
}

void ScriptAudioServices::SetMusicVolume(float volume, float seconds)
{
    AudioManager::Get()->SetMusicVolume(volume, seconds);
}

float ScriptAudioServices::GetMusicVolume()
{
    return AudioManager::Get()->musicVolume;
}

void ScriptAudioServices::SetEffectVolume(float volume)
{
    AudioManager::Get()->SetEffectVolume(volume);
}

float ScriptAudioServices::GetEffectVolume()
{
    return AudioManager::Get()->effectVolume;
}

// Never null, which is why the functions above use the result without a test.
ScriptAudioServices* Scripting_GetAudioServices()
{
    return s_audio != nullptr ? s_audio : &s_defaultAudio;
}

// Null brings the default back. The object stays the caller's and must outlive its use here, so it
// has to be taken out before it is destroyed.
void Scripting_SetAudioServices(ScriptAudioServices* services)
{
    s_audio = services;
}

void Scripting_SetProgram(cv_program_t* program)
{
    s_program = program;
}

// A program set explicitly wins over the engine's current one. The result can still be null, so
// callers test it before they read a field.
cv_program_t* Scripting_GetProgram()
{
    return s_program != nullptr ? s_program : CVI_GetCurrentProgram();
}

void RegisterEngineScriptAPI(SquirrelManager* manager)
{
    // Returns before the synchronized part begins, so the begin and end calls stay paired. An
    // early return added further down would have to end it first.
    if (manager == nullptr)
    {
        return;
    }
    using namespace enginescript;
    SquirrelManager& m = *manager;
    ScriptBeginSynchronize();
    // The blend modes are single choices and not flags, although some values look like bits: 1 and
    // 4 combined would give 5, which is multiply, not a mix of normal and subtractive. Scripts may
    // have stored the numbers, so existing values should stay.
    m.AddConstant("CV_BLEND_NORMAL", 1, "Normal blend mode.");
    m.AddConstant("CV_BLEND_ADDITIVE", 2, "Additive blend mode.");
    m.AddConstant("CV_BLEND_SUBTRACTIVE", 4,
                  "Subtractive blend mode. Source color is removed from destination color.");
    m.AddConstant(
        "CV_BLEND_MULTIPLY", 5,
        "Multiply aka. modulate blend mode. Multiplies source pixel value with destination. Ignores "
        "alpha.");
    m.AddConstant(
        "CV_BLEND_MULTIPLY_2X", 6,
        "Multiply 2X aka. modulate 2x blend mode. Multiplies source pixel value with destination twice "
        "for brighter result. Ignores alpha.");
    m.AddConstant(
        "CV_BLEND_MULTIPLY_ADD", 7,
        "Multiply add blend mode. Adds source * destination pixel value to destination value. Ignores "
        "alpha.");
    m.AddConstant("CV_BLEND_REPLACE", 3,
                  "Replace blend mode. Skips all blending. Potentially faster than other blend modes.");
    // The alignments are bit flags that can be combined. Left and top are both 0 because they are
    // what remains when no other bit is set: right with bottom is 1 + 2 = 3, and left with
    // vertical centre is just 4.
    m.AddConstant("CV_ALIGN_LEFT", 0, "Align left.");
    m.AddConstant("CV_ALIGN_TOP", 0, "Align top.");
    m.AddConstant("CV_ALIGN_RIGHT", 1, "Align right.");
    m.AddConstant("CV_ALIGN_BOTTOM", 2, "Align bottom");
    m.AddConstant("CV_ALIGN_VCENTER", 4, "Align vertical center");
    m.AddConstant("CV_ALIGN_HCENTER", 8, "Align horizontal center.");
    // The two centre bits together: 4 + 8 = 12.
    m.AddConstant("CV_ALIGN_CENTER", 12, "Align center vertically and horizontally.");

    // The manager keeps pointers to the type, parameter and help texts without copying them, so
    // they must be literals or live as long as the manager. A name that is already registered
    // keeps its first function, so a second entry for it here would have no effect.
    m.RegisterFunction("CV_IsDeveloperModeEnabled", CV_IsDeveloperModeEnabled, "boolean", "",
                       "Returns true if developer mode is enabled.");
    m.RegisterFunction("CV_Print", CV_Print, "", "string text", "Prints given text line to console.");
    m.RegisterFunction("CV_Popup", CV_Popup, "", "string text",
                       "Shows info popup with given text. Requires developer mode.");
    m.RegisterFunction("CV_GetTime", CV_GetTime, "integer", "",
                       "Returns time since program start in milliseconds.");
    m.RegisterFunction("CV_GetTimeSecondsElapsedSinceEpoch", CV_GetTimeSecondsElapsedSinceEpoch, "integer",
                       "", "Returns time elapsed since epoch (Jan 1st, 1970).");
    m.RegisterFunction("CV_GetBitmap", CV_GetBitmap, "integer", "string name",
                       "Returns bitmap handle for given image resource. Loads bitmap if not already loaded.");
    m.RegisterFunction("CV_LoadBitmap", CV_LoadBitmap, "integer", "string name",
                       "Returns bitmap handle for given image resource. Increases reference count by one.");
    m.RegisterFunction(
        "CV_ReleaseBitmap", CV_ReleaseBitmap, "", "integer bitmap_handle",
        "Decreases reference count and releases bitmap from memory if reference count is zero.");
    m.RegisterFunction("CV_GetBitmapName", CV_GetBitmapName, "string", "integer bitmap_handle",
                       "Returns name of the given bitmap.");
    m.RegisterFunction("CV_GetBitmapWidth", CV_GetBitmapWidth, "integer", "integer bitmap_handle",
                       "Returns width of the given bitmap.");
    m.RegisterFunction("CV_GetBitmapHeight", CV_GetBitmapHeight, "integer", "integer bitmap_handle",
                       "Returns height of the given bitmap.");
    m.RegisterFunction("CV_DrawBitmap", CV_DrawBitmap, "", "integer bitmap_handle,float x,float y",
                       "Draws given bitmap with upper left corner of the bitmap in x,y coordinate.");
    m.RegisterFunction(
        "CV_DrawBitmapRS", CV_DrawBitmapRS, "",
        "integer bitmap_handle,float x,float y,float angle,float scale",
        "Draws given bitmap centered to x,y coordinate, rotated by angle (in radians), and scaled by "
        "given scale.");
    m.RegisterFunction(
        "CV_DrawBitmapStretched", CV_DrawBitmapStretched, "",
        "integer bitmap_handle,float x,float y,float w,float h,float a",
        "Draws given bitmap with alpha, stretched to given width and height with upper left corner "
        "of the bitmap in x,y coordinate.");
    m.RegisterFunction("CV_DrawRect", CV_DrawRect, "", "float x,float y,float width,float height",
                       "Draws filled rectangle at given x,y coordinate.");
    m.RegisterFunction("CV_SetBlend", CV_SetBlend, "", "integer blend_mode",
                       "Sets active blend mode for drawing bitmaps and fonts.");
    m.RegisterFunction("CV_SetColor", CV_SetColor, "", "float r,float g,float b",
                       "Sets active color for drawing bitmaps and fonts.");
    m.RegisterFunction("CV_SetAlpha", CV_SetAlpha, "", "float alpha",
                       "Sets active alpha value for drawing bitmaps and fonts.");
    m.RegisterFunction("CV_SetDepthDefault", CV_SetDepthDefault, "", "float z",
                       "Sets active z coordinate for drawing bitmaps and fonts.");
    m.RegisterFunction(
        "CV_LoadFont", CV_LoadFont, "integer", "string font_name",
        "Returns font handle for given font resource. Increases reference count by one and loads "
        "the font if not already loaded.");
    m.RegisterFunction("CV_ReleaseFont", CV_ReleaseFont, "", "integer font_handle",
                       "Decreases reference count and releases font from memory if reference count is zero.");
    m.RegisterFunction(
        "CV_SetTextTransform", CV_SetTextTransform, "", "float x_scale,float y_scale,float angle",
        "Sets active font rendering transform defined by x and y scale factor and rotation angle in "
        "radians.");
    m.RegisterFunction("CV_SetTextAlign", CV_SetTextAlign, "", "integer align_flags",
                       "Sets active text rendering alignment.");
    m.RegisterFunction("CV_GetTextWidth", CV_GetTextWidth, "float", "integer font_handle,string text",
                       "Returns text width rendered with given font and active text align.");
    m.RegisterFunction("CV_GetTextHeight", CV_GetTextHeight, "float", "integer font_handle,string text",
                       "Returns text width rendered with given font and active text align.");
    m.RegisterFunction(
        "CV_GetTextWidthAndHeight", CV_GetTextWidthAndHeight, "float", "integer font_handle,string text",
        "Returns a two item array with text width and height rendered with given font and active "
        "text align.");
    m.RegisterFunction("CV_DrawText", CV_DrawText, "", "integer font_handle,float x,float y,string text",
                       "Draws given text string using given font.");
    m.RegisterFunction("CV_DrawLine", CV_DrawLine, "", "float x0,float y0,float x1,float y1",
                       "Draws line from (x0,y0) to (x1,y1).");
    m.RegisterFunction("CV_LoadSound", CV_LoadSound, "integer", "string name",
                       "Returns sound handle for given sound resource. Increases reference count by one.");
    m.RegisterFunction(
        "CV_ReleaseSound", CV_ReleaseSound, "", "integer sound_handle",
        "Decreases reference count and releases sound from memory if reference count is zero.");
    // The first argument may also be an integer handle, such as CV_LoadSound returns, because
    // ReadSound accepts both; the same holds for CV_SwitchMusic.
    m.RegisterFunction(
        "CV_PlaySound", CV_PlaySound, "integer", "string name,float volume,float pan,float freq_mul",
        "Plays given sound with given volume, panning, and frequency multiplication. Returns sound "
        "channel handle.");
    m.RegisterFunction("CV_SwitchMusic", CV_SwitchMusic, "",
                       "string name,float fade_old_out_duration,float fade_new_in_duration",
                       "Switches music track to with given fade old out and fade new in durations.");
    m.RegisterFunction("CV_StopMusic", CV_StopMusic, "", "float fade_out_duration",
                       "Stops the music with fade out of given duration in seconds.");
    m.RegisterFunction("CV_SetMusicVolume", CV_SetMusicVolume, "", "float volume",
                       "Sets music volume in range from 0 to 1.");
    m.RegisterFunction("CV_GetMusicVolume", CV_GetMusicVolume, "float", "",
                       "Returns music volume (defined in range from 0 to 1).");
    m.RegisterFunction("CV_SetSoundEffectVolume", CV_SetSoundEffectVolume, "", "float volume",
                       "Sets sound effect volume in range from 0 to 1.");
    m.RegisterFunction("CV_GetSoundEffectVolume", CV_GetSoundEffectVolume, "float", "",
                       "Returns sound effect volume (defined in range from 0 to 1).");
    m.RegisterFunction("CV_IsWindowed", CV_IsWindowed, "boolean", "",
                       "Returns true if running in windowed mode, false if in fullscreen.");
    m.RegisterFunction("CV_GetProgramVersionString", CV_GetProgramVersionString, "string", "",
                       "Returns program version string (defined in major.minor.patch) format.");
    m.RegisterFunction(
        "CV_ReinitializeWithParameters", CV_ReinitializeWithParameters, "",
        "integer width,integer height,boolean windowed",
        "Attempts to reinitialize system screen with new parameters. Passing in zero for width or "
        "height uses the current values for the dimension.");
    m.RegisterFunction(
        "CV_SignalShutdown", CV_SignalShutdown, "", "",
        "Signals shutdown. The application starts closing its systems. NOTE: app cannot be quit on "
        "all platforms, so make sure you use this only on certain platforms such as Windows and "
        "macOS.");
    ScriptEndSynchronize();
}
