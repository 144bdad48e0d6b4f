// The palette of actor types: every actor type file of the game, loaded in the background as their buttons
// are looked at, placed once loaded.
#pragma once

#include "stage_editor/EditorPalette.h"

class ActorType;

class EditorActorPalette : public EditorPaletteTemplate<ActorType*>
{
  public:
    EditorActorPalette() { name.Assign("ActorPalette"); }

    void LoadItems() override;
    void DrawItemPreview(int index, UIComp* comp) override;
    StageObject* CreateObject() override;
    void SetTarget(StageObject* object) override { target = object; }
    StageObject* GetTarget() const override { return target; }
    // Whether a file path is listed (animation sets are not actor types).
    static bool IsListedPath(const char* path);
    // "actors/heroes/orc-chief.xml" shows as "heroes/orc-chief".
    static String GetDisplayName(const char* path);

    StageObject* target = nullptr;
};
