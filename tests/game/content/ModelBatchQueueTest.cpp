// The model batch queue and combined models: filing by pass, effect and material, the draw order, and
// merging static instances per grid cell.
#include "ModelInstanceTestSupport.h"
#include <thread>

#include "cv/GeometryBuffers.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Threading.h"

using namespace instancetest;

namespace
{
class ModelBatchQueueTest : public ::testing::Test
{
  protected:
    void SetUp() override { CVI_InitThreading(); }
    // Runs after the test body's own queue or list is gone. Instances are deleted before the
    // models they were set on, so no instance outlives its model.
    void TearDown() override
    {
        for (ModelInstance* i : instances)
        {
            delete i;
        }
        for (Model* m : models)
        {
            delete m;
        }
    }
    ModelInstance* Place(Model* model, bool copies = false)
    {
        ModelInstance* instance = new ModelInstance();
        instance->SetModel(model, copies, true);
        for (ModelInstanceSurface& s : instance->surfaces)
        {
            s.vertexBuffer = &fakeBuffer; // stands in for an uploaded buffer
            // The buffer is a member of the fixture and is shared by all placed surfaces, so no
            // surface may count as its owner.
            s.vertexBufferBorrowed = true;
        }
        instances.push_back(instance);
        return instance;
    }
    Model* NewModel(const std::vector<std::string>& materials, int pass = 1)
    {
        models.push_back(MakeModel(materials, pass));
        return models.back();
    }
    // Keeps the events that begin with "render" or "textures"; rfind with position 0 can match
    // only at the start of the string. The log keeps growing, so a test clears it before the draw
    // it wants to look at.
    std::vector<std::string> Renders() const
    {
        std::vector<std::string> out;
        for (const std::string& e : Record().events)
        {
            if (e.rfind("render", 0) == 0 || e.rfind("textures", 0) == 0)
            {
                out.push_back(e);
            }
        }
        return out;
    }
    FakeServices services;
    ModelMessages messages;
    cv_vertex_buffer_t fakeBuffer{nullptr, nullptr, 3, 4, 7, 0};
    std::vector<Model*> models;
    std::vector<ModelInstance*> instances;
};

using Events = std::vector<std::string>;
} // namespace

TEST_F(ModelBatchQueueTest, InstancesOfOneModelShareOneBatchPerMaterial)
{
    Model* model = NewModel({"a", "b"});
    model->surfaces[1]->material->tags.Add("B"); // names alone do not tell materials apart
    ModelInstance* first = Place(model);
    ModelInstance* second = Place(model);
    ModelBatchQueue queue;
    queue.AddModelInstance(first);
    queue.AddModelInstance(second);
    ASSERT_EQ(queue.passes[1].Count(), 2);
    // Each batch holds one surface from each instance, in the order the instances were added.
    EXPECT_EQ(queue.passes[1][0]->surfaces.Count(), 2);
    EXPECT_EQ(queue.passes[1][0]->surfaces[0], &first->surfaces[0]);
    EXPECT_EQ(queue.passes[1][0]->surfaces[1], &second->surfaces[0]);
    Record().events.clear();
    queue.DrawPass(1);
    // Textures are set once per batch, then each surface is rendered: 2 batches of 1 + 2 events
    // give 6.
    EXPECT_EQ(Renders(),
              (Events{"textures a", "render a", "render a", "textures b", "render b", "render b"}));
    EXPECT_EQ(Record().rendered[1], &second->surfaces[0]);
}

TEST_F(ModelBatchQueueTest, BlendModeAloneDoesNotSplitBatches)
{
    Model* normal = NewModel({"x"});
    Model* added = NewModel({"y"});
    normal->surfaces[0]->material->blendMode = CV_BLEND_MODE_NORMAL;
    added->surfaces[0]->material->blendMode = CV_BLEND_MODE_ADDITIVE;
    ModelBatchQueue queue;
    // The order of these two calls matters: the batch takes its material from the surface that
    // opens it, so x decides the blend mode and y joins with its own mode ignored.
    queue.AddModelInstance(Place(normal));
    queue.AddModelInstance(Place(added));
    ASSERT_EQ(queue.passes[1].Count(), 1);
    EXPECT_EQ(queue.passes[1][0]->material.blendMode, CV_BLEND_MODE_NORMAL);
    queue.DrawPass(1);
    EXPECT_EQ(CV_Graphics_GetBlendMode(), CV_BLEND_MODE_NORMAL);

    // Different tags or bitmaps do split.
    Model* tagged = NewModel({"z"});
    // Set before the instance is added, because the batch is picked at that moment.
    tagged->surfaces[0]->material->tags.Add("FOLIAGE");
    queue.AddModelInstance(Place(tagged));
    EXPECT_EQ(queue.passes[1].Count(), 2);
}

