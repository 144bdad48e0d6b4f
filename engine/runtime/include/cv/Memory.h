// The engine allocator, byte buffers and text lists handed across the root table, the compressed byte-buffer
// container "zwpk" and two small text utilities.
#pragma once

#include <cstdint>

#include "cv/cv_api.h"

class String;
template <typename T> class Array;

// A block of bytes handed out by the engine; freed with CV_Core_FreeByteBuffer.
struct cv_byte_buffer_t
{
    uint8_t* data;    // system allocator; null when empty or when allocation failed
    int32_t reserved; // 0
    int32_t size;     // valid bytes
    int32_t capacity; // allocated bytes
};

// Heap texts owned by the receiver until CV_Core_FreeStringList. A list with count 0 has null items.
struct cv_string_list_t
{
    char** items;
    int32_t count;
};

// Container layout: "zwpk", u32 uncompressed size, u32 compressed size (= total - 12), then a zlib stream.
#define CV_ZWPK_HEADER_SIZE 12
// Largest uncompressed size a container may declare; deflate cannot expand more than about 1032:1 either.
#define CV_ZWPK_MAX_UNCOMPRESSED_SIZE (1u << 30)

// Root table slots.
void* CV_Core_Allocate(uint32_t size);
void CV_Core_Free(void* block);
cv_byte_buffer_t* CV_Core_CreateByteBuffer(int size);
void CV_Core_FreeByteBuffer(cv_byte_buffer_t* buffer);
void CV_Core_FreeStringList(cv_string_list_t* list);
cv_byte_buffer_t* CV_Core_CompressBuffer(const void* data, uint32_t size);
bool CV_Core_IsCompressedBuffer(const void* data, uint32_t size);
cv_byte_buffer_t* CV_Core_UncompressBuffer(const void* data, uint32_t size);
const char* CV_Core_GetSystemInfoString();
void* CV_Core_Reserved33(void* first);

// Stored by pre-initialisation (CPU, GPU and memory lines); a copy is kept.
void CVI_SetSystemInfoString(const char* text);

// String lists for the file sub-table: an empty list (count 0, null items), texts appended as own copies.
cv_string_list_t* CVI_CreateStringList();
bool CVI_AppendToStringList(cv_string_list_t* list, const char* text);
cv_string_list_t* CVI_CreateStringListFromArray(const Array<String>& texts);

// Copies source into destination (size bytes) replacing every pattern; null on bad arguments.
char* StringReplaceAll(const char* source, const char* pattern, const char* replacement, char* destination,
                       int destination_size);
// The text followed by the string's text.
String ConcatCStringAndString(const char* text, const String& string);
