// Indexed triangle draws: 2D vertices through two alternating buffer pairs, any vertex format through
// per-format streaming buffers, and the game's own vertex and index buffers.
#include <cstring>

#include "cv/Bitmap.h"
#include "cv/Core.h"
#include "cv/GeometryBuffers.h"
#include "cv/HighLevelRenderer.h"

namespace
{
// Formats 1, 7, 15, 47, 111, 385 and 399 have their own buffer; every other format uses the last.
const uint32_t kStreamFormats[7] = {1, 7, 15, 47, 111, 385, 399};
// Seven listed formats plus one shared slot at index 7; StreamSlot searches just the first seven,
// so a new listed format needs this count, the table and that loop changed together.
const int kStreamCount = 8;

// Here count is the capacity in vertices, not the size of the last draw, and format is the mask
// the buffer was created with.
struct FormatStream
{
    GL::VertexBuffer* buffer;
    int32_t count;
    uint32_t format;
};
FormatStream s_streams[kStreamCount];
GL::IndexBuffer* s_streamIndices = nullptr;
// Capacity in indices; it falls back to 0 when creation fails, so the next draw tries again.
int32_t s_streamIndexCount = 0;

bool RendererUp()
{
    return CVI_GetRenderer() != nullptr && CVI_IsRendererReady();
}

// Format 15 gives slot 2, while formats 3 and 5 both give slot 7 and take turns in the shared
// buffer.
int StreamSlot(uint32_t format)
{
    for (int i = 0; i < 7; ++i)
    {
        if (kStreamFormats[i] == format)
        {
            return i;
        }
    }
    return kStreamCount - 1;
}

// Copies into a GPU index buffer without disturbing the element binding of a game vertex array.
bool FillIndices(GL::IndexBuffer* buffer, const uint16_t* indices, int count)
{
    // In OpenGL the element buffer binding belongs to the bound vertex array, so the renderer's
    // own array has to be bound before the buffer is touched.
    CVI_BindVertexArray(CVI_GetRenderer()->vertexArray);
    uint8_t* target = GLRenderer::MapIndexBuffer(buffer);
    if (target == nullptr)
    {
        return false;
    }
    memcpy(target, indices, (size_t)count * 2);
    GLRenderer::UnmapIndexBuffer(buffer);
    return true;
}

// Maps the buffer, copies, then uploads. A failed map returns false with nothing written, and both
// callers then skip their draw.
bool FillVertices(GL::VertexBuffer* buffer, const void* vertices, size_t bytes)
{
    uint8_t* target = GLRenderer::MapVertexBuffer(buffer);
    if (target == nullptr)
    {
        return false;
    }
    memcpy(target, vertices, bytes);
    CVI_UploadVertexBuffer(buffer);
    return true;
}

// The index count of a draw from buffers the caller passes in (GPU objects already made).
void DrawBuffers(GL::VertexBuffer* vertices, GL::IndexBuffer* indices, int vertexCount, uint32_t format,
                 int indexCount)
{
    // The headers live on the stack for this one call and merely point at the GPU buffers; fields
    // not set here stay zero.
    cv_vertex_buffer_t vb = {};
    vb.gpu = vertices;
    vb.count = vertexCount;
    vb.format = format;
    cv_index_buffer_t ib = {};
    ib.gpu = indices;
    ib.count = indexCount;
    CVI_DrawIndexedTriangles(&vb, &ib, indexCount / 3);
}

// A nonzero applied flag means the GPU state already matches g_cvRenderState, so whoever changes
// that state must clear the flag, as DrawTriangles does with a new texture.
void ApplyIfNeeded()
{
    if (!g_cvRenderState.applied)
    {
        CVI_ApplyPendingRenderState();
    }
}
} // namespace

