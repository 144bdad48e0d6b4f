// Vertex and index buffers the game fills itself, usable from any thread: GPU work happens at once on the
// main thread and is otherwise queued for the engine frame.
#pragma once

#include <cstdint>

#include "cv/RenderState.h"

// Usage bit 2 (4) asks for a static buffer.
cv_vertex_buffer_t* CVI_CreateVertexBuffer(uint32_t format, const void* data, int count, int usage);
cv_index_buffer_t* CVI_CreateIndexBuffer(const uint16_t* data, int count, int usage);
// True for a buffer; its data pointer may then be written (count x vertex size bytes).
bool CVI_LockVertexBuffer(cv_vertex_buffer_t* buffer);
bool CVI_LockIndexBuffer(cv_index_buffer_t* buffer);
void CVI_UnlockVertexBuffer(cv_vertex_buffer_t* buffer);
void CVI_UnlockIndexBuffer(cv_index_buffer_t* buffer);
// Off the main thread the buffer stays valid until the next frame's queued work deletes it.
void CVI_DestroyVertexBuffer(cv_vertex_buffer_t* buffer);
void CVI_DestroyIndexBuffer(cv_index_buffer_t* buffer);
// The queued uploads and destructions (main thread, each frame).
void CVI_ProcessQueuedBufferWork();
// Queue lengths: vertex uploads, index uploads, vertex destructions, index destructions.
void CVI_GetQueuedBufferCounts(int counts[4]);
