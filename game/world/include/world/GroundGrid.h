// The stage's ground for lighting and drawing: a grid of points, `subdivisions` per cell edge, each with a
// height, a normal and a light colour baked on the CPU from the stage's static lights.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Color.h"
#include "content/ModelInstance.h"
#include "cv/Vector3.h"
#include "world/StageDrawing.h"

class Model;
class SOCamera;
class SOLight;
class Stage;
class StageObject;
struct StageCellTile;
struct cv_bitmap_t;

// Whether an actor's type casts shadows (installed by the actor layer); unset, shadowed lights on the
// ground find no occluders.
void GroundGrid_SetShadowCasterQuery(bool (*castsShadows)(const StageObject* actor));

struct GroundGridPoint
{
    uint8_t lit = 0;
    float lightShare = 0.0f;
    // More negative is higher.
    float height = 0.0f;
    Vector3 normal{0.0f, 0.0f, -1.0f};
};

struct GroundGridVertex
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // 0xAARRGGBB.
    uint32_t color = 0xFFFFFFFFu;
    float u = 0.0f, v = 0.0f;
};

// One vertex of a block's triangle list.
struct GroundBlockVertex
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint32_t color = 0xFFFFFFFFu;
    float u = 0.0f, v = 0.0f;
};

struct GroundGridIntPoint
{
    int32_t x = 0;
    int32_t y = 0;
};

class GroundGrid
{
  public:
    static constexpr int32_t kBlockWidthCells = 14;
    static constexpr int32_t kBlockHeightCells = 10;

    GroundGrid() = default;
    ~GroundGrid();
    GroundGrid(const GroundGrid&) = delete;
    GroundGrid& operator=(const GroundGrid&) = delete;

    // Rebuilds the grid for the stage's current cell counts.
    bool Init(Stage* owner, int32_t subdivisions);
    // The same from bare sizes (no stage: no occluders for shadowed lights).
    bool Init(int32_t cellsAcross, int32_t cellsDown, int32_t cellSize, int32_t subdivisions);
    void Free();

    // Heights and normals.
    void ComputeNormals();
    void CopyHeightsToVertices();
    float GetCornerHeight(int32_t cellX, int32_t cellY) const;
    float GetHeightAt(float x, float y) const;
    Vector3 GetNormalAt(float x, float y) const;
    Color GetLightColorAt(float x, float y) const;
    void RaiseHeights(float x, float y, float radius, float amount);
    void BlendHeightsToward(float x, float y, float radius, float target);
    // What the next ground draw does first: changed heights go into the vertices and normals (every block
    // dirty); returns whether the tiles changed (the blocks must be rebuilt). Both flags are cleared.
    bool ConsumeChanges();
    void SetVertexPositions(int32_t textureWidth, int32_t textureHeight, float ox, float oy, float oz);

