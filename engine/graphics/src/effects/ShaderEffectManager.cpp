// The global shader effect registry: effects sorted by priority, effect files found by name under "shaders/",
// the ring of work render targets and the resident default model textures.
#include <cstring>
#include <initializer_list>

#include "cv/BitmapTable.h"
#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Memory.h"
#include "cv/ShaderEffect.h"
#include "cv/ShaderEffectImage.h"
#include "cv/ShaderEffectMaterial.h"
#include "cv/ShaderEffectUI.h"
#include "cv/ShaderTable.h"

namespace
{
// The single registry instance. Its constructor runs at static initialisation, while effects and
// render targets are created later, in Initialize.
ShaderEffectManager g_shaderEffectManager;

// The position here is the index in defaultTextures: 0 is black, 1 is white and 2 is the upward
// normal map. Reordering the paths changes what users of those indices receive.
const char* const kDefaultTextures[3] = {"models/textures/black.png", "models/textures/white.png",
                                         "models/textures/up_normals.png"};
} // namespace

ShaderEffectManager* ShaderEffectManager::Get()
{
    return &g_shaderEffectManager;
}

void ShaderEffectManager::LoadDefaultTextures()
{
    for (int i = 0; i < 3; ++i)
    {
        defaultTextures[i] = assets.LoadBitmapIfExists(kDefaultTextures[i]);
    }
}

void ShaderEffectManager::PrintPriorities()
{
    for (ShaderEffect* effect : effects)
    {
        CV_Core_DeveloperPrint("Shader Effect %s priority %d", effect->name.CStr(), effect->priority);
    }
}

// Fills the registry in a fixed order: textures, built-in effects, effect files, render targets.
// Effects created here go into two lists: owned decides what Shutdown deletes, effects holds the
// priority order that lookups walk.
void ShaderEffectManager::Initialize()
{
    LoadDefaultTextures();

    gaussianBlur = new ShaderEffectGaussianBlur();
    highPass = new ShaderEffectHighPass();
    hueSaturationBrightness = new ShaderEffectHueSaturationBrightness();
    postProcessing = new ShaderEffectPostProcessing();
    for (ShaderEffect* effect : {(ShaderEffect*)gaussianBlur, (ShaderEffect*)highPass,
                                 (ShaderEffect*)hueSaturationBrightness, (ShaderEffect*)postProcessing})
    {
        owned.Add(effect);
        AddEffect(effect);
    }

    ScanEffectFiles(SHADER_EFFECT_KIND_MATERIAL, "material");
    ScanEffectFiles(SHADER_EFFECT_KIND_UI, "ui");
    PrintPriorities();

    const cv_program_t* program = CVI_GetCurrentProgram();
    cv_bitmap_desc_t desc = {};
    desc.format = CV_TEXTURE_FORMAT_RGB8;
    desc.type = CV_TEXTURE_TYPE_2D;
    desc.mip_levels = 1;
    // Without a current program the targets are requested with size 0 by 0.
    // GetGeneralUsageRenderTarget enlarges a target when a request does not fit.
    desc.width = program != nullptr ? program->parameters.width : 0;
    desc.height = program != nullptr ? program->parameters.height : 0;
    desc.depth = 1;
    desc.render_target = 1;
    for (int i = 0; i < kGeneralUsageRenderTargets; ++i)
    {
        String targetName = String::Format("SE_GeneralUsageRT_%d", i);
        cv_bitmap_t* target = CV_Graphics_CreateBitmap(targetName.CStr(), &desc);
        // A target that could not be created is left out, so the ring may be shorter than
        // kGeneralUsageRenderTargets. Code that walks it has to use the list's count.
        if (target != nullptr)
        {
            generalUsageRenderTargets.Add(target);
        }
    }
    nextRenderTarget = 0;
}

// Keeps effects in descending priority. The new effect goes in front of the first one whose
// priority is equal or lower, so among equals the latest comes first: adding 20 to 30, 20, 10
// inserts at index 1. Ownership is not taken; a caller that wants Shutdown to delete the effect
// must also add it to owned.
void ShaderEffectManager::AddEffect(ShaderEffect* effect)
{
    if (effect == nullptr)
    {
        return;
    }
    if (effect->shader != nullptr)
    {
        effect->ReadProgramInfo();
    }
    for (int i = 0; i < effects.count; ++i)
    {
        if (effects[i]->priority <= effect->priority)
        {
            effects.Insert(i, effect);
            return;
        }
    }
    effects.Add(effect);
}

