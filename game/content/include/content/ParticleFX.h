// The script-defined library of flat screen-space effects ("FX"): definitions read from Lua files, one chain
// of records per file, shared by file name. The Lua side is served by the scripting layer through
// ParticleFXScriptHooks; the emitters that run the effects are in content/ParticleFXEmitter.h.
#pragma once

#include <atomic>
#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"

struct cv_bitmap_t;
struct cv_font_t;
struct FXParticle;

constexpr int kParticleFXTableSize = 1024;
constexpr int kParticleFXGraphKeys = 16;

struct ParticleFXGraphKey
{
    float time;
    float value;
};

struct ParticleFXGraph
{
    ParticleFXGraphKey keys[kParticleFXGraphKeys];
    int32_t count;
    // Keys beyond the sixteenth are ignored.
    void AddKey(float time, float value);
    // At the normalised age t (see the emitter).
    float Evaluate(float t) const;
};

struct ParticleFXColorKey
{
    float time;
    float r, g, b;
};

struct ParticleFXColorGraph
{
    ParticleFXColorKey keys[kParticleFXGraphKeys];
    int32_t count;
    void AddKey(float time, float r, float g, float b);
    void Evaluate(float t, float* rgb) const;
};

// A function called with a particle when it dies.
typedef void (*ParticleFXDeathFunction)(FXParticle* particle);
// An offset added to a particle's position at draw time and while it sub-emits; may change the particle.
typedef void (*ParticleFXMotionFunction)(FXParticle* particle, float* x, float* y);

struct ParticleFXFunctionEntry
{
    String name;
    void* function;
};

// One record of a definition chain, with the defaults every new record gets.
struct ParticleFX
{
    ParticleFX() { SetDefaults(); }
    ~ParticleFX() { FreeData(); }
    ParticleFX(const ParticleFX&) = delete;
    ParticleFX& operator=(const ParticleFX&) = delete;

    // Frees the heap data and puts the defaults back.
    void Reset()
    {
        FreeData();
        SetDefaults();
    }
    void FreeData();
    void SetDefaults();

    char* name;
    bool loaded;
    bool orientationFromTravelDirection;
    int32_t areaBitmapPixelCount;
    cv_bitmap_t* areaBitmap;
    int32_t edgePointCount;
    cv_bitmap_t* areaEdgeBitmap;
    int16_t* edgePoints; // x, y pairs
    float edgeAngle;
    cv_bitmap_t* trailBitmap;
    ParticleFXGraph trailAlphaGraph;
    ParticleFXGraph trailThicknessGraph;
    int32_t trailLength[2];
    cv_font_t* font;
    char* text;
    ParticleFXGraph alphaGraph;
    float alpha[2];
    ParticleFXColorGraph colorGraph;
    float colorMin[3];
    float colorMax[3];
    float thickness[2];
    bool emitterTypeIsTime;
    ParticleFX* emittedFX;
    char* pendingEmittedFXName;
    float emitInterval;
    bool inheritAlpha;
    bool inheritScale;
    bool inheritColor;
    uint8_t stackPosition; // 0 end of the list, 1 before the parent, 2 after it
    ParticleFXGraph scaleGraph;
    float scale[2];
    bool addAgeToAgeToDie;
    bool simulateBeforeBirth;
    bool moveDirectionFromOffset;
    int32_t blendMode;
    float areaBox[2];
    float areaAngle;
    float areaAngleSpread;
    float areaRadius[2];
    float dampening[2];
    float rotationAngle;
    float rotationAngleSpread;
    float rotationChange[2];
    float moveAngle;
    float moveAngleSpread;
    float moveAngleVariation; // -1: none
    float speed[2];
    float initialMove[2];
    int32_t particleCount;
    float positionOffset[2];
    float mass[2];
    float acceleration[4]; // min x, min y, max x, max y
    float age[2];
    float ageToDie[2];
    bool drawMirrored;
    String dieFXName;
    ParticleFXDeathFunction deathFunction;
    ParticleFXMotionFunction motionFunction;
    float motionAmplitude;
    float motionFrequency[2];
    Array<cv_bitmap_t*> bitmaps;
    Array<void*> sounds;
    float soundVolume[2];
    float soundFrequency[2];
    bool soundAtParticleBirth;
    ParticleFX* next;
    bool scaleWithFX;
};

// The arguments of a call from a definition file, read with Lua's conversions: number (0 when missing or
// not numeric), text (null when missing or not convertible) and truth (false for nil and false only).
struct ParticleFXScriptArg
{
    double number;
    const char* text;
    bool flag;
};

struct ParticleFXScriptArgs
{
    static constexpr int kMaxArgs = 8;
    int32_t count = 0; // arguments given (the ones beyond kMaxArgs are not kept)
    ParticleFXScriptArg args[kMaxArgs] = {};
    // Index 0 is the first argument; a missing one reads as nil.
    double Number(int index) const { return index >= 0 && index < Kept() ? args[index].number : 0.0; }
    const char* Text(int index) const { return index >= 0 && index < Kept() ? args[index].text : nullptr; }
    bool Flag(int index) const { return index >= 0 && index < Kept() && args[index].flag; }
    bool Has(int index) const { return index >= 0 && index < Kept(); }
    int Kept() const { return count < kMaxArgs ? count : kMaxArgs; }
};

