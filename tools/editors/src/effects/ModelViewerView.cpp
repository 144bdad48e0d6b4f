// The model viewer's drawing: background and fade-in, the camera, the lit and posed model, the view options,
// the highlighted bone, the light marker and the readout of the vertex under the cursor.
#include <cmath>
#include <cstdlib>

#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "content/Model.h"
#include "content/Skeleton.h"
#include "content/SkeletonAnimation.h"
#include "editors/content/ContentEditorsCommon.h"
#include "editors/effects/EffectEditors.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIComp.h"
#include "ui/UICompListbox.h"

namespace
{
// First arguments to CV_Graphics_SetRenderStateValue; a value of 1 switches the state on and 0
// switches it off.
const int kDepthTest = 2;
const int kDepthWrite = 4;

// The drawing calls take pointers to their values. This wrapper and those below let callers pass
// plain numbers and expressions.
void SetColor(float r, float g, float b)
{
    CV_Graphics_SetColor(&r, &g, &b);
}

void SetAlpha(float a)
{
    CV_Graphics_SetAlpha(&a);
}

void SetDepth(float z)
{
    CV_Graphics_SetDepth(&z);
}

void Rect(float x, float y, float w, float h)
{
    CV_Graphics_DrawRect(&x, &y, &w, &h);
}

void Line3(const float* from, const float* to, uint32_t colour)
{
    cv_vertex_2d_t v[2] = {{from[0], from[1], from[2], colour, 0.0f, 0.0f},
                           {to[0], to[1], to[2], colour, 0.0f, 0.0f}};
    CV_Graphics_DrawLineVertices(v);
}

// Puts text, colour, alpha and blending back to neutral. Depth value and depth states are not
// included, so callers that changed them must set them again themselves.
void ResetDrawing()
{
    const float one = 1.0f, zero = 0.0f;
    const int32_t align = 0;
    CV_Graphics_SetTextTransform(&one, &one, &zero);
    CV_Graphics_SetTextAlign(&align);
    SetAlpha(1.0f);
    SetColor(1.0f, 1.0f, 1.0f);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
}

// Only four cells are written, the rest relying on a new Matrix4 being the identity. With column
// vectors, a quarter turn takes +Y to -Z.
Matrix4 RotationX(float a)
{
    Matrix4 r;
    r.At(1, 1) = cosf(a);
    r.At(1, 2) = sinf(a);
    r.At(2, 1) = -sinf(a);
    r.At(2, 2) = cosf(a);
    return r;
}

// A quarter turn takes +X to +Z, the same turning sense as the other two rotations when each is
// viewed along its own axis.
Matrix4 RotationY(float a)
{
    Matrix4 r;
    r.At(0, 0) = cosf(a);
    r.At(0, 2) = -sinf(a);
    r.At(2, 0) = sinf(a);
    r.At(2, 2) = cosf(a);
    return r;
}

// A quarter turn takes +X to -Y.
Matrix4 RotationZ(float a)
{
    Matrix4 r;
    r.At(0, 0) = cosf(a);
    r.At(0, 1) = sinf(a);
    r.At(1, 0) = -sinf(a);
    r.At(1, 1) = cosf(a);
    return r;
}
} // namespace

// Returns -1 unless the Skeleton tab is open and the model has bones. Any other result is a valid
// index into the model's skeleton, which the drawing code relies on when it reads the bone's name.
int ScreenModelViewer::GetHighlightedBone() const
{
    if (model == nullptr || model->skeleton == nullptr || !current_tab.Equals("Skeleton") || uiSet == nullptr)
    {
        return -1;
    }
    UICompListbox* bones = GetComp<UICompListbox>("Bones");
    if (bones == nullptr || model->skeleton->bones.Count() == 0)
    {
        return -1;
    }
    int bone = bones->GetSelectedLineIndex();
    // No selection counts as the first bone, and a selection left over from a longer list is held
    // at the last. With 5 bones, -1 becomes 0 and 7 becomes 4.
    bone = bone < 0 ? 0 : bone;
    return bone >= model->skeleton->bones.Count() ? model->skeleton->bones.Count() - 1 : bone;
}

