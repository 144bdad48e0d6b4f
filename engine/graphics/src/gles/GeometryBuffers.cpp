// Game vertex and index buffers with the upload and destroy lists of work queued from other threads.
#include "cv/GeometryBuffers.h"

#include <cstring>

#include "cv/Core.h"
#include "cv/Memory.h"
#include "cv/Threading.h"

namespace
{
Array<cv_vertex_buffer_t*> s_vertexUploads;
Array<cv_index_buffer_t*> s_indexUploads;
Array<cv_vertex_buffer_t*> s_vertexDestroys;
Array<cv_index_buffer_t*> s_indexDestroys;

struct BufferLock
{
    BufferLock() { CVI_LockEngineMutex(CV_LOCK_GPU_BUFFERS); }
    ~BufferLock() { CVI_UnlockEngineMutex(CV_LOCK_GPU_BUFFERS); }
};

template <typename T> void Remove(Array<T*>& list, T* buffer)
{
    list.shrinkOnRemove = true;
    int index = list.IndexOf(buffer);
    if (index >= 0)
    {
        list.RemoveAt(index);
    }
}

template <typename T> void AddOnce(Array<T*>& list, T* buffer)
{
    if (list.IndexOf(buffer) < 0)
    {
        list.Add(buffer);
    }
}

int VertexBytes(const cv_vertex_buffer_t* buffer)
{
    return buffer->count * GLRenderer::GetVertexSize(buffer->format);
}

bool OnMainThread()
{
    return CV_Threading_IsMainThread() && CVI_GetRenderer() != nullptr && CVI_IsRendererReady();
}

uint8_t* CopyOf(const void* data, size_t size)
{
    uint8_t* copy = static_cast<uint8_t*>(CV_Core_Allocate((uint32_t)(size > 0 ? size : 1)));
    if (copy != nullptr && data != nullptr)
    {
        memcpy(copy, data, size);
    }
    return copy;
}

// Main-thread unlock: the GPU buffer made or filled from the private copy, then sent.
void FinishVertexUnlock(cv_vertex_buffer_t* buffer)
{
    if (buffer->gpu == nullptr)
    {
        CVI_CreateVertexBufferObject(buffer, true);
    }
    else
    {
        if ((buffer->flags & 1) != 0)
        {
            uint8_t* target = GLRenderer::MapVertexBuffer(buffer->gpu);
            if (target != nullptr && buffer->data != nullptr)
            {
                memcpy(target, buffer->data, (size_t)VertexBytes(buffer));
            }
            CV_Core_Free(buffer->data);
            buffer->flags &= ~1u;
        }
        else if (buffer->gpu->mapped == nullptr && buffer->gpu->shadow == nullptr)
        {
            buffer->flags &= ~2u;
            buffer->data = nullptr;
            return;
        }
        CVI_UploadVertexBuffer(buffer->gpu);
    }
    buffer->data = nullptr;
    buffer->flags &= ~2u;
}

void FinishIndexUnlock(cv_index_buffer_t* buffer)
{
    if (buffer->gpu == nullptr)
    {
        CVI_CreateIndexBufferObject(buffer, true);
    }
    else
    {
        if ((buffer->flags & 1) != 0)
        {
            uint8_t* target = GLRenderer::MapIndexBuffer(buffer->gpu);
            if (target != nullptr && buffer->data != nullptr)
            {
                memcpy(target, buffer->data, (size_t)buffer->count * 2);
            }
            CV_Core_Free(buffer->data);
            buffer->flags &= ~1u;
        }
        else if (buffer->gpu->mapped == nullptr && buffer->gpu->shadow == nullptr)
        {
            buffer->flags &= ~2u;
            buffer->data = nullptr;
            return;
        }
        GLRenderer::UnmapIndexBuffer(buffer->gpu);
    }
    buffer->data = nullptr;
    buffer->flags &= ~2u;
}

void DestroyVertexNow(cv_vertex_buffer_t* buffer)
{
    if (buffer->gpu != nullptr)
    {
        CVI_AddGPUBufferBytes(-(int64_t)VertexBytes(buffer));
        GLRenderer::DestroyVertexBuffer(buffer->gpu);
    }
    if ((buffer->flags & 1) != 0)
    {
        CV_Core_Free(buffer->data);
    }
    CV_Core_Free(buffer);
}

void DestroyIndexNow(cv_index_buffer_t* buffer)
{
    if (buffer->gpu != nullptr)
    {
        CVI_AddGPUBufferBytes(-(int64_t)buffer->count * 2);
        GLRenderer::DestroyIndexBuffer(buffer->gpu);
    }
    if ((buffer->flags & 1) != 0)
    {
        CV_Core_Free(buffer->data);
    }
    CV_Core_Free(buffer);
}
} // namespace

