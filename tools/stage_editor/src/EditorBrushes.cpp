/*
 * Holds the brush arithmetic that needs no script or screen, and the flood fill over the stage's
 * cells. Spans from drags and wheel turns pass through one clamp, so they stay between 1 and
 * kMaxSpan. FloodFill changes no tile itself: it calls back for each cell and reads the tile again
 * to see whether the change took place.
 */
#include "stage_editor/EditorBrushes.h"

#include <cmath>
#include <cstdlib>

#include "cv/Array.h"
#include "framework/EmberlineCore.h"
#include "world/Stage.h"

namespace EditorBrushes
{
namespace
{
int ClampSpan(long long span)
{
    return span < 1 ? 1 : (span > kMaxSpan ? kMaxSpan : (int)span);
}
} // namespace

int SpanFromDrag(float start, float end)
{
    return ClampSpan((long long)roundf(fabsf(start - end) / kStandardCellSize));
}

int SpanFromWheel(int span, int16_t wheelDelta)
{
    // One wheel notch is 120, so a span of 3 with a delta of 240 becomes 5. Smaller deltas divide
    // to 0 and change nothing. The sum is made in long long so that a huge typed span cannot
    // overflow.
    return ClampSpan((long long)span + wheelDelta / 120);
}

float FootprintStart(float value, int cellSize, int span, bool snap)
{
    float step = (float)cellSize * (float)span;
    if (!snap || step <= 0.0f)
    {
        return value;
    }
    // Snaps to multiples of the whole footprint, not of one cell: with cells of 100 and a span of
    // 3 the step is 300, and 750 becomes 600.
    return step * truncf(value / step);
}

Vector3 StraightenStroke(const Vector3& origin, const Vector3& point, bool shift, int cellSize)
{
    float dx = point.x - origin.x, dy = point.y - origin.y;
    // Within 0.4 of a cell of the origin the direction is still unclear, so the point stays free.
    // Beyond that the smaller offset is dropped: (90, 30) keeps x and takes the origin's y.
    if (!shift || sqrtf(dx * dx + dy * dy) <= 0.4f * (float)cellSize)
    {
        return point;
    }
    Vector3 out = point;
    if (fabsf(dx) > fabsf(dy))
    {
        out.y = origin.y;
    }
    else
    {
        out.x = origin.x;
    }
    return out;
}

int FloodFill(Stage* stage, int column, int row, GroundTileType* type, ApplyCellFn apply, void* user)
{
    if (stage == nullptr || apply == nullptr || !stage->HasCells())
    {
        return 0;
    }
    // The recursion of the fill as explicit frames, so large stages cannot exhaust the call stack; the
    // step says which neighbour the frame looks at next.
    struct Frame
    {
        int column, row;
        GroundTileType* old;
        int step;
    };
    auto typeAt = [stage](int c, int r) { return stage->GetCell(c, r)->tileType; };
    Array<Frame> frames;
    frames.Add(Frame{column, row, nullptr, 0});
    int applied = 0;
    while (frames.Count() > 0)
    {
        Frame f = frames[frames.Count() - 1];
        int top = frames.Count() - 1;
        if (f.step == 0)
        {
            if (stage->IsCellOutOfBounds(f.column, f.row) || typeAt(f.column, f.row) == type)
            {
                frames.RemoveLast();
                continue;
            }
            // The old type must be noted before the callback overwrites it, as the neighbours are
            // compared with it.
            frames[top].old = f.old = typeAt(f.column, f.row);
            apply(user, f.column, f.row, type);
            ++applied;
            // A cell that kept its old type would match again from its neighbours and be visited
            // without end, so its frame is dropped.
            if (typeAt(f.column, f.row) != type)
            {
                GetEmberlineCore().DeveloperPrint(
                    "Script didn't set the tile to the type. Aborting flood fill.");
                frames.RemoveLast();
                continue;
            }
        }
        if (f.step <= 2)
        {
            static const int kOffsets[3][2] = {{-1, 0}, {1, 0}, {0, -1}};
            int c = f.column + kOffsets[f.step][0], r = f.row + kOffsets[f.step][1];
            // Advanced before the neighbour is pushed, so this frame resumes with the next
            // direction once the neighbour's frame is gone.
            frames[top].step = f.step + 1;
            if (!stage->IsCellOutOfBounds(c, r) && typeAt(c, r) == f.old)
            {
                frames.Add(Frame{c, r, nullptr, 0});
            }
            continue;
        }
        // The cell below is the last direction, so the frame is reused for it; running down a
        // column does not grow the stack.
        int below = f.row + 1;
        if (stage->IsCellOutOfBounds(f.column, below) || typeAt(f.column, below) != f.old)
        {
            frames.RemoveLast();
            continue;
        }
        frames[top].row = below;
        frames[top].step = 0;
    }
    return applied;
}
} // namespace EditorBrushes
