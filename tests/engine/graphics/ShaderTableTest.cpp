// The shader table on the headless context: pre-translated code under "shaders/", the fall-back to run-time
// translation, the table's limits, constants, tags and user values, drawn and read back.
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "RendererTestSupport.h"
#include "TempDirTestSupport.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/HighLevelRenderer.h"
#include "cv/ShaderTable.h"

using cvtest::RendererFixture;

namespace
{
std::vector<std::string> s_popups;

// Answers a message box at once with cancel, so a shader that fails to load cannot hold up the
// test run.
int RecordPopup(int, int, const char* text)
{
    // A std::string cannot be built from a null pointer, so null text is recorded as an empty
    // string.
    s_popups.push_back(text != nullptr ? text : "");
    return CV_POPUP_CANCEL;
}

class ShaderTableTest : public RendererFixture
{
  protected:
    // The directories are set before the file systems are initialised, and the search path is
    // added afterwards. A skipped test returns before any of this, and TearDown makes the same
    // check so that it undoes nothing that was not set up.
    void SetUp() override
    {
        RendererFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        root = cvtest::MakeTempDir("cv_shaders");
        // A failed assertion ends SetUp, but TearDown still runs; RemoveTempDir accepts the empty
        // root it then gets.
        ASSERT_FALSE(root.empty());
        CVI_SetBundleDirectory((std::string(CV_TEST_DATA_DIR) + "/shaders/pretranslated").c_str());
        CVI_SetUserBaseDirectory((root + "/user").c_str());
        CVI_InitializeFileSystems();
        CV_File_AddSearchPath("res://", false);
        s_popups.clear();
        CVI_SetMessageBoxHandler(RecordPopup);
        StartDrawing(false);
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            // Drops vertices still waiting in the batch, so none are left to be drawn with a
            // shader once the table is reset.
            g_cvBatch.vertexCount = 0;
            CVI_ResetShaderTable();
            DataManager::GetEngineInstance()->ReleaseAll();
            CV_File_RemoveSearchPath("res://");
            CVI_SetMessageBoxHandler(nullptr);
            CVI_ShutdownFileSystems();
            CVI_SetUserBaseDirectory(nullptr);
            CVI_SetBundleDirectory(nullptr);
            EXPECT_TRUE(cvtest::RemoveTempDir(root));
        }
        // The base class goes last, because the shader and bitmap clean-up above belongs to the
        // renderer it set up.
        RendererFixture::TearDown();
    }

    // The colour of a full-screen rectangle drawn with the current shader (R, G, B, A as read back).
    uint32_t DrawnColor(float r, float g, float b)
    {
        // Starts from black, so a rectangle that was not drawn reads back as black and not as an
        // earlier colour.
        CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
        const float rgba[4] = {r, g, b, 1.0f};
        CV_Graphics_SetColorRGBA(rgba);
        const float x = 0.0f, y = 0.0f, w = (float)context->width, h = (float)context->height;
        CV_Graphics_DrawRect(&x, &y, &w, &h);
        // Rectangles are gathered in a batch; without the flush the pixel would be read before the
        // rectangle reached the context.
        CV_Graphics_FlushBatch();
        return context->ReadPixel(10, 10);
    }

    // Joins the whole log history, not just the popup lines, for use as the message of a failed
    // assertion.
    static std::string PopupLines()
    {
        std::string lines;
        for (const std::string& line : History())
        {
            lines += line + "\n";
        }
        return lines;
    }

    std::string root;
};

TEST_F(ShaderTableTest, PretranslatedCodeIsReadOnceAndDrawn)
{
    cv_shader_t* shader = CV_Graphics_GetShader("shaders/tint.xml");
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(CV_Graphics_IsShaderReady(shader));
    // The second request must find the existing record by name: same pointer, and the count below
    // stays at one.
    EXPECT_EQ(CV_Graphics_GetShader("shaders/tint.xml"), shader);
    EXPECT_EQ(CVI_GetShaderCount(), 1);
    EXPECT_FALSE(Logged("[POPUP]"));
    EXPECT_EQ(shader->resource_kind, 4);
    EXPECT_EQ(shader->vertex_input_count, 3);
    // Seven is binary 111, one bit for each of the three vertex inputs.
    EXPECT_EQ(shader->vertex_input_mask, 7);
    EXPECT_EQ(shader->vertex_inputs[2].offset, 16);
    EXPECT_EQ(shader->vertex_inputs[1].elementType, 2);
    EXPECT_EQ(CV_Graphics_GetShaderTextureIndex(shader, "diffuse"), 0);
    EXPECT_EQ(CV_Graphics_GetShaderTextureIndex(shader, "normal"), -1);
    // Blue is drawn next and green expected, so the result also tells which code ran: source
    // translated at run time would let the blue through.
    CV_Graphics_SetShader(shader);
    // The pre-translated pixel code paints green whatever the colour.
    EXPECT_EQ(DrawnColor(0.0f, 0.0f, 1.0f), 0x00FF00FFu);
}