cv_vertex_buffer_t* CVI_CreateVertexBuffer(uint32_t format, const void* data, int count, int usage)
{
    int stride = GLRenderer::GetVertexSize(format);
    if (count < 0 || stride <= 0 || (int64_t)count * stride > INT32_MAX)
    {
        return nullptr;
    }
    cv_vertex_buffer_t* buffer =
        static_cast<cv_vertex_buffer_t*>(CV_Core_Allocate(sizeof(cv_vertex_buffer_t)));
    if (buffer == nullptr)
    {
        return nullptr;
    }
    memset(buffer, 0, sizeof(*buffer));
    buffer->count = count;
    buffer->usage = usage;
    buffer->format = format;
    if (data == nullptr)
    {
        return buffer;
    }
    buffer->data = CopyOf(data, (size_t)count * (size_t)stride);
    buffer->flags |= 1;
    if (OnMainThread())
    {
        CVI_CreateVertexBufferObject(buffer, true);
    }
    return buffer;
}

cv_index_buffer_t* CVI_CreateIndexBuffer(const uint16_t* data, int count, int usage)
{
    if (count < 0 || count > INT32_MAX / 2)
    {
        return nullptr;
    }
    cv_index_buffer_t* buffer = static_cast<cv_index_buffer_t*>(CV_Core_Allocate(sizeof(cv_index_buffer_t)));
    if (buffer == nullptr)
    {
        return nullptr;
    }
    memset(buffer, 0, sizeof(*buffer));
    buffer->count = count;
    buffer->usage = usage;
    if (data == nullptr)
    {
        return buffer;
    }
    buffer->data = CopyOf(data, (size_t)count * 2);
    buffer->flags |= 1;
    if (OnMainThread())
    {
        CVI_CreateIndexBufferObject(buffer, true);
    }
    return buffer;
}

bool CVI_LockVertexBuffer(cv_vertex_buffer_t* buffer)
{
    if (buffer == nullptr)
    {
        return false;
    }
    BufferLock lock;
    if (OnMainThread())
    {
        if (buffer->gpu == nullptr)
        {
            CVI_CreateVertexBufferObject(buffer, (buffer->flags & 1) != 0);
        }
        if (buffer->gpu != nullptr && (buffer->flags & 1) == 0)
        {
            buffer->data = GLRenderer::MapVertexBuffer(buffer->gpu);
        }
    }
    else
    {
        Remove(s_vertexUploads, buffer);
        if (buffer->data == nullptr)
        {
            buffer->data = CopyOf(nullptr, (size_t)VertexBytes(buffer));
        }
        buffer->flags |= 1;
    }
    buffer->flags |= 2;
    return true;
}

bool CVI_LockIndexBuffer(cv_index_buffer_t* buffer)
{
    if (buffer == nullptr)
    {
        return false;
    }
    BufferLock lock;
    if (OnMainThread())
    {
        if (buffer->gpu == nullptr)
        {
            CVI_CreateIndexBufferObject(buffer, (buffer->flags & 1) != 0);
        }
        if (buffer->gpu != nullptr && (buffer->flags & 1) == 0)
        {
            buffer->data = GLRenderer::MapIndexBuffer(buffer->gpu);
        }
    }
    else
    {
        Remove(s_indexUploads, buffer);
        if (buffer->data == nullptr)
        {
            buffer->data = CopyOf(nullptr, (size_t)buffer->count * 2);
        }
        buffer->flags |= 1;
    }
    buffer->flags |= 2;
    return true;
}

void CVI_UnlockVertexBuffer(cv_vertex_buffer_t* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    BufferLock lock;
    if (!OnMainThread())
    {
        AddOnce(s_vertexUploads, buffer);
        return;
    }
    FinishVertexUnlock(buffer);
}

void CVI_UnlockIndexBuffer(cv_index_buffer_t* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    BufferLock lock;
    if (!OnMainThread())
    {
        AddOnce(s_indexUploads, buffer);
        return;
    }
    FinishIndexUnlock(buffer);
}

void CVI_DestroyVertexBuffer(cv_vertex_buffer_t* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    BufferLock lock;
    Remove(s_vertexUploads, buffer);
    if (!OnMainThread())
    {
        AddOnce(s_vertexDestroys, buffer);
        return;
    }
    DestroyVertexNow(buffer);
}

void CVI_DestroyIndexBuffer(cv_index_buffer_t* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    BufferLock lock;
    Remove(s_indexUploads, buffer);
    if (!OnMainThread())
    {
        AddOnce(s_indexDestroys, buffer);
        return;
    }
    DestroyIndexNow(buffer);
}

void CVI_ProcessQueuedBufferWork()
{
    BufferLock lock;
    for (cv_vertex_buffer_t* buffer : s_vertexUploads)
    {
        FinishVertexUnlock(buffer);
    }
    s_vertexUploads.Empty();
    for (cv_index_buffer_t* buffer : s_indexUploads)
    {
        FinishIndexUnlock(buffer);
    }
    s_indexUploads.Empty();
    for (cv_vertex_buffer_t* buffer : s_vertexDestroys)
    {
        DestroyVertexNow(buffer);
    }
    s_vertexDestroys.Empty();
    for (cv_index_buffer_t* buffer : s_indexDestroys)
    {
        DestroyIndexNow(buffer);
    }
    s_indexDestroys.Empty();
}

void CVI_GetQueuedBufferCounts(int counts[4])
{
    BufferLock lock;
    counts[0] = s_vertexUploads.Count();
    counts[1] = s_indexUploads.Count();
    counts[2] = s_vertexDestroys.Count();
    counts[3] = s_indexDestroys.Count();
}
