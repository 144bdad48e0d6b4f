// The path node grid: nodes nudged off obstacles, edges linked per movement class, dirty rectangles and
// the A* search, with the binary heap both searches share.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <new>

#include "world/Pathfinding.h"
#include "world/Stage.h"
#include "cv/MathUtil.h"

// Min-heap insert: the item starts at the end and swaps upwards while its key is smaller than its
// parent's. The children of slot i are 2i+1 and 2i+2, so slot 5 has parent 2. Equal keys do not
// swap.
void PathNodeHeap::Push(PathNode* node, int32_t key)
{
    items.Add(Item{node, key});
    int i = items.count - 1;
    while (i > 0)
    {
        int parent = (i - 1) / 2;
        if (!(items[i].key < items[parent].key))
        {
            break;
        }
        Item t = items[i];
        items[i] = items[parent];
        items[parent] = t;
        i = parent;
    }
}

// Returns null on an empty heap and then leaves key unwritten.
PathNode* PathNodeHeap::Pop(int32_t* key)
{
    if (items.count == 0)
    {
        return nullptr;
    }
    Item top = items[0];
    // The last item fills the root and sinks to its place. With a single item this copies it onto
    // itself, and the loop ends at once because the count is 0.
    items[0] = items[items.count - 1];
    --items.count;
    int i = 0;
    for (;;)
    {
        int left = 2 * i + 1;
        int right = left + 1;
        if (left >= items.count)
        {
            break;
        }
        // The smaller child must move up, or the new parent would be larger than its other child.
        // A missing right child or a tie selects the left one.
        int child = right < items.count && items[right].key < items[left].key ? right : left;
        if (!(items[child].key < items[i].key))
        {
            break;
        }
        Item t = items[i];
        items[i] = items[child];
        items[child] = t;
        i = child;
    }
    if (key != nullptr)
    {
        *key = top.key;
    }
    return top.node;
}

PathNodeGrid::PathNodeGrid(Stage* stage, int width, int height, Pathfinding::EdgeValidator* validator)
    : stage(stage), width(width), height(height), validator(validator)
{
    if (stage != nullptr && width > 0 && height > 0)
    {
        spacingX = stage->GetWorldWidth() / width;
        spacingY = stage->GetWorldHeight() / height;
    }
    // Spacing is a divisor in NodeAt and InvalidateRect, so a world smaller than the grid, or no
    // stage, must not leave it at 0.
    if (spacingX < 1)
    {
        spacingX = 1;
    }
    if (spacingY < 1)
    {
        spacingY = 1;
    }
    nodes = width > 0 && height > 0 ? new (std::nothrow) PathNode[(size_t)width * (size_t)height] : nullptr;
}

PathNodeGrid::~PathNodeGrid()
{
    delete[] nodes;
}

// Converts a float cell coordinate for use as an index; false when it is no finite number in range.
static bool CellIndex(float value, int limit, int* index)
{
    // The negated comparison also rejects NaN, and the range is tested before the cast because
    // converting an out-of-range float to int is undefined.
    if (!(value >= 0.0f) || value >= (float)limit)
    {
        return false;
    }
    *index = (int)value;
    return *index < limit;
}

// Rounds to the nearest nominal grid position and ignores any nudge of the node. With spacing 60,
// x = 89 gives column 1 and x = 90 gives column 2. The 0.51 offset also lets x = -10 fall on
// column 0, while x = -31 is off the grid and returns null.
PathNode* PathNodeGrid::NodeAt(float x, float y)
{
    int column;
    int row;
    // Negative coordinates lie off the grid rather than truncating onto its first row or column.
    if (!CellIndex((x + 0.51f * (float)spacingX) / (float)spacingX, width, &column) ||
        !CellIndex((y + 0.51f * (float)spacingY) / (float)spacingY, height, &row))
    {
        return nullptr;
    }
    return &nodes[row * width + column];
}

