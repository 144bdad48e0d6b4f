/*
 * Arranges the visible children of a component into a grid or a vertical stack. CollectChildren
 * rebuilds the child list from the owner screen's set, UpdateLayout derives the aligner's own area
 * from it, and Update writes child positions through PlaceGrid or PlaceStack. Positions are
 * fractions of the area, running from -0.5 to 0.5 when both centre flags are set. Placement reads
 * width and height, so UpdateLayout has to run first.
 */
#include "ui/UICompAligner.h"

#include <cmath>

#include "UICompSupport.h"
#include "cv/UnsetHook.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

UICompAligner::UICompAligner()
{
    type = UICOMP_ALIGNER;
    interactive = false;
    align = UIALIGN_VCENTER | UIALIGN_HCENTER;
    const int S = UIVALUE_SAVED;
    AddEnumeration("aligner.layout", S, &layout, "GRID,STACK");
    AddFloat("aligner.area_width", S, &areaWidth);
    AddFloat("aligner.area_height", S, &areaHeight);
    AddBoolean("aligner.automatic_area_width", S, &automaticAreaWidth);
    AddBoolean("aligner.automatic_area_height", S, &automaticAreaHeight);
    AddInteger("aligner.fixed_num_rows", S, &fixedRows);
    AddInteger("aligner.fixed_num_columns", S, &fixedColumns);
    AddBoolean("aligner.center_last_row_in_grid_layout", S, &centerLastRow);
    AddFloat("aligner.min_padding", S, &minPadding);
    AddBoolean("aligner.align_x_axis", S, &alignX);
    AddBoolean("aligner.align_y_axis", S, &alignY);
}

UICompAligner::~UICompAligner()
{
    children.Free();
}

// The list is rebuilt on each call, so hidden or reparented children drop out by themselves. It
// follows the order of the screen's set, which decides the cell or stack place a child gets.
void UICompAligner::CollectChildren()
{
    children.Empty();
    const UIHooks& hooks = UI_GetHooks();
    if (ownerScreen == nullptr || !CV_HookSet(hooks.getScreenUISet, "UIHooks.getScreenUISet"))
    {
        return;
    }
    UISet* set = hooks.getScreenUISet(ownerScreen);
    if (set == nullptr)
    {
        return;
    }
    for (UIComp* comp : set->comps)
    {
        if (comp->parent == this && comp->IsVisible())
        {
            children.Add(comp);
        }
    }
}

UIComp* UICompAligner::Clone(const char* newName)
{
    UICompAligner* copy = new UICompAligner();
    copy->name.Assign(newName);
    copy->type = type;
    copy->CopyFromTemplate(this);
    copy->inherit = inherit;
    // CopyFromTemplate leaves the area out and ends in UpdateLayout, which can overwrite it, so
    // the area is copied afterwards.
    copy->areaWidth = areaWidth;
    copy->areaHeight = areaHeight;
    return copy;
}

void UICompAligner::SetSize(float w, float h)
{
    UI_TakePositiveSize(w, h, &areaWidth, &areaHeight);
    UpdateLayout();
}

void UICompAligner::Update(float)
{
    CollectChildren();
    if (children.count == 0)
    {
        return;
    }
    if (layout == UIALIGNER_GRID)
    {
        PlaceGrid();
    }
    else if (layout == UIALIGNER_STACK)
    {
        PlaceStack();
    }
}

void UICompAligner::Draw()
{
    Update(0.0f);
}

void UICompAligner::ResizeToCursor()
{
    if (totalScale == 0.0f)
    {
        return;
    }
    const UIContext* ui = UI_GetContext();
    UIPoint p = GetPosition();
    // A centred aligner grows to both sides of its position, so the cursor marks only half the
    // size. With the cursor 150 away, a totalScale of 1.5 and horizontal centring, the width is
    // 150 / 1.5 * 2 = 200.
    float w = fabsf(ui->cursorX - p.x) / totalScale * ((align & UIALIGN_HCENTER) ? 2.0f : 1.0f);
    float h = fabsf(ui->cursorY - p.y) / totalScale * ((align & UIALIGN_VCENTER) ? 2.0f : 1.0f);
    areaWidth = w < 2.0f ? 2.0f : w;
    areaHeight = h < 2.0f ? 2.0f : h;
    UpdateLayout();
}

