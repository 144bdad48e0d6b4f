// Textures, programs, pending-state application and draws on the headless llvmpipe context, read back from
// the engine framebuffer; redundant GL calls counted through the entry-point table.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "../GLCallCounter.h"
#include "../RendererTestSupport.h"
#include "cv/Bitmap.h"
#include "cv/GeometryBuffers.h"
#include "cv/BlendMode.h"
#include "cv/Memory.h"
#include "cv/RenderState.h"
#include "cv/Shader.h"

using cvtest::GLCallCounter;
using cvtest::RendererFixture;

namespace
{
// Laid out as vertex format 7, which Draw asks for: position at byte 0, colour at 12, texture
// coordinates at 16.
struct Vertex
{
    float x, y, z;
    uint32_t color; // 0xAARRGGBB
    float u, v;
};
static_assert(sizeof(Vertex) == 24);

// Alpha comes first here, while Pixel returns red first and alpha last: opaque red is 0xFFFF0000
// going in and 0xFF0000FF read back.
const uint32_t kRed = 0xFFFF0000u; // as the front end packs it
const uint32_t kWhite = 0xFFFFFFFFu;

// Tests write fields of g_cvRenderState directly, clear the clean flag of the group they touched
// and call CVI_ApplyPendingRenderState to bring the change to GL. A write without its flag cleared
// may stay unseen.
class RenderStateTest : public RendererFixture
{
  protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the code
        // below would still run.
        if (IsSkipped())
        {
            return;
        }
        g_cvDisplay.screen.width = context->width;
        g_cvDisplay.screen.height = context->height;
        // Runs before Start, so that a setting such as the GL version is in place when the
        // renderer is made.
        Configure();
        Start();
        EXPECT_EQ(g_cvGL.GetError(), (GLenum)GL_NO_ERROR);
        // What the engine frame sets before the program draws: colour and depth writes, normal blending.
        g_cvRenderState.renderStates[0] = 1;
        g_cvRenderState.renderStates[4] = 1;
        g_cvRenderState.renderStates[3] = 3;
        memset(g_cvRenderState.renderStateClean, 0, sizeof(g_cvRenderState.renderStateClean));
        g_cvRenderState.blendMode = CV_BLEND_MODE_NORMAL;
        g_cvRenderState.blendClean = 0;
    }

    // Settings a variant of the fixture makes before the renderer starts.
    virtual void Configure() {}

    // Googletest calls this for skipped tests too; the bitmap list is then empty. The order
    // matters: the counting entry points go first, then the textures are deleted, and the base
    // class tears down its part last.
    void TearDown() override
    {
        counter.Restore();
        for (auto& bitmap : bitmaps)
        {
            GLRenderer::DeleteTexture(bitmap->texture);
        }
        bitmaps.clear();
        RendererFixture::TearDown();
    }

    // Only describes a picture: the texture stays null until GLRenderer::CreateTexture succeeds.
    // The returned pointer stays good when the vector grows, since the vector holds unique_ptrs
    // and the bitmaps themselves do not move.
    cv_bitmap_t* MakeBitmap(int width, int height, int mipLevels = 1, int type = CV_TEXTURE_TYPE_2D)
    {
        bitmaps.push_back(std::make_unique<cv_bitmap_t>());
        cv_bitmap_t* bitmap = bitmaps.back().get();
        memset(bitmap, 0, sizeof(*bitmap));
        bitmap->width = width;
        bitmap->height = height;
        bitmap->depth = 1;
        bitmap->format = CV_TEXTURE_FORMAT_RGBA8;
        bitmap->type = type;
        bitmap->mip_levels = (uint16_t)mipLevels;
        return bitmap;
    }

    cv_bitmap_t* MakeTarget(int size)
    {
        cv_bitmap_t* bitmap = MakeBitmap(size, size);
        EXPECT_TRUE(GLRenderer::CreateTexture(bitmap));
        return bitmap;
    }

    // An all-null set stands for the screen. The second argument is the set being left, and this
    // helper passes the screen even when a target is already pending.
    void PushTarget(cv_bitmap_t* color)
    {
        cv_render_target_t set = {};
        set.color[0] = color;
        cv_render_target_t screen = {};
        CVI_SetPendingRenderTargets(&set, &screen);
    }

    // Two-triangle quad or one triangle of 2D vertices through a game vertex buffer.
    void Draw(const Vertex* vertices, int vertexCount, const uint16_t* indices, int indexCount)
    {
        // Both buffers live on the stack with CPU data and no GPU buffer; flags = 1 marks that
        // data as waiting, and the draw makes the GPU buffers from it. The data comes from the
        // engine's allocator and is not freed here, as the draw takes it over.
        cv_vertex_buffer_t vb = {};
        vb.count = vertexCount;
        vb.usage = 1;
        vb.format = 7;
        vb.data = static_cast<uint8_t*>(CV_Core_Allocate(sizeof(Vertex) * vertexCount));
        memcpy(vb.data, vertices, sizeof(Vertex) * vertexCount);
        vb.flags = 1;
        cv_index_buffer_t ib = {};
        ib.count = indexCount;
        ib.usage = 1;
        ib.data = static_cast<uint8_t*>(CV_Core_Allocate(2 * indexCount));
        memcpy(ib.data, indices, 2 * indexCount);
        ib.flags = 1;
        CVI_ApplyPendingRenderState();
        CVI_DrawIndexedTriangles(&vb, &ib, indexCount / 3);
        GLRenderer::DestroyVertexBuffer(vb.gpu);
        GLRenderer::DestroyIndexBuffer(ib.gpu);
        // The GPU buffers were destroyed directly, so their bytes are taken off the engine's count
        // by hand: one triangle is 3 * 24 + 3 * 2 = 78.
        CVI_AddGPUBufferBytes(-(int64_t)sizeof(Vertex) * vertexCount - 2 * indexCount);
    }