// Projects each vertex to the screen and returns the first one close to the given point, in
// surface and vertex order, which need not be the nearest. The two output values are written only
// on success.
bool ScreenModelViewer::FindVertexAt(const Matrix4& clip, float screenW, float screenH, float x, float y,
                                     int* surfaceIndex, int* vertexIndex) const
{
    if (model == nullptr)
    {
        return false;
    }
    for (int s = 0; s < model->surfaces.Count(); ++s)
    {
        const ModelSurface* surface = model->surfaces[s];
        if (surface->positions == nullptr)
        {
            continue;
        }
        for (int v = 0; v < surface->vertexCount; ++v)
        {
            const float* p = surface->positions + v * 3;
            float c[4];
            for (int r = 0; r < 4; ++r)
            {
                // Multiplies by the position with an assumed fourth component of 1, which is why
                // the last column is added unscaled.
                c[r] = clip.At(r, 0) * p[0] + clip.At(r, 1) * p[1] + clip.At(r, 2) * p[2] + clip.At(r, 3);
            }
            // Division by c[3] gives -1 to 1, which is mapped to pixels. On a 1600 by 900 screen,
            // 0.5 on both axes lands at x = 0.75 * 1600 = 1200 and y = 0.25 * 900 = 225, because y
            // is flipped to count downwards.
            const float sx = (c[0] * 0.5f / c[3] + 0.5f) * screenW;
            const float sy = (0.5f - c[1] * 0.5f / c[3]) * screenH;
            const float dx = sx - x, dy = sy - y;
            // Compares squared distances, so 16 stands for a radius of 4 pixels and no square root
            // is needed.
            if (dx * dx + dy * dy < 16.0f)
            {
                *surfaceIndex = s;
                *vertexIndex = v;
                return true;
            }
        }
    }
    return false;
}

void ScreenModelViewer::Draw()
{
    ScreenManager& manager = GetScreenManager();
    const float f = alpha;
    const float w = (float)manager.width, h = (float)manager.height;
    // With nothing beneath it, or fully faded in, the screen can clear everything. Otherwise the
    // screens below must stay visible while the background slides in from the right: at alpha 0.25
    // and width 1600 it starts at 1200 and is 400 wide.
    if (manager.GetScreenIndex(this) == 0 || f >= 1.0f)
    {
        hidesScreensBelow = true;
        CV_Graphics_ClearRGB(background_color.r, background_color.g, background_color.b);
    }
    else
    {
        hidesScreensBelow = false;
        SetColor(background_color.r, background_color.g, background_color.b);
        SetAlpha(f);
        Rect((1.0f - f) * w, 0.0f, f * w, h);
    }
    UIComp* title = GetComp("Title");
    if (title != nullptr)
    {
        title->alpha = f;
    }
    UIComp* panel = GetComp("panel");
    if (panel != nullptr)
    {
        const float s = 1.0f - f;
        // Eases the panel in with a smooth curve: the offset is 1 at alpha 0, about 0.16 at alpha
        // 0.75 and 0 at alpha 1, with no jerk at either end.
        panel->position_offset.x = s * s * (3.0f - 2.0f * s);
    }
    DrawComponents();
    ResetDrawing();
}

void ScreenModelViewer::DrawLabel(float x, float y, float z, float scale, const Color& color,
                                  const char* text)
{
    cv_font_t* font = GetScreenManager().defaultTextFont;
    if (font == nullptr)
    {
        return;
    }
    const int32_t align = 0;
    const float angle = 0.0f;
    CV_Graphics_SetTextAlign(&align);
    CV_Graphics_SetTextTransform(&scale, &scale, &angle);
    float tw = 0.0f, th = 0.0f;
    CV_Graphics_GetTextSize(font, &tw, &th, "%s", text);
    SetDepth(z);
    SetColor(0.0f, 0.0f, 0.0f);
    SetAlpha(0.8f);
    // The dark box is drawn before the text so that it lies behind it, with a margin of 3 units on
    // every side.
    Rect(x - 3.0f, y - 3.0f, tw + 6.0f, th + 6.0f);
    SetColor(color.r, color.g, color.b);
    SetAlpha(color.a);
    CV_Graphics_DrawText(font, &x, &y, "%s", text);
}

