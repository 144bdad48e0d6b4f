/*
 * Holds one collision shape per collider (sphere, cylinder or mesh) and answers overlap, push-out
 * and ray queries against it. The kind field selects which group of fields is valid, so almost
 * every method branches on it first. Shapes are set up by the Init methods or by Read, which loads
 * what Write stores. The queries work in the collider's local space; RayCastWorld converts a
 * world-space ray with the owner's matrices and then uses RayCast. ComputeBounds gives local
 * bounds, which ColliderBounds can then move into the world.
 */
#include "actors/collision/Collider.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/ActorsLog.h"
#include "cv/DataManager.h"
#include "cv/HighLevelRenderer.h"
#include "content/Model.h"
#include "world/StageObject.h"

namespace
{
// Points to a counter owned by the caller, or null when nobody is counting.
uint32_t* g_testCounter = nullptr;

Vector2 Point(float x, float y)
{
    Vector2 p;
    p.x = x;
    p.y = y;
    return p;
}

// The fallback applies only when the array or the value is missing. Text that is not a number
// comes out of atof as 0, not as the fallback.
float ReadValue(const DMArray* array, const char* id, float fallback)
{
    const char* text = array != nullptr ? array->GetNodeValue(id, "value") : nullptr;
    return text != nullptr ? (float)atof(text) : fallback;
}

float ReadAttribute(const DMNode* node, const char* key)
{
    const char* text = node->GetValue(key);
    return text != nullptr ? (float)atof(text) : 0.0f;
}

// Turns the stored name into a kind. Missing or unknown text is reported and becomes NULL, while
// the literal text "NULL" gives the same kind without a report.
int32_t KindFromString(const char* text)
{
    // The position in this list plus one is the enum value, so "CYLINDER" at index 2 gives 3. The
    // order must stay in step with the COLLIDER_KIND constants.
    static const char* const names[] = {"NONE", "SPHERE", "CYLINDER", "MESH"};
    if (text != nullptr)
    {
        for (int i = 0; i < 4; ++i)
        {
            if (strcmp(text, names[i]) == 0)
            {
                return i + 1;
            }
        }
        if (strcmp(text, "NULL") == 0)
        {
            return COLLIDER_KIND_NULL;
        }
    }
    ActorsReport(1, "Unknown collider type '%s'", text != nullptr ? text : "(null)");
    return COLLIDER_KIND_NULL;
}

// Offsets below a millionth are left out of files.
void WriteOffset(DMArray* array, const char* id, float value)
{
    if (fabs((double)value) >= 0.000001)
    {
        array->SetNodeValueFormatted(id, "value", "%.1f", (double)value);
    }
}

// The matrix is stored row by row, with the translation in elements 3, 7 and 11.
Vector3 TransformPoint(const Matrix4& m, const Vector3& p)
{
    return V3(m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3],
              m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7],
              m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11]);
}

// Leaves out the translation, as a direction needs. Any scale in the matrix still changes the
// length, so callers that need a unit vector must normalize the result.
Vector3 RotateVector(const Matrix4& m, const Vector3& v)
{
    return V3(m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z, m.m[4] * v.x + m.m[5] * v.y + m.m[6] * v.z,
              m.m[8] * v.x + m.m[9] * v.y + m.m[10] * v.z);
}

// ---------------------------------------------------------------------------------------------------------
// Debug lines.

