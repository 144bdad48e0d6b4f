// Layout rules of UIComp: fit-to-screen scale, the scale and angle chains, the anchor point through the
// parent chain, point and culling tests, and the matrices the screens draw through.
#include <cmath>

#include "ui/UIComp.h"
#include "ui/UIContext.h"

namespace
{
// Angles in radians smaller than this count as unrotated, which lets the tests below use the plain
// top-left rectangle.
const float kAngleEpsilon = 1e-6f;

// A positive angle turns +x toward +y, which is clockwise on screen as y grows downward: (1, 0)
// turned by a quarter becomes (0, 1).
UIPoint Rotate(float dx, float dy, float t)
{
    float c = cosf(t);
    float s = sinf(t);
    return UIPoint{dx * c - dy * s, dx * s + dy * c};
}

// Writes only the last column, so it relies on a default Matrix4 being the identity, as do the
// helpers below. Vectors are columns, and in a product the rightmost matrix acts first.
Matrix4 Translation(float x, float y, float z)
{
    Matrix4 m;
    m.At(0, 3) = x;
    m.At(1, 3) = y;
    m.At(2, 3) = z;
    return m;
}

Matrix4 Scaling(float x, float y, float z)
{
    Matrix4 m;
    m.At(0, 0) = x;
    m.At(1, 1) = y;
    m.At(2, 2) = z;
    return m;
}

// A positive angle turns +y toward -z here, while RotationY turns +x toward +z and RotationZ turns
// +x toward +y, matching Rotate.
Matrix4 RotationX(float a)
{
    float c = cosf(a), s = sinf(a);
    Matrix4 m;
    m.At(1, 1) = c;
    m.At(1, 2) = s;
    m.At(2, 1) = -s;
    m.At(2, 2) = c;
    return m;
}

Matrix4 RotationY(float a)
{
    float c = cosf(a), s = sinf(a);
    Matrix4 m;
    m.At(0, 0) = c;
    m.At(0, 2) = -s;
    m.At(2, 0) = s;
    m.At(2, 2) = c;
    return m;
}

Matrix4 RotationZ(float a)
{
    float c = cosf(a), s = sinf(a);
    Matrix4 m;
    m.At(0, 0) = c;
    m.At(0, 1) = -s;
    m.At(1, 0) = s;
    m.At(1, 1) = c;
    return m;
}

// Applied to a point, the Z turn comes first, then Y, then X; changing the order changes the
// result once two angles are non-zero.
Matrix4 AngleMatrix(const UIComp* c)
{
    return RotationX(c->angle.x + c->angle_offset.x) * RotationY(c->angle.y + c->angle_offset.y) *
           RotationZ(c->angle.z + c->angle_offset.z);
}

float FloatProperty(UIComp* comp, const char* propertyName, float fallback)
{
    // The kind is checked before the cast, since target is untyped; a missing property or one of
    // another kind gives the fallback.
    UIValue* value = comp->FindProperty(propertyName);
    return value != nullptr && value->kind == UIVALUE_FLOAT ? *(float*)value->target : fallback;
}
} // namespace

void UIComp::UpdateScale()
{
    const UIContext* ui = UI_GetContext();
    float w = (float)ui->width;
    float h = (float)ui->height;
    // A component without a size would divide by zero below, so the fit modes give it 1. For
    // 800x600 on a 1920x1080 screen the ratios are 2.4 and 1.8: fitting inside takes 1.8, covering
    // takes 2.4.
    bool sized = width > 0.0f && height > 0.0f;
    switch (scale_type)
    {
    case UISCALE_FIT_INSIDE_SCREEN:
        fitScale = sized ? fminf(w / width, h / height) : 1.0f;
        break;
    case UISCALE_FIT_TO_COVER_SCREEN:
        fitScale = sized ? fmaxf(w / width, h / height) : 1.0f;
        break;
    case UISCALE_FIT_TO_SCREEN_HEIGHT:
        fitScale = sized ? h / height : 1.0f;
        break;
    case UISCALE_RELATIVE_TO_SCREEN_WIDTH:
        fitScale = ui->scaleX;
        break;
    case UISCALE_RELATIVE_TO_SCREEN_HEIGHT:
        fitScale = ui->scaleY;
        break;
    case UISCALE_RELATIVE_TO_SCREEN_SIZE:
        fitScale = ui->minScale;
        break;
    default:
        fitScale = 1.0f;
        break;
    }
    // This cached value is what the scroll, margin and content matrix code reads, so it is stale
    // until UpdateScale runs after a change. Only this component's own fitScale enters it, not
    // those of its parents.
    totalScale = fitScale * GetScaleChain();
}