// Expects a valid bone index and a model with a skeleton, since the name is read without a check.
// Callers get the index from GetHighlightedBone.
void ScreenModelViewer::DrawBoneLabel(int bone, const float* position)
{
    // Inverting the combined view and world matrix cancels the model's rotation and scale, so the
    // label faces the viewer and keeps its size however the model is turned.
    Matrix4 facing = CV_Graphics_PeekViewTransform() * CV_Graphics_PeekWorldTransform();
    // The translation is cleared before inverting, because the bone position alone should decide
    // where the label sits.
    facing.At(0, 3) = 0.0f;
    facing.At(1, 3) = 0.0f;
    facing.At(2, 3) = 0.0f;
    facing.Invert();
    Matrix4 translation;
    translation.At(0, 3) = position[0];
    translation.At(1, 3) = position[1];
    translation.At(2, 3) = position[2];
    Matrix4 label = translation * facing;
    HighLevelRenderer::PushWorldTransform(&label);
    SetColor(1.0f, 1.0f, 1.0f);
    SetAlpha(1.0f);
    SetDepth(0.0f);
    Rect(-2.5f, -2.5f, 5.0f, 5.0f);
    cv_font_t* font = GetScreenManager().defaultTextFont;
    if (font != nullptr)
    {
        const float one = 1.0f, zero = 0.0f;
        const int32_t align = 0;
        CV_Graphics_SetTextAlign(&align);
        CV_Graphics_SetTextTransform(&one, &one, &zero);
        String text = String::Format("#%d: %s", bone, model->skeleton->bones[bone].name.CStr());
        float tw = 0.0f, th = 0.0f;
        CV_Graphics_GetTextSize(font, &tw, &th, "%s", text.CStr());
        SetColor(0.0f, 0.0f, 0.0f);
        SetAlpha(0.8f);
        // The box starts 3 units before the text at 20, 20, which gives the same margin as in
        // DrawLabel.
        Rect(17.0f, 17.0f, tw + 6.0f, th + 6.0f);
        SetColor(1.0f, 1.0f, 1.0f);
        SetAlpha(1.0f);
        const float tx = 20.0f, ty = 20.0f;
        CV_Graphics_DrawText(font, &tx, &ty, "%s", text.CStr());
    }
    HighLevelRenderer::PopWorldTransform();
    // The label leaves depth testing on and depth writing off. Code that draws after it must set
    // the states it needs.
    CV_Graphics_SetRenderStateValue(kDepthTest, 1);
    CV_Graphics_SetRenderStateValue(kDepthWrite, 0);
}