bool UICompAligner::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    // A template of another type still succeeds with the base values alone. New options have to be
    // added to this list by hand.
    if (UICompAligner* t = dynamic_cast<UICompAligner*>(templateComp))
    {
        fixedRows = t->fixedRows;
        fixedColumns = t->fixedColumns;
        automaticAreaWidth = t->automaticAreaWidth;
        automaticAreaHeight = t->automaticAreaHeight;
        layout = t->layout;
        minPadding = t->minPadding;
        centerLastRow = t->centerLastRow;
        alignX = t->alignX;
        alignY = t->alignY;
    }
    UpdateLayout();
    return true;
}

void UICompAligner::UpdateLayout()
{
    CollectChildren();
    int n = children.count;
    float maxW = 1.0f;
    float maxH = 1.0f;
    float sumHeights = 0.0f;
    for (UIComp* child : children)
    {
        maxW = fmaxf(maxW, child->width);
        maxH = fmaxf(maxH, child->height);
        sumHeights += child->scale * child->height_before_scaling;
    }
    float p = minPadding;
    // A scale of 0 (a component scaled away) must not turn the area into infinities.
    float T = totalScale != 0.0f ? totalScale : 1.0f;
    if (layout == UIALIGNER_STACK)
    {
        if (automaticAreaWidth)
        {
            areaWidth = maxW / T;
        }
        // Stack padding is an absolute distance between neighbours, whereas the grid uses it as a
        // fraction of the cell. Heights 40 and 60 with padding 10 give 110.
        if (automaticAreaHeight && n > 0)
        {
            areaHeight = sumHeights + p * (float)(n - 1);
        }
    }
    else if (layout == UIALIGNER_GRID)
    {
        if (automaticAreaWidth && fixedRows > 0)
        {
            if (automaticAreaHeight)
            {
                areaHeight = maxH * (float)fixedRows * (1.0f + p) / T;
            }
            // Integer division rounds the column count up: 7 children in 3 rows need (7 - 1) / 3 +
            // 1 = 3 columns. Dividing by T undoes the later multiplication by totalScale.
            areaWidth = (1.0f + p) * maxW * (float)((n - 1) / fixedRows + 1) / T;
        }
        if (automaticAreaHeight && fixedColumns > 0)
        {
            if (automaticAreaWidth)
            {
                areaWidth = maxW * (float)fixedColumns * (1.0f + p) / T;
            }
            areaHeight = (1.0f + p) * maxH * (float)((n - 1) / fixedColumns + 1) / T;
        }
    }
    // Written as a negated test so that NaN is caught as well as small or negative sizes.
    if (!(areaWidth >= 1.0f))
    {
        areaWidth = 1.0f;
    }
    if (!(areaHeight >= 1.0f))
    {
        areaHeight = 1.0f;
    }
    // The unscaled size goes in first, and totalScale is applied only after UpdateScale, so
    // repeated calls do not compound the scale.
    width = width_before_scaling = areaWidth;
    height = height_before_scaling = areaHeight;
    UpdateScale();
    width *= totalScale;
    height *= totalScale;
    if (scale_type == UISCALE_STRETCH_TO_COVER_SCREEN)
    {
        const UIContext* ui = UI_GetContext();
        width = (float)ui->width;
        height = (float)ui->height;
    }
}

