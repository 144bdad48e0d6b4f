// Description records: copy and clear rules, stage code copies, constant lists and string joining.
#include <cstring>

#include <gtest/gtest.h>

#include "ShaderFileSupport.h"
#include "shadertool/ShaderDescription.h"

using shadertest::FakeBitmaps;

namespace
{

ShaderConstant MakeConstant(const char* name, ShaderTool::Type type, int count)
{
    ShaderConstant constant;
    constant.name = name;
    constant.type = type;
    constant.type.arraySize = count == 1 ? 0 : count;
    constant.semantic = 1;
    constant.byteSize = (type.components < 2 ? 64 : 16) * count;
    return constant;
}

} // namespace

TEST(ShaderDescriptionCopy, CapacityRules)
{
    ShaderDescription source;
    for (int i = 0; i < 3; ++i)
    {
        ShaderBufferVariable buffer;
        buffer.name = String::Format("b%d", i);
        buffer.slot = i;
        source.buffers.Add(buffer);
    }
    ShaderDescription target;
    target.buffers.SetCapacity(32);
    ShaderBufferVariable* storage = target.buffers.data;
    target = source;
    EXPECT_EQ(target.buffers.data, storage);
    EXPECT_EQ(target.buffers.capacity, 32);
    ASSERT_EQ(target.buffers.count, 3);
    EXPECT_EQ(target.buffers[2].name, "b2");

    source.buffers.SetCapacity(64);
    target = source;
    EXPECT_EQ(target.buffers.capacity, 64);
    EXPECT_NE(target.buffers.data, source.buffers.data);
    // Copies share no text.
    source.buffers[0].name = "changed";
    EXPECT_EQ(target.buffers[0].name, "b0");
}

TEST(ShaderDescriptionCopy, ClearKeepsStorageButNotConstants)
{
    ShaderDescription d;
    d.vertexConstantsPushOffset = 16;
    d.constantsPushOffset = 0;
    d.pixelOutputs.Add("color");
    d.vertexConstants.Add(MakeConstant("world", ShaderTool::MakeMatrixType(4), 1));
    d.constants.Add(MakeConstant("time", ShaderTool::MakeVectorType(ShaderTool::TypeKind::Float, 4), 1));
    d.tags = "tags";
    d.rayTracingGroup = 5;
    d.version = 0x20004;
    d.stageMask = 3;
    d.targetMask = 511;
    d.fileTime = 99;

    ShaderDescription copy(d);
    EXPECT_EQ(copy.vertexConstantsPushOffset, 16);
    EXPECT_EQ(copy.constantsPushOffset, 0);
    EXPECT_EQ(copy.tags, "tags");

    d.Clear();
    EXPECT_EQ(d.pixelOutputs.count, 0);
    EXPECT_EQ(d.pixelOutputs.capacity, 32);
    EXPECT_EQ(d.vertexConstants.data, nullptr);
    EXPECT_EQ(d.vertexConstants.capacity, 0);
    EXPECT_EQ(d.constants.capacity, 0);
    EXPECT_TRUE(d.tags.IsEmpty());
    EXPECT_EQ(d.rayTracingGroup, -1);
    EXPECT_EQ(d.version, 0u);
    EXPECT_EQ(d.stageMask, 0u);
    EXPECT_EQ(d.targetMask, 0u);
    EXPECT_EQ(d.fileTime, 0u);
    EXPECT_EQ(d.vertexConstantsPushOffset, 16);
    // The copy is untouched.
    EXPECT_EQ(copy.vertexConstants.count, 1);
    EXPECT_EQ(copy.version, 0x20004u);
}

TEST(ShaderDescriptionCopy, TextureSourcesAreCounted)
{
    FakeBitmaps bitmaps;
    cv_bitmap_t* bitmap = GetShaderBitmapHooks().acquire("a.png");
    {
        ShaderDescription d;
        ShaderPixelTexture texture;
        texture.name = "t";
        texture.AdoptSource(bitmap);
        d.pixelTextures.Add(texture);
        EXPECT_EQ(bitmaps.References("a.png"), 2);
        texture.ResetSource();
        EXPECT_EQ(bitmaps.References("a.png"), 1);

        // Growing the array copies elements and frees the old block: the count stays.
        for (int i = 0; i < 40; ++i)
        {
            d.pixelTextures.Add(d.pixelTextures[0]);
        }
        EXPECT_EQ(bitmaps.References("a.png"), 41);
        d.pixelTextures.Empty();
        ShaderDescription copy = d;
        d.Clear();
        EXPECT_EQ(bitmaps.References("a.png"), 0);
        d.pixelTextures.Add(texture);
        d.pixelTextures[0] = d.pixelTextures[0];
        EXPECT_EQ(d.pixelTextures.count, 1);
    }
    EXPECT_EQ(bitmaps.Total(), 0);
}

