// FX emitters drawn on the headless GL context and read back: the emitter's frame (position, scale), the
// particles' colour, a mirrored bitmap and a trail's quads.
#include <cstring>
#include <memory>
#include <vector>

#include "../../engine/graphics/RendererTestSupport.h"
#include "ParticleFXTestSupport.h"
#include "cv/Bitmap.h"
#include "cv/GLEntryPoints.h"
#include "cv/HighLevelRenderer.h"

using namespace fxtest;

namespace
{
const uint32_t kRedPixel = 0xFF0000FFu; // as read back: R, G, B, A
const uint32_t kWhitePixel = 0xFFFFFFFFu;
const uint32_t kBlackPixel = 0x000000FFu;

class FXDrawHeadlessTest : public cvtest::RendererFixture
{
  protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // The base SetUp may skip the test. Returning here keeps the drawing calls below from
        // running without a usable context.
        if (IsSkipped())
        {
            return;
        }
        StartDrawing(true);
        // A fixed seed makes values taken from rand the same on each run, so the pixels can be
        // compared exactly.
        srand(99);
        lua.Install();
        // Bitmaps are the white textures made here, by name.
        s_self = this;
        ParticleFXResourceHooks hooks;
        // The lambda captures nothing and reaches the fixture through s_self. It reads white when
        // a bitmap is asked for, not when the hook is set, so the bitmap may be made a few lines
        // later.
        hooks.loadBitmap = [](const char*, int) { return s_self->white; };
        // Nothing to release: the fixture owns the bitmaps and deletes their textures in TearDown.
        hooks.releaseBitmap = [](cv_bitmap_t*) {};
        ParticleFX_SetResourceHooks(&hooks);
        white = MakeWhiteBitmap(4, 4);
        system = std::make_unique<ParticleFXSystem>();
        system->RegisterLuaFunctions();
    }

    void TearDown() override
    {
        // The system goes first, while the hooks, the scripts and the bitmaps it was given are
        // still there.
        system.reset();
        ParticleFX_SetScriptHooks(nullptr);
        ParticleFX_SetResourceHooks(nullptr);
        FakeLua::Instance() = nullptr;
        // After a skipped SetUp there is nothing on the GL side to free, but the hooks above are
        // reset either way.
        if (!IsSkipped())
        {
            // Drops vertices still waiting in the batch, so that none is drawn later with a
            // texture deleted below.
            g_cvBatch.vertexCount = 0;
            for (auto& bitmap : bitmaps)
            {
                GLRenderer::DeleteTexture(bitmap->texture);
            }
            CVI_ReleaseFormatStreams();
        }
        bitmaps.clear();
        s_self = nullptr;
        RendererFixture::TearDown();
    }

    // The vector owns the bitmap and the caller gets a plain pointer. Each bitmap is allocated on
    // its own, so the pointer stays valid when the vector grows.
    cv_bitmap_t* MakeWhiteBitmap(int width, int height)
    {
        bitmaps.push_back(std::make_unique<cv_bitmap_t>());
        cv_bitmap_t* bitmap = bitmaps.back().get();
        memset(bitmap, 0, sizeof(*bitmap));
        // Points at a string literal, so this name must be neither written to nor freed.
        bitmap->name = (char*)"white";
        bitmap->width = width;
        bitmap->height = height;
        bitmap->depth = 1;
        bitmap->format = CV_TEXTURE_FORMAT_RGBA8;
        bitmap->type = CV_TEXTURE_TYPE_2D;
        bitmap->mip_levels = 1;
        bitmap->uv_left = 0;
        bitmap->uv_right = 1;
        bitmap->uv_top = 1;
        bitmap->uv_bottom = 0;
        EXPECT_TRUE(GLRenderer::CreateTexture(bitmap));
        // Four bytes per pixel, all 255: opaque white, so whatever colour is read back comes from
        // the particle and not from the texture.
        std::vector<uint8_t> pixels((size_t)width * height * 4, 255);
        GLRenderer::UploadTexture(bitmap->texture, GL_RGBA8, width, height, 1, GL_UNSIGNED_BYTE,
                                  pixels.data(), true);
        bitmap->state = CV_BITMAP_STATE_READY;
        bitmap->texture_ready = 1;
        return bitmap;
    }

    // Drawing is batched, so the batch is flushed before reading. The row is flipped because y
    // counts from the top here: in a context 64 high, y = 32 reads row 31.
    uint32_t Pixel(int x, int y)
    {
        CV_Graphics_FlushBatch();
        return context->ReadPixel(x, context->height - 1 - y);
    }

    ParticleFX* Define(const std::string& name, const std::vector<Call>& calls)
    {
        // The calls stand in for a script file of that name; LoadFX then runs them through the
        // fake Lua as it would run a file.
        lua.files[name] = calls;
        return system->LoadFX(name.c_str(), false, 4);
    }

    static FXDrawHeadlessTest* s_self;
    ParticleMessages messages;
    FakeLua lua;
    std::unique_ptr<ParticleFXSystem> system;
    std::vector<std::unique_ptr<cv_bitmap_t>> bitmaps;
    cv_bitmap_t* white = nullptr;
};
FXDrawHeadlessTest* FXDrawHeadlessTest::s_self = nullptr;
} // namespace

