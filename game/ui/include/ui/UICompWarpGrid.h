// A bitmap drawn through a grid of vertices that an animated deformation bends every frame: wind, heat haze
// or a pulsing transparency.
#pragma once

#include <vector>

#include "cv/HighLevelRenderer.h"
#include "ui/UIComp.h"

enum UIWarpType
{
    UIWARP_WIND = 0,
    UIWARP_RIPPLE = 1,
    UIWARP_HEAT_HAZE = 2,
    UIWARP_ALPHA_RIPPLE = 3,
};

class UICompWarpGrid : public UIComp
{
  public:
    UICompWarpGrid();
    ~UICompWarpGrid() override;
    UIComp* Clone(const char* newName) override;
    void Update(float dt) override;
    void Draw() override;
    void ApplyCacheMode(int mode) override;
    void ResizeToCursor() override;
    void Initialize() override;
    bool CopyFromTemplate(UIComp* templateComp) override;
    void UpdateLayout() override;

    // False (with a report) for a side above 1024.
    bool AllocateGridVertices(int w, int h);
    void RebuildBaseVertices();
    // Fills the warped vertices from the base ones for the current key.
    void Warp();
    const std::vector<cv_vertex_2d_t>& GetBaseVertices() const { return baseVertices; }
    const std::vector<cv_vertex_2d_t>& GetWarpedVertices() const { return warpedVertices; }
    int GetAllocatedWidth() const { return allocatedWidth; }
    int GetAllocatedHeight() const { return allocatedHeight; }

    double warpKey = 0;
    double warpTimeMultiplier = 1.0;
    int warpType = UIWARP_WIND;
    float warpSource[2] = {0, 0};
    float warpTarget[2] = {0, 64};
    float warpAngle = 0;
    float warpPower = 10;
    int gridSize[2] = {8, 8};
    cv_bitmap_t* bitmap = nullptr;

  private:
    std::vector<cv_vertex_2d_t> baseVertices;
    std::vector<cv_vertex_2d_t> warpedVertices;
    int allocatedWidth = 0;
    int allocatedHeight = 0;
    float naturalWidth = 16;
};
