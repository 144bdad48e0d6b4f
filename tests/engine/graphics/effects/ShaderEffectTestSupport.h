// Fixture of the shader effect tests: the renderer on the headless context, a package "data" under a fresh
// res:// that holds the game's effect shaders (assets/data/shaders) and the test effect files (file listings
// search the packages, not the bare res://), and the registry emptied afterwards.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "../RendererTestSupport.h"
#include "../TempDirTestSupport.h"
#include "cv/BitmapTable.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/HighLevelRenderer.h"
#include "cv/ShaderEffect.h"
#include "cv/ShaderEffectMaterial.h"
#include "cv/ShaderEffectPostProcessing.h"
#include "cv/ShaderTable.h"

namespace cvtest
{
class ShaderEffectFixture : public RendererFixture
{
  protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        root = cvtest::MakeTempDir("cv_effects");
        ASSERT_FALSE(root.empty());
        const std::string data = CV_TEST_DATA_DIR;
        const std::string assets = data + "/../../assets";
        const std::string command = "mkdir -p '" + root + "/bundle/data/shaders' '" + root +
                                    "/user' && cp '" + assets + "/data/shaders/'* '" + data +
                                    "/effects/shaders/'*.xml '" + root + "/bundle/data/shaders/' && cp -r '" +
                                    assets + "/data/color-grading' '" + root + "/bundle/data/'";
        ASSERT_EQ(system(command.c_str()), 0);
        CVI_SetBundleDirectory((root + "/bundle").c_str());
        CVI_SetUserBaseDirectory((root + "/user").c_str());
        CVI_InitializeFileSystems();
        CV_File_AddSearchPath("res://data/", false);
        CV_File_AddSearchPath("res://", false);
        StartDrawing(false);
        ShaderEffect_SetHooks(nullptr);
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            g_cvBatch.vertexCount = 0;
            PostProcessingEffects::Destroy();
            GroundEffects::Destroy();
            ShaderEffect_SetStageStateHook(nullptr);
            ShaderEffectManager::Get()->Shutdown();
            ShaderEffect_SetHooks(nullptr);
            CVI_ResetShaderTable();
            CVI_ResetBitmapTable();
            DataManager::GetEngineInstance()->ReleaseAll();
            CV_File_RemoveSearchPath("res://");
            CV_File_RemoveSearchPath("res://data/");
            CVI_ShutdownFileSystems();
            CVI_SetUserBaseDirectory(nullptr);
            CVI_SetBundleDirectory(nullptr);
            EXPECT_TRUE(cvtest::RemoveTempDir(root));
        }
        RendererFixture::TearDown();
    }

    // A render target of the size filled with one colour.
    static cv_bitmap_t* FilledTarget(const char* name, int width, int height, float r, float g, float b)
    {
        cv_bitmap_desc_t desc = {CV_TEXTURE_FORMAT_RGBA8, CV_TEXTURE_TYPE_2D, 1, width, height, 1, 1};
        cv_bitmap_t* target = CV_Graphics_CreateBitmap(name, &desc);
        CV_Graphics_PushRenderTarget(target);
        CV_Graphics_ClearRGB(r, g, b);
        HighLevelRenderer::PopRenderTargets();
        return target;
    }

    // A screen pixel read back (x, y from the top left) as 0xRRGGBBAA.
    uint32_t ScreenPixel(int x, int y)
    {
        CV_Graphics_FlushBatch();
        return context->ReadPixel(x, context->height - 1 - y);
    }

    static int Channel(uint32_t pixel, int index) { return (int)((pixel >> (24 - 8 * index)) & 255u); }

    std::string root;
};
} // namespace cvtest
