// Material effects on the headless context: what a program declares decides the surfaces it serves (bones,
// light limits, legacy light names, textures, material tags), and a lit surface drawn through one shows the
// uploaded light colours and, to a program that declares it, the count of lights in use; the game's lit shader
// adds each light in use, fading out to its radius; a vertex buffer of another format is not drawn.
#include <cstring>

#include "ShaderEffectTestSupport.h"
#include "cv/BlendMode.h"
#include "cv/GeometryBuffers.h"
#include "cv/ShaderEffectMaterial.h"

using cvtest::ShaderEffectFixture;

namespace
{
bool HasWord(const void* owner, const char* word)
{
    return strstr(static_cast<const char*>(owner), word) != nullptr;
}

class ShaderEffectMaterialTest : public ShaderEffectFixture
{
  protected:
    void TearDown() override
    {
        if (!IsSkipped())
        {
            ShaderEffectManager::Get()->globalTextures[1] = nullptr;
        }
        ShaderEffectFixture::TearDown();
    }

    // A material effect on a test program, with its program info read as the registry reads it.
    static ShaderEffectModelSurfaceMaterial* Load(const char* name)
    {
        std::string path = std::string("shaders/matprobe-") + name + ".xml";
        auto* effect = new ShaderEffectModelSurfaceMaterial(name, path.c_str());
        EXPECT_NE(effect->shader, nullptr) << path;
        if (effect->shader != nullptr)
        {
            EXPECT_TRUE(CV_Graphics_IsShaderReady(effect->shader)) << path << "\n" << Lines();
            effect->ReadProgramInfo();
        }
        return effect;
    }

    // A full-screen quad of position, colour and texture coordinates (format 7), white.
    ShaderEffectDrawItem FullScreenItem()
    {
        const float w = (float)context->width, h = (float)context->height;
        const cv_vertex_2d_t vertices[4] = {{0, 0, 0.5f, 0xFFFFFFFFu, 0, 0},
                                            {w, 0, 0.5f, 0xFFFFFFFFu, 1, 0},
                                            {0, h, 0.5f, 0xFFFFFFFFu, 0, 1},
                                            {w, h, 0.5f, 0xFFFFFFFFu, 1, 1}};
        const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
        const cv_vertex_format_t format = {7};
        ShaderEffectDrawItem item;
        item.vertexBuffer = CV_Graphics_CreateVertexBuffer(&format, vertices, 4, 0);
        item.indexBuffer = CV_Graphics_CreateIndexBuffer(indices, 6, 0);
        return item;
    }

