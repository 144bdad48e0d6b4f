/*
 * Swaps counting wrappers into the renderer's GL entry-point table, where they add to a total and
 * pass their arguments on to the saved originals. The texture-parameter, uniform and draw wrappers
 * also update tallies on the installed counter object. The total, the saved table and the pointer
 * to that object are shared by the whole file, so one counter can be installed at a time. Install
 * must not be called twice without a Restore between, or the wrappers would be saved as the
 * originals and call themselves. Restore must run before the counter object dies.
 */
#include "GLCallCounter.h"

namespace
{
// The wrappers forward through this copy, not through g_cvGL, whose slots lead back to them while
// installed.
cv_gl_t s_saved;
// Lives outside the counter object, so another counter's Reset clears it too.
int s_calls = 0;
// Valid between Install and Restore; the wrappers with a tally of their own dereference it without
// a test.
cvtest::GLCallCounter* s_counter = nullptr;

void Enable(GLenum cap)
{
    ++s_calls;
    s_saved.Enable(cap);
}
void Disable(GLenum cap)
{
    ++s_calls;
    s_saved.Disable(cap);
}
void BlendFuncSeparate(GLenum a, GLenum b, GLenum c, GLenum d)
{
    ++s_calls;
    s_saved.BlendFuncSeparate(a, b, c, d);
}
void BlendEquationSeparate(GLenum a, GLenum b)
{
    ++s_calls;
    s_saved.BlendEquationSeparate(a, b);
}
void UseProgram(GLuint program)
{
    ++s_calls;
    s_saved.UseProgram(program);
}
void BindTexture(GLenum target, GLuint texture)
{
    ++s_calls;
    s_saved.BindTexture(target, texture);
}
void ActiveTexture(GLenum unit)
{
    ++s_calls;
    s_saved.ActiveTexture(unit);
}
void BindFramebuffer(GLenum target, GLuint framebuffer)
{
    ++s_calls;
    s_saved.BindFramebuffer(target, framebuffer);
}
void Viewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    ++s_calls;
    s_saved.Viewport(x, y, w, h);
}
void DepthRangef(GLfloat n, GLfloat f)
{
    ++s_calls;
    s_saved.DepthRangef(n, f);
}
void ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a)
{
    ++s_calls;
    s_saved.ColorMask(r, g, b, a);
}
void CullFace(GLenum face)
{
    ++s_calls;
    s_saved.CullFace(face);
}
void DepthFunc(GLenum function)
{
    ++s_calls;
    s_saved.DepthFunc(function);
}
void DepthMask(GLboolean on)
{
    ++s_calls;
    s_saved.DepthMask(on);
}
void TexParameteri(GLenum target, GLenum name, GLint value)
{
    ++s_calls;
    ++s_counter->texParameterCalls;
    s_saved.TexParameteri(target, name, value);
}
void TexParameterf(GLenum target, GLenum name, GLfloat value)
{
    ++s_calls;
    ++s_counter->texParameterCalls;
    s_saved.TexParameterf(target, name, value);
}
void Scissor(GLint x, GLint y, GLsizei w, GLsizei h)
{
    ++s_calls;
    s_saved.Scissor(x, y, w, h);
}
void FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)
{
    ++s_calls;
    s_saved.FramebufferTexture2D(target, attachment, textarget, texture, level);
}
void BindBuffer(GLenum target, GLuint buffer)
{
    ++s_calls;
    s_saved.BindBuffer(target, buffer);
}
void BindVertexArray(GLuint array)
{
    ++s_calls;
    s_saved.BindVertexArray(array);
}
void UniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
{
    ++s_calls;
    // Counts calls, not matrices: one upload with count 4 adds 1 here and 1 to the total.
    ++s_counter->uniformCalls;
    s_saved.UniformMatrix4fv(location, count, transpose, value);
}
void Uniform4fv(GLint location, GLsizei count, const GLfloat* value)
{
    ++s_calls;
    ++s_counter->uniformCalls;
    s_saved.Uniform4fv(location, count, value);
}
void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    ++s_calls;
    ++s_counter->drawCount;
    // Keeps the latest draw's count alone; a second draw overwrites it, while drawCount goes on
    // adding.
    s_counter->lastDrawIndices = count;
    s_saved.DrawElements(mode, count, type, indices);
}
} // namespace

