// The renderer's stacks: world, view and projection transforms, render-target sets, scissor rectangles and
// shaders, with the clears, the viewport size and the camera position.
#include "cv/HighLevelRenderer.h"

#include <cmath>
#include <cstring>

#include "cv/Bitmap.h"
#include "cv/Core.h"
#include "cv/Display.h"
#include "cv/GLEntryPoints.h"
#include "cv/Shader.h"

// Keeps the stacks that decide how later draws are placed, clipped and shaded, split between
// g_cvRenderState (transforms and targets) and this front-end state (scissors, shaders and the
// cached camera position). Pushes and pops move a top index and, where something derived depends
// on it, clear a valid, clean or applied flag so that the value is rebuilt later. Transform
// changes flush the held batch first, as its draws belong to the old matrices. A render-target
// push also pushes a projection and a world matrix, and the matching pop takes both off again.
// CVI_ResetRenderStacks sets the base entries that the pops rely on.
cv_front_end_state_t g_cvFrontEnd;

namespace
{
cv_render_state_t& S()
{
    return g_cvRenderState;
}

// The clears call GL directly, so they need both a renderer object and its ready flag; without
// either they return silently.
bool RendererUp()
{
    return CVI_GetRenderer() != nullptr && CVI_IsRendererReady();
}

// The flush comes before the apply, so that held draws go out before a clear and the clear then
// runs with the current targets and scissor.
void FlushAndApply()
{
    CVI_FlushBatchIfHolding();
    if (!S().applied)
    {
        CVI_ApplyPendingRenderState();
    }
}

// Does not flush by itself: callers do that before or around the call. A full stack keeps its top
// entry and only warns.
void PushProjection(const Matrix4& matrix)
{
    cv_render_state_t& s = S();
    // The top is an index, not a count, so the last slot is kCVStackSize - 1 and a push is refused
    // once the top has reached it.
    if (s.projectionTop >= kCVStackSize - 1)
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "HighLevelRenderer::PushProjectionTransform(): Attempting to push to full stack.");
        return;
    }
    s.projection[++s.projectionTop] = matrix;
}

// Unlike PushWorldTransform, this ignores the matrix below, so drawing into a new target does not
// inherit the caller's world transform.
void PushWorldIdentity()
{
    cv_render_state_t& s = S();
    if (s.worldTop >= kCVStackSize - 1)
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "HighLevelRenderer::PushWorldTransform(): Attempting to push to full stack.");
        return;
    }
    s.world[++s.worldTop] = Matrix4();
    s.worldViewValid = 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Transforms.

void HighLevelRenderer::PushWorldTransform(const Matrix4* matrix)
{
    CVI_FlushBatchIfHolding();
    cv_render_state_t& s = S();
    if (s.worldTop >= kCVStackSize - 1)
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "HighLevelRenderer::PushWorldTransform(): Attempting to push to full stack.");
        return;
    }
    Matrix4 next;
    if (matrix != nullptr)
    {
        // Computed before the top index moves, because the parent is read from the current top.
        next = s.worldTop >= 0 ? s.world[s.worldTop] * *matrix : *matrix;
    }
    s.world[++s.worldTop] = next;
    // The combined world-view matrix is derived from this top entry and has to be rebuilt after
    // each change.
    s.worldViewValid = 0;
}

void HighLevelRenderer::PopWorldTransform()
{
    CVI_FlushBatchIfHolding();
    cv_render_state_t& s = S();
    // Slot 0 is the base entry written by CVI_ResetRenderStacks and is not popped: from top 1 a
    // pop leaves 0, and a further pop only warns.
    if (s.worldTop <= 0)
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "HighLevelRenderer::PopWorldTransform(): Attempting to pop from empty stack.");
        return;
    }
    --s.worldTop;
    s.worldViewValid = 0;
}

Matrix4 CV_Graphics_PeekWorldTransform()
{
    const cv_render_state_t& s = S();
    return s.worldTop >= 0 ? s.world[s.worldTop] : Matrix4();
}

