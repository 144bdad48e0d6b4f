// The shader effect base, the hooks the effects read above the graphics layer, and the asset holder.
#include "cv/ShaderEffect.h"

#include <cstring>

#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/Features.h"
#include "cv/File.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/RenderState.h"
#include "cv/ShaderTable.h"
#include "cv/Threading.h"
#include "cv/UnsetHook.h"

namespace
{
// All hooks start out null. The functions below pick their own answer for an unset hook, so the
// effects work before a table is installed.
ShaderEffectHooks g_hooks = {};
}

void ShaderEffect_SetHooks(const ShaderEffectHooks* hooks)
{
    // The whole table is copied, so the caller's struct need not outlive the call. Passing null
    // puts every hook back to unset.
    g_hooks = hooks != nullptr ? *hooks : ShaderEffectHooks{};
}

const ShaderEffectHooks& ShaderEffect_Hooks()
{
    return g_hooks;
}

void ShaderEffect_GetScreenState(ShaderEffectScreenState* state)
{
    if (state == nullptr)
    {
        return;
    }
    *state = ShaderEffectScreenState{};
    // The output was already reset above, so with the hook unset the caller reads default values
    // and not its own old contents.
    if (CV_HookSet(g_hooks.getScreenState, "ShaderEffectHooks.getScreenState"))
    {
        g_hooks.getScreenState(state);
    }
}

void ShaderEffect_SetDefaultDrawDepth()
{
    if (CV_HookSet(g_hooks.setDefaultDrawDepth, "ShaderEffectHooks.setDefaultDrawDepth"))
    {
        g_hooks.setDefaultDrawDepth();
        return;
    }
    // Where every frame's 2D drawing starts.
    float depth = g_cvRenderState.projectionDistance;
    CV_Graphics_SetDepth(&depth);
}

KeyValueStore* ShaderEffect_GetEngineSettings()
{
    // Null is a possible result whenever the hook is unset, so callers have to check before using
    // the store.
    return CV_HookSet(g_hooks.getEngineSettings, "ShaderEffectHooks.getEngineSettings")
               ? g_hooks.getEngineSettings()
               : nullptr;
}

bool ShaderEffect_ProductFeatureExists(const char* word)
{
    if (word == nullptr)
    {
        return false;
    }
    // An unset hook is an ordinary case here: the question then goes to the core's feature check.
    // An installed hook answers alone, and its false is final.
    if (g_hooks.productFeatureExists != nullptr)
    {
        return g_hooks.productFeatureExists(word);
    }
    return CV_Core_IsFeatureEnabled(word);
}

// ---------------------------------------------------------------------------------------------------------

ShaderEffect::ShaderEffect(const char* effectName, const char* file) : name(effectName)
{
    if (file != nullptr)
    {
        // The path is kept even when the file does not exist. Bind uses it to tell a shader that
        // could not be found from an effect that was created without a file.
        shaderFile = file;
        if (CV_File_FileExists(file))
        {
            shader = CV_Graphics_GetShader(file);
        }
    }
}

ShaderEffect::~ShaderEffect() = default;

void ShaderEffect::Bind()
{
    // A path without a shader means the constructor obtained no program. An effect with neither
    // falls through and selects null, the default program, without a warning.
    if (shader == nullptr && !shaderFile.IsEmpty())
    {
        CV_Core_Report(CV_LOG_WARNING, "Shader file '%s' not found in data/shaders/.", shaderFile.CStr());
        return;
    }
    // A program that failed to build cannot be made current; the default one stands in rather than
    // whatever program the last draw left selected.
    if (shader != nullptr && !CV_Graphics_IsShaderReady(shader))
    {
        CV_Graphics_SetShader(nullptr);
        return;
    }
    CV_Graphics_SetShader(shader);
}

void ShaderEffect::ReadProgramInfo()
{
    priority = ShaderEffect_ReadUserInteger(shader, "priority");
}

bool ShaderEffect::MatchesSurface(const ShaderEffectSurface*, bool, bool)
{
    return false;
}

// Parses by hand: leading spaces and tabs, one optional sign, then digits up to the first other
// character. "12abc" gives 12, while "abc", a missing key and a null shader all give 0.
int32_t ShaderEffect_ReadUserInteger(cv_shader_t* shader, const char* key)
{
    const char* text = shader != nullptr ? CV_Graphics_GetShaderUserValue(shader, key) : nullptr;
    if (text == nullptr)
    {
        return 0;
    }
    while (*text == ' ' || *text == '\t')
    {
        ++text;
    }
    bool negative = false;
    if (*text == '-' || *text == '+')
    {
        negative = *text == '-';
        ++text;
    }
    int64_t value = 0;
    while (*text >= '0' && *text <= '9')
    {
        // Saturates instead of wrapping on absurd values.
        if (value < 0x80000000LL)
        {
            // The largest value that gets in is 2147483647, so the result is at most 21474836479
            // and fits easily in 64 bits. Once the limit is reached, further digits are skipped
            // without being added.
            value = value * 10 + (*text - '0');
        }
        ++text;
    }
    if (negative)
    {
        value = -value;
    }
    // The sign is applied before clamping because the negative range reaches one further:
    // "-2147483648" survives exactly, while "3000000000" becomes 2147483647.
    if (value > 0x7FFFFFFFLL)
    {
        value = 0x7FFFFFFFLL;
    }
    if (value < -0x80000000LL)
    {
        value = -0x80000000LL;
    }
    return (int32_t)value;
}