TEST_F(FXDrawHeadlessTest, ParticlesDrawInTheEmittersFrame)
{
    // Green and blue are 0, which leaves red. The alpha graph has a single key of 1, so the
    // particle does not fade with age and the colour is exact.
    ParticleFX* fx = Define("fx/red", {{"num_parts", {1}},
                                       {"bitmap", {"white"}},
                                       {"age_to_die", {10, 10}},
                                       {"alpha_graph", {0, 1}},
                                       {"color_g", {0, 0}},
                                       {"color_b", {0, 0}}});
    ParticleFXEmitter emitter(16);
    emitter.SetSystem(system.get());
    EmitAt(emitter, fx, 20, 16);
    // Scale 2 about the emitter's position (10, 0): the particle lands at (20, 32), 8 pixels wide.
    emitter.scale = 2;
    emitter.position[0] = 10;
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    emitter.Draw();
    // The expected place fits (20 - 10) x 2 = 20 across and (16 - 0) x 2 = 32 down.
    EXPECT_EQ(Pixel(20, 32), kRedPixel);
    // A point near the corner proves the size: 8 pixels wide covers 16 to 24 across, while an
    // unscaled 4 would cover 18 to 22 and miss 17.
    EXPECT_EQ(Pixel(17, 29), kRedPixel);
    // Black is expected where the particle would be if the scale were applied without the
    // position, and below where it would be if neither were.
    EXPECT_EQ(Pixel(40, 32), kBlackPixel);
    EXPECT_EQ(Pixel(20, 16), kBlackPixel);
    // The emitter's alpha fades everything it draws; the drawing state is back to plain afterwards.
    emitter.alpha = 0;
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    emitter.Draw();
    EXPECT_EQ(Pixel(20, 32), kBlackPixel);
    // Alpha and blend mode are shared drawing state. Left changed, they would alter whatever is
    // drawn next.
    EXPECT_FLOAT_EQ(CV_Graphics_GetAlpha(), 1.0f);
    EXPECT_EQ(CV_Graphics_GetBlendMode(), 1);
    // Unborn particles are not drawn.
    emitter.alpha = 1;
    // A negative age means the particle is still waiting to be born. Alpha is back at 1 by now, so
    // black can only come from the age.
    emitter.FirstLive()->age = -1;
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    emitter.Draw();
    EXPECT_EQ(Pixel(20, 32), kBlackPixel);
}

TEST_F(FXDrawHeadlessTest, MirroredBitmapsAndTrails)
{
    ParticleFX* mirrored = Define("fx/mirrored", {{"num_parts", {1}},
                                                  {"bitmap", {"white"}},
                                                  {"draw_mirrored", {1}},
                                                  {"scale", {2, 2}},
                                                  {"age_to_die", {10, 10}},
                                                  {"alpha_graph", {0, 1}}});
    ParticleFXEmitter emitter(16);
    emitter.SetSystem(system.get());
    FXParticle* p = EmitAt(emitter, mirrored, 8, 8);
    // The draw function is chosen at emission from the definition, here by draw_mirrored.
    EXPECT_EQ(p->draw, ParticleFX_DrawMirroredParticle);
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    emitter.Draw();
    EXPECT_EQ(Pixel(8, 8), kWhitePixel);
    // The texture coordinates are back as they were.
    EXPECT_EQ(white->uv_left, 0.0f);
    // The hook hands out this same bitmap for every name, so coordinates left swapped would mirror
    // later draws too.
    EXPECT_EQ(white->uv_right, 1.0f);

    ParticleFX* trail = Define("fx/trail", {{"num_parts", {1}},
                                            {"bitmap_trail", {"white"}},
                                            {"thickness", {3, 3}},
                                            {"speed", {100, 100}},
                                            {"age_to_die", {10, 10}},
                                            {"alpha_graph", {0, 1}},
                                            {"trail_graph_alpha", {0, 1}}});
    // Removes the mirrored particle, so that it cannot show up in the trail's picture.
    emitter.Reset();
    FXParticle* t = EmitAt(emitter, trail, 10, 40);
    ASSERT_NE(t->trail, nullptr);
    // Six steps of 0.1 s at speed 100 carry the head from x = 10 to x = 70, 10 units a step,
    // enough for a new trail point each time.
    for (int i = 0; i < 6; ++i)
    {
        emitter.Update(0.1f);
    }
    // The drawn band starts at the second point, so at least three points are needed to have a
    // segment to look at.
    ASSERT_GE(t->trail->count, 3);
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    emitter.Draw();
    // The segments from the second point on are drawn as a band 6 pixels high along the path.
    EXPECT_EQ(Pixel(45, 40), kWhitePixel);
    // Thickness 3 reaches 3 pixels to either side of y = 40, so 46 and 30 both lie outside the
    // band.
    EXPECT_EQ(Pixel(45, 46), kBlackPixel);
    EXPECT_EQ(Pixel(45, 30), kBlackPixel);
}
