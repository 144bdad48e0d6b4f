// The engine's interface to the program it hosts: the root function table with its module sub-tables,
// and the program descriptor the program hands over. Slot orders and record layouts are fixed: programs
// built against this interface version rely on them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cv/Matrix4.h"

// Interface version 15.53.9, packed as major << 22 | minor << 12 | patch.
#define CV_INTERFACE_VERSION_MAJOR 15u
// The minor part has 10 bits (0 to 1023) and the patch part 12 bits (0 to 4095). A larger value
// would be ORed into the bits of its neighbour above.
#define CV_INTERFACE_VERSION_MINOR 53u
#define CV_INTERFACE_VERSION_PATCH 9u
// Worked through: 15 << 22 is 0x03C00000, 53 << 12 is 0x00035000 and the patch adds 9, together
// 0x03C35009. The parts are unsigned, so the shifts stay clear of signed overflow.
#define CV_INTERFACE_VERSION                                                                                 \
    ((CV_INTERFACE_VERSION_MAJOR << 22) | (CV_INTERFACE_VERSION_MINOR << 12) | CV_INTERFACE_VERSION_PATCH)
// Pins the packed word, so a change to one of the three parts compiles only when this literal is
// changed with it.
static_assert(CV_INTERFACE_VERSION == 0x03C35009u, "interface version word");

// The reverse of the packing: 0x03C35009 >> 22 is 15, (0x03C35009 >> 12) & 0x3FF is 53, and the
// low 12 bits are 9. The major part needs no mask because the cast leaves just 10 bits above bit
// 22.
#define CV_INTERFACE_VERSION_MAJOR_OF(v) (((uint32_t)(v)) >> 22)
#define CV_INTERFACE_VERSION_MINOR_OF(v) ((((uint32_t)(v)) >> 12) & 0x3FFu)
#define CV_INTERFACE_VERSION_PATCH_OF(v) (((uint32_t)(v)) & 0xFFFu)

// Declared without their headers because SendEvent takes both by pointer; code that looks inside
// them has to include the real definitions.
class String;
class AnalyticsEventParameters;

// Records owned by other engine modules; only pointers to them cross the tables.
struct cv_event_t;       // 64-byte input event (cv/Input.h)
struct cv_byte_buffer_t; // engine byte buffer (cv/Memory.h)
struct cv_string_list_t; // list of heap texts (cv/Memory.h)
struct cv_mutex_t;       // named recursive mutex (cv/Threading.h)
struct cv_file_t;        // open file handle (cv/File.h)
struct cv_file_info_t;   // file information record (cv/File.h)
struct cv_bitmap_t;
struct cv_bitmap_desc_t;
struct cv_render_target_t;
struct cv_shader_t;
struct cv_font_t;
struct cv_glyph_t;
struct cv_vertex_2d_t;
struct cv_quad_t;
struct cv_vertex_format_t;
struct cv_vertex_buffer_t;
struct cv_index_buffer_t;
struct cv_sound_t;
struct cv_leaderboard_score_t;
struct cv_ugc_item_t;
struct cv_ugc_publish_desc_t;

// Packed local date-time: two words (see CV_Core_GetLocalDateTime).
// first: bits 0-15 year, 16-23 month 1-12, 24-31 day 1-31, 32-39 hour, 40-47 minute, 48-55 second.
// second: bits 0-31 weekday (0 = Sunday), 32-47 day of the year 0-365.
struct cv_local_date_time_t
{
    // Hour 14, minute 30 and second 15 make the upper half 0x000F1E0E. Cast a field to 64 bits
    // before shifting it by 32 or more. Because the seconds sit highest and the year lowest,
    // comparing two of these words as integers does not order them in time.
    uint64_t first;
    // Weekday 2 with day of the year 64 gives 0x0000004000000002. The day of the year counts from
    // 0, so 1 January is 0 and a leap year ends at 365.
    uint64_t second;
};

struct cv_mouse_position_t
{
    float x;
    float y;
};

// A plain 64-bit value rather than a pointer: PlaySound and PlaySoundEx return one, and the
// channel slots of the audio table take it back by value.
typedef uint64_t cv_sound_channel_t;
// A bare function pointer cannot carry state, so everything the thread needs goes through
// argument. What it points to must stay alive until the thread has finished with it; the same
// holds for queued tasks.
typedef void (*cv_thread_entry_t)(void* argument);
typedef void (*cv_task_function_t)(void* argument);