    void ClearTo(float r, float g, float b)
    {
        // Applied first, because glClear works on the bound framebuffer and a pushed target is not
        // bound until then. The clear is also subject to the scissor and the colour mask that this
        // applies.
        CVI_ApplyPendingRenderState();
        CVI_SetClearColor(r, g, b, 1.0f);
        g_cvGL.Clear(GL_COLOR_BUFFER_BIT);
    }

    // A red triangle over the top-left half of a size x size target, at the projection distance (where depth
    // lands on pixels); the colour goes red-first to GL.
    void DrawRedTriangle(float size)
    {
        const float z = g_cvRenderState.projectionDistance;
        const Vertex triangle[3] = {
            {0, 0, z, kRed, 0.5f, 0.5f}, {size, 0, z, kRed, 0.5f, 0.5f}, {0, size, z, kRed, 0.5f, 0.5f}};
        const uint16_t indices[3] = {0, 1, 2};
        Draw(triangle, 3, indices, 3);
    }

    // A pixel of the bound target in engine coordinates (y downward).
    uint32_t Pixel(int x, int y, int height) { return context->ReadPixel(x, height - 1 - y); }

    std::vector<std::unique_ptr<cv_bitmap_t>> bitmaps;
    GLCallCounter counter;
};

TEST_F(RenderStateTest, StartMakesTheBuiltInProgramsAndTheWhiteTexture)
{
    EXPECT_NE(g_cvRenderState.defaultProgram, nullptr);
    EXPECT_NE(g_cvRenderState.distanceFieldProgram, nullptr);
    ASSERT_NE(g_cvRenderState.whiteTexture, nullptr);
    EXPECT_STREQ(g_cvRenderState.whiteTexture->name, "WHITE_TEXTURE");
    EXPECT_STREQ(g_cvRenderState.defaultProgram->name, "internal_default");
    EXPECT_STREQ(g_cvRenderState.distanceFieldProgram->tags, "DISTANCE_FIELD");
    // Tops are indices: 0 is a stack with its base entry, -1 an empty one. A left scissor edge of
    // -1 means no scissor.
    EXPECT_EQ(g_cvRenderState.worldTop, 0);
    EXPECT_EQ(g_cvRenderState.targetTop, 0);
    EXPECT_EQ(g_cvRenderState.projectionTop, -1);
    EXPECT_EQ(g_cvRenderState.scissor[0], -1);
    // No code for a target the table lacks.
    EXPECT_EQ(CVI_CreateDefaultProgram(256, 0), nullptr);
}

