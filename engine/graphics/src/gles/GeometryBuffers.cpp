// Game vertex and index buffers with the upload and destroy lists of work queued from other threads.
#include "cv/GeometryBuffers.h"

#include <cstring>

#include "cv/Core.h"
#include "cv/Memory.h"
#include "cv/Threading.h"

namespace
{
// Lets game code fill and destroy vertex and index buffers from threads that cannot call GL. On
// the main thread with a ready renderer, a lock maps the GPU buffer and an unlock sends it.
// Elsewhere the caller writes a private copy, and the unlock or destroy goes into one of four
// lists that CVI_ProcessQueuedBufferWork empties later. One mutex guards the lists and these
// steps. Flag 1 on a buffer means data is a private copy it owns, flag 2 that it is locked.
Array<cv_vertex_buffer_t*> s_vertexUploads;
Array<cv_index_buffer_t*> s_indexUploads;
Array<cv_vertex_buffer_t*> s_vertexDestroys;
Array<cv_index_buffer_t*> s_indexDestroys;

// Scoped, so early returns release the mutex too.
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

// A buffer may be unlocked several times before the queue runs. One entry is enough, since the
// entry refers to the buffer and its latest copy is sent.
template <typename T> void AddOnce(Array<T*>& list, T* buffer)
{
    if (list.IndexOf(buffer) < 0)
    {
        list.Add(buffer);
    }
}

int VertexBytes(const cv_vertex_buffer_t* buffer)
{
    // The product fits an int because creation refuses totals above INT32_MAX.
    return buffer->count * GLRenderer::GetVertexSize(buffer->format);
}

// Also false on the main thread until the renderer is ready, so early calls take the queued path.
bool OnMainThread()
{
    return CV_Threading_IsMainThread() && CVI_GetRenderer() != nullptr && CVI_IsRendererReady();
}

// Size 0 still asks for one byte. With null data nothing is copied in, and the caller has to write
// the contents.
uint8_t* CopyOf(const void* data, size_t size)
{
    uint8_t* copy = static_cast<uint8_t*>(CV_Core_Allocate((uint32_t)(size > 0 ? size : 1)));
    if (copy != nullptr && data != nullptr)
    {
        memcpy(copy, data, size);
    }
    return copy;
}

// What differs between the two kinds of buffer; the lock, unlock and destroy logic below serves both.
int64_t ByteCount(const cv_vertex_buffer_t* buffer)
{
    return VertexBytes(buffer);
}

int64_t ByteCount(const cv_index_buffer_t* buffer)
{
    return (int64_t)buffer->count * 2;
}

void CreateObject(cv_vertex_buffer_t* buffer, bool fromCopy)
{
    CVI_CreateVertexBufferObject(buffer, fromCopy);
}

void CreateObject(cv_index_buffer_t* buffer, bool fromCopy)
{
    CVI_CreateIndexBufferObject(buffer, fromCopy);
}

uint8_t* MapObject(cv_vertex_buffer_t* buffer)
{
    return GLRenderer::MapVertexBuffer(buffer->gpu);
}

uint8_t* MapObject(cv_index_buffer_t* buffer)
{
    return GLRenderer::MapIndexBuffer(buffer->gpu);
}

void SendObject(cv_vertex_buffer_t* buffer)
{
    // Goes through the upload helper because vertex colours may need red and blue swapped; indices
    // need no such step.
    CVI_UploadVertexBuffer(buffer->gpu);
}

void SendObject(cv_index_buffer_t* buffer)
{
    GLRenderer::UnmapIndexBuffer(buffer->gpu);
}

void DestroyObject(cv_vertex_buffer_t* buffer)
{
    GLRenderer::DestroyVertexBuffer(buffer->gpu);
}

void DestroyObject(cv_index_buffer_t* buffer)
{
    GLRenderer::DestroyIndexBuffer(buffer->gpu);
}

// The pointer only selects the overload and its value is not used.
Array<cv_vertex_buffer_t*>& Uploads(cv_vertex_buffer_t*)
{
    return s_vertexUploads;
}

Array<cv_index_buffer_t*>& Uploads(cv_index_buffer_t*)
{
    return s_indexUploads;
}

Array<cv_vertex_buffer_t*>& Destroys(cv_vertex_buffer_t*)
{
    return s_vertexDestroys;
}

Array<cv_index_buffer_t*>& Destroys(cv_index_buffer_t*)
{
    return s_indexDestroys;
}

// Main-thread unlock: the GPU buffer made or filled from the private copy, then sent.
template <typename Buffer> void FinishUnlock(Buffer* buffer)
{
    // Creating from the copy also frees the copy and clears both flags.
    if (buffer->gpu == nullptr)
    {
        CreateObject(buffer, true);
    }
    else
    {
        if ((buffer->flags & 1) != 0)
        {
            uint8_t* target = MapObject(buffer);
            if (target != nullptr && buffer->data != nullptr)
            {
                memcpy(target, buffer->data, (size_t)ByteCount(buffer));
            }
            CV_Core_Free(buffer->data);
            buffer->flags &= ~1u;
        }
        else if (buffer->gpu->mapped == nullptr && buffer->gpu->shadow == nullptr)
        {
            // Nothing is mapped or shadowed, so there is nothing to send. This happens when a
            // main-thread lock and unlock already sent a buffer that was still queued.
            buffer->flags &= ~2u;
            buffer->data = nullptr;
            return;
        }
        SendObject(buffer);
    }
    buffer->data = nullptr;
    buffer->flags &= ~2u;
}

template <typename Buffer> void DestroyNow(Buffer* buffer)
{
    if (buffer->gpu != nullptr)
    {
        // Balances the amount added when the GPU buffer was created.
        CVI_AddGPUBufferBytes(-ByteCount(buffer));
        DestroyObject(buffer);
    }
    // Without flag 1, data may point into mapped memory that belongs to the GPU buffer, so it is
    // not freed here.
    if ((buffer->flags & 1) != 0)
    {
        CV_Core_Free(buffer->data);
    }
    CV_Core_Free(buffer);
}

// On the main thread the GPU buffer is mapped; elsewhere the caller writes a private copy that the next
// unlock on the main thread (or the queued work) sends.
template <typename Buffer> bool LockBuffer(Buffer* buffer)
{
    if (buffer == nullptr)
    {
        return false;
    }
    // Covers the change of state only; the mutex is released before the caller writes through
    // data.
    BufferLock lock;
    if (OnMainThread())
    {
        if (buffer->gpu == nullptr)
        {
            CreateObject(buffer, (buffer->flags & 1) != 0);
        }
        // If a private copy is still held, it stays the place to write, and the unlock sends it.
        if (buffer->gpu != nullptr && (buffer->flags & 1) == 0)
        {
            buffer->data = MapObject(buffer);
        }
    }
    else
    {
        // Taken off the upload list so the main thread cannot send the copy while the caller is
        // writing it. The unlock puts it back.
        Remove(Uploads(buffer), buffer);
        if (buffer->data == nullptr)
        {
            buffer->data = CopyOf(nullptr, (size_t)ByteCount(buffer));
        }
        buffer->flags |= 1;
    }
    buffer->flags |= 2;
    return true;
}

template <typename Buffer> void UnlockBuffer(Buffer* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    BufferLock lock;
    if (!OnMainThread())
    {
        AddOnce(Uploads(buffer), buffer);
        return;
    }
    FinishUnlock(buffer);
}

template <typename Buffer> void DestroyBuffer(Buffer* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    BufferLock lock;
    // Must come before the memory is freed, or the queue would later work on a dead buffer.
    Remove(Uploads(buffer), buffer);
    if (!OnMainThread())
    {
        AddOnce(Destroys(buffer), buffer);
        return;
    }
    DestroyNow(buffer);
}
} // namespace