float UIComp::GetScaleChain()
{
    float chain = 1.0f;
    for (UIComp* c = this; c != nullptr; c = c->parent)
    {
        chain *= c->scale * c->scale_multiplier;
        // The flag is tested after multiplying, so a component's own scale counts even when it
        // inherits nothing. With scales 2 and 0.5 and a parent that doesn't inherit, the result is
        // 1 and the grandparent is ignored.
        if (!c->inherit_scale)
        {
            break;
        }
    }
    return chain;
}

float UIComp::GetTotalAngle()
{
    float theta = 0.0f;
    for (UIComp* c = this; c != nullptr; c = c->parent)
    {
        // Only the z angles are summed, with the same stopping rule as GetScaleChain.
        theta += c->angle.z + c->angle_offset.z;
        if (!c->inherit_angle)
        {
            break;
        }
    }
    return theta;
}

void UIComp::GetParentScroll(UIComp* p, bool divideByZoom, float* x, float* y)
{
    *x = 0.0f;
    *y = 0.0f;
    if (p->type == UICOMP_TOUCHGRID)
    {
        // Grid scroll is cut to whole units before scaling, so 3.7 at a total scale of 2 moves the
        // children by 6 pixels, not 7.4.
        UIPoint grid = p->GetGridScrollPosition();
        *x = p->totalScale * truncf(grid.x);
        *y = p->totalScale * truncf(grid.y);
    }
    else if (p->type == UICOMP_TOUCHFIELD)
    {
        // With value 10, total scale 2 and zoom 4 the scroll is 5 when divided by the zoom and 20
        // when not.
        float zoom = divideByZoom ? FloatProperty(p, "touchfield.zoom_factor", 1.0f) : 1.0f;
        if (zoom == 0.0f)
        {
            zoom = 1.0f;
        }
        *x = FloatProperty(p, "touchfield.value_x", 0.0f) * p->totalScale / zoom;
        *y = FloatProperty(p, "touchfield.value_y", 0.0f) * p->totalScale / zoom;
    }
}

UIPoint UIComp::GetPosition()
{
    const UIContext* ui = UI_GetContext();
    float px = position.x + position_offset.x;
    float py = position.y + position_offset.y;
    if (parent == nullptr)
    {
        // Positions are fractions: 0.25 on a 1920 wide screen is 480 pixels, plus the screen
        // offset.
        return UIPoint{ui->offsetX + (float)ui->width * px, ui->offsetY + (float)ui->height * py};
    }
    // A child is placed from its parent's anchor, not from the parent's top-left corner, so the
    // parent's alignment doesn't move it.
    UIPoint anchor = parent->GetPosition();
    float sx = 0.0f, sy = 0.0f;
    GetParentScroll(parent, false, &sx, &sy);
    UIPoint a{anchor.x - sx + parent->width * px, anchor.y - sy + parent->height * py};
    if (inherit_angle)
    {
        // The turn comes after the scroll is subtracted, so scrolling follows the parent's rotated
        // axes.
        UIPoint turned = Rotate(a.x - anchor.x, a.y - anchor.y, parent->GetTotalAngle());
        a = UIPoint{anchor.x + turned.x, anchor.y + turned.y};
    }
    return a;
}

float UIComp::GetDepth()
{
    float d = UI_GetContext()->depthRange;
    float pz = position.z + position_offset.z;
    // The 0.3 base is added only at the root: with a range of 100, a root at 0.1 lies at 40 and
    // its child at 0.05 lies at 45.
    return parent == nullptr ? d * (0.3f + pz) : parent->GetDepth() + d * pz;
}

UIPoint UIComp::GetAlignOffset() const
{
    // Distance from the top-left corner to the anchor; without any align bit it is zero and the
    // two coincide.
    float ax = ((align & UIALIGN_HCENTER) ? width * 0.5f : 0.0f) + ((align & UIALIGN_RIGHT) ? width : 0.0f);
    float ay =
        ((align & UIALIGN_VCENTER) ? height * 0.5f : 0.0f) + ((align & UIALIGN_BOTTOM) ? height : 0.0f);
    return UIPoint{ax, ay};
}

UIPoint UIComp::GetTopLeft()
{
    UIPoint p = GetPosition();
    UIPoint a = GetAlignOffset();
    return UIPoint{p.x - a.x, p.y - a.y};
}

