/*
 * Creates the OpenGL ES context, for an SDL window or without any surface through EGL, along with
 * the framebuffer drawn into and the table of GL functions. A context comes first, from
 * CreateWindowContext or CreateHeadlessContext; Initialize then fills g_platformGL, and
 * CreateFramebuffer works through that table. The headless flag splits the path: a headless
 * context draws into renderbuffers made here, a window into the system's framebuffer 0. GL work is
 * gated by g_platformGL.loaded, so without the table it is skipped or reported as failed. On the
 * way down, DeleteFramebuffer needs both the table and the current context, so it goes before
 * Shutdown and DestroyContext.
 */
#include "cv/ContextImpLinux.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>
#include <dlfcn.h>

#include <cstring>

#include "GLFunctions.h"
#include "PlatformInternal.h"
#include "cv/PlatformLinux.h"
#include "cv/RendererImplementation.h"

// Filled by Initialize and zeroed by Shutdown. Its pointers may be null, so check loaded before a
// core function, and the pointer itself before an optional one.
cv_platform_gl_t g_platformGL;

ContextImplementation* CVI_GetContextImplementation()
{
    return CVI_GetContextImpLinux();
}

ContextImpLinux* CVI_GetContextImpLinux()
{
    static ContextImpLinux instance;
    return &instance;
}

ContextImpLinux::~ContextImpLinux()
{
    // The singleton dies at exit; the GL library and contexts are left to the process teardown.
}

// Ignores its arguments and changes no mode.
int ContextImpLinux::SetDisplayMode(int, int, int, bool)
{
    return 0;
}

// Gives the size last recorded by SetRecordedDrawableSize, not a fresh reading of the window.
// Either pointer may be null if that side is not wanted.
void ContextImpLinux::GetDrawableSize(int* width, int* height)
{
    if (width != nullptr)
    {
        *width = drawableWidth;
    }
    if (height != nullptr)
    {
        *height = drawableHeight;
    }
}

void ContextImpLinux::SetRecordedDrawableSize(int width, int height)
{
    drawableWidth = width;
    drawableHeight = height;
}

// Extension entry points carry a vendor suffix; only those are asked of the context's loader, which hands
// out a dispatch stub for any name at all.
static bool HasExtensionSuffix(const char* name)
{
    static const char* const kSuffixes[] = {"EXT",   "OES", "KHR",  "ARB",   "NV",   "AMD", "ANGLE",
                                            "APPLE", "IMG", "QCOM", "INTEL", "MESA", "ARM"};
    size_t length = std::strlen(name);
    for (const char* suffix : kSuffixes)
    {
        size_t n = std::strlen(suffix);
        // The name must be longer than the suffix, so a bare "EXT" does not count.
        // "glDiscardFramebufferEXT" matches, "glViewport" does not.
        if (length > n && std::strcmp(name + length - n, suffix) == 0)
        {
            return true;
        }
    }
    return false;
}

// The opened library is asked first, and the loader of whichever context exists only for suffixed
// names. A core name the library lacks therefore comes back as null, which the check in Initialize
// relies on.
void* ContextImpLinux::GetProcAddress(const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    void* address = library != nullptr ? dlsym(library, name) : nullptr;
    if (address == nullptr && HasExtensionSuffix(name))
    {
        if (eglContext != nullptr)
        {
            address = reinterpret_cast<void*>(eglGetProcAddress(name));
        }
        else if (sdlContext != nullptr)
        {
            address = SDL_GL_GetProcAddress(name);
        }
    }
    if (address == nullptr)
    {
        CVI_PlatformLog(2, "iOS context failed to get function '%s'.", name);
    }
    return address;
}

void ContextImpLinux::EnumerateDisplayModes(int, cv_display_mode_sink_t sink, void* user)
{
    // At least the desktop's mode, so the display options always offer the size the window has.
    CVI_PlatformEnumerateDisplayModes(sink, user);
}

// The cast takes its type from the slot, so name and slot must belong together: the compiler
// cannot notice a mismatch.
template <typename T> static void LoadEntry(ContextImpLinux* context, T& slot, const char* name)
{
    slot = reinterpret_cast<T>(context->GetProcAddress(name));
}

