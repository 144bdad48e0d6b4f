// The stage editor's small screens: the free-fly camera, a new stage's size, the pick filters per object
// type and a position chosen on the ground or typed.
#pragma once

#include "cv/String.h"
#include "cv/Vector3.h"
#include "framework/screens/Screen.h"
#include "stage_editor/EditorCamera.h"
#include "world/Camera.h"

class ScreenEditorFlyMode : public Screen
{
  public:
    ScreenEditorFlyMode();

    bool Preload() override;
    void Draw() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    void OnBackAction() override;
    bool OnClick(UIComp*) override { return true; }
    bool OnInputEvent(cv_event_t* event) override;

    // Mouse look by a pointer delta (warps ignored) and the flight step of one frame.
    void Turn(float dx, float dy);
    void Fly(float dt);

    float heading = 0.0f;
    float pitch = 0.0f;
    SOCamera savedCamera;
};

class ScreenStageEditorNewStage : public Screen
{
  public:
    ScreenStageEditorNewStage();
    bool Preload() override;
    void OnEnter() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;

    // Makes the new stage; false (reported) for sizes no stage can take.
    static bool CreateStage(int width, int height);
    // Stages larger than this many cells a side are refused: each cell is a record in memory.
    static constexpr int kMaxSide = 4096;
};

class ScreenEditorStageObjectSelectionFilters : public Screen
{
  public:
    ScreenEditorStageObjectSelectionFilters();
    bool Preload() override;
    void OnEnter() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;

    void SetAll(bool value);
    void ToggleType(uint32_t typeId);
    // The type a filter key toggles (L, M, A, S, D, P, C), 0 for other keys.
    static uint32_t GetTypeForKey(int key);
};

class ScreenStageEditorSetPosition : public Screen
{
  public:
    ScreenStageEditorSetPosition();
    // Frees the UI set of an instance destroyed before exit (a tool's or a test's).
    ~ScreenStageEditorSetPosition() override;
    bool Preload() override;
    void Draw() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnBackAction() override;
    void OnFocusLost(PointerState* pointer, UIComp* comp) override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;

    void ReadFields();
    void SendResult();

    Vector3 position;
    String returnMessageKey;
    EditorSelection selection;
    EditorCamera camera;
};
