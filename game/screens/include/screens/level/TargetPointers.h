// Arrows at the screen's edge pointing to actors out of view (weapons, pick-ups, statues, time scopes,
// bosses), styled from "pointers.xml" by the target's actor type, with an icon and a particle emitter.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Color.h"
#include "cv/String.h"

class DMDatabase;
class StageObject;
class UIComp;
class UISet;
struct cv_bitmap_t;

// One style of "pointers.xml".
struct PointerStyle
{
    Color colour{1, 1, 1, 1};
    float iconScale = 1;
    float arrowScale = 0.5f;
    float alpha = 1;
    float fxInterval = 0;
    String icon;
    String arrow;
    String initialFx;
    String fx;
    // 0 a node of the type itself, 1 "Weapon", 2 "Ability", 3 "Pickup"; -1 no node.
    int category = -1;
};

struct PointerRecord
{
    StageObject* object = nullptr;
    uint32_t serial = 0;
    UIComp* emitter = nullptr;
    // The Stage screen's set the emitter lives in; when that set goes, the pointer keeps going without it.
    UISet* emitterSet = nullptr;
    String initialFx;
    String fx;
    float fxInterval = 0;
    Color colour{1, 1, 1, 1};
    float alpha = 1;
    float arrowScale = 0.5f;
    float iconScale = 1;
    cv_bitmap_t* icon = nullptr;
    cv_bitmap_t* arrow = nullptr;
    bool emitting = false;
};

class TargetPointers
{
  public:
    static TargetPointers& Get();
    ~TargetPointers();

    void Init() {}
    void AddPointer(StageObject* object, uint32_t serial);
    void RemoveDeadPointers();
    void Draw();
    void Clear();

    // "RRGGBB" or "RRGGBBAA", optionally after '#'; white for anything shorter.
    static Color ParseColour(const char* text);
    // The first node of "POINTERS" that matches the type (by name, or by its path's category).
    static bool ChooseStyle(DMDatabase* database, const char* typeName, PointerStyle* style);
    // Where the arrow goes on the edge of the rectangle for a target at p seen from c; false while the target
    // lies inside.
    static bool PlaceOnEdge(float cx, float cy, float px, float py, float left, float top, float right,
                            float bottom, float* x, float* y, float* angle);

    int GetCount() const { return records.Count(); }
    const PointerRecord& GetRecord(int index) const { return records[index]; }
    // A deleted set takes its emitters with it.
    void ForgetSet(UISet* set);

  private:
    Array<PointerRecord> records;
    bool listening = false;
};
