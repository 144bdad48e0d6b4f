// The model renderers' editor preview on the headless GL context: it draws the type's model and props and
// leaves the transform stack and the render states as the palette expects them.
#include <cstring>

#include "../../../engine/graphics/GLTestContext.cpp"
#include "../../../engine/graphics/RendererTestSupport.cpp"
#include "actors/render/ActorRendererModel.h"
#include "actors/types/ActorType.h"
#include "cv/HighLevelRenderer.h"
#include "content/Model.h"

namespace
{
class ModelPreviewHeadlessTest : public cvtest::RendererFixture
{
  protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // A skip in the base set-up returns only from that function, so this one has to stop by
        // itself before it uses the context.
        if (IsSkipped())
        {
            return;
        }
        // The display takes the size of the test context before the renderer starts.
        g_cvDisplay.screen.width = context->width;
        g_cvDisplay.screen.height = context->height;
        Start();
        CVI_ResetDrawingDefaults();
    }
};
} // namespace

TEST_F(ModelPreviewHeadlessTest, ThePreviewRestoresTheTransformStackAndRenderStates)
{
    // One model serves both types and is owned by the test.
    Model* model = new Model();
    ModelSurfaceMaterial* material = new ModelSurfaceMaterial();
    material->name = "stone";
    model->AddMaterial(material);
    ModelSurface* surface = new ModelSurface();
    // The indices below are written only if the surface got room for its three vertices and three
    // indices.
    ASSERT_TRUE(surface->Allocate(3, 3));
    const float positions[9] = {0, 0, 0, 10, 0, -10, 0, 10, 0};
    memcpy(surface->positions, positions, sizeof(positions));
    for (int i = 0; i < 3; ++i)
    {
        surface->indices[i] = (uint16_t)i;
    }
    surface->material = material;
    model->AddSurface(surface);
    model->CalculateBounds();
    model->FillVertexArrays();

    ActorType prop("prop.xml");
    prop.model = model;
    ActorType type("statue.xml");
    type.model = model;
    ActorTypeProp* mounted = new ActorTypeProp();
    mounted->id = "hat";
    mounted->boneId = "head"; // the model has no skeleton: the prop is skipped
    mounted->actorType = &prop;
    type.props.Add(mounted);

    Matrix4 before = CV_Graphics_PeekWorldTransform();
    // Set to something other than the expected 0, so that the check below proves that the preview
    // resets the state and does not merely leave it alone.
    CV_Graphics_SetRenderStateValue(1, 1);
    ActorRendererModel renderer("Model");
    renderer.DrawPreview(&type, false, 64.0f);
    Matrix4 after = CV_Graphics_PeekWorldTransform();
    for (int i = 0; i < 16; ++i)
    {
        // Compared exactly: the old matrix must come back itself, not be computed back with
        // rounding.
        EXPECT_EQ(after.m[i], before.m[i]) << i;
    }
    EXPECT_EQ(CV_Graphics_GetRenderStateValue(1), 0);
    EXPECT_FALSE(CV_Graphics_IsRenderStateEnabled(4));
    EXPECT_EQ(CV_Graphics_GetBlendMode(), (int)CV_BLEND_MODE_NORMAL);

    // Both types let go of the model before it is deleted here, so it is freed once. The mount
    // gives up its pointer to the prop type, which is a local.
    type.model = nullptr;
    prop.model = nullptr;
    mounted->actorType = nullptr;
    delete model;
}
