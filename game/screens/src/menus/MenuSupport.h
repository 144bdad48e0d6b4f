// Small helpers the menu screens share: product features, the active profile's values, the engine's
// graphics table, and the parts of numbered component names.
#pragma once

#include "cv/String.h"
#include "cv/cv_api.h"

class Profile;
class UIComp;

namespace menus
{
bool ProductFeatureExists(const char* word);
const char* ProductValue(const char* name);
// The engine's root table; every call below checks its slot.
cv_api_t* Api();
const char* CallExtension(const char* name, const char* parameter);
bool FileExists(const char* path);
// The text in the language the game runs in; the text itself without a translation ("" for null).
const char* Translate(const char* text);
// Null without a graphics table (tests, headless starts without a renderer).
cv_graphics_api_t* Graphics();
Profile* ActiveProfile();
// Null when there is no active profile or no such value.
const char* ProfileValue(const char* array, const char* node, const char* key);
// "1", "true" or "TRUE".
bool IsTrueText(const char* text);
bool ProfileValueIs(const char* array, const char* node, const char* key, const char* text);
// Segments split at '_': the first, the second, and the third read as a number (-1 when there is none).
struct NameSegments
{
    String first;
    String second;
    int number = -1;
};
NameSegments SplitName(const char* name);
// The first "%s" of the format replaced by the argument; other '%' signs stay as they stand, so a
// translated format can never read arguments that are not there.
String FormatOneText(const char* format, const char* argument);
void SetVisible(UIComp* comp, bool visible, bool animated);
// Hangs the component under the parent keeping its offset in the parent's frame (it moves with the parent);
// a parent inside the component itself is refused.
void SetParent(UIComp* comp, UIComp* parent);
} // namespace menus