void BatchRenderer::DrawTriangles(cv_bitmap_t* bitmap, const cv_vertex_2d_t* vertices, int count,
                                  const uint16_t* indices, int indexCount)
{
    if (!RendererUp())
    {
        return;
    }
    // Geometry batched earlier must be drawn before the texture changes below. This happens even
    // if one of the following checks then rejects the call.
    CVI_FlushBatchIfHolding();
    if (count > kCVTriangleBatchLimit)
    {
        CV_Core_Report(
            CV_LOG_WARNING,
            "BatchRenderer::DrawTriangles(): too many vertices (%i, max %i), draw using vertex and "
            "index buffers instead. Not drawing at this call.",
            count, kCVTriangleBatchLimit);
        return;
    }
    if (indexCount > kCVTriangleBatchLimit)
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "BatchRenderer::DrawTriangles(): too many indices (%i, max %i), draw using vertex and "
                       "index buffers instead. Not drawing at this call.",
                       indexCount, kCVTriangleBatchLimit);
        return;
    }
    // An empty or incomplete draw is dropped without a message, unlike one over the limit.
    if (vertices == nullptr || indices == nullptr || count <= 0 || indexCount < 3)
    {
        return;
    }
    cv_render_state_t& s = g_cvRenderState;
    GL::Texture* texture = bitmap != nullptr ? bitmap->texture : nullptr;
    // The state is marked dirty just on a real change, so a run of draws with one texture applies
    // it once. A null bitmap selects no texture.
    if (s.units[0].texture != texture)
    {
        s.units[0].texture = texture;
        s.units[0].bitmap = texture != nullptr ? bitmap : nullptr;
        s.texturesClean = 0;
        s.applied = 0;
    }
    g_cvBatch.primitive = 1;
    ApplyIfNeeded();
    cv_batch_buffers_t& b = g_cvBatch;
    // The toggle picks pair 0 or 1, and vertices and indices always come from the same pair.
    int pair = b.triangleToggle & 1;
    GL::VertexBuffer* vb = b.triangleVertices[pair];
    GL::IndexBuffer* ib = b.triangleIndices[pair];
    if (vb == nullptr || ib == nullptr)
    {
        return;
    }
    if (!FillVertices(vb, vertices, (size_t)count * sizeof(cv_vertex_2d_t)) ||
        !FillIndices(ib, indices, indexCount))
    {
        return;
    }
    // Rounding down drops an unfinished last triangle: 8 indices draw 6, which makes two
    // triangles.
    DrawBuffers(vb, ib, count, 7, indexCount / 3 * 3);
    // The next call writes the other pair, leaving the buffers of this draw alone for one more
    // call. A failed fill returns earlier and keeps the same pair.
    b.triangleToggle = pair ^ 1;
}

// Draws caller-supplied vertices of any layout by copying them into the slot's stream. The streams
// grow on demand and are kept between calls until CVI_ReleaseFormatStreams.
void CV_Graphics_DrawTrianglesWithVertexFormat(const cv_vertex_format_t* format, const void* vertices,
                                               int count, const uint16_t* indices, int indexCount)
{
    // A 16-bit index reaches vertex 65535 at most, so more than 65536 vertices could not be
    // addressed.
    if (!RendererUp() || format == nullptr || vertices == nullptr || indices == nullptr || count <= 0 ||
        indexCount < 3 || count > 65536)
    {
        return;
    }
    const int stride = GLRenderer::GetVertexSize(format->mask);
    FormatStream& stream = s_streams[StreamSlot(format->mask)];
    // The shared stream is made for one format: another format needs its own layout.
    if (stream.buffer == nullptr || stream.count < count || stream.format != format->mask)
    {
        // Capacity never shrinks: after a draw of 100 vertices one of 40 reuses the buffer, and
        // one of 200 replaces it. In the shared slot a change of format replaces it as well.
        GLRenderer::DestroyVertexBuffer(stream.buffer);
        stream.buffer = GLRenderer::CreateVertexBuffer(format->mask, count * stride, 1);
        stream.count = stream.buffer != nullptr ? count : 0;
        stream.format = format->mask;
    }
    if (s_streamIndices == nullptr || s_streamIndexCount < indexCount)
    {
        GLRenderer::DestroyIndexBuffer(s_streamIndices);
        // Creating an index buffer can bind it, so the renderer's vertex array is made current
        // first, as in FillIndices.
        CVI_BindVertexArray(CVI_GetRenderer()->vertexArray);
        s_streamIndices = GLRenderer::CreateIndexBuffer(indexCount, 1);
        s_streamIndexCount = s_streamIndices != nullptr ? indexCount : 0;
    }
    if (stream.buffer == nullptr || s_streamIndices == nullptr)
    {
        return;
    }
    // The stream holds exactly what was asked for: an index past it would read outside the buffer.
    for (int i = 0; i < indexCount; ++i)
    {
        // Every index is checked, even a leftover one that the rounding below would drop.
        if (indices[i] >= count)
        {
            return;
        }
    }
    // The flush comes after validation, so a rejected call leaves the batch untouched. It must
    // still precede the state change and the draw to keep drawing order.
    CVI_FlushBatchIfHolding();
    if (!FillVertices(stream.buffer, vertices, (size_t)count * (size_t)stride) ||
        !FillIndices(s_streamIndices, indices, indexCount))
    {
        return;
    }
    ApplyIfNeeded();
    DrawBuffers(stream.buffer, s_streamIndices, count, format->mask, indexCount / 3 * 3);
}

