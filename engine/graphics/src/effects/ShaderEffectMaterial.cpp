// Model surface material effects: what a program declares decides which surfaces it serves and what it is
// fed; and the two ground effects, water and the ground texture with generated coordinates.
#include "cv/ShaderEffectMaterial.h"

#include <cstring>
#include <initializer_list>

#include "cv/BlendMode.h"
#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/HighLevelRenderer.h"
#include "cv/RenderState.h"
#include "cv/ShaderTable.h"

namespace
{
// Supplies the state of the stage to the water and ground effects. It stays null until
// ShaderEffect_SetStageStateHook is called.
bool (*g_getStageState)(ShaderEffectStageState* state) = nullptr;
GroundEffects g_groundEffects;

// Maps the texture names a program may declare to slots. A name missing here becomes
// TEXTURE_SLOT_UNKNOWN, and HasRequiredTextures then rejects every surface for that program.
const struct
{
    const char* name;
    int kind;
} kTextureSlots[] = {
    {"diffuse_map", ShaderEffectModelSurfaceMaterial::TEXTURE_SLOT_DIFFUSE},
    {"normal_map", ShaderEffectModelSurfaceMaterial::TEXTURE_SLOT_NORMAL},
    {"specular_map", ShaderEffectModelSurfaceMaterial::TEXTURE_SLOT_SPECULAR},
    {"glow_map", ShaderEffectModelSurfaceMaterial::TEXTURE_SLOT_GLOW},
    {"sphere_map", ShaderEffectModelSurfaceMaterial::TEXTURE_SLOT_SPHERE},
    {"shadow_map", ShaderEffectModelSurfaceMaterial::TEXTURE_SLOT_SHADOW_MAP},
    {"environment_map", ShaderEffectModelSurfaceMaterial::TEXTURE_SLOT_ENVIRONMENT_MAP},
};

// Asks the surface's owner through its callback. A missing surface or callback counts as not
// having the tag.
bool HasTag(const ShaderEffectSurface* surface, const char* word)
{
    return surface != nullptr && surface->hasTag != nullptr && surface->hasTag(surface->owner, word);
}

// Kind -1 selects entry 1 and any other value entry 2, so callers must first make sure that the
// slot is the shadow map or the environment map.
cv_bitmap_t* GlobalTexture(int kind)
{
    return ShaderEffectManager::Get()->globalTextures[kind == -1 ? 1 : 2];
}

// Looks a constant up under its main name and then, if given, under a second accepted name. A
// negative result means that the program declares neither.
int PixelIndex(cv_shader_t* shader, const char* name, const char* fallback)
{
    int index = CV_Graphics_GetShaderPixelConstantIndex(shader, name);
    if (index < 0 && fallback != nullptr)
    {
        index = CV_Graphics_GetShaderPixelConstantIndex(shader, fallback);
    }
    return index;
}

void Copy4(float* to, const float* from)
{
    memcpy(to, from, 4 * sizeof(float));
}
} // namespace

void ShaderEffect_SetStageStateHook(bool (*getStageState)(ShaderEffectStageState* state))
{
    g_getStageState = getStageState;
}

// Returns false without a hook and then leaves the state as the caller constructed it. The effects
// below ignore the result and carry on with that initial state.
bool ShaderEffect_GetStageState(ShaderEffectStageState* state)
{
    return state != nullptr && g_getStageState != nullptr && g_getStageState(state);
}

// ---------------------------------------------------------------------------------------------------------
// The material effect

ShaderEffectModelSurfaceMaterial::ShaderEffectModelSurfaceMaterial(const char* effectName, const char* file)
    : ShaderEffect(effectName, file)
{
    kind = SHADER_EFFECT_KIND_MATERIAL;
}

int ShaderEffectModelSurfaceMaterial::TextureSlotForName(const char* textureName)
{
    if (textureName == nullptr)
    {
        return TEXTURE_SLOT_UNKNOWN;
    }
    for (const auto& slot : kTextureSlots)
    {
        if (strcmp(slot.name, textureName) == 0)
        {
            return slot.kind;
        }
    }
    return TEXTURE_SLOT_UNKNOWN;
}