uint32_t PackColor(const Color& c)
{
    // Clamps to the range 0 to 1 before scaling and truncates, so 0.5 becomes 127. Without the
    // clamp an oversized channel would spill into its neighbour's bits.
    auto byte = [](float v) { return (uint32_t)(v <= 0.0f ? 0 : v >= 1.0f ? 255 : (int)(v * 255.0f)); };
    // Alpha sits in the top byte, then red, green and blue. Opaque (1, 0.5, 0) packs to
    // 0xFFFF7F00.
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// Changes the renderer's current depth and leaves it changed; DrawDebug sets it back to 0 when it
// is done.
void LineAtDepth(float x0, float y0, float x1, float y1, float depth)
{
    CV_Graphics_SetDepth(&depth);
    CV_Graphics_DrawLine(&x0, &y0, &x1, &y1);
}

void Line3D(const Vector3& a, const Vector3& b, uint32_t color)
{
    cv_vertex_2d_t v[2] = {{a.x, a.y, a.z, color, 0.0f, 0.0f}, {b.x, b.y, b.z, color, 0.0f, 0.0f}};
    CV_Graphics_DrawLineVertices(v);
}

// Larger circles get more segments so they still look round: radius 60 gives 40. The cap of 512
// limits the cost of huge ones, and the lower limit of 3 only matters for negative radii.
int CircleSegments(float radius)
{
    int n = (int)(radius * 0.5f) + 10;
    return n > 512 ? 512 : (n < 3 ? 3 : n);
}

// A circle in the plane spanned by the unit axes u and v around the centre.
void Circle3D(const Vector3& centre, const Vector3& u, const Vector3& v, float radius, uint32_t color)
{
    int n = CircleSegments(radius);
    Vector3 previous = V3Add(centre, V3Scale(u, radius));
    // Running to n inclusive brings the last point back to the full angle, which closes the
    // circle.
    for (int i = 1; i <= n; ++i)
    {
        float a = 6.2831855f * (float)i / (float)n;
        Vector3 next = V3Add(centre, V3Add(V3Scale(u, radius * cosf(a)), V3Scale(v, radius * sinf(a))));
        Line3D(previous, next, color);
        previous = next;
    }
}
} // namespace

// Gives the names that KindFromString understands. Any value outside the four named kinds is
// written as "NULL", which Read later turns into NONE.
const char* ColliderKindToString(int32_t kind)
{
    switch (kind)
    {
    case COLLIDER_KIND_NONE:
        return "NONE";
    case COLLIDER_KIND_SPHERE:
        return "SPHERE";
    case COLLIDER_KIND_CYLINDER:
        return "CYLINDER";
    case COLLIDER_KIND_MESH:
        return "MESH";
    default:
        return "NULL";
    }
}

// The counter is not copied, so it must stay alive until it is replaced or cleared with null.
void Collider_SetTestCounter(uint32_t* counter)
{
    g_testCounter = counter;
}

// ---------------------------------------------------------------------------------------------------------

void ColliderBounds::Transform(const Matrix4& m)
{
    // A copy is needed because half_extents is overwritten axis by axis while all three old values
    // are still in use.
    Vector3 h = half_extents;
    // Taking absolute values gives the axis-aligned box that encloses the rotated one. A quarter
    // turn about z takes half extents (10, 20, 5) to (20, 10, 5); with signed values the terms
    // could cancel and the box would shrink.
    half_extents.x = fabsf(m.m[0]) * h.x + fabsf(m.m[1]) * h.y + fabsf(m.m[2]) * h.z;
    half_extents.y = fabsf(m.m[4]) * h.x + fabsf(m.m[5]) * h.y + fabsf(m.m[6]) * h.z;
    half_extents.z = fabsf(m.m[8]) * h.x + fabsf(m.m[9]) * h.y + fabsf(m.m[10]) * h.z;
    // The length of the matrix's third column is the scale along local z. It is applied to every
    // radius, so the radii rely on the scale being the same on all axes.
    float zScale = sqrtf(m.m[2] * m.m[2] + m.m[6] * m.m[6] + m.m[10] * m.m[10]);
    radius *= zScale;
    radius_xy *= zScale;
    half_height *= zScale;
    centre = TransformPoint(m, centre);
}

// Cheaper counterpart of Transform for when there is no rotation: the position shifts the centre,
// and the scale goes to the sizes.
void ColliderBounds::TranslateScale(const Vector3& position, float scale)
{
    centre = V3Add(centre, position);
    half_extents = V3Scale(half_extents, scale);
    radius *= scale;
    radius_xy *= scale;
    half_height *= scale;
}

// ---------------------------------------------------------------------------------------------------------