// Draws the whole 3D scene when the component named "Model" comes up, and ignores other
// components. Projection, view and world are pushed in that order and popped in reverse, so an
// early return added between them would leave the stacks unbalanced.
void ScreenModelViewer::OnDrawComponent(UIComp* comp)
{
    if (comp == nullptr || !comp->name.Equals("Model") || model == nullptr)
    {
        return;
    }
    ScreenManager& manager = GetScreenManager();
    const float W = (float)manager.width, H = (float)manager.height;
    const float f = alpha;
    draw_scale = ScreenManager::GetSliderValue(GetComp("DrawScale")) * 16.0f;
    CV_Graphics_SetRenderStateValue(kDepthTest, 1);
    CV_Graphics_SetRenderStateValue(kDepthWrite, 1);
    HighLevelRenderer::ClearDepth(1.0f);

    projection = Matrix4();
    // The factor H / W keeps proportions right: at 1600 by 900 it is 0.5625. The negative y scale
    // makes positive y point down the screen. Depth comes out as 0 at z = 16 and approaches 1 far
    // away, since 1.00016 * 16 = 16.00256.
    projection.At(0, 0) = 1.7320509f * H / W;
    projection.At(1, 1) = -1.7320509f;
    projection.At(2, 2) = 1.00016f;
    projection.At(2, 3) = -16.00256f;
    projection.At(3, 2) = 1.0f;
    projection.At(3, 3) = 0.0f;
    view = Matrix4();
    // The camera only moves and never turns; turning is done on the model through angles.
    view.At(0, 3) = -camera[0];
    view.At(1, 3) = -camera[1];
    view.At(2, 3) = -camera[2];
    HighLevelRenderer::PushProjectionTransform(&projection);
    HighLevelRenderer::PushViewTransform(&view);

    Matrix4 translation;
    translation.At(0, 3) = pan[0];
    translation.At(1, 3) = pan[1];
    translation.At(2, 3) = pan[2];
    Matrix4 scale;
    // Including alpha makes the model grow to its full size while the screen fades in.
    const float s = f * draw_scale;
    scale.At(0, 0) = s;
    scale.At(1, 1) = s;
    scale.At(2, 2) = s;
    // Read from right to left: the vertex is turned about Z, Y and X, then scaled, then moved. The
    // pan is therefore not affected by the scale or the rotation.
    Matrix4 modelMatrix =
        translation * scale * RotationX(angles[0]) * RotationY(angles[1]) * RotationZ(angles[2]);
    HighLevelRenderer::PushWorldTransform(&modelMatrix);
    CV_Graphics_SetRenderStateValue(1, 2);

    for (int i = 0; i < 2; ++i)
    {
        AnimationSlot& slot = slots[i];
        if (slot.animation == nullptr)
        {
            continue;
        }
        // The slider gives a share of the animation's length: 0.25 with a duration of 4 is time 1.
        slot.time = ScreenManager::GetSliderValue(GetComp(String::Format("Animation_%d_key", i).CStr())) *
                    slot.animation->duration;
        if (i == 1)
        {
            slot.blend = ScreenManager::GetSliderValue(GetComp("Animation_1_blend_factor"));
        }
        if (pose != nullptr)
        {
            // Slot 0 sets the pose and slot 1 is blended over it by its factor, so the slots must
            // be handled in this order.
            if (i == 0)
            {
                pose->ApplyAnimation(slot.animation, ANIMATION_WRAP_LOOP, slot.time);
            }
            else
            {
                pose->BlendAnimation(slot.animation, ANIMATION_WRAP_LOOP, slot.time, slot.blend);
            }
        }
    }

    CV_Graphics_SetRenderStateValue(kDepthTest, 1);
    CV_Graphics_SetRenderStateValue(kDepthWrite, 1);
    HighLevelRenderer::ClearDepth(1.0f);
    // Read before the push below, which puts the identity on top and would hide the model's
    // matrix.
    Matrix4 world = CV_Graphics_PeekWorldTransform();
    Matrix4 identity;
    // A push multiplies onto the top; a push of nothing starts from the identity, so that the model's own
    // transform below is not applied twice.
    HighLevelRenderer::PushWorldTransform(nullptr);
    if (pose != nullptr)
    {
        // The model's transform must be applied once: with a pose it goes into the root of the
        // bones and the draw matrix is the identity, without one it goes into the draw matrix.
        pose->SetRootTransform(world);
        draw_state.worldMatrix = identity;
    }
    else
    {
        draw_state.worldMatrix = world;
    }
    Model_Draw(model, &draw_state);
    HighLevelRenderer::PopWorldTransform();
    CV_Graphics_SetRenderStateValue(kDepthWrite, 0);

    ResetDrawing();
    // With depth testing off, the overlays that follow are not hidden by the model's surfaces.
    CV_Graphics_SetRenderStateValue(kDepthTest, 0);
    CV_Graphics_SetRenderStateValue(kDepthWrite, 0);

    if (ScreenManager::IsChecked(GetComp("DrawWireframe")))
    {
        Model_DrawWireframe(model, 1.0f, 1.0f, 1.0f, 0.15f);
    }
    if (ScreenManager::IsChecked(GetComp("DrawNormals")))
    {
        Model_DrawNormals(model, 0.0f, 1.0f, 0.0f, 0.95f);
    }
    if (ScreenManager::IsChecked(GetComp("DrawWorldBaseVectors")))
    {
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        const float ends[3][3] = {{20.0f, 0.0f, 0.0f}, {0.0f, 20.0f, 0.0f}, {0.0f, 0.0f, 20.0f}};
        const uint32_t colours[3] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu};
        const char* labels[3] = {"+X", "+Y", "+Z"};
        const Color labelColours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        for (int i = 0; i < 3; ++i)
        {
            Line3(origin, ends[i], colours[i]);
            DrawLabel(ends[i][0], ends[i][1], ends[i][2], 0.35f, labelColours[i], labels[i]);
        }
    }

    const int bone = GetHighlightedBone();
    const bool drawSkeleton = ScreenManager::IsChecked(GetComp("DrawSkeleton"));
    if (pose != nullptr)
    {
        // A highlighted bone is reason enough to draw the pose; the checkbox is passed on
        // separately as the last argument.
        if (bone >= 0 || drawSkeleton)
        {
            SetColor(1.0f, 1.0f, 1.0f);
            Model_DrawPose(model, pose, Matrix4(), false, drawSkeleton);
        }
        // The index was checked against the model's skeleton, while this array belongs to the
        // pose, so its own size is checked as well.
        if (bone >= 0 && bone < pose->bones.Count())
        {
            CV_Graphics_SetRenderStateValue(kDepthTest, 0);
            CV_Graphics_SetRenderStateValue(kDepthWrite, 0);
            CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
            // The last column holds the bone's position and the first three its axes. Each axis
            // line ends 16 times its column away, so a scaled bone shows longer or shorter lines.
            const Matrix4& m = pose->bones[bone].world;
            const float position[3] = {m.At(0, 3), m.At(1, 3), m.At(2, 3)};
            const uint32_t colours[3] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu};
            for (int axis = 0; axis < 3; ++axis)
            {
                const float end[3] = {position[0] + m.At(0, axis) * 16.0f,
                                      position[1] + m.At(1, axis) * 16.0f,
                                      position[2] + m.At(2, axis) * 16.0f};
                Line3(position, end, colours[axis]);
            }
            DrawBoneLabel(bone, position);
        }
    }
    else if (model->skeleton != nullptr && (bone >= 0 || drawSkeleton))
    {
        SetColor(1.0f, 1.0f, 1.0f);
        // Without a pose the bind matrices stand in for the animated ones, and every bone gets a
        // small label instead of only the highlighted one.
        Model_DrawSkeleton(model);
        for (const SkeletonBone& b : model->skeleton->bones)
        {
            DrawLabel(b.bind.At(0, 3), b.bind.At(1, 3), b.bind.At(2, 3), 0.1f, Color{1, 1, 1, 1},
                      b.name.CStr());
        }
        if (bone >= 0)
        {
            const Matrix4& m = model->skeleton->bones[bone].bind;
            const float position[3] = {m.At(0, 3), m.At(1, 3), m.At(2, 3)};
            DrawBoneLabel(bone, position);
        }
    }

    // The three matrices are copied while still on the stacks, because the vertex search runs
    // after they have been popped.
    Matrix4 readWorld = CV_Graphics_PeekWorldTransform();
    Matrix4 readView = CV_Graphics_PeekViewTransform();
    Matrix4 readProjection = CV_Graphics_PeekProjectionTransform();
    // The light's position is not relative to the model, so the model's matrix has to go before
    // the marker is drawn.
    HighLevelRenderer::PopWorldTransform();
    SetDepth(0.0f);
    SetColor(light_color.r, light_color.g, light_color.b);
    SetAlpha(f);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
    // The marker takes the light's own depth, and with depth testing on it disappears behind parts
    // of the model that are nearer.
    SetDepth(light_position[2]);
    CV_Graphics_SetRenderStateValue(kDepthTest, 1);
    CV_Graphics_SetRenderStateValue(kDepthWrite, 0);
    Rect(light_position[0] - 5.0f, light_position[1] - 5.0f, 11.0f, 11.0f);
    draw_state.lighting.baseColor = ambient_color;
    String intensityText;
    float intensity = 1.0f;
    // The intensity stays 1 if the field cannot be read. Text that is not a number becomes 0
    // through atof, which turns the light's colour black.
    if (ContentEditor_GetText(this, "light_intensity", &intensityText))
    {
        intensity = (float)atof(intensityText.CStr());
    }
    // The model is drawn with this light from the next frame on.
    draw_state.lighting.lightCount = 1;
    // Eight numbers describe the light: position in 0 to 2, radius in 3, colour in 4 to 6 and
    // alpha in 7. The intensity scales the colour only.
    float* light = draw_state.lighting.lights[0];
    light[0] = light_position[0];
    light[1] = light_position[1];
    light[2] = light_position[2];
    light[3] = light_radius;
    light[4] = light_color.r * intensity;
    light[5] = light_color.g * intensity;
    light[6] = light_color.b * intensity;
    light[7] = light_color.a;

    CV_Graphics_SetRenderStateValue(kDepthTest, 0);
    CV_Graphics_SetRenderStateValue(kDepthWrite, 0);
    HighLevelRenderer::PopViewTransform();
    HighLevelRenderer::PopProjectionTransform();
    CV_Graphics_SetRenderStateValue(kDepthTest, 0);

    // Applied from right to left, this takes a vertex from model space through world and view to
    // clip space, as FindVertexAt expects.
    const Matrix4 clip = readProjection * readView * readWorld;
    int hitSurface = -1, v = -1;
    const PointerState& pointer = manager.pointers[0];
    if (FindVertexAt(clip, W, H, pointer.x, pointer.y, &hitSurface, &v) && manager.defaultTextFont != nullptr)
    {
        // Positions are packed three floats to a vertex, so vertex 5 starts at float 15. The
        // readout shows these stored coordinates, before pan, scale and rotation.
        const float* p = model->surfaces[hitSurface]->positions + v * 3;
        SetDepth(0.0f);
        SetColor(1.0f, 1.0f, 1.0f);
        SetAlpha(1.0f);
        const float tx = pointer.x + 10.0f, ty = pointer.y;
        CV_Graphics_DrawText(manager.defaultTextFont, &tx, &ty, "Vertex #%d: %.0f %.0f %.0f", v, (double)p[0],
                             (double)p[1], (double)p[2]);
    }
}