// Destroys the GPU objects and returns each slot to its empty state, from which the next draw
// creates its buffer again.
void CVI_ReleaseFormatStreams()
{
    for (FormatStream& stream : s_streams)
    {
        GLRenderer::DestroyVertexBuffer(stream.buffer);
        stream = FormatStream();
    }
    GLRenderer::DestroyIndexBuffer(s_streamIndices);
    s_streamIndices = nullptr;
    s_streamIndexCount = 0;
}

// ---------------------------------------------------------------------------------------------------------
// Game buffers through the sub-table.

cv_vertex_buffer_t* CV_Graphics_CreateVertexBuffer(const cv_vertex_format_t* format, const void* data,
                                                   int count, int usage)
{
    if (format == nullptr)
    {
        return nullptr;
    }
    return CVI_CreateVertexBuffer(format->mask, data, count, usage);
}

cv_index_buffer_t* CV_Graphics_CreateIndexBuffer(const uint16_t* data, int count, int usage)
{
    return CVI_CreateIndexBuffer(data, count, usage);
}

namespace
{
// Shared gate for drawing game buffers: the batch goes out first, under the state it was collected
// with, and then pending state is applied. On false, neither has happened.
bool PrepareDraw(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices)
{
    if (vertices == nullptr || indices == nullptr || !RendererUp())
    {
        return false;
    }
    CVI_FlushBatchIfHolding();
    ApplyIfNeeded();
    return true;
}
} // namespace

void CV_Graphics_DrawVertexBuffer(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices)
{
    if (PrepareDraw(vertices, indices))
    {
        CVI_DrawIndexedTriangles(vertices, indices, indices->count / 3);
    }
}

void CV_Graphics_DrawVertexBufferRange(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices, int,
                                       const int* count)
{
    // The count pointer is tested first, so a null one neither flushes the batch nor applies
    // state.
    if (count == nullptr || !PrepareDraw(vertices, indices))
    {
        return;
    }
    // Never more indices than the buffer holds.
    int n = *count < indices->count ? *count : indices->count;
    // With *count at 10 and 8 indices in the buffer, n is 8 and two triangles are drawn. Zero or
    // negative counts draw nothing.
    if (n > 0)
    {
        CVI_DrawIndexedTriangles(vertices, indices, n / 3);
    }
}

void CV_Graphics_DrawVertexBufferEx(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices, int instances)
{
    if (PrepareDraw(vertices, indices))
    {
        CVI_DrawIndexedTrianglesInstanced(vertices, indices, indices->count / 3, instances);
    }
}
