// Shader effects: a named Shader XML program with the code that feeds it, and the global registry that keeps
// every effect sorted by priority, owns the ring of work render targets and the default model textures.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Bitmap.h"
#include "cv/String.h"

struct cv_shader_t;
struct cv_font_t;
struct cv_sound_t;
class KeyValueStore;
// What the model code hands to material effects (defined with the material effects).
struct ShaderEffectSurface;
struct ShaderEffectDrawItem;

enum ShaderEffectKind
{
    SHADER_EFFECT_KIND_FIXED = 0,    // fixed image and post-processing effects
    SHADER_EFFECT_KIND_MATERIAL = 1, // model surface materials
    SHADER_EFFECT_KIND_UI = 2,       // UI component effects
};

// Values the effects read from layers above the graphics layer (the screen manager, the framework's engine
// settings, the product features, the stage). Each has a neutral answer while not installed.
struct ShaderEffectScreenState
{
    float secondCycle = 0; // runs 0..1 once a second
    int64_t uiTimeMs = 0;  // the UI clock
    float cursorX = 0;     // display pixels
    float cursorY = 0;
    float offsetX = 0; // top-left corner of the UI area in the display
    float offsetY = 0;
    float width = 0; // UI area size
    float height = 0;
};

struct ShaderEffectHooks
{
    // Fills the screen manager's clock, cursor and UI area; unset: all zero.
    void (*getScreenState)(ShaderEffectScreenState* state);
    // Sets the screen manager's default 2D drawing depth; unset: the projection's distance.
    void (*setDefaultDrawDepth)();
    // The framework's engine settings store; unset or null: no settings.
    KeyValueStore* (*getEngineSettings)();
    // Whether a product feature word is listed; unset: the engine's feature words.
    bool (*productFeatureExists)(const char* word);
};
void ShaderEffect_SetHooks(const ShaderEffectHooks* hooks);
const ShaderEffectHooks& ShaderEffect_Hooks();
// The hooks with their fallbacks applied.
void ShaderEffect_GetScreenState(ShaderEffectScreenState* state);
void ShaderEffect_SetDefaultDrawDepth();
KeyValueStore* ShaderEffect_GetEngineSettings();
bool ShaderEffect_ProductFeatureExists(const char* word);

class ShaderEffect
{
  public:
    // Loads the shader when the file exists; program info is read when the effect is added to the registry.
    ShaderEffect(const char* name, const char* shaderFile);
    virtual ~ShaderEffect();
    ShaderEffect(const ShaderEffect&) = delete;
    ShaderEffect& operator=(const ShaderEffect&) = delete;

    // Makes the program current; a missing file is reported and changes nothing.
    virtual void Bind();
    // Reads the program's metadata after the shader is loaded; the base reads "priority".
    virtual void ReadProgramInfo();
    virtual void SetFrameUniforms() {}
    // Whether a material effect serves a model surface; false in the base.
    virtual bool MatchesSurface(const ShaderEffectSurface* surface, bool skinned, bool lit);
    // Gathers per-object data of a draw item.
    virtual void SetObjectUniforms(const ShaderEffectDrawItem* item) { (void)item; }
    virtual void BindTextures(const ShaderEffectSurface* surface) { (void)surface; }

    String name;
    cv_shader_t* shader = nullptr;
    String shaderFile;
    int32_t priority = 0;
    int32_t kind = SHADER_EFFECT_KIND_FIXED;
};

// The signed decimal integer at the start of the shader's user value (leading spaces skipped); 0 when absent
// or when no digits follow.
int32_t ShaderEffect_ReadUserInteger(cv_shader_t* shader, const char* key);

// Upload a pixel or vertex constant from `size` bytes; one that is declared larger (an effect file may
// declare anything) is skipped rather than read beyond the data. An index of -1 does nothing.
void ShaderEffect_SetPixelConstant(cv_shader_t* shader, int index, const void* data, int size);
void ShaderEffect_SetVertexConstant(cv_shader_t* shader, int index, const void* data, int size);
// The declared element count of a pixel or vertex constant (1 for a single value), 0 for -1.
int ShaderEffect_GetPixelConstantCount(cv_shader_t* shader, int index);
int ShaderEffect_GetVertexConstantCount(cv_shader_t* shader, int index);

// A small holder of loaded resources, released together.
class AssetManager
{
  public:
    AssetManager() = default;
    ~AssetManager() = default;
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    // Null name: the "!NONE" bitmap, not kept. Holds the named lock "AssetManager".
    cv_bitmap_t* LoadBitmap(const char* fileName);
    // A name that does not exist gives the "!NONE" bitmap, not kept.
    cv_bitmap_t* LoadBitmapIfExists(const char* fileName);
    cv_font_t* LoadFont(const char* fileName);
    // Releases the bitmaps and sounds and empties both lists; fonts stay.
    void ReleaseAll();

    Array<cv_bitmap_t*> bitmaps;
    Array<cv_sound_t*> sounds;
    Array<cv_font_t*> fonts;
};

class ShaderEffectGaussianBlur;
class ShaderEffectHighPass;
class ShaderEffectHueSaturationBrightness;
class ShaderEffectPostProcessing;
class ShaderEffectUI;

class ShaderEffectManager
{
  public:
    static const int kGeneralUsageRenderTargets = 3;

    // The global registry.
    static ShaderEffectManager* Get();

    // Default model textures, the four fixed effects, the material and UI effect files, the work targets.
    void Initialize();
    // Inserts by descending priority, in front of effects of equal priority. Program info is read here.
    void AddEffect(ShaderEffect* effect);
    // Takes an effect out of the registry (its creator is about to delete it).
    void RemoveEffect(ShaderEffect* effect);
    // Effect files "shaders/<prefix>-<id>.xml" not yet registered become effects of the kind.
    void ScanEffectFiles(int kind, const char* prefix);
    // Default textures again, new effect files, every shader refreshed and re-sorted.
    void ReloadAll();
    ShaderEffect* FindMaterialEffect(const ShaderEffectSurface* surface, bool skinned, bool lit);
    // The first effect of that name when it is a UI effect; null otherwise.
    ShaderEffectUI* GetUIEffect(const char* name);
    // The first effect of that name (any kind), or null.
    ShaderEffect* FindEffect(const char* name);
    // The next target of the ring, its drawn size set to the request (grown when too small).
    cv_bitmap_t* GetGeneralUsageRenderTarget(int width, int height);
    // Empties the registry: effects it created are deleted, the work targets and textures released (tests,
    // program exit). Effects added by others are only forgotten.
    void Shutdown();

    cv_bitmap_t* globalTextures[3] = {nullptr, nullptr, nullptr};
    ShaderEffectGaussianBlur* gaussianBlur = nullptr;
    ShaderEffectHighPass* highPass = nullptr;
    ShaderEffectHueSaturationBrightness* hueSaturationBrightness = nullptr;
    ShaderEffectPostProcessing* postProcessing = nullptr;
    Array<cv_bitmap_t*> generalUsageRenderTargets;
    int32_t nextRenderTarget = 0;
    Array<ShaderEffect*> effects;
    AssetManager assets;
    cv_bitmap_t* defaultTextures[3] = {nullptr, nullptr, nullptr};

  private:
    void LoadDefaultTextures();
    void PrintPriorities();
    Array<ShaderEffect*> owned;
};