void Collider::Reset()
{
    kind = COLLIDER_KIND_NULL;
    sphere_offset = Vector3();
    // These defaults match the fallbacks in Read, so a value missing from the data and a freshly
    // reset collider agree.
    sphere_radius = 60.0f;
    cylinder_offset = Vector3();
    min_z = -100.0f;
    max_z = 0.0f;
    radius_xy = 60.0f;
    model = nullptr;
    edges.items.Empty();
    edges.joints.Empty();
    edges.min_z = -100.0f;
    edges.max_z = 0.0f;
    edges.radius = 100.0f;
    bounds_min = Vector3();
    bounds_max = Vector3();
}

// The height is split evenly around zero: height 100 gives min_z -50 and max_z 50. The sphere
// fields and the edge range are filled to match, and old edges and joints are dropped.
void Collider::InitCylinder(const Vector3& offset, float radius, float height)
{
    kind = COLLIDER_KIND_CYLINDER;
    radius_xy = radius;
    min_z = -height / 2;
    max_z = height / 2;
    cylinder_offset = offset;
    sphere_radius = radius;
    sphere_offset = offset;
    model = nullptr;
    edges.items.Empty();
    edges.joints.Empty();
    edges.min_z = -height / 2;
    edges.max_z = height / 2;
    edges.radius = radius;
}

// Builds a mesh collider without a model: four vertical walls with outward normals for the 2D
// queries, and a bounding box for ray casts. Size is the full extent, so (40, 20, 10) around the
// origin spans -20 to 20 in x.
void Collider::InitBox(const Vector3& centre, const Vector3& size)
{
    kind = COLLIDER_KIND_MESH;
    model = nullptr;
    float cx = centre.x, cy = centre.y, hx = size.x / 2, hy = size.y / 2;
    edges.items.Empty();
    const ColliderEdge sides[4] = {
        {Point(cx + hx, cy - hy), Point(cx + hx, cy + hy), Point(1, 0)},
        {Point(cx + hx, cy + hy), Point(cx - hx, cy + hy), Point(0, 1)},
        {Point(cx - hx, cy + hy), Point(cx - hx, cy - hy), Point(-1, 0)},
        {Point(cx + hx, cy - hy), Point(cx - hx, cy - hy), Point(0, -1)},
    };
    for (const ColliderEdge& e : sides)
    {
        edges.Append(e);
    }
    edges.min_z = centre.z - size.z / 2;
    edges.max_z = centre.z + size.z / 2;
    edges.Finalize();
    // Turns on the inside test in IntersectsCircle, so a circle wholly within the box counts as a
    // hit even though it touches no wall. It is set after Finalize so that it holds whatever
    // Finalize leaves.
    edges.closed = true;
    bounds_min = V3Sub(centre, V3Scale(size, 0.5f));
    bounds_max = V3Add(centre, V3Scale(size, 0.5f));
}

void Collider::InitFromModelSlice(const Model* sliceModel, const Matrix4& transform, float z)
{
    kind = COLLIDER_KIND_MESH;
    // Only the pointer is kept, and RayCast reads through it later, so the model must outlive its
    // use here.
    model = sliceModel;
    edges.Assign(ModelSlicer(sliceModel, transform).SliceAtHeight(z));
}