TEST_F(RenderStateTest, TextureSizesAndRectangles)
{
    // A mip chain rounds the sides up to powers of two, so 300x200 sits in 512x256 and its
    // rectangle ends at 300 / 512 = 0.5859375 across and 1 - 200 / 256 = 0.21875 down. With one
    // level the texture keeps the picture's size and the full rectangle. The top is 1 because GL
    // rows run bottom-up.
    struct Case
    {
        int width, height, levels;
        int textureWidth, textureHeight;
        float right, bottom;
        bool npot;
    } cases[] = {
        {300, 200, 4, 512, 256, 0.5859375f, 0.21875f, false},
        {300, 200, 1, 300, 200, 1.0f, 0.0f, true},
        {64, 32, 1, 64, 32, 1.0f, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        cv_bitmap_t* bitmap = MakeBitmap(c.width, c.height, c.levels);
        ASSERT_TRUE(GLRenderer::CreateTexture(bitmap));
        EXPECT_EQ(bitmap->texture_width, c.textureWidth);
        EXPECT_EQ(bitmap->texture_height, c.textureHeight);
        EXPECT_FLOAT_EQ(bitmap->uv_left, 0.0f);
        EXPECT_FLOAT_EQ(bitmap->uv_top, 1.0f);
        EXPECT_FLOAT_EQ(bitmap->uv_right, c.right);
        EXPECT_FLOAT_EQ(bitmap->uv_bottom, c.bottom);
        EXPECT_EQ(bitmap->texture->nonPowerOfTwo != 0, c.npot);
        EXPECT_EQ(bitmap->texture->mipmapsReady != 0, c.levels == 1);
    }
    EXPECT_FALSE(GLRenderer::CreateTexture(MakeBitmap(16, 16, 1, CV_TEXTURE_TYPE_3D)));
}

TEST_F(RenderStateTest, WithoutMaxMipLevelEveryTextureHasOneLevel)
{
    // Dropped after start-up to mimic a device that cannot limit the mip chain. The single level
    // also frees the texture from rounding, so the width stays 300 where four levels would give
    // 512.
    CVI_GetRenderer()->capabilities &= ~CV_RENDERER_MAX_MIP_LEVEL;
    cv_bitmap_t* bitmap = MakeBitmap(300, 200, 4);
    ASSERT_TRUE(GLRenderer::CreateTexture(bitmap));
    EXPECT_EQ(bitmap->mip_levels, 1);
    EXPECT_EQ(bitmap->texture_width, 300);
}

TEST_F(RenderStateTest, SamplerStatesAreSetOnceAndNonPowerOfTwoClamps)
{
    cv_bitmap_t* bitmap = MakeBitmap(300, 200);
    ASSERT_TRUE(GLRenderer::CreateTexture(bitmap));
    // ApplySamplerStates compares the wanted state of a unit with the texture bound there, so the
    // texture is bound before the unit is filled in.
    CVI_BindTexture(0, bitmap->texture);
    cv_unit_sampler_t& unit = CVI_GetRenderer()->cache.samplers[0];
    unit = {1, GL_NEAREST, GL_NEAREST, GL_NEAREST_MIPMAP_LINEAR, GL_REPEAT, GL_REPEAT, GL_REPEAT};
    counter.Install();
    GLRenderer::ApplySamplerStates();
    EXPECT_GT(counter.texParameterCalls, 0);
    EXPECT_EQ(bitmap->texture->wrapS, GL_REPEAT);
    counter.Reset();
    GLRenderer::ApplySamplerStates();
    EXPECT_EQ(counter.Calls(), 0);

    // A device without NPOT addressing keeps such a texture clamped.
    CVI_GetRenderer()->capabilities &= ~CV_RENDERER_NPOT_ADDRESSING;
    // The unit asks for mirroring across and still for repeating down; both come out clamped, and
    // the texture records what was really set.
    unit.wrapS = GL_MIRRORED_REPEAT;
    GLRenderer::ApplySamplerStates();
    EXPECT_EQ(bitmap->texture->wrapS, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(bitmap->texture->wrapT, GL_CLAMP_TO_EDGE);
}

TEST_F(RenderStateTest, TriangleIntoTheEngineFramebufferReadsBack)
{
    cv_bitmap_t* target = MakeTarget(16);
    PushTarget(target);
    ClearTo(0.0f, 0.0f, 1.0f);
    DrawRedTriangle(16);
    EXPECT_EQ(CVI_GetRenderer()->cache.framebuffer, CVI_GetRenderer()->engineFramebuffer);
    EXPECT_EQ(g_cvGL.GetError(), (GLenum)GL_NO_ERROR);
    // The long edge runs where x + y = 16: 2 + 2 lies inside it, 13 + 13 beyond.
    EXPECT_EQ(Pixel(2, 2, 16), 0xFF0000FFu);   // inside: red
    EXPECT_EQ(Pixel(13, 13, 16), 0x0000FFFFu); // outside: the blue clear
}

// Thin drawing (the test aid of whole-program runs) hands GL a 1x1 viewport while the cache keeps the one asked
// for; the texture read-back refuses the thin picture, and switching back draws in full at once.
TEST_F(RenderStateTest, ThinDrawingRastersAlmostNothingAndRefusesTheReadBack)
{
    cv_bitmap_t* target = MakeTarget(16);
    PushTarget(target);
    CVI_SetThinDrawing(1);
    EXPECT_EQ(CVI_IsThinDrawing(), 1);
    ClearTo(0.0f, 0.0f, 1.0f);
    DrawRedTriangle(16);
    const cv_gl_state_cache_t& cache = CVI_GetRenderer()->cache;
    EXPECT_EQ(cache.viewport[2], 16);
    EXPECT_EQ(cache.viewport[3], 16);
    GLint handed[4] = {};
    g_cvGL.GetIntegerv(GL_VIEWPORT, handed);
    EXPECT_EQ(handed[2], 1);
    EXPECT_EQ(handed[3], 1);
    // glClear is not bound by the viewport, so the blue covers the target although the triangle is
    // held to one pixel.
    EXPECT_EQ(Pixel(2, 2, 16), 0x0000FFFFu); // the triangle was not rasterised there
    const size_t lines = History().size();
    std::vector<uint8_t> pixels(16 * 16 * 4, 0x55);
    EXPECT_FALSE(GLRenderer::ReadTexturePixels(target->texture, 16, 16, 16, pixels.data()));
    EXPECT_TRUE(Logged("Texture pixels cannot be read back while thin drawing is on.", lines));

    // Switched off, the same viewport asked again reaches GL in full.
    CVI_SetThinDrawing(0);
    ClearTo(0.0f, 0.0f, 1.0f);
    DrawRedTriangle(16);
    g_cvGL.GetIntegerv(GL_VIEWPORT, handed);
    EXPECT_EQ(handed[2], 16);
    EXPECT_EQ(handed[3], 16);
    EXPECT_EQ(Pixel(2, 2, 16), 0xFF0000FFu);
    ASSERT_TRUE(GLRenderer::ReadTexturePixels(target->texture, 16, 16, 16, pixels.data()));
    EXPECT_EQ(pixels[0], 0xFF); // the top-left texel, red
    EXPECT_EQ(pixels[2], 0x00);
}

TEST_F(RenderStateTest, WorldTransformReachesTheProgramOnceItChanges)
{
    cv_bitmap_t* target = MakeTarget(16);
    PushTarget(target);
    ClearTo(0.0f, 0.0f, 0.0f);
    // Starts as the identity; row 0 and row 1 of column 3 hold the shift in x and y.
    Matrix4 moved;
    moved.At(0, 3) = 8.0f;
    moved.At(1, 3) = 8.0f;
    g_cvRenderState.world[1] = g_cvRenderState.world[0] * moved;
    g_cvRenderState.worldTop = 1;
    // The world matrix was written directly, so the cached world-view product has to be marked
    // stale or the old one would be used.
    g_cvRenderState.worldViewValid = 0;
    counter.Install();
    DrawRedTriangle(8);
    EXPECT_EQ(counter.uniformCalls, 1);
    // The 8-pixel triangle now starts at (8, 8), so (9, 9) is its point (1, 1), while (2, 2) keeps
    // the black clear.
    EXPECT_EQ(Pixel(9, 9, 16), 0xFF0000FFu);
    EXPECT_EQ(Pixel(2, 2, 16), 0x000000FFu);
    cv_shader_t* shader = g_cvRenderState.defaultProgram;
    EXPECT_NE(shader->flags & CV_SHADER_FLAG_CONSTANTS_CLEAN, 0);
    // Compared byte for byte, so the product must be grouped as the renderer groups it;
    // (projection * view) * world could differ in the last bits.
    Matrix4 expected = CVI_GetCurrentProjection() * (g_cvRenderState.view[0] * g_cvRenderState.world[1]);
    EXPECT_EQ(memcmp(shader->vertex_constants.entries[0].value, expected.m, sizeof(expected.m)), 0);

    // The same transforms again: nothing to upload.
    counter.Reset();
    DrawRedTriangle(8);
    EXPECT_EQ(counter.uniformCalls, 0);
    EXPECT_EQ(counter.drawCount, 1);
}

TEST_F(RenderStateTest, MipmapsOfATargetAreRegeneratedBeforeSampling)
{
    cv_bitmap_t* target = MakeBitmap(16, 16, 2);
    ASSERT_TRUE(GLRenderer::CreateTexture(target));
    GL::Texture* texture = target->texture;
    EXPECT_EQ(texture->mipmapsReady, 0);
    // Set by hand so that the 0 below can only come from binding the texture as a target.
    texture->mipmapsReady = 1;
    PushTarget(target);
    CVI_ApplyPendingRenderState();
    EXPECT_EQ(texture->mipmapsReady, 0);
    cv_render_target_t screen = {};
    cv_render_target_t set = g_cvRenderState.pendingTargets;
    // The target is left first: a texture must not be drawn into and sampled at once. Only then is
    // it put on a unit, and applying the state brings its mipmaps up to date.
    CVI_SetPendingRenderTargets(&screen, &set);
    g_cvRenderState.units[1].texture = texture;
    g_cvRenderState.units[1].bitmap = target;
    g_cvRenderState.texturesClean = 0;
    CVI_ApplyPendingRenderState();
    EXPECT_EQ(texture->mipmapsReady, 1);
    EXPECT_EQ(g_cvGL.GetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(RenderStateTest, UploadedTextureIsSampledPointForPoint)
{
    cv_bitmap_t* target = MakeTarget(16);
    cv_bitmap_t* picture = MakeBitmap(2, 2);
    ASSERT_TRUE(GLRenderer::CreateTexture(picture));
    // GL rows run bottom-up: the first row is the bottom one.
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // Memory order is red, green, then blue, white, so blue and white are the top row of the
    // picture.
    GLRenderer::UploadTexture(picture->texture, GL_RGBA8, 2, 2, 1, GL_UNSIGNED_BYTE, pixels, true);
    PushTarget(target);
    ClearTo(0.0f, 0.0f, 0.0f);
    g_cvRenderState.units[0].texture = picture->texture;
    g_cvRenderState.units[0].bitmap = picture;
    g_cvRenderState.texturesClean = 0;
    // 1 arrives in GL as GL_NEAREST, as the last check shows for magnification. Filtering linearly
    // would blend the four texels, and the exact colours below would fail.
    for (int k = 0; k < 3; ++k)
    {
        g_cvRenderState.filter[0][k] = 1;
    }
    g_cvRenderState.filtersClean = 0;
    const float z = g_cvRenderState.projectionDistance;
    // v is 1 along the top edge because the last uploaded row is the top one. Pixel (3, 3) has its
    // centre at u = 0.22 and v = 0.78, in the blue texel.
    const Vertex quad[4] = {{0, 0, z, kWhite, 0, 1},
                            {16, 0, z, kWhite, 1, 1},
                            {0, 16, z, kWhite, 0, 0},
                            {16, 16, z, kWhite, 1, 0}};
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    Draw(quad, 4, indices, 6);
    EXPECT_EQ(Pixel(3, 3, 16), 0x0000FFFFu);   // top left: blue
    EXPECT_EQ(Pixel(12, 3, 16), 0xFFFFFFFFu);  // top right: white
    EXPECT_EQ(Pixel(3, 12, 16), 0xFF0000FFu);  // bottom left: red
    EXPECT_EQ(Pixel(12, 12, 16), 0x00FF00FFu); // bottom right: green
    EXPECT_EQ(picture->texture->magFilter, GL_NEAREST);
}

TEST_F(RenderStateTest, ApplyingUnchangedStateMakesNoGLCalls)
{
    cv_bitmap_t* target = MakeTarget(16);
    PushTarget(target);
    g_cvRenderState.blendMode = CV_BLEND_MODE_ADDITIVE;
    g_cvRenderState.blendClean = 0;
    g_cvRenderState.renderStates[1] = 2;
    g_cvRenderState.renderStates[2] = 1;
    memset(g_cvRenderState.renderStateClean, 0, sizeof(g_cvRenderState.renderStateClean));
    g_cvRenderState.scissor[0] = 2;
    g_cvRenderState.scissor[1] = 2;
    g_cvRenderState.scissor[2] = 10;
    g_cvRenderState.scissor[3] = 10;
    g_cvRenderState.scissorClean = 0;
    counter.Install();
    CVI_ApplyPendingRenderState();
    EXPECT_GT(counter.Calls(), 0);

    // Every group marked unclean again, with the same values.
    counter.Reset();
    // Clean flags are only the first filter. With these dropped, each group is walked again and
    // the comparison with the cached GL state has to keep the calls out.
    g_cvRenderState.blendClean = 0;
    g_cvRenderState.shaderClean = 0;
    g_cvRenderState.texturesClean = 0;
    g_cvRenderState.addressClean = 0;
    g_cvRenderState.filtersClean = 0;
    g_cvRenderState.scissorClean = 0;
    memset(g_cvRenderState.renderStateClean, 0, sizeof(g_cvRenderState.renderStateClean));
    CVI_ApplyPendingRenderState();
    EXPECT_EQ(counter.Calls(), 0);

    // Pushing the same set again is no change at all.
    PushTarget(target);
    EXPECT_EQ(CVI_SetPendingRenderTargets(&g_cvRenderState.pendingTargets, &g_cvRenderState.pendingTargets),
              0);
    CVI_ApplyPendingRenderState();
    EXPECT_EQ(counter.Calls(), 0);
}

TEST_F(RenderStateTest, BlendModesSwitchBlendingAndFactors)
{
    GLint value = 0;
    g_cvRenderState.blendMode = CV_BLEND_MODE_REPLACE;
    g_cvRenderState.blendClean = 0;
    CVI_ApplyPendingRenderState();
    EXPECT_EQ(CVI_GetRenderer()->cache.blendEnabled, 0);
    g_cvRenderState.blendMode = CV_BLEND_MODE_NORMAL;
    g_cvRenderState.blendClean = 0;
    CVI_ApplyPendingRenderState();
    EXPECT_EQ(CVI_GetRenderer()->cache.blendEnabled, 1);
    // Colour and alpha have factors of their own: alpha adds the destination in full (GL_ONE). The
    // values are read from GL itself, not from the cache.
    struct Check
    {
        GLenum name;
        GLint expected;
    } checks[] = {{GL_BLEND_SRC_RGB, GL_SRC_ALPHA},
                  {GL_BLEND_DST_RGB, GL_ONE_MINUS_SRC_ALPHA},
                  {GL_BLEND_SRC_ALPHA, GL_SRC_ALPHA},
                  {GL_BLEND_DST_ALPHA, GL_ONE},
                  {GL_BLEND_EQUATION_RGB, GL_FUNC_ADD}};
    for (const Check& check : checks)
    {
        g_cvGL.GetIntegerv(check.name, &value);
        EXPECT_EQ(value, check.expected) << std::hex << check.name;
    }
    g_cvRenderState.blendMode = CV_BLEND_MODE_SUBTRACTIVE;
    g_cvRenderState.blendClean = 0;
    CVI_ApplyPendingRenderState();
    g_cvGL.GetIntegerv(GL_BLEND_EQUATION_RGB, &value);
    EXPECT_EQ(value, GL_FUNC_REVERSE_SUBTRACT);
}

TEST_F(RenderStateTest, RenderStatesReachGL)
{
    g_cvRenderState.renderStates[2] = 1;
    g_cvRenderState.renderStates[3] = 0;
    g_cvRenderState.renderStates[1] = 1;
    g_cvRenderState.renderStates[0] = 0;
    memset(g_cvRenderState.renderStateClean, 0, sizeof(g_cvRenderState.renderStateClean));
    CVI_ApplyPendingRenderState();
    // The values read back below differ from GL's defaults (GL_LESS, GL_BACK, writes on, GL_CCW),
    // so finding them shows that the renderer sent them.
    GLint value = 0;
    g_cvGL.GetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_NEVER);
    g_cvGL.GetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_FRONT);
    GLint mask[4] = {1, 1, 1, 1};
    g_cvGL.GetIntegerv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0], 0);
    g_cvGL.GetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CW);
}

