// Helpers the level-ended screen and its cards share: translations, formats checked against their source,
// the active profile, sounds, component properties and the engine's statistic and graphics tables.
#pragma once

#include "cv/MathUtil.h"
#include "cv/String.h"

class Profile;
class UIComp;
struct cv_graphics_api_t;

namespace levelended
{
// The translation, or the text itself.
const char* Translate(const char* text);
// True when the format's conversions are, in order, a prefix of the expected letters (at most all of them)
// and no other conversion is used; "%%" is allowed. A translated format that fails this is not used, so
// a localisation file can never make a format read arguments that are not there.
bool FormatMatches(const char* format, const char* expected, bool allowFewer);
Profile* ActiveProfile();
const char* ProfileValue(const char* array, const char* node, const char* key);
int ProfileInt(const char* array, const char* node, const char* key);
void SetProfileValue(const char* array, const char* node, const char* key, const char* text);
void SaveProfiles();
// While held (the sample preview), SaveProfiles writes nothing.
void LevelEnded_HoldProfileWrites(bool held);
bool IsTrueText(const char* text);
// The sound by name through the engine's audio table, played at volume 1, pan 0, frequency 1.
void PlaySound(const char* name);
uint32_t GetTimeMs();
cv_graphics_api_t* Graphics();
// Alpha clamp(2 x card alpha, 0, 1) on the component, visible while it is above 0.000001.
void FadeArea(UIComp* comp, float cardAlpha);
void SetAlphaProperty(UIComp* comp, float alpha);
void SetFloatProperty(UIComp* comp, const char* property, float value);
void SetText(UIComp* comp, const char* text);
// "+%d|img src='ui/gfx/crystal_shard.png'|" and its half-size form.
String CrystalText(int amount, bool small);
// The analytics event through the services, or by name through the statistic table.
void SendAnalytics(const char* name, const char* const* keys, const int* values, int count);
void LogPlayEvent(const char* text);
void LogPlayEventI(const char* text, int value);
void ChangeCrystals(int amount, bool report);
} // namespace levelended