// Log levels of CV_Core_Log and severities of CV_Core_Report.
enum
{
    // The values are written out because the level and severity cross the tables as a plain int,
    // so a program carries the numbers, not the names.
    CV_LOG_INFO = 0,
    CV_LOG_WARNING = 1,
    CV_LOG_ERROR = 2,
    CV_LOG_SYSTEM = 3,
};

// ---------------------------------------------------------------------------------------------------------
// Module sub-tables.

struct cv_achievements_api_t
{
    void (*UnlockAchievement)(int player, const char* achievement_id);
    void (*SetAchievementProgress)(int player, const char* achievement_id, float percent);
    bool (*IsNativeViewSupported)();
    void (*ShowNativeView)(int player);
    // A reserved slot holds its place so that later entries keep their offsets. The number in such
    // a name is the zero-based slot index, here 4, in this table and in those below, which makes
    // it a quick check when counting slots.
    void (*Reserved4)(int player, int value);
    bool (*Reserved5)(int player);
};

struct cv_audio_api_t
{
    cv_sound_t* (*GetChannelSound)(cv_sound_channel_t channel);
    // Music has no channel value: PlayMusic returns nothing, and pausing, sliding and stopping go
    // through the music slots instead of the channel ones.
    cv_sound_t* (*GetCurrentMusic)();
    cv_sound_t* (*GetSound)(const char* name);
    cv_sound_t* (*GetSoundWithCacheMode)(const char* name, int mode);
    // The delta is passed by address, so the caller needs a variable holding it; a number cannot
    // be given directly.
    void (*IncreaseSoundReferenceCount)(cv_sound_t* sound, const int32_t* delta);
    bool (*IsSoundLoaded)(cv_sound_t* sound);
    bool (*IsSoundPlaying)(cv_sound_channel_t channel);
    cv_sound_t* (*LoadSound)(const char* name);
    void (*PlayMusic)(cv_sound_t* sound, float volume, float fade_in_seconds);
    cv_sound_channel_t (*PlaySound)(cv_sound_t* sound, float volume, float pan, float frequency);
    // The looping flag comes before volume here, unlike in PlaySound. A float put in its place
    // converts silently, so a volume of 0.5 there would mean looping = true.
    cv_sound_channel_t (*PlaySoundEx)(cv_sound_t* sound, bool looping, float volume, float pan,
                                      float frequency, float delay_seconds);
    void (*ReleaseSound)(cv_sound_t* sound);
    void (*SetChannelFrequency)(cv_sound_channel_t channel, float multiplier);
    void (*SetChannelLooping)(cv_sound_channel_t channel, bool looping);
    void (*SetChannelPan)(cv_sound_channel_t channel, float pan);
    void (*SetChannelPaused)(cv_sound_channel_t channel, bool paused);
    void (*SetChannelVolume)(cv_sound_channel_t channel, float volume);
    void (*SetMasterVolume)(float volume);
    void (*SetMusicPaused)(bool paused);
    // Target comes before duration, and both are floats, so swapped arguments compile without a
    // warning.
    void (*SlideChannelVolume)(cv_sound_channel_t channel, float target, float seconds);
    void (*SlideMusicVolume)(float target, float seconds);
    bool (*SoundFileExists)(const char* name);
    void (*StopChannel)(cv_sound_channel_t channel);
    void (*StopChannelWithFadeOut)(cv_sound_channel_t channel, float seconds);
    void (*StopMusic)(float fade_out_seconds);
};

struct cv_cloud_api_t
{
    bool (*IsAvailable)();
    // Returns nothing, so a caller learns of no failure through this slot, whereas RemoveData
    // gives a bool.
    void (*WriteData)(const char* key, const void* data, uint32_t size);
    cv_byte_buffer_t* (*ReadData)(const char* key);
    bool (*RemoveData)(const char* key);
};

