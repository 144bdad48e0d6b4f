// Model records: vertex formats, bounds, normals, tangents, material passes, transforms and triangle order.
#include <cmath>

#include "ModelTestSupport.h"

TEST(ModelGeometry, VertexFormatNames)
{
    // Names follow the bit order. 495 is all bits up to 256 except 16, so the second texture
    // coordinate is missing from its text. Bit 512 has no name and yields nothing, and the unnamed
    // bit 1024 after 16 adds no text but leaves the comma behind.
    struct Case
    {
        uint32_t format;
        const char* text;
    } cases[] = {
        {7, "POSITION,COLOR,TEXTURE_COORDINATE_0"},
        {495, "POSITION,COLOR,TEXTURE_COORDINATE_0,NORMAL,TANGENT,BITANGENT,4_BONE_INDICES,4_BONE_WEIGHTS"},
        {512, ""},
        {0, ""},
        {16 | 1024, "TEXTURE_COORDINATE_1,"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(VertexFormatToString(c.format).CStr(), c.text) << c.format;
    }
}

TEST(ModelGeometry, EmptyModelKeepsInvertedBox)
{
    Model model;
    model.CalculateBounds();
    // The box starts inside out so that the first vertex would replace both ends. Without vertices
    // it stays that way, so code that uses the bounds has to allow for a minimum above the
    // maximum.
    EXPECT_FLOAT_EQ(model.boundsMin[0], 1e6f);
    EXPECT_FLOAT_EQ(model.boundsMax[2], -1e6f);
    EXPECT_EQ(model.sphereRadius, 0);
    EXPECT_FALSE(model.IsSkinned());
}

// The merged sphere keeps its radius whole (a truncated one, 11 here, would leave the ends outside and let
// culling drop geometry that is in view).
TEST(ModelGeometry, SurfaceSpheresMergeIntoOneThatEnclosesThemAll)
{
    // On the x axis the spheres span -10.5 to 10.5 and -7.25 to 13.25. Together that is -10.5 to
    // 13.25, a length of 23.75, which gives radius 11.875 and centre 1.375.
    Model model;
    ModelSurface* a = MakeSurface({-10.5f, 0, 0, 10.5f, 0, 0, 0, 0, 0}, {0, 1, 2});
    ModelSurface* b = MakeSurface({3 - 10.25f, 0, 0, 3 + 10.25f, 0, 0, 3, 0, 0}, {0, 1, 2});
    model.AddSurface(a);
    model.AddSurface(b);
    model.CalculateBounds();
    EXPECT_FLOAT_EQ(a->boundsRadius, 10.5f);
    EXPECT_FLOAT_EQ(b->boundsRadius, 10.25f);
    EXPECT_NEAR(model.sphereCenter[0], 1.375f, 1e-5);
    EXPECT_NEAR(model.sphereRadius, 11.875f, 1e-5);
    for (float x : {-10.5f, 13.25f})
    {
        EXPECT_LE(std::fabs(x - model.sphereCenter[0]), model.sphereRadius + 1e-5f) << x;
    }
    // The cylinder stands on the model's own z axis and not on the sphere's centre, so its radius
    // is the farthest reach from x = 0, here 13.25.
    EXPECT_FLOAT_EQ(model.cylinderRadius, 13.25f);
    EXPECT_EQ(a->owner, &model);
}

TEST(ModelGeometry, CollinearTextureCoordinatesGiveFallbackTangents)
{
    ModelSurface* s = MakeSurface({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    for (int v = 0; v < 3; ++v)
    {
        // The coordinates are (0,0), (1,1) and (2,2). Their determinant, 1 x 2 - 2 x 1, is zero,
        // so no tangent can be solved and dividing by it would give infinities. Fixed axes are
        // expected instead.
        s->textureCoordinates[v * 2] = (float)v;
        s->textureCoordinates[v * 2 + 1] = (float)v; // all on one line
    }
    s->CalculateTangents();
    for (int v = 0; v < 3; ++v)
    {
        EXPECT_FLOAT_EQ(s->tangents[v * 3 + 1], -1.0f);
        EXPECT_FLOAT_EQ(s->bitangents[v * 3 + 2], 1.0f);
    }
    delete s;
}

TEST(ModelGeometry, NormalsFollowTheWindingAndAreNormalised)
{
    ModelSurface* s = MakeSurface({0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 5}, {0, 1, 2});
    s->CalculateNormals();
    // (p2 - p0) x (p1 - p0) = (0,2,0) x (2,0,0) = (0,0,-4)
    EXPECT_FLOAT_EQ(s->normals[2], -1.0f);
    EXPECT_FLOAT_EQ(s->normals[5], -1.0f);
    EXPECT_FLOAT_EQ(s->normals[11], 0.0f); // unreferenced vertex stays zero
    delete s;
}

TEST(ModelGeometry, MaterialPassesFromAlphaAndTags)
{
    // Alpha or the WATER tag moves a material to pass 3 with blending. FOLIAGE brings it back to
    // pass 1 but leaves the blend mode at normal, so pass and blend mode have to be decided
    // separately.
    struct Case
    {
        const char* tags;
        bool alpha;
        int pass;
        cv_blend_mode_t blend;
    } cases[] = {
        {"", false, 1, CV_BLEND_MODE_REPLACE},
        {"", true, 3, CV_BLEND_MODE_NORMAL},
        {"WATER,", false, 3, CV_BLEND_MODE_NORMAL},
        {"WATER,FOLIAGE,", false, 1, CV_BLEND_MODE_NORMAL},
    };
    for (const Case& c : cases)
    {
        Model model;
        ModelSurfaceMaterial* m = new ModelSurfaceMaterial();
        m->tags.Parse(c.tags);
        m->diffuseHasAlpha = c.alpha;
        model.AddMaterial(m);
        model.ResolveShaderEffects();
        EXPECT_EQ(m->pass, c.pass) << c.tags;
        EXPECT_EQ(m->blendMode, c.blend) << c.tags;
    }
}

TEST(ModelGeometry, SelfIlluminatedOnlyAsWholeWord)
{
    // Commas, semicolons, blanks and the ends of the text bound a word. Letters and underscores
    // continue it, so a plain substring search would wrongly accept the fourth and fifth cases.
    struct Case
    {
        const char* text;
        bool expected;
    } cases[] = {{"SELF_ILLUMINATED", true},    {"A,SELF_ILLUMINATED,", true}, {"x;SELF_ILLUMINATED b", true},
                 {"SELF_ILLUMINATED_X", false}, {"NOSELF_ILLUMINATED", false}, {"", false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(ModelSurfaceMaterial::HasSelfIlluminatedWord(c.text), c.expected) << c.text;
    }
}

TEST(ModelGeometry, TransformMovesPositionsAndTurnsNormals)
{
    ModelSurface* s = MakeSurface({1, 2, 3, 0, 0, 0, 1, 0, 0}, {0, 1, 2});
    Matrix4 m;
    // With the two lines below this maps x to 10 - y, y to x and z to 2z, so (1, 2, 3) becomes (8,
    // 1, 6). The normal (0, 0, -1) turns into (0, 0, -2) and comes back to length 1.
    m.m[0] = 0, m.m[1] = -1, m.m[4] = 1, m.m[5] = 0; // quarter turn about z
    m.m[3] = 10;
    m.m[10] = 2; // scale on z; normals are normalised again
    s->Transform(m);
    EXPECT_FLOAT_EQ(s->positions[0], 8);
    EXPECT_FLOAT_EQ(s->positions[1], 1);
    EXPECT_FLOAT_EQ(s->positions[2], 6);
    EXPECT_FLOAT_EQ(s->normals[2], -1);
    delete s;
}

TEST(ModelGeometry, TrianglesSortNearestFirstAndStable)
{
    // Three triangles at x = 30, 10, 10 (equal keys keep their order), point at origin.
    std::vector<float> p;
    for (float x : {30.f, 10.f, 10.f})
    {
        for (int k = 0; k < 3; ++k)
        {
            p.insert(p.end(), {x, (float)k, 0});
        }
    }
    // The third triangle is listed backwards as 8, 7, 6. That shows that triangles move as whole
    // units with their winding kept, and it tells the two equally distant ones apart.
    ModelSurface* s = MakeSurface(p, {0, 1, 2, 3, 4, 5, 8, 7, 6});
    float point[3] = {0, 0, 0};
    s->SortTrianglesByDistance(point);
    std::vector<uint16_t> got(s->indices, s->indices + 9);
    EXPECT_EQ(got, (std::vector<uint16_t>{3, 4, 5, 8, 7, 6, 0, 1, 2}));
    delete s;
}

TEST(ModelGeometry, FillVertexArraysWritesWhiteWithoutColours)
{
    Model model;
    ModelSurface* s = MakeSurface({1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2});
    // The colour array is released with free, and the pointer is cleared so that the surface
    // counts as having no colours and does not free the array again.
    free(s->colors);
    s->colors = nullptr;
    model.AddSurface(s);
    model.FillVertexArrays();
    for (int v = 0; v < 3; ++v)
    {
        uint32_t c;
        // A vertex takes 24 bytes: 12 for the position, 4 for the colour and 8 for the texture
        // coordinate. The colour thus sits at offset 12, and memcpy reads it without any alignment
        // demand.
        memcpy(&c, s->vertexArray + v * 24 + 12, 4);
        EXPECT_EQ(c, 0xFFFFFFFFu);
        float x;
        memcpy(&x, s->vertexArray + v * 24, 4);
        EXPECT_FLOAT_EQ(x, 1 + 3 * v);
    }
}

TEST(ModelGeometry, UnknownFormatIsReported)
{
    ModelMessages messages;
    ModelSurface* s = MakeSurface({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    // Format 3 is position and colour alone, which has no buffer, so the call returns null and
    // logs one message. The listener has to exist before the call to catch it.
    EXPECT_EQ(Model::GetVertexBufferForVertexFormat(s, 3), nullptr);
    EXPECT_TRUE(messages.Has("failed to return vertex buffer for format 'POSITION,COLOR'", 1))
        << messages.All();
    EXPECT_EQ(Model::GetVertexBufferForVertexFormat(s, 7), nullptr); // never built yet
    delete s;
}