// Like GetProcAddress, but a miss is not logged, since an optional function may well be absent.
// Suffixed names go to EGL's loader whichever kind of context is current.
static void* LookupQuiet(void* library, const char* name)
{
    void* address = library != nullptr ? dlsym(library, name) : nullptr;
    if (address == nullptr && HasExtensionSuffix(name))
    {
        address = reinterpret_cast<void*>(eglGetProcAddress(name));
    }
    return address;
}

// Needs a context first: contextVersion decides below whether glInvalidateFramebuffer is looked
// up, and suffixed names need a loader. Once loaded, further calls return true and leave the table
// as it is until Shutdown.
bool ContextImpLinux::Initialize(void*, const cv_parameters_t*, int)
{
    if (loaded)
    {
        return true;
    }
    library = dlopen("libGLESv2.so.2", RTLD_LAZY);
    if (library == nullptr)
    {
        CVI_PlatformLog(1, "iOS context failed to open the OpenGL ES library.");
        return false;
    }
    // Set before the functions are looked up; if one of them is missing, the Shutdown call below
    // takes it back.
    loaded = true;

    cv_platform_gl_t& gl = g_platformGL;
    LoadEntry(this, gl.GenRenderbuffers, "glGenRenderbuffers");
    LoadEntry(this, gl.BindRenderbuffer, "glBindRenderbuffer");
    LoadEntry(this, gl.RenderbufferStorage, "glRenderbufferStorage");
    LoadEntry(this, gl.DeleteRenderbuffers, "glDeleteRenderbuffers");
    LoadEntry(this, gl.GetRenderbufferParameteriv, "glGetRenderbufferParameteriv");
    LoadEntry(this, gl.GenFramebuffers, "glGenFramebuffers");
    LoadEntry(this, gl.BindFramebuffer, "glBindFramebuffer");
    LoadEntry(this, gl.FramebufferRenderbuffer, "glFramebufferRenderbuffer");
    LoadEntry(this, gl.CheckFramebufferStatus, "glCheckFramebufferStatus");
    LoadEntry(this, gl.DeleteFramebuffers, "glDeleteFramebuffers");
    LoadEntry(this, gl.GetIntegerv, "glGetIntegerv");
    LoadEntry(this, gl.GetString, "glGetString");
    LoadEntry(this, gl.GetError, "glGetError");
    LoadEntry(this, gl.Viewport, "glViewport");
    LoadEntry(this, gl.ClearColor, "glClearColor");
    LoadEntry(this, gl.Clear, "glClear");
    LoadEntry(this, gl.ReadPixels, "glReadPixels");
    LoadEntry(this, gl.PixelStorei, "glPixelStorei");
    LoadEntry(this, gl.Flush, "glFlush");
    LoadEntry(this, gl.Finish, "glFinish");
    // Optional entry points: looked up without complaint, used only when present.
    if (contextVersion >= 3)
    {
        gl.InvalidateFramebuffer =
            reinterpret_cast<PFNGLINVALIDATEFRAMEBUFFERPROC>(LookupQuiet(library, "glInvalidateFramebuffer"));
    }
    gl.DiscardFramebufferEXT =
        reinterpret_cast<decltype(gl.DiscardFramebufferEXT)>(LookupQuiet(library, "glDiscardFramebufferEXT"));

    // One missing core function fails the whole table, so code that has seen loaded may call any
    // of these without a test of its own. The two optional ones are left out on purpose and need
    // their own null check.
    gl.loaded = gl.GenRenderbuffers && gl.BindRenderbuffer && gl.RenderbufferStorage &&
                gl.DeleteRenderbuffers && gl.GetRenderbufferParameteriv && gl.GenFramebuffers &&
                gl.BindFramebuffer && gl.FramebufferRenderbuffer && gl.CheckFramebufferStatus &&
                gl.DeleteFramebuffers && gl.GetIntegerv && gl.GetString && gl.GetError && gl.Viewport &&
                gl.ClearColor && gl.Clear && gl.ReadPixels && gl.PixelStorei && gl.Flush && gl.Finish;
    if (!gl.loaded)
    {
        CVI_PlatformLog(1, "Linux context is missing core OpenGL ES functions.");
        Shutdown();
        return false;
    }
    return true;
}

// The first argument is ignored; only the size is asked of the platform.
bool ContextImpLinux::IsDisplayModeSupported(int, int width, int height)
{
    return CVI_PlatformIsDisplayModeSupported(width, height);
}

// The interval goes to the platform's frame timing; no swap interval is set on the GL context
// itself.
void ContextImpLinux::SetSwapInterval(int interval)
{
    CVI_PlatformSetFrameInterval(interval);
}