cv_vertex_buffer_t* CVI_CreateVertexBuffer(uint32_t format, const void* data, int count, int usage)
{
    int stride = GLRenderer::GetVertexSize(format);
    // Multiplied in 64 bits so the test itself cannot overflow. With a 24-byte stride the largest
    // count accepted is 89478485.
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
    // Without contents no GPU buffer is made yet; the first lock or draw creates it.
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
    return LockBuffer(buffer);
}

bool CVI_LockIndexBuffer(cv_index_buffer_t* buffer)
{
    return LockBuffer(buffer);
}

void CVI_UnlockVertexBuffer(cv_vertex_buffer_t* buffer)
{
    UnlockBuffer(buffer);
}

void CVI_UnlockIndexBuffer(cv_index_buffer_t* buffer)
{
    UnlockBuffer(buffer);
}

void CVI_DestroyVertexBuffer(cv_vertex_buffer_t* buffer)
{
    DestroyBuffer(buffer);
}

void CVI_DestroyIndexBuffer(cv_index_buffer_t* buffer)
{
    DestroyBuffer(buffer);
}

// Makes GL calls, so it belongs on the main thread. Uploads run before destroys. The steps neither
// take the mutex nor change the lists, which allows looping under one lock.
void CVI_ProcessQueuedBufferWork()
{
    BufferLock lock;
    for (cv_vertex_buffer_t* buffer : s_vertexUploads)
    {
        FinishUnlock(buffer);
    }
    s_vertexUploads.Empty();
    for (cv_index_buffer_t* buffer : s_indexUploads)
    {
        FinishUnlock(buffer);
    }
    s_indexUploads.Empty();
    for (cv_vertex_buffer_t* buffer : s_vertexDestroys)
    {
        DestroyNow(buffer);
    }
    s_vertexDestroys.Empty();
    for (cv_index_buffer_t* buffer : s_indexDestroys)
    {
        DestroyNow(buffer);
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
