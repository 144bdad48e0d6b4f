// Fixture of the renderer tests: engine log and threading as after start-up, the headless test context as
// the platform's, and the renderer created (not yet initialised).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLTestContext.h"
#include "cv/Core.h"
#include "cv/Display.h"
#include "cv/GLEntryPoints.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Log.h"
#include "cv/ProgramConfig.h"
#include "cv/RenderState.h"
#include "cv/RendererImplementation.h"
#include "cv/State.h"
#include "cv/Threading.h"

namespace cvtest
{
// "opengl_version" and any other program parameter through a stand-in configuration database.
void SetProgramParameter(const char* name, const char* value);
void ClearProgramParameters();

class RendererFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        context = GLTestContext::Get();
        if (!context->IsAvailable())
        {
            GTEST_SKIP() << "no headless OpenGL ES context on this machine";
        }
        CVI_InitThreading();
        CVI_CreateEngineMutexes();
        CVI_ResetState();
        CVI_InitializeApi(CVI_GetApi());
        g_cvState.console = 1;
        g_cvState.logging = 0;
        g_cvState.logging_verbose_level = 0;
        CVI_OpenLog(CVI_GetConsole());
        CVI_ResetDisplayState();
        SetRequested(context->width, context->height, true);
        g_cvDisplay.validated = g_cvDisplay.requested;
        context->contextMajor = 3;
        context->failInitializations = 0;
        context->fakeTextureUnits = 0;
        context->initializeCalls = 0;
        context->modes.clear();
        CVI_SetRendererResourceHooks(nullptr);
        CVI_CreateRenderer(context);
    }

    void TearDown() override
    {
        if (context == nullptr || !context->IsAvailable())
        {
            return;
        }
        if (CVI_IsRendererReady())
        {
            CVI_ShutdownRenderer();
        }
        CVI_DestroyRenderer();
        CVI_SetRendererResourceHooks(nullptr);
        ClearProgramParameters();
        CVI_FreeLogHistory(CVI_GetConsole());
        CVI_ResetState();
        CVI_DestroyEngineMutexes();
        CVI_ShutdownThreading();
    }

    static void SetRequested(int width, int height, bool windowed)
    {
        g_cvDisplay.requested.width = width;
        g_cvDisplay.requested.height = height;
        g_cvDisplay.requested.windowed = windowed ? 1 : 0;
    }

    static std::vector<std::string> History()
    {
        std::vector<std::string> texts;
        for (const cv_log_line_t& line : CVI_GetConsole()->history)
        {
            texts.push_back(line.text != nullptr ? line.text : "");
        }
        return texts;
    }

    // A line holding the text among the lines logged from line index `from` on.
    static bool Logged(const std::string& text, size_t from = 0)
    {
        std::vector<std::string> lines = History();
        for (size_t i = from; i < lines.size(); ++i)
        {
            if (lines[i].find(text) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }

    // Renderer brought up on the test context; fails the test otherwise.
    void Start() { ASSERT_EQ(CVI_InitializeRenderer(), 1); }

    // The renderer started on a screen of the context's size, with what an engine frame sets before the
    // program draws: the default render states (no culling, no depth test), normal blending, the drawing
    // defaults and a mapped batch. emptyStacks also empties the scissor and shader stacks.
    void StartDrawing(bool emptyStacks)
    {
        g_cvDisplay.screen.width = context->width;
        g_cvDisplay.screen.height = context->height;
        Start();
        if (emptyStacks)
        {
            g_cvFrontEnd.scissorTop = -1;
            g_cvFrontEnd.shaderTop = -1;
        }
        const int defaults[5] = {1, 0, 0, 3, 1};
        for (int i = 0; i < 5; ++i)
        {
            CV_Graphics_SetRenderStateValue(i, defaults[i]);
        }
        CV_Graphics_SetBlendMode(1);
        CVI_ResetDrawingDefaults();
        CVI_MapBatchBuffer();
    }

    GLTestContext* context = nullptr;
};
} // namespace cvtest