struct cv_file_api_t
{
    void (*AddSearchPath)(const char* path, bool first);
    void (*CloseFile)(cv_file_t* file);
    bool (*CreateDirectory)(const char* path);
    bool (*DeleteDirectory)(const char* path, bool with_files);
    bool (*DeleteFile)(const char* path);
    cv_string_list_t* (*FindFiles)(const char* path, const char* patterns, bool recursive);
    bool (*FileExists)(const char* path);
    void (*FlushFile)(cv_file_t* file);
    bool (*GetFileInfo)(const char* path, cv_file_info_t* info);
    uint64_t (*GetFilePosition)(cv_file_t* file);
    cv_string_list_t* (*GetSearchPaths)();
    bool (*IsPathValid)(const char* path);
    // Paired with CommitWriteBatch further down by the scheme name alone: no batch handle is
    // returned, so both calls must give the same name.
    bool (*BeginWriteBatch)(const char* scheme_name, int32_t mode);
    cv_file_t* (*OpenFile)(const char* path, const char* mode);
    // Buffer first and file last, in the manner of fread, but with one byte count instead of a
    // size and a number of items. WriteFile follows the same order.
    uint64_t (*ReadFile)(void* buffer, uint64_t size, cv_file_t* file);
    void (*RemoveSearchPath)(const char* path);
    bool (*HasSearchPath)(const char* path);
    // The offset is a signed 32-bit value while GetFilePosition returns 64 bits, so a position
    // past 2,147,483,647 does not fit into one offset and must not be narrowed into it.
    void (*SeekFile)(cv_file_t* file, int32_t offset, int32_t origin);
    int (*ShowNativeFileSelectDialog)(const char* initial_path, const char* second_text, int32_t flags);
    void (*CommitWriteBatch)(const char* scheme_name);
    uint64_t (*WriteFile)(const void* data, uint64_t size, cv_file_t* file);
};

