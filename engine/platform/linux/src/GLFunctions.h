// The few GL entry points the shell itself needs (framebuffers, clear, read-back), looked up at run time.
#pragma once

#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

struct cv_platform_gl_t
{
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers;
    PFNGLGETRENDERBUFFERPARAMETERIVPROC GetRenderbufferParameteriv;
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
    PFNGLGETINTEGERVPROC GetIntegerv;
    PFNGLGETSTRINGPROC GetString;
    PFNGLGETERRORPROC GetError;
    PFNGLVIEWPORTPROC Viewport;
    PFNGLCLEARCOLORPROC ClearColor;
    PFNGLCLEARPROC Clear;
    PFNGLREADPIXELSPROC ReadPixels;
    PFNGLPIXELSTOREIPROC PixelStorei;
    PFNGLFLUSHPROC Flush;
    PFNGLFINISHPROC Finish;
    // Optional: ES 3 invalidation or the ES 2 discard extension; either may be null.
    PFNGLINVALIDATEFRAMEBUFFERPROC InvalidateFramebuffer;
    void(GL_APIENTRYP DiscardFramebufferEXT)(GLenum target, GLsizei count, const GLenum* attachments);
    bool loaded;
};

// The shell's table, filled by ContextImpLinux::Initialize; all null before.
extern cv_platform_gl_t g_platformGL;

#ifndef GL_RGBA8
#define GL_RGBA8 0x8058
#endif
