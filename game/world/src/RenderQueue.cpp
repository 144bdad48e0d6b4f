// Render queues by blend mode and bitmap, billboards sorted by depth, and world text.
#include "world/RenderQueue.h"

#include <algorithm>
#include <cmath>

#include "cv/Bitmap.h"
#include "cv/BlendMode.h"
#include "cv/Font.h"
#include "cv/ShaderTable.h"
#include "world/Camera.h"

namespace
{
// The three Flush methods reach this through the resetState hook before their first draw, so
// shader, color, alpha, alignment or text transform left by earlier drawing doesn't leak into
// theirs. Depth is not among the values put back.
void DefaultResetState()
{
    CV_Graphics_SetShader(nullptr);
    // The graphics calls take addresses, so even constants need a named variable to point at.
    const float one = 1.0f;
    const float zero = 0.0f;
    CV_Graphics_SetTextTransform(&one, &one, &zero);
    const int32_t align = 0;
    CV_Graphics_SetTextAlign(&align);
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
}

void DefaultSetBlendMode(int mode)
{
    CV_Graphics_SetBlendMode(mode);
}

void DefaultDrawQuad(cv_bitmap_t* bitmap, const cv_quad_t* quad)
{
    CV_Graphics_DrawBitmapQuad(bitmap, quad);
}

void DefaultSetColorRGBA(const float* rgba)
{
    CV_Graphics_SetColorRGBA(rgba);
}

void DefaultSetTextTransform(float xScale, float yScale, float angle)
{
    CV_Graphics_SetTextTransform(&xScale, &yScale, &angle);
}

void DefaultSetDepth(float depth)
{
    CV_Graphics_SetDepth(&depth);
}

void DefaultDrawText(cv_font_t* font, float x, float y, const char* text)
{
    // Passing the text as an argument to "%s" keeps a percent sign inside it, as in "50%", from
    // being read as a format directive.
    CV_Graphics_DrawText(font, &x, &y, "%s", text);
}

RenderQueueDrawHooks DefaultHooks()
{
    RenderQueueDrawHooks hooks;
    hooks.resetState = DefaultResetState;
    hooks.setBlendMode = DefaultSetBlendMode;
    hooks.drawQuad = DefaultDrawQuad;
    hooks.setColorRGBA = DefaultSetColorRGBA;
    hooks.setTextTransform = DefaultSetTextTransform;
    hooks.setDepth = DefaultSetDepth;
    hooks.drawText = DefaultDrawText;
    return hooks;
}

// Shared by the render queues, billboard buffers and text buffers, so replacing a hook changes all
// of them at once. No entry is ever null, which is why the Flush methods call through it without
// checking.
RenderQueueDrawHooks s_hooks = DefaultHooks();

// Maps 0..1 to 0..255, dropping the fraction: 0.5 becomes 127.5 and then 127.
uint32_t Channel(float value)
{
    float scaled = value * 255.0f;
    // Written as a negated comparison so that NaN lands here too, along with zero and negatives;
    // converting NaN to an integer is undefined.
    if (!(scaled > 0.0f))
    {
        return 0;
    }
    return scaled >= 255.0f ? 255u : (uint32_t)scaled;
}
} // namespace

// Passing null puts the defaults back. The struct is copied, so the caller's own need not outlive
// the call, but the functions it points to must stay callable.
void RenderQueue_SetDrawHooks(const RenderQueueDrawHooks* hooks)
{
    RenderQueueDrawHooks defaults = DefaultHooks();
    if (hooks == nullptr)
    {
        s_hooks = defaults;
        return;
    }
    s_hooks = *hooks;
    // Any hook left out keeps the graphics layer's call.
    s_hooks.resetState = hooks->resetState ? hooks->resetState : defaults.resetState;
    s_hooks.setBlendMode = hooks->setBlendMode ? hooks->setBlendMode : defaults.setBlendMode;
    s_hooks.drawQuad = hooks->drawQuad ? hooks->drawQuad : defaults.drawQuad;
    s_hooks.setColorRGBA = hooks->setColorRGBA ? hooks->setColorRGBA : defaults.setColorRGBA;
    s_hooks.setTextTransform = hooks->setTextTransform ? hooks->setTextTransform : defaults.setTextTransform;
    s_hooks.setDepth = hooks->setDepth ? hooks->setDepth : defaults.setDepth;
    s_hooks.drawText = hooks->drawText ? hooks->drawText : defaults.drawText;
}

