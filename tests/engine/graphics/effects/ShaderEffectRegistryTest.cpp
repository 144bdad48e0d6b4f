// The shader effect registry on the headless context: effect files found by prefix, priority order, name
// lookups, duplicates and broken files, reload, the ring of work targets, and the UI effects' constants.
#include <cstdio>

#include "ShaderEffectTestSupport.h"
#include "cv/ShaderEffectImage.h"
#include "cv/ShaderEffectUI.h"

using cvtest::ShaderEffectFixture;

namespace
{
class ShaderEffectRegistryTest : public ShaderEffectFixture
{
  protected:
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (ShaderEffect* effect : ShaderEffectManager::Get()->effects)
        {
            names.push_back(effect->name.CStr());
        }
        return names;
    }

    static int IndexOf(const char* name)
    {
        std::vector<std::string> names = Names();
        for (size_t i = 0; i < names.size(); ++i)
        {
            if (names[i] == name)
            {
                return (int)i;
            }
        }
        return -1;
    }

    static bool SortedByPriority()
    {
        const Array<ShaderEffect*>& effects = ShaderEffectManager::Get()->effects;
        for (int i = 1; i < effects.count; ++i)
        {
            if (effects[i - 1]->priority < effects[i]->priority)
            {
                return false;
            }
        }
        return true;
    }
};

// A material that serves every surface, skinned or not, to show the lookup order.
class AnySurfaceEffect : public ShaderEffect
{
  public:
    AnySurfaceEffect(const char* name, int32_t priorityValue) : ShaderEffect(name, nullptr)
    {
        kind = SHADER_EFFECT_KIND_MATERIAL;
        priority = priorityValue;
    }
    bool MatchesSurface(const ShaderEffectSurface*, bool, bool) override { return true; }
};