void Collider::Read(const char* typeName, const Model* typeModel, const DMDatabase* database)
{
    // Clears what an earlier load left behind, since the branches below fill only the fields of
    // their own kind.
    Reset();
    const DMArray* array = database != nullptr ? database->GetArray("COLLIDER") : nullptr;
    kind = KindFromString(array != nullptr ? array->GetNodeValue("type", "value") : nullptr);
    // Covers a missing database, a missing array and unknown text as well as an explicit NULL.
    // Past this point array, and therefore database, is known to be non-null.
    if (kind == COLLIDER_KIND_NULL)
    {
        ActorsDeveloperPrint("Actor '%s' has collider set to NULL. Converting it to NONE.",
                             database != nullptr ? database->GetName() : "");
        kind = COLLIDER_KIND_NONE;
        return;
    }
    if (kind == COLLIDER_KIND_CYLINDER)
    {
        radius_xy = ReadValue(array, "radius_xy", 60.0f);
        min_z = ReadValue(array, "min_z", -100.0f);
        max_z = ReadValue(array, "max_z", 0.0f);
        cylinder_offset = V3(ReadValue(array, "offset_x", 0.0f), ReadValue(array, "offset_y", 0.0f),
                             ReadValue(array, "offset_z", 0.0f));
    }
    else if (kind == COLLIDER_KIND_SPHERE)
    {
        sphere_radius = ReadValue(array, "radius", 60.0f);
        sphere_offset = V3(ReadValue(array, "offset_x", 0.0f), ReadValue(array, "offset_y", 0.0f),
                           ReadValue(array, "offset_z", 0.0f));
    }
    else if (kind == COLLIDER_KIND_MESH)
    {
        model = typeModel;
        edges.min_z = ReadValue(array, "min_z", -100.0f);
        edges.max_z = ReadValue(array, "max_z", 0.0f);
        const DMArray* edgeArray = database->GetArray("COLLIDER_EDGES");
        if (edgeArray != nullptr)
        {
            int count = edgeArray->GetNumberOfNodes();
            // Going over the budget only produces a report; every edge is still loaded.
            if (count > kEdgeBudget)
            {
                ActorsReport(
                    1,
                    "Performance warning: actor type '%s' has %d collider edges. Optimize the collider "
                    "to have less than %d edges.",
                    typeName != nullptr ? typeName : "", count, kEdgeBudget);
            }
            for (int i = 0; i < count; ++i)
            {
                const DMNode* node = edgeArray->GetNodeByIndex(i);
                if (node == nullptr)
                {
                    continue;
                }
                edges.AddEdge(Point(ReadAttribute(node, "px0"), ReadAttribute(node, "py0")),
                              Point(ReadAttribute(node, "px1"), ReadAttribute(node, "py1")));
            }
            // Runs once after the loop because it depends on the complete edge list. PushOutCircle
            // tests the joints before the edges.
            edges.UpdateRadiusAndJoints();
        }
        Vector3 edgeMin, edgeMax;
        edges.GetBounds(&edgeMin, &edgeMax);
        if (model != nullptr)
        {
            // The box has to enclose both the model and the edges, because either may reach
            // further than the other. A model from -10 to 10 in x with edges from -15 to 5 gives
            // -15 to 10.
            bounds_min = V3(fminf(model->boundsMin[0], edgeMin.x), fminf(model->boundsMin[1], edgeMin.y),
                            fminf(model->boundsMin[2], edgeMin.z));
            bounds_max = V3(fmaxf(model->boundsMax[0], edgeMax.x), fmaxf(model->boundsMax[1], edgeMax.y),
                            fmaxf(model->boundsMax[2], edgeMax.z));
        }
        else
        {
            ActorsDeveloperPrint("Using mesh collider without model!");
            bounds_min = edgeMin;
            bounds_max = edgeMax;
        }
    }
}

// Stores the fields of the current kind under the names Read looks up. Sizes are rounded to one
// decimal, so 12.34 comes back as 12.3.
void Collider::Write(DMDatabase* database) const
{
    DMArray* array = database->CreateArray("COLLIDER");
    array->SetNodeValue("type", "value", ColliderKindToString(kind));
    if (kind == COLLIDER_KIND_CYLINDER)
    {
        array->SetNodeValueFormatted("radius_xy", "value", "%.1f", (double)radius_xy);
        array->SetNodeValueFormatted("min_z", "value", "%.1f", (double)min_z);
        array->SetNodeValueFormatted("max_z", "value", "%.1f", (double)max_z);
        // Offsets that are left out load as 0, because that is Read's fallback for them.
        WriteOffset(array, "offset_x", cylinder_offset.x);
        WriteOffset(array, "offset_y", cylinder_offset.y);
        WriteOffset(array, "offset_z", cylinder_offset.z);
    }
    else if (kind == COLLIDER_KIND_SPHERE)
    {
        array->SetNodeValueFormatted("radius", "value", "%.1f", (double)sphere_radius);
        WriteOffset(array, "offset_x", sphere_offset.x);
        WriteOffset(array, "offset_y", sphere_offset.y);
        WriteOffset(array, "offset_z", sphere_offset.z);
    }
    else if (kind == COLLIDER_KIND_MESH)
    {
        array->SetNodeValueFormatted("min_z", "value", "%.1f", (double)edges.min_z);
        array->SetNodeValueFormatted("max_z", "value", "%.1f", (double)edges.max_z);
        // The edge array is created only when there are edges; Read accepts its absence. Edge
        // points keep two decimals, and normals are not stored.
        if (edges.Count() > 0)
        {
            DMArray* edgeArray = database->CreateArray("COLLIDER_EDGES");
            for (const ColliderEdge& e : edges.items)
            {
                DMNode* node = edgeArray->AddNode();
                node->SetValueFormatted("px0", "%.2f", (double)e.p0.x);
                node->SetValueFormatted("py0", "%.2f", (double)e.p0.y);
                node->SetValueFormatted("px1", "%.2f", (double)e.p1.x);
                node->SetValueFormatted("py1", "%.2f", (double)e.p1.y);
            }
        }
    }
}

