// The arithmetic of the ground, wall and script brushes: the span set by SHIFT drags and wheel notches, the
// painted footprint, straight wall strokes, and the four-neighbour flood fill of ground tiles.
#pragma once

#include <cstdint>

#include "cv/Vector3.h"

class GroundTileType;
class Stage;

namespace EditorBrushes
{
constexpr int kMaxSpan = 1000;
constexpr float kStandardCellSize = 60.0f;

// The span a SHIFT drag sets: the distance in standard cells, halves away from zero, within 1..1000.
int SpanFromDrag(float start, float end);
// The span after a SHIFT wheel turn (120 per notch, truncated toward zero), within 1..1000.
int SpanFromWheel(int span, int16_t wheelDelta);
// With CONTROL the footprint starts on its own grid: (cell size x span) x (value / (cell size x span))
// truncated toward zero.
float FootprintStart(float value, int cellSize, int span, bool snap);
// While SHIFT is held and the point is more than 0.4 cell from the stroke's origin, the stroke keeps to the
// axis along which it moved most.
Vector3 StraightenStroke(const Vector3& origin, const Vector3& point, bool shift, int cellSize);

// Sets one cell (a brush script, in the editor); the fill checks afterwards that the cell has the type.
typedef void (*ApplyCellFn)(void* user, int column, int row, GroundTileType* type);
// Fills the region of the start cell's type with the type through the apply function, left branch first,
// then right, then up, then on downward, without recursion. A cell the function leaves unchanged prints
// "Script didn't set the tile to the type. Aborting flood fill." and ends that branch. Answers the number
// of cells the function was called for.
int FloodFill(Stage* stage, int column, int row, GroundTileType* type, ApplyCellFn apply, void* user);
} // namespace EditorBrushes