namespace cvtest
{
void GLCallCounter::Install()
{
    // The copy has to be taken before the first slot is overwritten below.
    s_saved = g_cvGL;
    s_counter = this;
    g_cvGL.Enable = ::Enable;
    g_cvGL.Disable = ::Disable;
    g_cvGL.BlendFuncSeparate = ::BlendFuncSeparate;
    g_cvGL.BlendEquationSeparate = ::BlendEquationSeparate;
    g_cvGL.UseProgram = ::UseProgram;
    g_cvGL.BindTexture = ::BindTexture;
    g_cvGL.ActiveTexture = ::ActiveTexture;
    g_cvGL.BindFramebuffer = ::BindFramebuffer;
    g_cvGL.Viewport = ::Viewport;
    g_cvGL.DepthRangef = ::DepthRangef;
    g_cvGL.ColorMask = ::ColorMask;
    g_cvGL.CullFace = ::CullFace;
    g_cvGL.DepthFunc = ::DepthFunc;
    g_cvGL.DepthMask = ::DepthMask;
    g_cvGL.TexParameteri = ::TexParameteri;
    g_cvGL.TexParameterf = ::TexParameterf;
    g_cvGL.Scissor = ::Scissor;
    g_cvGL.FramebufferTexture2D = ::FramebufferTexture2D;
    g_cvGL.BindBuffer = ::BindBuffer;
    // Vertex array objects are not core in OpenGL ES 2, so this slot may be null. A wrapper there
    // would make the entry look present and then call through null.
    if (g_cvGL.BindVertexArray != nullptr)
    {
        g_cvGL.BindVertexArray = ::BindVertexArray;
    }
    g_cvGL.DrawElements = ::DrawElements;
    g_cvGL.UniformMatrix4fv = ::UniformMatrix4fv;
    g_cvGL.Uniform4fv = ::Uniform4fv;
    installed = true;
    Reset();
}

void GLCallCounter::Restore()
{
    // Makes a second Restore, or one without Install, do nothing; otherwise the null slots of an
    // unfilled s_saved would be copied into the table.
    if (!installed)
    {
        return;
    }
    // Only the wrapped slots: the rest of the table may have changed since.
    g_cvGL.Enable = s_saved.Enable;
    g_cvGL.Disable = s_saved.Disable;
    g_cvGL.BlendFuncSeparate = s_saved.BlendFuncSeparate;
    g_cvGL.BlendEquationSeparate = s_saved.BlendEquationSeparate;
    g_cvGL.UseProgram = s_saved.UseProgram;
    g_cvGL.BindTexture = s_saved.BindTexture;
    g_cvGL.ActiveTexture = s_saved.ActiveTexture;
    g_cvGL.BindFramebuffer = s_saved.BindFramebuffer;
    g_cvGL.Viewport = s_saved.Viewport;
    g_cvGL.DepthRangef = s_saved.DepthRangef;
    g_cvGL.ColorMask = s_saved.ColorMask;
    g_cvGL.CullFace = s_saved.CullFace;
    g_cvGL.DepthFunc = s_saved.DepthFunc;
    g_cvGL.DepthMask = s_saved.DepthMask;
    g_cvGL.TexParameteri = s_saved.TexParameteri;
    g_cvGL.TexParameterf = s_saved.TexParameterf;
    g_cvGL.Scissor = s_saved.Scissor;
    g_cvGL.FramebufferTexture2D = s_saved.FramebufferTexture2D;
    g_cvGL.BindBuffer = s_saved.BindBuffer;
    // Needs no null test: a slot that was null at Install was saved as null and goes back as null.
    g_cvGL.BindVertexArray = s_saved.BindVertexArray;
    g_cvGL.DrawElements = s_saved.DrawElements;
    g_cvGL.UniformMatrix4fv = s_saved.UniformMatrix4fv;
    g_cvGL.Uniform4fv = s_saved.Uniform4fv;
    installed = false;
    s_counter = nullptr;
}

int GLCallCounter::Calls() const
{
    return s_calls;
}

// Leaves the wrappers in place, so a test can measure several stretches of drawing under one
// Install.
void GLCallCounter::Reset()
{
    s_calls = 0;
    drawCount = 0;
    lastDrawIndices = 0;
    texParameterCalls = 0;
    uniformCalls = 0;
}
} // namespace cvtest
