/*
 * Opens EGL and OpenGL ES at run time, makes a context without a surface and gives it a
 * framebuffer of renderbuffers to draw into. Initialize runs IsAvailable, which loads the
 * libraries and calls CreateContext, and then builds or rebinds the framebuffer. The GL functions
 * used here are loaded after a context is current, so ReadPixel needs a successful Initialize
 * first. Libraries, display and context sit in one static object and are reused; another major
 * version replaces the context.
 */
#include "GLTestContext.h"

#include <dlfcn.h>

#include <string>

// Must precede the EGL headers: it leaves out the function prototypes and keeps the types, so the
// code can't come to depend on linking libEGL.
#define EGL_EGL_PROTOTYPES 0
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "cv/GLEntryPoints.h"

namespace
{
struct EGLFunctions
{
    PFNEGLGETPROCADDRESSPROC GetProcAddress;
    PFNEGLINITIALIZEPROC Initialize;
    PFNEGLBINDAPIPROC BindAPI;
    PFNEGLCHOOSECONFIGPROC ChooseConfig;
    PFNEGLCREATECONTEXTPROC CreateContext;
    PFNEGLDESTROYCONTEXTPROC DestroyContext;
    PFNEGLMAKECURRENTPROC MakeCurrent;
    PFNEGLGETPLATFORMDISPLAYEXTPROC GetPlatformDisplay;
};
EGLFunctions s_egl;

// The test's own GL calls, independent of the renderer's table (which tests may wrap or clear).
struct TestGL
{
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers;
    PFNGLREADPIXELSPROC ReadPixels;
    PFNGLFINISHPROC Finish;
};
TestGL s_gl;
// The real glGetIntegerv, stored by GetProcAddress just before it hands out FakeGetIntegerv, which
// calls it untested.
PFNGLGETINTEGERVPROC s_getIntegerv = nullptr;

// The real query runs first, so other names keep their real answers. The knob is read again at
// call time: setting it back to 0 brings back the real unit count even where this function is
// still in a table.
void FakeGetIntegerv(GLenum name, GLint* value)
{
    s_getIntegerv(name, value);
    if (name == GL_MAX_TEXTURE_IMAGE_UNITS && GLTestContext::Get()->fakeTextureUnits > 0)
    {
        *value = GLTestContext::Get()->fakeTextureUnits;
    }
}
} // namespace

GLTestContext* GLTestContext::Get()
{
    static GLTestContext instance;
    return &instance;
}

// More than a query: when it returns true, a context of version contextMajor is current. A library
// that failed to open is tried again at the next call.
bool GLTestContext::IsAvailable()
{
    if (egl == nullptr)
    {
        egl = dlopen("libEGL.so.1", RTLD_NOW);
    }
    if (gles == nullptr)
    {
        gles = dlopen("libGLESv2.so.2", RTLD_NOW);
    }
    if (egl == nullptr || gles == nullptr)
    {
        return false;
    }
    if (s_egl.GetProcAddress == nullptr)
    {
        s_egl.GetProcAddress = reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(dlsym(egl, "eglGetProcAddress"));
        s_egl.Initialize = reinterpret_cast<PFNEGLINITIALIZEPROC>(dlsym(egl, "eglInitialize"));
        s_egl.BindAPI = reinterpret_cast<PFNEGLBINDAPIPROC>(dlsym(egl, "eglBindAPI"));
        s_egl.ChooseConfig = reinterpret_cast<PFNEGLCHOOSECONFIGPROC>(dlsym(egl, "eglChooseConfig"));
        s_egl.CreateContext = reinterpret_cast<PFNEGLCREATECONTEXTPROC>(dlsym(egl, "eglCreateContext"));
        s_egl.DestroyContext = reinterpret_cast<PFNEGLDESTROYCONTEXTPROC>(dlsym(egl, "eglDestroyContext"));
        s_egl.MakeCurrent = reinterpret_cast<PFNEGLMAKECURRENTPROC>(dlsym(egl, "eglMakeCurrent"));
        // The platform-display function belongs to an EGL extension, so it is looked up through
        // eglGetProcAddress and not with dlsym.
        if (s_egl.GetProcAddress != nullptr)
        {
            s_egl.GetPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
                s_egl.GetProcAddress("eglGetPlatformDisplayEXT"));
        }
    }
    if (s_egl.GetPlatformDisplay == nullptr || s_egl.Initialize == nullptr || s_egl.CreateContext == nullptr)
    {
        return false;
    }
    return CreateContext(contextMajor);
}

