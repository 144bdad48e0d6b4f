// The game script API's feedback channels: looping sounds tied to actors, tooltips, target arrows, screen
// shake and named slow-motion periods.
#include "GameScriptNatives.h"
#include "ScriptSupport.h"
#include "StageScriptSupport.h"
#include "actors/core/SOActor.h"
#include "actors/weapons/LoopingSoundList.h"
#include "rules/director/GameDirector.h"
#include "screens/level/TargetPointers.h"
#include "screens/level/TooltipManager.h"

using namespace stagescript;

namespace
{
// A missing, non-string or empty name is no sound.
cv_sound_t* ReadSound(HSQUIRRELVM vm, SQInteger index)
{
    const SQChar* name = nullptr;
    // The first character may be looked at only after the read succeeded, since name is still null
    // when it fails.
    if (!scriptargs::String(vm, index, &name) || name[0] == 0)
    {
        return nullptr;
    }
    cv_api_t* api = Scripting_GetEngineApi();
    cv_audio_api_t* audio = api != nullptr ? api->audio : nullptr;
    // A missing engine interface, audio part or function gives null just as a missing name does,
    // so the caller cannot tell these cases apart.
    return audio != nullptr && audio->GetSound != nullptr ? audio->GetSound(name) : nullptr;
}

// The object of the handle at the position; a non-number is reported with the shared text.
bool ReadObject(HSQUIRRELVM vm, SQInteger index, StageObject** object)
{
    // A result of true means only that the argument was a number. The object may still be null
    // when the handle leads nowhere, so callers have to test both.
    SQInteger handle = 0;
    if (!scriptargs::Integer(vm, index, &handle))
    {
        SCRIPT_REPORT(1, "GetStageObject - bad stage object index");
        return false;
    }
    *object = FindObject(handle);
    return true;
}
} // namespace

namespace gamenatives
{
// Arguments are counted from the top: the actor at -4, then the start, loop and end sounds. An id
// is pushed in any case: 0 if there is no actor, otherwise the one the list returned, which the
// script keeps for Game_StopLoopingSound.
SQInteger Game_StartLoopingSound(HSQUIRRELVM vm)
{
    SQInteger handle = 0;
    SOActor* actor = scriptargs::Integer(vm, -4, &handle)
                         ? SOActor_From(FindObjectOfKind(handle, SO_KIND_ACTOR))
                         : nullptr;
    int32_t id = 0;
    if (actor != nullptr)
    {
        // Any of the three may be null and goes to the list as such; a bad sound name alone does
        // not stop the call.
        cv_sound_t* start = ReadSound(vm, -3);
        cv_sound_t* loop = ReadSound(vm, -2);
        cv_sound_t* end = ReadSound(vm, -1);
        id = LoopingSoundList::Global().Start(actor, start, loop, end);
    }
    sq_pushinteger(vm, id);
    return 1;
}

SQInteger Game_StopLoopingSound(HSQUIRRELVM vm)
{
    SQInteger id = 0;
    if (scriptargs::Integer(vm, -1, &id))
    {
        LoopingSoundList::Global().Stop((int32_t)id);
    }
    return 0;
}

// Acts on the whole list and takes no id, as does its counterpart Game_ContinueLoopingSounds.
SQInteger Game_PauseLoopingSounds(HSQUIRRELVM vm)
{
    (void)vm;
    LoopingSoundList::Global().PauseAll();
    return 0;
}

SQInteger Game_ContinueLoopingSounds(HSQUIRRELVM vm)
{
    (void)vm;
    LoopingSoundList::Global().ResumeAll();
    return 0;
}

// All three arguments are checked before the object is tested, so a bad text or scale is reported
// even when the handle leads to no object.
SQInteger Game_AddTooltip(HSQUIRRELVM vm)
{
    StageObject* object = nullptr;
    const SQChar* text = nullptr;
    SQFloat scale = 0.0f;
    if (!ReadObject(vm, -3, &object))
    {
        return 0;
    }
    if (!scriptargs::String(vm, -2, &text))
    {
        SCRIPT_REPORT(1, "sqf_AddTooltip - bad tooltip text");
        return 0;
    }
    if (!scriptargs::Float(vm, -1, &scale))
    {
        SCRIPT_REPORT(1, "sqf_AddTooltip - bad scale");
        return 0;
    }
    if (object != nullptr)
    {
        // The serial goes along with the pointer because an object's slot may later hold another
        // object, and the pointer alone would not show the difference.
        TooltipManager::Get().AddTooltip(object, object->GetSerial(), text, TooltipManager::kAllButtons,
                                         scale);
    }
    return 0;
}

// Needs no id from Game_AddTooltip: the tooltip is found by the object it was added to.
SQInteger Game_RemoveTooltip(HSQUIRRELVM vm)
{
    StageObject* object = nullptr;
    if (ReadObject(vm, -1, &object) && object != nullptr)
    {
        TooltipManager::Get().RemoveTooltip(object);
    }
    return 0;
}

SQInteger Game_AddTargetArrow(HSQUIRRELVM vm)
{
    StageObject* object = nullptr;
    SQFloat scale = 0.0f;
    if (!ReadObject(vm, -2, &object))
    {
        return 0;
    }
    // Required, though the arrow's look does not depend on it.
    if (!scriptargs::Float(vm, -1, &scale))
    {
        SCRIPT_REPORT(1, "sqf_AddTargetArrow - bad scale");
        return 0;
    }
    if (object != nullptr)
    {
        TargetPointers::Get().AddPointer(object, object->GetSerial());
    }
    return 0;
}

// Takes amplitude, frequency and duration from -3, -2 and -1. The first bad value is reported and
// ends the call, so the camera never gets a half-read shake.
SQInteger Game_ShakeScreen(HSQUIRRELVM vm)
{
    SQFloat values[3] = {};
    static const char* const kBad[] = {"sqf_ShakeScreen - bad amplitude", "sqf_ShakeScreen - bad frequency",
                                       "sqf_ShakeScreen - bad duration"};
    for (int i = 0; i < 3; ++i)
    {
        if (!scriptargs::Float(vm, -3 + i, &values[i]))
        {
            SCRIPT_REPORT(1, "%s", kBad[i]);
            return 0;
        }
    }
    GameDirector::Get().GetCamera().AddCamShake(values[0], values[1], values[2]);
    return 0;
}

SQInteger Game_AddTimeDilation(HSQUIRRELVM vm)
{
    const SQChar* name = nullptr;
    SQFloat duration = 0.0f;
    SQFloat slowDown = 0.0f;
    // Reads name, duration and slow-down in this order from position 2 on. If that fails, this
    // function drops the call and adds no report of its own.
    if (scriptargs::Run(vm, 2, &name, &duration, &slowDown))
    {
        GameDirector::Get().AddTimeDilation(name, false, duration, slowDown);
    }
    return 0;
}
} // namespace gamenatives