struct cv_graphics_api_t
{
    int (*Reserved0)();
    void (*Reserved1)();
    void (*Reserved2)();
    void (*Reserved3)();
    int (*Reserved4)();
    void (*ClearDepth)(float depth);
    void (*ClearRGB)(float r, float g, float b);
    void (*ClearRGBA)(float r, float g, float b, float a);
    int (*Reserved8)();
    cv_bitmap_t* (*CreateBitmap)(const char* name, const cv_bitmap_desc_t* desc);
    int (*CopyBitmapRenderTargetDataToPixels)(cv_bitmap_t* bitmap);
    // Indices are 16 bits wide here and in the triangle slots, so one can name vertices 0 to
    // 65535.
    cv_index_buffer_t* (*CreateIndexBuffer)(const uint16_t* data, int index_count, int usage);
    cv_vertex_buffer_t* (*CreateVertexBuffer)(const cv_vertex_format_t* format, const void* data,
                                              int vertex_count, int usage);
    void (*ResetRenderStateCache)();
    // Many of the drawing and state slots take their scalars by address, while others, such as
    // ClearRGB, take them by value. A literal cannot be passed to these: put the value in a
    // variable and pass its address, and check each signature before copying a call.
    void (*DrawBitmap)(cv_bitmap_t* bitmap, const float* x, const float* y);
    void (*DrawBitmapQuad)(cv_bitmap_t* bitmap, const cv_quad_t* quad);
    void (*DrawBitmapLine)(cv_bitmap_t* bitmap, const float* from, const float* to, const float* from_color,
                           const float* to_color, float from_width, float to_width);
    void (*DrawBitmapRS)(cv_bitmap_t* bitmap, const float* x, const float* y, const float* angle,
                         const float* scale);
    void (*DrawLine)(const float* x0, const float* y0, const float* x1, const float* y1);
    void (*DrawLineVertices)(const cv_vertex_2d_t* vertices);
    void (*DrawRect)(const float* x, const float* y, const float* w, const float* h);
    void (*DrawBitmapSection)(cv_bitmap_t* bitmap, const float* x, const float* y, const float* left,
                              const float* top, const float* right, const float* bottom);
    // The text is a format with variable arguments, as in GetTextHeight, GetTextSize and
    // GetTextWidth. These pointers carry no format attribute, so the compiler does not compare
    // arguments with the format. Pass text that comes from data through "%s", or a percent sign in
    // it is read as a conversion.
    float (*DrawText)(cv_font_t* font, const float* x, const float* y, const char* format, ...);
    void (*DrawTriangles)(cv_bitmap_t* bitmap, const cv_vertex_2d_t* vertices, int vertex_count,
                          const uint16_t* indices, int index_count);
    void (*DrawVertexBuffer)(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices);
    void (*DrawTrianglesWithVertexFormat)(const cv_vertex_format_t* format, const void* vertices,
                                          int vertex_count, const uint16_t* indices, int index_count);
    void (*DrawVertexBufferEx)(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices, int instance_count);
    // The parameter named unused keeps its place in the argument list, and the index count after
    // it goes by address, unlike in DrawTrianglesWithVertexFormat.
    void (*DrawVertexBufferRange)(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices, int unused,
                                  const int* index_count);
    void (*Reserved28)();
    void (*Reserved29)();
    void (*Reserved30)();
    void (*DestroyIndexBuffer)(cv_index_buffer_t* buffer);
    void (*DestroyVertexBuffer)(cv_vertex_buffer_t* buffer);
    float (*GetAlpha)();
    cv_bitmap_t* (*GetBitmap)(const char* name);
    cv_bitmap_t* (*GetBitmapFromHandle)(const int* handle);
    cv_bitmap_t* (*GetBitmapWithCacheMode)(const char* name, int mode);
    int (*GetBlendMode)();
    // Four separate outputs, one float each, while SetColorRGBA takes a single pointer to the
    // values together.
    void (*GetColor)(float* r, float* g, float* b, float* a);
    float (*GetDepth)();
    bool (*Reserved40)();
    uint32_t (*GetRendererCapabilityBits)();
    cv_font_t* (*GetFont)(const char* name);
    int (*GetMaximumTextureSize)();
    int (*GetBitmapHandleCount)();
    int (*GetTextureFilter)();
    bool (*IsRenderStateEnabled)(int index);
    Matrix4 (*Reserved47)();
    int (*GetRenderStateValue)(int index);
    cv_shader_t* (*GetShader)(const char* name);
    // Constants come in three parallel groups: general, pixel and vertex. Each has its own
    // name-to-index lookup, so use an index with the getter and setter of the group that produced
    // it. The result is an untyped pointer, and the caller has to know what the constant holds.
    void* (*GetShaderConstant)(cv_shader_t* shader, int index);
    int (*GetShaderConstantIndex)(cv_shader_t* shader, const char* name);
    void* (*GetShaderPixelConstant)(cv_shader_t* shader, int index);
    int (*GetShaderPixelConstantIndex)(cv_shader_t* shader, const char* name);
    const char* (*GetShaderTags)(cv_shader_t* shader);
    const char* (*GetShaderUserValue)(cv_shader_t* shader, const char* key);
    void* (*GetShaderVertexConstant)(cv_shader_t* shader, int index);
    int (*GetShaderVertexConstantIndex)(cv_shader_t* shader, const char* name);
    const char* (*GetSupportedDisplayModes)();
    int (*GetTextAlign)();
    float (*GetTextHeight)(cv_font_t* font, const char* format, ...);
    void (*GetTextSize)(cv_font_t* font, float* width, float* height, const char* format, ...);
    int (*GetShaderTextureIndex)(cv_shader_t* shader, const char* texture_name);
    float (*GetTextWidth)(cv_font_t* font, const char* format, ...);
    void (*GetViewportSize)(int* width, int* height);
    const float* (*GetViewPosition)();
    void (*IncreaseBitmapReferenceCount)(cv_bitmap_t* bitmap, const int* amount);
    int (*Reserved67)();
    bool (*IsShaderReady)(cv_shader_t* shader);
    bool (*IsFormatSupported)(const cv_bitmap_desc_t* desc);
    cv_bitmap_t* (*LoadBitmap)(const char* name, int mode);
    cv_font_t* (*LoadFont)(const char* name);
    // Returns just a bool, not a pointer to the data; the matching unlock slots are the last two
    // of this table.
    bool (*LockIndexBuffer)(cv_index_buffer_t* buffer);
    bool (*LockVertexBuffer)(cv_vertex_buffer_t* buffer);
    // The Peek slots for transforms return a copy, so changing the result does not change the
    // engine's matrix; hand a changed one back through a push. Calling them needs the complete
    // Matrix4 type, which is why cv/Matrix4.h is included while other records are merely declared.
    Matrix4 (*PeekProjectionTransform)();
    cv_bitmap_t* (*PeekRenderTarget)();
    Matrix4 (*PeekViewTransform)();
    Matrix4 (*PeekWorldTransform)();
    void (*PopProjectionTransform)();
    void (*PopRenderTargets)();
    void (*PopScissorRectangle)();
    void (*PopShader)();
    void (*PopViewTransform)();
    void (*PopWorldTransform)();
    void (*PushProjectionTransform)(const Matrix4* matrix);
    // The three ways to push render targets share one pop slot, PopRenderTargets. The projection,
    // view, world, scissor and shader stacks have one push and one pop each, so keep every push
    // matched by its own kind of pop.
    void (*PushRenderTarget)(cv_bitmap_t* color);
    void (*PushRenderTargets)(const cv_render_target_t* targets);
    void (*PushRenderTargetEx)(cv_bitmap_t* color, cv_bitmap_t* depth);
    void (*PushScissorRectangle)(int32_t x, int32_t y, int32_t width, int32_t height);
    void (*PushShader)(cv_shader_t* shader);
    void (*PushViewTransform)(const Matrix4* matrix);
    void (*PushWorldTransform)(const Matrix4* matrix);
    void (*RefreshBitmap)(cv_bitmap_t* bitmap);
    void (*RefreshFont)(cv_font_t* font);
    void (*ReleaseBitmap)(cv_bitmap_t* bitmap);
    void (*ReleaseFont)(cv_font_t* font);
    bool (*RefreshShader)(cv_shader_t* shader);
    void (*RemoveBitmapHandle)(cv_bitmap_t* bitmap);
    void (*ResizeBitmap)(cv_bitmap_t* bitmap, int width, int height);
    int (*SaveBitmap)(cv_bitmap_t* bitmap, const char* file_name, int quality);
    bool (*SaveFont)(cv_font_t* font, const char* file_name);
    void (*Reserved101)();
    void (*SetAlpha)(const float* alpha);
    void (*SetBitmapCacheMode)(cv_bitmap_t* bitmap, int mode);
    void (*SetBitmapFrame)(cv_bitmap_t* bitmap, int frame);
    void (*SetBlendMode)(int mode);
    // Three addresses, one per channel and no alpha; SetAlpha and SetColorRGBA are the slots that
    // take one.
    void (*SetColor)(const float* r, const float* g, const float* b);
    void (*SetColorRGBA)(const float* rgba);
    void (*SetDepth)(const float* depth);
    void (*SetProjectionDepthRange)(float near_value, float distance, float far_value);
    void (*SetTextShader)(cv_shader_t* shader);
    void (*Reserved111)();
    void (*SetTextureFilter)(int filter);
    void (*SetSwapInterval)(int interval);
    int (*Reserved114)();
    void (*SetRenderStateEnabled)(int index, int value);
    void (*Reserved116)();
    void (*SetRenderStateValue)(int index, int value);
    void (*SetBitmapSourceRectangle)(cv_bitmap_t* bitmap, int x, int y, int w, int h);
    void (*SetScissorRectangle)(int32_t x, int32_t y, int32_t width, int32_t height);
    void (*SetShader)(cv_shader_t* shader);
    // The value is the fourth argument, after the parameter named unused, and no size goes with
    // it. The memory behind value must therefore hold at least as much as the constant at that
    // index.
    void (*SetShaderConstant)(cv_shader_t* shader, int index, int unused, const void* value);
    void (*SetShaderPixelConstant)(cv_shader_t* shader, int index, int unused, const void* value);
    void (*SetShaderVertexConstant)(cv_shader_t* shader, int index, int unused, const void* value);
    void (*SetTextureAddressMode)(int unit, int u, int v, int w);
    void (*SetTextureUnitFilter)(int unit, int min_filter, int mag_filter, int mip_filter);
    // Takes the flags by address although GetTextAlign returns them by value, so a saved setting
    // is restored by passing the address of the variable that holds it.
    void (*SetTextAlign)(const int32_t* flags);
    void (*SetTextCharacterSpacing)(const float* spacing);
    // It stands among the text setters, and moving it to the other font slots would shift the
    // entries between the two places. Position is what programs rely on, not grouping by topic.
    cv_glyph_t* (*GetFontGlyph)(cv_font_t* font, uint32_t code_point);
    void (*SetTextWrapWidth)(const float* width);
    void (*SetTextFixedWidth)(bool fixed);
    void (*SetTextTransform)(const float* x_scale, const float* y_scale, const float* angle);
    void (*SetTextLineSpacing)(const float* spacing);
    void (*SetTextMarkupDisabled)(bool disabled);
    bool (*FontHasGlyphsForText)(cv_font_t* font, const char* text);
    void (*SetTextureBitmap)(int unit, cv_bitmap_t* bitmap);
    bool (*ShaderHasTag)(cv_shader_t* shader, const char* tag);
    void (*FlushBatch)();
    void (*UnlockIndexBuffer)(cv_index_buffer_t* buffer);
    void (*UnlockVertexBuffer)(cv_vertex_buffer_t* buffer);
};