// View matrices replace the one below instead of being multiplied with it, so the caller passes
// the complete view. Null pushes a plain Matrix4.
void HighLevelRenderer::PushViewTransform(const Matrix4* matrix)
{
    CVI_FlushBatchIfHolding();
    cv_render_state_t& s = S();
    if (s.viewTop >= kCVStackSize - 1)
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "HighLevelRenderer::PushViewTransform(): Attempting to push to full stack.");
        return;
    }
    s.view[++s.viewTop] = matrix != nullptr ? *matrix : Matrix4();
    s.worldViewValid = 0;
    // The camera position is taken from the inverse of the top view, so
    // CV_Graphics_GetViewPosition must compute it again.
    g_cvFrontEnd.viewPositionValid = 0;
}

void HighLevelRenderer::PopViewTransform()
{
    CVI_FlushBatchIfHolding();
    cv_render_state_t& s = S();
    if (s.viewTop <= 0)
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "HighLevelRenderer::PopViewTransform(): Attempting to pop from empty stack.");
        return;
    }
    --s.viewTop;
    s.worldViewValid = 0;
    g_cvFrontEnd.viewPositionValid = 0;
}

Matrix4 CV_Graphics_PeekViewTransform()
{
    const cv_render_state_t& s = S();
    return s.viewTop >= 0 ? s.view[s.viewTop] : Matrix4();
}

// Null takes the default projection as it is now; the stack stores that value, so a later change
// of the default does not reach entries below the top.
void HighLevelRenderer::PushProjectionTransform(const Matrix4* matrix)
{
    CVI_FlushBatchIfHolding();
    PushProjection(matrix != nullptr ? *matrix : CVI_GetDefaultProjection());
}

void HighLevelRenderer::PopProjectionTransform()
{
    CVI_FlushBatchIfHolding();
    cv_render_state_t& s = S();
    // This stack has no base entry, so the last matrix may be popped too. The top is then -1 and
    // the peek falls back to the default projection.
    if (s.projectionTop < 0)
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "HighLevelRenderer::PopProjectionTransform(): Attempting to pop from empty stack.");
        return;
    }
    --s.projectionTop;
}

Matrix4 CV_Graphics_PeekProjectionTransform()
{
    const cv_render_state_t& s = S();
    return s.projectionTop >= 0 ? s.projection[s.projectionTop] : CVI_GetDefaultProjection();
}

void CV_Graphics_SetProjectionDepthRange(float nearValue, float distance, float farValue)
{
    CVI_FlushBatchIfHolding();
    // The negated comparison also refuses equal bounds. A refused range leaves the old values in
    // place, though the batch has already been flushed.
    if (!std::isfinite(nearValue) || !std::isfinite(farValue) || !(nearValue < farValue))
    {
        return;
    }
    cv_render_state_t& s = S();
    s.projectionNear = nearValue;
    s.projectionDistance = distance;
    s.projectionFar = farValue;
    // Must be cleared before CVI_GetDefaultProjection is asked below, so that the new range is
    // taken up.
    s.defaultProjectionValid = 0;
    // The top entry is overwritten even if it was a custom matrix; entries further down keep
    // theirs. With an empty stack there is nothing to rewrite, as the peek asks for the default
    // anyway.
    if (s.projectionTop >= 0)
    {
        s.projection[s.projectionTop] = CVI_GetDefaultProjection();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Render targets.

void CV_Graphics_PushRenderTargets(const cv_render_target_t* targets)
{
    cv_render_state_t& s = S();
    cv_render_target_t set = {};
    if (targets != nullptr)
    {
        set = *targets;
    }
    if (s.targetTop >= kCVStackSize - 1)
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "HighLevelRenderer::PushRenderTargets(): Attempting to push to full stack.");
    }
    else
    {
        // The outgoing set is handed over beside the new one; an all-null set stands in when the
        // stack is empty.
        cv_render_target_t top = {};
        if (s.targetTop >= 0)
        {
            top = s.targets[s.targetTop];
        }
        CVI_SetPendingRenderTargets(&set, &top);
        s.targets[++s.targetTop] = set;
        // Marked stale before the default is pushed below, so that the projection is made for the
        // new target rather than the old one.
        s.defaultProjectionValid = 0;
    }
    CVI_FlushBatchIfHolding();
    // These two pushes are undone by PopRenderTargets, so a caller must not pop them itself.
    PushProjection(CVI_GetDefaultProjection());
    PushWorldIdentity();
}