UIPoint UIComp::GetCenter()
{
    float theta = GetTotalAngle();
    if (fabsf(theta) < kAngleEpsilon)
    {
        UIPoint tl = GetTopLeft();
        return UIPoint{tl.x + width * 0.5f, tl.y + height * 0.5f};
    }
    UIPoint p = GetPosition();
    UIPoint a = GetAlignOffset();
    // The component turns about its anchor, so the vector from anchor to middle is rotated, not
    // the corner.
    UIPoint r = Rotate(width * 0.5f - a.x, height * 0.5f - a.y, theta);
    return UIPoint{p.x + r.x, p.y + r.y};
}

UIPoint UIComp::GetRotatedExtents()
{
    // Size of the upright box around the turned rectangle: 100x20 turned by a quarter gives
    // 20x100.
    float theta = GetTotalAngle();
    float c = fabsf(cosf(theta));
    float s = fabsf(sinf(theta));
    return UIPoint{width * c + height * s, width * s + height * c};
}

UIPoint UIComp::GetPositionInParentFrame(float fx, float fy)
{
    if (parent == nullptr || !inherit_angle)
    {
        return UIPoint{fx, fy};
    }
    UIPoint p = GetPosition();
    UIPoint q = parent->GetPosition();
    float dx = p.x - q.x;
    float dy = p.y - q.y;
    float t = parent->GetTotalAngle();
    float c = cosf(t), s = sinf(t);
    // Turns the offset from the parent's anchor back by the parent's angle, the inverse of the
    // step in GetPosition.
    return UIPoint{dx * c + dy * s, dy * c - dx * s};
}

bool UIComp::ContainsPoint(UIPoint q)
{
    float theta = GetTotalAngle();
    if (fabsf(theta) < kAngleEpsilon)
    {
        UIPoint tl = GetTopLeft();
        return tl.x <= q.x && q.x <= tl.x + width && tl.y <= q.y && q.y <= tl.y + height;
    }
    UIPoint p = GetPosition();
    UIPoint a = GetAlignOffset();
    float dx = q.x - p.x;
    float dy = q.y - p.y;
    float c = cosf(theta), s = sinf(theta);
    // Instead of rotating the rectangle, the point is turned back into the component's own axes
    // and measured from its top-left corner. Points on an edge count as inside.
    float lx = dx * c + dy * s + a.x;
    float ly = dy * c - dx * s + a.y;
    return 0.0f <= lx && lx <= width && 0.0f <= ly && ly <= height;
}

bool UIComp::ContainsPointWithMargin(UIPoint q, float margin)
{
    // The margin is given in unscaled units: 10 at a total scale of 1.5 reaches 15 pixels.
    // Shifting the point each way stands in for enlarging the component.
    float m = totalScale * margin;
    const float offsets[9][2] = {{m, m},  {0, m},  {-m, m}, {m, 0},  {0, 0},
                                 {-m, 0}, {m, -m}, {0, -m}, {-m, -m}};
    for (const auto& o : offsets)
    {
        if (ContainsPoint(UIPoint{q.x + o[0], q.y + o[1]}))
        {
            return true;
        }
    }
    return false;
}

bool UIComp::IsInsideVisibleArea()
{
    const UIContext* ui = UI_GetContext();
    if (type == UICOMP_MARKER)
    {
        return true;
    }
    // The rectangle test below is used only at the root's base depth; anything nearer or farther
    // is reported visible, never culled.
    if (fabsf(GetDepth() - 0.3f * ui->depthRange) > 0.001f)
    {
        return true;
    }
    float left, top, bw, bh;
    if (fabsf(GetTotalAngle()) >= kAngleEpsilon)
    {
        UIPoint extents = GetRotatedExtents();
        UIPoint center = GetCenter();
        bw = extents.x;
        bh = extents.y;
        left = center.x - bw * 0.5f;
        top = center.y - bh * 0.5f;
    }
    else
    {
        UIPoint tl = GetTopLeft();
        left = tl.x;
        top = tl.y;
        bw = width;
        bh = height;
    }
    UIComp* field = FindParentOfType(UICOMP_TOUCHFIELD);
    if (field != nullptr)
    {
        UIValue* clip = field->FindProperty("touchfield.clip_children");
        if (clip != nullptr && clip->kind == UIVALUE_BOOLEAN && *(bool*)clip->target)
        {
            UIPoint ftl = field->GetTopLeft();
            // Only boxes wholly outside the field are dropped; touching its edge still counts as
            // visible.
            if (left + bw < ftl.x || top + bh < ftl.y || left > ftl.x + field->width ||
                top > ftl.y + field->height)
            {
                return false;
            }
        }
    }
    return left + bw >= ui->offsetX && top + bh >= ui->offsetY && left <= ui->offsetX + (float)ui->width &&
           top <= ui->offsetY + (float)ui->height;
}