// Fills local-space bounds. Kinds without a shape keep the default-constructed value.
void Collider::ComputeBounds(ColliderBounds* bounds) const
{
    *bounds = ColliderBounds();
    if (kind == COLLIDER_KIND_SPHERE)
    {
        float r = sphere_radius;
        bounds->centre = sphere_offset;
        bounds->half_extents = V3(r, r, r);
        bounds->radius = bounds->radius_xy = bounds->half_height = r;
    }
    else if (kind == COLLIDER_KIND_CYLINDER)
    {
        float h = (max_z - min_z) / 2;
        bounds->centre = V3(cylinder_offset.x, cylinder_offset.y, cylinder_offset.z - h);
        bounds->half_extents = V3(radius_xy, radius_xy, h);
        // The sphere must reach the rim of the caps, so it combines both dimensions: radius 60
        // with half height 50 gives about 78.1.
        bounds->radius = sqrtf(radius_xy * radius_xy + h * h);
        bounds->radius_xy = radius_xy;
        bounds->half_height = h;
    }
    else if (kind == COLLIDER_KIND_MESH)
    {
        Vector3 half = V3Scale(V3Sub(bounds_max, bounds_min), 0.5f);
        bounds->centre = V3Scale(V3Add(bounds_min, bounds_max), 0.5f);
        bounds->half_extents = half;
        bounds->radius = V3Length(half);
        // Half the diagonal of the box in the xy plane, so the circle encloses its corners: half
        // sizes 30 and 40 give 50.
        bounds->radius_xy = sqrtf(half.x * half.x + half.y * half.y);
        bounds->half_height = half.z;
    }
}

// A purely two-dimensional test that ignores z, so callers must check height separately if it
// matters. For meshes it looks for a touched edge first, then for a circle entirely inside a
// closed outline.
bool Collider::IntersectsCircle(const Vector2& centre, float radius) const
{
    if (kind == COLLIDER_KIND_SPHERE || kind == COLLIDER_KIND_CYLINDER)
    {
        const Vector3& offset = kind == COLLIDER_KIND_SPHERE ? sphere_offset : cylinder_offset;
        float shapeRadius = kind == COLLIDER_KIND_SPHERE ? sphere_radius : radius_xy;
        float dx = centre.x - offset.x;
        float dy = centre.y - offset.y;
        float reach = radius + shapeRadius;
        // Squares are compared to avoid a square root, and exact contact counts as a hit.
        return dx * dx + dy * dy <= reach * reach;
    }
    if (kind != COLLIDER_KIND_MESH)
    {
        return false;
    }
    for (const ColliderEdge& e : edges.items)
    {
        if (SegmentIntersectsCircle(e.p0, e.p1, centre, radius))
        {
            return true;
        }
    }
    // An open outline has no inside, so touching an edge is its only way to be hit.
    if (!edges.closed || edges.Count() == 0)
    {
        return false;
    }
    // Inside test: an odd number of crossings toward a point outside the box.
    Vector2 outside = Point(bounds_max.x + 100.0f, bounds_max.y + 30.0f);
    // Take a box 40 by 20 around the origin and a small circle at its centre. The outside point is
    // (120, 40), and the line to it leaves through the right wall at y of about 6.7: one crossing,
    // so the centre is inside. This relies on bounds_max enclosing the edges.
    int crossings = 0;
    for (const ColliderEdge& e : edges.items)
    {
        crossings += SegmentsIntersect(centre, outside, e.p0, e.p1) ? 1 : 0;
    }
    return (crossings & 1) != 0;
}

