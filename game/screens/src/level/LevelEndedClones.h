// The cards' run-time copies of prototype components: made on the level-ended screen, given a template,
// the prototype's layout and a parent, and named "<prefix><part>_%d" by the entry index.
#pragma once

#include "cv/String.h"

class ScreenLevelEnded;
class UIComp;

namespace levelended
{
// Group scale by the number of groups (1 to 8).
inline constexpr float kGroupScales[8] = {1.4f, 1.4f, 1.0f, 0.85f, 0.85f, 0.85f, 0.75f, 0.75f};
// The trophy cards (and the quest cards, in an aligner of the same size) stand in one row while five fit the
// aligner's width (there are five kinds of monster), scaled down as they share it; a row of the 240-high
// aligner holds one card only at full height, so the rows above that number come with a scale that fits a
// half-height row.
inline constexpr float kTrophyScales[8] = {1.4f, 1.4f, 1.4f, 1.2f, 1.0f, 0.75f, 0.75f, 0.75f};
inline constexpr int kTrophyRows[8] = {1, 1, 1, 1, 1, 2, 2, 2};

class CloneSet
{
  public:
    CloneSet(ScreenLevelEnded* screen, const char* prefix);
    // "<prefix><part>".
    UIComp* Prototype(const char* part) const;
    // A copy of the prototype "<prefix><part>" of the type, with the template (null: none), under the parent.
    UIComp* Make(const char* part, int index, const char* typeName, const char* templateName, UIComp* parent);
    // An image copy with the prototype's unscaled size and bitmap.
    UIComp* MakeImage(const char* part, int index, UIComp* parent);
    // "group_%d": a marker with the prototype's area under the aligner, scaled by the table for 1 to 8
    // groups.
    UIComp* Group(int index, UIComp* marker, UIComp* aligner, int groupCount);

  private:
    ScreenLevelEnded* screen;
    String prefix;
};
} // namespace levelended
