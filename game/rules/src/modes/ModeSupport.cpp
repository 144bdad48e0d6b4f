/*
 * Game modes reach the "Stage" screen, localized texts and crystal markers through these stateless
 * functions. The component helpers look the screen up afresh on each call and turn a missing
 * screen or component into null. Translated formats have their conversions checked before a value
 * is formatted with them. For crystals, a mode can first collect the free markers and then place a
 * crystal on one, which writes the reference that a later search tests.
 */
#include "ModeSupport.h"

#include <cstring>

#include "actors/types/ActorType.h"
#include "cv/LocalizationManager.h"
#include "framework/screens/Screen.h"
#include "rules/director/GameDirector.h"
#include "ui/UIComp.h"
#include "ui/UICompSlider.h"
#include "ui/UICompTextbox.h"
#include "world/Stage.h"
#include "cv/UnsetHook.h"

namespace modes
{
namespace
{
Screen* StageScreen()
{
    return Screen::FindScreen("Stage");
}
} // namespace

bool HasStageScreen()
{
    return StageScreen() != nullptr;
}

UIComp* StageComp(const char* name)
{
    Screen* screen = StageScreen();
    return screen != nullptr ? screen->GetComp(name) : nullptr;
}

UICompTextbox* StageTextbox(const char* name)
{
    Screen* screen = StageScreen();
    // The plain lookup runs first, so the typed GetComp is called only for a name the screen
    // holds.
    return screen != nullptr && screen->GetComp(name) != nullptr ? screen->GetComp<UICompTextbox>(name)
                                                                 : nullptr;
}

UICompSlider* StageSlider(const char* name)
{
    Screen* screen = StageScreen();
    return screen != nullptr && screen->GetComp(name) != nullptr ? screen->GetComp<UICompSlider>(name)
                                                                 : nullptr;
}

void SetStageCompVisible(const char* name, bool visible)
{
    if (UIComp* comp = StageComp(name))
    {
        comp->SetVisible(visible);
    }
}

const char* Translate(const char* text)
{
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const char* translated = localization != nullptr ? localization->Translate(text) : nullptr;
    return translated != nullptr ? translated : text;
}

namespace
{
// The conversion letters of a printf format in order ('%%' skipped); false for '*' widths or a bad end.
bool Conversions(const char* format, String* letters)
{
    String found;
    for (const char* p = format; *p != '\0'; ++p)
    {
        if (*p != '%')
        {
            continue;
        }
        ++p;
        if (*p == '%')
        {
            continue;
        }
        // The end of the text is tested first because strchr also finds the terminating zero of
        // its own list, which would carry p past the end of the format.
        while (*p != '\0' && strchr("-+ #0123456789.", *p) != nullptr)
        {
            ++p;
        }
        if (*p == '\0' || *p == '*')
        {
            return false;
        }
        // For "%.1f of %d" the loop skips ".1", keeps f and later appends d, which gives "fd".
        found = String::Format("%s%c", found.CStr(), *p);
    }
    *letters = found;
    return true;
}

const char* CheckedFormat(const char* source, const char* expected)
{
    const char* translated = Translate(source);
    String letters;
    // Equal pointers mean there is no translation, so the source goes out unchecked and must
    // itself fit the arguments. A translation with "%d" before "%f" yields "df" instead of "fd"
    // and is dropped, since printf-style formatting would read the arguments with the wrong types.
    if (translated != source && (!Conversions(translated, &letters) || strcmp(letters.CStr(), expected) != 0))
    {
        return source;
    }
    return translated;
}
} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
String FormatTranslated(const char* source, double value)
{
    return String::Format(CheckedFormat(source, "f"), value);
}

String FormatTranslated(const char* source, double value, int second)
{
    return String::Format(CheckedFormat(source, "fd"), value, second);
}
#pragma GCC diagnostic pop

int CollectFreeMarkers(Stage* stage, const char* id, const char* reference, StageObject** free, int capacity)
{
    if (stage == nullptr)
    {
        return 0;
    }
    StageObject** markers = stage->AcquireQueryBuffer();
    int found = stage->GetMarkersById(markers, 2048, id);
    int count = 0;
    for (int i = 0; i < found && count < capacity; ++i)
    {
        KeyValueStageObjectReference* held = markers[i]->keyValues.GetKeyValueStageObjectReference(reference);
        if (held == nullptr)
        {
            free[count++] = markers[i];
        }
    }
    return count;
}

StageObject* PlaceCrystalAtMarker(Stage* stage, StageObject* marker, const char* actorType)
{
    GameDirector& director = GameDirector::Get();
    DirectorServices& services = director.Services();
    Vector3 position = marker->transform.worldPosition;
    float angle = marker->transform.GetWorldAngle();
    if (CV_HookSet(services.EmitEffect, "DirectorServices.EmitEffect"))
    {
        services.EmitEffect(stage, "effects/statue-appears.xml", position, angle);
    }
    // The spot is cleared before the crystal is created, so the new actor is not yet there to be
    // caught by it.
    director.ClearArea(position.x, position.y, 50.0f);
    ActorType* type = ActorTypeRegistry::Global().GetActorType(actorType, true);
    StageObject* crystal = type != nullptr ? stage->CreateActor(type, position, false, angle) : nullptr;
    if (crystal != nullptr)
    {
        // Once both are set, CollectFreeMarkers asked for "crystal" passes over this marker. If
        // the type or the actor is missing, neither is written and the marker stays as it was.
        crystal->keyValues.SetStageObjectReference("anchor_marker", marker);
        marker->keyValues.SetStageObjectReference("crystal", crystal);
    }
    return crystal;
}
} // namespace modes
