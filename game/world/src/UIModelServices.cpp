// Model components of the UI draw through the content layer's model manager, draw states and animations, on
// the screen manager's UI clock.
#include "content/Model.h"
#include "content/ModelInstance.h"
#include "content/ModelManager.h"
#include "content/Skeleton.h"
#include "content/SkeletonAnimation.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompModel.h"
#include "ui/UIContext.h"
#include "world/ModelWorldServices.h"

// Connects the UI's model components to the content layer by filling two tables of callbacks. The
// name lookup hooks are set only while findOrCreateModel is empty, so hooks installed earlier stay
// in place; the model hooks are handed over on every call. Draw states and animations pass through
// the UI as untyped pointers, and each must go back to the hooks here that know its real type. A
// draw sets colours, lights and pose before the model is drawn.
void World_InstallUIModels()
{
    UIHooks ui = UI_GetHooks();
    if (ui.findOrCreateModel == nullptr)
    {
        ui.findOrCreateModel = [](const char* name)
        { return ModelManager::GetInstance()->FindOrCreateModel(name); };
        ui.getModel = [](const char* name) { return ModelManager::GetInstance()->GetModel(name); };
        ui.releaseModel = [](Model* model) { ModelManager::GetInstance()->ReleaseModel(model); };
        ui.getModelName = [](Model* model) -> const char*
        { return model != nullptr ? model->name.CStr() : nullptr; };
        // The table above is a local copy, so the new entries take effect only when it is handed
        // back.
        UI_SetHooks(&ui);
    }
    // The pose stays null for a model without skinning, and the draw hook tests for that.
    struct UIModelDraw
    {
        ModelDrawState state;
        SkeletonPose* pose = nullptr;
    };
    UIModelHooks hooks;
    hooks.acquireModel = [](Model* model) { ModelManager::GetInstance()->AcquireModel(model); };
    hooks.getReferenceCount = [](Model* model) { return (int)model->referenceCount; };
    hooks.isSkinned = [](Model* model) { return model->IsSkinned(); };
    hooks.createDrawState = [](Model* model) -> void*
    {
        UIModelDraw* draw = new UIModelDraw();
        if (model->IsSkinned())
        {
            draw->pose = SkeletonPose::Create(model->skeleton);
        }
        draw->state.Init(model, draw->pose);
        return draw;
    };
    // Expects a pointer from createDrawState and not null, since the pose is read first. Deleting
    // a null pose is harmless.
    hooks.freeDrawState = [](void* state)
    {
        UIModelDraw* draw = (UIModelDraw*)state;
        delete draw->pose;
        delete draw;
    };
    hooks.selectShaderEffects = [](void* state) { ((UIModelDraw*)state)->state.SelectShaderEffects(true); };
    hooks.loadAnimation = [](const char* fileName, Model* model) -> void*
    {
        SkeletonAnimation* animation = SkeletonAnimation::LoadFromFile(fileName);
        // A failed load is passed on as null; only a loaded animation is bound to the model's
        // skeleton.
        if (animation != nullptr)
        {
            animation->BindToSkeleton(model->skeleton);
        }
        return animation;
    };
    hooks.isAnimationBoundTo = [](void* animation, Model* model)
    { return ((SkeletonAnimation*)animation)->IsBoundToSkeleton(model->skeleton); };
    hooks.freeAnimation = [](void* animation) { SkeletonAnimation::Delete((SkeletonAnimation*)animation); };
    // The duration times 1000, with the fraction cut off: 1.25 gives 1250.
    hooks.getAnimationLength = [](void* animation)
    { return (int)(((SkeletonAnimation*)animation)->duration * 1000); };
    hooks.getUIClockMs = [] { return (double)GetScreenManager().uiTimeMs; };
    hooks.draw = [](Model* model, void* state, void* animation, const UIModelDrawInput* input)
    {
        UIModelDraw* draw = (UIModelDraw*)state;
        if (draw == nullptr)
        {
            return;
        }
        if (input->editorMode)
        {
            Model_DrawBoundingBox(model);
        }
        ModelDrawState& drawState = draw->state;
        // Every item gets the same colour, with the component's alpha multiplied in: 0.8 at alpha
        // 0.5 gives 0.4.
        for (int i = 0; i < drawState.itemCount; ++i)
        {
            drawState.items[i].color = {input->color[0], input->color[1], input->color[2],
                                        input->color[3] * input->alpha};
        }
        drawState.UpdateSurfaces();
        ModelInstanceLightSetup& lighting = drawState.lighting;
        // The count is taken as given, so the caller must keep it within the size of
        // lighting.lights.
        lighting.lightCount = input->lightCount;
        for (int i = 0; i < input->lightCount; ++i)
        {
            const UIModelLight& light = input->lights[i];
            // Each light is packed as eight floats, with the radius in the fourth place between
            // position and colour.
            float values[8] = {light.position[0], light.position[1], light.position[2], light.radius,
                               light.color[0],    light.color[1],    light.color[2],    light.color[3]};
            memcpy(lighting.lights[i], values, sizeof(values));
        }
        // Without a pose or an animation this step is skipped and the model is still drawn.
        if (draw->pose != nullptr && animation != nullptr)
        {
            draw->pose->ApplyAnimation((SkeletonAnimation*)animation, 0, input->animationTime);
            draw->pose->SetRootTransform(drawState.worldMatrix);
        }
        Model_Draw(model, &drawState);
    };
    UI_SetModelHooks(&hooks);
}