struct cv_leaderboards_api_t
{
    void (*SubmitScore)(int player, const cv_leaderboard_score_t* score, const char* category);
    bool (*RequestScores)(int first, int count, int filter, const char* category);
    bool (*RequestScoresAroundUserRank)(int player, int count, const char* category);
    bool (*IsNativeViewSupported)();
    void (*ShowNativeView)(int player, const char* category);
    const char* (*GetPlayerName)(int player);
    int (*GetLoginState)(int player);
    void (*Login)(int player);
    bool (*Reserved8)(int value, void* pointer);
    void (*Reserved9)(const char* text);
    int (*GetCategoryCount)();
    const char* (*GetCategoryName)(int index);
    // The inverse direction of GetCategoryName. The other slots that concern one category take its
    // name, so an index has to be turned into a name first.
    int (*GetCategoryIndex)(const char* category);
    bool (*IsCategoryAscending)(const char* category);
    int (*GetMaximumScoreCount)();
    const char* (*GetCategoryAttribute)(const char* category, const char* attribute);
};

struct cv_notification_api_t
{
    bool (*IsAvailable)();
    void (*RegisterForNotifications)();
    void (*RemoveAllLocalNotifications)();
    void (*SetLocalNotification)(const char* id, const char* message, const char* action, int seconds);
};