UIPoint UIComp::PixelsToRelative(float x, float y)
{
    const UIContext* ui = UI_GetContext();
    float w = parent != nullptr ? parent->width : (float)ui->width;
    float h = parent != nullptr ? parent->height : (float)ui->height;
    // Gives the fractions GetPosition multiplies by the parent or screen size: 500 pixels in a
    // 2000 wide parent is 0.25. That size must not be zero.
    return UIPoint{x / w, y / h};
}

Vector3 UIComp::GetLocalOffset()
{
    const UIContext* ui = UI_GetContext();
    float px = position.x + position_offset.x;
    float py = position.y + position_offset.y;
    float pz = position.z + position_offset.z;
    Vector3 v;
    if (parent == nullptr)
    {
        v.x = (float)ui->width * px;
        v.y = (float)ui->height * py;
        v.z = ui->depthRange * pz;
        return v;
    }
    // Uses the unscaled size times fitScale rather than width, because the parent's matrix applies
    // scale and scale_multiplier itself and they would otherwise count twice.
    v.x = parent->width_before_scaling * parent->fitScale * px;
    v.y = parent->height_before_scaling * parent->fitScale * py;
    v.z = ui->depthRange * pz;
    float sx = 0.0f, sy = 0.0f;
    GetParentScroll(parent, true, &sx, &sy);
    v.x -= sx;
    v.y -= sy;
    return v;
}

Matrix4 UIComp::GetLocalMatrix()
{
    Vector3 o = GetLocalOffset();
    float s = scale * scale_multiplier * fitScale;
    float fx = ((align & UIALIGN_RIGHT) ? 1.0f : 0.0f) + ((align & UIALIGN_HCENTER) ? 0.5f : 0.0f);
    float fy = ((align & UIALIGN_BOTTOM) ? 1.0f : 0.0f) + ((align & UIALIGN_VCENTER) ? 0.5f : 0.0f);
    // Read from the right: move the anchor to the origin, rotate about it, scale, then move into
    // place.
    return Translation(o.x, o.y, o.z) * Scaling(s, s, s) * AngleMatrix(this) *
           Translation(-width_before_scaling * fx, -height_before_scaling * fy, 0.0f);
}

Matrix4 UIComp::GetParentFrameMatrix(UIComp* p, bool withRotation)
{
    if (p == nullptr)
    {
        return Matrix4();
    }
    Vector3 o = p->GetLocalOffset();
    // fitScale is left out, since the child's GetLocalOffset has already multiplied it in. There
    // is no alignment shift either, because children start from the parent's anchor.
    float s = p->scale * p->scale_multiplier;
    Matrix4 m = Translation(o.x, o.y, o.z) * Scaling(s, s, s);
    return withRotation ? m * AngleMatrix(p) : m;
}

Matrix4 UIComp::GetWorldMatrix()
{
    Matrix4 chain = GetLocalMatrix();
    for (UIComp* p = parent; p != nullptr; p = p->parent)
    {
        // Each parent goes on the left, so the outermost one acts last.
        chain = GetParentFrameMatrix(p, inherit_angle) * chain;
    }
    const UIContext* ui = UI_GetContext();
    // The screen offset and base depth are added once here, as GetLocalOffset leaves them out for
    // a root.
    return Translation(ui->offsetX, ui->offsetY, 0.3f * ui->depthRange) * chain;
}

Matrix4 UIComp::GetContentMatrix()
{
    UIPoint p = GetPosition();
    float fx = ((align & UIALIGN_RIGHT) ? -1.0f : 0.0f) + ((align & UIALIGN_HCENTER) ? -0.5f : 0.0f) + 0.5f;
    float fy = ((align & UIALIGN_BOTTOM) ? -1.0f : 0.0f) + ((align & UIALIGN_VCENTER) ? -0.5f : 0.0f) + 0.5f;
    // Moves the origin to the component's middle: left aligned, 200 wide at scale 2, ox is 50,
    // which the scaling turns back into 100 pixels.
    float ox = totalScale != 0.0f ? fx * width / totalScale : 0.0f;
    float oy = totalScale != 0.0f ? fy * height / totalScale : 0.0f;
    return Translation(p.x, p.y, 0.0f) * Scaling(totalScale, totalScale, 1.0f) * RotationZ(GetTotalAngle()) *
           Translation(ox, oy, 0.0f);
}

UIPoint UIComp::GetTouchFieldScrollY()
{
    if (type != UICOMP_TOUCHFIELD)
    {
        return UIPoint{0.0f, totalScale};
    }
    // The result is not a point: x holds the vertical scroll in pixels and y the total scale.
    return UIPoint{totalScale * FloatProperty(this, "touchfield.value_y", 0.0f), totalScale};
}