TEST_F(RenderStateTest, TargetBoundOnAUnitIsUnboundWhenPushed)
{
    cv_bitmap_t* target = MakeTarget(16);
    g_cvRenderState.units[2].texture = target->texture;
    g_cvRenderState.units[2].bitmap = target;
    // Both flags are raised by hand, so the zeros below come from the push. Sampling a texture
    // while drawing into it is undefined in GL, hence the unit is emptied.
    g_cvRenderState.texturesClean = 1;
    g_cvRenderState.applied = 1;
    PushTarget(target);
    EXPECT_EQ(g_cvRenderState.units[2].texture, nullptr);
    EXPECT_EQ(g_cvRenderState.texturesClean, 0);
    EXPECT_EQ(g_cvRenderState.applied, 0);
}

TEST_F(RenderStateTest, DeletedTextureLeavesNoUnitNamingIt)
{
    cv_bitmap_t* bitmap = MakeBitmap(8, 8);
    ASSERT_TRUE(GLRenderer::CreateTexture(bitmap));
    g_cvRenderState.units[3].texture = bitmap->texture;
    g_cvRenderState.units[3].bitmap = bitmap;
    g_cvRenderState.texturesClean = 0;
    // Brings the texture into the renderer's cache as well, so that deleting has two places to
    // clear: the pending unit and the cached binding.
    CVI_ApplyPendingRenderState();
    EXPECT_EQ(CVI_GetRenderer()->cache.boundTextures[3], bitmap->texture);
    GLRenderer::DeleteTexture(bitmap->texture);
    // TearDown deletes the texture of each bitmap; null keeps it from deleting this one twice.
    bitmap->texture = nullptr;
    EXPECT_EQ(g_cvRenderState.units[3].texture, nullptr);
    EXPECT_EQ(CVI_GetRenderer()->cache.boundTextures[3], nullptr);
    CVI_ApplyPendingRenderState();
}

