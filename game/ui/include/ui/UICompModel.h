// A 3D model inside the UI: a rotating item, a character in a selection screen. It holds a model of the
// model manager, a draw state (with a pose for skinned models), a looping skeleton animation on the UI clock,
// and is lit by the LIGHT components of its screen. The model system is the content layer's; it serves the
// component through UIModelHooks.
#pragma once

#include "ui/UIComp.h"

struct UIModelLight
{
    float position[3] = {0, 0, 0};
    float radius = 0;
    float color[4] = {1, 1, 1, 1};
};

// What the component hands the model system for one draw.
struct UIModelDrawInput
{
    float color[4] = {1, 1, 1, 1};
    float alpha = 1;
    UIModelLight lights[8];
    int lightCount = 0;
    // Seconds into the looping animation (ignored without one).
    float animationTime = 0;
    bool editorMode = false;
};

struct UIModelHooks
{
    // ModelManager::AcquireModel and the model's reference count (ReleaseModel is UIHooks::releaseModel).
    void (*acquireModel)(Model* model) = nullptr;
    int (*getReferenceCount)(Model* model) = nullptr;
    bool (*isSkinned)(Model* model) = nullptr;
    // A draw state bound to the model, with a skeleton pose for skinned models; null when it cannot be made.
    void* (*createDrawState)(Model* model) = nullptr;
    void (*freeDrawState)(void* state) = nullptr;
    void (*selectShaderEffects)(void* state) = nullptr;
    // An animation loaded from the file and bound to the model's skeleton; null when it cannot be.
    void* (*loadAnimation)(const char* fileName, Model* model) = nullptr;
    bool (*isAnimationBoundTo)(void* animation, Model* model) = nullptr;
    void (*freeAnimation)(void* animation) = nullptr;
    // Length in milliseconds.
    int (*getAnimationLength)(void* animation) = nullptr;
    // Poses, lights and draws the model under the current world transform.
    void (*draw)(Model* model, void* state, void* animation, const UIModelDrawInput* input) = nullptr;
    // The screen manager's UI clock in milliseconds; null: 0.
    double (*getUIClockMs)() = nullptr;
};
// The table is copied; null restores the empty one.
void UI_SetModelHooks(const UIModelHooks* hooks);
const UIModelHooks& UI_GetModelHooks();

class UICompModel : public UIComp
{
  public:
    UICompModel();
    ~UICompModel() override;
    bool UsesTransformMatrix() override { return false; }
    UIComp* Clone(const char* newName) override;
    void Update(float) override {}
    void ResizeToCursor() override {}
    void Draw() override;
    void ApplyCacheMode(int mode) override;
    void Initialize() override;
    bool IsInsideVisibleArea() override { return true; }
    bool CopyFromTemplate(UIComp* templateComp) override;
    void OnEnter(Screen* screen) override;
    void UpdateLayout() override;

    void SetModel(const char* fileName);
    void SetModelHandle(Model* newModel);
    void SetAnimation(const char* fileName);
    // The visible LIGHT components of the owner screen's set, at most eight; false when the model cannot
    // draw.
    int CollectLights(UIModelLight* lights, int capacity);
    // Seconds into the animation for a UI clock reading.
    static float AnimationTime(double clockMs, int lengthMs);
    void* GetDrawState() const { return drawState; }
    void* GetAnimation() const { return animation; }

    Model* model = nullptr;
    String animationName;

  private:
    bool ModelLive() const;
    void FreeDrawState();
    void FreeAnimation();

    void* drawState = nullptr;
    void* animation = nullptr;
    String loadedAnimationName;
};