// Derives from the program everything that matching and feeding rely on. It runs on registration
// and again on each reload, so every value has to be set anew, including those for things the
// program no longer declares.
void ShaderEffectModelSurfaceMaterial::ReadProgramInfo()
{
    ShaderEffect::ReadProgramInfo();
    for (int i = 0; i < 4; ++i)
    {
        // Colours start as opaque white and keep that value until SetObjectUniforms copies those
        // of a draw item.
        materialColor[i] = 1.0f;
        glowColor[i] = 1.0f;
    }
    const char* tag = shader != nullptr ? CV_Graphics_GetShaderUserValue(shader, "material_tag") : nullptr;
    materialTag = tag != nullptr ? tag : "";

    // The loop below writes only the slots of declared textures. Without this reset, a program
    // that has lost a texture since the last load would leave an old slot behind.
    for (int32_t& slot : textureSlots)
    {
        slot = TEXTURE_SLOT_UNKNOWN;
    }
    const int textures = shader != nullptr ? shader->texture_count : 0;
    // Only the first eight textures are considered, here as well as in HasRequiredTextures and
    // BindTextures. The three limits must stay the same.
    for (int i = 0; i < textures && i < 8; ++i)
    {
        const char* textureName = shader->textures[i].name;
        textureSlots[i] = TextureSlotForName(textureName);
        if (textureSlots[i] == TEXTURE_SLOT_UNKNOWN)
        {
            CV_Core_Report(
                CV_LOG_WARNING,
                "Shader effect '%s' shader '%s' is using unsupported ModelSurfaceMaterial::TextureSlot "
                "name '%s'.",
                name.CStr(), shader->name != nullptr ? shader->name : "",
                textureName != nullptr ? textureName : "");
        }
    }

    vertexConstants[V_TIME_KEY] = CV_Graphics_GetShaderVertexConstantIndex(shader, "time_key");
    vertexConstants[V_BONE_TRANSFORMS] = CV_Graphics_GetShaderVertexConstantIndex(shader, "bone_transforms");
    vertexConstants[V_MATERIAL_COLOR] = CV_Graphics_GetShaderVertexConstantIndex(shader, "material_color");
    vertexConstants[V_MOUSE_POS] = CV_Graphics_GetShaderVertexConstantIndex(shader, "mouse_pos");
    pixelConstants[P_GLOW_COLOR] = PixelIndex(shader, "glow_color", nullptr);
    pixelConstants[P_EYE_POSITION] = PixelIndex(shader, "eye_position", nullptr);
    pixelConstants[P_AMBIENT_LIGHT] = PixelIndex(shader, "ambient_light", nullptr);
    pixelConstants[P_DIRECTIONAL_COLOR] = PixelIndex(shader, "directional_light_color", nullptr);
    pixelConstants[P_DIRECTIONAL_DIRECTION] = PixelIndex(shader, "directional_light_direction", nullptr);
    pixelConstants[P_DIRECTIONAL_COUNT] = PixelIndex(shader, "num_directional_lights", nullptr);
    // The point light constants are accepted under two names each, with or without the "point_"
    // part, so programs written either way get the same data.
    pixelConstants[P_POINT_COLOR] = PixelIndex(shader, "point_light_color", "light_color");
    pixelConstants[P_POINT_POSITION_RADIUS] =
        PixelIndex(shader, "point_light_position_radius", "light_position_radius");
    pixelConstants[P_POINT_COUNT] = PixelIndex(shader, "num_point_lights", "num_lights");
    pixelConstants[P_MOUSE_POS] = PixelIndex(shader, "mouse_pos", nullptr);

    // These counts are the array lengths the program declares. They limit how many bones and
    // lights it can take, whatever the scene offers.
    boneCount = vertexConstants[V_BONE_TRANSFORMS] >= 0
                    ? ShaderEffect_GetVertexConstantCount(shader, vertexConstants[V_BONE_TRANSFORMS])
                    : 0;
    directionalCount = ShaderEffect_GetPixelConstantCount(shader, pixelConstants[P_DIRECTIONAL_COLOR]);
    pointCount = ShaderEffect_GetPixelConstantCount(shader, pixelConstants[P_POINT_COLOR]);

    // Bones count as used only if the array length fits the bones buffer. Otherwise MatchesSurface
    // treats the program as one for unskinned surfaces.
    usesBones = vertexConstants[V_BONE_TRANSFORMS] >= 0 && boneCount >= 1 && boneCount <= kMaxBones;
    // Colour and direction are needed together, and at most three lights are accepted. The point
    // lights below follow the same pattern with a limit of fifteen.
    usesDirectionalLights = pixelConstants[P_DIRECTIONAL_COLOR] >= 0 &&
                            pixelConstants[P_DIRECTIONAL_DIRECTION] >= 0 && directionalCount >= 1 &&
                            directionalCount <= 3;
    usesPointLights = pixelConstants[P_POINT_COLOR] >= 0 && pixelConstants[P_POINT_POSITION_RADIUS] >= 0 &&
                      pointCount >= 1 && pointCount <= 15;
    // Ambient light is mandatory for a lit program. One that declares four point lights but no
    // "ambient_light" is treated as unlit: it matches only unlit surfaces and is sent no light
    // data.
    usesLights = pixelConstants[P_AMBIENT_LIGHT] >= 0 && (usesDirectionalLights || usesPointLights);
}