// The table is cleared before the library closes, so no pointer into unloaded code is left in it.
// The context is not touched; DestroyContext ends that.
void ContextImpLinux::Shutdown()
{
    loaded = false;
    std::memset(&g_platformGL, 0, sizeof(g_platformGL));
    if (library != nullptr)
    {
        dlclose(library);
        library = nullptr;
    }
}

// Makes a context with no window or surface and leaves it current. The members are set only on
// success; a failure after eglInitialize terminates the display again.
bool ContextImpLinux::CreateEGLContext()
{
    // An extension function, so it has to be fetched at run time and can be absent.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
    {
        CVI_PlatformLog(1, "EGL has no platform displays (eglGetPlatformDisplayEXT).");
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    {
        CVI_PlatformLog(1, "EGL surfaceless display could not be initialised (0x%x).", eglGetError());
        return false;
    }
    // eglCreateContext makes a context for the API bound at that moment, so this has to come
    // before the loop.
    if (!eglBindAPI(EGL_OPENGL_ES_API))
    {
        eglTerminate(display);
        return false;
    }
    // Tries version 3, then 2. A context that can be created but not made current is destroyed
    // before the next attempt.
    for (int version = 3; version >= 2; --version)
    {
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                           version == 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // The surfaceless platform may list no configs at all: draw into our own framebuffer without one.
        if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
        {
            config = EGL_NO_CONFIG_KHR;
        }
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, version, EGL_NONE};
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        if (context == EGL_NO_CONTEXT)
        {
            continue;
        }
        // No surface is given for drawing or reading, so there is no usable framebuffer 0:
        // CreateDefaultFramebuffer has to supply one.
        if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        {
            eglDestroyContext(display, context);
            continue;
        }
        eglDisplay = display;
        eglContext = context;
        contextVersion = version;
        return true;
    }
    eglTerminate(display);
    CVI_PlatformLog(1, "EGL could create no OpenGL ES 3 or 2 context.");
    return false;
}

// The flag is set before the attempt and stays set if it fails; HasContext tells whether there is
// a context.
bool ContextImpLinux::CreateHeadlessContext()
{
    DestroyContext();
    headless = true;
    return CreateEGLContext();
}

// Any earlier context, of either kind, is gone after this call, even if it fails. The window is
// only borrowed: DestroyContext forgets it without destroying it, so it must outlive the context.
bool ContextImpLinux::CreateWindowContext(SDL_Window* sdlWindow)
{
    DestroyContext();
    headless = false;
    if (sdlWindow == nullptr)
    {
        return false;
    }
    for (int version = 3; version >= 2; --version)
    {
        // SDL reads these attributes when it creates the context, so they are set anew for each
        // version tried.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, version);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
        if (context == nullptr)
        {
            continue;
        }
        if (SDL_GL_MakeCurrent(sdlWindow, context) != 0)
        {
            SDL_GL_DeleteContext(context);
            continue;
        }
        window = sdlWindow;
        sdlContext = context;
        contextVersion = version;
        return true;
    }
    CVI_PlatformLog(1, "SDL could create no OpenGL ES 3 or 2 context: %s", SDL_GetError());
    return false;
}

// Ends whichever context exists; with none it just clears the fields.
void ContextImpLinux::DestroyContext()
{
    if (eglContext != nullptr)
    {
        // Released first, because EGL puts off destroying a context for as long as it is current.
        eglMakeCurrent(static_cast<EGLDisplay>(eglDisplay), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(static_cast<EGLDisplay>(eglDisplay), static_cast<EGLContext>(eglContext));
        // The display stays initialised for the process: terminating it unloads the driver, which keeps
        // blocks of its own, and a later context would load it all again.
        eglContext = nullptr;
        eglDisplay = nullptr;
    }
    if (sdlContext != nullptr)
    {
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdlContext));
        sdlContext = nullptr;
    }
    window = nullptr;
    // The GL objects go with their context, so the names are only forgotten. Kept, they could
    // match unrelated objects in the next context, and DeleteFramebuffer would delete those.
    contextVersion = 0;
    colorRenderbuffer = 0;
    depthRenderbuffer = 0;
    framebuffer = 0;
}

bool ContextImpLinux::HasContext() const
{
    return eglContext != nullptr || sdlContext != nullptr;
}

