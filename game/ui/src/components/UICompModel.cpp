/*
 * Shows a model inside the UI, with an optional animation and the lights found in the same UI set.
 * Work on models, draw states and animations goes through hook tables, and an unset hook skips its
 * step. Setters change the model or animation name and call Initialize, which rebuilds the draw
 * state and reloads the animation if needed. Draw then pushes the world transform, gathers lights
 * and animation time into one input struct, and hands it to the draw hook.
 */
#include "ui/UICompModel.h"

#include <cmath>
#include <cstdlib>

#include "UICompSupport.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Matrix4.h"
#include "cv/UnsetHook.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

namespace
{
UIModelHooks s_modelHooks;

// A null model or an unset hook counts as zero references, which ModelLive reports as not live, so
// Draw returns early.
int ReferenceCount(Model* model)
{
    return model != nullptr && CV_HookSet(s_modelHooks.getReferenceCount, "UIModelHooks.getReferenceCount")
               ? s_modelHooks.getReferenceCount(model)
               : 0;
}

void Acquire(Model* model)
{
    if (model != nullptr && CV_HookSet(s_modelHooks.acquireModel, "UIModelHooks.acquireModel"))
    {
        s_modelHooks.acquireModel(model);
    }
}

// Releasing uses the general UI hooks while Acquire uses the model hooks, so both tables must be
// installed for the counts to balance.
void Release(Model* model)
{
    const UIHooks& hooks = UI_GetHooks();
    if (model != nullptr && CV_HookSet(hooks.releaseModel, "UIHooks.releaseModel"))
    {
        hooks.releaseModel(model);
    }
}

bool Skinned(Model* model)
{
    return model != nullptr && CV_HookSet(s_modelHooks.isSkinned, "UIModelHooks.isSkinned") &&
           s_modelHooks.isSkinned(model);
}
} // namespace

// The table is copied, so the caller's struct need not outlive the call. Null resets it to a
// default-constructed table.
void UI_SetModelHooks(const UIModelHooks* hooks)
{
    s_modelHooks = hooks != nullptr ? *hooks : UIModelHooks();
}

const UIModelHooks& UI_GetModelHooks()
{
    return s_modelHooks;
}

UICompModel::UICompModel()
{
    type = UICOMP_MODEL;
    interactive = false;
    AddModel("model.model", UIVALUE_SAVED | UIVALUE_REINIT_ON_SET, &model);
    AddFile("model.animation", UIVALUE_SAVED | UIVALUE_REINIT_ON_SET, &animationName);
}

UICompModel::~UICompModel()
{
    FreeDrawState();
    FreeAnimation();
}

// Clearing the pointer lets Initialize, ApplyCacheMode and the destructor all call this without
// freeing the same state twice.
void UICompModel::FreeDrawState()
{
    if (drawState != nullptr && CV_HookSet(s_modelHooks.freeDrawState, "UIModelHooks.freeDrawState"))
    {
        s_modelHooks.freeDrawState(drawState);
    }
    drawState = nullptr;
}

void UICompModel::FreeAnimation()
{
    if (animation != nullptr && CV_HookSet(s_modelHooks.freeAnimation, "UIModelHooks.freeAnimation"))
    {
        s_modelHooks.freeAnimation(animation);
    }
    animation = nullptr;
}

bool UICompModel::ModelLive() const
{
    return ReferenceCount(model) != 0;
}

UIComp* UICompModel::Clone(const char* newName)
{
    UICompModel* copy = UI_CloneOf(this, newName);
    copy->model = model;
    // This reference covers the pointer the copy now holds. It is taken before Initialize, which
    // creates a draw state only for a model with a nonzero count.
    Acquire(model);
    copy->animationName = animationName;
    copy->Initialize();
    return copy;
}

void UICompModel::SetModel(const char* fileName)
{
    const UIHooks& hooks = UI_GetHooks();
    Model* found = fileName != nullptr && CV_HookSet(hooks.findOrCreateModel, "UIHooks.findOrCreateModel")
                       ? hooks.findOrCreateModel(fileName)
                       : nullptr;
    // A null file name or an unset hook arrives here as null, which removes the current model.
    SetModelHandle(found);
}

