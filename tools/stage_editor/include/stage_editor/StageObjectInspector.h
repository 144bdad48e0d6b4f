// The stage editor's inspector: fills the panels of the "Inspect" tab from one stage object and writes the
// edited components back; its buttons open the pickers, whose answers come back as screen messages.
#pragma once

#include <cstdint>

#include "cv/String.h"

class Screen;
class StageObject;
class UIComp;

class StageObjectInspector
{
  public:
    // Fills every panel from the object ("StageObjectPropertyHint" alone without one).
    void Show();
    // Reads the panels of the object's type into it and shows it again; a freed object is left alone.
    void Apply();

    // A type panel shows its object, or hides itself for null.
    void ShowStageObjectProperties(StageObject* object);
    void ShowActorProperties(StageObject* object);
    void ShowLightProperties(StageObject* object);
    void ShowMarkerProperties(StageObject* object);
    void ShowSoundSourceProperties(StageObject* object);
    void ShowParticleEmitterProperties(StageObject* object);
    void ShowDecalProperties(StageObject* object);
    void ShowCameraProperties(StageObject* object);
    void ApplyStageObjectProperties(StageObject* object);
    void ApplyLightProperties(StageObject* object);
    void ApplyDecalProperties(StageObject* object);
    void ApplySoundSourceProperties(StageObject* object);
    void ApplyMarkerProperties(StageObject* object);
    void ApplyParticleEmitterProperties(StageObject* object);
    void ApplyCameraProperties(StageObject* object);

    // The panels' buttons; false for components the inspector leaves to others.
    bool OnClick(UIComp* comp);
    // The pickers' answers; false for keys that are not the inspector's.
    bool OnScreenMessage(const char* key, const char* value);

    // Component lookups on the screen (null without the screen, its UI set or the component).
    UIComp* GetComp(const char* name) const;
    // The number in an edit box; false when the box is missing or holds no text.
    bool ReadNumber(const char* name, float* value) const;
    // The marker collider kind's name: "NONE", "SPHERE", "CYLINDER", "MESH", else "NULL".
    static const char* GetColliderKindName(int kind);

    StageObject* object = nullptr;
    Screen* screen = nullptr;
};

// The "StageEditor" screen's answer to a "PushUndo" message: an undo state before a picker changes things.
void StageObjectInspector_PushUndo();