// Checks that every texture the program samples can be supplied, either by the surface or by the
// manager's global textures. A program without textures passes even with a null surface.
bool ShaderEffectModelSurfaceMaterial::HasRequiredTextures(const ShaderEffectSurface* surface)
{
    const int textures = shader != nullptr ? shader->texture_count : 0;
    for (int i = 0; i < textures && i < 8; ++i)
    {
        const int slot = textureSlots[i];
        // The range test relies on the slots from DIFFUSE to SPHERE being consecutive, as they
        // also index surface->textures. A new surface texture slot has to be placed inside that
        // range.
        if (slot >= TEXTURE_SLOT_DIFFUSE && slot <= TEXTURE_SLOT_SPHERE)
        {
            if (surface == nullptr || surface->textures[slot] == nullptr)
            {
                return false;
            }
        }
        else if (slot == TEXTURE_SLOT_SHADOW_MAP || slot == TEXTURE_SLOT_ENVIRONMENT_MAP)
        {
            if (GlobalTexture(slot) == nullptr)
            {
                return false;
            }
        }
        else
        {
            return false;
        }
    }
    return true;
}

// Skinning and lighting must agree exactly in both directions: a skinned program is not used for a
// rigid surface, nor a lit one for an unlit surface. A program with a material_tag serves only
// surfaces that carry the tag, while an empty tag accepts them all.
bool ShaderEffectModelSurfaceMaterial::MatchesSurface(const ShaderEffectSurface* surface, bool skinned,
                                                      bool lit)
{
    return usesBones == skinned && usesLights == lit && HasRequiredTextures(surface) &&
           (materialTag.IsEmpty() || HasTag(surface, materialTag.CStr()));
}

// The index of a texture in the program is also its texture unit. The slots read in
// ReadProgramInfo decide which bitmap goes there.
void ShaderEffectModelSurfaceMaterial::BindTextures(const ShaderEffectSurface* surface)
{
    const int textures = shader != nullptr ? shader->texture_count : 0;
    for (int i = 0; i < textures && i < 8; ++i)
    {
        const int slot = textureSlots[i];
        if (slot >= TEXTURE_SLOT_DIFFUSE && slot <= TEXTURE_SLOT_SPHERE)
        {
            cv_bitmap_t* texture = surface != nullptr ? surface->textures[slot] : nullptr;
            // Nothing is bound here, so the unit keeps its previous bitmap and filter.
            // HasRequiredTextures rejects surfaces that lack such a texture, so call
            // MatchesSurface before binding.
            if (texture == nullptr)
            {
                continue;
            }
            CV_Graphics_SetTextureBitmap(i, texture);
        }
        else if (slot == TEXTURE_SLOT_SHADOW_MAP || slot == TEXTURE_SLOT_ENVIRONMENT_MAP)
        {
            CV_Graphics_SetTextureBitmap(i, GlobalTexture(slot));
        }
        else
        {
            // An unknown slot is cleared explicitly so that the program does not sample a bitmap
            // left by an earlier draw.
            CV_Graphics_SetTextureBitmap(i, nullptr);
        }
        CV_Graphics_SetTextureUnitFilter(i, 3, 3, 3);
    }
}