TEST_F(ShaderTableTest, AMissingStageFileFallsBackToRunTimeTranslation)
{
    cv_shader_t* shader = CV_Graphics_GetShader("shaders/runtime.xml");
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(CV_Graphics_IsShaderReady(shader)) << PopupLines();
    // Constants are set by index, so the name is looked up first, and the test stops here if it is
    // not found.
    const int tint = CV_Graphics_GetShaderPixelConstantIndex(shader, "tint");
    ASSERT_EQ(tint, 0);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // White leaves the product unchanged, so the blue rectangle must come back as blue,
    // 0x0000FFFF.
    CV_Graphics_SetShaderPixelConstant(shader, tint, 0, white);
    CV_Graphics_SetShader(shader);
    // The translated source multiplies texture, colour and tint.
    EXPECT_EQ(DrawnColor(0.0f, 0.0f, 1.0f), 0x0000FFFFu);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // The shader is already current and is not set again: the new constant must reach the next
    // draw by itself. Magenta times red leaves red, 0xFF0000FF.
    CV_Graphics_SetShaderPixelConstant(shader, tint, 0, red);
    EXPECT_EQ(DrawnColor(1.0f, 0.0f, 1.0f), 0xFF0000FFu);
}

TEST_F(ShaderTableTest, ConstantsTagsAndUserValues)
{
    cv_shader_t* shader = CV_Graphics_GetShader("shaders/tint.xml");
    ASSERT_TRUE(CV_Graphics_IsShaderReady(shader));
    EXPECT_EQ(CV_Graphics_GetShaderVertexConstantIndex(shader, "transform"), 0);
    EXPECT_EQ(CV_Graphics_GetShaderVertexConstantIndex(shader, nullptr), -1);
    // "tint" is a pixel constant, so this lookup, which is neither the vertex nor the pixel one,
    // does not find it.
    EXPECT_EQ(CV_Graphics_GetShaderConstantIndex(shader, "tint"), -1);
    // The shader has one pixel constant, so -1 and 1 are the nearest indices on either side of the
    // valid one.
    EXPECT_EQ(CV_Graphics_GetShaderPixelConstant(shader, -1), nullptr);
    EXPECT_EQ(CV_Graphics_GetShaderPixelConstant(shader, 1), nullptr);
    // The pointer leads to the live values, not a copy: the write of 0.5 further down is read back
    // through it.
    float* tint = static_cast<float*>(CV_Graphics_GetShaderPixelConstant(shader, 0));
    ASSERT_NE(tint, nullptr);

    // The flag is set by hand so that the two writes below show which of them clears it.
    shader->flags |= CV_SHADER_FLAG_CONSTANTS_CLEAN;
    const float same[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The constant still holds its initial zeros, so writing zeros changes nothing and the flag
    // must stay set.
    CV_Graphics_SetShaderPixelConstant(shader, 0, 0, same);
    EXPECT_NE(shader->flags & CV_SHADER_FLAG_CONSTANTS_CLEAN, 0);
    const float half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    // A different value clears the flag, which marks the constants as changed.
    CV_Graphics_SetShaderPixelConstant(shader, 0, 0, half);
    EXPECT_EQ(shader->flags & CV_SHADER_FLAG_CONSTANTS_CLEAN, 0);
    EXPECT_FLOAT_EQ(tint[0], 0.5f);

    EXPECT_STREQ(CV_Graphics_GetShaderTags(shader), "water, transparent");
    const struct
    {
        // A tag must match as a whole: "trans" is the start of "transparent" and still fails.
        // Empty and null tags match nothing.
        const char* tag;
        bool found;
    } tags[] = {{"water", true}, {"transparent", true}, {"trans", false}, {"", false}, {nullptr, false}};
    for (const auto& c : tags)
    {
        EXPECT_EQ(CV_Graphics_ShaderHasTag(shader, c.tag), c.found) << (c.tag != nullptr ? c.tag : "null");
    }
    EXPECT_STREQ(CV_Graphics_GetShaderUserValue(shader, "priority"), "7");
    // An unknown key gives null, not an empty string.
    EXPECT_EQ(CV_Graphics_GetShaderUserValue(shader, "material_tag"), nullptr);
}

TEST_F(ShaderTableTest, AFailedShaderIsKeptButNeverMadeCurrent)
{
    cv_shader_t* good = CV_Graphics_GetShader("shaders/tint.xml");
    CV_Graphics_SetShader(good);
    // A failed load still returns a record, so callers have to ask IsShaderReady and cannot rely
    // on a null check.
    cv_shader_t* missing = CV_Graphics_GetShader("shaders/missing.xml");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(CV_Graphics_IsShaderReady(missing));
    EXPECT_TRUE(Logged("[POPUP] Failed to translate shader 'shaders/missing.xml':"));
    // Setting a shader that is not ready leaves the current one in place, while null selects the
    // default program.
    CV_Graphics_SetShader(missing);
    EXPECT_EQ(g_cvRenderState.shader, good);
    CV_Graphics_SetShader(nullptr);
    EXPECT_EQ(g_cvRenderState.shader, g_cvRenderState.defaultProgram);
    // Asked again, the failed record is returned as it is, without another load.
    const size_t before = History().size();
    EXPECT_EQ(CV_Graphics_GetShader("shaders/missing.xml"), missing);
    EXPECT_FALSE(Logged("[POPUP]", before));
}

TEST_F(ShaderTableTest, TheTableHoldsOneHundredAndTwentyEightShaders)
{
    // Placeholder names take slots without loading anything.
    for (int i = 0; i < kCVShaderTableSize; ++i)
    {
        std::string name = "!placeholder" + std::to_string(i);
        ASSERT_NE(CV_Graphics_GetShader(name.c_str()), nullptr) << i;
    }
    // The loop used slots 0 to kCVShaderTableSize - 1, so one more new name finds no free slot and
    // yields null.
    EXPECT_EQ(CV_Graphics_GetShader("!one-too-many"), nullptr);
    EXPECT_TRUE(Logged("Failed to load shader '!one-too-many': Corvid is out of free shaders."));
    // A full table still answers for names it already holds, and the handle equals the slot, here
    // 5.
    EXPECT_EQ(CV_Graphics_GetShader("!placeholder5")->handle, 5);
}

TEST_F(ShaderTableTest, RefreshReloadsAndRestartRebuildsPrograms)
{
    cv_shader_t* shader = CV_Graphics_GetShader("shaders/tint.xml");
    ASSERT_TRUE(CV_Graphics_IsShaderReady(shader));
    // A refresh works on the same record: the pointer stays valid, and its constant list is filled
    // again.
    EXPECT_TRUE(CV_Graphics_RefreshShader(shader));
    EXPECT_TRUE(CV_Graphics_IsShaderReady(shader));
    EXPECT_EQ(CV_Graphics_GetShaderPixelConstantIndex(shader, "tint"), 0);
    // Releasing drops the programs but keeps the records, so the reload can build them again
    // behind the same pointer.
    CVI_ReleaseShaderPrograms();
    EXPECT_FALSE(CV_Graphics_IsShaderReady(shader));
    CVI_ReloadShaders();
    EXPECT_TRUE(CV_Graphics_IsShaderReady(shader));
    CV_Graphics_SetShader(shader);
    EXPECT_EQ(DrawnColor(1.0f, 1.0f, 1.0f), 0x00FF00FFu);
}
} // namespace