typedef void (*ParticleFXScriptFunction)(const ParticleFXScriptArgs* args);

// The Lua side of the library, filled by the scripting layer at start-up. Without it no definition file runs
// (every definition keeps its defaults).
struct ParticleFXScriptHooks
{
    void* (*createState)() = nullptr;
    void (*releaseState)(void* state) = nullptr;
    // Makes the function a global of the state under that name.
    void (*registerFunction)(void* state, const char* name, ParticleFXScriptFunction function) = nullptr;
    // Runs the file in the state; failures are reported by the runner.
    bool (*execFile)(void* state, const char* path) = nullptr;
};
// The table is copied; null restores the empty one.
void ParticleFX_SetScriptHooks(const ParticleFXScriptHooks* hooks);
const ParticleFXScriptHooks& ParticleFX_GetScriptHooks();

// Resources of the definitions and emitters. Bitmaps and fonts default to the graphics sub-table; sounds
// are served by the audio side (null: definitions keep no sounds and nothing plays).
struct ParticleFXResourceHooks
{
    cv_bitmap_t* (*loadBitmap)(const char* name, int cacheMode) = nullptr;
    void (*releaseBitmap)(cv_bitmap_t* bitmap) = nullptr;
    cv_font_t* (*getFont)(const char* name) = nullptr;
    void* (*loadSound)(const char* name) = nullptr;
    void (*playSound)(void* sound, float delay, float volume, float pan, float frequency) = nullptr;
};
// The table is copied; null restores the defaults.
void ParticleFX_SetResourceHooks(const ParticleFXResourceHooks* hooks);
const ParticleFXResourceHooks& ParticleFX_GetResourceHooks();

class ParticleFXSystem
{
  public:
    ParticleFXSystem();
    ~ParticleFXSystem();
    ParticleFXSystem(const ParticleFXSystem&) = delete;
    ParticleFXSystem& operator=(const ParticleFXSystem&) = delete;

    // The setter and adder globals of the Lua state and the motion functions of the registry.
    void RegisterLuaFunctions();
    // The record of that name, loaded when missing; null for a null name or a full table.
    ParticleFX* LoadFX(const char* name, bool loadBitmaps, int cacheMode);
    // LoadFX(name, false, 4), and the first time one more reference on the chain's bitmaps.
    ParticleFX* AcquireFX(const char* name);
    void LoadBitmaps(ParticleFX* fx);
    void ReleaseBitmaps(ParticleFX* fx);
    // Runs every definition file again.
    void ReloadAll();
    int EstimateParticleCount(const ParticleFX* fx, float interval) const;

    // Death functions have no Lua entry; the program adds them here by name.
    void RegisterDeathFunction(const char* name, ParticleFXDeathFunction function);
    ParticleFXDeathFunction FindDeathFunction(const char* name) const;
    ParticleFXMotionFunction FindMotionFunction(const char* name) const;

    // Whether the pointer is a record of this system's table (records from elsewhere are not FX).
    bool OwnsRecord(const void* record) const;
    int GetRecordCount() const { return count.load(); }
    ParticleFX* GetRecord(int index) { return index >= 0 && index < count.load() ? &table[index] : nullptr; }
    int GetCacheMode() const { return cacheMode; }
    void* GetLuaState() const { return luaState; }
    // Frees every record and the Lua state (the registries stay).
    void Shutdown();

    // The Lua functions: they act on the record of the load in progress and do nothing outside a load.
    static void ScriptSetParameter(const ParticleFXScriptArgs* args);
    static void ScriptAddNew(const ParticleFXScriptArgs* args);

  private:
    // A state comes with its setter and adder globals.
    void EnsureLuaState();
    void RegisterScriptGlobals();
    ParticleFX* FindLoaded(const char* name);
    void SetParameter(ParticleFX* fx, const ParticleFXScriptArgs& args);
    void MarkLoadedWithBitmaps(ParticleFX* fx);
    int Estimate(const ParticleFX* fx, double interval, int depth) const;

    Array<ParticleFXFunctionEntry> deathFunctions;
    Array<ParticleFXFunctionEntry> motionFunctions;
    void* luaState = nullptr;
    ParticleFX* table = nullptr;
    std::atomic<int32_t> count{0};
    int32_t cacheMode = 4;
    ParticleFX* current = nullptr; // null while no file runs, or after the table filled up during the run
};

// The program's one FX library; it lives until the process ends.
ParticleFXSystem& GetParticleFXSystem();

// The pixel data of a bitmap, (RGBA, rows top to bottom), or null.
const uint8_t* ParticleFX_BitmapPixels(const cv_bitmap_t* bitmap, int* width, int* height);