// Copies the item's data into members and then lets SetFrameUniforms send it. Bones and lighting
// that are absent from the item are not reset, so the values of the previous item remain in the
// members.
void ShaderEffectModelSurfaceMaterial::SetObjectUniforms(const ShaderEffectDrawItem* item)
{
    if (item == nullptr)
    {
        return;
    }
    // An item with more than kMaxBones bones is not cut short; its bones are ignored altogether,
    // which keeps the copy within the buffer.
    if (usesBones && item->bones != nullptr && item->boneCount >= 1 && item->boneCount <= kMaxBones)
    {
        // Matrices may be embedded in larger records, so the step between them is given in bytes.
        // With a stride of 80, bone 2 starts at byte 160; a stride of 0 or less means tightly
        // packed matrices.
        const int stride = item->boneStride > 0 ? item->boneStride : (int)sizeof(Matrix4);
        const uint8_t* bone = reinterpret_cast<const uint8_t*>(item->bones);
        for (int i = 0; i < item->boneCount; ++i)
        {
            memcpy(bones[i], reinterpret_cast<const Matrix4*>(bone + (size_t)i * (size_t)stride)->m,
                   sizeof(bones[i]));
        }
    }
    if (usesLights && item->lighting != nullptr)
    {
        const ShaderEffectLighting& lighting = *item->lighting;
        Copy4(ambient, lighting.ambient);
        if (usesDirectionalLights)
        {
            // A program without a count constant has no way to tell how many entries are in use
            // and would add up all of them. Unused entries must then be zero so that they
            // contribute no light. With a count constant, old entries may stay.
            const bool zeroFill = pixelConstants[P_DIRECTIONAL_COUNT] < 0;
            const int directionalInUse = lighting.directional == nullptr ? 0 : lighting.directionalCount;
            // The smaller of the two counts is sent. Two lights for a program with room for three
            // give 2, and five lights give 3, the surplus being dropped from the end of the list.
            directionalLightCount[0] =
                (float)(directionalInUse < directionalCount ? directionalInUse : directionalCount);
            for (int i = 0; i < directionalCount; ++i)
            {
                if (i < lighting.directionalCount && lighting.directional != nullptr)
                {
                    const ShaderEffectLight& light = lighting.directional[i];
                    // For a directional light the position field holds the direction. The fourth
                    // component is forced to 0 instead of being copied.
                    const float direction[4] = {light.position[0], light.position[1], light.position[2],
                                                0.0f};
                    Copy4(directionalDirections[i], direction);
                    Copy4(directionalColors[i], light.color);
                }
                else if (zeroFill)
                {
                    memset(directionalDirections[i], 0, sizeof(directionalDirections[i]));
                    memset(directionalColors[i], 0, sizeof(directionalColors[i]));
                }
            }
        }
        // Works like the directional lights, except that all four components of the position are
        // kept, because the constant combines position and radius in one vector.
        if (usesPointLights)
        {
            const bool zeroFill = pixelConstants[P_POINT_COUNT] < 0;
            const int pointsInUse = lighting.point == nullptr ? 0 : lighting.pointCount;
            pointLightCount[0] = (float)(pointsInUse < pointCount ? pointsInUse : pointCount);
            for (int i = 0; i < pointCount; ++i)
            {
                if (i < lighting.pointCount && lighting.point != nullptr)
                {
                    Copy4(pointPositions[i], lighting.point[i].position);
                    Copy4(pointColors[i], lighting.point[i].color);
                }
                else if (zeroFill)
                {
                    memset(pointPositions[i], 0, sizeof(pointPositions[i]));
                    memset(pointColors[i], 0, sizeof(pointColors[i]));
                }
            }
        }
        if (pixelConstants[P_EYE_POSITION] >= 0)
        {
            const Matrix4 view = CV_Graphics_PeekViewTransform();
            eyePosition[0] = -view.m[3];
            eyePosition[1] = -view.m[7];
            eyePosition[2] = -view.m[11];
            eyePosition[3] = 0.0f;
        }
    }
    // The colours are stored rather than sent directly, so that a later SetFrameUniforms call can
    // send them again without an item.
    Copy4(materialColor, item->materialColor);
    Copy4(glowColor, item->glowColor);
    SetFrameUniforms();
}