// Only unregisters: the effect is not deleted and stays in owned if it was there. Walking
// backwards keeps the remaining indices valid after a removal and also catches an effect that was
// added twice.
void ShaderEffectManager::RemoveEffect(ShaderEffect* effect)
{
    for (int i = effects.count - 1; i >= 0; --i)
    {
        if (effects[i] == effect)
        {
            effects.RemoveAt(i);
        }
    }
}

// Turns files into effects by name: with prefix "ui", the path "shaders/ui-glow.xml" gives the id
// "glow". Paths that do not start with the prefix are left to the scan for the other kind. Calling
// it again adds files that have appeared since.
void ShaderEffectManager::ScanEffectFiles(int kind, const char* prefix)
{
    if (prefix == nullptr)
    {
        return;
    }
    cv_string_list_t* list = CV_File_FindFiles("shaders/", "*.xml", false);
    if (list == nullptr)
    {
        return;
    }
    String prefixText = String::Format("shaders/%s-", prefix);
    for (int i = 0; i < list->count; ++i)
    {
        const char* path = list->items[i];
        if (path == nullptr || strncmp(path, prefixText.CStr(), (size_t)prefixText.Length()) != 0)
        {
            continue;
        }
        String id(path);
        id.Replace(prefixText.CStr(), "");
        id.Replace(".xml", "");
        ShaderEffect* registered = FindEffect(id.CStr());
        if (registered != nullptr)
        {
            // Every effect of the id is asked, not only the first: a file that lost a name clash is already
            // registered too and must not come in again with each reload.
            bool known = false;
            for (ShaderEffect* effect : effects)
            {
                known = known || (effect->name.Equals(id.CStr()) && effect->shader != nullptr &&
                                  effect->shader->name != nullptr && strcmp(effect->shader->name, path) == 0);
            }
            if (known)
            {
                continue;
            }
            const char* other = registered->shader != nullptr && registered->shader->name != nullptr
                                    ? registered->shader->name
                                    : "null";
            // A clash is reported but not refused, so both effects end up registered. A lookup by
            // name then returns whichever stands first in priority order.
            CV_Core_Report(CV_LOG_WARNING,
                           "Multiple shader effects with same id '%s'. Shaders '%s' and '%s'.", id.CStr(),
                           other, path);
        }
        ShaderEffect* effect = nullptr;
        if (kind == SHADER_EFFECT_KIND_UI)
        {
            effect = new ShaderEffectUI(id.CStr(), path);
        }
        else if (kind == SHADER_EFFECT_KIND_MATERIAL)
        {
            effect = new ShaderEffectModelSurfaceMaterial(id.CStr(), path);
        }
        // A kind other than material or UI creates nothing, and its files are skipped.
        if (effect == nullptr)
        {
            continue;
        }
        effect->kind = kind;
        owned.Add(effect);
        AddEffect(effect);
    }
    CV_Core_FreeStringList(list);
}

// Refreshes everything in place, so pointers to registered effects stay valid. The scan comes
// before the refresh loop because it inserts into effects, which must not change while being
// iterated.
void ShaderEffectManager::ReloadAll()
{
    assets.ReleaseAll();
    LoadDefaultTextures();
    ScanEffectFiles(SHADER_EFFECT_KIND_MATERIAL, "material");
    ScanEffectFiles(SHADER_EFFECT_KIND_UI, "ui");
    for (ShaderEffect* effect : effects)
    {
        if (effect->shader == nullptr)
        {
            continue;
        }
        const uint32_t start = CV_Core_GetTime();
        CV_Graphics_RefreshShader(effect->shader);
        effect->ReadProgramInfo();
        CV_Core_DeveloperPrint("Reloading shader %s took %d msecs.",
                               effect->shader->name != nullptr ? effect->shader->name : "",
                               (int)(CV_Core_GetTime() - start));
    }
    // The refreshed program info may have left priorities out of order, so the list is sorted
    // again, highest first. For 10, 30, 20 the first pass gives 30, 10, 20 and the second 30, 20,
    // 10. Equal priorities are not compared further and may change places relative to each other.
    for (int i = 0; i < effects.count; ++i)
    {
        for (int k = i + 1; k < effects.count; ++k)
        {
            if (effects[i]->priority < effects[k]->priority)
            {
                ShaderEffect* swap = effects[i];
                effects[i] = effects[k];
                effects[k] = swap;
            }
        }
    }
    PrintPriorities();
}

