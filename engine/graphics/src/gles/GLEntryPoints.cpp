// Run-time lookup of the OpenGL ES entry points through the platform context.
#include "cv/GLEntryPoints.h"

#include <cstring>

#include "cv/ContextImplementation.h"

// Fills one global table of OpenGL ES function pointers by asking the platform context for each
// address by name. Loading comes in two stages: a small one for the query functions, with which a
// caller can find out the GL version, and a full one that takes the major version as an argument
// and decides from it whether to look up the ES 3 functions. Both write to the same table, so it
// describes one context at a time and has to be reloaded or cleared when that context goes away.
cv_gl_t g_cvGL;

namespace
{
// Overwrites the slot even when the lookup fails, so a missing function leaves null and not a
// pointer from an earlier load. T is deduced from the slot, which gives the cast the field's own
// function type.
template <typename T> bool Load(ContextImplementation* context, T& slot, const char* name)
{
    slot = reinterpret_cast<T>(context->GetProcAddress(name));
    return slot != nullptr;
}
} // namespace

// Load stands on the left of && so that it runs even after an earlier failure; the other way
// round, the first missing function would stop the rest from being looked up. CV_GL_LOAD(GetError)
// fills g_cvGL.GetError from the name "glGetError". The macro expects locals named ok and context.
#define CV_GL_LOAD(field) ok = Load(context, g_cvGL.field, "gl" #field) && ok

// Needs no version number, unlike the full loader, which fetches these three again.
bool CVI_LoadGLQueryFunctions(ContextImplementation* context)
{
    if (context == nullptr)
    {
        return false;
    }
    bool ok = true;
    CV_GL_LOAD(GetError);
    CV_GL_LOAD(GetIntegerv);
    CV_GL_LOAD(GetString);
    return ok;
}