TEST_F(RenderStateTest, TargetWithoutTextureDrawsToTheScreen)
{
    cv_bitmap_t* target = MakeBitmap(16, 16);
    PushTarget(target);
    EXPECT_EQ(g_cvRenderState.pendingTargets.color[0], nullptr);
    CVI_ApplyPendingRenderState();
    EXPECT_EQ(CVI_GetRenderer()->cache.framebuffer, context->GetDefaultFramebuffer());
}

TEST_F(RenderStateTest, PushAndPopWithoutDrawingKeepsTheBinding)
{
    cv_bitmap_t* target = MakeTarget(16);
    CVI_ApplyPendingRenderState();
    cv_render_target_t screen = {};
    cv_render_target_t set = {};
    set.color[0] = target;
    g_cvDisplay.overlay_zoom = 2.0f;
    EXPECT_EQ(CVI_SetPendingRenderTargets(&set, &screen), 1);
    EXPECT_EQ(g_cvRenderState.targetsClean, 0);
    // Drawing into a target ignores the overlay zoom.
    EXPECT_FLOAT_EQ(g_cvDisplay.overlay_zoom, 1.0f);
    EXPECT_EQ(CVI_SetPendingRenderTargets(&screen, &set), 1);
    // The pending set equals the bound one again, so the flag goes back to clean and the coming
    // apply leaves the framebuffer alone.
    EXPECT_EQ(g_cvRenderState.targetsClean, 1);
    EXPECT_FLOAT_EQ(g_cvDisplay.overlay_zoom, 2.0f);
    // The offset keeps the zoom centred on the 64-pixel screen: 64 * (1 - 2) / 2 = -32.
    EXPECT_EQ(g_cvDisplay.zoom_offset_x, -32);
    counter.Install();
    CVI_ApplyPendingRenderState();
    EXPECT_EQ(counter.Calls(), 0);
    g_cvDisplay.overlay_zoom = 1.0f;
}