void CV_Graphics_PushRenderTarget(cv_bitmap_t* color)
{
    cv_render_target_t set = {};
    set.color[0] = color;
    CV_Graphics_PushRenderTargets(&set);
}

void CV_Graphics_PushRenderTargetEx(cv_bitmap_t* color, cv_bitmap_t* depth)
{
    cv_render_target_t set = {};
    set.color[0] = color;
    set.depth = depth;
    CV_Graphics_PushRenderTargets(&set);
}

void HighLevelRenderer::PopRenderTargets()
{
    cv_render_state_t& s = S();
    if (s.targetTop <= 0)
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "HighLevelRenderer::PopRenderTargets(): Attempting to pop from empty stack.");
    }
    else
    {
        // Copied before the index moves, since the call below takes both the set that becomes
        // current and the one that is leaving.
        cv_render_target_t popped = s.targets[s.targetTop];
        --s.targetTop;
        CVI_SetPendingRenderTargets(&s.targets[s.targetTop], &popped);
        s.defaultProjectionValid = 0;
    }
    CVI_FlushBatchIfHolding();
    // Takes off the world and projection that the push added. Transforms the caller pushed in
    // between must be popped first, or these calls remove those instead.
    HighLevelRenderer::PopWorldTransform();
    HighLevelRenderer::PopProjectionTransform();
}

cv_bitmap_t* CV_Graphics_PeekRenderTarget()
{
    const cv_render_state_t& s = S();
    // Reports only the first colour target, so the result is null for a depth-only set as well as
    // for the base entry.
    return s.targetTop >= 0 ? s.targets[s.targetTop].color[0] : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Scissor rectangles.

void CV_Graphics_PushScissorRectangle(int32_t x, int32_t y, int32_t width, int32_t height)
{
    cv_front_end_state_t& f = g_cvFrontEnd;
    if (f.scissorTop >= kCVStackSize - 1)
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "HighLevelRenderer::PushScissorRectangle(): Attempting to push to full stack.");
        return;
    }
    // Widened so that huge rectangles cannot overflow.
    int64_t w = (int64_t)width + (x < 0 ? x : 0);
    // A negative origin is clamped to 0 and its overhang taken off the size: y -10 with height 50
    // gives h 40, top 0 and bottom 40. Overhang greater than the size ends as an empty box.
    int64_t h = (int64_t)height + (y < 0 ? y : 0);
    int64_t left = x > 0 ? x : 0;
    int64_t top = y > 0 ? y : 0;
    int64_t right = left + (w > 0 ? w : 0);
    int64_t bottom = top + (h > 0 ? h : 0);
    right = right > INT32_MAX ? INT32_MAX : right;
    bottom = bottom > INT32_MAX ? INT32_MAX : bottom;
    int32_t box[4] = {(int32_t)left, (int32_t)top, (int32_t)right, (int32_t)bottom};
    if (f.scissorTop >= 0)
    {
        const int32_t* old = f.scissors[f.scissorTop];
        // The comparisons are strict, so boxes that merely share an edge count as disjoint. For
        // example 0..100 and 50..200 overlap as 50..100, while 0..100 and 100..200 give the
        // all-zero box.
        if (box[1] < old[3] && old[1] < box[3] && old[0] < box[2] && box[0] < old[2])
        {
            box[0] = box[0] > old[0] ? box[0] : old[0];
            box[1] = box[1] > old[1] ? box[1] : old[1];
            box[2] = box[2] < old[2] ? box[2] : old[2];
            box[3] = box[3] < old[3] ? box[3] : old[3];
        }
        else
        {
            box[0] = box[1] = box[2] = box[3] = 0;
        }
    }
    ++f.scissorTop;
    memcpy(f.scissors[f.scissorTop], box, sizeof(box));
    memcpy(S().scissor, box, sizeof(box));
    S().scissorClean = 0;
    S().applied = 0;
}