struct cv_social_api_t
{
    bool (*IsAvailable)();
    void (*Login)();
    void (*Logout)();
    void (*RequestFriends)();
    void (*SetLocalUserScore)(int value);
    cv_bitmap_t* (*LoadProfilePicture)(const char* user_id, int size);
};

struct cv_statistic_api_t
{
    // The event name is a pointer to the engine's String class, not to characters, so both sides
    // must agree on the 32-byte layout asserted in cv/String.h.
    void (*SendEvent)(int player, int flags, const String* event_name,
                      const AnalyticsEventParameters* parameters);
};

struct cv_threading_api_t
{
    // cv/Threading.h declares the matching functions in this order, except that
    // CV_Threading_SleepOpenToSynchronize has no slot here. Filling the table by copying that list
    // would shift every entry after SleepMilliseconds by one.
    uint32_t (*CreateThread)(const char* name, cv_thread_entry_t entry, void* argument, int flags);
    uint32_t (*GetCurrentThreadId)();
    cv_mutex_t* (*GetMutex)(const char* name);
    bool (*IsMainThread)();
    bool (*IsMainThreadOrSynchronized)();
    int (*LockMutex)(cv_mutex_t* mutex);
    void (*DestroyMutex)(cv_mutex_t* mutex);
    void (*QueueTask)(cv_task_function_t function, void* argument);
    void (*SleepMilliseconds)(uint32_t milliseconds);
    void (*SleepNanoseconds)(uint64_t nanoseconds);
    // Needs a matching EndSynchronize from the same piece of work; an early return between the two
    // must not skip it.
    void (*BeginSynchronize)();
    void (*EndSynchronize)();
    bool (*TryLockMutex)(cv_mutex_t* mutex);
    int (*UnlockMutex)(cv_mutex_t* mutex);
    void (*FinishQueuedTasks)();
    void (*Yield)();
};

struct cv_ugc_api_t
{
    bool (*IsAvailable)();
    void (*RefreshItems)();
    bool (*IsItemListReady)();
    int (*GetItemCount)();
    cv_ugc_item_t* (*GetItem)(int index);
    void (*Reserved5)(void* pointer);
    void (*Unsubscribe)(const char* item_id);
    uint64_t (*PublishItem)(const cv_ugc_publish_desc_t* description);
    void (*BrowseItems)();
};

// These compare each table's size with its number of slots, so an added or removed entry stops the
// build. Two entries that trade places, or a changed signature, keep the size and pass unnoticed.
static_assert(sizeof(cv_achievements_api_t) == 6 * sizeof(void*));
static_assert(sizeof(cv_audio_api_t) == 25 * sizeof(void*));
static_assert(sizeof(cv_cloud_api_t) == 4 * sizeof(void*));
static_assert(sizeof(cv_file_api_t) == 21 * sizeof(void*));
static_assert(sizeof(cv_graphics_api_t) == 140 * sizeof(void*));
static_assert(sizeof(cv_leaderboards_api_t) == 16 * sizeof(void*));
static_assert(sizeof(cv_notification_api_t) == 4 * sizeof(void*));
static_assert(sizeof(cv_social_api_t) == 6 * sizeof(void*));
static_assert(sizeof(cv_statistic_api_t) == 1 * sizeof(void*));
static_assert(sizeof(cv_threading_api_t) == 16 * sizeof(void*));
static_assert(sizeof(cv_ugc_api_t) == 9 * sizeof(void*));