TEST_F(RenderStateTest, ScissorBoxesOnTheScreen)
{
    // GL boxes start at the bottom left: top 2 and bottom 10 on the 64-high screen give y = 64 -
    // 10 = 54 and a height of 8. Edges outside the screen are cut, so -4 becomes 0. With autoscale
    // the edges are doubled first and x gains the offset: 4 + 2 * 2 = 8, y = 64 - 20 = 44.
    struct Case
    {
        int left, top, right, bottom;
        bool autoscale;
        float zoom;
        // At zoom 0.5 an edge is halved and moved by 16: left 16 + 1 = 17, bottom 16 + 5 = 21, so
        // y = 64 - 21 = 43. A scissor of the whole screen is left unzoomed.
        int box[4];
    } cases[] = {
        {2, 2, 10, 10, false, 1.0f, {2, 54, 8, 8}},   {-4, 0, 10, 10, false, 1.0f, {0, 54, 10, 10}},
        {0, 0, 100, 64, false, 1.0f, {0, 0, 64, 64}}, {2, 2, 10, 10, true, 1.0f, {8, 44, 16, 16}},
        {2, 2, 10, 10, false, 0.5f, {17, 43, 4, 4}},  {0, 0, 64, 64, false, 0.5f, {0, 0, 64, 64}},
    };
    for (const Case& c : cases)
    {
        g_cvState.autoscale = c.autoscale ? 1 : 0;
        g_cvDisplay.scale_x = g_cvDisplay.scale_y = 2.0f;
        g_cvDisplay.offset_x = 4.0f;
        g_cvDisplay.offset_y = 0.0f;
        g_cvDisplay.overlay_zoom = c.zoom;
        g_cvDisplay.zoom_offset_x = g_cvDisplay.zoom_offset_y = 16;
        g_cvRenderState.scissor[0] = c.left;
        g_cvRenderState.scissor[1] = c.top;
        g_cvRenderState.scissor[2] = c.right;
        g_cvRenderState.scissor[3] = c.bottom;
        g_cvRenderState.scissorClean = 0;
        CVI_ApplyPendingRenderState();
        GLint box[4] = {-1, -1, -1, -1};
        g_cvGL.GetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ(std::vector<int>(box, box + 4), std::vector<int>(c.box, c.box + 4))
            << c.left << " " << c.zoom;
    }
    g_cvState.autoscale = 0;
    g_cvDisplay.overlay_zoom = 1.0f;
    // -1 switches the scissor off, unlike the -4 in the table, which is merely cut to the screen.
    g_cvRenderState.scissor[0] = -1;
    g_cvRenderState.scissorClean = 0;
    CVI_ApplyPendingRenderState();
    EXPECT_EQ(CVI_GetRenderer()->cache.scissorEnabled, 0);
}

TEST_F(RenderStateTest, EmptyScissorClipsEverything)
{
    // Left equals right, so the box is empty although it is 15 high. The scissor stays on with a
    // 0x0 box; switched off, it would let everything through.
    g_cvRenderState.scissor[0] = 5;
    g_cvRenderState.scissor[1] = 5;
    g_cvRenderState.scissor[2] = 5;
    g_cvRenderState.scissor[3] = 20;
    g_cvRenderState.scissorClean = 0;
    ClearTo(0.0f, 1.0f, 0.0f);
    GLint box[4] = {-1, -1, -1, -1};
    g_cvGL.GetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[2], 0);
    EXPECT_EQ(box[3], 0);
    EXPECT_EQ(CVI_GetRenderer()->cache.scissorEnabled, 1);
}

TEST_F(RenderStateTest, FlushDrawsQuadsAndLinesAndWalksTheRing)
{
    CVI_ApplyPendingRenderState();
    counter.Install();
    CVI_MapBatchBuffer();
    // Primitive 1 takes four vertices to six indices: 380 / 4 * 6 = 570. Primitive 0 draws one
    // index per vertex.
    g_cvBatch.vertexCount = 380;
    g_cvBatch.primitive = 1;
    CVI_FlushBatch();
    EXPECT_EQ(counter.lastDrawIndices, 570);
    g_cvBatch.vertexCount = 382;
    g_cvBatch.primitive = 0;
    CVI_FlushBatch();
    EXPECT_EQ(counter.lastDrawIndices, 382);
    // With the two above this makes 16 flushes, after which the ring is back at its first buffer,
    // mapped and ready for writing.
    for (int i = 0; i < 14; ++i)
    {
        CVI_FlushBatch();
    }
    EXPECT_EQ(g_cvBatch.ringIndex, 0);
    EXPECT_NE(g_cvBatch.writePointer, nullptr);
    EXPECT_EQ(g_cvBatch.mapped[0], 1);
}