void HighLevelRenderer::PopScissorRectangle()
{
    cv_front_end_state_t& f = g_cvFrontEnd;
    if (f.scissorTop < 0)
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "HighLevelRenderer::PopScissorRectangle(): Attempting to pop from empty stack.");
        return;
    }
    --f.scissorTop;
    if (f.scissorTop >= 0)
    {
        memcpy(S().scissor, f.scissors[f.scissorTop], sizeof(S().scissor));
    }
    else
    {
        // Pushed and set boxes have left clamped to at least 0, so -1 here cannot be mistaken for
        // one of them.
        S().scissor[0] = -1;
        S().scissor[1] = S().scissor[2] = S().scissor[3] = 0;
    }
    S().scissorClean = 0;
    S().applied = 0;
}

// Replaces the current box without touching the stack: there is no overlap with the pushed one,
// and the next push or pop overwrites it.
void CV_Graphics_SetScissorRectangle(int32_t x, int32_t y, int32_t width, int32_t height)
{
    int64_t left = x > 0 ? x : 0;
    int64_t top = y > 0 ? y : 0;
    int64_t right = (int64_t)x + width;
    int64_t bottom = (int64_t)y + height;
    // A right edge left of the clamped origin collapses to it, so the box becomes empty rather
    // than inverted: x -30 with width 20 gives 0..0.
    right = right < left ? left : (right > INT32_MAX ? INT32_MAX : right);
    bottom = bottom < top ? top : (bottom > INT32_MAX ? INT32_MAX : bottom);
    int32_t* s = S().scissor;
    s[0] = (int32_t)left;
    s[1] = (int32_t)top;
    s[2] = (int32_t)right;
    s[3] = (int32_t)bottom;
    S().scissorClean = 0;
    S().applied = 0;
}

// ---------------------------------------------------------------------------------------------------------
// Shaders.

namespace
{
// Null selects the default program. Flags are cleared only on a real change, so setting the same
// shader again costs no new apply.
void MakeCurrent(cv_shader_t* shader)
{
    cv_render_state_t& s = S();
    if (shader == nullptr)
    {
        shader = s.defaultProgram;
    }
    if (s.shader != shader)
    {
        s.shader = shader;
        s.shaderClean = 0;
        s.applied = 0;
    }
}
} // namespace

void HighLevelRenderer::PushShader(cv_shader_t* shader)
{
    cv_front_end_state_t& f = g_cvFrontEnd;
    if (f.shaderTop >= kCVStackSize - 1)
    {
        CV_Core_Report(CV_LOG_WARNING, "HighLevelRenderer::PushShader(): Attempting to push to full stack.");
        return;
    }
    MakeCurrent(shader);
    // The pointer is stored as given, null included, so returning to this entry later picks
    // whatever default program is set at that time.
    f.shaders[++f.shaderTop] = shader;
}