bool GLTestContext::CreateContext(int major)
{
    // A context of the wanted version is made current again, and the GL objects in it, the
    // framebuffer included, live on.
    if (context != nullptr && madeMajor == major)
    {
        return s_egl.MakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
    }
    if (display == nullptr)
    {
        display = s_egl.GetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint versionMajor = 0;
        EGLint versionMinor = 0;
        if (display == EGL_NO_DISPLAY || !s_egl.Initialize(display, &versionMajor, &versionMinor) ||
            !s_egl.BindAPI(EGL_OPENGL_ES_API))
        {
            // Back to null so that the next call starts again from the display lookup.
            display = nullptr;
            return false;
        }
    }
    if (context != nullptr)
    {
        // Object names mean nothing in another context, so they are deleted while this one still
        // exists; zeroing them makes Initialize build new ones.
        DestroyFramebuffer();
        // A context that is current is merely marked for deletion by eglDestroyContext, so it is
        // released first.
        s_egl.MakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        s_egl.DestroyContext(display, context);
        context = nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, major, EGL_NONE};
    context = s_egl.CreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        context = nullptr;
        return false;
    }
    madeMajor = major;
    if (s_egl.MakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE)
    {
        return false;
    }
    s_gl.GenFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(GetProcAddress("glGenFramebuffers"));
    s_gl.BindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(GetProcAddress("glBindFramebuffer"));
    s_gl.GenRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(GetProcAddress("glGenRenderbuffers"));
    s_gl.BindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(GetProcAddress("glBindRenderbuffer"));
    s_gl.RenderbufferStorage =
        reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(GetProcAddress("glRenderbufferStorage"));
    s_gl.FramebufferRenderbuffer =
        reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(GetProcAddress("glFramebufferRenderbuffer"));
    s_gl.DeleteFramebuffers =
        reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(GetProcAddress("glDeleteFramebuffers"));
    s_gl.DeleteRenderbuffers =
        reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(GetProcAddress("glDeleteRenderbuffers"));
    s_gl.ReadPixels = reinterpret_cast<PFNGLREADPIXELSPROC>(GetProcAddress("glReadPixels"));
    s_gl.Finish = reinterpret_cast<PFNGLFINISHPROC>(GetProcAddress("glFinish"));
    return true;
}

void GLTestContext::DestroyFramebuffer()
{
    // One test covers three objects because Initialize makes them together. It also keeps the
    // delete functions from being called before they are loaded.
    if (framebuffer != 0)
    {
        s_gl.DeleteFramebuffers(1, &framebuffer);
        s_gl.DeleteRenderbuffers(1, &colorBuffer);
        s_gl.DeleteRenderbuffers(1, &depthBuffer);
        framebuffer = 0;
        colorBuffer = 0;
        depthBuffer = 0;
    }
}

void GLTestContext::GetDrawableSize(int* w, int* h)
{
    *w = width;
    *h = height;
}

void* GLTestContext::GetProcAddress(const char* name)
{
    void* address = gles != nullptr ? dlsym(gles, name) : nullptr;
    // The swap happens at lookup, so fakeTextureUnits must be above 0 before the renderer fetches
    // its entry points.
    if (address != nullptr && fakeTextureUnits > 0 && std::string(name) == "glGetIntegerv")
    {
        s_getIntegerv = reinterpret_cast<PFNGLGETINTEGERVPROC>(address);
        return reinterpret_cast<void*>(FakeGetIntegerv);
    }
    if (address == nullptr && s_egl.GetProcAddress != nullptr)
    {
        address = reinterpret_cast<void*>(s_egl.GetProcAddress(name));
    }
    return address;
}

void GLTestContext::EnumerateDisplayModes(int, cv_display_mode_sink_t sink, void* user)
{
    for (const cv_display_mode_t& mode : modes)
    {
        sink(user, mode.width, mode.height);
    }
}

// The arguments are ignored; the version comes from contextMajor. Refused calls count too: with
// failInitializations at 2, two calls fail, the third goes ahead, and initializeCalls reads 3.
bool GLTestContext::Initialize(void*, const cv_parameters_t*, int)
{
    ++initializeCalls;
    if (failInitializations > 0)
    {
        --failInitializations;
        return false;
    }
    if (!IsAvailable())
    {
        return false;
    }
    // Going from 64x64 to 128x64 rebuilds the buffers; an unchanged size keeps them with their old
    // contents.
    if (framebuffer == 0 || framebufferWidth != width || framebufferHeight != height)
    {
        DestroyFramebuffer();
        s_gl.GenRenderbuffers(1, &colorBuffer);
        s_gl.BindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
        s_gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        s_gl.GenRenderbuffers(1, &depthBuffer);
        s_gl.BindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        s_gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
        s_gl.GenFramebuffers(1, &framebuffer);
        s_gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        s_gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
        s_gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
        framebufferWidth = width;
        framebufferHeight = height;
    }
    // Needed on reuse too, since earlier drawing may have left another framebuffer bound.
    s_gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return true;
}

void GLTestContext::Shutdown()
{
    // The EGL context and its framebuffer stay for the next test: making them is slow.
}

uint32_t GLTestContext::ReadPixel(int x, int y)
{
    uint8_t rgba[4] = {};
    s_gl.Finish();
    s_gl.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Red goes into the top byte and alpha into the lowest, so opaque red reads 0xFF0000FF.
    return (uint32_t)rgba[0] << 24 | (uint32_t)rgba[1] << 16 | (uint32_t)rgba[2] << 8 | rgba[3];
}
