/*
 * Keeps a height, normal and light colour at each point of a grid laid over a stage's cells, and
 * turns them into textured blocks for drawing. Init sizes the arrays, edits to heights or tiles
 * raise flags, and Draw consumes the flags and refreshes only dirty blocks. Lighting is additive:
 * ambient first overwrites the vertex colours, then each light is added once, over the whole grid
 * or inside a dirty rectangle during a partial relight. Bake renders the ground into a texture
 * that the blocks then share. A map from stage to grid connects these methods to the stage
 * lighting interface and the groundgrid functions.
 */
#include "world/GroundGrid.h"

#include <cmath>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/HighLevelRenderer.h"
#include "content/Model.h"
#include "cv/Threading.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"
#include "world/Camera.h"
#include "world/SODecal.h"
#include "world/StageRenderer.h"
#include "world/StageServices.h"
#include "world/Geometry.h"
#include "world/GroundTileType.h"
#include "world/SOLight.h"
#include "world/Stage.h"
#include "world/StageLog.h"
#include "world/StageQueries.h"
#include "world/StageServices.h"

namespace
{
constexpr int kMaxOccluders = 2048;
constexpr uint32_t kStaticSolid = STAGE_ACTOR_STATIC | STAGE_ACTOR_SOLID;
constexpr int kSphereCollider = 2;
// While this is null, ApplyShadowedLight gathers no occluders and treats its points as fully lit.
bool (*s_castsShadows)(const StageObject* actor) = nullptr;

// Takes the matrix as row, column with the translation in column 3. The bottom row is not read, so
// only affine matrices give a correct point.
Vector3 TransformPoint(const Matrix4& m, const Vector3& p)
{
    return Vector3{m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2) * p.z + m.At(0, 3),
                   m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2) * p.z + m.At(1, 3),
                   m.At(2, 0) * p.x + m.At(2, 1) * p.y + m.At(2, 2) * p.z + m.At(2, 3)};
}

// Keeps a grid's arrays well inside memory and int range whatever the stage file asked for.
constexpr int64_t kMaxPoints = int64_t(1) << 24;

// Truncates toward zero and clamps; NaN goes to lo.
int32_t ToIndex(float value, int32_t lo, int32_t hi)
{
    if (!(value > float(lo)))
    {
        return lo;
    }
    if (value >= float(hi))
    {
        return hi;
    }
    return int32_t(value);
}

// As Clamp, but a NaN value gives lo (Clamp lets it through).
float ClampNaNToLow(float value, float lo, float hi)
{
    if (!(value > lo))
    {
        return lo;
    }
    return value < hi ? value : hi;
}

// A vector of zero or NaN length comes back unchanged, which avoids a division by zero; callers
// cannot count on unit length in that case.
Vector3 Normalised(const Vector3& v)
{
    float length = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0f))
    {
        return v;
    }
    return Vector3{v.x / length, v.y / length, v.z / length};
}

// The contribution may be negative, since lights can darken. The sum is held to 0..255 so that it
// cannot spill into the neighbouring colour byte: 200 + 80.5 gives 255 and 10 - 30 gives 0.
// Fractions are cut off, not rounded.
uint32_t AddChannel(uint32_t channel, float contribution)
{
    float sum = float(channel) + contribution;
    if (!(sum > 0.0f))
    {
        return 0;
    }
    if (sum >= 255.0f)
    {
        return 255;
    }
    return uint32_t(sum);
}
} // namespace

void GroundGrid_SetShadowCasterQuery(bool (*castsShadows)(const StageObject* actor))
{
    s_castsShadows = castsShadows;
}

GroundGrid::~GroundGrid()
{
    Free();
}

// The blocks are reset first, because their models are reached through the array and the counts
// cleared below. Zeroed counts and null pointers make the accessors answer null and the block
// loops do nothing, so a second call does no harm.
void GroundGrid::Free()
{
    ResetBlocks();
    if (groundTexture != nullptr)
    {
        CV_Graphics_ReleaseBitmap(groundTexture);
        groundTexture = nullptr;
    }
    delete[] vertices;
    delete[] points;
    delete[] blocks;
    vertices = nullptr;
    points = nullptr;
    blocks = nullptr;
    pointsAcross = pointsDown = 0;
    blocksAcross = blocksDown = 0;
}

bool GroundGrid::Init(Stage* owner, int32_t newSubdivisions)
{
    if (owner == nullptr)
    {
        Free();
        return false;
    }
    bool ok = Init(owner->GetWidth(), owner->GetHeight(), owner->GetCellSize(), newSubdivisions);
    // Set after the inner Init, which clears the stage. It is set even when that call failed,
    // leaving a grid that knows its stage but has no points.
    stage = owner;
    return ok;
}

// Replaces whatever the grid held, and on failure leaves it empty. Points sit on cell corners, so
// each direction has one more than its number of steps: 20 x 15 cells with 2 subdivisions give 41
// x 31 = 1271 points.
bool GroundGrid::Init(int32_t newCellsAcross, int32_t newCellsDown, int32_t newCellSize,
                      int32_t newSubdivisions)
{
    Free();
    stage = nullptr;
    // Both flags start raised so that the first Draw copies heights and rebuilds the blocks.
    tilesChanged = true;
    heightsChanged = true;
    if (newCellsAcross < 0 || newCellsDown < 0 || newSubdivisions < 1 || newCellSize < 1)
    {
        StageLog(1, "GroundGrid: invalid size %d x %d (cell size %d, %d subdivisions)", newCellsAcross,
                 newCellsDown, newCellSize, newSubdivisions);
        return false;
    }
    int64_t across = int64_t(newSubdivisions) * newCellsAcross + 1;
    int64_t down = int64_t(newSubdivisions) * newCellsDown + 1;
    // The separate limits come before the product on purpose: once both sides are at most 2^24,
    // their product fits easily in 64 bits. The world size is checked too, because it is stored as
    // a 32-bit integer.
    if (across > kMaxPoints || down > kMaxPoints || across * down > kMaxPoints ||
        int64_t(newCellsAcross) * newCellSize > INT32_MAX || int64_t(newCellsDown) * newCellSize > INT32_MAX)
    {
        StageLog(1, "GroundGrid: grid of %lld x %lld points is too large", (long long)across,
                 (long long)down);
        return false;
    }
    points = new (std::nothrow) GroundGridPoint[across * down];
    vertices = new (std::nothrow) GroundGridVertex[across * down];
    // Both arrays succeed or neither is kept; later code checks just one of them and then uses
    // both.
    if (points == nullptr || vertices == nullptr)
    {
        StageLog(1, "GroundGrid: out of memory for %lld points", (long long)(across * down));
        Free();
        return false;
    }
    cellsAcross = newCellsAcross;
    cellsDown = newCellsDown;
    cellSize = newCellSize;
    worldWidth = newCellsAcross * newCellSize;
    worldHeight = newCellsDown * newCellSize;
    subdivisions = newSubdivisions;
    pointsAcross = int32_t(across);
    pointsDown = int32_t(down);
    flat = true;
    // World positions before the first bake, so that lighting a stage that is never baked is right.
    SetVertexPositions(worldWidth > 0 ? worldWidth : 1, worldHeight > 0 ? worldHeight : 1, 0.0f, 0.0f, 0.0f);
    ComputeNormals();
    CreateBlocks();
    // Has to follow CreateBlocks, which makes every block clean. The marking inside
    // SetVertexPositions came too early to help, since there were no blocks yet.
    MarkAllBlocksDirty();
    partialRelight = false;
    lightingGeneration++;
    return true;
}

// Points are stored row by row. The pointer is null outside the grid and is valid only until the
// next Init or Free.
GroundGridPoint* GroundGrid::GetPoint(int32_t x, int32_t y)
{
    if (points == nullptr || x < 0 || y < 0 || x >= pointsAcross || y >= pointsDown)
    {
        return nullptr;
    }
    return &points[x + y * pointsAcross];
}

GroundGridVertex* GroundGrid::GetVertex(int32_t x, int32_t y)
{
    if (vertices == nullptr || x < 0 || y < 0 || x >= pointsAcross || y >= pointsDown)
    {
        return nullptr;
    }
    return &vertices[x + y * pointsAcross];
}

const GroundGridVertex* GroundGrid::GetVertex(int32_t x, int32_t y) const
{
    return const_cast<GroundGrid*>(this)->GetVertex(x, y);
}

// The slope at an inner point comes from the difference between its two neighbours on each axis,
// over twice the point spacing. With a cell size of 64 and 2 subdivisions dz is -64, so a rise of
// 64 between the x neighbours gives (64, 0, -64), or about (0.71, 0, -0.71) once normalised. Level
// ground gives (0, 0, -1).
void GroundGrid::ComputeNormals()
{
    if (points == nullptr)
    {
        return;
    }
    int32_t count = pointsAcross * pointsDown;
    // With two or fewer points in a direction there is no inner point to take differences at, so
    // the grid is declared flat.
    if (pointsAcross <= 2 || pointsDown <= 2)
    {
        for (int32_t i = 0; i < count; i++)
        {
            points[i].normal = Vector3{0.0f, 0.0f, -1.0f};
        }
        flat = true;
        return;
    }
    auto h = [this](int32_t x, int32_t y) { return points[x + y * pointsAcross].height; };
    float dz = -2.0f * float(cellSize) / float(subdivisions);
    for (int32_t y = 1; y < pointsDown - 1; y++)
    {
        for (int32_t x = 1; x < pointsAcross - 1; x++)
        {
            Vector3 n{h(x + 1, y) - h(x - 1, y), h(x, y + 1) - h(x, y - 1), dz};
            points[x + y * pointsAcross].normal = Normalised(n);
        }
    }
    // Border points have no neighbour on one side and borrow the normal next to them. Columns go
    // first: the row loop below then copies rows whose ends are already filled, which is how the
    // corners get a proper value.
    for (int32_t y = 0; y < pointsDown; y++)
    {
        GroundGridPoint* row = &points[y * pointsAcross];
        row[0].normal = row[1].normal;
        row[pointsAcross - 1].normal = row[pointsAcross - 2].normal;
    }
    for (int32_t x = 0; x < pointsAcross; x++)
    {
        points[x].normal = points[x + pointsAcross].normal;
        points[x + (pointsDown - 1) * pointsAcross].normal =
            points[x + (pointsDown - 2) * pointsAcross].normal;
    }
}