const RenderQueueDrawHooks& RenderQueue_GetDrawHooks()
{
    return s_hooks;
}

// Alpha takes the top byte, then red, green and blue. Opaque red (1, 0, 0, 1) packs to 0xFFFF0000.
uint32_t RenderQueue_PackColor(float r, float g, float b, float a)
{
    return Channel(a) << 24 | Channel(r) << 16 | Channel(g) << 8 | Channel(b);
}

// ---------------------------------------------------------------------------------------------------------
// RenderQueue.

RenderQueue::~RenderQueue()
{
    // FindOrCreateBucket allocates the buckets with new and the lists hold plain pointers, so they
    // have to be deleted here before the lists go.
    for (Array<RenderQueueBucket*>& list : buckets)
    {
        for (RenderQueueBucket* bucket : list)
        {
            delete bucket;
        }
        list.Free();
    }
}

// A null list or negative count leaves the order empty, and Flush then draws nothing. Entries past
// kBlendModes are dropped. The values are not checked here; Flush skips those out of range. A mode
// missing from the order still collects quads but is not drawn, and one listed twice is drawn
// twice.
void RenderQueue::SetOrder(const int32_t* entries, int count)
{
    if (entries == nullptr || count < 0)
    {
        count = 0;
    }
    orderCount = count > kBlendModes ? kBlendModes : count;
    for (int i = 0; i < orderCount; ++i)
    {
        order[i] = entries[i];
    }
}

void RenderQueue::Clear()
{
    for (Array<RenderQueueBucket*>& list : buckets)
    {
        for (RenderQueueBucket* bucket : list)
        {
            // Only the quads go. The buckets stay for reuse, so pointers from GetBucket remain
            // valid until the queue is destroyed. Flush does not empty anything, so without this
            // call the same quads are drawn again.
            bucket->items.Empty();
        }
    }
}

RenderQueueBucket* RenderQueue::FindOrCreateBucket(cv_bitmap_t* bitmap, int blendMode)
{
    if (blendMode < 0 || blendMode >= kBlendModes)
    {
        return nullptr;
    }
    Array<RenderQueueBucket*>& list = buckets[blendMode];
    for (RenderQueueBucket* bucket : list)
    {
        // Buckets are matched by bitmap pointer, within the list of one blend mode. The same
        // bitmap used with two modes therefore gets two buckets.
        if (bucket->bitmap == bitmap)
        {
            return bucket;
        }
    }
    RenderQueueBucket* bucket = new RenderQueueBucket();
    bucket->blendMode = blendMode;
    bucket->bitmap = bitmap;
    list.Add(bucket);
    return bucket;
}

void RenderQueue::AddItem(cv_bitmap_t* bitmap, const cv_quad_t& quad, int blendMode)
{
    // A blend mode out of range yields no bucket, and the quad is silently dropped.
    if (RenderQueueBucket* bucket = FindOrCreateBucket(bitmap, blendMode))
    {
        bucket->AddQuad(quad);
    }
}