TEST_F(ModelBatchQueueTest, PassesMissingBuffersAndClearing)
{
    Model* opaque = NewModel({"o"});
    Model* blended = NewModel({"t"}, 3);
    ModelInstance* unready = Place(opaque);
    // Undoes what Place set, so this instance shares the material of the ready one but has nothing
    // to draw.
    unready->surfaces[0].vertexBuffer = nullptr;
    ModelBatchQueue queue;
    queue.AddModelInstance(Place(opaque));
    queue.AddModelInstance(unready);
    queue.AddModelInstance(Place(blended));
    Record().events.clear();
    queue.DrawPass(1);
    EXPECT_EQ(Renders(), (Events{"textures o", "render o"})); // the surface without buffer is skipped
    Record().events.clear();
    queue.DrawPass(2);
    EXPECT_TRUE(Renders().empty());
    // No clear is needed before this draw, as pass 2 was just shown to leave no events of these
    // kinds.
    queue.DrawPass(3);
    EXPECT_EQ(Renders(), (Events{"textures t", "render t"}));

    // A surface whose buffer has another format than the program expects waits for its rebuild.
    Record().lit.format = 15;
    Record().events.clear();
    queue.DrawPass(1);
    // Textures belong to the batch and the format check to the surface, so the textures event
    // stays although nothing is rendered.
    EXPECT_EQ(Renders(), (Events{"textures o"}));
    Record().lit.format = 0;

    // Clear empties the batches without deleting them. The pointer stays good, and the next
    // surface with the same material goes into the same batch instead of a second one.
    ModelBatch* kept = queue.passes[1][0];
    queue.Clear();
    Record().events.clear();
    queue.DrawPass(1);
    EXPECT_TRUE(Renders().empty());
    queue.AddModelInstance(Place(opaque));
    EXPECT_EQ(queue.passes[1].Count(), 1);
    EXPECT_EQ(queue.passes[1][0], kept);
}

TEST(CombinedModelGridTest, CellCentresRoundHalvesAwayFromZero)
{
    // Cells are 1536 wide and centred on multiples of 1536, so the borders lie at odd multiples of
    // 768. 768 / 1536 = 0.5 rounds to 1 and gives 1536, and 2304 / 1536 = 1.5 rounds to 2 and
    // gives 3072. The -768 case rules out floor(x + 0.5), which would give 0.
    const struct
    {
        float x;
        float centre;
    } cases[] = {{767, 0}, {769, 1536}, {768, 1536}, {-768, -1536}, {-767, 0}, {2304, 3072}, {0, 0}};
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(CombinedModelList::CellCenter(c.x), c.centre) << c.x;
    }
}

TEST_F(ModelBatchQueueTest, GroupsFollowCellsRenderersAndRoom)
{
    Model* model = NewModel({"wall"});
    CombinedModelList list;
    // Only the addresses of these integers matter: they serve as renderer keys and their values
    // are not used.
    int renderer = 0, other = 0;
    const float p0[3] = {767, 0, 0};
    const float p1[3] = {769, 0, 0};
    const float edge[3] = {768, 0, 0}; // on the first group's boundary (inclusive), found first
    CombinedModel* g0 = list.Add(&renderer, Place(model, true), p0);
    CombinedModel* g1 = list.Add(&renderer, Place(model, true), p1);
    ASSERT_NE(g0, nullptr);
    EXPECT_NE(g0, g1);
    // The second cell is centred on 1536 and reaches 768 to each side, so its box starts at 768.
    EXPECT_FLOAT_EQ(g1->boxMin[0], 768);
    // CellCenter(768) is 1536, yet the instance joins the group around 0: existing groups are
    // tried by their boxes, in order, before a new cell would be worked out.
    EXPECT_EQ(list.Add(&renderer, Place(model, true), edge), g0);
    EXPECT_NE(list.Add(&other, Place(model, true), p0), g0); // another renderer keys another group

    // 40000 vertices: a second member would overflow 16-bit indices and starts a group in the same cell.
    Model* big = NewModel({"wall"});
    // Two members would need 80000 vertices, while a 16-bit index reaches 65536. Only the count
    // changes; the arrays behind it still hold three vertices, so nothing here may copy or compile
    // them.
    big->surfaces[0]->vertexCount = 40000;
    int bigRenderer = 0;
    CombinedModel* b0 = list.Add(&bigRenderer, Place(big), p0);
    CombinedModel* b1 = list.Add(&bigRenderer, Place(big), p0);
    EXPECT_NE(b0, g0);
    EXPECT_NE(b0, b1);
    EXPECT_EQ(b0->instances.Count(), 1);
    // Makes the count match the arrays again before anything is cleared or deleted.
    big->surfaces[0]->vertexCount = 3;
    list.Clear();
    for (ModelInstance* i : instances)
    {
        // Clearing the list detaches the instances but does not delete them; the fixture still
        // does that in TearDown.
        EXPECT_EQ(i->combinedModel, nullptr);
    }
}