// Also two-dimensional. For meshes only edge crossings count, so a segment lying wholly inside the
// outline gives false.
bool Collider::IntersectsSegment(const Vector2& a, const Vector2& b) const
{
    if (kind == COLLIDER_KIND_SPHERE)
    {
        return SegmentIntersectsCircle(a, b, Point(sphere_offset.x, sphere_offset.y), sphere_radius);
    }
    if (kind == COLLIDER_KIND_CYLINDER)
    {
        return SegmentIntersectsCircle(a, b, Point(cylinder_offset.x, cylinder_offset.y), radius_xy);
    }
    if (kind == COLLIDER_KIND_MESH)
    {
        for (const ColliderEdge& e : edges.items)
        {
            if (SegmentsIntersect(a, b, e.p0, e.p1))
            {
                return true;
            }
        }
    }
    return false;
}

// The push points from the circle toward the shape, so the circle gets clear by subtracting it
// from its centre. push is written only when the result is true.
bool Collider::PushOutCircle(const Vector2& centre, float radius, Vector2* push) const
{
    if (kind == COLLIDER_KIND_SPHERE || kind == COLLIDER_KIND_CYLINDER)
    {
        Vector2 c = centre;
        float reach = sphere_radius + radius;
        if (kind == COLLIDER_KIND_CYLINDER)
        {
            c = Point(centre.x - cylinder_offset.x, centre.y - cylinder_offset.y);
            // With a cylinder of radius 60 and a circle of radius 10 at 50 along +x, reach is 70
            // and the push is (-20, 0). Subtracting it puts the circle at 70, just touching.
            reach = radius_xy + radius;
        }
        float d2 = c.x * c.x + c.y * c.y;
        if (d2 > reach * reach)
        {
            return false;
        }
        // Nearly concentric shapes have no usable direction and would divide by almost zero, so
        // they get a fixed push along x.
        if (d2 >= 0.000001f)
        {
            float d = sqrtf(d2);
            *push = Point(-c.x * (reach - d) / d, -c.y * (reach - d) / d);
        }
        else
        {
            *push = Point(reach, 0.0f);
        }
        return true;
    }
    if (kind != COLLIDER_KIND_MESH)
    {
        return false;
    }
    // Corners go first: the first joint inside the circle decides the whole push, and the edges
    // are then not consulted. Otherwise both edges meeting there would add their own share.
    for (const Vector2& v : edges.joints)
    {
        float dx = v.x - centre.x;
        float dy = v.y - centre.y;
        float d2 = dx * dx + dy * dy;
        if (d2 < radius * radius)
        {
            float d = sqrtf(d2);
            // A centre exactly on the joint has no direction of its own: push along +x.
            *push = d > 0.0f ? Point(dx * (radius - d) / d, dy * (radius - d) / d) : Point(radius, 0.0f);
            return true;
        }
    }
    Vector2 total = Point(0.0f, 0.0f);
    int touched = 0;
    for (const ColliderEdge& e : edges.items)
    {
        if (!SegmentIntersectsCircle(e.p0, e.p1, centre, radius))
        {
            continue;
        }
        // Signed distance from the edge's line to the centre, positive on the side the normal
        // faces. Centres behind the edge are skipped, so an edge pushes from its front only.
        float l = e.normal.x * (centre.x - e.p0.x) + e.normal.y * (centre.y - e.p0.y);
        if (l < 0.0f)
        {
            continue;
        }
        ++touched;
        // Zero or negative whenever the circle reaches the line. Radius 10 at distance 4 gives -6,
        // which with normal (1, 0) adds (-6, 0), the same sign convention as for the round shapes.
        float overlap = l - radius;
        if (overlap <= 0.0f)
        {
            total.x += overlap * e.normal.x;
            total.y += overlap * e.normal.y;
        }
    }
    if (total.x != 0.0f || total.y != 0.0f)
    {
        *push = total;
        return true;
    }
    // Contact without a net push, either because the circle just touches or because opposing edges
    // cancel out. It is still reported as a hit, with a zero push.
    if (touched > 0)
    {
        *push = Point(0.0f, 0.0f);
        return true;
    }
    return false;
}

