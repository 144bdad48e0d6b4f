// Decals: flat and oriented quads, their lit colour, bounds, drawing, queueing and ray tests.
#include "world/SODecal.h"

#include <cmath>

#include "cv/Bitmap.h"
#include "cv/Font.h"
#include "content/ModelInstance.h"
#include "world/Geometry.h"
#include "world/RenderQueue.h"
#include "world/Stage.h"

namespace
{
// Keeps a decal's corners, packed colour and bounds in step with its object's transform.
// UpdateTransform picks one of two builders: a bitmap decal without a parent becomes a flat quad
// in world space at z 0, and one with a parent becomes a quad laid across its normal in the
// parent's space. Both builders store the corners in quad and finish by packing the lit colour
// into them, so bitmap drawing, queueing and ray tests work from that one stored quad. Text decals
// skip the builders and are drawn from font, text and the world matrix.
const float kUV[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
// Corner signs along right and up, in quad order.
const float kSigns[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

// Cuts rather than rounds: 0.5 scales to 127.5 and gives 127. The negated test sends NaN to 0
// along with zero and negatives, because casting NaN to an unsigned integer is undefined. Light
// above 1 stops at 255, so it cannot spill into the neighbouring channel once shifted.
uint32_t Channel(float value)
{
    float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
    {
        return 0;
    }
    return scaled >= 255.0f ? 255u : (uint32_t)scaled;
}

// The translation sits in column 3, and the bottom row is ignored, so the matrix must be affine.
Vector3 TransformPoint(const Matrix4& m, const Vector3& p)
{
    return Vector3{m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2) * p.z + m.At(0, 3),
                   m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2) * p.z + m.At(1, 3),
                   m.At(2, 0) * p.x + m.At(2, 1) * p.y + m.At(2, 2) * p.z + m.At(2, 3)};
}

// Leaves column 3 out, so a direction is turned and scaled but not moved. A caller that needs unit
// length has to divide the scale out again.
Vector3 TransformDirection(const Matrix4& m, const Vector3& d)
{
    return Vector3{m.At(0, 0) * d.x + m.At(0, 1) * d.y + m.At(0, 2) * d.z,
                   m.At(1, 0) * d.x + m.At(1, 1) * d.y + m.At(1, 2) * d.z,
                   m.At(2, 0) * d.x + m.At(2, 1) * d.y + m.At(2, 2) * d.z};
}
} // namespace

SODecal::SODecal()
{
    kind = SO_KIND_DECAL;
}

SODecal::~SODecal()
{
    text.Clear();
    // Covers a decal destroyed without Release; after Release the pointer is null, so the instance
    // is freed once.
    if (modelInstance != nullptr)
    {
        modelInstance->Release();
        delete modelInstance;
        modelInstance = nullptr;
    }
}

void SODecal::Reset()
{
    StageObject::Reset();
    decalKind = SO_DECAL_BITMAP;
    bitmap = nullptr;
    font = nullptr;
    text.Clear();
    blendMode = 1;
    for (float& c : color)
    {
        c = 1.0f;
    }
    lit = 0;
    saved = true;
    baked = false;
    sortLayer = 1;
    radius = kDefaultRadius;
    // This pair agrees with DeriveRightVector, which gives (0, 1, 0) for the normal (1, 0, 0) at
    // angle 0.
    normal = Vector3{1.0f, 0.0f, 0.0f};
    rightVector = Vector3{0.0f, 1.0f, 0.0f};
    quad = cv_quad_t{};
    // Only the pointer is dropped here. Release frees the instance, so it has to run before a used
    // decal is reset.
    modelInstance = nullptr;
}

void SODecal::Release()
{
    StageObject::Release();
    if (modelInstance != nullptr)
    {
        modelInstance->Release();
        delete modelInstance;
        modelInstance = nullptr;
    }
}

bool SODecal::IsSerializable() const
{
    return StageObject::IsSerializable() && saved;
}

void SODecal::CopyFrom(const StageObject* other)
{
    StageObject::CopyFrom(other);
    const SODecal* decal = dynamic_cast<const SODecal*>(other);
    // A null source or one of another kind fails the cast, and the decal fields then stay as they
    // were.
    if (decal == nullptr || decal == this)
    {
        return;
    }
    // The quad is not copied; for a bitmap decal the next UpdateTransform rebuilds it from the
    // bitmap, colour and transform.
    bitmap = decal->bitmap;
    for (int i = 0; i < 4; ++i)
    {
        color[i] = decal->color[i];
    }
    decalKind = decal->decalKind;
    font = decal->font;
    blendMode = decal->blendMode;
    text.Assign(decal->text.CStr());
    sortLayer = decal->sortLayer;
}