// Sends the values held in members together with the time and the cursor. SetObjectUniforms ends
// with this call, so anything an item changes must be in the members before it.
void ShaderEffectModelSurfaceMaterial::SetFrameUniforms()
{
    const int vector = 4 * (int)sizeof(float);
    // The time starts again every hour. The remainder is taken on whole milliseconds before the
    // conversion, because a large float would lose the fine steps: 3601500 ms becomes 1500 and
    // then 1.5 seconds.
    const float time[4] = {(float)(CV_Core_GetTime() % 3600000u) * 0.001f, 0.0f, 0.0f, 0.0f};
    ShaderEffect_SetVertexConstant(shader, vertexConstants[V_TIME_KEY], time, vector);
    if (usesLights)
    {
        ShaderEffect_SetPixelConstant(shader, pixelConstants[P_AMBIENT_LIGHT], ambient, vector);
        if (usesDirectionalLights)
        {
            ShaderEffect_SetPixelConstant(shader, pixelConstants[P_DIRECTIONAL_DIRECTION],
                                          directionalDirections, (int)sizeof(directionalDirections));
            ShaderEffect_SetPixelConstant(shader, pixelConstants[P_DIRECTIONAL_COLOR], directionalColors,
                                          (int)sizeof(directionalColors));
            ShaderEffect_SetPixelConstant(shader, pixelConstants[P_DIRECTIONAL_COUNT], directionalLightCount,
                                          vector);
        }
        if (usesPointLights)
        {
            ShaderEffect_SetPixelConstant(shader, pixelConstants[P_POINT_POSITION_RADIUS], pointPositions,
                                          (int)sizeof(pointPositions));
            ShaderEffect_SetPixelConstant(shader, pixelConstants[P_POINT_COLOR], pointColors,
                                          (int)sizeof(pointColors));
            ShaderEffect_SetPixelConstant(shader, pixelConstants[P_POINT_COUNT], pointLightCount, vector);
            ShaderEffect_SetPixelConstant(shader, pixelConstants[P_EYE_POSITION], eyePosition, vector);
        }
    }
    ShaderEffect_SetVertexConstant(shader, vertexConstants[V_MATERIAL_COLOR], materialColor, vector);
    // The cursor is queried only if the vertex or pixel program declares the constant.
    if (vertexConstants[V_MOUSE_POS] >= 0 || pixelConstants[P_MOUSE_POS] >= 0)
    {
        ShaderEffectScreenState screen;
        ShaderEffect_GetScreenState(&screen);
        const cv_program_t* program = CVI_GetCurrentProgram();
        const float width = program != nullptr ? (float)program->parameters.width : 0.0f;
        const float height = program != nullptr ? (float)program->parameters.height : 0.0f;
        // The first two components are the cursor position as reported, the last two the same
        // position relative to the program size. A cursor at x 960 with a width of 1920 gives 0.5.
        // Without a program or with a zero size they are 0, which avoids a division by zero.
        const float mouse[4] = {screen.cursorX, screen.cursorY, width > 0 ? screen.cursorX / width : 0.0f,
                                height > 0 ? screen.cursorY / height : 0.0f};
        ShaderEffect_SetVertexConstant(shader, vertexConstants[V_MOUSE_POS], mouse, vector);
        ShaderEffect_SetPixelConstant(shader, pixelConstants[P_MOUSE_POS], mouse, vector);
    }
    ShaderEffect_SetPixelConstant(shader, pixelConstants[P_GLOW_COLOR], glowColor, vector);
    if (usesBones)
    {
        // The whole buffer is sent, not just the bones of the current item. Entries beyond the
        // item's own count may still hold matrices of an earlier one.
        ShaderEffect_SetVertexConstant(shader, vertexConstants[V_BONE_TRANSFORMS], bones, (int)sizeof(bones));
    }
}

