// An invisible layout container: the visible components whose parent it is are placed in a grid of equal
// cells or in a vertical stack, again every frame, and the aligner can size itself from them.
#pragma once

#include "ui/UIComp.h"

enum
{
    UIALIGNER_GRID = 0,
    UIALIGNER_STACK = 1,
};

class UICompAligner : public UIComp
{
  public:
    UICompAligner();
    ~UICompAligner() override;

    // Rebuilds the list of visible children from the owner screen's UI set, in the set's order.
    void CollectChildren();

    bool UsesTransformMatrix() override { return false; }
    UIComp* Clone(const char* newName) override;
    bool CanResizeWidth() override { return !automaticAreaWidth; }
    bool CanResizeHeight() override { return !automaticAreaHeight; }
    void SetSize(float w, float h) override;
    void Update(float dt) override;
    void Draw() override;
    void ResizeToCursor() override;
    bool CopyFromTemplate(UIComp* templateComp) override;
    void UpdateLayout() override;

    int layout = UIALIGNER_GRID;
    float areaWidth = 64;
    float areaHeight = 64;
    bool automaticAreaWidth = false;
    bool automaticAreaHeight = false;
    float minPadding = 0.2f; // GRID: extra cell size as a fraction of the largest child; STACK: gap
    int fixedRows = 0;
    int fixedColumns = 0;
    bool centerLastRow = true;
    bool alignX = true;
    bool alignY = true;
    Array<UIComp*> children; // not owned; valid until the next collection

  private:
    void PlaceGrid();
    void PlaceStack();
};
