// Load-time surface optimisation: the feature word, identical vertices, degenerate triangles, unused vertices
// and vertex weights.
#include <cmath>

#include "ModelTestSupport.h"
#include "cv/Features.h"

namespace
{
// Checks the optimisation at two levels: Model::Optimize, which works only while the feature list
// holds the word set here, and ModelSurface::Optimize and MergeVertex, called directly on a
// surface. The feature list is global, so TearDown clears it again for other tests. Surfaces come
// from MakeSurface, which derives the uvs from x and y, so a test that moves a vertex also moves
// its uv unless it sets that back.
class ModelOptimizeTest : public ::testing::Test
{
  protected:
    void SetUp() override { CVI_SetFeatureList(CV_FEATURE_LEVEL_COMMAND_LINE, "SKIP_MODEL_OPTIMIZATION"); }
    void TearDown() override { CVI_SetFeatureList(CV_FEATURE_LEVEL_COMMAND_LINE, nullptr); }
    ModelMessages messages;
};

// Replaces the weight pointer without freeing an earlier one, so it is meant for a surface that
// has no weights yet. Entries are in the order bone, vertex, weight.
void SetWeights(ModelSurface* s, const std::vector<VertexWeight>& weights)
{
    s->vertexWeights = (VertexWeight*)calloc(weights.size(), sizeof(VertexWeight));
    memcpy(s->vertexWeights, weights.data(), weights.size() * sizeof(VertexWeight));
    s->vertexWeightCount = (int)weights.size();
}
} // namespace

TEST_F(ModelOptimizeTest, WithoutTheFeatureWordNothingChanges)
{
    // Undoes SetUp. Vertex 3 below equals vertex 0 in position and uv, so it would be merged if
    // the optimisation ran.
    CVI_SetFeatureList(CV_FEATURE_LEVEL_COMMAND_LINE, nullptr);
    Model model;
    model.AddSurface(MakeSurface({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0}, {0, 1, 2, 3, 1, 2}));
    EXPECT_FALSE(model.Optimize());
    EXPECT_EQ(model.GetNumberOfVertices(), 4);
    EXPECT_EQ(messages.Count("Skipping optimization."), 1);
}

TEST_F(ModelOptimizeTest, NearlyEqualVerticesMerge)
{
    struct Case
    {
        // The two offsets lie on either side of the merge tolerance: 0.00005 still merges vertex 3
        // into vertex 0, 0.0002 keeps all four.
        float offset;
        int vertices;
    } cases[] = {{0.00005f, 3}, {0.0002f, 4}};
    for (const Case& c : cases)
    {
        Model model;
        model.name = "m";
        ModelSurface* s = MakeSurface({0, 0, 0, 1, 0, 0, 0, 1, 0, c.offset, 0, 0}, {0, 1, 2, 3, 1, 2});
        s->textureCoordinates[6] = 0; // same uv as vertex 0
        model.AddSurface(s);
        model.Optimize();
        EXPECT_EQ(s->vertexCount, c.vertices) << c.offset;
        if (c.vertices == 3)
        {
            // The duplicate triangle (0, 1, 2) stays: only degenerate ones are removed.
            EXPECT_EQ(s->indexCount, 6);
            // The second triangle was (3, 1, 2); its first index now names vertex 0.
            EXPECT_EQ(s->indices[3], 0);
            EXPECT_TRUE(messages.Has("Model 'm' can be optimized (4 -> 3 verts, 2 -> 2 tris", 1))
                << messages.All();
        }
    }
}

TEST_F(ModelOptimizeTest, DegenerateTrianglesGo)
{
    // Vertex 3 lies 0.0000005 from vertex 0 on every axis; vertex 4 is used only by the repeated-index
    // triangle.
    ModelSurface* s = MakeSurface({0, 0, 0, 1, 0, 0, 0, 1, 0, 5e-7f, 5e-7f, 5e-7f, 9, 9, 9, 7, 7, 7},
                                  {0, 1, 2, 4, 4, 5, 3, 1, 0});
    // With equal uvs vertex 3 would merge into vertex 0 and its triangle would have a repeated
    // index; this way the check for equal positions is the one that finds it.
    s->textureCoordinates[6] = 0.5f; // keep vertex 3 apart from vertex 0
    s->Optimize();
    EXPECT_EQ(s->indexCount, 3);
    EXPECT_EQ(s->vertexCount, 3); // 3, 4 and 5 are no longer used
    // Both messages say #1: once (4 4 5) is removed, (3 1 0) moves up into its place.
    EXPECT_EQ(messages.Count("Surface triangle #1 degenerated (indices 4 4 5)"), 1) << messages.All();
    EXPECT_EQ(messages.Count("Surface triangle #1 degenerated, same positions (indices 3 1 0)"), 1);
    EXPECT_EQ(messages.Count("never referenced."), 3);
    delete s;
}

TEST_F(ModelOptimizeTest, SmallWeightsGoAndRepeatsMerge)
{
    ModelSurface* s = MakeSurface({0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 2, 2}, {0, 1, 2, 1, 3, 2});
    // Vertex 3 loses its 0.04 and keeps 0.96, scaled to 1. Vertex 0 has bone 2 twice, giving 0.5,
    // which with bone 4's 0.5 already sums to 1. The repeat counts as removed too, hence 2 in the
    // message and 5 - 2 = 3 weights.
    SetWeights(s, {{1, 3, 0.04f}, {2, 3, 0.96f}, {2, 0, 0.3f}, {2, 0, 0.2f}, {4, 0, 0.5f}});
    s->Optimize();
    ASSERT_EQ(s->vertexWeightCount, 3);
    EXPECT_EQ(s->vertexWeights[0].boneIndex, 2);
    EXPECT_EQ(s->vertexWeights[0].vertexIndex, 3);
    EXPECT_FLOAT_EQ(s->vertexWeights[0].weight, 1.0f); // 0.96 divided by its sum
    EXPECT_FLOAT_EQ(s->vertexWeights[1].weight, 0.5f); // 0.3 + 0.2
    EXPECT_EQ(messages.Count(
                  "ModelSurface::Optimize 2 vertex weights with near zero (less than 0.05) weight removed."),
              1)
        << messages.All();
    delete s;
}

TEST_F(ModelOptimizeTest, MergingRenumbersIndicesAndWeights)
{
    ModelSurface* s = MakeSurface({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 1, 3, 2});
    SetWeights(s, {{0, 1, 1}, {0, 3, 1}});
    // Vertex 1 becomes 0 and those after it move down, 2 to 1 and 3 to 2. The first triangle turns
    // into (0, 0, 1) and stays, as merging alone removes no triangles. The weight of vertex 1 is
    // dropped.
    s->MergeVertex(1, 0);
    EXPECT_EQ(s->vertexCount, 3);
    std::vector<uint16_t> got(s->indices, s->indices + 6);
    EXPECT_EQ(got, (std::vector<uint16_t>{0, 0, 1, 0, 2, 1}));
    ASSERT_EQ(s->vertexWeightCount, 1);
    EXPECT_EQ(s->vertexWeights[0].vertexIndex, 2);
    EXPECT_FLOAT_EQ(s->positions[6], 1); // former vertex 3
    delete s;
}

TEST_F(ModelOptimizeTest, MinimalModelRunsOnePassQuietly)
{
    Model model;
    model.AddSurface(MakeSurface({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    // False means that nothing was changed, and such a run reports nothing.
    EXPECT_FALSE(model.Optimize());
    EXPECT_TRUE(messages.lines.empty()) << messages.All();
}