// Handles cylinders only; other kinds report no contact. As in PushOutCircle, the push is meant to
// be subtracted from the sphere's centre.
bool Collider::PushOutSphere(const Vector3& centre, float radius, Vector3* push) const
{
    if (kind != COLLIDER_KIND_CYLINDER)
    {
        return false;
    }
    float cx = centre.x - cylinder_offset.x;
    float cy = centre.y - cylinder_offset.y;
    float d2 = cx * cx + cy * cy;
    float reach = radius_xy + radius;
    if (d2 > reach * reach)
    {
        return false;
    }
    Vector3 p;
    float z = centre.z;
    // Works against the nearer end of the cylinder, since leaving through that one is the shorter
    // way out.
    if (fabsf(z - min_z) < fabsf(z - max_z))
    {
        if (z + radius < min_z)
        {
            return false;
        }
        p.z = z + radius - min_z;
    }
    else
    {
        if (z - radius > max_z)
        {
            return false;
        }
        // Negative near the top, so subtracting it lifts the sphere; near the bottom the value is
        // positive and lowers it.
        p.z = z - radius - max_z;
    }
    if (d2 >= 0.000001f || fabsf(p.z) >= 0.000001f)
    {
        if (d2 > 0.0f)
        {
            float d = sqrtf(d2);
            // Remaining horizontal overlap divided by the distance, so multiplying by cx and cy
            // also normalizes the direction.
            float scale = (radius - d + radius_xy) / d;
            p.x = -cx * scale;
            p.y = -cy * scale;
        }
        else
        {
            // On the axis the horizontal push has no direction of its own: along +x.
            p.x = reach;
        }
        if (fabsf(p.z) > 0.0f)
        {
            // Keeps the shorter of the two ways out. For radius 60 and z from -100 to 0, a sphere
            // of radius 10 at (40, 0, 5) has pushes of 30 sideways and 5 vertically; the result is
            // (0, 0, -5), which leaves the sphere resting on top.
            if (sqrtf(p.x * p.x + p.y * p.y) > fabsf(p.z))
            {
                p.x = p.y = 0.0f;
            }
            else
            {
                p.z = 0.0f;
            }
        }
    }
    else
    {
        p = V3(reach, 0.0f, 0.0f);
    }
    *push = p;
    return true;
}

// Start and end are in local space. hit is written only when something was struck.
bool Collider::RayCast(ColliderHit* hit, const Vector3& start, const Vector3& end) const
{
    Vector3 point, normal;
    if (kind == COLLIDER_KIND_SPHERE)
    {
        if (!SegmentIntersectsSphere(Vector3(), start, end, &point, sphere_radius))
        {
            return false;
        }
        hit->point = point;
        hit->normal = V3Normalize(point);
        return true;
    }
    if (kind == COLLIDER_KIND_CYLINDER)
    {
        // Moves the cylinder so that its top lies at z = 0 and the body extends downward. The hit
        // point is shifted back afterwards; the normal is a direction and needs no shift.
        Vector3 shift = V3(cylinder_offset.x, cylinder_offset.y, cylinder_offset.z + max_z);
        if (!SegmentIntersectsCylinder(V3Sub(start, shift), V3Sub(end, shift), max_z - min_z, radius_xy,
                                       &point, &normal))
        {
            return false;
        }
        hit->point = V3Add(point, shift);
        hit->normal = normal;
        return true;
    }
    if (kind == COLLIDER_KIND_MESH)
    {
        bool found;
        // Rays test the model's geometry when there is one, otherwise the bounding box. The edges,
        // which serve the 2D queries, play no part here.
        if (model != nullptr)
        {
            found = SegmentIntersectsModel(model, start, end, &point, &normal);
        }
        else
        {
            GeometryBox box;
            box.minimum = bounds_min;
            box.maximum = bounds_max;
            found = SegmentIntersectsBox(box, start, end, &point, &normal);
        }
        if (found)
        {
            hit->point = point;
            hit->normal = normal;
        }
        return found;
    }
    return false;
}

