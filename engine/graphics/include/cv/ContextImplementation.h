// The GL context object the OpenGL ES back end talks to: library, entry points, default framebuffer,
// drawable.
#pragma once

#include <cstdint>

struct cv_parameters_t;

// One display mode offered by the context: width and height in pixels.
struct cv_display_mode_t
{
    int32_t width;
    int32_t height;
};

// Receives the display modes a context lists; the renderer owns the list.
typedef void (*cv_display_mode_sink_t)(void* user, int32_t width, int32_t height);

// Fourteen virtual slots, in this order (the two destructor entries first).
class ContextImplementation
{
  public:
    virtual ~ContextImplementation() {}
    // Reconfigures for (display index, width, height, windowed); 0 means done.
    virtual int SetDisplayMode(int displayIndex, int width, int height, bool windowed) = 0;
    virtual uint32_t GetDefaultFramebuffer() = 0;
    virtual bool Reserved4() = 0;
    virtual void GetDrawableSize(int* width, int* height) = 0;
    virtual void* GetProcAddress(const char* name) = 0;
    virtual void EnumerateDisplayModes(int displayIndex, cv_display_mode_sink_t sink, void* user) = 0;
    // Opens the GL library; engine state and parameters are the engine's records (may be null).
    virtual bool Initialize(void* engineState, const cv_parameters_t* parameters, int preferredVersion) = 0;
    virtual void Reserved9(const cv_parameters_t* parameters) = 0;
    virtual bool IsDisplayModeSupported(int displayIndex, int width, int height) = 0;
    virtual void SetSwapInterval(int interval) = 0;
    virtual void Shutdown() = 0;
    virtual void SwapBuffers() = 0;
};

// The platform's single context implementation, made on first request.
ContextImplementation* CVI_GetContextImplementation();