TEST_F(ModelBatchQueueTest, CompileMergesWorldSpaceCopiesAndRebasesIndices)
{
    Model* model = NewModel({"wall"});
    CombinedModelList list;
    int renderer = 0;
    ModelInstance* members[3];
    for (int i = 0; i < 3; ++i)
    {
        members[i] = Place(model, true);
        Matrix4 m;
        // Element 3 is the x translation, so the members stand at 0, 100 and 200.
        m.m[3] = 100.0f * (float)i;
        members[i]->SetTransform(m);
        members[i]->SetAmbientColor({1, 1, 1, 1});
        // Grouping goes by the position passed to Add, not by the transform, so all three members
        // land in one group.
        const float p[3] = {10, 0, 0};
        list.Add(&renderer, members[i], p);
        members[i]->surfaces[0].vertexBuffer = nullptr; // not uploaded in this test
    }
    ASSERT_EQ(list.groups.Count(), 1);
    CombinedModel* group = list.groups[0];
    // Taking out the middle member shows that the others keep their order, which decides where
    // their vertices land in the merged part.
    group->RemoveInstance(members[1]);
    EXPECT_EQ(members[1]->combinedModel, nullptr);
    ASSERT_EQ(group->instances.Count(), 2);
    EXPECT_EQ(group->instances[1], members[2]);
    EXPECT_TRUE(group->dirty);

    // Compile on a worker: its buffers wait in memory for the frame.
    std::thread worker([&] { list.CompileAll(); });
    worker.join();
    EXPECT_FALSE(group->dirty);
    ASSERT_EQ(group->parts.Count(), 1);
    CombinedModelPart* part = group->parts[0];
    ASSERT_EQ(part->vertexCount, 6);
    ASSERT_EQ(part->indexCount, 6);
    // The second member's indices 0, 1, 2 are raised by the 3 vertices before them and become 3,
    // 4, 5.
    EXPECT_EQ(part->indexData[3], 3);
    EXPECT_EQ(part->indexData[5], 5);
    float x;
    memcpy(&x, part->vertexData + 4 * 24, 4); // second member's vertex 1: (10, 0, 0) moved by 200
    EXPECT_FLOAT_EQ(x, 210);
    uint32_t colour;
    // A vertex takes 24 bytes, and the colour follows the three position floats at offset 12.
    memcpy(&colour, part->vertexData + 4 * 24 + 12, 4);
    EXPECT_EQ(colour, 0xFFFFFFFFu); // lit by the members' ambient colour
    EXPECT_NE(part->vertexBuffer, nullptr);
    list.Clear();
    int counts[4];
    CVI_GetQueuedBufferCounts(counts);
    EXPECT_GE(counts[2], 1);
    // Works off what Clear left in the queue, so that it does not carry over into the next test.
    CVI_ProcessQueuedBufferWork();
}

TEST_F(ModelBatchQueueTest, GroupsDrawOnlyWhenStampedAndEnabled)
{
    Model* model = NewModel({"wall"});
    CombinedModelList list;
    int renderer = 0;
    const float p[3] = {0, 0, 0};
    CombinedModel* group = list.Add(&renderer, Place(model, true), p);
    group->dirty = false; // drawn without buffers: no GL work in this test
    group->parts.Add(new CombinedModelPart());
    // With a buffer in place, the empty logs below come from the stamp, the setting or the pass,
    // not from a missing buffer.
    group->parts[0]->vertexBuffer = &fakeBuffer;
    Record().events.clear();
    list.DrawPass(1, 7);
    EXPECT_TRUE(Record().events.empty()); // not stamped this frame
    group->drawnStamp = 7;
    Record().settingsOff.push_back("draw_combined_model_atlases");
    list.DrawPass(1, 7);
    EXPECT_TRUE(Record().events.empty());
    Record().settingsOff.clear();
    // The stamp still matches and the setting is on again, so only the pass, 2 instead of the
    // model's 1, holds the group back.
    list.DrawPass(2, 7);
    EXPECT_TRUE(Record().events.empty());
    // A part without buffers is skipped even when the group is drawn.
    group->parts[0]->vertexBuffer = nullptr;
    list.DrawPass(1, 7);
    EXPECT_TRUE(Record().events.empty());
    // The part no longer points at the fixture's buffer here, so clearing the list cannot release
    // a buffer that the list does not own.
    list.Clear();
}