void UICompModel::SetModelHandle(Model* newModel)
{
    // Setting the same handle again changes no counts and rebuilds nothing.
    if (newModel == model)
    {
        return;
    }
    const UIHooks& hooks = UI_GetHooks();
    UISet* set = CV_HookSet(hooks.getScreenUISet, "UIHooks.getScreenUISet") && ownerScreen != nullptr
                     ? hooks.getScreenUISet(ownerScreen)
                     : nullptr;
    // Counts move here only while the owning screen's set is entered or cacheMode is 0. Otherwise
    // just the pointer changes, and ApplyCacheMode takes and drops the references.
    if ((set != nullptr && set->entered) || cacheMode == 0)
    {
        Acquire(newModel);
        Release(model);
    }
    model = newModel;
    Initialize();
    UpdateLayout();
}

void UICompModel::SetAnimation(const char* fileName)
{
    animationName = fileName != nullptr ? fileName : "";
    Initialize();
}

// Mode 2 takes a reference and mode 3 gives one back; other modes do nothing. The draw state goes
// before the release because it was created from the model.
void UICompModel::ApplyCacheMode(int mode)
{
    if (model == nullptr)
    {
        return;
    }
    if (mode == 2)
    {
        Acquire(model);
    }
    else if (mode == 3)
    {
        FreeDrawState();
        Release(model);
    }
}

// The draw state is rebuilt on each call, while the animation survives if it is still bound to
// this model and its name is unchanged.
void UICompModel::Initialize()
{
    UIComp::Initialize();
    FreeDrawState();
    if (ModelLive() && CV_HookSet(s_modelHooks.createDrawState, "UIModelHooks.createDrawState"))
    {
        drawState = s_modelHooks.createDrawState(model);
    }
    bool keep = animation != nullptr && model != nullptr &&
                CV_HookSet(s_modelHooks.isAnimationBoundTo, "UIModelHooks.isAnimationBoundTo") &&
                s_modelHooks.isAnimationBoundTo(animation, model);
    // The animation's own name is the one it was loaded for; a changed name loads again.
    if (keep && loadedAnimationName != animationName)
    {
        keep = false;
    }
    if (!keep)
    {
        FreeAnimation();
        // With no name or a model that is not skinned, animation stays null. If the load itself
        // returns null, the next Initialize tries again, because keep requires an animation.
        if (!animationName.IsEmpty() && Skinned(model) &&
            CV_HookSet(s_modelHooks.loadAnimation, "UIModelHooks.loadAnimation"))
        {
            animation = s_modelHooks.loadAnimation(animationName.CStr(), model);
            loadedAnimationName = animationName;
        }
    }
}

bool UICompModel::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    if (UICompModel* t = dynamic_cast<UICompModel*>(templateComp))
    {
        model = t->model;
        animationName = t->animationName;
    }
    UpdateLayout();
    return true;
}

void UICompModel::OnEnter(Screen*)
{
    if (drawState != nullptr &&
        CV_HookSet(s_modelHooks.selectShaderEffects, "UIModelHooks.selectShaderEffects"))
    {
        s_modelHooks.selectShaderEffects(drawState);
    }
}

void UICompModel::UpdateLayout()
{
    // The layout size is a fixed 16 by 16, whatever the model's own dimensions.
    UI_SetNaturalSize(this, 16, 16);
}

// Fills lights in set order from the visible light components and returns how many were written,
// stopping at capacity. The result is 0 without an owner screen or a set.
int UICompModel::CollectLights(UIModelLight* lights, int capacity)
{
    const UIHooks& hooks = UI_GetHooks();
    UISet* set = CV_HookSet(hooks.getScreenUISet, "UIHooks.getScreenUISet") && ownerScreen != nullptr
                     ? hooks.getScreenUISet(ownerScreen)
                     : nullptr;
    if (set == nullptr)
    {
        return 0;
    }
    Matrix4 inverse;
    bool skinned = Skinned(model);
    // A skinned model gets light positions in its local space, through the inverse of the current
    // world transform. Draw must therefore push that transform before calling this.
    if (skinned)
    {
        inverse = CV_Graphics_PeekWorldTransform();
        inverse.Invert();
    }
    int count = 0;
    for (int i = 0; i < set->GetNumComps() && count < capacity; ++i)
    {
        UIComp* comp = set->GetCompByIndex(i);
        if (comp == nullptr || comp->type != UICOMP_LIGHT || !comp->IsVisible())
        {
            continue;
        }
        UIModelLight& light = lights[count++];
        UIPoint p = comp->GetPosition();
        float v[3] = {p.x, p.y, comp->GetDepth()};
        if (skinned)
        {
            for (int r = 0; r < 3; ++r)
            {
                // The position is treated as a point, so column 3 adds the translation.
                light.position[r] = inverse.At(r, 0) * v[0] + inverse.At(r, 1) * v[1] +
                                    inverse.At(r, 2) * v[2] + inverse.At(r, 3);
            }
        }
        else
        {
            light.position[0] = v[0];
            light.position[1] = v[1];
            light.position[2] = v[2];
        }
        String radius = comp->GetPropertyValueAsString("light.radius");
        // The radius is read as text, and atof yields 0 for text that is not a number.
        light.radius = (float)atof(radius.CStr());
        // Alpha is folded into the colour: red 0.8 at alpha 0.5 is passed as 0.4.
        light.color[0] = comp->color.r * comp->color.a;
        light.color[1] = comp->color.g * comp->color.a;
        light.color[2] = comp->color.b * comp->color.a;
        light.color[3] = 1.0f;
    }
    return count;
}