namespace
{
TEST_F(ShaderTableTest, AShaderLoadedOnAnotherThreadIsBuiltByTheFrame)
{
    cv_shader_t* shader = nullptr;
    // Off the main thread the call does everything but build the program, which goes into a queue.
    std::thread worker([&shader] { shader = CV_Graphics_GetShader("shaders/tint.xml"); });
    // The join must come before shader is read, since the worker writes it without a lock.
    worker.join();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->flags & CV_SHADER_FLAG_READY, 0);
    EXPECT_EQ(CVI_GetQueuedShaderLoadCount(), 1);
    // The lists are filled at once; only the program waits for the main thread.
    EXPECT_EQ(CV_Graphics_GetShaderPixelConstantIndex(shader, "tint"), 0);
    // Called on the test's own thread, this builds the queued program and empties the queue.
    CVI_ProcessQueuedShaderLoads();
    EXPECT_EQ(CVI_GetQueuedShaderLoadCount(), 0);
    EXPECT_TRUE(CV_Graphics_IsShaderReady(shader));
    bool readyOnWorker = false;
    // Once the program is built, asking from another thread must also report it as ready.
    std::thread asker([&] { readyOnWorker = CV_Graphics_IsShaderReady(shader); });
    asker.join();
    EXPECT_TRUE(readyOnWorker);
}
} // namespace
