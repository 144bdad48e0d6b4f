// A polyline of the UI editor: points in the component's own unscaled frame, edited with the pointer and
// keys while selected, with a position-at-distance query along the path, straight or with rounded corners.
// Its points come from its template; they are not written to UI files.
#pragma once

#include <vector>

#include "ui/UIComp.h"

struct UIPathPoint
{
    float x = 0, y = 0;
    float dirX = 0, dirY = 0;
    float bendX = 0, bendY = 0;
    float distance = 0;
};

class UICompPath : public UIComp
{
  public:
    UICompPath();
    UIComp* Clone(const char* newName) override;
    void Refresh() override;
    void UpdateLayout() override;
    void ResizeToCursor() override {}
    bool CopyFromTemplate(UIComp* templateComp) override;
    bool OnEditorInputEvent(const cv_event_t* event) override;
    void Draw() override;

    void AddPoint(float x, float y);
    void InsertPoint(int index, float x, float y);
    UIPoint GetPositionAtDistance(bool smooth, float distance) const;
    int FindNearestPoint(float x, float y, float radius);

    int selectedPoint = -1;
    std::vector<UIPathPoint> points;
};