void HighLevelRenderer::PopShader()
{
    cv_front_end_state_t& f = g_cvFrontEnd;
    if (f.shaderTop < 0)
    {
        CV_Core_Report(CV_LOG_WARNING, "HighLevelRenderer::PopShader(): Attempting to pop from empty stack.");
        return;
    }
    --f.shaderTop;
    // Popping the last entry goes back to the default program, not to a shader chosen earlier
    // through CV_Graphics_SetShader.
    MakeCurrent(f.shaderTop >= 0 ? f.shaders[f.shaderTop] : nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// Sizes, camera and clears.

void CV_Graphics_GetViewportSize(int* width, int* height)
{
    const cv_render_state_t& s = S();
    int w = g_cvDisplay.screen.width;
    int h = g_cvDisplay.screen.height;
    // Until the screen has a usable size, the validated display settings stand in.
    if (w <= 0 || h <= 0)
    {
        w = g_cvDisplay.validated.width;
        h = g_cvDisplay.validated.height;
    }
    if (s.targetTop > 0)
    {
        const cv_render_target_t& set = s.targets[s.targetTop];
        // A depth-only set still has a size, taken from its depth bitmap.
        const cv_bitmap_t* target = set.color[0] != nullptr ? set.color[0] : set.depth;
        if (target != nullptr)
        {
            w = target->texture_width;
            h = target->texture_height;
        }
    }
    if (width != nullptr)
    {
        *width = w;
    }
    if (height != nullptr)
    {
        *height = h;
    }
}

// Returns a pointer into shared state, so a later call after a view change overwrites what it
// points to.
const float* CV_Graphics_GetViewPosition()
{
    cv_front_end_state_t& f = g_cvFrontEnd;
    if (!f.viewPositionValid)
    {
        Matrix4 inverse;
        if (!CV_Graphics_PeekViewTransform().TryInverse(&inverse))
        {
            // A view that cannot be inverted is treated as a plain Matrix4 instead of leaving the
            // result undefined.
            inverse = Matrix4();
        }
        // Elements 3, 7 and 11 are the translation column of the inverse: a view that moves the
        // world by (0, 0, -5) puts the camera at (0, 0, 5).
        f.viewPosition[0] = inverse.m[3];
        f.viewPosition[1] = inverse.m[7];
        f.viewPosition[2] = inverse.m[11];
        f.viewPositionValid = 1;
    }
    return f.viewPosition;
}

void HighLevelRenderer::ClearDepth(float depth)
{
    if (!RendererUp())
    {
        return;
    }
    FlushAndApply();
    cv_render_state_t& s = S();
    // GL's clear obeys the depth write mask, so with writes off the call would change nothing; the
    // warning makes that visible.
    if (s.renderStates[4] == 0)
    {
        CV_Core_Report(
            CV_LOG_WARNING,
            "HighLevelRenderer::ClearDepth(): depth writes are disabled, not clearing at this call.");
        return;
    }
    // A colour target without depth has nothing to clear. This reads the applied targets, which is
    // why FlushAndApply has to run first.
    if (s.appliedTargets.color[0] != nullptr && s.appliedTargets.depth == nullptr)
    {
        return;
    }
    CVI_SetClearDepth(depth);
    g_cvGL.Clear(GL_DEPTH_BUFFER_BIT);
}

void CV_Graphics_ClearRGBA(float r, float g, float b, float a)
{
    if (!RendererUp())
    {
        return;
    }
    FlushAndApply();
    CVI_SetClearColor(r, g, b, a);
    g_cvGL.Clear(GL_COLOR_BUFFER_BIT);
}

void CV_Graphics_ClearRGB(float r, float g, float b)
{
    CV_Graphics_ClearRGBA(r, g, b, 1.0f);
}

// ---------------------------------------------------------------------------------------------------------
// Stack bookkeeping for the frame.

void CVI_ResetRenderStacks()
{
    cv_render_state_t& s = S();
    s.world[0] = Matrix4();
    s.view[0] = Matrix4();
    memset(&s.targets[0], 0, sizeof(s.targets[0]));
    s.worldTop = 0;
    s.viewTop = 0;
    s.targetTop = 0;
    s.projectionTop = -1;
    s.worldViewValid = 0;
    s.defaultProjectionValid = 0;
    g_cvFrontEnd.scissorTop = -1;
    g_cvFrontEnd.shaderTop = -1;
    g_cvFrontEnd.viewPositionValid = 0;
}

// Turns top indices into counts, in the order world, view, projection, targets. Right after a
// reset this is 1, 1, 0, 1, and one pushed target makes it 2, 1, 1, 2.
void CVI_GetRenderStackDepths(int depths[4])
{
    const cv_render_state_t& s = S();
    depths[0] = s.worldTop + 1;
    depths[1] = s.viewTop + 1;
    depths[2] = s.projectionTop + 1;
    depths[3] = s.targetTop + 1;
}