// The list is in descending priority, so the first match is the most important one. A specialised
// effect must therefore have a higher priority than a general one that accepts the same surface.
// Returns null when nothing fits.
ShaderEffect* ShaderEffectManager::FindMaterialEffect(const ShaderEffectSurface* surface, bool skinned,
                                                      bool lit)
{
    for (ShaderEffect* effect : effects)
    {
        if (effect->kind == SHADER_EFFECT_KIND_MATERIAL && effect->MatchesSurface(surface, skinned, lit))
        {
            return effect;
        }
    }
    return nullptr;
}

ShaderEffect* ShaderEffectManager::FindEffect(const char* effectName)
{
    if (effectName == nullptr)
    {
        return nullptr;
    }
    for (ShaderEffect* effect : effects)
    {
        if (effect->name.Equals(effectName))
        {
            return effect;
        }
    }
    return nullptr;
}

// The kind test protects the static_cast, which checks nothing itself. Only the first effect of
// that name is examined, so a material effect with the same name and a higher priority makes this
// return null.
ShaderEffectUI* ShaderEffectManager::GetUIEffect(const char* effectName)
{
    ShaderEffect* effect = FindEffect(effectName);
    if (effect == nullptr || effect->kind != SHADER_EFFECT_KIND_UI)
    {
        return nullptr;
    }
    return static_cast<ShaderEffectUI*>(effect);
}

// Hands out the targets in turn, without any release call. A result is valid until the ring comes
// round: with four targets, the fifth call returns the first one again, and its content may be
// overwritten.
cv_bitmap_t* ShaderEffectManager::GetGeneralUsageRenderTarget(int width, int height)
{
    if (generalUsageRenderTargets.count == 0)
    {
        CV_Core_Log(CV_LOG_ERROR, "ShaderEffectManager: no general usage render targets before Initialize.");
        return nullptr;
    }
    if (nextRenderTarget < 0 || nextRenderTarget >= generalUsageRenderTargets.count)
    {
        nextRenderTarget = 0;
    }
    cv_bitmap_t* target = generalUsageRenderTargets[nextRenderTarget];
    nextRenderTarget = (nextRenderTarget + 1) % generalUsageRenderTargets.count;
    if (target == nullptr)
    {
        return nullptr;
    }
    width = width < 1 ? 1 : width;
    height = height < 1 ? 1 : height;
    // The texture only grows, and each side keeps the larger value: a 256 by 256 texture asked for
    // 512 by 128 becomes 512 by 256. This avoids a resize whenever request sizes alternate.
    if (target->texture_width < width || target->texture_height < height)
    {
        const int w = target->texture_width > width ? target->texture_width : width;
        const int h = target->texture_height > height ? target->texture_height : height;
        CV_Graphics_ResizeBitmap(target, w, h);
    }
    // The logical size follows the request even when the texture is larger, and the source
    // rectangle limits drawing to that part.
    target->width = target->pixel_width = width;
    target->height = target->pixel_height = height;
    CV_Graphics_SetBitmapSourceRectangle(target, 0, 0, width, height);
    return target;
}

// Deletes through owned rather than effects, because effects may also hold objects that belong to
// others, such as those of GroundEffects. The named pointers refer to objects in owned and are
// cleared so that none dangles.
void ShaderEffectManager::Shutdown()
{
    for (ShaderEffect* effect : owned)
    {
        delete effect;
    }
    owned.Free();
    effects.Free();
    for (cv_bitmap_t* target : generalUsageRenderTargets)
    {
        CV_Graphics_ReleaseBitmap(target);
    }
    generalUsageRenderTargets.Free();
    nextRenderTarget = 0;
    assets.ReleaseAll();
    gaussianBlur = nullptr;
    highPass = nullptr;
    hueSaturationBrightness = nullptr;
    postProcessing = nullptr;
    for (int i = 0; i < 3; ++i)
    {
        globalTextures[i] = nullptr;
        defaultTextures[i] = nullptr;
    }
}