void SODecal::SetFont(const char* fontName)
{
    font = CV_Graphics_GetFont(fontName);
}

// Switches the decal to text and sets radius to half the measured width, or to 0 without a font.
// The wrap and transform set for measuring are left in the graphics state, so a later text draw
// must set its own, as DrawDecal does with the transform.
void SODecal::SetText(cv_font_t* textFont, const char* value)
{
    decalKind = SO_DECAL_TEXT;
    font = textFont;
    text.Assign(value);
    radius = 0.0f;
    if (font != nullptr)
    {
        // Measured unwrapped and untransformed, whatever the last text draw left set.
        const float wrap = 0.0f;
        const float one = 1.0f;
        const float zero = 0.0f;
        CV_Graphics_SetTextWrapWidth(&wrap);
        CV_Graphics_SetTextTransform(&one, &one, &zero);
        // Passing the text through "%s" keeps a percent sign in it from being read as a format.
        radius = CV_Graphics_GetTextWidth(font, "%s", text.CStr()) * 0.5f;
    }
}

// Gives all four corners one colour, so light does not vary across the quad. The position and
// normal must be in world space. An unlit decal, or one without a stage, is packed with its plain
// colour.
void SODecal::PackQuadColor(const Vector3& lightPosition, const Vector3* lightNormal)
{
    float light[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (lit != 0 && stage != nullptr)
    {
        Color c = lightNormal != nullptr
                      ? stage->GetLightingAtPositionWithNormal(lightPosition, *lightNormal, true, true)
                      : stage->GetLightingAtPosition(lightPosition, true, true);
        light[0] = c.r;
        light[1] = c.g;
        light[2] = c.b;
        light[3] = c.a;
    }
    // Alpha goes in the top byte, then red, green and blue. An unlit colour of (1, 0.5, 0, 1)
    // packs to 0xFFFF7F00.
    uint32_t packed = Channel(color[3] * light[3]) << 24 | Channel(color[0] * light[0]) << 16 |
                      Channel(color[1] * light[1]) << 8 | Channel(color[2] * light[2]);
    for (cv_vertex_2d_t& v : quad.v)
    {
        v.color = packed;
    }
}

// Takes a world position and builds in the xy plane. A 64 by 32 bitmap at scale 2 has half sizes
// 64 and 32, so at angle 0 corner 0 lies at (x - 64, y - 32) and radius is 64. A null bitmap
// collapses the corners onto the position.
void SODecal::BuildFlatQuad(cv_bitmap_t* newBitmap, const Vector3& position, const float* rgba, bool isLit,
                            float angle, float scale)
{
    bitmap = newBitmap;
    for (int i = 0; i < 4; ++i)
    {
        color[i] = rgba[i];
    }
    lit = isLit ? 1 : 0;
    decalKind = SO_DECAL_BITMAP;
    float w = bitmap != nullptr ? (float)bitmap->width : 0.0f;
    float h = bitmap != nullptr ? (float)bitmap->height : 0.0f;
    float hw = scale * w * 0.5f;
    float hh = scale * h * 0.5f;
    radius = hw > hh ? hw : hh;
    float s = sinf(angle);
    float c = cosf(angle);
    for (int i = 0; i < 4; ++i)
    {
        float a = kSigns[i][0] * hw;
        float b = kSigns[i][1] * hh;
        cv_vertex_2d_t& v = quad.v[i];
        // right = (c, s), up = (-s, c).
        v.x = position.x + a * c - b * s;
        v.y = position.y + a * s + b * c;
        v.z = position.z;
        v.u = kUV[i][0];
        v.v = kUV[i][1];
    }
    // Has to follow the colour and lit assignments above, which it reads.
    PackQuadColor(position, nullptr);
}

// Finds a direction lying in the decal's plane, then turns it about the normal. For the normal (1,
// 0, 0) the start is (0, 1, 0), and an angle of 90 degrees turns it to (0, 0, -1).
Vector3 SODecal::DeriveRightVector(const Vector3& n, float angle)
{
    // A normal close to (0, 0, -1) is parallel to the usual helper axis and their cross product
    // would vanish, so the y axis stands in. For exactly that normal the start direction is (-1,
    // 0, 0).
    Vector3 a = fabsf(n.z - (-1.0f)) <= 0.01f ? Vector3{0.0f, -1.0f, 0.0f} : Vector3{0.0f, 0.0f, -1.0f};
    Vector3 t = V3Normalize(V3Cross(n, a));
    // Turned about the normal by the quaternion of half angle -angle / 2 (Rodrigues, angle -angle).
    float phi = -angle;
    float c = cosf(phi);
    float s = sinf(phi);
    Vector3 axis = V3Normalize(n);
    Vector3 across = V3Cross(axis, t);
    float along = V3Dot(axis, t) * (1.0f - c);
    return V3Add(V3Add(V3Scale(t, c), V3Scale(across, s)), V3Scale(axis, along));
}

// Position, normal and right vector are in the parent's space when there is a parent, and in world
// space otherwise. The normal and right vector should be perpendicular unit vectors, since their
// lengths feed straight into the corner offsets.
void SODecal::BuildOrientedQuad(cv_bitmap_t* newBitmap, const Vector3& position, const Vector3& newNormal,
                                const Vector3& newRight, const float* rgba, bool isLit, float scale)
{
    bitmap = newBitmap;
    normal = newNormal;
    rightVector = newRight;
    for (int i = 0; i < 4; ++i)
    {
        color[i] = rgba[i];
    }
    lit = isLit ? 1 : 0;
    decalKind = SO_DECAL_BITMAP;
    float w = bitmap != nullptr ? (float)bitmap->width : 0.0f;
    float h = bitmap != nullptr ? (float)bitmap->height : 0.0f;
    float hw = scale * w * 0.5f;
    float hh = scale * h * 0.5f;
    radius = hw > hh ? hw : hh;
    // Already carries the half height, so the loop multiplies it by the sign alone.
    Vector3 up = V3Scale(V3Cross(normal, rightVector), hh);
    for (int i = 0; i < 4; ++i)
    {
        Vector3 p =
            V3Add(position, V3Add(V3Scale(rightVector, kSigns[i][0] * hw), V3Scale(up, kSigns[i][1])));
        cv_vertex_2d_t& v = quad.v[i];
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
        v.u = kUV[i][0];
        v.v = kUV[i][1];
    }
    // The stage is lit in world space while the corners stay in the parent's space, so only the
    // lighting inputs are converted.
    if (parent != nullptr)
    {
        const StageObjectTransform& pt = parent->transform;
        Vector3 worldPosition = TransformPoint(pt.worldMatrix, position);
        float parentScale = pt.GetWorldScale();
        Vector3 worldNormal = TransformDirection(pt.worldMatrix, normal);
        if (parentScale != 0.0f)
        {
            // The parent's matrix stretches the normal by its scale: at scale 3 a unit normal
            // comes out 3 long, and this brings it back to 1. A zero scale skips the division.
            worldNormal = V3Scale(worldNormal, 1.0f / parentScale);
        }
        PackQuadColor(worldPosition, &worldNormal);
    }
    else
    {
        PackQuadColor(position, &normal);
    }
}

// The base call comes first because both branches read the transform it refreshes. Rebuilding also
// repacks the colour, so this is where changed light or colour reaches a bitmap decal's corners.
void SODecal::UpdateTransform()
{
    StageObject::UpdateTransform();
    if (decalKind != SO_DECAL_BITMAP || bitmap == nullptr)
    {
        return;
    }
    if (parent != nullptr)
    {
        rightVector = DeriveRightVector(normal, transform.angles.z);
        // Members are passed back into the builder that assigns them; each is copied onto itself,
        // which changes nothing.
        BuildOrientedQuad(bitmap, transform.position, normal, rightVector, color, lit != 0, transform.scale);
    }
    else
    {
        const Vector3& p = transform.worldPosition;
        BuildFlatQuad(bitmap, Vector3{p.x, p.y, 0.0f}, color, lit != 0, transform.GetWorldAngle(),
                      transform.GetWorldScale());
    }
}

// Reports the unscaled size; callers apply the scale. Without a font or bitmap both results are 0.
void SODecal::GetSize(float* width, float* height) const
{
    *width = 0.0f;
    *height = 0.0f;
    if (decalKind == SO_DECAL_TEXT)
    {
        if (font != nullptr)
        {
            CV_Graphics_GetTextSize(font, width, height, "%s", text.CStr());
        }
    }
    else if (bitmap != nullptr)
    {
        *width = (float)bitmap->width;
        *height = (float)bitmap->height;
    }
}

void SODecal::UpdateBounds()
{
    const Vector3& p = transform.worldPosition;
    if (decalKind == SO_DECAL_BITMAP && bitmap == nullptr)
    {
        // With no bitmap there is no size to measure, so the box shrinks to a point and the sphere
        // gets a radius of 1.
        bounds.center = p;
        bounds.radius = 1.0f;
        bounds.boxMin = p;
        bounds.boxMax = p;
        return;
    }
    float w = 0.0f;
    float h = 0.0f;
    GetSize(&w, &h);
    // Half the world scale, so the sphere reaches the corners: a 6 by 8 bitmap at scale 2 has a
    // diagonal of 10 and gets a radius of 10.
    float e = transform.GetWorldScale() * 0.5f;
    bounds.center = p;
    bounds.radius = e * sqrtf(w * w + h * h);
    // The world matrix carries the scale already: the local box is the unscaled half size.
    const Matrix4& m = transform.worldMatrix;
    Vector3 half{w * 0.5f, h * 0.5f, 0.5f};
    Vector3 centre = TransformPoint(m, Vector3{});
    float extent[3];
    for (int row = 0; row < 3; ++row)
    {
        // Summing absolute matrix terms gives the tightest axis-aligned box around the turned one.
        // Half sizes of 1 and 1 turned 45 degrees in the plane reach about 1.41 along x and y.
        extent[row] =
            fabsf(m.At(row, 0)) * half.x + fabsf(m.At(row, 1)) * half.y + fabsf(m.At(row, 2)) * half.z;
    }
    bounds.boxMin = Vector3{centre.x - extent[0], centre.y - extent[1], centre.z - extent[2]};
    bounds.boxMax = Vector3{centre.x + extent[0], centre.y + extent[1], centre.z + extent[2]};
}

void SODecal::DrawDecal() const
{
    CV_Graphics_SetBlendMode(blendMode);
    if (decalKind == SO_DECAL_TEXT)
    {
        if (font == nullptr)
        {
            return;
        }
        // Text is drawn at the local origin, so the pushed matrix alone places it. The push must
        // stay paired with the pop below; the font test returns before it.
        HighLevelRenderer::PushWorldTransform(&transform.worldMatrix);
        const float one = 1.0f;
        const float zero = 0.0f;
        const int32_t align = 12;
        CV_Graphics_SetTextTransform(&one, &one, &zero);
        CV_Graphics_SetTextAlign(&align);
        CV_Graphics_SetColor(&color[0], &color[1], &color[2]);
        CV_Graphics_SetAlpha(&color[3]);
        CV_Graphics_DrawText(font, &zero, &zero, "%s", text.CStr());
        HighLevelRenderer::PopWorldTransform();
    }
    else if (bitmap != nullptr)
    {
        // The corners go out as stored. For a parented decal they are in the parent's space, which
        // is why QueueRenderItem takes a matrix.
        CV_Graphics_DrawBitmapQuad(bitmap, &quad);
    }
}

void SODecal::Draw(StageRenderContext* context)
{
    (void)context;
    DrawDecal();
}

void SODecal::QueueRenderItem(RenderQueue* queue, const Matrix4& matrix) const
{
    if (queue == nullptr || decalKind != SO_DECAL_BITMAP || bitmap == nullptr)
    {
        return;
    }
    // Works on a copy, so the stored quad is not moved again on each call.
    cv_quad_t moved = quad;
    for (cv_vertex_2d_t& v : moved.v)
    {
        Vector3 p = TransformPoint(matrix, Vector3{v.x, v.y, v.z});
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
    }
    queue->AddItem(bitmap, moved, blendMode);
}

bool SODecal::IntersectSegment(const Vector3& from, const Vector3& to, Vector3* hitPoint) const
{
    Vector3 corners[4];
    for (int i = 0; i < 4; ++i)
    {
        corners[i] = Vector3{quad.v[i].x, quad.v[i].y, quad.v[i].z};
        if (parent != nullptr)
        {
            // Ray ends are in world space, so a parented decal's corners have to be brought there
            // first.
            corners[i] = TransformPoint(parent->transform.worldMatrix, corners[i]);
        }
    }
    GeometryHit hit;
    // The two triangles share the diagonal from corner 1 to corner 2 and wind the same way, so
    // together they cover the whole quad. hitPoint is written only on a hit.
    if (SegmentIntersectsTriangle(&hit, from, to, corners[2], corners[1], corners[0]) ||
        SegmentIntersectsTriangle(&hit, from, to, corners[1], corners[2], corners[3]))
    {
        if (hitPoint != nullptr)
        {
            *hitPoint = hit.point;
        }
        return true;
    }
    return false;
}

// Measures the gap between two bounding spheres. Centres 10 apart with radii 3 and 4 give 3, and
// centres 5 apart give -2, so a negative result means overlap. With a null object it returns 0 and
// leaves both outputs unwritten.
float SOActor_GetDistanceToActor(const StageObject* a, const StageObject* b, float* radiusSum, float* radiusB)
{
    if (a == nullptr || b == nullptr)
    {
        return 0.0f;
    }
    float ra = a->bounds.radius;
    float rb = b->bounds.radius;
    if (radiusSum != nullptr)
    {
        *radiusSum = ra + rb;
    }
    if (radiusB != nullptr)
    {
        *radiusB = rb;
    }
    return sqrtf(V3DistanceSquared(a->transform.worldPosition, b->transform.worldPosition)) - ra - rb;
}