// ---------------------------------------------------------------------------------------------------------
// Program descriptor.

// Display and run parameters: 120 bytes, always copied whole (reserved tail included).
struct cv_parameters_t
{
    int32_t width;
    int32_t height;
    // Three one-byte flags fill offsets 8 to 10, and one byte of padding brings frame_time_limit
    // to 12.
    uint8_t windowed;
    uint8_t no_sound;
    uint8_t multitouch;
    uint32_t frame_time_limit;
    uint8_t console_open;
    uint8_t developer_mode;
    // A copy of the record copies this pointer and locale, not the characters, so the texts must
    // outlive every copy.
    const char* command_line;
    const char* locale;
    uint8_t quit;
    int32_t reference_width;
    int32_t reference_height;
    int32_t display_index;
    // Starts at 56 and ends at 120, a multiple of 8, so no padding follows. A new field can use
    // bytes from here without moving the others, provided the array shrinks by the same amount.
    uint8_t reserved[64];
};

// This and the offsets below hold with 8-byte pointers: command_line lands on 24 after six bytes
// of padding that follow developer_mode. A target with 4-byte pointers does not compile.
static_assert(sizeof(cv_parameters_t) == 120);
static_assert(offsetof(cv_parameters_t, windowed) == 8);
static_assert(offsetof(cv_parameters_t, frame_time_limit) == 12);
static_assert(offsetof(cv_parameters_t, console_open) == 16);
static_assert(offsetof(cv_parameters_t, command_line) == 24);
static_assert(offsetof(cv_parameters_t, locale) == 32);
static_assert(offsetof(cv_parameters_t, quit) == 40);
static_assert(offsetof(cv_parameters_t, reference_width) == 44);
static_assert(offsetof(cv_parameters_t, display_index) == 52);

// Declared ahead because the descriptor points to the root table, which is defined further down.
struct cv_api_t;

struct cv_program_t
{
    uint32_t interface_version;
    // The texts are stored in the record itself, so copying the descriptor copies them too. With
    // its terminating zero, an id has room for 31 characters, and a version for 15.
    char id[32];
    char title[128];
    char user_dir_name[128];
    char version[16];
    // The 68 bytes run from 308 to 376, which is already a multiple of 8, so the pointer after
    // them needs no padding.
    char developer_name[68];
    cv_api_t* api;
    // Embedded by value from 384 to 504. A change to the size of cv_parameters_t would therefore
    // move Init and the five pointers after it.
    cv_parameters_t parameters;
    int (*Init)();
    void (*Shutdown)();
    void (*Update)(float seconds);
    void (*Draw)(float seconds);
    int (*Event)(cv_event_t* event);
    void (*Reserved)();
};

// The total is checked as 504 + 6 * 8 = 552, and the offsets below show which member moved when it
// fails.
static_assert(sizeof(cv_program_t) == 552, "program descriptor keeps its 552-byte layout");
static_assert(offsetof(cv_program_t, id) == 4);
static_assert(offsetof(cv_program_t, title) == 36);
static_assert(offsetof(cv_program_t, user_dir_name) == 164);
static_assert(offsetof(cv_program_t, version) == 292);
static_assert(offsetof(cv_program_t, developer_name) == 308);
static_assert(offsetof(cv_program_t, api) == 376);
static_assert(offsetof(cv_program_t, parameters) == 384);
static_assert(offsetof(cv_program_t, Init) == 504);
static_assert(offsetof(cv_program_t, Reserved) == 544);

// ---------------------------------------------------------------------------------------------------------
// Root function table: 49 slots, 0-36 functions, 37-48 sub-tables (42 reserved, null).