    // Lighting.
    static uint32_t PackColor(const Color& color);
    void SetAmbientColor(const Color& color);
    void ApplyLight(const SOLight* light);
    void BeginPartialRelight();
    void ExpandDirtyRectByLight(const SOLight* light);
    void ExpandDirtyRectByBounds(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    float GetLightGroundReach(const SOLight* light) const;
    void FillDirtyRectWithAmbient(const Color& color);
    void GetDirtyRectCenter(float* x, float* y) const;
    void GetDirtyRectSize(float* width, float* height) const;
    void EndPartialRelight();

    // Blocks of 14 x 10 cells (dirty marks only; the models come with the bake).
    void CreateBlocks();
    void MarkDirtyRectBlocks();
    // Ground-visible, with a tile type whose diffuse bitmap is not animated and that is drawn.
    static bool IsCellShown(const StageCellTile* cell);
    // Shown cells of the block (0 outside the grid or without a stage).
    int32_t CountShownCells(int32_t column, int32_t row) const;
    // The block's triangle list: six vertices per shown sub-square, z raised by the tile depth, texture
    // coordinates inside the ground texture's atlas rectangle (0..1 without one). Returns the count
    // written, or -1 when the capacity is too small.
    int32_t FillBlockVertices(int32_t column, int32_t row, const cv_bitmap_t* groundTexture,
                              GroundBlockVertex* out, int32_t capacity) const;
    void MarkAllBlocksDirty();
    bool IsBlockDirty(int32_t column, int32_t row) const;
    void ClearBlockDirty();

    // Drawing (main thread). Bake makes the ground texture "GROUND_DIFFUSE_0" covering the stage, builds
    // one model per block that shows cells, relights unless editing and draws the tiles and decals into it.
    void Bake();
    // Draws the ground decals not yet in the texture into it.
    void BakeDecals();
    // Pass 1 draws the blocks the camera sees; pass 3 the normals (when asked) and the animated tiles.
    void Draw(int pass, SOCamera* camera);
    // The draw states of the blocks with a model the camera sees; the caller deletes the array.
    Array<ModelDrawState*>* GetVisibleBlocks(SOCamera* camera);
    void ResetBlocks();
    void BuildBlockModel(int32_t column, int32_t row);
    void UpdateBlockGeometry(int32_t column, int32_t row);
    // Cells under actors whose model has a "GROUND_TEXTURE" material are not shown.
    void HideCellsUnderGroundTextureActors();
    cv_bitmap_t* GetGroundTexture() const { return groundTexture; }
    // Null when the block shows no cell (or outside the grid).
    Model* GetBlockModel(int32_t column, int32_t row) const;
    int32_t GetBlockVisibleCellCount(int32_t column, int32_t row) const;

    int32_t GetPointsAcross() const { return pointsAcross; }
    int32_t GetPointsDown() const { return pointsDown; }
    int32_t GetSubdivisions() const { return subdivisions; }
    int32_t GetBlocksAcross() const { return blocksAcross; }
    int32_t GetBlocksDown() const { return blocksDown; }
    int32_t GetBlockWidthCells(int32_t column) const;
    int32_t GetBlockHeightCells(int32_t row) const;
    // Null outside the grid.
    GroundGridPoint* GetPoint(int32_t x, int32_t y);
    GroundGridVertex* GetVertex(int32_t x, int32_t y);
    const GroundGridVertex* GetVertex(int32_t x, int32_t y) const;

    bool tilesChanged = true;
    bool heightsChanged = true;
    bool flat = true;
    bool partialRelight = false;
    int32_t lightingGeneration = 1;
    GroundGridIntPoint dirtyMin;
    GroundGridIntPoint dirtyMax;
    Color ambientColor{1.0f, 1.0f, 1.0f, 1.0f};

  private:
    struct Block
    {
        int32_t cellX = 0, cellY = 0, widthCells = 0, heightCells = 0;
        bool dirty = false;
        Model* model = nullptr;
        ModelDrawState drawState;
        int32_t visibleCellCount = 0;
        // Draw state back to defaults and the model freed.
        void Reset();
    };
    Block* BlockAt(int32_t column, int32_t row) const;
    void BuildBlockModel(Block* block);
    void UpdateBlockGeometry(Block* block);
    // The ground texture's world transform: z raised to the UI depth, x and y scaled to the texture.
    void PushBakeTransforms(int32_t textureWidth, int32_t textureHeight);

    void ApplyUnshadowedLight(const SOLight* light);
    void ApplyShadowedLight(const SOLight* light);
    // Point columns and rows a light of that reach touches, clamped to lo..hi; false when empty.
    bool GetLightRect(const SOLight* light, int32_t lo, int32_t hiX, int32_t hiY, GroundGridIntPoint* min,
                      GroundGridIntPoint* max) const;
    void AddToVertex(GroundGridVertex* vertex, float r, float g, float b);
    void Sample(float x, float y, int32_t* i, int32_t* j, float* tx, float* ty) const;

    Stage* stage = nullptr;
    int32_t cellsAcross = 0;
    int32_t cellsDown = 0;
    int32_t cellSize = 60;
    int32_t worldWidth = 0;
    int32_t worldHeight = 0;
    int32_t subdivisions = 0;
    int32_t pointsAcross = 0;
    int32_t pointsDown = 0;
    GroundGridPoint* points = nullptr;
    GroundGridVertex* vertices = nullptr;
    Block* blocks = nullptr;
    cv_bitmap_t* groundTexture = nullptr;
    int32_t blocksAcross = 0;
    int32_t blocksDown = 0;
};

// The grid of a stage, made on first use; null for a null stage.
GroundGrid* GroundGrid_ForStage(Stage* stage);
// Null when the stage has none.
GroundGrid* GroundGrid_FindForStage(Stage* stage);
// Deletes the stage's grid (the stage is being freed).
void GroundGrid_FreeForStage(Stage* stage);

// Drives the stage's grids (where there is one) from the stage's relighting (ambient, lights, partial
// relights).
class GroundGridLighting : public StageGroundLighting
{
  public:
    void Draw(Stage* stage, SOCamera* camera, int pass) override;
    void BakeDecals(Stage* stage) override;
    void SetAmbientColor(Stage* stage, const Color& color) override;
    void ApplyLight(Stage* stage, SOLight* light) override;
    bool IsPartialRelightOpen(Stage* stage) override;
    void BeginPartialRelight(Stage* stage) override;
    void ExpandDirtyRectByLight(Stage* stage, SOLight* light) override;
    void ExpandDirtyRectByBounds(Stage* stage, const Vector3& min, const Vector3& max) override;
    float GetLightGroundReach(Stage* stage, SOLight* light) override;
    void FillDirtyRectWithAmbient(Stage* stage, const Color& color) override;
    void GetDirtyRect(Stage* stage, float* centreX, float* centreY, float* width, float* height) override;
    void MarkDirtyRectBlocks(Stage* stage) override;
    void EndPartialRelight(Stage* stage) override;
};
// Installs one GroundGridLighting as the stage's ground lighting, and the shadow passes' ground draw.
void GroundGrid_InstallStageGroundLighting();

// The stage services' ground part, by stage (each does nothing for a null stage).
namespace groundgrid
{
void Init(Stage* stage, int subdivisions);
// Keeps the grid's flat flag across the rebuild.
// Keeps the flat flag and the heights of the points that exist in both sizes, moved with the cells by the
// offset (in cells).
void Resize(Stage* stage, int subdivisions, int offsetX, int offsetY);
void Free(Stage* stage);
float GetHeight(Stage* stage, float x, float y);
void GetHeightGridSize(Stage* stage, int* width, int* height);
bool IsFlat(Stage* stage);
void SetFlat(Stage* stage, bool flat);
// 0 outside the grid; writes outside it are dropped.
float GetGridHeight(Stage* stage, int column, int row);
void SetGridHeight(Stage* stage, int column, int row, float height);
void Refresh(Stage* stage);
void Bake(Stage* stage);
} // namespace groundgrid

// Whoever composes the stage services at start-up adds the ground to its own class:
// SetStageServices(new GroundGridStageServices<SpatialDatabaseStageServices>).
template <class Base> class GroundGridStageServices : public Base
{
  public:
    void InitGroundGrid(Stage* stage, int subdivisions) override { groundgrid::Init(stage, subdivisions); }
    void ResizeGroundGrid(Stage* stage, int subdivisions, int offsetX, int offsetY) override
    {
        groundgrid::Resize(stage, subdivisions, offsetX, offsetY);
    }
    void FreeGroundGrid(Stage* stage) override { groundgrid::Free(stage); }
    float GetGroundHeight(Stage* stage, float x, float y) override
    {
        return groundgrid::GetHeight(stage, x, y);
    }
    void GetGroundHeightGridSize(Stage* stage, int* width, int* height) override
    {
        groundgrid::GetHeightGridSize(stage, width, height);
    }
    bool IsGroundFlat(Stage* stage) override { return groundgrid::IsFlat(stage); }
    void SetGroundFlat(Stage* stage, bool flat) override { groundgrid::SetFlat(stage, flat); }
    float GetGroundGridHeight(Stage* stage, int column, int row) override
    {
        return groundgrid::GetGridHeight(stage, column, row);
    }
    void SetGroundGridHeight(Stage* stage, int column, int row, float height) override
    {
        groundgrid::SetGridHeight(stage, column, row, height);
    }
    void RefreshGround(Stage* stage) override { groundgrid::Refresh(stage); }
    void BakeGround(Stage* stage) override { groundgrid::Bake(stage); }
};