// Returns false if the context is null or a function from the unconditional list is missing. A
// missing ES 3 function does not count as failure.
bool CVI_LoadGLEntryPoints(ContextImplementation* context, int glMajor)
{
    if (context == nullptr)
    {
        return false;
    }
    bool ok = true;
    CV_GL_LOAD(ActiveTexture);
    CV_GL_LOAD(AttachShader);
    CV_GL_LOAD(BindAttribLocation);
    CV_GL_LOAD(BindBuffer);
    CV_GL_LOAD(BindFramebuffer);
    CV_GL_LOAD(BindRenderbuffer);
    CV_GL_LOAD(BindTexture);
    CV_GL_LOAD(BlendEquationSeparate);
    CV_GL_LOAD(BlendFuncSeparate);
    CV_GL_LOAD(BufferData);
    CV_GL_LOAD(BufferSubData);
    CV_GL_LOAD(CheckFramebufferStatus);
    CV_GL_LOAD(Clear);
    CV_GL_LOAD(ClearColor);
    CV_GL_LOAD(ClearDepthf);
    CV_GL_LOAD(ColorMask);
    CV_GL_LOAD(CompileShader);
    CV_GL_LOAD(CreateProgram);
    CV_GL_LOAD(CreateShader);
    CV_GL_LOAD(CullFace);
    CV_GL_LOAD(DeleteBuffers);
    CV_GL_LOAD(DeleteFramebuffers);
    CV_GL_LOAD(DeleteProgram);
    CV_GL_LOAD(DeleteRenderbuffers);
    CV_GL_LOAD(DeleteShader);
    CV_GL_LOAD(DeleteTextures);
    CV_GL_LOAD(DepthFunc);
    CV_GL_LOAD(DepthMask);
    CV_GL_LOAD(DepthRangef);
    CV_GL_LOAD(DetachShader);
    CV_GL_LOAD(Disable);
    CV_GL_LOAD(DisableVertexAttribArray);
    CV_GL_LOAD(DrawArrays);
    CV_GL_LOAD(DrawElements);
    CV_GL_LOAD(Enable);
    CV_GL_LOAD(EnableVertexAttribArray);
    CV_GL_LOAD(Finish);
    CV_GL_LOAD(Flush);
    CV_GL_LOAD(FramebufferRenderbuffer);
    CV_GL_LOAD(FramebufferTexture2D);
    CV_GL_LOAD(FrontFace);
    CV_GL_LOAD(GenBuffers);
    CV_GL_LOAD(GenFramebuffers);
    CV_GL_LOAD(GenRenderbuffers);
    CV_GL_LOAD(GenTextures);
    CV_GL_LOAD(GenerateMipmap);
    CV_GL_LOAD(GetAttachedShaders);
    CV_GL_LOAD(GetError);
    CV_GL_LOAD(GetFloatv);
    CV_GL_LOAD(GetIntegerv);
    CV_GL_LOAD(GetProgramInfoLog);
    CV_GL_LOAD(GetProgramiv);
    CV_GL_LOAD(GetShaderInfoLog);
    CV_GL_LOAD(GetShaderiv);
    CV_GL_LOAD(GetString);
    CV_GL_LOAD(GetUniformLocation);
    CV_GL_LOAD(LinkProgram);
    CV_GL_LOAD(PixelStorei);
    CV_GL_LOAD(ReadPixels);
    CV_GL_LOAD(RenderbufferStorage);
    CV_GL_LOAD(Scissor);
    CV_GL_LOAD(ShaderSource);
    CV_GL_LOAD(TexImage2D);
    CV_GL_LOAD(TexParameterf);
    CV_GL_LOAD(TexParameteri);
    CV_GL_LOAD(TexSubImage2D);
    CV_GL_LOAD(Uniform1i);
    CV_GL_LOAD(Uniform4fv);
    CV_GL_LOAD(Uniform4iv);
    CV_GL_LOAD(UniformMatrix4fv);
    CV_GL_LOAD(UseProgram);
    CV_GL_LOAD(VertexAttribPointer);
    CV_GL_LOAD(Viewport);
    // Tested only after the whole list has been tried. On failure the ES 3 slots below are left as
    // they were.
    if (!ok)
    {
        return false;
    }
    // OpenGL ES 3 functions stay null on a 2.0 context (or one run as 2.0); users test the capability bits.
    if (glMajor >= 3)
    {
        // The results are ignored on purpose of the contract: a function that is not found leaves
        // its slot null and the load still succeeds.
        Load(context, g_cvGL.BindBufferRange, "glBindBufferRange");
        Load(context, g_cvGL.BindVertexArray, "glBindVertexArray");
        Load(context, g_cvGL.DeleteVertexArrays, "glDeleteVertexArrays");
        Load(context, g_cvGL.DrawBuffers, "glDrawBuffers");
        Load(context, g_cvGL.DrawElementsInstanced, "glDrawElementsInstanced");
        Load(context, g_cvGL.FramebufferTextureLayer, "glFramebufferTextureLayer");
        Load(context, g_cvGL.GenVertexArrays, "glGenVertexArrays");
        Load(context, g_cvGL.GetStringi, "glGetStringi");
        Load(context, g_cvGL.GetUniformBlockIndex, "glGetUniformBlockIndex");
        Load(context, g_cvGL.InvalidateFramebuffer, "glInvalidateFramebuffer");
        Load(context, g_cvGL.MapBufferRange, "glMapBufferRange");
        Load(context, g_cvGL.TexStorage2D, "glTexStorage2D");
        Load(context, g_cvGL.UniformBlockBinding, "glUniformBlockBinding");
        Load(context, g_cvGL.UnmapBuffer, "glUnmapBuffer");
    }
    else
    {
        // The table is global and may still hold ES 3 pointers from an earlier load, so they are
        // reset explicitly.
        g_cvGL.BindBufferRange = nullptr;
        g_cvGL.BindVertexArray = nullptr;
        g_cvGL.DeleteVertexArrays = nullptr;
        g_cvGL.DrawBuffers = nullptr;
        g_cvGL.DrawElementsInstanced = nullptr;
        g_cvGL.FramebufferTextureLayer = nullptr;
        g_cvGL.GenVertexArrays = nullptr;
        g_cvGL.GetStringi = nullptr;
        g_cvGL.GetUniformBlockIndex = nullptr;
        g_cvGL.InvalidateFramebuffer = nullptr;
        g_cvGL.MapBufferRange = nullptr;
        g_cvGL.TexStorage2D = nullptr;
        g_cvGL.UniformBlockBinding = nullptr;
        g_cvGL.UnmapBuffer = nullptr;
    }
    return true;
}

void CVI_ClearGLEntryPoints()
{
    // Afterwards the delete functions read as null, which the buffer and program destructors test
    // before they call GL.
    std::memset(&g_cvGL, 0, sizeof(g_cvGL));
}