struct cv_api_t
{
    void (*RegisterAutocompletion)(const char* word, const char* help);
    cv_byte_buffer_t* (*CreateByteBuffer)(int size);
    // The size has 32 bits, so a larger one is cut off before the call: 0x100000010 would ask for
    // 16 bytes. Check a computed size before it is narrowed.
    void* (*Allocate)(uint32_t size);
    const char* (*CallExtension)(const char* name, const char* parameter);
    cv_byte_buffer_t* (*CompressBuffer)(const void* data, uint32_t size);
    // Byte buffers, string lists and plain blocks each have a release slot of their own; choose it
    // by the type of the pointer, as Free accepts any pointer without complaint from the compiler.
    void (*FreeByteBuffer)(cv_byte_buffer_t* buffer);
    void (*FreeStringList)(cv_string_list_t* list);
    void (*Free)(void* block);
    cv_local_date_time_t (*GetLocalDateTime)();
    const char* (*GetSystemInfoString)();
    // Returns a single 64-bit word, so it cannot carry both words that GetLocalDateTime returns.
    uint64_t (*ConvertTimestampToLocalDateTime)(int64_t seconds);
    float (*GetAxisValue)(int index);
    uint32_t (*GetKeyState)(int index);
    cv_mouse_position_t (*GetMousePosition)(int mouse);
    const char* (*GetProgramParameter)(const char* name);
    uint64_t (*GetRandomSeed)();
    // For elapsed time, subtract in uint32_t: the difference stays right even across a wrap, as 5
    // - 0xFFFFFFFB gives 10.
    uint32_t (*GetTime)();
    int64_t (*GetTicks)();
    int64_t (*GetTimeSecondsElapsedSinceEpoch)();
    bool (*IsCompressedBuffer)(const void* data, uint32_t size);
    bool (*IsDeveloperModeEnabled)();
    bool (*IsShutdownSignalled)();
    // Severity and text go through variable arguments with no format check by the compiler, as in
    // Log and DeveloperPrint.
    int (*Report)(int severity, const char* format, ...);
    int (*Log)(int level, const char* format, ...);
    int (*DeveloperPrint)(const char* format, ...);
    bool (*IsFeatureEnabled)(const char* word);
    // The pointer is not const, so the signature lets the call change the caller's record.
    int (*ReinitializeWithParameters)(cv_parameters_t* parameters);
    void (*PostInputEvent)(const cv_event_t* event);
    // The body has an explicit length and may contain zero bytes. The response comes back through
    // a pointer to a pointer. Reads through the volatile cancel pointer are not cached by the
    // compiler, so a change during the request can be noticed; the variable must live until the
    // call returns.
    int (*SendHTTPRequest)(int method, const char* url, const char* content_type, const void* body,
                           int body_length, cv_byte_buffer_t** response, volatile int* cancel);
    // Takes header text with its length in place of a content type and has a second output. Both
    // outputs have the same type, headers first, so swapping them compiles.
    int (*SendHTTPRequestEx)(int method, const char* url, const char* headers, int header_length,
                             const void* body, int body_length, cv_byte_buffer_t** header_out,
                             cv_byte_buffer_t** response_out, volatile int* cancel);
    void (*SetMouseCursor)(const char* name);
    void (*SetAxisValue)(int index, float value);
    void (*SetKeyState)(int index, uint32_t state);
    void* (*Reserved33)(void* first);
    cv_event_t* (*InitInputEvent)(cv_event_t* event, uint32_t type);
    void (*SignalShutdown)();
    cv_byte_buffer_t* (*UncompressBuffer)(const void* data, uint32_t size);

    // Sub-tables are reached through pointers instead of being embedded, so the size of one does
    // not affect the offsets in this root table.
    cv_achievements_api_t* achievements;
    cv_audio_api_t* audio;
    cv_cloud_api_t* cloud;
    cv_file_api_t* file;
    cv_graphics_api_t* graphics;
    // Keeps leaderboards at slot 43, byte 344 with 8-byte pointers. It is null, so code that walks
    // the sub-tables has to step over it.
    void* reserved42;
    cv_leaderboards_api_t* leaderboards;
    cv_notification_api_t* notification;
    cv_social_api_t* social;
    cv_statistic_api_t* statistic;
    cv_threading_api_t* threading;
    cv_ugc_api_t* ugc;
};

// The size fixes the slot count, and the three offsets fix the last function, graphics and the
// last sub-table. Swapping file and graphics fails, since graphics would then be slot 40, but
// swapping two functions before UncompressBuffer does not.
static_assert(sizeof(cv_api_t) == 49 * sizeof(void*), "root table keeps its 49 slots");
static_assert(offsetof(cv_api_t, UncompressBuffer) == 36 * sizeof(void*));
static_assert(offsetof(cv_api_t, graphics) == 41 * sizeof(void*));
static_assert(offsetof(cv_api_t, ugc) == 48 * sizeof(void*));
