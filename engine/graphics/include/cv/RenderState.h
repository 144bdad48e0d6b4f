// The renderer's drawing state as the front end records it, its application to GL before each draw through
// the GL state cache, the built-in programs and white texture, the batch's streaming buffers and the draw
// submission.
#pragma once

#include <cstdint>

#include "cv/Matrix4.h"
#include "cv/RendererImplementation.h"

struct cv_bitmap_t;
struct cv_shader_t;

// The set of targets bound together (56 bytes as callers pass it).
struct cv_render_target_t
{
    cv_bitmap_t* color[4];
    cv_bitmap_t* depth;
    int32_t face[4];
};
static_assert(sizeof(cv_render_target_t) == 56);

// Vertex and index buffers the game fills itself. Flags: bit 0 data is a private copy waiting for upload,
// bit 1 locked.
struct cv_vertex_buffer_t
{
    GL::VertexBuffer* gpu;
    uint8_t* data;
    int32_t count;
    int32_t usage;
    uint32_t format;
    uint32_t flags;
};

struct cv_index_buffer_t
{
    GL::IndexBuffer* gpu;
    uint8_t* data;
    int32_t count;
    int32_t usage;
    uint32_t flags;
};

struct cv_texture_unit_t
{
    GL::Texture* texture;
    cv_bitmap_t* bitmap;
};

const int kCVStackSize = 32;
const int kCVRenderStateCount = 32;

struct cv_render_state_t
{
    cv_render_target_t appliedTargets;
    cv_shader_t* appliedShader;
    cv_render_target_t pendingTargets;
    cv_render_target_t previousTargets;
    cv_shader_t* shader;
    cv_shader_t* textShader;
    cv_texture_unit_t units[kCVTextureUnits];
    int32_t scissor[4]; // left -1: none
    int32_t address[kCVTextureUnits][3];
    int32_t filter[kCVTextureUnits][3]; // magnification, minification, mip
    float color[4];
    uint32_t packedColor;
    int32_t blendMode;
    int32_t renderStates[kCVRenderStateCount];
    uint8_t renderStateClean[kCVRenderStateCount];
    uint8_t blendClean;
    uint8_t targetsClean;
    uint8_t targetsAppliedSinceChange;
    uint8_t scissorClean;
    uint8_t shaderClean;
    uint8_t addressClean;
    uint8_t filtersClean;
    uint8_t texturesClean;
    uint8_t applied;

    Matrix4 world[kCVStackSize];
    Matrix4 view[kCVStackSize];
    Matrix4 projection[kCVStackSize];
    cv_render_target_t targets[kCVStackSize];
    int32_t worldTop = -1;
    int32_t viewTop = -1;
    int32_t projectionTop = -1;
    int32_t targetTop = -1;
    float projectionNear = 0.1f;
    float projectionDistance = 0.5f;
    float projectionFar = 1.0f;
    Matrix4 defaultProjection;
    uint8_t defaultProjectionValid;
    Matrix4 worldView;
    uint8_t worldViewValid;
    float zoomSaved = 1.0f;

    cv_shader_t* defaultProgram;
    cv_shader_t* distanceFieldProgram;
    cv_bitmap_t* whiteTexture;
};

extern cv_render_state_t g_cvRenderState;

// The batch's GPU side: the ring of streaming buffers and its write position.
struct cv_batch_buffers_t
{
    GL::VertexBuffer* ring[16];
    uint8_t mapped[16];
    GL::IndexBuffer* lineIndices;
    GL::IndexBuffer* quadIndices;
    GL::VertexBuffer* triangleVertices[2];
    GL::IndexBuffer* triangleIndices[2];
    GL::VertexBuffer* formatStreams[4]; // formats 1, 15, 47, 111
    int32_t ringIndex;
    uint8_t* writePointer;
    int32_t triangleToggle;
    int32_t vertexCount;
    int32_t primitive; // 1 quads, 0 lines
};

extern cv_batch_buffers_t g_cvBatch;
const int kCVBatchVertexCapacity = 384;

// Render-state start: built-in programs, white texture, the record reset, first target application and a
// black clear. True when the white texture was made.
bool CVI_InitializeRenderState();
void CVI_ReleaseRenderState();
bool CVI_CreateBatchBuffers();
void CVI_ReleaseBatchBuffers();
// Draws what the batch holds and moves on in the ring.
void CVI_FlushBatch();
// Makes the current ring buffer writable.
void CVI_MapBatchBuffer();

int CVI_SetPendingRenderTargets(const cv_render_target_t* targets, const cv_render_target_t* replaced);
void CVI_ApplyPendingRenderState();
Matrix4 CVI_GetDefaultProjection();
Matrix4 CVI_GetCurrentProjection();

// Buffers of the game: the GPU buffer made (and, with upload, filled from the private copy).
bool CVI_CreateVertexBufferObject(cv_vertex_buffer_t* buffer, bool upload);
bool CVI_CreateIndexBufferObject(cv_index_buffer_t* buffer, bool upload);
// Exchanges the red and blue bytes of the colours when the device takes no BGRA attributes, then ends the
// mapping or sends the private memory.
void CVI_UploadVertexBuffer(GL::VertexBuffer* buffer);

// Bytes held in game vertex and index buffers (under the engine lock CORE_VARIABLE).
int64_t CVI_GetGPUBufferBytes();
void CVI_AddGPUBufferBytes(int64_t delta);

void CVI_DrawIndexedTriangles(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices, int count);
void CVI_DrawIndexedLines(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices, int count);
void CVI_DrawIndexedTrianglesInstanced(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices, int count,
                                       int instances);

cv_shader_t* CVI_CreateDefaultProgram(uint32_t targets, uint32_t level);
cv_shader_t* CVI_CreateDistanceFieldProgram(uint32_t targets, uint32_t level);
void CVI_DestroyBuiltinProgram(cv_shader_t* shader);