namespace
{
// A negative index, as well as one past the end, yields null, which Fits and Count both accept.
const ShaderConstantEntry* Entry(const ShaderConstantList& list, int index)
{
    return index >= 0 && index < list.entryCount ? &list.entries[index] : nullptr;
}

bool Fits(const ShaderConstantEntry* entry, int size)
{
    if (entry == nullptr)
    {
        return false;
    }
    // The upload calls receive the data pointer without its size, so this is where the buffer
    // length is checked. A constant declared smaller than the data passes.
    if ((int)entry->byteSize > size)
    {
        CV_Core_Log(CV_LOG_WARNING, "Shader effect constant '%s' is declared larger than the effect's data.",
                    entry->name != nullptr ? entry->name : "");
        return false;
    }
    return true;
}

int Count(const ShaderConstantEntry* entry)
{
    if (entry == nullptr)
    {
        return 0;
    }
    // A constant with no positive element count is a single value and counts as 1, so a count of 0
    // means that the constant or the shader is missing.
    return entry->elementCount > 0 ? entry->elementCount : 1;
}
} // namespace

void ShaderEffect_SetPixelConstant(cv_shader_t* shader, int index, const void* data, int size)
{
    // A null shader or an unknown index is skipped silently, so effects may set constants that a
    // given program does not declare. Only an oversized declaration logs a warning.
    if (shader != nullptr && Fits(Entry(shader->pixel_constants, index), size))
    {
        CV_Graphics_SetShaderPixelConstant(shader, index, 0, data);
    }
}

void ShaderEffect_SetVertexConstant(cv_shader_t* shader, int index, const void* data, int size)
{
    if (shader != nullptr && Fits(Entry(shader->vertex_constants, index), size))
    {
        CV_Graphics_SetShaderVertexConstant(shader, index, 0, data);
    }
}

int ShaderEffect_GetPixelConstantCount(cv_shader_t* shader, int index)
{
    return shader != nullptr ? Count(Entry(shader->pixel_constants, index)) : 0;
}

int ShaderEffect_GetVertexConstantCount(cv_shader_t* shader, int index)
{
    return shader != nullptr ? Count(Entry(shader->vertex_constants, index)) : 0;
}

// ---------------------------------------------------------------------------------------------------------
// AssetManager

cv_bitmap_t* AssetManager::LoadBitmap(const char* fileName)
{
    if (fileName == nullptr)
    {
        // The placeholder is not added to the list, so ReleaseAll does not release it.
        return CV_Graphics_GetBitmap("!NONE");
    }
    // Loading threads share the holder.
    cv_mutex_t* mutex = CV_Threading_GetMutex("AssetManager");
    // The lock spans both the load and the list insertion, since the list is shared between
    // threads. No path returns before the unlock.
    CV_Threading_LockMutex(mutex);
    cv_bitmap_t* bitmap = CV_Graphics_LoadBitmap(fileName, CV_CACHE_TEXTURE);
    if (bitmap != nullptr)
    {
        bitmaps.Add(bitmap);
    }
    CV_Threading_UnlockMutex(mutex);
    return bitmap;
}

cv_bitmap_t* AssetManager::LoadBitmapIfExists(const char* fileName)
{
    if (fileName == nullptr || !CV_File_FileExists(fileName))
    {
        return CV_Graphics_GetBitmap("!NONE");
    }
    // Only a missing file gets the placeholder. If the file exists but loading fails, LoadBitmap's
    // null reaches the caller.
    return LoadBitmap(fileName);
}

cv_font_t* AssetManager::LoadFont(const char* fileName)
{
    cv_font_t* font = CV_Graphics_LoadFont(fileName);
    if (font != nullptr)
    {
        fonts.Add(font);
    }
    return font;
}

void AssetManager::ReleaseAll()
{
    for (cv_bitmap_t* bitmap : bitmaps)
    {
        CV_Graphics_ReleaseBitmap(bitmap);
    }
    cv_api_t* api = CVI_GetApi();
    for (cv_sound_t* sound : sounds)
    {
        // The audio table is checked at each level before the call. Without it the sounds are only
        // dropped from the list.
        if (api != nullptr && api->audio != nullptr && api->audio->ReleaseSound != nullptr)
        {
            api->audio->ReleaseSound(sound);
        }
    }
    // Emptying the lists keeps a second call from releasing the same pointers again.
    bitmaps.Empty();
    sounds.Empty();
}