bool Collider::RayTest(const Vector3& start, const Vector3& end) const
{
    ColliderHit hit;
    return RayCast(&hit, start, end);
}

bool Collider::RayCastWorld(ColliderHit* hit, const Vector3& start, const Vector3& end,
                            const StageObject* owner) const
{
    if (g_testCounter != nullptr)
    {
        // Counts every call, misses included. Direct calls to RayCast or RayTest are not counted.
        ++*g_testCounter;
    }
    const Matrix4& inverse = owner->transform.inverseWorldMatrix;
    ColliderHit local;
    // Moving the two ray ends into local space is cheaper than moving the shape into the world.
    // The owner must be non-null and its two matrices must be up to date and inverse to each
    // other.
    if (!RayCast(&local, TransformPoint(inverse, start), TransformPoint(inverse, end)))
    {
        return false;
    }
    const Matrix4& world = owner->transform.worldMatrix;
    hit->point = TransformPoint(world, local.point);
    // Normalized again because the rotation part of the world matrix may also carry the owner's
    // scale.
    hit->normal = V3Normalize(RotateVector(world, local.normal));
    return true;
}

void Collider::DrawDebug(const Color& color) const
{
    float r = color.r, g = color.g, b = color.b, a = color.a;
    // The colour is set twice: as renderer state for the lines from LineAtDepth, and packed per
    // vertex for those from Line3D.
    CV_Graphics_SetColor(&r, &g, &b);
    CV_Graphics_SetAlpha(&a);
    uint32_t packed = PackColor(color);
    const Vector3 ax = V3(1, 0, 0), ay = V3(0, 1, 0), az = V3(0, 0, 1);
    if (kind == COLLIDER_KIND_CYLINDER)
    {
        const Vector3& o = cylinder_offset;
        Circle3D(V3(o.x, o.y, o.z + min_z), ax, ay, radius_xy, packed);
        Circle3D(V3(o.x, o.y, o.z + max_z), ax, ay, radius_xy, packed);
        for (int i = 0; i < 8; ++i)
        {
            // Eight uprights, one every 45 degrees.
            float angle = 0.7853982f * (float)i;
            float x = o.x + radius_xy * cosf(angle);
            float y = o.y + radius_xy * sinf(angle);
            Line3D(V3(x, y, min_z), V3(x, y, max_z), packed);
        }
    }
    else if (kind == COLLIDER_KIND_SPHERE)
    {
        Circle3D(Vector3(), ax, ay, sphere_radius, packed);
        Circle3D(Vector3(), ax, az, sphere_radius, packed);
        Circle3D(Vector3(), ay, az, sphere_radius, packed);
    }
    else if (kind == COLLIDER_KIND_MESH)
    {
        const float depths[2] = {edges.max_z, edges.min_z};
        for (float depth : depths)
        {
            for (const ColliderEdge& e : edges.items)
            {
                LineAtDepth(e.p0.x, e.p0.y, e.p1.x, e.p1.y, depth);
                // A tick six units long from the middle of each edge shows which way its normal
                // faces, which is the side PushOutCircle pushes from.
                float mx = (e.p0.x + e.p1.x) / 2;
                float my = (e.p0.y + e.p1.y) / 2;
                LineAtDepth(mx, my, mx + e.normal.x * 6.0f, my + e.normal.y * 6.0f, depth);
            }
        }
        Color white;
        white.r = white.g = white.b = 1.0f;
        white.a = color.a;
        uint32_t whitePacked = PackColor(white);
        for (const ColliderEdge& e : edges.items)
        {
            Line3D(V3(e.p0.x, e.p0.y, edges.min_z), V3(e.p0.x, e.p0.y, edges.max_z), whitePacked);
            Line3D(V3(e.p1.x, e.p1.y, edges.min_z), V3(e.p1.x, e.p1.y, edges.max_z), whitePacked);
        }
    }
    float zero = 0.0f;
    // Restores the depth that LineAtDepth changed, so later drawing does not inherit the last edge
    // height.
    CV_Graphics_SetDepth(&zero);
}