// Builds a quad centered on (x, y), turned by angle in radians, with all corners at the same z.
// rgba must point to four floats. A 64 by 32 bitmap at scale 0.5 has half extents 16 and 8.
void RenderQueue::AddSprite(cv_bitmap_t* bitmap, float x, float y, float z, float angle, float scale,
                            int blendMode, const float* rgba)
{
    if (bitmap == nullptr || bitmap->width < 1)
    {
        return;
    }
    uint32_t color = RenderQueue_PackColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    float hw = scale * 0.5f * (float)bitmap->width;
    float hh = scale * 0.5f * (float)bitmap->height;
    float c = cosf(angle);
    float s = sinf(angle);
    // ex = (c, s), ey = (-s, c).
    const float signs[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // Runs in step with signs: left and right of one edge, then of the other, not around the
    // perimeter. Reordering one table without the other would twist or mirror the image.
    const float uvs[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    cv_quad_t quad;
    for (int i = 0; i < 4; ++i)
    {
        float ax = signs[i][0] * hw;
        float ay = signs[i][1] * hh;
        cv_vertex_2d_t& v = quad.v[i];
        // Rotates the corner offset, then moves it to the center. With a quarter turn (c = 0, s =
        // 1), the offset (16, 8) becomes (-8, 16).
        v.x = x + ax * c - ay * s;
        v.y = y + ax * s + ay * c;
        v.z = z;
        v.color = color;
        v.u = uvs[i][0];
        v.v = uvs[i][1];
    }
    AddItem(bitmap, quad, blendMode);
}

// Draws modes in the set order, buckets in order of creation, and quads in order of arrival. Quads
// added with bitmaps A, B, A in one mode therefore come out as A, A, B.
void RenderQueue::Flush()
{
    s_hooks.resetState();
    for (int i = 0; i < orderCount; ++i)
    {
        int mode = order[i];
        if (mode < 0 || mode >= kBlendModes)
        {
            continue;
        }
        for (RenderQueueBucket* bucket : buckets[mode])
        {
            s_hooks.setBlendMode(bucket->blendMode);
            for (const cv_quad_t& quad : bucket->items)
            {
                s_hooks.drawQuad(bucket->bitmap, &quad);
            }
        }
    }
}

int RenderQueue::GetNumberOfBuckets(int blendMode) const
{
    return blendMode >= 0 && blendMode < kBlendModes ? buckets[blendMode].Count() : 0;
}

RenderQueueBucket* RenderQueue::GetBucket(int blendMode, int index) const
{
    if (blendMode < 0 || blendMode >= kBlendModes || index < 0 || index >= buckets[blendMode].Count())
    {
        return nullptr;
    }
    return buckets[blendMode][index];
}

// ---------------------------------------------------------------------------------------------------------
// Billboards.

BillboardItemBuffer::BillboardItemBuffer(int capacity)
{
    if (capacity > 0)
    {
        items.SetCapacity(capacity);
    }
}

// The depth key is not worked out here. Until SortByCamera runs, Flush draws in order of arrival.
void BillboardItemBuffer::AddItem(cv_bitmap_t* bitmap, const cv_quad_t& quad, int blendMode)
{
    BillboardItem item;
    item.blendMode = blendMode;
    item.bitmap = bitmap;
    item.quad = quad;
    items.Add(item);
}

// Orders the items from far to near, so nearer ones blend over those behind. Must run after the
// last AddItem and again when the camera moves.
void BillboardItemBuffer::SortByCamera(SOCamera* camera)
{
    if (camera == nullptr || items.Count() == 0)
    {
        return;
    }
    Vector3 d = camera->GetForwardVector();
    Vector3 p = camera->GetPosition();
    float o = d.x * p.x + d.y * p.y + d.z * p.z;
    for (BillboardItem& item : items)
    {
        // One corner stands for the whole quad. With the camera at z -100 facing (0, 0, 1), o is
        // -100, so a corner at z 0 gets key 100 and one at z -50 gets 50; the first is drawn
        // earlier.
        const cv_vertex_2d_t& v = item.quad.v[2];
        item.depthKey = d.x * v.x + d.y * v.y + d.z * v.z - o;
    }
    std::sort(items.begin(), items.end(),
              [](const BillboardItem& a, const BillboardItem& b) { return a.depthKey > b.depthKey; });
}

void BillboardItemBuffer::Flush()
{
    s_hooks.resetState();
    for (const BillboardItem& item : items)
    {
        // Set for each item, since depth order mixes blend modes and rules out grouping by them.
        s_hooks.setBlendMode(item.blendMode);
        s_hooks.drawQuad(item.bitmap, &item.quad);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Text.

TextItemBuffer::TextItemBuffer(int capacity)
{
    if (capacity > 0)
    {
        items.SetCapacity(capacity);
    }
}

// The color is copied, but only the pointer to the text is kept, so the characters must stay alive
// and unchanged until Flush has run.
void TextItemBuffer::AddItem(float x, float y, float z, float angle, float scale, cv_font_t* font,
                             const char* text, const float* rgba, int blendMode)
{
    TextItem item;
    item.x = x;
    item.y = y;
    item.z = z;
    item.angle = angle;
    item.scale = scale;
    item.text = text;
    item.font = font;
    for (int i = 0; i < 4; ++i)
    {
        item.color[i] = rgba[i];
    }
    item.blendMode = blendMode;
    items.Add(item);
}

void TextItemBuffer::Flush()
{
    s_hooks.resetState();
    for (const TextItem& item : items)
    {
        s_hooks.setBlendMode(item.blendMode);
        s_hooks.setColorRGBA(item.color);
        s_hooks.setTextTransform(item.scale, item.scale, item.angle);
        s_hooks.setDepth(item.z);
        // A null text is drawn as an empty string, because the default hook hands it to "%s".
        s_hooks.drawText(item.font, item.x, item.y, item.text != nullptr ? item.text : "");
    }
}