// Heights live in the points, while drawing and lighting read the vertices, so a height edit has
// no visible effect until this runs. It also refreshes the normals, which depend on the same
// heights.
void GroundGrid::CopyHeightsToVertices()
{
    if (points == nullptr)
    {
        return;
    }
    int32_t count = pointsAcross * pointsDown;
    for (int32_t i = 0; i < count; i++)
    {
        vertices[i].z = points[i].height;
    }
    ComputeNormals();
    MarkAllBlocksDirty();
}

// Heights are dealt with here, but a tile change is only reported: the caller that gets true must
// rebuild the blocks, because the flag is already cleared and will not be reported again.
bool GroundGrid::ConsumeChanges()
{
    if (heightsChanged)
    {
        heightsChanged = false;
        CopyHeightsToVertices();
    }
    bool tiles = tilesChanged;
    tilesChanged = false;
    return tiles;
}

// Cell corners are every subdivisions-th point, so with 2 subdivisions cell (3, 2) reads point (6,
// 4). The far edge is valid too, as cell number cellsAcross names the last column of points.
// Outside the grid the height is 0.
float GroundGrid::GetCornerHeight(int32_t cellX, int32_t cellY) const
{
    const GroundGridPoint* point = const_cast<GroundGrid*>(this)->GetPoint(
        int32_t(int64_t(subdivisions) * cellX), int32_t(int64_t(subdivisions) * cellY));
    return point != nullptr ? point->height : 0.0f;
}

void GroundGrid::Sample(float x, float y, int32_t* i, int32_t* j, float* tx, float* ty) const
{
    // World position becomes a point index plus a fraction. With a width of 640 and 21 points, x =
    // 80 gives 2.5, so i is 2 and tx is 0.5; x = 650 is held to 20, so i is 19 and tx is 1. The
    // index stops one short of the last point because callers also read i + 1, which is why they
    // must first make sure of two points each way.
    float fx = worldWidth > 0 ? x * float(pointsAcross - 1) / float(worldWidth) : 0.0f;
    float fy = worldHeight > 0 ? y * float(pointsDown - 1) / float(worldHeight) : 0.0f;
    // Clamped to the last point (not the last-but-one) so that the outermost strip still blends toward
    // the edge points instead of reading one flat value.
    fx = ClampNaNToLow(fx, 0.0f, float(pointsAcross - 1));
    fy = ClampNaNToLow(fy, 0.0f, float(pointsDown - 1));
    *i = int32_t(fx) < pointsAcross - 2 ? int32_t(fx) : pointsAcross - 2;
    *j = int32_t(fy) < pointsDown - 2 ? int32_t(fy) : pointsDown - 2;
    *tx = fx - float(*i);
    *ty = fy - float(*j);
}

// Blends the four surrounding points, each weighted by its nearness along x times its nearness
// along y. The flat flag overrules the stored heights, so code that writes heights must also clear
// it for them to be seen here.
float GroundGrid::GetHeightAt(float x, float y) const
{
    if (flat || points == nullptr || pointsAcross < 2 || pointsDown < 2)
    {
        return 0.0f;
    }
    int32_t i, j;
    float tx, ty;
    Sample(x, y, &i, &j, &tx, &ty);
    const GroundGridPoint* p = &points[i + j * pointsAcross];
    return p[0].height * (1 - tx) * (1 - ty) + p[1].height * tx * (1 - ty) +
           p[pointsAcross].height * (1 - tx) * ty + p[pointsAcross + 1].height * tx * ty;
}

