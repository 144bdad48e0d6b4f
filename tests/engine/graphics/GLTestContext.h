// A headless GL context for the renderer tests: EGL on Mesa's surfaceless platform, opened at run time, with
// a framebuffer of its own standing in for the window's.
#pragma once

#include <cstdint>
#include <vector>

#include "cv/ContextImplementation.h"

class GLTestContext : public ContextImplementation
{
  public:
    // The process-wide test context.
    static GLTestContext* Get();

    int SetDisplayMode(int, int, int, bool) override { return 0; }
    uint32_t GetDefaultFramebuffer() override { return framebuffer; }
    bool Reserved4() override { return true; }
    void GetDrawableSize(int* width, int* height) override;
    void* GetProcAddress(const char* name) override;
    void EnumerateDisplayModes(int displayIndex, cv_display_mode_sink_t sink, void* user) override;
    bool Initialize(void* engineState, const cv_parameters_t* parameters, int preferredVersion) override;
    void Reserved9(const cv_parameters_t*) override {}
    bool IsDisplayModeSupported(int, int, int) override { return true; }
    void SetSwapInterval(int interval) override { swapInterval = interval; }
    void Shutdown() override;
    void SwapBuffers() override {}

    // False when no EGL or OpenGL ES library can be had on this machine (the GL tests then skip).
    bool IsAvailable();
    // Reads RGBA8 pixels of the bound framebuffer at (x, y) with rows bottom-up.
    uint32_t ReadPixel(int x, int y);

    // Test knobs.
    int contextMajor = 3;        // 3 or 2: the EGL context version asked for
    int failInitializations = 0; // the next n Initialize calls fail
    int initializeCalls = 0;     // every Initialize call, failed or not
    int width = 64;              // size of the stand-in default framebuffer
    int height = 64;
    int swapInterval = -1;
    int fakeTextureUnits = 0; // above 0: what glGetIntegerv answers for GL_MAX_TEXTURE_IMAGE_UNITS
    std::vector<cv_display_mode_t> modes;

  private:
    bool CreateContext(int major);
    void DestroyFramebuffer();
    void* egl = nullptr;
    void* gles = nullptr;
    void* display = nullptr;
    void* context = nullptr;
    int madeMajor = 0;
    uint32_t framebuffer = 0;
    uint32_t colorBuffer = 0;
    uint32_t depthBuffer = 0;
    int framebufferWidth = 0;
    int framebufferHeight = 0;
};