// Leaves the nodes without links, so UpdateConnectivity has to run afterwards before a search can
// leave its start node. Nudged positions must be settled first, since edges are tested and
// measured between them.
void PathNodeGrid::BuildNodes()
{
    // Small offsets come first within each axis, but the first free candidate wins, not the
    // nearest: (15, 0) is tried before (0, -3).
    static const float kOffsets[] = {0, -3, 3, -6, 6, -9, 9, -12, 12, -15, 15};
    for (int row = 0; row < height; ++row)
    {
        for (int column = 0; column < width; ++column)
        {
            PathNode& node = nodes[row * width + column];
            node.column = (uint16_t)column;
            node.row = (uint16_t)row;
            node.neighbourCount = 0;
            node.classMask = 0;
            node.x = (float)(column * spacingX);
            node.y = (float)(row * spacingY);
            Vector3 position{node.x, node.y, 0.0f};
            if (validator->IsPointFree(position, 15.0f))
            {
                // A node is open only if the wider check at 180 passes as well as the one at 15; a
                // node that fails at 15, nudged or not, stays closed here.
                node.open = validator->IsPointFree(position, 180.0f) ? 1 : 0;
                continue;
            }
            node.open = 0;
            bool moved = false;
            for (float oy : kOffsets)
            {
                for (float ox : kOffsets)
                {
                    if (ox == 0.0f && oy == 0.0f)
                    {
                        continue;
                    }
                    Vector3 candidate{position.x + ox, position.y + oy, 0.0f};
                    if (validator->IsPointFree(candidate, 15.0f))
                    {
                        node.x = candidate.x;
                        node.y = candidate.y;
                        moved = true;
                        break;
                    }
                }
                // If no candidate is free, the node keeps its nominal position and the edge tests
                // decide whether it gets linked.
                if (moved)
                {
                    break;
                }
            }
        }
    }
}

static PathNodeLink* FindLink(PathNode* node, PathNode* other)
{
    for (int i = 0; i < node->neighbourCount; ++i)
    {
        if (node->links[i].neighbour == other)
        {
            return &node->links[i];
        }
    }
    return nullptr;
}

// The slot holding the other node, or a new one; null only when all eight are taken.
static PathNodeLink* LinkSlot(PathNode* node, PathNode* other)
{
    PathNodeLink* link = FindLink(node, other);
    if (link == nullptr && node->neighbourCount < 8)
    {
        link = &node->links[node->neighbourCount++];
        link->neighbour = other;
        link->cost = 0;
        link->classMask = 0;
    }
    return link;
}

// Bounds the value before the cast, which is undefined for floats that do not fit an int. NaN
// fails the first comparison and becomes the lower bound.
static int TruncToInt(float value)
{
    if (!(value > -1.0e9f))
    {
        return -1000000000;
    }
    if (value > 1.0e9f)
    {
        return 1000000000;
    }
    return (int)value;
}