Vector3 GroundGrid::GetNormalAt(float x, float y) const
{
    if (flat || points == nullptr || pointsAcross < 2 || pointsDown < 2)
    {
        return Vector3{0.0f, 0.0f, -1.0f};
    }
    int32_t i, j;
    float tx, ty;
    Sample(x, y, &i, &j, &tx, &ty);
    const GroundGridPoint* p = &points[i + j * pointsAcross];
    float w[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
    const Vector3* n[4] = {&p[0].normal, &p[1].normal, &p[pointsAcross].normal, &p[pointsAcross + 1].normal};
    Vector3 sum{0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 4; k++)
    {
        sum.x += n[k]->x * w[k];
        sum.y += n[k]->y * w[k];
        sum.z += n[k]->z * w[k];
    }
    // A blend of unit vectors that point different ways is shorter than one, so the length has to
    // be restored.
    return Normalised(sum);
}

// Blends the lit vertex colours channel by channel and scales bytes to 0..1. Alpha is fixed at 1
// whatever the vertices hold, and without a grid the answer is plain white, so callers that
// multiply by it see no change.
Color GroundGrid::GetLightColorAt(float x, float y) const
{
    if (vertices == nullptr || pointsAcross < 2 || pointsDown < 2)
    {
        return Color{1.0f, 1.0f, 1.0f, 1.0f};
    }
    int32_t i, j;
    float tx, ty;
    Sample(x, y, &i, &j, &tx, &ty);
    const GroundGridVertex* v = &vertices[i + j * pointsAcross];
    float w[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
    uint32_t c[4] = {v[0].color, v[1].color, v[pointsAcross].color, v[pointsAcross + 1].color};
    Color out{0.0f, 0.0f, 0.0f, 1.0f};
    for (int k = 0; k < 4; k++)
    {
        out.r += float((c[k] >> 16) & 0xFF) * w[k];
        out.g += float((c[k] >> 8) & 0xFF) * w[k];
        out.b += float(c[k] & 0xFF) * w[k];
    }
    out.r /= 255.0f;
    out.g /= 255.0f;
    out.b /= 255.0f;
    return out;
}

// Works in fractions of the grid: positions are divided by the world's width and height, and the
// radius by the height. The weight is the radius fraction minus the distance, so the radius also
// sets the strength. On a world 1000 high, radius 100 and amount 50 lift a point right at the
// centre by 50 * 0.1 = 5.
void GroundGrid::RaiseHeights(float x, float y, float radius, float amount)
{
    if (points == nullptr || worldWidth <= 0 || worldHeight <= 0)
    {
        return;
    }
    float cx = x / float(worldWidth);
    float cy = y / float(worldHeight);
    float rr = radius / float(worldHeight);
    // Bounds of the points worth visiting, one wider on each side to make up for truncation. The
    // upper bounds are exclusive and may equal the point count.
    int32_t c0 = ToIndex((cx - rr) * float(pointsAcross) - 1.0f, 0, pointsAcross);
    int32_t c1 = ToIndex((cx + rr) * float(pointsAcross) + 1.0f, 0, pointsAcross);
    int32_t r0 = ToIndex((cy - rr) * float(pointsDown) - 1.0f, 0, pointsDown);
    int32_t r1 = ToIndex((cy + rr) * float(pointsDown) + 1.0f, 0, pointsDown);
    for (int32_t row = r0; row < r1; row++)
    {
        for (int32_t column = c0; column < c1; column++)
        {
            float dx = float(column) / float(pointsAcross) - cx;
            float dy = float(row) / float(pointsDown) - cy;
            float w = ClampNaNToLow(rr - sqrtf(dx * dx + dy * dy), 0.0f, 1.0f);
            points[column + row * pointsAcross].height += amount * w;
        }
    }
    // Without clearing flat, GetHeightAt would go on answering 0; without the other flag, Draw
    // would go on showing the old heights.
    flat = false;
    heightsChanged = true;
}

// Uses the same brush and weight as RaiseHeights, but moves each height a fraction of the way to
// the target. As the weight is at most 1 it cannot overshoot. A weight of 0.1 takes a height of 0
// to 5 when the target is 50, and repeated calls come ever closer.
void GroundGrid::BlendHeightsToward(float x, float y, float radius, float target)
{
    if (points == nullptr || worldWidth <= 0 || worldHeight <= 0)
    {
        return;
    }
    float cx = x / float(worldWidth);
    float cy = y / float(worldHeight);
    float rr = radius / float(worldHeight);
    int32_t c0 = ToIndex((cx - rr) * float(pointsAcross) - 1.0f, 0, pointsAcross);
    int32_t c1 = ToIndex((cx + rr) * float(pointsAcross) + 1.0f, 0, pointsAcross);
    int32_t r0 = ToIndex((cy - rr) * float(pointsDown) - 1.0f, 0, pointsDown);
    int32_t r1 = ToIndex((cy + rr) * float(pointsDown) + 1.0f, 0, pointsDown);
    for (int32_t row = r0; row < r1; row++)
    {
        for (int32_t column = c0; column < c1; column++)
        {
            float dx = float(column) / float(pointsAcross) - cx;
            float dy = float(row) / float(pointsDown) - cy;
            float w = ClampNaNToLow(rr - sqrtf(dx * dx + dy * dy), 0.0f, 1.0f);
            float& h = points[column + row * pointsAcross].height;
            h += (target - h) * w;
        }
    }
    flat = false;
    heightsChanged = true;
}

// The texture must have the world's proportions, because one scale taken from the widths serves
// both axes. For a 2048 x 1024 world and a 1024 x 512 texture s is 2, and y runs to 2 * 512 =
// 1024. Texture coordinates run from 0 at the first point to 1 at the last.
void GroundGrid::SetVertexPositions(int32_t textureWidth, int32_t textureHeight, float ox, float oy, float oz)
{
    if (vertices == nullptr || textureWidth <= 0 || textureHeight <= 0)
    {
        return;
    }
    float s = float(worldWidth) / float(textureWidth);
    float spanX = float(pointsAcross > 1 ? pointsAcross - 1 : 1);
    float spanY = float(pointsDown > 1 ? pointsDown - 1 : 1);
    for (int32_t i = 0; i < pointsDown; i++)
    {
        for (int32_t j = 0; j < pointsAcross; j++)
        {
            GroundGridVertex& v = vertices[j + i * pointsAcross];
            v.x = s * float(textureWidth) * float(j) / spanX + ox;
            v.y = s * float(textureHeight) * float(i) / spanY + oy;
            v.z = points[j + i * pointsAcross].height + oz;
            v.u = float(j) / spanX;
            v.v = float(i) / spanY;
        }
    }
    MarkAllBlocksDirty();
}

// Packs alpha, red, green and blue from the highest byte down. Values outside 0..1 are clamped and
// fractions dropped, so 0.5 becomes 127.
uint32_t GroundGrid::PackColor(const Color& color)
{
    auto byte = [](float c) { return uint32_t(ToIndex(c * 255.0f, 0, 255)); };
    return (byte(color.a) << 24) | (byte(color.r) << 16) | (byte(color.g) << 8) | byte(color.b);
}

// Overwrites light that was already added, so on a full relight it must come before the lights.
// During a partial relight the colour is only remembered, because points outside the dirty
// rectangle have to keep their light; FillDirtyRectWithAmbient resets the ones inside.
void GroundGrid::SetAmbientColor(const Color& color)
{
    ambientColor = color;
    if (partialRelight || vertices == nullptr)
    {
        return;
    }
    uint32_t packed = PackColor(color);
    int32_t count = pointsAcross * pointsDown;
    for (int32_t i = 0; i < count; i++)
    {
        vertices[i].color = packed;
    }
    MarkAllBlocksDirty();
}

// The second step of a partial relight, run after the rectangle is complete and before lights are
// added. It leaves the blocks unmarked; MarkDirtyRectBlocks does that.
void GroundGrid::FillDirtyRectWithAmbient(const Color& color)
{
    if (vertices == nullptr)
    {
        return;
    }
    uint32_t packed = PackColor(color);
    for (int32_t y = dirtyMin.y; y < dirtyMax.y && y < pointsDown; y++)
    {
        for (int32_t x = dirtyMin.x; x < dirtyMax.x && x < pointsAcross; x++)
        {
            if (x >= 0 && y >= 0)
            {
                vertices[x + y * pointsAcross].color = packed;
            }
        }
    }
}

// Opens a partial relight. The rectangle starts inside out, with its minimum at the last point and
// its maximum at the first, so that the first expansion shrinks and grows it to real bounds. Until
// then it covers nothing.
void GroundGrid::BeginPartialRelight()
{
    partialRelight = true;
    lightingGeneration++;
    dirtyMin = GroundGridIntPoint{pointsAcross - 1, pointsDown - 1};
    dirtyMax = GroundGridIntPoint{0, 0};
}

// The rectangle keeps its last bounds, but the light methods no longer restrict themselves to it.
void GroundGrid::EndPartialRelight()
{
    partialRelight = false;
    lightingGeneration++;
}

// Estimates how far from its foot a light still matters on the ground, which narrows as the light
// moves away from z = 0. With radius 200, height 100 and cell size 32 it is cos(45 degrees) * 200
// + 32, about 173. The added cell is a margin, the result never exceeds the radius, and a light
// further from the ground than its radius reaches 0.
float GroundGrid::GetLightGroundReach(const SOLight* light) const
{
    if (light == nullptr)
    {
        return 0.0f;
    }
    float r = light->GetRadius();
    float hz = fabsf(light->transform.worldPosition.z);
    if (!(r >= hz) || !(r > 0.0f))
    {
        return 0.0f;
    }
    float reach = cosf(hz / r * float(M_PI) / 2.0f) * r + float(cellSize);
    return reach < r ? reach : r;
}

// Grows the rectangle to include a world-space box; the two z values are ignored. Minimums are
// inclusive and maximums exclusive, with one extra point on each side, so even a box of zero size
// covers something when it lies inside the grid.
void GroundGrid::ExpandDirtyRectByBounds(float minX, float minY, float, float maxX, float maxY, float)
{
    if (worldWidth <= 0 || worldHeight <= 0)
    {
        return;
    }
    int32_t x0 = ToIndex(minX * float(pointsAcross) / float(worldWidth) - 1.0f, 0, pointsAcross);
    int32_t y0 = ToIndex(minY * float(pointsDown) / float(worldHeight) - 1.0f, 0, pointsDown);
    int32_t x1 = ToIndex(maxX * float(pointsAcross) / float(worldWidth) + 1.0f, 0, pointsAcross);
    int32_t y1 = ToIndex(maxY * float(pointsDown) / float(worldHeight) + 1.0f, 0, pointsDown);
    dirtyMin.x = x0 < dirtyMin.x ? x0 : dirtyMin.x;
    dirtyMin.y = y0 < dirtyMin.y ? y0 : dirtyMin.y;
    dirtyMax.x = x1 > dirtyMax.x ? x1 : dirtyMax.x;
    dirtyMax.y = y1 > dirtyMax.y ? y1 : dirtyMax.y;
}

void GroundGrid::ExpandDirtyRectByLight(const SOLight* light)
{
    if (light == nullptr)
    {
        return;
    }
    float e = GetLightGroundReach(light);
    const Vector3& l = light->transform.worldPosition;
    ExpandDirtyRectByBounds(l.x - e, l.y - e, 0.0f, l.x + e, l.y + e, 0.0f);
}

// Converts the middle of the rectangle from points back to world units, counting each point as
// worldWidth / pointsAcross wide. With 21 points over 640 units, bounds 5 and 10 give 7.5 * 640 /
// 21, about 228.6.
void GroundGrid::GetDirtyRectCenter(float* x, float* y) const
{
    *x = pointsAcross > 0 ? float(dirtyMin.x + dirtyMax.x) / 2.0f * float(worldWidth) / float(pointsAcross)
                          : 0.0f;
    *y = pointsDown > 0 ? float(dirtyMin.y + dirtyMax.y) / 2.0f * float(worldHeight) / float(pointsDown)
                        : 0.0f;
}

// Multiplies in 64 bits before dividing, which avoids overflow and keeps precision. Bounds 5 and
// 10 from the same example give 3200 / 21, cut to 152.
void GroundGrid::GetDirtyRectSize(float* width, float* height) const
{
    *width = pointsAcross > 0 ? float(int64_t(dirtyMax.x - dirtyMin.x) * worldWidth / pointsAcross) : 0.0f;
    *height = pointsDown > 0 ? float(int64_t(dirtyMax.y - dirtyMin.y) * worldHeight / pointsDown) : 0.0f;
}

// Divides the cells into blocks and trims those at the far edges. When the cell count is an exact
// multiple of the block size, the extra column or row is 0 cells wide or high; it has no shown
// cells and so never gets a model.
void GroundGrid::CreateBlocks()
{
    ResetBlocks();
    delete[] blocks;
    blocks = nullptr;
    blocksAcross = cellsAcross / kBlockWidthCells + 1;
    blocksDown = cellsDown / kBlockHeightCells + 1;
    blocks = new (std::nothrow) Block[int64_t(blocksAcross) * blocksDown];
    if (blocks == nullptr)
    {
        // With zero counts the loops over blocks do nothing and BlockAt answers null, so a failed
        // allocation leaves a grid that still has heights and light but draws no blocks.
        blocksAcross = blocksDown = 0;
        return;
    }
    for (int32_t i = 0; i < blocksDown; i++)
    {
        for (int32_t j = 0; j < blocksAcross; j++)
        {
            Block& block = blocks[j + i * blocksAcross];
            block.cellX = kBlockWidthCells * j;
            block.cellY = kBlockHeightCells * i;
            int32_t w = cellsAcross - block.cellX;
            int32_t h = cellsDown - block.cellY;
            block.widthCells = w < kBlockWidthCells ? w : kBlockWidthCells;
            block.heightCells = h < kBlockHeightCells ? h : kBlockHeightCells;
            block.dirty = false;
            block.visibleCellCount = 0;
        }
    }
}

void GroundGrid::MarkAllBlocksDirty()
{
    for (int32_t i = 0; i < blocksAcross * blocksDown; i++)
    {
        blocks[i].dirty = true;
    }
}

void GroundGrid::ClearBlockDirty()
{
    for (int32_t i = 0; i < blocksAcross * blocksDown; i++)
    {
        blocks[i].dirty = false;
    }
}

bool GroundGrid::IsBlockDirty(int32_t column, int32_t row) const
{
    if (blocks == nullptr || column < 0 || row < 0 || column >= blocksAcross || row >= blocksDown)
    {
        return false;
    }
    return blocks[column + row * blocksAcross].dirty;
}

int32_t GroundGrid::GetBlockWidthCells(int32_t column) const
{
    return (blocks != nullptr && column >= 0 && column < blocksAcross) ? blocks[column].widthCells : 0;
}

int32_t GroundGrid::GetBlockHeightCells(int32_t row) const
{
    // Blocks in one row share a height, so the first one speaks for the row, just as the top block
    // does for a column's width.
    return (blocks != nullptr && row >= 0 && row < blocksDown) ? blocks[row * blocksAcross].heightCells : 0;
}

// Turns point bounds into cell bounds and then into block bounds. In the helper, lo 10 and hi 40
// with size 16 and 4 blocks give from 0 and to 3, so blocks 0, 1 and 2 are marked. Both results
// are clamped, since the dirty maximum may lie one past the last point.
void GroundGrid::MarkDirtyRectBlocks()
{
    if (blocks == nullptr || subdivisions < 1)
    {
        return;
    }
    auto range = [](int32_t lo, int32_t hi, int32_t size, int32_t count, int32_t* from, int32_t* to)
    {
        int32_t a = lo / size;
        *from = a < 0 ? 0 : (a > count ? count : a);
        int32_t b = hi / size + 1;
        *to = b < 0 ? 0 : (b > count ? count : b);
    };
    int32_t x0, x1, y0, y1;
    range(dirtyMin.x / subdivisions, dirtyMax.x / subdivisions, kBlockWidthCells, blocksAcross, &x0, &x1);
    range(dirtyMin.y / subdivisions, dirtyMax.y / subdivisions, kBlockHeightCells, blocksDown, &y0, &y1);
    for (int32_t row = y0; row < y1; row++)
    {
        for (int32_t column = x0; column < x1; column++)
        {
            blocks[column + row * blocksAcross].dirty = true;
        }
    }
}

// Decides which cells go into the block models. A tile whose diffuse bitmap has flag bit 1 is left
// out here, because Draw puts it on top as a separate quad in pass 3. A tile without a bitmap
// still counts.
bool GroundGrid::IsCellShown(const StageCellTile* cell)
{
    if (cell == nullptr || cell->flag == 0 || cell->tileType == nullptr || cell->tileType->skipRendering)
    {
        return false;
    }
    const cv_bitmap_t* diffuse = cell->tileType->diffuse;
    return diffuse == nullptr || (diffuse->flags & 1u) == 0;
}

int32_t GroundGrid::CountShownCells(int32_t column, int32_t row) const
{
    // The stage must still have the size the grid was built for. After a stage resize without a
    // matching Init the count is 0, which keeps the loop from asking for cells the two do not
    // share.
    if (stage == nullptr || !stage->HasCells() || blocks == nullptr || column < 0 || row < 0 ||
        column >= blocksAcross || row >= blocksDown || stage->GetWidth() != cellsAcross ||
        stage->GetHeight() != cellsDown)
    {
        return 0;
    }
    const Block& block = blocks[column + row * blocksAcross];
    int32_t count = 0;
    for (int32_t y = block.cellY; y < block.cellY + block.heightCells; y++)
    {
        for (int32_t x = block.cellX; x < block.cellX + block.widthCells; x++)
        {
            count += IsCellShown(stage->GetCell(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Writes six vertices for each small square of each shown cell, so 10 cells with 2 subdivisions
// need 10 * 4 * 6 = 240. The capacity is checked before anything is written, and -1 means the
// buffer was too small. Nothing is shared between triangles, so plain consecutive indices can draw
// the result.
int32_t GroundGrid::FillBlockVertices(int32_t column, int32_t row, const cv_bitmap_t* groundTexture,
                                      GroundBlockVertex* out, int32_t capacity) const
{
    int32_t shown = CountShownCells(column, row);
    if (int64_t(shown) * subdivisions * subdivisions * 6 > capacity)
    {
        return -1;
    }
    if (shown == 0)
    {
        return 0;
    }
    // The ground texture may occupy only part of a larger one, so the grid's 0..1 coordinates are
    // mapped into its own rectangle.
    float left = 0.0f, top = 0.0f, right = 1.0f, bottom = 1.0f;
    if (groundTexture != nullptr)
    {
        left = groundTexture->uv_left;
        top = groundTexture->uv_top;
        right = groundTexture->uv_right;
        bottom = groundTexture->uv_bottom;
    }
    const Block& block = blocks[column + row * blocksAcross];
    int32_t written = 0;
    for (int32_t r = 0; r < block.heightCells * subdivisions; r++)
    {
        for (int32_t k = 0; k < block.widthCells * subdivisions; k++)
        {
            // px and py count grid points over the whole stage; dividing by the subdivisions gives
            // back the cell that the square belongs to.
            int32_t px = subdivisions * block.cellX + k;
            int32_t py = subdivisions * block.cellY + r;
            const StageCellTile* cell = stage->GetCell(px / subdivisions, py / subdivisions);
            if (!IsCellShown(cell))
            {
                continue;
            }
            // Two triangles that share the diagonal from the square's first corner to the opposite
            // one.
            static const int32_t corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
            for (const auto& corner : corners)
            {
                const GroundGridVertex& v = vertices[(px + corner[0]) + (py + corner[1]) * pointsAcross];
                GroundBlockVertex& o = out[written++];
                o.x = v.x;
                o.y = v.y;
                o.z = v.z + cell->tileType->depth;
                o.color = v.color;
                o.u = left + v.u * (right - left);
                o.v = top + v.v * (bottom - top);
            }
        }
    }
    return written;
}

// Adds to the three colour bytes separately and keeps the alpha byte as it is.
void GroundGrid::AddToVertex(GroundGridVertex* vertex, float r, float g, float b)
{
    uint32_t c = vertex->color;
    uint32_t red = AddChannel((c >> 16) & 0xFF, r);
    uint32_t green = AddChannel((c >> 8) & 0xFF, g);
    uint32_t blue = AddChannel(c & 0xFF, b);
    vertex->color = (c & 0xFF000000u) | (red << 16) | (green << 8) | blue;
}

// Finds the points a light may touch, as a rectangle with exclusive maximums held to the given
// limits. It uses the full radius, not the shorter ground reach. False means there is nothing to
// light.
bool GroundGrid::GetLightRect(const SOLight* light, int32_t lo, int32_t hiX, int32_t hiY,
                              GroundGridIntPoint* min, GroundGridIntPoint* max) const
{
    if (vertices == nullptr || worldWidth <= 0 || worldHeight <= 0)
    {
        return false;
    }
    const Vector3& l = light->transform.worldPosition;
    float r = light->GetRadius();
    min->x = ToIndex((l.x - r) * float(pointsAcross) / float(worldWidth) - 1.0f, lo, hiX);
    max->x = ToIndex((l.x + r) * float(pointsAcross) / float(worldWidth) + 1.0f, lo, hiX);
    min->y = ToIndex((l.y - r) * float(pointsDown) / float(worldHeight) - 1.0f, lo, hiY);
    max->y = ToIndex((l.y + r) * float(pointsDown) / float(worldHeight) + 1.0f, lo, hiY);
    // Points outside the dirty rectangle kept their earlier light, so touching them again would
    // add the same light twice.
    if (partialRelight)
    {
        min->x = min->x > dirtyMin.x ? min->x : dirtyMin.x;
        min->y = min->y > dirtyMin.y ? min->y : dirtyMin.y;
        max->x = max->x < dirtyMax.x ? max->x : dirtyMax.x;
        max->y = max->y < dirtyMax.y ? max->y : dirtyMax.y;
    }
    return min->x < max->x && min->y < max->y;
}

// Adds one light on top of the present vertex colours. Calling it twice for the same light doubles
// its effect, so the ambient colour has to be restored before a relight. Lights that do not affect
// static actors leave the ground alone.
void GroundGrid::ApplyLight(const SOLight* light)
{
    if (light == nullptr || !light->affectsStaticActors)
    {
        return;
    }
    if (light->castShadows)
    {
        ApplyShadowedLight(light);
    }
    else
    {
        ApplyUnshadowedLight(light);
    }
}

void GroundGrid::ApplyUnshadowedLight(const SOLight* light)
{
    if (light->lightType != SO_LIGHT_TYPE_POINT && light->lightType != SO_LIGHT_TYPE_SPOT)
    {
        return;
    }
    GroundGridIntPoint min, max;
    if (!GetLightRect(light, 0, pointsAcross, pointsDown, &min, &max))
    {
        return;
    }
    const Vector3& l = light->transform.worldPosition;
    float k = light->intensity;
    // One channel below zero is enough to make the light a darkening one. For point lights this
    // swaps the normal-dependent factor for plain attenuation, so the slope of the ground does not
    // change how much is taken away.
    bool negative = light->colorR < 0.0f || light->colorG < 0.0f || light->colorB < 0.0f;
    for (int32_t y = min.y; y < max.y; y++)
    {
        for (int32_t x = min.x; x < max.x; x++)
        {
            GroundGridVertex* v = &vertices[x + y * pointsAcross];
            const Vector3& n = points[x + y * pointsAcross].normal;
            Vector3 position{v->x, v->y, v->z};
            float f;
            if (light->lightType == SO_LIGHT_TYPE_POINT)
            {
                float a = negative ? light->GetAttenuation(position) : light->GetDiffuseFactor(position, n);
                // Clamped before the colour is applied, so intensity can widen the fully lit area
                // but cannot push the factor above 1.
                f = ClampNaNToLow(a * k, 0.0f, 1.0f) * 255.0f;
            }
            else
            {
                const Vector3& d = light->direction;
                // Projects the way from the vertex to the light onto the light's direction. With a
                // spotValue of 40, a w of 50 is skipped, 10 gives 1 - 10 / 40 = 0.75, and a
                // negative w gives full strength.
                float w = d.x * (l.x - v->x) + d.y * (l.y - v->y) + d.z * (l.z - v->z);
                float m = light->spotValue;
                if (w > m)
                {
                    continue;
                }
                f = light->GetDiffuseFactor(position, n) * k * ClampNaNToLow(1.0f - w / m, 0.0f, 1.0f);
                f = f < 1.0f ? f : 1.0f;
                if (!(f > 0.0f))
                {
                    continue;
                }
                f *= 255.0f;
            }
            AddToVertex(v, f * light->colorR, f * light->colorG, f * light->colorB);
        }
    }
}

// Works in three passes over the light's rectangle: mark each point lit or blocked, average the
// marks over 3 x 3 neighbours, then add the light scaled by that average. The passes cannot be
// merged, because the average needs the marks of points further on in the loop.
void GroundGrid::ApplyShadowedLight(const SOLight* light)
{
    if (light->lightType != SO_LIGHT_TYPE_POINT && light->lightType != SO_LIGHT_TYPE_SPOT)
    {
        return;
    }
    GroundGridIntPoint min, max;
    // The rectangle stays one point away from the grid's edge, so that the ring of neighbours read
    // by the averaging always exists. The outermost points therefore get nothing from
    // shadow-casting lights.
    if (pointsAcross < 3 || pointsDown < 3 ||
        !GetLightRect(light, 1, pointsAcross - 1, pointsDown - 1, &min, &max))
    {
        return;
    }
    const Vector3& l = light->transform.worldPosition;
    // Static solid actors whose type casts shadows (at most 2048), found once per light.
    StageObject** occluders = nullptr;
    int count = 0;
    if (stage != nullptr && s_castsShadows != nullptr)
    {
        occluders = new (std::nothrow) StageObject*[kMaxOccluders];
        if (occluders != nullptr)
        {
            StageActorServices* actors = GetStageActorServices();
            int found = stage->QueryActorsInRadiusWithFlags(occluders, 1u, l.x, l.y, light->GetRadius());
            found = found < kMaxOccluders ? found : kMaxOccluders;
            for (int i = 0; i < found; i++)
            {
                StageObject* actor = occluders[i];
                uint32_t flags = actors->GetFlags(actor);
                if ((flags & kStaticSolid) == kStaticSolid && s_castsShadows(actor))
                {
                    // Filters the list in place. This works because count never passes i, so an
                    // entry is overwritten only after it has been read.
                    occluders[count++] = actor;
                }
            }
        }
    }
    StageActorServices* actors = GetStageActorServices();
    // Starts one point before the rectangle and ends one after it, because the averaging below
    // reads those neighbours and would otherwise see marks left by another light.
    for (int32_t y = min.y - 1; y <= max.y; y++)
    {
        for (int32_t x = min.x - 1; x <= max.x; x++)
        {
            GroundGridPoint& p = points[x + y * pointsAcross];
            const GroundGridVertex& v = vertices[x + y * pointsAcross];
            Vector3 from{v.x, v.y, v.z};
            p.lit = 1;
            for (int i = 0; i < count; i++)
            {
                StageObject* actor = occluders[i];
                // A cheap test against the bounding sphere in world space comes first and settles
                // most misses without the collider.
                if (!SegmentTouchesSphere(actor->transform.worldPosition, from, l, actor->bounds.radius))
                {
                    continue;
                }
                // The collider test works in the actor's own space, so both ends of the segment
                // are carried there. For sphere colliders the sphere test just passed is taken as
                // the answer.
                const Matrix4& toLocal = actor->transform.inverseWorldMatrix;
                if (actors->GetColliderKind(actor) == kSphereCollider ||
                    actors->ActorColliderIntersectsSegment(actor, TransformPoint(toLocal, from),
                                                           TransformPoint(toLocal, l)))
                {
                    p.lit = 0;
                    // One blocker is enough to put the point in shadow, so the remaining actors
                    // need no test.
                    break;
                }
            }
            p.lightShare = 0.0f;
        }
    }
    delete[] occluders;
    for (int32_t y = min.y; y < max.y; y++)
    {
        for (int32_t x = min.x; x < max.x; x++)
        {
            int lit = 0;
            for (int32_t dy = -1; dy <= 1; dy++)
            {
                for (int32_t dx = -1; dx <= 1; dx++)
                {
                    lit += points[(x + dx) + (y + dy) * pointsAcross].lit;
                }
            }
            // The multiplier is one ninth, which gives the lit share of the 3 x 3 neighbourhood.
            // With 6 of 9 points lit the share is about 0.67, which softens the shadow's edge over
            // a few points.
            points[x + y * pointsAcross].lightShare = float(lit) * 0.11111111f;
        }
    }
    for (int32_t y = min.y; y < max.y; y++)
    {
        for (int32_t x = min.x; x < max.x; x++)
        {
            GroundGridPoint& p = points[x + y * pointsAcross];
            GroundGridVertex* v = &vertices[x + y * pointsAcross];
            Vector3 position{v->x, v->y, v->z};
            if (!(p.lightShare > 0.0f))
            {
                continue;
            }
            float f;
            if (light->lightType == SO_LIGHT_TYPE_SPOT)
            {
                const Vector3& d = light->direction;
                float w = d.x * (l.x - v->x) + d.y * (l.y - v->y) + d.z * (l.z - v->z);
                float m = light->spotValue;
                if (w > m)
                {
                    continue;
                }
                f = p.lightShare * light->GetAttenuation(position) * ClampNaNToLow(1.0f - w / m, 0.0f, 1.0f);
            }
            else
            {
                f = p.lightShare * light->GetDiffuseFactor(position, p.normal);
            }
            if (f > 0.0f)
            {
                f *= 255.0f;
                AddToVertex(v, f * light->colorR, f * light->colorG, f * light->colorB);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Drawing.

namespace
{
enum
{
    kGroundDepthTest = 2,
    kGroundDepthWrites = 4,
};

// A 16-bit index can name 65536 different vertices.
const int kBlockIndexLimit = 65536;

// Picks the tiles that IsCellShown rejects for their bitmap flag. While the stage is being edited,
// tiles marked to skip rendering are included as well.
bool IsAnimatedTile(const StageCellTile* cell, bool editing)
{
    if (cell == nullptr || cell->tileType == nullptr || cell->tileType->diffuse == nullptr)
    {
        return false;
    }
    if (!editing && cell->tileType->skipRendering)
    {
        return false;
    }
    return (cell->tileType->diffuse->flags & 1u) != 0;
}

// Rounds to the nearest cell border and holds the result to 0..count. With cells of 64, 95 gives 1
// and 97 gives 2. The comparison is written so that NaN gives 0.
int32_t RoundToCell(float value, float cell, int32_t count)
{
    float r = roundf(value / cell);
    if (!(r > 0.0f))
    {
        return 0;
    }
    return r >= (float)count ? count : (int32_t)r;
}
} // namespace

void GroundGrid::Block::Reset()
{
    // Cleared before the model goes, since the draw state was set up from that model and must not
    // outlive it. The block's place and size in cells are kept, so it can be built again.
    drawState = ModelDrawState();
    if (model != nullptr)
    {
        model->Free();
        delete model;
        model = nullptr;
    }
    dirty = false;
    visibleCellCount = 0;
}

GroundGrid::Block* GroundGrid::BlockAt(int32_t column, int32_t row) const
{
    if (blocks == nullptr || column < 0 || row < 0 || column >= blocksAcross || row >= blocksDown)
    {
        return nullptr;
    }
    return &blocks[column + row * blocksAcross];
}

Model* GroundGrid::GetBlockModel(int32_t column, int32_t row) const
{
    Block* block = BlockAt(column, row);
    return block != nullptr ? block->model : nullptr;
}

int32_t GroundGrid::GetBlockVisibleCellCount(int32_t column, int32_t row) const
{
    Block* block = BlockAt(column, row);
    return block != nullptr ? block->visibleCellCount : 0;
}

void GroundGrid::ResetBlocks()
{
    for (int32_t i = 0; blocks != nullptr && i < blocksAcross * blocksDown; i++)
    {
        blocks[i].Reset();
    }
}

void GroundGrid::BuildBlockModel(int32_t column, int32_t row)
{
    if (Block* block = BlockAt(column, row))
    {
        BuildBlockModel(block);
    }
}

// Creates an empty model of the right size and leaves the block dirty; UpdateBlockGeometry fills
// in the vertices later. The block must have been reset before, because an existing model would be
// overwritten without being freed.
void GroundGrid::BuildBlockModel(Block* block)
{
    int32_t index = (int32_t)(block - blocks);
    block->visibleCellCount = CountShownCells(index % blocksAcross, index / blocksAcross);
    if (block->visibleCellCount == 0)
    {
        return;
    }
    int64_t n = int64_t(block->visibleCellCount) * subdivisions * subdivisions * 6;
    // With 4 subdivisions a cell takes 16 * 6 = 96 vertices, so 682 shown cells still fit and 683
    // do not. Setting the count to zero records that there is no model.
    if (n > kBlockIndexLimit)
    {
        // Indices are 16-bit: a block this fine cannot be drawn in one list.
        StageLog(1, "GroundGrid: a block of %lld vertices is too large to draw", (long long)n);
        block->visibleCellCount = 0;
        return;
    }
    Model* model = new Model();
    model->referenceCount = 1;
    ModelSurfaceMaterial* material = new ModelSurfaceMaterial();
    material->name = "ground";
    if (groundTexture != nullptr)
    {
        const int one = 1;
        // The material holds its own reference, so the texture stays alive for the block even when
        // the grid gives up its reference during a new bake.
        CV_Graphics_IncreaseBitmapReferenceCount(groundTexture, &one);
        material->slots[ModelSurfaceMaterial::TEXTURE_SLOT_DIFFUSE].bitmap = groundTexture;
        material->diffuseHasAlpha = (groundTexture->flags & 1u) != 0;
    }
    ModelSurface* surface = new ModelSurface();
    surface->name = "ground";
    surface->material = material;
    model->AddMaterial(material);
    model->AddSurface(surface);
    // Handed to the block before the buffers are allocated, so that Reset can free the model,
    // material and surface together if allocation fails.
    block->model = model;
    if (!surface->Allocate((int)n, (int)n))
    {
        StageLog(1, "GroundGrid: out of memory for a block of %lld vertices", (long long)n);
        block->Reset();
        return;
    }
    model->ResolveShaderEffects();
    for (int32_t i = 0; i < (int32_t)n; i++)
    {
        // Vertices are already written out triangle by triangle, so each index is simply its own
        // position.
        surface->indices[i] = (uint16_t)i;
    }
    block->dirty = true;
}

void GroundGrid::UpdateBlockGeometry(int32_t column, int32_t row)
{
    if (Block* block = BlockAt(column, row))
    {
        UpdateBlockGeometry(block);
    }
}

// Brings a dirty block up to date and returns at once for a clean one, so it can be called on each
// draw. Positions, colours and texture coordinates are rewritten in full from the grid's vertices.
void GroundGrid::UpdateBlockGeometry(Block* block)
{
    if (!block->dirty)
    {
        return;
    }
    block->dirty = false;
    int32_t index = (int32_t)(block - blocks);
    int32_t column = index % blocksAcross;
    int32_t row = index / blocksAcross;
    // The buffers were sized for the earlier number of shown cells. If that number changed, the
    // model is built anew, and the dirty mark which building sets is removed because the vertices
    // are filled in right below. A count of zero leaves no model.
    if (CountShownCells(column, row) != block->visibleCellCount)
    {
        block->Reset();
        BuildBlockModel(block);
        block->dirty = false;
    }
    Model* model = block->model;
    if (model == nullptr || model->surfaces.Count() == 0 || model->surfaces[0]->positions == nullptr)
    {
        return;
    }
    ModelSurface* surface = model->surfaces[0];
    std::vector<GroundBlockVertex> scratch((size_t)surface->vertexCount);
    int32_t written = FillBlockVertices(column, row, groundTexture, scratch.data(), surface->vertexCount);
    for (int32_t i = 0; i < written; i++)
    {
        const GroundBlockVertex& v = scratch[i];
        surface->positions[i * 3 + 0] = v.x;
        surface->positions[i * 3 + 1] = v.y;
        surface->positions[i * 3 + 2] = v.z;
        surface->colors[i] = v.color;
        surface->textureCoordinates[i * 2 + 0] = v.u;
        surface->textureCoordinates[i * 2 + 1] = v.v;
    }
    // The order matters: the arrays and bounds must reflect the new vertices before the buffers
    // and the draw state are made from the model. Draw uses the same bounds for its frustum test.
    model->FillVertexArrays();
    model->CalculateBounds();
    model->RebuildSurfaceBuffers();
    block->drawState.Init(model, nullptr);
    // The grid's light colours are in the vertex colours already: the unlit effects draw them as they are.
    block->drawState.SelectShaderEffects(false);
}

// Switches off the ground cells beneath actors that have a material tagged GROUND_TEXTURE. It only
// ever clears a cell's flag and never sets it back. It must run before the blocks are built,
// because their vertex counts depend on these flags.
void GroundGrid::HideCellsUnderGroundTextureActors()
{
    if (stage == nullptr || !stage->HasCells() || cellSize <= 0)
    {
        return;
    }
    StageActorServices* actors = GetStageActorServices();
    for (int i = 0; i < stage->GetNumberOfObjectsOfKind(SO_KIND_ACTOR); i++)
    {
        StageObject* actor = stage->GetObjectOfKind(SO_KIND_ACTOR, i);
        Model* model = actors != nullptr ? actors->GetActorModel(actor) : nullptr;
        if (model == nullptr)
        {
            continue;
        }
        bool groundTextured = false;
        for (ModelSurfaceMaterial* material : model->materials)
        {
            if (material != nullptr && material->tags.Has("GROUND_TEXTURE"))
            {
                groundTextured = true;
                break;
            }
        }
        if (!groundTextured)
        {
            continue;
        }
        const Vector3& lo = actor->bounds.boxMin;
        const Vector3& hi = actor->bounds.boxMax;
        float c = (float)cellSize;
        // Rounding means a cell at the edge goes only when at least about half of it is covered
        // along that axis. A box that rounds to nothing hides no cell.
        int32_t x0 = RoundToCell(lo.x, c, cellsAcross), x1 = RoundToCell(hi.x, c, cellsAcross);
        int32_t y0 = RoundToCell(lo.y, c, cellsDown), y1 = RoundToCell(hi.y, c, cellsDown);
        for (int32_t y = y0; x0 < x1 && y < y1; y++)
        {
            for (int32_t x = x0; x < x1; x++)
            {
                stage->GetCell(x, y)->flag = 0;
            }
        }
    }
}

// Scales world units to texture pixels, so a 2048 wide world on a 1024 wide texture uses 0.5, and
// then moves everything along z by a part of the depth range. The caller must pop the transform
// afterwards.
void GroundGrid::PushBakeTransforms(int32_t textureWidth, int32_t textureHeight)
{
    Matrix4 t;
    t.At(2, 3) = 0.3f * GetScreenManager().depthRange;
    Matrix4 scale;
    scale.At(0, 0) = worldWidth > 0 ? (float)textureWidth / (float)worldWidth : 1.0f;
    scale.At(1, 1) = worldHeight > 0 ? (float)textureHeight / (float)worldHeight : 1.0f;
    Matrix4 both = t * scale;
    HighLevelRenderer::PushWorldTransform(&both);
}

// Builds the ground texture and everything that depends on it: texture first, then blocks that
// refer to it, then lighting, then the drawing into it. It needs a stage and a successful Init,
// and returns quietly without them.
void GroundGrid::Bake()
{
    if (stage == nullptr || points == nullptr)
    {
        return;
    }
    int32_t w = worldWidth;
    int32_t h = worldHeight;
    int32_t m = CV_Graphics_GetMaximumTextureSize();
    // Halves both sides together to keep the proportions that SetVertexPositions relies on. A 6000
    // x 3000 world with a limit of 4096 gets a 3000 x 1500 texture. A limit of 0 or less is taken
    // as no limit.
    while (m > 0 && (w > m || h > m))
    {
        w /= 2;
        h /= 2;
    }
    if (w < 1 || h < 1)
    {
        return;
    }
    if (groundTexture == nullptr || groundTexture->width != w || groundTexture->height != h)
    {
        SetVertexPositions(w, h, 0.0f, 0.0f, 0.0f);
        cv_bitmap_desc_t desc{};
        desc.type = CV_TEXTURE_TYPE_2D;
        desc.depth = 1;
        desc.mip_levels = 1;
        desc.format = 8;
        desc.width = w;
        desc.height = h;
        desc.render_target = 1;
        cv_bitmap_t* texture = CV_Graphics_CreateBitmap("GROUND_DIFFUSE_0", &desc);
        // The old texture's reference goes, also when the same slot came back (one reference, not two).
        if (groundTexture != nullptr)
        {
            CV_Graphics_ReleaseBitmap(groundTexture);
        }
        groundTexture = texture;
    }
    // The old block models still refer to the former texture and cell flags, so they are dropped
    // before the cells are hidden and the blocks built again.
    ResetBlocks();
    HideCellsUnderGroundTextureActors();
    for (int32_t i = 0; i < blocksAcross * blocksDown; i++)
    {
        BuildBlockModel(&blocks[i]);
    }
    MarkAllBlocksDirty();
    if (!stage->editing)
    {
        stage->RecalculateLighting();
    }
    // Without a texture the blocks and lighting are still in place, and only the drawing into it
    // is left out.
    if (groundTexture == nullptr)
    {
        return;
    }
    // The ground is painted in layers at nearly the same depth, so depth tests are off and the
    // drawing order alone decides what lies on top.
    CV_Graphics_SetRenderStateValue(kGroundDepthTest, 0);
    CV_Graphics_SetRenderStateValue(kGroundDepthWrites, 0);
    const float zero = 0.0f;
    CV_Graphics_SetDepth(&zero);
    Matrix4 identity;
    HighLevelRenderer::PushProjectionTransform(&identity);
    CV_Graphics_PushRenderTarget(groundTexture);
    PushBakeTransforms(w, h);
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    stage->DrawGroundForBake(0);
    // Popped in the reverse order of the pushes above: world, render target, projection.
    HighLevelRenderer::PopWorldTransform();
    HighLevelRenderer::PopRenderTargets();
    HighLevelRenderer::PopProjectionTransform();
    // Everything drawn is in the texture now.
    for (int i = 0; i < stage->GetNumberOfObjectsOfKind(SO_KIND_DECAL); i++)
    {
        if (SODecal* decal = dynamic_cast<SODecal*>(stage->GetObjectOfKind(SO_KIND_DECAL, i)))
        {
            // Decals without a parent are now part of the texture, and the mark keeps BakeDecals
            // from painting them a second time. Those with a parent are marked as not baked.
            decal->baked = decal->GetParent() == nullptr;
        }
    }
}

// Adds decals that arrived after the last bake on top of the existing texture, without clearing
// it. Only unbaked decals without a parent are taken, and each is marked at once, so a repeated
// call paints nothing twice.
void GroundGrid::BakeDecals()
{
    if (stage == nullptr || groundTexture == nullptr)
    {
        return;
    }
    CV_Graphics_PushRenderTarget(groundTexture);
    CV_Graphics_SetRenderStateValue(kGroundDepthTest, 0);
    CV_Graphics_SetRenderStateValue(kGroundDepthWrites, 0);
    PushBakeTransforms(groundTexture->width, groundTexture->height);
    // One sweep for each sort layer from 0 to 2, so higher layers end up over lower ones. A decal
    // with any other layer number is not painted.
    for (int layer = 0; layer < 3; layer++)
    {
        for (int i = 0; i < stage->GetNumberOfObjectsOfKind(SO_KIND_DECAL); i++)
        {
            SODecal* decal = dynamic_cast<SODecal*>(stage->GetObjectOfKind(SO_KIND_DECAL, i));
            if (decal != nullptr && decal->GetParent() == nullptr && !decal->baked &&
                decal->sortLayer == layer)
            {
                decal->DrawDecal();
                decal->baked = true;
            }
        }
    }
    HighLevelRenderer::PopWorldTransform();
    HighLevelRenderer::PopRenderTargets();
}

// Pass 1 draws the block models and pass 3 the separate tiles and optional normals; other passes
// draw nothing. Pending changes are consumed first in whichever pass comes next, so later passes
// of the frame see the same state.
void GroundGrid::Draw(int pass, SOCamera* camera)
{
    if (points == nullptr || blocks == nullptr)
    {
        return;
    }
    if (ConsumeChanges())
    {
        // A tile change can alter the number of shown cells in any block, so all are built again
        // instead of guessing which ones are affected.
        ResetBlocks();
        HideCellsUnderGroundTextureActors();
        for (int32_t i = 0; i < blocksAcross * blocksDown; i++)
        {
            BuildBlockModel(&blocks[i]);
        }
    }
    if (pass == 1)
    {
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
        for (int32_t i = 0; i < blocksAcross * blocksDown; i++)
        {
            Block& block = blocks[i];
            if (block.model == nullptr)
            {
                continue;
            }
            UpdateBlockGeometry(&block);
            // Checked a second time because the update may have dropped the model when the block's
            // last shown cell disappeared.
            if (block.model == nullptr)
            {
                continue;
            }
            GeometryBox box{
                {block.model->boundsMin[0], block.model->boundsMin[1], block.model->boundsMin[2]},
                {block.model->boundsMax[0], block.model->boundsMax[1], block.model->boundsMax[2]}};
            // Without a camera nothing is culled.
            if (camera == nullptr || camera->IsBoxInsideFrustum(box))
            {
                block.drawState.Draw();
            }
        }
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
        return;
    }
    if (pass != 3 || stage == nullptr || !stage->HasCells())
    {
        return;
    }
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
    if (StageRenderer_IsSettingOn(SETTING_DRAW_NORMALS, false))
    {
        for (int32_t y = 0; y < subdivisions * cellsDown && y < pointsDown; y++)
        {
            for (int32_t x = 0; x < subdivisions * cellsAcross && x < pointsAcross; x++)
            {
                const GroundGridVertex& v = vertices[x + y * pointsAcross];
                const Vector3& n = points[x + y * pointsAcross].normal;
                cv_vertex_2d_t line[2] = {
                    {v.x, v.y, v.z, v.color, 0.0f, 0.0f},
                    {v.x + 24.0f * n.x, v.y + 24.0f * n.y, v.z + 24.0f * n.z, v.color, 0.0f, 0.0f}};
                CV_Graphics_DrawLineVertices(line);
            }
        }
    }
    int32_t step = subdivisions;
    // The four corners read below are one grid point apart, which is less than a cell when there
    // are subdivisions; this is the missing distance. With 4 subdivisions and cells of 64, points
    // are 16 apart and reach is 48, which together make 64. With 1 subdivision it is 0.
    float reach = subdivisions > 0 ? (float)(subdivisions - 1) / (float)subdivisions * (float)cellSize : 0.0f;
    for (int32_t cy = 0; cy < cellsDown; cy++)
    {
        for (int32_t cx = 0; cx < cellsAcross; cx++)
        {
            const StageCellTile* cell = stage->GetCell(cx, cy);
            if (!IsAnimatedTile(cell, stage->editing))
            {
                continue;
            }
            int32_t px = cx * step, py = cy * step;
            const GroundGridVertex* corner[4] = {
                &vertices[px + py * pointsAcross], &vertices[px + 1 + py * pointsAcross],
                &vertices[px + (py + 1) * pointsAcross], &vertices[px + 1 + (py + 1) * pointsAcross]};
            cv_quad_t quad{};
            for (int k = 0; k < 4; k++)
            {
                // Odd corners are on the right and the last two at the bottom, so only those are
                // pushed outwards. Height and light colour still come from the cell's first small
                // square.
                quad.v[k].x = corner[k]->x + ((k % 2) == 1 ? reach : 0.0f);
                quad.v[k].y = corner[k]->y + (k >= 2 ? reach : 0.0f);
                quad.v[k].z = corner[k]->z;
                quad.v[k].color = corner[k]->color;
                quad.v[k].u = (k % 2) == 1 ? 1.0f : 0.0f;
                quad.v[k].v = k >= 2 ? 1.0f : 0.0f;
            }
            CV_Graphics_DrawBitmapQuad(cell->tileType->diffuse, &quad);
        }
    }
}

// The caller owns the array and must delete it, but the entries point into the grid's blocks and
// become invalid when those are freed. Geometry is not updated here, so blocks need an earlier
// pass 1 to have current vertices and bounds.
Array<ModelDrawState*>* GroundGrid::GetVisibleBlocks(SOCamera* camera)
{
    Array<ModelDrawState*>* visible = new Array<ModelDrawState*>();
    for (int32_t i = 0; blocks != nullptr && i < blocksAcross * blocksDown; i++)
    {
        Block& block = blocks[i];
        if (block.model == nullptr)
        {
            continue;
        }
        GeometryBox box{{block.model->boundsMin[0], block.model->boundsMin[1], block.model->boundsMin[2]},
                        {block.model->boundsMax[0], block.model->boundsMax[1], block.model->boundsMax[2]}};
        if (camera == nullptr || camera->IsBoxInsideFrustum(box))
        {
            visible->Add(&block.drawState);
        }
    }
    return visible;
}

// Grids by stage. The map owns them, so grids of stages still alive when the program ends (the engine
// skips releasing resources on exit) go with it.
namespace
{
std::unordered_map<Stage*, std::unique_ptr<GroundGrid>>& Grids()
{
    static std::unordered_map<Stage*, std::unique_ptr<GroundGrid>> grids;
    return grids;
}
} // namespace

// Only looks up and never creates, so null tells the callers that the stage has no grid.
GroundGrid* GroundGrid_FindForStage(Stage* stage)
{
    auto found = Grids().find(stage);
    return found != Grids().end() ? found->second.get() : nullptr;
}

// Creates the grid on first use, but an empty one: it has no points until Init is called on it.
GroundGrid* GroundGrid_ForStage(Stage* stage)
{
    if (stage == nullptr)
    {
        return nullptr;
    }
    // Indexing the map inserts an empty entry for a new stage, and the reference lets the new grid
    // be stored without a second lookup.
    std::unique_ptr<GroundGrid>& grid = Grids()[stage];
    if (grid == nullptr)
    {
        grid = std::make_unique<GroundGrid>();
    }
    return grid.get();
}

// Destroying the map entry runs the grid's destructor, which frees its arrays, blocks and texture
// reference. Grids are found by the stage's address, so this must happen before the stage goes; a
// later stage at the same address would otherwise inherit the old grid.
void GroundGrid_FreeForStage(Stage* stage)
{
    Grids().erase(stage);
}

// Like most of the methods below, this forwards to the stage's grid and does nothing when there is
// none, so stages without ground need no special treatment by the caller.
void GroundGridLighting::SetAmbientColor(Stage* stage, const Color& color)
{
    if (GroundGrid* grid = GroundGrid_FindForStage(stage))
    {
        grid->SetAmbientColor(color);
    }
}

void GroundGridLighting::ApplyLight(Stage* stage, SOLight* light)
{
    if (GroundGrid* grid = GroundGrid_FindForStage(stage))
    {
        grid->ApplyLight(light);
    }
}

bool GroundGridLighting::IsPartialRelightOpen(Stage* stage)
{
    GroundGrid* grid = GroundGrid_FindForStage(stage);
    return grid != nullptr && grid->partialRelight;
}

// The expected order for a partial relight is begin, expand by the changed lights or bounds, fill
// with ambient, apply the lights, mark the blocks, end. Lights applied before the fill would be
// wiped out inside the rectangle.
void GroundGridLighting::BeginPartialRelight(Stage* stage)
{
    if (GroundGrid* grid = GroundGrid_FindForStage(stage))
    {
        grid->BeginPartialRelight();
    }
}

void GroundGridLighting::ExpandDirtyRectByLight(Stage* stage, SOLight* light)
{
    if (GroundGrid* grid = GroundGrid_FindForStage(stage))
    {
        grid->ExpandDirtyRectByLight(light);
    }
}

void GroundGridLighting::ExpandDirtyRectByBounds(Stage* stage, const Vector3& min, const Vector3& max)
{
    if (GroundGrid* grid = GroundGrid_FindForStage(stage))
    {
        grid->ExpandDirtyRectByBounds(min.x, min.y, min.z, max.x, max.y, max.z);
    }
}

// Without a grid the base class supplies the answer, since a plain 0 would claim that the light
// does not reach the ground.
float GroundGridLighting::GetLightGroundReach(Stage* stage, SOLight* light)
{
    GroundGrid* grid = GroundGrid_FindForStage(stage);
    return grid != nullptr ? grid->GetLightGroundReach(light)
                           : StageGroundLighting::GetLightGroundReach(stage, light);
}

void GroundGridLighting::FillDirtyRectWithAmbient(Stage* stage, const Color& color)
{
    if (GroundGrid* grid = GroundGrid_FindForStage(stage))
    {
        grid->FillDirtyRectWithAmbient(color);
    }
}

void GroundGridLighting::GetDirtyRect(Stage* stage, float* centreX, float* centreY, float* width,
                                      float* height)
{
    GroundGrid* grid = GroundGrid_FindForStage(stage);
    if (grid == nullptr)
    {
        *centreX = *centreY = *width = *height = 0.0f;
        return;
    }
    grid->GetDirtyRectCenter(centreX, centreY);
    grid->GetDirtyRectSize(width, height);
}

// Call this before the next draw, because changed vertex colours reach the screen only through
// blocks that are marked dirty.
void GroundGridLighting::MarkDirtyRectBlocks(Stage* stage)
{
    if (GroundGrid* grid = GroundGrid_FindForStage(stage))
    {
        grid->MarkDirtyRectBlocks();
    }
}

void GroundGridLighting::EndPartialRelight(Stage* stage)
{
    if (GroundGrid* grid = GroundGrid_FindForStage(stage))
    {
        grid->EndPartialRelight();
    }
}

void GroundGridLighting::Draw(Stage* stage, SOCamera* camera, int pass)
{
    if (GroundGrid* grid = GroundGrid_FindForStage(stage))
    {
        grid->Draw(pass, camera);
        return;
    }
    StageGroundLighting::Draw(stage, camera, pass);
}

void GroundGridLighting::BakeDecals(Stage* stage)
{
    if (GroundGrid* grid = GroundGrid_FindForStage(stage))
    {
        grid->BakeDecals();
    }
}

namespace
{
// Draws the visible blocks once more with effects chosen by a tag. The draw states are shared with
// the normal pass, so the untagged effects are selected again after each block; otherwise the next
// pass 1 would use the wrong ones. Deleting the array leaves the states themselves alone.
void DrawGroundBlocksWithTags(Stage* stage, SOCamera* camera, const char* tag)
{
    GroundGrid* grid = GroundGrid_FindForStage(stage);
    if (grid == nullptr || tag == nullptr)
    {
        return;
    }
    Array<ModelDrawState*>* visible = grid->GetVisibleBlocks(camera);
    MaterialTags tags;
    tags.Add(tag);
    for (ModelDrawState* state : *visible)
    {
        state->SelectShaderEffectsWithTags(false, tags);
        state->Draw();
        state->SelectShaderEffects(false);
    }
    delete visible;
}
} // namespace

void GroundGrid_InstallStageGroundLighting()
{
    // Static because its address is handed to the stage code, which uses it after this function
    // has returned.
    static GroundGridLighting lighting;
    SetStageGroundLighting(&lighting);
    // The present hooks are read, changed in one place and written back, so hooks installed by
    // others survive.
    StageRendererHooks hooks = StageRenderer_GetHooks();
    hooks.drawGroundBlocksWithTags = &DrawGroundBlocksWithTags;
    StageRenderer_SetHooks(&hooks);
}

namespace groundgrid
{
// Creates the stage's grid if needed. A failed Init is logged by the grid and not reported here;
// the stage then has an empty grid.
void Init(Stage* stage, int subdivisions)
{
    if (GroundGrid* grid = GroundGrid_ForStage(stage))
    {
        grid->Init(stage, subdivisions);
    }
}

// Gives the grid the stage's new size while keeping the ground's shape. Light colours are not
// carried over, so the stage needs relighting afterwards.
void Resize(Stage* stage, int subdivisions, int offsetX, int offsetY)
{
    GroundGrid* grid = GroundGrid_ForStage(stage);
    if (grid == nullptr)
    {
        return;
    }
    bool flat = grid->flat;
    int oldAcross = grid->GetPointsAcross();
    int oldDown = grid->GetPointsDown();
    std::vector<float> heights;
    // Heights are copied out first because Init frees the old arrays. A flat grid has nothing
    // worth saving.
    if (!flat)
    {
        heights.resize((size_t)oldAcross * (size_t)(oldDown > 0 ? oldDown : 0));
        for (int y = 0; y < oldDown; ++y)
        {
            for (int x = 0; x < oldAcross; ++x)
            {
                heights[(size_t)y * (size_t)oldAcross + (size_t)x] = grid->GetPoint(x, y)->height;
            }
        }
    }
    grid->Init(stage, subdivisions);
    // Init always declares the new grid flat, so the earlier value has to be put back.
    grid->flat = flat;
    if (flat)
    {
        return;
    }
    // The cells moved by the offset; their ground moves with them.
    int pointsPerCell = grid->GetSubdivisions();
    // The offset is in cells and heights are stored by point. Moving by 2 cells with 2
    // subdivisions is a shift of 4, so new point 10 takes the height of old point 6. The new
    // subdivisions are used for this, so they must equal the old ones for the ground to line up.
    int64_t shiftX = (int64_t)offsetX * pointsPerCell;
    int64_t shiftY = (int64_t)offsetY * pointsPerCell;
    for (int y = 0; y < grid->GetPointsDown(); ++y)
    {
        for (int x = 0; x < grid->GetPointsAcross(); ++x)
        {
            int64_t ox = x - shiftX;
            int64_t oy = y - shiftY;
            // New points that had no counterpart in the old grid keep the height Init gave them.
            if (ox >= 0 && ox < oldAcross && oy >= 0 && oy < oldDown)
            {
                grid->GetPoint(x, y)->height = heights[(size_t)oy * (size_t)oldAcross + (size_t)ox];
            }
        }
    }
    // Vertices and normals are brought up to date at once, so lighting done before the next draw
    // already sees the moved ground.
    grid->CopyHeightsToVertices();
    grid->heightsChanged = true;
}

void Free(Stage* stage)
{
    GroundGrid_FreeForStage(stage);
}

// A stage without a grid counts as level ground at height 0, in agreement with IsFlat below.
float GetHeight(Stage* stage, float x, float y)
{
    GroundGrid* grid = GroundGrid_FindForStage(stage);
    return grid != nullptr ? grid->GetHeightAt(x, y) : 0.0f;
}

void GetHeightGridSize(Stage* stage, int* width, int* height)
{
    GroundGrid* grid = GroundGrid_FindForStage(stage);
    *width = grid != nullptr ? grid->GetPointsAcross() : 0;
    *height = grid != nullptr ? grid->GetPointsDown() : 0;
}

bool IsFlat(Stage* stage)
{
    GroundGrid* grid = GroundGrid_FindForStage(stage);
    return grid == nullptr || grid->flat;
}

// Changes the flag only and leaves stored heights alone. While it is true GetHeight answers 0, and
// after setting it to false the old heights count again.
void SetFlat(Stage* stage, bool flat)
{
    if (GroundGrid* grid = GroundGrid_FindForStage(stage))
    {
        grid->flat = flat;
    }
}

// Reads the stored height of one point whether or not the grid is marked flat, unlike GetHeight.
// Outside the grid it is 0.
float GetGridHeight(Stage* stage, int column, int row)
{
    GroundGrid* grid = GroundGrid_FindForStage(stage);
    GroundGridPoint* point = grid != nullptr ? grid->GetPoint(column, row) : nullptr;
    return point != nullptr ? point->height : 0.0f;
}

// The flat flag is not touched, so after writing real heights the caller must use SetFlat to make
// GetHeight see them. Vertices follow at the next Draw or Refresh, which lets many points be set
// without recomputing normals each time.
void SetGridHeight(Stage* stage, int column, int row, float height)
{
    GroundGrid* grid = GroundGrid_FindForStage(stage);
    GroundGridPoint* point = grid != nullptr ? grid->GetPoint(column, row) : nullptr;
    if (point != nullptr)
    {
        point->height = height;
        grid->heightsChanged = true;
    }
}

// Applies height edits now instead of at the next Draw, for callers that need correct normals or
// vertices earlier, such as before relighting.
void Refresh(Stage* stage)
{
    if (GroundGrid* grid = GroundGrid_FindForStage(stage))
    {
        grid->CopyHeightsToVertices();
    }
}

void Bake(Stage* stage)
{
    if (GroundGrid* grid = GroundGrid_FindForStage(stage))
    {
        grid->Bake();
    }
}
} // namespace groundgrid
