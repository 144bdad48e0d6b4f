// The bitmap record shared by the bitmap table, the loaders and the renderer, and the creation description.
#pragma once

#include <cstdint>

namespace GL
{
class Texture;
}

// Texture formats; every loaded bitmap is RGBA8.
enum cv_texture_format_t
{
    CV_TEXTURE_FORMAT_D16_FLOAT = 1,
    CV_TEXTURE_FORMAT_D24_FLOAT = 2,
    CV_TEXTURE_FORMAT_D32_FLOAT = 3,
    CV_TEXTURE_FORMAT_R16_FLOAT = 4,
    CV_TEXTURE_FORMAT_RGBA16_FLOAT = 5,
    CV_TEXTURE_FORMAT_R32_FLOAT = 6,
    CV_TEXTURE_FORMAT_RGBA8 = 7,
    CV_TEXTURE_FORMAT_RGB8 = 8,
};

enum cv_texture_type_t
{
    CV_TEXTURE_TYPE_2D = 1,
    CV_TEXTURE_TYPE_3D = 2,
    CV_TEXTURE_TYPE_CUBE = 3,
};

enum
{
    CV_BITMAP_FLAG_ALPHA = 1,
    CV_BITMAP_FLAG_RELOADABLE = 2,
    CV_BITMAP_FLAG_RENDER_TARGET = 4,
    CV_BITMAP_FLAG_COUNTED = 8,
};

enum
{
    CV_BITMAP_STATE_RELEASED = 0,
    CV_BITMAP_STATE_CREATED = 1,
    CV_BITMAP_STATE_LOADING = 2,
    CV_BITMAP_STATE_READY = 3,
};

// Records, names and pixel blocks hanging off a bitmap are CV_Core_Allocate blocks.
struct cv_bitmap_t
{
    char* name; // null marks a free slot; a leading '!' a placeholder
    int32_t name_hash;
    int32_t resource_kind; // 1 for bitmaps
    int32_t handle;
    int16_t reference_count;
    uint8_t cache_mode;
    uint8_t busy;
    void* loader_data;
    int32_t width; // drawn size
    int32_t height;
    int32_t depth;
    uint8_t* pixels; // 4 bytes a pixel, rows top to bottom, red first
    int32_t pixel_width;
    int32_t pixel_height;
    int32_t format; // cv_texture_format_t
    int32_t type;   // cv_texture_type_t
    uint16_t flags;
    uint16_t mip_levels;
    int16_t state;
    int32_t pack_mode;
    cv_bitmap_t* owner; // a frame: the earlier equal frame whose atlas place and texture it shares
    cv_bitmap_t* frames;
    int32_t frame_count;
    cv_bitmap_t* atlas;
    int32_t current_frame; // a frame: its frame number in the source animation
    float frame_rate;
    uint32_t frame_info; // a frame: the second word of its sequence-file record, kept as read

    // Texture block, copied as one unit when a frame is selected.
    uint8_t texture_ready;
    float uv_left;
    float uv_top; // texture rows run upward: top is the larger value
    float uv_right;
    float uv_bottom;
    int32_t texture_width;
    int32_t texture_height;
    GL::Texture* texture;
};

struct cv_bitmap_desc_t
{
    int32_t format;
    int32_t type;
    uint16_t mip_levels;
    int32_t width;
    int32_t height;
    int32_t depth;
    uint8_t render_target;
};

// h = h * 37 + byte over the name's bytes; 0 for null.
int32_t CVI_HashBitmapName(const char* name);