void UICompAligner::PlaceGrid()
{
    int n = children.count;
    float W = width;
    float H = height;
    if (n == 0 || !(W > 0.0f) || !(H > 0.0f))
    {
        return;
    }
    float maxW = 1.0f;
    float maxH = 1.0f;
    for (UIComp* child : children)
    {
        maxW = fmaxf(maxW, child->width);
        maxH = fmaxf(maxH, child->height);
    }
    float p = minPadding;
    float cell = (1.0f + p) * maxW;
    int fitting = (1.0f + p) * maxH > H ? n : (int)(W / cell);
    int limit = n > 1 ? n : 1;
    int m;
    if (fixedColumns >= 1)
    {
        m = fixedColumns;
    }
    else if (W < cell)
    {
        m = 1;
    }
    else
    {
        m = fitting < 1 ? 1 : fitting > limit ? limit : fitting;
    }
    // A fixed row count takes precedence over the column choice above. Adding 0.999 before
    // truncation rounds up, so 7 children in 3 rows give 2.333 + 0.999, cut to 3 columns.
    int u = fixedRows >= 1 ? (int)((float)n / (float)fixedRows + 0.999f) : m;
    if (u < 1)
    {
        u = 1;
    }
    int r;
    if (fixedRows >= 1)
    {
        r = fixedRows;
    }
    else
    {
        r = (int)((float)n / (float)m + 0.999f);
        r = r < 1 ? 1 : r > limit ? limit : r;
    }
    int v = n % u;
    float A = W / (float)u;
    // The last row is short by u - v cells, and shift is half their width. With 3 columns and 1
    // leftover child it is 1/3, moving that child from -1/3 to 0. When v is 0 no child is shifted.
    float shift = A * 0.5f * (float)(u - v) / W;
    bool centred = align == (UIALIGN_VCENTER | UIALIGN_HCENTER);
    for (int i = 0; i < n; ++i)
    {
        UIComp* child = children[i];
        int column = i % u;
        int row = i / u;
        if (alignX)
        {
            child->position.x = ((float)column + 0.5f) * A / W - 0.5f;
        }
        if (alignY)
        {
            child->position.y = ((float)row + 0.5f) / (float)r - 0.5f;
        }
        if (centerLastRow && i >= n - v)
        {
            child->position.x += shift;
        }
        // Positions so far run from -0.5 to 0.5. Without the centre flag they become 0 to 1, and
        // right or bottom alignment turns that into -1 to 0.
        if (!centred)
        {
            if (alignX)
            {
                if ((align & UIALIGN_HCENTER) == 0)
                {
                    child->position.x += 0.5f;
                }
                if (align & UIALIGN_RIGHT)
                {
                    child->position.x -= 1.0f;
                }
            }
            if (alignY)
            {
                if ((align & UIALIGN_VCENTER) == 0)
                {
                    child->position.y += 0.5f;
                }
                if (align & UIALIGN_BOTTOM)
                {
                    child->position.y -= 1.0f;
                }
            }
        }
    }
}

void UICompAligner::PlaceStack()
{
    int n = children.count;
    float H = height;
    float Hb = height_before_scaling;
    if (n == 0 || H == 0.0f || Hb == 0.0f)
    {
        return;
    }
    float E = 0.0f;
    for (UIComp* child : children)
    {
        E += child->scale * child->height_before_scaling;
    }
    bool vcenter = (align & UIALIGN_VCENTER) != 0;
    bool bottom = (align & UIALIGN_BOTTOM) != 0;
    float k = vcenter ? (bottom ? 1.5f : 0.5f) : (bottom ? 1.0f : 0.0f);
    float c0 = children[0]->height * k / H;
    // The free height is shared out between neighbours. It goes negative when the children are
    // taller than the area, and they then overlap.
    float gap = n >= 2 ? (areaHeight - E) / (float)(n - 1) : 0.0f;
    // The first term is zero for two or more children, since gap has used up the rest. A single
    // centred child of height 40 in an area of 200, at scale 1, gets 0.4 + 0.1 = 0.5, which ends
    // as y = 0.
    float m = (areaHeight - E - gap * (float)(n - 1)) * 0.5f / Hb + c0;
    for (int j = 0; j < n; ++j)
    {
        UIComp* child = children[j];
        float t = child->scale * child->height_before_scaling / Hb;
        if (j == 0)
        {
            if (bottom)
            {
                m -= t;
            }
        }
        else if (vcenter)
        {
            m += (t - children[j - 1]->height_before_scaling * child->scale / Hb) * 0.5f;
        }
        float x = (align & UIALIGN_HCENTER) ? 0.0f : 0.5f;
        if (align & UIALIGN_RIGHT)
        {
            x -= 1.0f;
        }
        float y = m;
        if (vcenter)
        {
            y -= 0.5f;
        }
        if (bottom)
        {
            y -= 1.0f;
        }
        if (!vcenter)
        {
            y += t * 0.5f;
        }
        // A child is placed by its own anchor, so one anchored at its top or bottom is moved by
        // half its height to keep its middle in the same place.
        if ((child->align & UIALIGN_VCENTER) == 0)
        {
            y += (child->align & UIALIGN_BOTTOM) ? t * 0.5f : -t * 0.5f;
        }
        child->position.x = x;
        child->position.y = y;
        m += t + gap / Hb;
    }
}