// Returns false when there is no context. EGL reports success as EGL_TRUE and SDL as 0, hence the
// two comparisons.
bool ContextImpLinux::MakeCurrent()
{
    if (eglContext != nullptr)
    {
        return eglMakeCurrent(static_cast<EGLDisplay>(eglDisplay), EGL_NO_SURFACE, EGL_NO_SURFACE,
                              static_cast<EGLContext>(eglContext)) == EGL_TRUE;
    }
    if (sdlContext != nullptr)
    {
        return SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(sdlContext)) == 0;
    }
    return false;
}

// Leaves the new renderbuffer bound. It has no storage until AttachColorStorage gives it some.
void ContextImpLinux::CreateColorRenderbuffer()
{
    if (!g_platformGL.loaded || !headless)
    {
        return;
    }
    GLuint name = 0;
    g_platformGL.GenRenderbuffers(1, &name);
    colorRenderbuffer = name;
    g_platformGL.BindRenderbuffer(GL_RENDERBUFFER, name);
}

bool ContextImpLinux::AttachColorStorage(int width, int height)
{
    if (!g_platformGL.loaded || !headless || colorRenderbuffer == 0 || width <= 0 || height <= 0)
    {
        return false;
    }
    g_platformGL.BindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer);
    g_platformGL.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    // RenderbufferStorage returns nothing, so a refused size or a lack of memory shows only in the
    // GL error.
    return g_platformGL.GetError() == GL_NO_ERROR;
}

// Takes the size read back from the colour buffer: OpenGL ES 2 needs attachments of equal size for
// a complete framebuffer. Unbinds at the end, so the colour buffer has to be bound again by
// whoever needs it.
void ContextImpLinux::CreateDepthRenderbuffer(int width, int height)
{
    if (!g_platformGL.loaded || !headless)
    {
        return;
    }
    GLuint name = 0;
    g_platformGL.GenRenderbuffers(1, &name);
    depthRenderbuffer = name;
    g_platformGL.BindRenderbuffer(GL_RENDERBUFFER, name);
    g_platformGL.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    g_platformGL.BindRenderbuffer(GL_RENDERBUFFER, 0);
}

// The headless branch measures whatever renderbuffer is bound, so it must run after
// AttachColorStorage and before CreateDepthRenderbuffer binds another. It ends with none bound.
// With neither a loaded headless context nor a window, both sizes are 0.
void ContextImpLinux::ReadRenderbufferSize(int* width, int* height)
{
    GLint w = 0;
    GLint h = 0;
    if (g_platformGL.loaded && headless)
    {
        g_platformGL.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
        g_platformGL.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
        g_platformGL.BindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    else if (window != nullptr)
    {
        // A window's drawable is the system's framebuffer 0.
        SDL_GL_GetDrawableSize(window, &w, &h);
    }
    *width = w;
    *height = h;
}

// Leaves the framebuffer to draw into bound. For a window that is framebuffer 0, and the result
// only says whether there is a window.
bool ContextImpLinux::CreateDefaultFramebuffer()
{
    if (!g_platformGL.loaded)
    {
        return false;
    }
    if (!headless)
    {
        framebuffer = 0;
        g_platformGL.BindFramebuffer(GL_FRAMEBUFFER, 0);
        return window != nullptr;
    }
    GLuint name = 0;
    g_platformGL.GenFramebuffers(1, &name);
    framebuffer = name;
    g_platformGL.BindFramebuffer(GL_FRAMEBUFFER, name);
    g_platformGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                         colorRenderbuffer);
    g_platformGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                         depthRenderbuffer);
    if (g_platformGL.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        // ReadRenderbufferSize and CreateDepthRenderbuffer left no renderbuffer bound, so the
        // colour buffer is bound again here.
        g_platformGL.BindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer);
        return true;
    }
    CVI_PlatformLog(2, "iOS context failed to create the default framebuffer.");
    // The incomplete framebuffer keeps its name in the field, so DeleteFramebuffer can still free
    // it.
    g_platformGL.BindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
}

