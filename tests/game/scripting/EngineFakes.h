// A recording stand-in for the engine's graphics and audio sub-tables and for the game's audio manager, so
// that the script API tests see every resource reference and every draw call that scripts cause.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cv/Audio.h"
#include "cv/Bitmap.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "scripting/EngineScriptAPI.h"

namespace scripttest
{
// State shared by all the fakes below. The engine tables hold plain function pointers that carry
// no state of their own, so everything goes through the one instance that Fake() returns. The
// fixture assigns a fresh FakeEngine before each test, which frees the old records, so no pointer
// from here may be kept across tests.
struct FakeEngine
{
    // Records sit behind unique_ptr, so a pointer handed out stays valid while the map grows, and
    // asking twice for a name gives the same record.
    std::map<std::string, std::unique_ptr<cv_bitmap_t>> bitmaps;
    std::map<std::string, std::unique_ptr<cv_font_t>> fonts;
    std::map<std::string, std::unique_ptr<cv_sound_t>> sounds;
    std::map<std::string, std::unique_ptr<std::string>> names; // keeps the records' name texts alive
    // A successful load adds one and a release takes one off, with no floor at zero, so a surplus
    // release shows up as a negative count.
    std::map<std::string, int> references;                     // "bitmap:x", "font:x", "sound:x"
    std::vector<std::string> calls;
    std::vector<cv_quad_t> quads;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float depth = 0.0f;
};

inline FakeEngine& Fake()
{
    static FakeEngine engine;
    return engine;
}

// Returns a writable pointer into a heap string of its own, which lasts until the engine is reset.
// A bitmap and a font of equal name share the text.
inline char* KeepName(const std::string& name)
{
    auto& kept = Fake().names[name];
    if (!kept)
    {
        kept = std::make_unique<std::string>(name);
    }
    return &(*kept)[0];
}

// Cuts the text at 1023 characters and always terminates it. Numbers logged with %g lose trailing
// zeros: 10.0f reads 10 and 0.15f reads 0.15, the form the tests compare.
inline std::string Format(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// Names beginning with "missing" do not exist.
inline cv_bitmap_t* FindBitmap(const char* name)
{
    // The null test must come first, since std::string may not be built from null. rfind with
    // position 0 tests the prefix alone: missing.png is refused, not_missing is found.
    if (name == nullptr || std::string(name).rfind("missing", 0) == 0)
    {
        return nullptr;
    }
    auto& bitmap = Fake().bitmaps[name];
    if (!bitmap)
    {
        bitmap = std::make_unique<cv_bitmap_t>();
        bitmap->name = KeepName(name);
        // The size depends on the first character alone: !NONE is 8 by 8, pic is 64 by 32.
        bitmap->width = name[0] == '!' ? 8 : 64;
        bitmap->height = name[0] == '!' ? 8 : 32;
    }
    return bitmap.get();
}

// Unlike FindBitmap this has no failing names, and name must not be null. The record gets no size,
// because FakeGetTextSize measures with constants.
inline cv_font_t* FindFont(const char* name)
{
    auto& font = Fake().fonts[name];
    if (!font)
    {
        font = std::make_unique<cv_font_t>();
        font->name = KeepName(name);
    }
    return font.get();
}

inline cv_bitmap_t* FakeGetBitmap(const char* name)
{
    Fake().calls.push_back(Format("GetBitmap %s", name));
    return FindBitmap(name);
}

inline cv_bitmap_t* FakeLoadBitmap(const char* name, int mode)
{
    Fake().calls.push_back(Format("LoadBitmap %s %d", name, mode));
    cv_bitmap_t* bitmap = FindBitmap(name);
    if (bitmap != nullptr)
    {
        // Counted only for a bitmap that exists. The key uses the requested name, which equals
        // bitmap->name, so FakeReleaseBitmap lowers the same counter.
        ++Fake().references[std::string("bitmap:") + name];
    }
    return bitmap;
}

// Needs a non-null bitmap. The record outlives a count of zero, so its name and size can still be
// read afterwards.
inline void FakeReleaseBitmap(cv_bitmap_t* bitmap)
{
    --Fake().references[std::string("bitmap:") + bitmap->name];
}

// Loading and releasing fonts or sounds changes the counters and writes nothing to calls, unlike
// FakeLoadBitmap.
inline cv_font_t* FakeLoadFont(const char* name)
{
    ++Fake().references[std::string("font:") + name];
    return FindFont(name);
}

inline cv_font_t* FakeGetFont(const char* name)
{
    Fake().calls.push_back(Format("GetFont %s", name));
    return FindFont(name);
}

inline void FakeReleaseFont(cv_font_t* font)
{
    --Fake().references[std::string("font:") + font->name];
}

inline cv_sound_t* FakeLoadSound(const char* name)
{
    ++Fake().references[std::string("sound:") + name];
    auto& sound = Fake().sounds[name];
    if (!sound)
    {
        sound = std::make_unique<cv_sound_t>();
        sound->name = KeepName(name);
    }
    return sound.get();
}

inline void FakeReleaseSound(cv_sound_t* sound)
{
    --Fake().references[std::string("sound:") + sound->name];
}

inline const char* NameOf(cv_bitmap_t* bitmap)
{
    return bitmap != nullptr ? bitmap->name : "<none>";
}

// Text is 10 units a character wide and 20 high in any font; no font measures nothing.
inline void FakeGetTextSize(cv_font_t* font, float* width, float* height, const char* format, ...)
{
    // Expands the format as printf does, so the way the caller passes its text shows: %d handed
    // over as the argument of a %s stays two characters and measures 20.
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Fake().calls.push_back(Format("GetTextSize %s '%s'", font ? font->name : "<none>", text));
    *width = font != nullptr ? 10.0f * (float)std::string(text).size() : 0.0f;
    *height = font != nullptr ? 20.0f : 0.0f;
}

inline float FakeDrawText(cv_font_t* font, const float* x, const float* y, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Fake().calls.push_back(Format("DrawText %s %g %g '%s'", font ? font->name : "<none>", *x, *y, text));
    return 0.0f;
}

inline void FakeGetColor(float* r, float* g, float* b, float* a)
{
    *r = Fake().color[0];
    *g = Fake().color[1];
    *b = Fake().color[2];
    *a = Fake().color[3];
}

// Clears the table first, so an entry that is not set here stays null. The lambdas capture
// nothing, which lets them convert to the table's function pointers.
inline void InstallFakeGraphics(cv_graphics_api_t* graphics)
{
    *graphics = cv_graphics_api_t{};
    graphics->GetBitmap = FakeGetBitmap;
    graphics->LoadBitmap = FakeLoadBitmap;
    graphics->ReleaseBitmap = FakeReleaseBitmap;
    graphics->LoadFont = FakeLoadFont;
    graphics->GetFont = FakeGetFont;
    graphics->ReleaseFont = FakeReleaseFont;
    graphics->GetTextSize = FakeGetTextSize;
    graphics->DrawText = FakeDrawText;
    graphics->GetColor = FakeGetColor;
    graphics->GetDepth = [] { return Fake().depth; };
    graphics->DrawBitmap = [](cv_bitmap_t* b, const float* x, const float* y)
    { Fake().calls.push_back(Format("DrawBitmap %s %g %g", NameOf(b), *x, *y)); };
    graphics->DrawBitmapRS =
        [](cv_bitmap_t* b, const float* x, const float* y, const float* angle, const float* scale)
    { Fake().calls.push_back(Format("DrawBitmapRS %s %g %g %g %g", NameOf(b), *x, *y, *angle, *scale)); };
    graphics->DrawBitmapQuad = [](cv_bitmap_t* b, const cv_quad_t* quad)
    {
        Fake().calls.push_back(Format("DrawBitmapQuad %s", NameOf(b)));
        // Copied, as the caller's quad need not outlive the call. Quads are stored in the order of
        // their DrawBitmapQuad lines in calls.
        Fake().quads.push_back(*quad);
    };
    graphics->DrawRect = [](const float* x, const float* y, const float* w, const float* h)
    { Fake().calls.push_back(Format("DrawRect %g %g %g %g", *x, *y, *w, *h)); };
    graphics->DrawLine = [](const float* x0, const float* y0, const float* x1, const float* y1)
    { Fake().calls.push_back(Format("DrawLine %g %g %g %g", *x0, *y0, *x1, *y1)); };
    graphics->SetBlendMode = [](int mode) { Fake().calls.push_back(Format("SetBlendMode %d", mode)); };
    graphics->SetColor = [](const float* r, const float* g, const float* b)
    {
        Fake().color[0] = *r;
        Fake().color[1] = *g;
        Fake().color[2] = *b;
        Fake().calls.push_back(Format("SetColor %g %g %g", *r, *g, *b));
    };
    graphics->SetAlpha = [](const float* a)
    {
        // Keeps the alpha within 0 and 1 but logs it as given: 1.5 is stored as 1 and logged as
        // 1.5.
        Fake().color[3] = *a < 0.0f ? 0.0f : (*a > 1.0f ? 1.0f : *a);
        Fake().calls.push_back(Format("SetAlpha %g", *a));
    };
    graphics->SetDepth = [](const float* z)
    {
        Fake().depth = *z;
        Fake().calls.push_back(Format("SetDepth %g", *z));
    };
    graphics->SetTextAlign = [](const int32_t* flags)
    { Fake().calls.push_back(Format("SetTextAlign %d", (int)*flags)); };
    graphics->SetTextTransform = [](const float* x, const float* y, const float* angle)
    { Fake().calls.push_back(Format("SetTextTransform %g %g %g", *x, *y, *angle)); };
}

inline void InstallFakeAudio(cv_audio_api_t* audio)
{
    *audio = cv_audio_api_t{};
    audio->LoadSound = FakeLoadSound;
    audio->ReleaseSound = FakeReleaseSound;
}

// The audio manager's side, recorded.
class RecordingAudio : public ScriptAudioServices
{
  public:
    cv_sound_channel_t PlaySound(cv_sound_t* sound, float volume, float pan, float frequency) override
    {
        Fake().calls.push_back(
            Format("PlaySound %s %g %g %g", sound ? sound->name : "<none>", volume, pan, frequency));
        return 77;
    }
    void SwitchMusic(cv_sound_t* sound, float fadeIn, float fadeOut) override
    {
        Fake().calls.push_back(
            Format("SwitchMusic %s in %g out %g", sound ? sound->name : "<none>", fadeIn, fadeOut));
    }
    void StopMusic(float seconds) override { Fake().calls.push_back(Format("StopMusic %g", seconds)); }
    void SetMusicVolume(float volume, float seconds) override
    {
        // Stored as given and at once; the fade time is just logged. Any limiting a test sees
        // therefore happened before this call.
        music = volume;
        Fake().calls.push_back(Format("SetMusicVolume %g %g", volume, seconds));
    }
    float GetMusicVolume() override { return music; }
    void SetEffectVolume(float volume) override { effects = volume; }
    float GetEffectVolume() override { return effects; }

    // The starting 0.75 differs from every volume the audio test sets, so a setter that did
    // nothing would show.
    float music = 0.75f;
    float effects = 0.75f;
};
} // namespace scripttest
