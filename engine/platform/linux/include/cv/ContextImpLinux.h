// The Linux GL context: an SDL window with an OpenGL ES context, or a headless EGL context on Mesa's
// surfaceless platform drawing into a framebuffer of renderbuffers.
#pragma once

#include <cstdint>

#include "cv/ContextImplementation.h"

struct SDL_Window;

class ContextImpLinux : public ContextImplementation
{
  public:
    ~ContextImpLinux() override;
    int SetDisplayMode(int displayIndex, int width, int height, bool windowed) override;
    uint32_t GetDefaultFramebuffer() override { return framebuffer; }
    bool Reserved4() override { return true; }
    void GetDrawableSize(int* width, int* height) override;
    void* GetProcAddress(const char* name) override;
    void EnumerateDisplayModes(int displayIndex, cv_display_mode_sink_t sink, void* user) override;
    bool Initialize(void* engineState, const cv_parameters_t* parameters, int preferredVersion) override;
    void Reserved9(const cv_parameters_t*) override {}
    bool IsDisplayModeSupported(int displayIndex, int width, int height) override;
    void SetSwapInterval(int interval) override;
    void Shutdown() override;
    void SwapBuffers() override {}

    // Context creation (OpenGL ES 3, else 2). The headless one needs no display.
    bool CreateHeadlessContext();
    bool CreateWindowContext(SDL_Window* window);
    void DestroyContext();
    bool MakeCurrent();
    bool IsHeadless() const { return headless; }
    bool HasContext() const;
    // Major version of the context made (3 or 2), 0 when none.
    int GetContextVersion() const { return contextVersion; }

    // Framebuffer steps of the shell's layout pass.
    void CreateColorRenderbuffer();
    // Storage for the colour renderbuffer: headless has no drawable, so it gets RGBA8 of the given size.
    bool AttachColorStorage(int width, int height);
    void CreateDepthRenderbuffer(int width, int height);
    bool CreateDefaultFramebuffer();
    void DeleteFramebuffer();
    void ReadRenderbufferSize(int* width, int* height);
    // Builds the whole default framebuffer for a drawable of the given size; false when incomplete.
    bool CreateFramebuffer(int width, int height);

    // Discards the attachments of the bound framebuffer (1 colour, 2 depth, 4 stencil) when supported.
    void DiscardAttachments(uint32_t mask);
    // Shows the frame: swaps a window, flushes headless.
    void Present();
    // Reads RGBA8 pixels of the bound framebuffer, rows bottom-up; false when the size is bad.
    bool ReadPixels(int x, int y, int width, int height, uint8_t* out);
    // Clears the bound framebuffer to one colour.
    void ClearColor(float r, float g, float b, float a);

    void SetRecordedDrawableSize(int width, int height);
    bool IsLoaded() const { return loaded; }

    uint32_t colorRenderbuffer = 0;
    uint32_t depthRenderbuffer = 0;
    uint32_t framebuffer = 0;

  private:
    bool CreateEGLContext();
    bool loaded = false;
    bool headless = false;
    int contextVersion = 0;
    int drawableWidth = 0;
    int drawableHeight = 0;
    void* library = nullptr;
    void* eglDisplay = nullptr;
    void* eglContext = nullptr;
    SDL_Window* window = nullptr;
    void* sdlContext = nullptr;
};

// The singleton as its concrete type.
ContextImpLinux* CVI_GetContextImpLinux();