// Without the table nothing can be deleted, so the names are only dropped. Zero means not created,
// which makes a second call harmless and leaves a window's framebuffer 0 alone.
void ContextImpLinux::DeleteFramebuffer()
{
    if (!g_platformGL.loaded)
    {
        framebuffer = depthRenderbuffer = colorRenderbuffer = 0;
        return;
    }
    if (framebuffer != 0)
    {
        GLuint name = framebuffer;
        g_platformGL.DeleteFramebuffers(1, &name);
        framebuffer = 0;
    }
    if (depthRenderbuffer != 0)
    {
        GLuint name = depthRenderbuffer;
        g_platformGL.DeleteRenderbuffers(1, &name);
        depthRenderbuffer = 0;
    }
    if (colorRenderbuffer != 0)
    {
        GLuint name = colorRenderbuffer;
        g_platformGL.DeleteRenderbuffers(1, &name);
        colorRenderbuffer = 0;
    }
}

// The order matters: the colour storage is made first, its real size is read back, and depth
// buffer, recorded size and viewport all follow that size. For a window the arguments are ignored
// and the drawable's own size counts. Headless, new names overwrite the old fields, so a resize
// calls DeleteFramebuffer first.
bool ContextImpLinux::CreateFramebuffer(int width, int height)
{
    int backingWidth = 0;
    int backingHeight = 0;
    CreateColorRenderbuffer();
    if (headless && !AttachColorStorage(width, height))
    {
        CVI_PlatformLog(2, "iOS context failed to create the default framebuffer.");
        return false;
    }
    ReadRenderbufferSize(&backingWidth, &backingHeight);
    CreateDepthRenderbuffer(backingWidth, backingHeight);
    bool ok = CreateDefaultFramebuffer();
    SetRecordedDrawableSize(backingWidth, backingHeight);
    if (ok)
    {
        g_platformGL.Viewport(0, 0, backingWidth, backingHeight);
    }
    return ok;
}

// Tells the driver that the contents are no longer needed, which can spare it storing them. Bit 1
// is colour, 2 depth and 4 stencil: a mask of 6 lists depth and stencil, so count is 2. It acts on
// the bound framebuffer, which must be the one in the field for the names to fit. Without either
// optional function it does nothing.
void ContextImpLinux::DiscardAttachments(uint32_t mask)
{
    if (!g_platformGL.loaded)
    {
        return;
    }
    // The system framebuffer names its attachments differently from ours.
    const bool system = framebuffer == 0;
    GLenum attachments[3];
    GLsizei count = 0;
    if (mask & 1)
    {
        attachments[count++] = system ? GL_COLOR : GL_COLOR_ATTACHMENT0;
    }
    if (mask & 2)
    {
        attachments[count++] = system ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
    }
    if (mask & 4)
    {
        attachments[count++] = system ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
    }
    if (count == 0)
    {
        return;
    }
    if (g_platformGL.InvalidateFramebuffer != nullptr)
    {
        g_platformGL.InvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
    }
    else if (g_platformGL.DiscardFramebufferEXT != nullptr)
    {
        g_platformGL.DiscardFramebufferEXT(GL_FRAMEBUFFER, count, attachments);
    }
}

// Only a window has buffers to swap. Headless, the flush sends the queued commands on their way
// but does not wait for them to finish.
void ContextImpLinux::Present()
{
    if (window != nullptr && sdlContext != nullptr)
    {
        SDL_GL_SwapWindow(window);
    }
    else if (g_platformGL.loaded)
    {
        g_platformGL.Flush();
    }
}

// The buffer must hold width * height * 4 bytes, so 3 by 2 pixels take 24. Rows come bottom first,
// as OpenGL counts them, with no padding between them. Reads from the framebuffer bound at the
// time.
bool ContextImpLinux::ReadPixels(int x, int y, int width, int height, uint8_t* out)
{
    if (!g_platformGL.loaded || out == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0)
    {
        return false;
    }
    // A thin-drawn frame holds no picture (see CVI_SetThinDrawing): a blank read would pass for a real one.
    if (CVI_IsThinDrawing())
    {
        CVI_PlatformLog(2, "Pixels cannot be read back while thin drawing is on.");
        return false;
    }
    g_platformGL.PixelStorei(GL_PACK_ALIGNMENT, 1);
    g_platformGL.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    return g_platformGL.GetError() == GL_NO_ERROR;
}

// Sets the colour and also clears at once, depth included. As with any glClear, an active scissor
// box or write mask limits what is cleared.
void ContextImpLinux::ClearColor(float r, float g, float b, float a)
{
    if (!g_platformGL.loaded)
    {
        return;
    }
    g_platformGL.ClearColor(r, g, b, a);
    g_platformGL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