TEST_F(ShaderEffectRegistryTest, EffectFilesBecomeEffectsInPriorityOrder)
{
    ShaderEffectManager* manager = ShaderEffectManager::Get();
    manager->Initialize();

    // The fixed effects and the game's shaders.
    ASSERT_NE(manager->gaussianBlur, nullptr);
    for (ShaderEffect* effect :
         {(ShaderEffect*)manager->gaussianBlur, (ShaderEffect*)manager->highPass,
          (ShaderEffect*)manager->hueSaturationBrightness, (ShaderEffect*)manager->postProcessing})
    {
        ASSERT_NE(effect->shader, nullptr) << effect->name.CStr();
        EXPECT_TRUE(CV_Graphics_IsShaderReady(effect->shader)) << effect->name.CStr();
        EXPECT_EQ(effect->kind, SHADER_EFFECT_KIND_FIXED);
    }
    EXPECT_GE(manager->gaussianBlur->offsetsConstant, 0);
    EXPECT_GE(manager->highPass->exponentConstant, 0);

    // Files by prefix: ui-title.xml is the UI effect "title" (priority never read), uiold-x.xml is nobody's.
    ShaderEffectUI* title = manager->GetUIEffect("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->kind, SHADER_EFFECT_KIND_UI);
    EXPECT_EQ(title->priority, 0);
    EXPECT_EQ(IndexOf("x"), -1);
    EXPECT_EQ(IndexOf("uiold-x"), -1);
    EXPECT_EQ(manager->FindEffect("a")->kind, SHADER_EFFECT_KIND_MATERIAL);
    EXPECT_EQ(manager->FindEffect("a")->priority, 5);
    // Leading spaces are skipped and the digits end at the first other character.
    EXPECT_EQ(manager->FindEffect("high")->priority, 12);
    EXPECT_TRUE(SortedByPriority());
    // Equal priorities: the later file comes first.
    EXPECT_LT(IndexOf("b"), IndexOf("a"));

    // Lookups: by kind, the first name match decides.
    const struct
    {
        const char* name;
        bool found;
    } lookups[] = {{"title", true}, {"GaussianBlur", false}, {"a", false},
                   {"dup", false},  {"unknown", false},      {nullptr, false}};
    for (const auto& c : lookups)
    {
        EXPECT_EQ(manager->GetUIEffect(c.name) != nullptr, c.found) << (c.name != nullptr ? c.name : "null");
    }
    EXPECT_TRUE(Logged("Multiple shader effects with same id 'dup'. Shaders 'shaders/material-dup.xml' and "
                       "'shaders/ui-dup.xml'."));
    EXPECT_NE(IndexOf("dup"), -1);
    int dups = 0;
    for (const std::string& name : Names())
    {
        dups += name == "dup" ? 1 : 0;
    }
    EXPECT_EQ(dups, 2);

    // A broken file is reported, stays registered, and binding it falls back to the default program.
    ShaderEffectUI* broken = manager->GetUIEffect("broken");
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(Logged("Failed to translate shader 'shaders/ui-broken.xml'"));
    CV_Graphics_SetShader(manager->postProcessing->shader);
    broken->Bind();
    EXPECT_EQ(g_cvRenderState.shader, g_cvRenderState.defaultProgram);

    // Lookup order of material effects: the first match in priority order; equal priorities newest first.
    AnySurfaceEffect low("low", 1);
    AnySurfaceEffect first("first", 7);
    AnySurfaceEffect second("second", 7);
    // The files' programs sample no textures and declare no bones or lights: they serve plain surfaces.
    EXPECT_EQ(manager->FindMaterialEffect(nullptr, false, false), manager->FindEffect("high"));
    EXPECT_EQ(manager->FindMaterialEffect(nullptr, true, false), nullptr);
    manager->AddEffect(&low);
    EXPECT_EQ(manager->FindMaterialEffect(nullptr, true, false), &low);
    manager->AddEffect(&first);
    manager->AddEffect(&second);
    EXPECT_EQ(manager->FindMaterialEffect(nullptr, true, false), &second);

    // Reload: known files are not added again (the losing duplicate neither), a new file is, and the order
    // is sorted again.
    const int before = manager->effects.count;
    manager->ReloadAll();
    manager->ReloadAll();
    EXPECT_EQ(manager->effects.count, before);
    EXPECT_FALSE(Logged("Multiple shader effects with same id 'a'"));
    const std::string copy =
        "cp '" + root + "/bundle/data/shaders/ui-title.xml' '" + root + "/bundle/data/shaders/ui-late.xml'";
    ASSERT_EQ(system(copy.c_str()), 0);
    manager->ReloadAll();
    EXPECT_EQ(manager->effects.count, before + 1);
    EXPECT_NE(manager->GetUIEffect("late"), nullptr);
    EXPECT_TRUE(SortedByPriority());
    // Program info was read again: the material's priority survives the refresh.
    EXPECT_EQ(manager->FindEffect("high")->priority, 12);
    EXPECT_EQ(manager->effects[0]->name, "high");
    EXPECT_EQ(manager->FindMaterialEffect(nullptr, true, false)->priority, 7);
}

TEST_F(ShaderEffectRegistryTest, BindReportsAMissingFileButNotAnEmptyName)
{
    ShaderEffect missing("Missing", "shaders/none.xml");
    EXPECT_EQ(missing.shader, nullptr);
    CV_Graphics_SetShader(CV_Graphics_GetShader("shaders/post-processing.xml"));
    cv_shader_t* current = g_cvRenderState.shader;
    missing.Bind();
    EXPECT_TRUE(Logged("Shader file 'shaders/none.xml' not found in data/shaders/."));
    EXPECT_EQ(g_cvRenderState.shader, current);

    const size_t lines = History().size();
    ShaderEffect unnamed("Unnamed", "");
    unnamed.Bind();
    EXPECT_EQ(g_cvRenderState.shader, g_cvRenderState.defaultProgram);
    EXPECT_FALSE(Logged("[POPUP]", lines));

    // Added without a shader, program info is not read and the priority stays 0.
    ShaderEffectManager::Get()->AddEffect(&missing);
    EXPECT_EQ(missing.priority, 0);
}

TEST_F(ShaderEffectRegistryTest, WorkTargetsComeRoundInARingAndOnlyGrow)
{
    ShaderEffectManager* manager = ShaderEffectManager::Get();
    EXPECT_EQ(manager->GetGeneralUsageRenderTarget(8, 8), nullptr);
    manager->Initialize();
    ASSERT_EQ(manager->generalUsageRenderTargets.count, 3);
    cv_bitmap_t* ring[4];
    for (cv_bitmap_t*& target : ring)
    {
        target = manager->GetGeneralUsageRenderTarget(100, 40);
    }
    EXPECT_EQ(ring[0], manager->generalUsageRenderTargets[0]);
    EXPECT_EQ(ring[1], manager->generalUsageRenderTargets[1]);
    EXPECT_EQ(ring[2], manager->generalUsageRenderTargets[2]);
    EXPECT_EQ(ring[3], ring[0]);
    EXPECT_STREQ(ring[0]->name, "SE_GeneralUsageRT_0");
    EXPECT_GE(ring[0]->texture_width, 100);
    EXPECT_GE(ring[0]->texture_height, 40);

    // A smaller request keeps the texture but sets the drawn size and the source rectangle.
    const int textureWidth = ring[0]->texture_width;
    const int textureHeight = ring[0]->texture_height;
    manager->nextRenderTarget = 0;
    cv_bitmap_t* small = manager->GetGeneralUsageRenderTarget(20, 10);
    EXPECT_EQ(small->texture_width, textureWidth);
    EXPECT_EQ(small->texture_height, textureHeight);
    EXPECT_EQ(small->width, 20);
    EXPECT_EQ(small->height, 10);
    EXPECT_FLOAT_EQ(small->uv_right, 20.0f / (float)textureWidth);
    EXPECT_FLOAT_EQ(small->uv_bottom, 1.0f - 10.0f / (float)textureHeight);

    // A wider request grows only the side that is too small.
    manager->nextRenderTarget = 0;
    cv_bitmap_t* wide = manager->GetGeneralUsageRenderTarget(textureWidth + 30, 5);
    EXPECT_EQ(wide->texture_width, textureWidth + 30);
    EXPECT_EQ(wide->texture_height, textureHeight);
    EXPECT_EQ(wide->height, 5);
}

// The probe effect paints (time_keys.w, cursor_pos.z, cursor_pos.w) so the uploads can be read back.
ShaderEffectScreenState g_screen;

TEST_F(ShaderEffectRegistryTest, UIEffectsFeedTheirStandardVectors)
{
    ShaderEffectHooks hooks = {};
    hooks.getScreenState = [](ShaderEffectScreenState* state) { *state = g_screen; };
    ShaderEffect_SetHooks(&hooks);
    g_screen = {};
    g_screen.secondCycle = 0.25f;
    g_screen.uiTimeMs = 123456;
    g_screen.offsetX = 160;
    g_screen.cursorX = 160;
    g_screen.cursorY = 100;
    g_screen.width = 640;
    g_screen.height = 400;

    ShaderEffectManager* manager = ShaderEffectManager::Get();
    manager->Initialize();
    ShaderEffectUI* probe = manager->GetUIEffect("probe");
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(CV_Graphics_IsShaderReady(probe->shader));
    // Only the two pixel constants the program declares are known.
    EXPECT_EQ(probe->priority, 0);
    EXPECT_EQ(probe->pixelConstants[ShaderEffectUI::CONSTANT_TIME_KEYS], 0);
    EXPECT_GE(probe->pixelConstants[ShaderEffectUI::CONSTANT_CURSOR_POS], 0);
    EXPECT_EQ(probe->pixelConstants[ShaderEffectUI::CONSTANT_TRANSITION_KEYS], -1);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(probe->vertexConstants[i], -1);
    }

    const float time = 0.5f;
    ShaderEffectUI::PrepareForComponent(probe, 0.75f, &time);
    EXPECT_FLOAT_EQ(probe->timeKeys[0], 0.25f);
    EXPECT_NEAR(probe->timeKeys[1], 0.3456f, 1e-5f);
    EXPECT_NEAR(probe->timeKeys[2], 0.23456f, 1e-5f);
    EXPECT_FLOAT_EQ(probe->timeKeys[3], 0.5f);
    EXPECT_FLOAT_EQ(probe->transitionKeys[0], 0.75f);
    EXPECT_FLOAT_EQ(probe->transitionKeys[1], 1.0f);

    probe->Bind();
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    const float x = 0.0f, y = 0.0f, w = (float)context->width, h = (float)context->height;
    CV_Graphics_DrawRect(&x, &y, &w, &h);
    const uint32_t pixel = ScreenPixel(10, 10);
    // Time value 0.5; cursor at the UI area's left edge (0) and a quarter down (100 / 400).
    EXPECT_NEAR(Channel(pixel, 0), 128, 2);
    EXPECT_NEAR(Channel(pixel, 1), 0, 2);
    EXPECT_NEAR(Channel(pixel, 2), 64, 2);
    CV_Graphics_SetShader(nullptr);

    // A program that declares a vector as a matrix gets no upload rather than a read past the vector.
    ShaderEffectUI* wide = manager->GetUIEffect("wide");
    ASSERT_NE(wide, nullptr);
    ShaderEffectUI::PrepareForComponent(wide, 0.75f, &time);
    EXPECT_TRUE(Logged("Shader effect constant 'time_keys' is declared larger than the effect's data."));

    // Without a time value nothing changes.
    ShaderEffectUI::PrepareForComponent(probe, 0.1f, nullptr);
    EXPECT_FLOAT_EQ(probe->transitionKeys[0], 0.75f);
    ShaderEffectUI::PrepareForComponent(nullptr, 0.1f, &time);
}
} // namespace
