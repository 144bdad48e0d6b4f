// Small helpers the game modes share: the Stage screen's components, translated texts and the crystal
// placement on a marker.
#pragma once

#include "cv/String.h"

class Stage;
class StageObject;
class UIComp;
class UICompTextbox;
class UICompSlider;

namespace modes
{
// A component of the "Stage" screen, null when the screen or the component is missing.
UIComp* StageComp(const char* name);
UICompTextbox* StageTextbox(const char* name);
UICompSlider* StageSlider(const char* name);
bool HasStageScreen();
void SetStageCompVisible(const char* name, bool visible);
// The text translated, the text itself when there is no translation.
const char* Translate(const char* text);
// A translated format with one float (and optionally one int) argument, checked before use: a translation
// whose conversions differ from the source's falls back to the source text.
String FormatTranslated(const char* source, double value);
String FormatTranslated(const char* source, double value, int second);
// Up to 2048 markers with the id whose key-values hold no live stage-object reference of the name.
int CollectFreeMarkers(Stage* stage, const char* id, const char* reference, StageObject** free, int capacity);
// The effect, a cleared spot and a crystal sprout on the marker, anchored both ways; the crystal or null.
StageObject* PlaceCrystalAtMarker(Stage* stage, StageObject* marker, const char* actorType);
} // namespace modes