    static std::string Lines()
    {
        std::string text;
        for (const std::string& line : History())
        {
            text += line + "\n";
        }
        return text;
    }
};

TEST_F(ShaderEffectMaterialTest, DeclarationsDecideTheSurfacesServed)
{
    cv_bitmap_desc_t desc = {CV_TEXTURE_FORMAT_RGBA8, CV_TEXTURE_TYPE_2D, 1, 4, 4, 1, 1};
    cv_bitmap_t* texture = CV_Graphics_CreateBitmap("texture", &desc);
    ShaderEffectSurface plain;
    ShaderEffectSurface textured;
    textured.textures[ShaderEffectModelSurfaceMaterial::TEXTURE_SLOT_DIFFUSE] = texture;
    ShaderEffectSurface shiny;
    shiny.hasTag = HasWord;
    shiny.owner = "WATER,SHINY,";

    const struct
    {
        const char* name;
        bool bones, lights, points;
        int pointCount;
    } declarations[] = {
        {"skinned", true, false, false, 0},    {"points15", false, true, true, 15},
        {"points16", false, false, false, 16}, // beyond the limit of 15
        {"legacy", false, true, true, 4},      // "light_color" and "light_position_radius" stand in
        {"tagged", false, false, false, 0},
    };
    for (const auto& d : declarations)
    {
        ShaderEffectModelSurfaceMaterial* effect = Load(d.name);
        EXPECT_EQ(effect->usesBones, d.bones) << d.name;
        EXPECT_EQ(effect->usesLights, d.lights) << d.name;
        EXPECT_EQ(effect->usesPointLights, d.points) << d.name;
        EXPECT_EQ(effect->pointCount, d.pointCount) << d.name;
        EXPECT_EQ(effect->MatchesSurface(&plain, d.bones, d.lights), std::string(d.name) != "tagged")
            << d.name;
        EXPECT_FALSE(effect->MatchesSurface(&plain, !d.bones, d.lights)) << d.name;
        EXPECT_FALSE(effect->MatchesSurface(&plain, d.bones, !d.lights)) << d.name;
        delete effect;
    }

    // The material tag of the user values: only surfaces that carry it.
    ShaderEffectModelSurfaceMaterial* tagged = Load("tagged");
    EXPECT_STREQ(tagged->materialTag.CStr(), "SHINY");
    EXPECT_EQ(tagged->priority, 4);
    EXPECT_TRUE(tagged->MatchesSurface(&shiny, false, false));
    EXPECT_FALSE(tagged->MatchesSurface(nullptr, false, false));
    delete tagged;

    // Textures: the surface's diffuse map and the global shadow map must both exist.
    ShaderEffectModelSurfaceMaterial* shadowed = Load("textures");
    EXPECT_EQ(shadowed->textureSlots[0], ShaderEffectModelSurfaceMaterial::TEXTURE_SLOT_DIFFUSE);
    EXPECT_EQ(shadowed->textureSlots[1], ShaderEffectModelSurfaceMaterial::TEXTURE_SLOT_SHADOW_MAP);
    EXPECT_FALSE(shadowed->MatchesSurface(&textured, false, false));
    ShaderEffectManager::Get()->globalTextures[1] = texture;
    EXPECT_TRUE(shadowed->MatchesSurface(&textured, false, false));
    EXPECT_FALSE(shadowed->MatchesSurface(&plain, false, false));
    delete shadowed;

    // A texture name outside the table is reported at every read and never matches.
    ShaderEffectModelSurfaceMaterial* unknown = Load("unknown");
    EXPECT_TRUE(Logged("Shader effect 'unknown' shader 'shaders/matprobe-unknown.xml' is using unsupported "
                       "ModelSurfaceMaterial::TextureSlot name 'albedo'."));
    EXPECT_FALSE(unknown->MatchesSurface(&textured, false, false));
    delete unknown;

    // Without a shadow map the registry passes on to the next effect in priority order.
    ShaderEffectManager* manager = ShaderEffectManager::Get();
    ShaderEffectModelSurfaceMaterial* first = Load("textures");
    ShaderEffectModelSurfaceMaterial* second = new ShaderEffectModelSurfaceMaterial("fallback", "");
    manager->AddEffect(second);
    manager->AddEffect(first);
    EXPECT_EQ(manager->FindMaterialEffect(&textured, false, false), first);
    manager->globalTextures[1] = nullptr;
    EXPECT_EQ(manager->FindMaterialEffect(&textured, false, false), second);
    manager->RemoveEffect(first);
    manager->RemoveEffect(second);
    delete first;
    delete second;
}

TEST_F(ShaderEffectMaterialTest, LitSurfacesDrawWithTheirLightsAndFormatsMustAgree)
{
    ShaderEffectModelSurfaceMaterial* effect = Load("points15");
    ASSERT_TRUE(effect->usesPointLights);
    const float w = (float)context->width, h = (float)context->height;
    ShaderEffectDrawItem item = FullScreenItem();
    ASSERT_NE(item.vertexBuffer, nullptr);
    EXPECT_EQ((uint32_t)effect->shader->vertex_input_mask, 7u);

    // Ambient (0.2, 0, 0); the first point light's colour (0, 0.5, 0) weighted by the second's radius 1.
    ShaderEffectLight lights[2] = {{{1, 2, 3, 0.5f}, {0, 0.5f, 0, 0}}, {{4, 5, 6, 1.0f}, {0, 0, 0, 0}}};
    ShaderEffectLighting lighting;
    lighting.ambient[0] = 0.2f;
    lighting.ambient[3] = 1.0f;
    lighting.point = lights;
    lighting.pointCount = 2;
    item.lighting = &lighting;
    effect->pointColors[5][0] = 9.0f;
    effect->Bind();
    effect->BindTextures(nullptr);
    effect->SetObjectUniforms(&item);
    // Without a point-count constant the entries beyond the item's lights are zeroed.
    EXPECT_EQ(effect->pointColors[5][0], 0.0f);
    EXPECT_FLOAT_EQ(effect->pointPositions[1][3], 1.0f);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
    CV_Graphics_ClearRGB(0.0f, 0.0f, 1.0f);
    effect->DrawSurface(&item);
    uint32_t pixel = ScreenPixel(10, 10);
    EXPECT_NEAR(Channel(pixel, 0), 51, 2);
    EXPECT_NEAR(Channel(pixel, 1), 128, 2);
    EXPECT_NEAR(Channel(pixel, 2), 0, 2);

    // A buffer of another format is silently not drawn.
    const cv_vertex_format_t positions = {1};
    const float points[12] = {0, 0, 0.5f, w, 0, 0.5f, 0, h, 0.5f, w, h, 0.5f};
    ShaderEffectDrawItem other = item;
    other.vertexBuffer = CV_Graphics_CreateVertexBuffer(&positions, points, 4, 0);
    CV_Graphics_ClearRGB(0.0f, 0.0f, 1.0f);
    effect->DrawSurface(&other);
    pixel = ScreenPixel(10, 10);
    EXPECT_EQ(Channel(pixel, 2), 255);
    CV_Graphics_SetShader(nullptr);
    CVI_DestroyVertexBuffer(other.vertexBuffer);
    CVI_DestroyVertexBuffer(item.vertexBuffer);
    CVI_DestroyIndexBuffer(item.indexBuffer);
    delete effect;
}

TEST_F(ShaderEffectMaterialTest, AProgramThatDeclaresTheLightCountReadsTheLightsInUse)
{
    // The legacy probe's red: the first light's position x times the count of lights in use.
    ShaderEffectModelSurfaceMaterial* effect = Load("legacy");
    ASSERT_TRUE(effect->usesPointLights);
    ASSERT_EQ(effect->pointCount, 4);
    ShaderEffectDrawItem item = FullScreenItem();
    ASSERT_NE(item.vertexBuffer, nullptr);

    ShaderEffectLight lights[6] = {};
    lights[0].position[0] = 0.1f;
    ShaderEffectLighting lighting;
    lighting.ambient[3] = 1.0f;
    lighting.point = lights;
    item.lighting = &lighting;
    const struct
    {
        int given;
        float inUse;
        int red;
    } cases[] = {{2, 2.0f, 51}, {0, 0.0f, 0}, {6, 4.0f, 102}}; // six lights for four places: four in use
    for (const auto& c : cases)
    {
        lighting.pointCount = c.given;
        effect->pointColors[3][0] = 9.0f;
        effect->Bind();
        effect->BindTextures(nullptr);
        effect->SetObjectUniforms(&item);
        EXPECT_EQ(effect->pointLightCount[0], c.inUse) << c.given;
        if (c.given < 4)
        {
            // The entries past the lights in use are left as they were: the program does not read them.
            EXPECT_EQ(effect->pointColors[3][0], 9.0f) << c.given;
        }
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
        CV_Graphics_ClearRGB(0.0f, 0.0f, 1.0f);
        effect->DrawSurface(&item);
        EXPECT_NEAR(Channel(ScreenPixel(10, 10), 0), c.red, 2) << c.given;
    }
    CV_Graphics_SetShader(nullptr);
    CVI_DestroyVertexBuffer(item.vertexBuffer);
    CVI_DestroyIndexBuffer(item.indexBuffer);
    delete effect;
}

TEST_F(ShaderEffectMaterialTest, TheGamesLitShaderAddsEachLightInUseFadingOutToItsRadius)
{
    auto* effect = new ShaderEffectModelSurfaceMaterial("lit", "shaders/material-diffuse-lit.xml");
    ASSERT_NE(effect->shader, nullptr);
    ASSERT_TRUE(CV_Graphics_IsShaderReady(effect->shader)) << Lines();
    effect->ReadProgramInfo();
    ASSERT_TRUE(effect->usesPointLights);
    ShaderEffectSurface white;
    white.textures[ShaderEffectModelSurfaceMaterial::TEXTURE_SLOT_DIFFUSE] =
        FilledTarget("white", 4, 4, 1.0f, 1.0f, 1.0f);
    ShaderEffectDrawItem item = FullScreenItem();
    ASSERT_NE(item.vertexBuffer, nullptr);
    // Lights of radius 400 around the pixel read, (10, 10), whose world position is the screen's: a red one
    // on it, a green one half its radius away, a blue one past its radius; eight dim blue ones on it and
    // eight half their radius away.
    const float at = 10.5f;
    const ShaderEffectLight red = {{at, at, 0.5f, 400.0f}, {0.5f, 0.0f, 0.0f, 0.0f}};
    const ShaderEffectLight green = {{at - 200.0f, at, 0.5f, 400.0f}, {0.0f, 0.5f, 0.0f, 0.0f}};
    const ShaderEffectLight blue = {{at + 500.0f, at, 0.5f, 400.0f}, {0.0f, 0.0f, 0.5f, 0.0f}};
    const ShaderEffectLight dim = {{at, at, 0.5f, 400.0f}, {0.0f, 0.0f, 0.1f, 0.0f}};
    const ShaderEffectLight dimHalfWay = {{at, at + 200.0f, 0.5f, 400.0f}, {0.0f, 0.0f, 0.1f, 0.0f}};
    ShaderEffectLight three[3] = {red, green, blue};
    ShaderEffectLight eight[8] = {dim, dim, dim, dim, dim, dim, dim, dim};
    ShaderEffectLight eightHalfWay[8] = {dimHalfWay, dimHalfWay, dimHalfWay, dimHalfWay,
                                         dimHalfWay, dimHalfWay, dimHalfWay, dimHalfWay};
    ShaderEffectLighting lighting;
    lighting.ambient[0] = lighting.ambient[1] = lighting.ambient[2] = 0.1f;
    lighting.ambient[3] = 1.0f;
    item.lighting = &lighting;
    const struct
    {
        ShaderEffectLight* lights;
        int count;
        int expect[3]; // red, green and blue of the pixel
    } cases[] = {
        {three, 3, {153, 89, 26}},       // all of the red, half of the green, none of the blue
        {three, 1, {153, 26, 26}},       // the green light left over from before is not read
        {three, 0, {26, 26, 26}},        // no light: the ambient colour
        {eight, 8, {26, 26, 230}},       // every one of the eight places
        {eightHalfWay, 8, {26, 26, 128}}, // half of each
    };
    for (const auto& c : cases)
    {
        lighting.point = c.lights;
        lighting.pointCount = c.count;
        effect->Bind();
        effect->BindTextures(&white);
        effect->SetObjectUniforms(&item);
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
        CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
        effect->DrawSurface(&item);
        uint32_t pixel = ScreenPixel(10, 10);
        for (int channel = 0; channel < 3; ++channel)
        {
            EXPECT_NEAR(Channel(pixel, channel), c.expect[channel], 2)
                << c.count << " lights, channel " << channel;
        }
    }
    CV_Graphics_SetShader(nullptr);
    CVI_DestroyVertexBuffer(item.vertexBuffer);
    CVI_DestroyIndexBuffer(item.indexBuffer);
    delete effect;
}

ShaderEffectStageState g_stage;

TEST_F(ShaderEffectMaterialTest, GroundEffectsServeTheirTaggedSurfaces)
{
    // Only the ground effects in the registry (the test material files would serve any plain surface).
    ShaderEffectManager* manager = ShaderEffectManager::Get();
    GroundEffects::Create();
    GroundEffects* ground = GroundEffects::Get();
    ASSERT_NE(ground->water, nullptr);
    for (ShaderEffectModelSurfaceMaterial* effect :
         {(ShaderEffectModelSurfaceMaterial*)ground->water,
          (ShaderEffectModelSurfaceMaterial*)ground->diffuseGeneratedTC})
    {
        ASSERT_NE(effect->shader, nullptr);
        EXPECT_TRUE(CV_Graphics_IsShaderReady(effect->shader)) << effect->name.CStr() << "\n" << Lines();
        EXPECT_EQ(effect->kind, SHADER_EFFECT_KIND_MATERIAL);
        EXPECT_FALSE(effect->usesLights);
    }
    EXPECT_GE(ground->water->reflectionTexture, 0);
    EXPECT_GE(ground->diffuseGeneratedTC->multiplierConstant, 0);

    ShaderEffectSurface water;
    water.hasTag = HasWord;
    water.owner = "WATER,";
    ShaderEffectSurface soil;
    soil.hasTag = HasWord;
    soil.owner = "GROUND_TEXTURE,";
    EXPECT_EQ(manager->FindMaterialEffect(&water, false, false), ground->water);
    EXPECT_EQ(manager->FindMaterialEffect(&soil, false, false), ground->diffuseGeneratedTC);
    EXPECT_FALSE(ground->water->MatchesSurface(&water, true, false));
    EXPECT_FALSE(ground->water->MatchesSurface(&water, false, true));
    EXPECT_FALSE(ground->water->MatchesSurface(&soil, false, false));

    // The ground texture spans the stage: a 64 x 32 texture over 640 x 320 world units.
    cv_bitmap_t* texture = FilledTarget("ground", 64, 32, 0.5f, 0.5f, 0.5f);
    g_stage = {};
    g_stage.groundTexture = texture;
    g_stage.worldWidth = 640;
    g_stage.worldDepth = 320;
    g_stage.timeMs = 361500;
    ShaderEffect_SetStageStateHook(
        [](ShaderEffectStageState* state)
        {
            *state = g_stage;
            return true;
        });
    ground->diffuseGeneratedTC->SetObjectUniforms(nullptr);
    EXPECT_FLOAT_EQ(ground->diffuseGeneratedTC->multiplier[0],
                    64.0f / (float)texture->texture_width / 640.0f);
    EXPECT_FLOAT_EQ(ground->diffuseGeneratedTC->multiplier[1],
                    32.0f / (float)texture->texture_height / 320.0f);
    EXPECT_EQ(ground->diffuseGeneratedTC->multiplier[2], 1.0f);
    // The water's clock wraps every six minutes.
    ground->water->SetObjectUniforms(nullptr);
    EXPECT_FLOAT_EQ(ground->water->waterTime, 1.5f);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
    ground->water->BindTextures(&water);
    EXPECT_EQ(CV_Graphics_GetBlendMode(), CV_BLEND_MODE_NORMAL);
}
} // namespace