TEST_F(RenderStateTest, LinesAndInstancesDrawTheirIndexCounts)
{
    // The vertices have no data, since only index counts are checked: 3 lines of 2, then one
    // triangle of 3.
    cv_vertex_buffer_t* vertices = CVI_CreateVertexBuffer(7, nullptr, 4, 1);
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    cv_index_buffer_t* list = CVI_CreateIndexBuffer(indices, 6, 4);
    CVI_ApplyPendingRenderState();
    counter.Install();
    CVI_DrawIndexedLines(vertices, list, 3);
    EXPECT_EQ(counter.lastDrawIndices, 6);
    CVI_DrawIndexedTriangles(vertices, list, 1);
    EXPECT_EQ(counter.lastDrawIndices, 3);
    counter.Reset();
    CVI_DrawIndexedTrianglesInstanced(vertices, list, 2, 5);
    EXPECT_EQ(counter.drawCount, 0); // instanced draws take their own entry point
    EXPECT_EQ(g_cvGL.GetError(), (GLenum)GL_NO_ERROR);
    CVI_DestroyIndexBuffer(list);
    CVI_DestroyVertexBuffer(vertices);
}

TEST_F(RenderStateTest, VertexLayouts)
{
    // A format is a sum of bits, each adding its bytes: 1 is a 12-byte position, 7 adds 4 of
    // colour and 8 of texture coordinates, 15 adds 12 for the normal, and 47 and 111 add 12 more
    // each.
    struct Case
    {
        uint32_t format;
        int stride;
    } cases[] = {{1, 12}, {7, 24}, {15, 36}, {47, 48}, {111, 60}, {385, 32}, {399, 56}, {495, 80}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(GLRenderer::GetVertexSize(c.format), c.stride) << c.format;
    }
    Array<GL::VertexAttribute> attributes;
    EXPECT_EQ(GLRenderer::BuildVertexLayout(7, &attributes), 24);
    ASSERT_EQ(attributes.Count(), 3);
    EXPECT_EQ(attributes[0].offset, 0);
    EXPECT_EQ(attributes[1].offset, 12);
    EXPECT_EQ(attributes[1].normalized, 1);
    EXPECT_EQ(attributes[2].offset, 16);
    // Format 31: the normal comes after the second texture coordinate.
    GLRenderer::BuildVertexLayout(31, &attributes);
    // Five, not eight: the call replaces the three entries left from format 7.
    ASSERT_EQ(attributes.Count(), 5);
    EXPECT_EQ(attributes[4].location, 4);
    EXPECT_EQ(attributes[4].offset, 12 + 4 + 8 + 8);
}

TEST_F(RenderStateTest, LinkingBindsInputsByComponentAndFindsTheViewportUniformByItsText)
{
    const char* vertex =
        "in vec4 _in_position;\nin vec3 _in_normal;\nuniform vec4 _const_viewport_dimensions;\n"
        "void main() { gl_Position = _in_position + vec4(_in_normal, 0.0) * "
        "_const_viewport_dimensions.x; }\n";
    const char* pixel = "precision mediump float;\nlayout(location = 0) out vec4 _out_color;\n"
                        "void main() { _out_color = vec4(1.0); }\n";
    ShaderDescription description;
    ShaderVertexInput position;
    position.name = "position";
    position.semantic = VERTEX_INPUT_POSITION;
    ShaderVertexInput normal;
    normal.name = "normal";
    normal.semantic = VERTEX_INPUT_NORMAL;
    description.vertexInputs.Add(position);
    description.vertexInputs.Add(normal);
    cv_shader_t shader = {};
    ASSERT_TRUE(GLRenderer::LinkProgram(&shader, &description, vertex, pixel));
    auto getAttribLocation =
        reinterpret_cast<PFNGLGETATTRIBLOCATIONPROC>(context->GetProcAddress("glGetAttribLocation"));
    // The normal is second in the description but gets location 4, the same that BuildVertexLayout
    // gives it, so inputs follow their component and not their order.
    EXPECT_EQ(getAttribLocation(shader.program->name, "_in_normal"), 4);
    EXPECT_EQ(getAttribLocation(shader.program->name, "_in_position"), 0);
    EXPECT_GE(shader.program->viewportLocation, 0);
    GLRenderer::DeleteProgram(&shader);

    // Two spaces after uniform: GL still accepts the shader and the uniform is in use, but the
    // search by text misses it and the location stays -1.
    const char* spaced = "in vec4 _in_position;\nuniform  vec4 _const_viewport_dimensions;\n"
                         "void main() { gl_Position = _in_position * _const_viewport_dimensions.x; }\n";
    ASSERT_TRUE(GLRenderer::LinkProgram(&shader, &description, spaced, pixel));
    EXPECT_EQ(shader.program->viewportLocation, -1);
    GLRenderer::DeleteProgram(&shader);

    EXPECT_FALSE(GLRenderer::LinkProgram(&shader, &description, "void main() { oops }", pixel));
    EXPECT_TRUE(Logged("OpenGL renderer failed to compile the vertex shader:"));
    EXPECT_EQ(shader.program, nullptr);
}
// Runs the set-up with GL 2.0 asked for. Only tests named for this class use it; those of the base
// class are not repeated.
class RenderStateGL2Test : public RenderStateTest
{
  protected:
    void Configure() override { cvtest::SetProgramParameter("opengl_version", "2.0"); }
};

TEST_F(RenderStateGL2Test, TriangleDrawsThroughTheOpenGLES2Path)
{
    RendererImplementation* r = CVI_GetRenderer();
    ASSERT_EQ(r->glMajor, 2);
    r->capabilities &= ~CV_RENDERER_VERTEX_ARRAY_OBJECTS;
    ASSERT_NE(g_cvRenderState.defaultProgram, nullptr);
    EXPECT_NE(g_cvBatch.ring[0]->shadow, nullptr); // no buffer mapping on 2.0
    cv_bitmap_t* target = MakeTarget(16);
    PushTarget(target);
    ClearTo(0.0f, 0.0f, 1.0f);
    DrawRedTriangle(16);
    EXPECT_EQ(Pixel(2, 2, 16), 0xFF0000FFu);
    EXPECT_EQ(Pixel(13, 13, 16), 0x0000FFFFu);
    EXPECT_EQ(g_cvGL.GetError(), (GLenum)GL_NO_ERROR);
}
} // namespace