TEST(ShaderStageCodeCopy, ExternalAndOwnedBuffers)
{
    static uint8_t shared[4] = {1, 2, 3, 4};
    ShaderStageCode code;
    code.stages[0].data = shared;
    code.stages[0].size = 4;
    code.stages[0].capacity = 4;
    code.stages[0].external = true;
    ASSERT_TRUE(code.stages[1].AppendString("main"));
    ASSERT_TRUE(code.stages[1].AppendString("()"));
    code.stages[2].data = new uint8_t[8];
    code.stages[2].capacity = 8; // owned, size 0
    code.stageBits = 3;
    {
        ShaderStageCode copy(code);
        EXPECT_EQ(copy.stages[0].data, shared);
        EXPECT_TRUE(copy.stages[0].external);
        EXPECT_NE(copy.stages[1].data, code.stages[1].data);
        ASSERT_EQ(copy.stages[1].size, 6);
        EXPECT_EQ(copy.stages[1].capacity, 6);
        EXPECT_EQ(memcmp(copy.stages[1].data, "main()", 6), 0);
        EXPECT_EQ(copy.stages[2].data, nullptr);
        EXPECT_EQ(copy.stageBits, 3u);
        ShaderStageCode assigned;
        assigned.stages[1].AppendString("old text");
        assigned = copy;
        EXPECT_EQ(assigned.stages[1].size, 6);
    }
    // The external block survived the copies; an external buffer never grows.
    EXPECT_EQ(shared[3], 4);
    EXPECT_FALSE(code.stages[0].AppendString("x"));
}

TEST(ShaderProgramRequests, QueueCopiesAreIndependent)
{
    FakeBitmaps bitmaps;
    Array<ShaderProgramRequest> requests;
    ShaderProgramRequest request;
    request.description.tags = "queued";
    ShaderPixelTexture texture;
    texture.AdoptSource(GetShaderBitmapHooks().acquire("q.png"));
    request.description.pixelTextures.Add(texture);
    request.code.stages[0].AppendString("void main() {}");
    for (int i = 0; i < 3; ++i)
    {
        requests.Add(request);
    }
    request.description.Clear();
    texture.ResetSource();
    EXPECT_EQ(bitmaps.References("q.png"), 3);
    ShaderProgramRequest taken = requests[0];
    requests.RemoveAt(0);
    EXPECT_EQ(taken.description.tags, "queued");
    EXPECT_EQ(taken.code.stages[0].size, 14);
    requests.Free();
    EXPECT_EQ(bitmaps.References("q.png"), 1);
}

TEST(ShaderConstantLists, LayoutOfEntries)
{
    Array<ShaderConstant> constants;
    constants.Add(MakeConstant("a", ShaderTool::MakeVectorType(ShaderTool::TypeKind::Float, 4), 1));
    constants.Add(MakeConstant("b", ShaderTool::MakeMatrixType(4), 2));
    constants.Add(MakeConstant("c", ShaderTool::MakeVectorType(ShaderTool::TypeKind::Int, 4), 1));
    constants.Add(MakeConstant("d", ShaderTool::MakeMatrixType(3), 1));
    ShaderConstantList list;
    BuildShaderConstantList(list, constants);
    ASSERT_EQ(list.entryCount, 4);
    EXPECT_EQ(list.totalBytes, 224);
    const int sizes[] = {16, 128, 16, 64};
    const int offsets[] = {0, 16, 144, 160};
    const int kinds[] = {1, 2, 3, 0};
    const int elements[] = {1, 2, 1, 1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(list.entries[i].byteSize, sizes[i]) << i;
        EXPECT_EQ(list.entries[i].value - list.values, offsets[i]) << i;
        EXPECT_EQ(list.entries[i].valueKind, kinds[i]) << i;
        EXPECT_EQ(list.entries[i].elementCount, elements[i]) << i;
        EXPECT_EQ(list.entries[i].changed, 1) << i;
        EXPECT_EQ(list.entries[i].semantic, 1) << i;
    }
    EXPECT_STREQ(list.entries[1].name, "b");
    for (int i = 0; i < list.totalBytes; ++i)
    {
        ASSERT_EQ(list.values[i], 0) << i;
    }
    // An empty array leaves the list as it is.
    BuildShaderConstantList(list, Array<ShaderConstant>());
    EXPECT_EQ(list.entryCount, 4);
    FreeShaderConstantList(list);
    EXPECT_EQ(list.entries, nullptr);
}

TEST(ShaderStrings, ConcatStrings)
{
    String unset;
    EXPECT_EQ(ConcatStrings(unset, "text"), "text");
    EXPECT_EQ(ConcatStrings(String("res://shaders/"), (const char*)nullptr), "res://shaders/");
    EXPECT_EQ(ConcatStrings(String("a/"), String("b.xml")), "a/b.xml");
    EXPECT_STREQ(ShaderStageName(4), "rmiss");
    EXPECT_STREQ(ShaderStageName(6), "?");
}
