// Collectors of what the stage render set draws in its third pass: quads grouped by blend mode and bitmap,
// billboards sorted back to front, and text placed in the world. Each is emptied every frame and keeps its
// storage, so steady frames allocate nothing.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/HighLevelRenderer.h"

class SOCamera;
struct cv_bitmap_t;
struct cv_font_t;

// The drawing calls the collectors make; by default the graphics layer's own. Tests and tools may record
// them instead (null restores the defaults).
struct RenderQueueDrawHooks
{
    void (*resetState)() = nullptr;
    void (*setBlendMode)(int mode) = nullptr;
    void (*drawQuad)(cv_bitmap_t* bitmap, const cv_quad_t* quad) = nullptr;
    // Blend mode, colour, text transform and depth are set by the caller through the hooks below first.
    void (*setColorRGBA)(const float* rgba) = nullptr;
    void (*setTextTransform)(float xScale, float yScale, float angle) = nullptr;
    void (*setDepth)(float depth) = nullptr;
    // Draws the text as it stands, never as a format.
    void (*drawText)(cv_font_t* font, float x, float y, const char* text) = nullptr;
};
void RenderQueue_SetDrawHooks(const RenderQueueDrawHooks* hooks);
const RenderQueueDrawHooks& RenderQueue_GetDrawHooks();

struct RenderQueueBucket
{
    int32_t blendMode = 0;
    cv_bitmap_t* bitmap = nullptr;
    Array<cv_quad_t> items;

    void AddQuad(const cv_quad_t& quad) { items.Add(quad); }
};

class RenderQueue
{
  public:
    static constexpr int kBlendModes = 9;

    RenderQueue() = default;
    ~RenderQueue();
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    // At most 9 blend modes, drawn in this order; modes outside 0..8 are skipped when drawing.
    void SetOrder(const int32_t* entries, int count);
    int GetOrderCount() const { return orderCount; }
    // Every bucket empty; buckets and storage stay.
    void Clear();
    // Null for a blend mode outside 0..8.
    RenderQueueBucket* FindOrCreateBucket(cv_bitmap_t* bitmap, int blendMode);
    void AddItem(cv_bitmap_t* bitmap, const cv_quad_t& quad, int blendMode);
    // A rotated quad of the bitmap's size (one pixel one unit at scale 1); nothing for a bitmap narrower
    // than 1. Colour components are 0..1.
    void AddSprite(cv_bitmap_t* bitmap, float x, float y, float z, float angle, float scale, int blendMode,
                   const float* rgba);
    void Flush();

    int GetNumberOfBuckets(int blendMode) const;
    RenderQueueBucket* GetBucket(int blendMode, int index) const;

  private:
    int32_t order[kBlendModes] = {};
    int32_t orderCount = 0;
    Array<RenderQueueBucket*> buckets[kBlendModes];
};

struct BillboardItem
{
    float depthKey = 0.0f;
    int32_t blendMode = 0;
    cv_bitmap_t* bitmap = nullptr;
    cv_quad_t quad;
};

class BillboardItemBuffer
{
  public:
    explicit BillboardItemBuffer(int capacity = 256);
    void Clear() { items.Empty(); }
    void AddItem(cv_bitmap_t* bitmap, const cv_quad_t& quad, int blendMode);
    // Farthest first along the camera's forward vector, by the quad's third vertex.
    void SortByCamera(SOCamera* camera);
    void Flush();
    int GetCount() const { return items.Count(); }
    const BillboardItem& GetItem(int index) const { return items[index]; }

  private:
    Array<BillboardItem> items;
};

struct TextItem
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float angle = 0.0f;
    float scale = 1.0f;
    // Not copied: the caller keeps it alive until the buffer is drawn.
    const char* text = nullptr;
    cv_font_t* font = nullptr;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t blendMode = 0;
};

class TextItemBuffer
{
  public:
    explicit TextItemBuffer(int capacity = 128);
    void Clear() { items.Empty(); }
    void AddItem(float x, float y, float z, float angle, float scale, cv_font_t* font, const char* text,
                 const float* rgba, int blendMode);
    // The text transform, colour and blend mode of the last item stay set.
    void Flush();
    int GetCount() const { return items.Count(); }
    const TextItem& GetItem(int index) const { return items[index]; }

  private:
    Array<TextItem> items;
};

// 0xAARRGGBB from 0..1 components, each truncated toward zero.
uint32_t RenderQueue_PackColor(float r, float g, float b, float a);