// The rectangle is in node columns and rows, not world units. A full pass clears the links inside
// it and tests them again, so it can close edges as well as open them. An incremental pass keeps
// the existing links and can only add classes.
void PathNodeGrid::UpdateConnectivity(float minX, float minY, float maxX, float maxY, bool incremental)
{
    int innerMinX = Clamp(TruncToInt(minX), 0, width - 1);
    int innerMaxX = Clamp(TruncToInt(maxX), 0, width - 1);
    int innerMinY = Clamp(TruncToInt(minY), 0, height - 1);
    int innerMaxY = Clamp(TruncToInt(maxY), 0, height - 1);
    // Both passes relink one node beyond the rectangle: a placement closes the edges there, so a removal
    // has to be able to open them again.
    int workMinX = Clamp(TruncToInt(minX - 1.0f), 0, width - 1);
    int workMaxX = Clamp(TruncToInt(maxX + 1.0f), 0, width - 1);
    int workMinY = Clamp(TruncToInt(minY - 1.0f), 0, height - 1);
    int workMaxY = Clamp(TruncToInt(maxY + 1.0f), 0, height - 1);
    if (!incremental)
    {
        for (int row = innerMinY; row <= innerMaxY; ++row)
        {
            for (int column = innerMinX; column <= innerMaxX; ++column)
            {
                PathNode& node = nodes[row * width + column];
                // The neighbours' slots back to this node go too, or an edge closed by a new obstacle
                // would stay open in one direction.
                for (int i = 0; i < node.neighbourCount; ++i)
                {
                    // The neighbour's slot is emptied but stays in its list, where LinkSlot finds
                    // it again instead of using up another of the eight.
                    PathNodeLink* back = FindLink(node.links[i].neighbour, &node);
                    if (back != nullptr)
                    {
                        back->cost = 0;
                        back->classMask = 0;
                    }
                }
                for (PathNodeLink& link : node.links)
                {
                    link.cost = 0;
                    link.classMask = 0;
                }
                node.neighbourCount = 0;
                node.classMask = 0;
            }
        }
    }

    int typeCount = validator->GetNumberOfMovementTypes();
    Array<Array<int>> types;
    for (int t = 0; t < typeCount; ++t)
    {
        types.Add(validator->GetClassesForMovementType(t));
    }

    // Half of the eight directions is enough, because each accepted edge is written to both ends.
    // Edges leading backwards from the rectangle are reached from the extra ring of nodes around
    // it.
    static const int kForward[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (int row = workMinY; row <= workMaxY; ++row)
    {
        for (int column = workMinX; column <= workMaxX; ++column)
        {
            PathNode* node = &nodes[row * width + column];
            for (const auto& step : kForward)
            {
                PathNode* other = GetNode(column + step[0], row + step[1]);
                if (other == nullptr)
                {
                    continue;
                }
                // Classes already linked are not tested again in an incremental pass. A full pass
                // leaves this at 0 and tests them all.
                uint32_t existing = 0;
                if (incremental)
                {
                    PathNodeLink* link = FindLink(node, other);
                    existing = link != nullptr ? link->classMask : 0;
                }
                Vector3 from{node->x, node->y, 0.0f};
                Vector3 to{other->x, other->y, 0.0f};
                float dx = other->x - node->x;
                float dy = other->y - node->y;
                // Truncated to whole units: a diagonal between nodes 60 apart measures 84.85 and
                // costs 84.
                int32_t d = (int32_t)sqrtf(dx * dx + dy * dy);
                bool linkedEarlier = false;
                for (int t = 0; t < typeCount; ++t)
                {
                    const Array<int>& classes = types[t];
                    for (int i = 0; i < classes.count; ++i)
                    {
                        int c = classes[i];
                        if (c < 0 || c >= 32 || ((existing >> c) & 1u) != 0)
                        {
                            continue;
                        }
                        float factor = validator->IsEdgeValidWithResult(from, to, c, 0.0f);
                        // A factor of 100000 or more means the edge is closed for this class;
                        // written this way, NaN counts as closed too.
                        if (!(factor < 100000.0f))
                        {
                            continue;
                        }
                        // The class that passes also grants those after it in the list, without
                        // testing them. With classes {2, 1, 0}, a failure for 2 and a pass for 1
                        // set bits 1 and 0, a mask of 3. The order of each list therefore matters.
                        uint32_t granted = 0;
                        for (int j = i; j < classes.count; ++j)
                        {
                            if (classes[j] >= 0 && classes[j] < 32)
                            {
                                granted |= 1u << classes[j];
                            }
                        }
                        int32_t cost = d;
                        // A link has one cost shared by its classes. The factor is applied only
                        // for the last movement type, and only if no earlier type linked this edge
                        // in this pass; otherwise the plain distance stands. A factor of 3 on a
                        // distance of 60 then costs 180.
                        if (t == typeCount - 1 && !linkedEarlier)
                        {
                            cost = (int32_t)(factor * (float)d);
                        }
                        PathNodeLink* a = LinkSlot(node, other);
                        PathNodeLink* b = LinkSlot(other, node);
                        if (a != nullptr)
                        {
                            a->cost = cost;
                            a->classMask |= granted;
                            node->classMask |= granted;
                        }
                        if (b != nullptr)
                        {
                            b->cost = cost;
                            b->classMask |= granted;
                            other->classMask |= granted;
                        }
                        linkedEarlier = true;
                        // The rest of this type's list has been granted already, so testing goes
                        // on with the next type.
                        break;
                    }
                }
            }
        }
    }
    // Node masks are only added to above, so nodes in the outer ring may still carry bits of links
    // that were just cleared. Rebuilding from the links drops them. An incremental pass removes
    // nothing and needs no rebuild.
    if (!incremental)
    {
        for (int row = workMinY; row <= workMaxY; ++row)
        {
            for (int column = workMinX; column <= workMaxX; ++column)
            {
                PathNode& node = nodes[row * width + column];
                node.classMask = 0;
                for (int i = 0; i < node.neighbourCount; ++i)
                {
                    node.classMask |= node.links[i].classMask;
                }
            }
        }
    }
}

// Unqueued, the area is cleared and relinked at once. Queued, it waits for ProcessQueuedRect,
// which runs incrementally and so can open edges but not close them.
void PathNodeGrid::InvalidateRect(const Vector3& position, bool queued, float radius)
{
    PathRect rect;
    // Rounded outwards so that partly covered cells count. With spacing 60, x = 150 and radius 60
    // span columns 1 to 4.
    rect.minX = floorf((position.x - radius) / (float)spacingX);
    rect.minY = floorf((position.y - radius) / (float)spacingY);
    rect.maxX = ceilf((position.x + radius) / (float)spacingX);
    rect.maxY = ceilf((position.y + radius) / (float)spacingY);
    if (!queued)
    {
        UpdateConnectivity(rect.minX, rect.minY, rect.maxX, rect.maxY, false);
        return;
    }
    queue.Add(rect);
}

static float RectArea(const PathRect& r)
{
    return (r.maxX - r.minX) * (r.maxY - r.minY);
}

// Handles one rectangle per call, the oldest, together with queued ones that overlap it enough to
// be worth merging.
void PathNodeGrid::ProcessQueuedRect()
{
    if (queue.count == 0)
    {
        return;
    }
    PathRect current = queue[0];
    queue.RemoveAt(0);
    // Walking backwards keeps the indices still to visit valid after a removal. The merged box is
    // used for the remaining comparisons, but rectangles already passed over are not tried again.
    for (int i = queue.count - 1; i >= 0; --i)
    {
        const PathRect& other = queue[i];
        PathRect box{fminf(current.minX, other.minX), fminf(current.minY, other.minY),
                     fmaxf(current.maxX, other.maxX), fmaxf(current.maxY, other.maxY)};
        // Merges when the joint box is clearly smaller than the two areas together. Two 4 by 4
        // rectangles shifted by 1 give 20 against 24 and merge; shifted by 2 they give 24 and stay
        // apart.
        if (RectArea(box) < 0.75f * (RectArea(current) + RectArea(other)))
        {
            queue.RemoveAt(i);
            current = box;
        }
    }
    UpdateConnectivity(current.minX, current.minY, current.maxX, current.maxY, true);
}

// Prefers the node NodeAt gives, then the closest usable one in the ring around it, then in the
// second ring. Returns null if the position is off the grid or nothing within two rings qualifies.
PathNode* PathNodeGrid::FindNearestNode(const Vector3& position, int movementClass, bool clearLine,
                                        float radius)
{
    PathNode* centre = NodeAt(position.x, position.y);
    if (centre == nullptr)
    {
        return nullptr;
    }
    // A radius of zero or less selects the default, which is narrower for the wall-breaking class.
    float lineRadius =
        radius > 0.0f ? radius : (movementClass == validator->GetWallBreakingClass() ? 1.0f : 10.0f);
    auto passes = [&](PathNode* node)
    {
        return !clearLine ||
               validator->IsEdgeValid(position, Vector3{node->x, node->y, 0.0f}, movementClass, lineRadius);
    };
    if (centre->IsUsable(movementClass) && passes(centre))
    {
        return centre;
    }
    PathNode* best = nullptr;
    float bestDistance = FLT_MAX;
    for (int ring = 1; ring <= 2 && best == nullptr; ++ring)
    {
        for (int dx = -ring; dx <= ring; ++dx)
        {
            for (int dy = -ring; dy <= ring; ++dy)
            {
                // Skips the inside of the square, which the centre test or the previous ring has
                // covered.
                if (abs(dx) != ring && abs(dy) != ring)
                {
                    continue;
                }
                PathNode* node = GetNode(centre->column + dx, centre->row + dy);
                if (node == nullptr || !node->IsUsable(movementClass))
                {
                    continue;
                }
                // Squared distance to the node's actual, possibly nudged position; it is only
                // compared, so no root is needed.
                float ex = node->x - position.x;
                float ey = node->y - position.y;
                float distance = ex * ex + ey * ey;
                // The distance is compared first, so the line test runs only for nodes that would
                // become the best.
                if (distance < bestDistance && passes(node))
                {
                    best = node;
                    bestDistance = distance;
                }
            }
        }
    }
    return best;
}

// Estimates the distance with straight and diagonal steps: the longer axis plus about 0.414 of the
// shorter. Offsets of 120 and 60 give 180 - 35.1, truncated to 144.
static int32_t Octile(const PathNode* n, const PathNode* goal)
{
    float a = (float)abs(TruncToInt(n->x - goal->x));
    float b = (float)abs(TruncToInt(n->y - goal->y));
    return (int32_t)(a + b - 0.58579004f * fminf(a, b));
}

// A* over the links that carry the movement class. Its working values live in the nodes
// themselves, so two searches on one grid must not overlap. An invalid argument or an unreachable
// goal gives an empty array.
Array<PathNode*> PathNodeGrid::FindNodePath(PathNode* start, PathNode* goal, int movementClass,
                                            int costLimitCells)
{
    Array<PathNode*> result;
    if (start == nullptr || goal == nullptr || movementClass < 0 || movementClass >= 32)
    {
        return result;
    }
    int count = width * height;
    for (int i = 0; i < count; ++i)
    {
        // INT32_MAX marks a node as not reached. Parents are left over from earlier searches,
        // except at start and goal, and mean nothing until a node gets a new g.
        nodes[i].g = INT32_MAX;
        nodes[i].f = INT32_MAX;
    }
    start->g = 0;
    start->f = Octile(start, goal);
    start->parent = nullptr;
    goal->parent = nullptr;
    uint32_t mask = 1u << movementClass;
    // The budget in cells becomes a cost: 10 cells of size 60 allow paths costing less than 600.
    // At 0 no link can be followed.
    int64_t limit = (int64_t)(stage != nullptr ? stage->GetCellSize() : spacingX) * costLimitCells;
    PathNodeHeap heap;
    heap.Push(start, 0);
    while (!heap.IsEmpty())
    {
        PathNode* node = heap.Pop();
        if (node == goal)
        {
            break;
        }
        for (int i = 0; i < node->neighbourCount; ++i)
        {
            const PathNodeLink& link = node->links[i];
            if ((link.classMask & mask) == 0)
            {
                continue;
            }
            // Added in 64 bits so the sum cannot overflow. The cast back fits, because an accepted
            // g is below next->g.
            int64_t g = (int64_t)node->g + link.cost;
            PathNode* next = link.neighbour;
            if (g >= next->g || g >= limit)
            {
                continue;
            }
            next->parent = node;
            next->g = (int32_t)g;
            next->f = (int32_t)(g + Octile(next, goal));
            // An improved node is pushed again rather than moved, so it can sit in the heap more
            // than once. An older entry popped later rescans the links with the current g and
            // gains nothing.
            heap.Push(next, next->f);
        }
    }
    // A start on the goal is a path of one node, not a failure.
    if (goal->parent == nullptr && goal != start)
    {
        return result;
    }
    // The parent chain is bounded by the node count, whatever stale links a patched grid leaves behind.
    for (PathNode* node = goal; node != nullptr && result.count <= count; node = node->parent)
    {
        // The path is collected backwards: the goal is at index 0 and the start comes last.
        result.Add(node);
        if (node == start)
        {
            break;
        }
    }
    return result;
}
