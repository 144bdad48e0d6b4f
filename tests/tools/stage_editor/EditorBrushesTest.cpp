// Brush arithmetic and the ground flood fill: spans from SHIFT drags and wheel notches within 1..1000, the
// snapped footprint, straight wall strokes, and the fill's region, order, aborts and large stages.
#include <utility>
#include <vector>

#include "../../game/world/StageFileTestSupport.h"
#include "stage_editor/EditorBrushes.h"

namespace
{
using namespace EditorBrushes;

TEST(EditorBrushesMath, SpansFootprintsAndStrokes)
{
    // The drag's direction does not matter: 0 to 170 and 170 to 0 both give 3. A short drag of 20
    // still gives 1, and a huge one stops at kMaxSpan.
    EXPECT_EQ(SpanFromDrag(0, 170), 3);
    EXPECT_EQ(SpanFromDrag(0, 20), 1);
    EXPECT_EQ(SpanFromDrag(170, 0), 3);
    EXPECT_EQ(SpanFromDrag(0, 90), 2);
    EXPECT_EQ(SpanFromDrag(0, 1e9f), kMaxSpan);
    EXPECT_EQ(SpanFromWheel(1, 120), 2);
    EXPECT_EQ(SpanFromWheel(4, 120), 5);
    EXPECT_EQ(SpanFromWheel(1000, 120), 1000);
    // One notch is 120 and partial notches add nothing, so 119 leaves 5. Turning down stops at 1:
    // -32768, the lowest 16-bit delta, is 273 notches.
    EXPECT_EQ(SpanFromWheel(1, -240), 1);
    EXPECT_EQ(SpanFromWheel(5, 119), 5);
    EXPECT_EQ(SpanFromWheel(5, -32768), 1);

    EXPECT_FLOAT_EQ(FootprintStart(130, 60, 2, true), 120.0f);
    EXPECT_FLOAT_EQ(FootprintStart(130, 60, 2, false), 130.0f);
    // The start snaps to a multiple of 60. -130 / 60 is -2.17 and must give -120, where rounding
    // down would give -180.
    EXPECT_FLOAT_EQ(FootprintStart(-130, 60, 2, true), -120.0f);
    EXPECT_FLOAT_EQ(FootprintStart(130, 0, 2, true), 130.0f);

    Vector3 origin{100, 100, 0};
    Vector3 near{110, 115, 0};
    // Offsets of 10 and 15 stay below the 60 passed in, so the end point is kept. Past that the
    // larger offset wins: (100, 30) resets y to the origin, (30, 200) resets x.
    Vector3 kept = StraightenStroke(origin, near, true, 60);
    EXPECT_FLOAT_EQ(kept.y, 115.0f);
    Vector3 along = StraightenStroke(origin, Vector3{200, 130, 0}, true, 60);
    EXPECT_FLOAT_EQ(along.x, 200.0f);
    EXPECT_FLOAT_EQ(along.y, 100.0f);
    Vector3 up = StraightenStroke(origin, Vector3{130, 300, 0}, true, 60);
    EXPECT_FLOAT_EQ(up.x, 100.0f);
    Vector3 free = StraightenStroke(origin, Vector3{200, 130, 0}, false, 60);
    EXPECT_FLOAT_EQ(free.y, 130.0f);
}

// Reaches Apply through the fill's void pointer. With obey false the callback records the cell but
// leaves its type alone.
struct FillLog
{
    Stage* stage = nullptr;
    bool obey = true;
    std::vector<std::pair<int, int>> calls;
};

void Apply(void* user, int column, int row, GroundTileType* type)
{
    FillLog* log = static_cast<FillLog*>(user);
    log->calls.emplace_back(column, row);
    if (log->obey)
    {
        log->stage->GetCell(column, row)->tileType = type;
    }
}

// The fill written as the recursion it replaces, for comparing the visiting order.
void ReferenceFill(Stage* stage, int c, int r, GroundTileType* t, std::vector<std::pair<int, int>>* order)
{
    while (true)
    {
        if (stage->IsCellOutOfBounds(c, r))
        {
            return;
        }
        GroundTileType* old = stage->GetCell(c, r)->tileType;
        // Without this return, a painted cell would still match its neighbours' old type and the
        // recursion would never end.
        if (old == t)
        {
            return;
        }
        order->emplace_back(c, r);
        stage->GetCell(c, r)->tileType = t;
        const int offsets[3][2] = {{-1, 0}, {1, 0}, {0, -1}};
        for (const auto& o : offsets)
        {
            // Tested just before each call, because an earlier branch may already have painted
            // this neighbour.
            if (!stage->IsCellOutOfBounds(c + o[0], r + o[1]) &&
                stage->GetCell(c + o[0], r + o[1])->tileType == old)
            {
                ReferenceFill(stage, c + o[0], r + o[1], t, order);
            }
        }
        // Down is a loop step, not a call, and comes last, after left, right and up. Changing that
        // changes the expected order.
        if (stage->IsCellOutOfBounds(c, r + 1) || stage->GetCell(c, r + 1)->tileType != old)
        {
            return;
        }
        ++r;
    }
}

class EditorBrushesFillTest : public StageFileFixture
{
  protected:
    void Paint(const char* rows[], int height)
    {
        for (int r = 0; r < height; ++r)
        {
            for (int c = 0; rows[r][c] != 0; ++c)
            {
                stage.GetCell(c, r)->tileType = rows[r][c] == '#' ? sand : nullptr;
            }
        }
    }
};

TEST_F(EditorBrushesFillTest, FillsTheRegionInTheRecursiveOrder)
{
    const char* rows[] = {"..#...", ".##.#.", "....#.", "#.###.", "......"};
    ASSERT_TRUE(stage.Init(6, 5, 60, 2));
    Paint(rows, 5);
    std::vector<std::pair<int, int>> expected;
    ReferenceFill(&stage, 3, 0, grass, &expected);
    // ReferenceFill painted the stage, so the rows are restored before the real fill. From (3,0)
    // the order starts (4,0), (5,0), (5,1).
    Paint(rows, 5);
    FillLog log;
    log.stage = &stage;
    EXPECT_EQ(FloodFill(&stage, 3, 0, grass, &Apply, &log), (int)expected.size());
    EXPECT_EQ(log.calls, expected);
    for (int r = 0; r < 5; ++r)
    {
        for (int c = 0; c < 6; ++c)
        {
            EXPECT_NE(stage.GetCell(c, r)->tileType, nullptr) << c << "," << r;
        }
    }
    // The sand walls kept their type.
    EXPECT_EQ(stage.GetCell(2, 0)->tileType, sand);

    // A cell that already has the type calls nothing; so does a start off the stage.
    log.calls.clear();
    EXPECT_EQ(FloodFill(&stage, 0, 0, grass, &Apply, &log), 0);
    EXPECT_EQ(FloodFill(&stage, -1, 0, sand, &Apply, &log), 0);
    EXPECT_EQ(FloodFill(&stage, 0, 99, sand, &Apply, &log), 0);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(EditorBrushesFillTest, AScriptThatIgnoresTheTypeAbortsTheBranch)
{
    ASSERT_TRUE(stage.Init(4, 4, 60, 2));
    FillLog log;
    log.stage = &stage;
    log.obey = false;
    // The start cell keeps its old type after the callback, so the fill stops there and its
    // neighbours get no call.
    EXPECT_EQ(FloodFill(&stage, 1, 1, grass, &Apply, &log), 1);
    EXPECT_EQ(stage.GetCell(1, 1)->tileType, nullptr);
}

TEST_F(EditorBrushesFillTest, LargeStagesFillWithoutDeepRecursion)
{
    ASSERT_TRUE(stage.Init(400, 400, 60, 2));
    FillLog log;
    log.stage = &stage;
    // Recursing as ReferenceFill does would snake through the rows and nest nearly 160000 calls
    // from this corner.
    EXPECT_EQ(FloodFill(&stage, 399, 0, grass, &Apply, &log), 400 * 400);
    EXPECT_EQ(stage.GetCell(0, 399)->tileType, grass);
}
} // namespace