// Only draws; textures and constants must have been set beforehand through BindTextures and
// SetObjectUniforms.
void ShaderEffectModelSurfaceMaterial::DrawSurface(const ShaderEffectDrawItem* item)
{
    if (item == nullptr)
    {
        return;
    }
    if (shader != nullptr)
    {
        // The vertex format must equal the program's input mask exactly; a buffer with additional
        // attributes is skipped too. An effect without a shader bypasses all of these checks.
        if (item->vertexBuffer == nullptr ||
            item->vertexBuffer->format != (uint32_t)shader->vertex_input_mask ||
            !CV_Graphics_IsShaderReady(shader))
        {
            return;
        }
    }
    // The early returns lie above this push, so each push is matched by the pop after the draw. A
    // new return between the two would leave the transform on the stack.
    if (item->worldTransform != nullptr)
    {
        HighLevelRenderer::PushWorldTransform(item->worldTransform);
    }
    CV_Graphics_DrawVertexBuffer(item->vertexBuffer, item->indexBuffer);
    if (item->worldTransform != nullptr)
    {
        HighLevelRenderer::PopWorldTransform();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Water

ShaderEffectWater::ShaderEffectWater() : ShaderEffectModelSurfaceMaterial("Water", "shaders/water.xml") {}

// Calls the base class directly and skips the material version, whose texture names and light
// constants do not apply here. The members that version fills are therefore not updated, and the
// other overrides of this class must not rely on them.
void ShaderEffectWater::ReadProgramInfo()
{
    ShaderEffect::ReadProgramInfo();
    timeConstant = CV_Graphics_GetShaderVertexConstantIndex(shader, "time");
    eyePositionTimeConstant = CV_Graphics_GetShaderPixelConstantIndex(shader, "eye_position_time");
    reflectionTexture = CV_Graphics_GetShaderTextureIndex(shader, "reflection");
    normalTexture = CV_Graphics_GetShaderTextureIndex(shader, "normal");
}

// The tag alone selects the surface, together with being rigid and unlit. Textures are not
// checked, so a water surface without a normal map still matches.
bool ShaderEffectWater::MatchesSurface(const ShaderEffectSurface* surface, bool skinned, bool lit)
{
    return !skinned && !lit && HasTag(surface, "WATER");
}

void ShaderEffectWater::SetFrameUniforms()
{
    ShaderEffectStageState stage;
    ShaderEffect_GetStageState(&stage);
    // Uses the time of the stage rather than the system clock and wraps every six minutes: 365000
    // ms gives 5 seconds. The remainder is again taken before the conversion to float.
    waterTime = (float)(stage.timeMs % 360000) * 0.001f;
    const float time[4] = {waterTime, 0.0f, 0.0f, 0.0f};
    ShaderEffect_SetVertexConstant(shader, timeConstant, time, (int)sizeof(time));
    // The camera position leaves the fourth component free, and the pixel program receives the
    // time there.
    const float eye[4] = {stage.cameraPosition[0], stage.cameraPosition[1], stage.cameraPosition[2],
                          waterTime};
    ShaderEffect_SetPixelConstant(shader, eyePositionTimeConstant, eye, (int)sizeof(eye));
    // The index is negative if the program lacks the texture, and such a unit must not be touched.
    for (int unit : {reflectionTexture, normalTexture})
    {
        if (unit >= 0)
        {
            CV_Graphics_SetTextureAddressMode(unit, 2, 2, 2);
        }
    }
}

// Nothing in water depends on the item, so its colours, bones and lighting are ignored.
void ShaderEffectWater::SetObjectUniforms(const ShaderEffectDrawItem*)
{
    SetFrameUniforms();
}

// The reflection comes from the stage and is shared by all water, while the normal map belongs to
// the surface. A missing bitmap is passed on as null, replacing whatever was bound before.
void ShaderEffectWater::BindTextures(const ShaderEffectSurface* surface)
{
    ShaderEffectStageState stage;
    ShaderEffect_GetStageState(&stage);
    if (reflectionTexture >= 0)
    {
        CV_Graphics_SetTextureBitmap(reflectionTexture, stage.reflection);
    }
    if (normalTexture >= 0)
    {
        CV_Graphics_SetTextureBitmap(normalTexture,
                                     surface != nullptr ? surface->textures[TEXTURE_SLOT_NORMAL] : nullptr);
    }
    // The blend mode is set along with the textures, so a caller that wants a different one has to
    // set it after this call.
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
}

// ---------------------------------------------------------------------------------------------------------
// Ground texture with generated coordinates

ShaderEffectDiffuseGeneratedTC::ShaderEffectDiffuseGeneratedTC()
    : ShaderEffectModelSurfaceMaterial("DiffuseGeneratedTC", "shaders/diffuse-generated-tc.xml")
{
}

// Skips the material version for the same reason as water: "diffuse" is not among the names in
// kTextureSlots and would be reported as unsupported.
void ShaderEffectDiffuseGeneratedTC::ReadProgramInfo()
{
    ShaderEffect::ReadProgramInfo();
    diffuseTexture = CV_Graphics_GetShaderTextureIndex(shader, "diffuse");
    multiplierConstant = CV_Graphics_GetShaderVertexConstantIndex(shader, "texture_coordinate_multiplier");
}

bool ShaderEffectDiffuseGeneratedTC::MatchesSurface(const ShaderEffectSurface* surface, bool skinned,
                                                    bool lit)
{
    return !skinned && !lit && HasTag(surface, "GROUND_TEXTURE");
}

void ShaderEffectDiffuseGeneratedTC::SetFrameUniforms()
{
    ShaderEffectStageState stage;
    ShaderEffect_GetStageState(&stage);
    const cv_bitmap_t* ground = stage.groundTexture;
    // A missing ground or an empty stage keeps the last multiplier rather than dividing by zero.
    if (ground != nullptr && ground->texture_width > 0 && ground->texture_height > 0 &&
        stage.worldWidth > 0 && stage.worldDepth > 0)
    {
        // The image may fill only part of its texture, so the used share is spread over the size
        // of the world. An image 768 wide in a 1024 texture on a world 96 wide gives 0.75 / 96 =
        // 0.0078125, and the far edge at 96 lands on 0.75, exactly where the image ends.
        multiplier[0] = ((float)ground->width / (float)ground->texture_width) / stage.worldWidth;
        multiplier[1] = ((float)ground->height / (float)ground->texture_height) / stage.worldDepth;
    }
    ShaderEffect_SetVertexConstant(shader, multiplierConstant, multiplier, (int)sizeof(multiplier));
    CV_Graphics_SetTextureAddressMode(0, 1, 1, 1);
}

void ShaderEffectDiffuseGeneratedTC::SetObjectUniforms(const ShaderEffectDrawItem*)
{
    SetFrameUniforms();
}

// The ground bitmap always comes from the stage; textures of the surface itself are not used.
void ShaderEffectDiffuseGeneratedTC::BindTextures(const ShaderEffectSurface*)
{
    if (diffuseTexture >= 0)
    {
        ShaderEffectStageState stage;
        ShaderEffect_GetStageState(&stage);
        CV_Graphics_SetTextureBitmap(diffuseTexture, stage.groundTexture);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The ground effects

GroundEffects* GroundEffects::Get()
{
    return &g_groundEffects;
}

// A repeated call does nothing, which prevents a second registration. The effects are registered
// with the manager but not added to its owned list, so they live until Destroy deletes them.
void GroundEffects::Create()
{
    if (g_groundEffects.water != nullptr)
    {
        return;
    }
    g_groundEffects.water = new ShaderEffectWater();
    g_groundEffects.diffuseGeneratedTC = new ShaderEffectDiffuseGeneratedTC();
    ShaderEffectManager::Get()->AddEffect(g_groundEffects.water);
    ShaderEffectManager::Get()->AddEffect(g_groundEffects.diffuseGeneratedTC);
}

void GroundEffects::Destroy()
{
    for (ShaderEffect* effect :
         {(ShaderEffect*)g_groundEffects.water, (ShaderEffect*)g_groundEffects.diffuseGeneratedTC})
    {
        if (effect != nullptr)
        {
            // Unregistering comes before the delete; otherwise the manager's list would hold a
            // dangling pointer for the next lookup.
            ShaderEffectManager::Get()->RemoveEffect(effect);
            delete effect;
        }
    }
    // Clearing both pointers makes a second Destroy harmless and allows Create to build the
    // effects again.
    g_groundEffects = GroundEffects{};
}