namespace
{
// One level of a texture (a face of a cube) read through a framebuffer of its own, RGBA8 rows bottom-up.
std::vector<uint8_t> ReadTextureLevel(GL::Texture* texture, GLenum faceTarget, int level, int width,
                                      int height)
{
    // Saved and put back below, because the renderer keeps its own note of the bound framebuffer
    // and would not see this change.
    GLint previous = 0;
    g_cvGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    g_cvGL.GenFramebuffers(1, &framebuffer);
    g_cvGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    g_cvGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, faceTarget, texture->name, level);
    std::vector<uint8_t> texels((size_t)width * (size_t)height * 4);
    if (g_cvGL.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        g_cvGL.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
    else
    {
        texels.clear();
    }
    g_cvGL.BindFramebuffer(GL_FRAMEBUFFER, (GLuint)previous);
    g_cvGL.DeleteFramebuffers(1, &framebuffer);
    return texels;
}

int s_generateMipmapCalls = 0;
PFNGLGENERATEMIPMAPPROC s_generateMipmap = nullptr;

// Takes the place of the table entry to count calls, and passes each on so that mipmaps are still
// made.
void CountingGenerateMipmap(GLenum target)
{
    ++s_generateMipmapCalls;
    s_generateMipmap(target);
}
} // namespace

// A bitmap's smaller levels are filtered on the CPU, not drawn by the driver (whose shaders a software
// renderer compiles first): the texels are those the driver's own mipmap generation gives, to the rounding.
TEST_F(RenderStateTest, SmallerMipLevelsAreTheDriversOwnWithoutItsMipmapGeneration)
{
    struct Case
    {
        int type;
        int width, height, levels;
    } cases[] = {
        {CV_TEXTURE_TYPE_2D, 16, 16, 5}, // halving all the way down
        {CV_TEXTURE_TYPE_2D, 12, 6, 4},  // odd sides on the way: 6x3, 3x1, 1x1
        {CV_TEXTURE_TYPE_2D, 32, 8, 3},  // a chain that stops short of one texel
        {CV_TEXTURE_TYPE_CUBE, 8, 8, 4},
    };
    s_generateMipmap = g_cvGL.GenerateMipmap;
    for (const Case& c : cases)
    {
        const int faces = c.type == CV_TEXTURE_TYPE_CUBE ? 6 : 1;
        std::vector<uint8_t> pixels((size_t)c.width * (size_t)c.height * 4 * (size_t)faces);
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            // The squared texel number makes neighbours differ unevenly, so a wrong filter shows;
            // the remainder keeps values in 0 to 250. Byte 4 is 4 * 37 + 1 * 11 = 159.
            pixels[i] = (uint8_t)((i * 37u + (i / 4) * (i / 4) * 11u) % 251u);
        }
        GL::Texture* ours = new GL::Texture();
        GL::Texture* drivers = new GL::Texture();
        for (GL::Texture* texture : {ours, drivers})
        {
            g_cvGL.GenTextures(1, &texture->name);
            texture->type = c.type;
            texture->hasMipmaps = 1;
        }
        s_generateMipmapCalls = 0;
        // Swapped in only round the upload under test, so the deliberate driver call further down
        // is not counted.
        g_cvGL.GenerateMipmap = CountingGenerateMipmap;
        GLRenderer::UploadTexture(ours, GL_RGBA8, c.width, c.height, c.levels, GL_UNSIGNED_BYTE,
                                  pixels.data(), false);
        g_cvGL.GenerateMipmap = s_generateMipmap;
        EXPECT_EQ(s_generateMipmapCalls, 0) << c.width << "x" << c.height;
        EXPECT_EQ(ours->mipmapsReady, 1);
        GLRenderer::UploadTexture(drivers, GL_RGBA8, c.width, c.height, c.levels, GL_UNSIGNED_BYTE,
                                  pixels.data(), true);
        // glGenerateMipmap works on the bound texture, and binding through the engine keeps its
        // cache in step.
        CVI_BindTexture(0, drivers);
        g_cvGL.GenerateMipmap(c.type == CV_TEXTURE_TYPE_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
        for (int face = 0; face < faces; ++face)
        {
            const GLenum faceTarget =
                faces == 6 ? (GLenum)(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : (GLenum)GL_TEXTURE_2D;
            for (int level = 1; level < c.levels; ++level)
            {
                // Halving drops the remainder and stops at 1: 12x6 at level 3 is 12 >> 3 = 1 by 6
                // >> 3 = 0, raised to 1.
                const int w = std::max(1, c.width >> level);
                const int h = std::max(1, c.height >> level);
                std::vector<uint8_t> filtered = ReadTextureLevel(ours, faceTarget, level, w, h);
                std::vector<uint8_t> expected = ReadTextureLevel(drivers, faceTarget, level, w, h);
                ASSERT_EQ(filtered.size(), (size_t)w * (size_t)h * 4) << "level " << level;
                ASSERT_EQ(expected.size(), filtered.size());
                int worst = 0;
                for (size_t i = 0; i < filtered.size(); ++i)
                {
                    worst = std::max(worst, std::abs((int)filtered[i] - (int)expected[i]));
                }
                // Each level rounds what the one above rounded: a unit more at most, level by level.
                EXPECT_LE(worst, level)
                    << c.width << "x" << c.height << " face " << face << " level " << level;
            }
        }
        GLRenderer::DeleteTexture(ours);
        GLRenderer::DeleteTexture(drivers);
    }
    EXPECT_EQ(g_cvGL.GetError(), (GLenum)GL_NO_ERROR);
}