// Wraps the clock into the clip length and converts to seconds: clock 2500 with length 1000 leaves
// 500, so 0.5. A length of zero or less returns 0 before fmod can divide by it. Taking the
// remainder in double keeps millisecond precision for large clocks.
float UICompModel::AnimationTime(double clockMs, int lengthMs)
{
    if (lengthMs <= 0)
    {
        return 0;
    }
    return (float)(int)std::fmod(clockMs, (double)lengthMs) / 1000.0f;
}

void UICompModel::Draw()
{
    if (!ModelLive())
    {
        return;
    }
    // The state can be missing here after ApplyCacheMode(3) freed it, or if the model was not live
    // at the last Initialize.
    if (drawState == nullptr)
    {
        Initialize();
    }
    const UIContext* ui = UI_GetContext();
    float alpha = color.a * GetEffectiveAlpha();
    CV_Graphics_SetColor(&color.r, &color.g, &color.b);
    CV_Graphics_SetAlpha(&alpha);
    CV_Graphics_SetBlendMode(blend_mode);
    CV_Graphics_SetTextureFilter(pixel_filter);
    Matrix4 half;
    // Half the unscaled size is enough, because this matrix stands on the right of the product and
    // so acts before the world matrix scales.
    half.At(0, 3) = width_before_scaling * 0.5f;
    half.At(1, 3) = height_before_scaling * 0.5f;
    Matrix4 world = GetWorldMatrix() * half;
    HighLevelRenderer::PushWorldTransform(&world);
    float zero = 0;
    CV_Graphics_SetDepth(&zero);
    // These three states and the pushed transform are undone after the draw hook, so a return
    // added in between would leak them into later drawing.
    CV_Graphics_SetRenderStateValue(2, 1);
    CV_Graphics_SetRenderStateValue(4, 1);
    CV_Graphics_SetRenderStateValue(1, 2);
    UIModelDrawInput input;
    input.color[0] = color.r;
    input.color[1] = color.g;
    input.color[2] = color.b;
    input.color[3] = color.a;
    input.alpha = GetEffectiveAlpha();
    // Must follow the push above, since CollectLights reads the current world transform. The
    // capacity passed here must not exceed the size of input.lights.
    input.lightCount = CollectLights(input.lights, 8);
    input.editorMode = ui->editorMode;
    if (animation != nullptr &&
        CV_HookSet(s_modelHooks.getAnimationLength, "UIModelHooks.getAnimationLength"))
    {
        // Without a clock hook the time is 0, which holds the animation at its start.
        double clock = CV_HookSet(s_modelHooks.getUIClockMs, "UIModelHooks.getUIClockMs")
                           ? s_modelHooks.getUIClockMs()
                           : 0.0;
        input.animationTime = AnimationTime(clock, s_modelHooks.getAnimationLength(animation));
    }
    if (CV_HookSet(s_modelHooks.draw, "UIModelHooks.draw"))
    {
        s_modelHooks.draw(model, drawState, animation, &input);
    }
    CV_Graphics_SetRenderStateValue(2, 0);
    CV_Graphics_SetRenderStateValue(4, 0);
    CV_Graphics_SetRenderStateValue(1, 0);
    HighLevelRenderer::PopWorldTransform();
    float depth = 0.3f * ui->depthRange;
    CV_Graphics_SetDepth(&depth);
}
