// The timed events of intro scenes: fades, moves, turns, colours, scales, sounds and the scene's end.
#include <cstdlib>
#include <cstring>

#include "cv/DataManager.h"
#include "framework/FrameworkApi.h"
#include "framework/ScreenIntro.h"
#include "framework/screens/ScreenManager.h"

namespace
{
// Builds the timed actions of intro scenes from their type names and applies them to intro
// objects. IntroAction::Create picks the subclass and sets its target; after that, Update is
// called with the scene clock. Most actions ask Progress how far they have come and write the
// resulting alpha, position, angle, scale or colour straight into the target, while sound actions
// compare the clock with start themselves. An action that has finished clears its active flag. The
// order of kTypeNames has to match IntroActionType, because an index into it is cast to that enum.
const char* const kTypeNames[] = {"FADE_IN", "FADE_IN_OUT", "FADE_OUT", "END_SCENE", "END_SOUND",
                                  "PLAY",    "MOVE",        "ROTATE",   "COLOR",     "SCALE"};
// Turns degrees into radians: 90 becomes about 1.571.
constexpr float kDegrees = 3.14159265358979f / 180.0f;

// The fallback covers a null node and a missing or empty value. Text that is not a number gives 0,
// because that is what atof returns for it.
float FloatValue(const DMNode* node, const char* key, float fallback)
{
    const char* text = node != nullptr ? node->GetValue(key) : nullptr;
    return text != nullptr && text[0] != 0 ? (float)atof(text) : fallback;
}

class IntroFadeAction : public IntroAction
{
  public:
    explicit IntroFadeAction(IntroActionType actionType) : IntroAction(actionType) {}
    void Update(uint32_t clock) override
    {
        float p = 0.0f;
        if (!Progress(clock, &p))
        {
            return;
        }
        if (type == INTRO_FADE_IN)
        {
            target->alpha = p;
        }
        else if (type == INTRO_FADE_OUT)
        {
            target->alpha = 1.0f - p;
        }
        else
        {
            // Rises over the first tenth, holds at 1 and falls over the last tenth: p = 0.05 gives
            // 0.5, p = 0.5 gives 1, p = 0.95 gives 0.5.
            target->alpha = p < 0.1f ? 10.0f * p : (p > 0.9f ? 10.0f - 10.0f * p : 1.0f);
            // The object's sound starts once, on the first update that makes it visible. Its
            // channel is not stored in the target, unlike with PLAY.
            if (!played && target->sound != nullptr && target->alpha > 0.0f)
            {
                played = true;
                Intro_PlaySound(target->sound, target->volume);
            }
        }
    }

  private:
    bool played = false;
};

// Acts once, on the first update at or after start. Progress is not used, so a duration has no
// effect here.
class IntroSoundAction : public IntroAction
{
  public:
    explicit IntroSoundAction(IntroActionType actionType) : IntroAction(actionType) { parallel = 1; }
    void Update(uint32_t clock) override
    {
        if ((float)clock < start)
        {
            return;
        }
        active = 0;
        if (type == INTRO_PLAY)
        {
            if (target->sound != nullptr)
            {
                // The channel is kept in the object so that a later END_SOUND on the same object
                // can stop it.
                target->channel = Intro_PlaySound(target->sound, target->volume);
            }
            return;
        }
        cv_api_t* api = Framework_GetEngineApi();
        if (target->channel > 0 && api != nullptr && api->audio != nullptr &&
            api->audio->StopChannel != nullptr)
        {
            api->audio->StopChannel(target->channel);
        }
    }
};

// MOVE, ROTATE, COLOR and SCALE start from the object's values as the file gave them.
class IntroAnimateAction : public IntroAction
{
  public:
    // Start values are copied when the action is created, not when its time comes, so changes made
    // by other actions in between do not move the starting point. Without an object the defaults
    // of the fields apply.
    IntroAnimateAction(IntroActionType actionType, const DMNode* node, const IntroObject* object)
        : IntroAction(actionType)
    {
        if (object != nullptr)
        {
            from[0] = object->x;
            from[1] = object->y;
            from[2] = object->angle;
            from[3] = object->scale;
            fromColor = object->color;
        }
        switch (actionType)
        {
        case INTRO_MOVE:
            to[0] = FloatValue(node, "pos_x", 0.5f);
            to[1] = FloatValue(node, "pos_y", 0.5f);
            break;
        case INTRO_ROTATE:
            // The scene file gives degrees, while the object's angle is held in radians.
            to[2] = FloatValue(node, "angle", 90.0f) * kDegrees;
            break;
        case INTRO_SCALE:
            relativeScale = FloatValue(node, "relative_scale", 2.0f);
            break;
        // Only COLOR gets here. A node without a colour fades to white.
        default:
        {
            const char* text = node != nullptr ? node->GetValue("color") : nullptr;
            toColor = Intro_ParseColor(text != nullptr ? text : "ffffff");
            break;
        }
        }
    }

    void Update(uint32_t clock) override
    {
        float p = 0.0f;
        if (!Progress(clock, &p))
        {
            return;
        }
        switch (type)
        {
        case INTRO_MOVE:
            target->x = from[0] + (to[0] - from[0]) * p;
            target->y = from[1] + (to[1] - from[1]) * p;
            break;
        case INTRO_ROTATE:
            target->angle = from[2] + (to[2] - from[2]) * p;
            break;
        case INTRO_SCALE:
            // The factor grows from 1 to relativeScale. With a starting scale of 0.5 and a factor
            // of 2, halfway gives 0.5 * 1.5 = 0.75 and the end gives 1.
            target->scale = from[3] * (1.0f + (relativeScale - 1.0f) * p);
            break;
        default:
        {
            // Progress can report more than 1 on the last update, so the share is capped to land
            // exactly on toColor. Alpha is left alone here.
            float q = p < 1.0f ? p : 1.0f;
            target->color.r = fromColor.r + (toColor.r - fromColor.r) * q;
            target->color.g = fromColor.g + (toColor.g - fromColor.g) * q;
            target->color.b = fromColor.b + (toColor.b - fromColor.b) * q;
            break;
        }
        }
    }

  private:
    // The slots are x, y, angle and scale, in that order.
    float from[4] = {0.5f, 0.5f, 0.0f, 1.0f};
    float to[4] = {0.5f, 0.5f, 0.0f, 1.0f};
    float relativeScale = 2.0f;
    Color fromColor = {1, 1, 1, 1};
    Color toColor = {1, 1, 1, 1};
};

class IntroEndSceneAction : public IntroAction
{
  public:
    // Works on screens rather than on an intro object, so it needs no target.
    IntroEndSceneAction() : IntroAction(INTRO_END_SCENE) { needsTarget = 0; }
    void Update(uint32_t clock) override
    {
        float p = 0.0f;
        // The duration is a delay: nothing happens until it has fully passed. With no duration the
        // scene ends on the first update from start on.
        if (!Progress(clock, &p) || p < 1.0f)
        {
            return;
        }
        ScreenManager& manager = GetScreenManager();
        // With a screen to push, that screen gets its return target before the switch to it. The
        // END_SCENE message follows in either case.
        if (!pushScreen.IsEmpty())
        {
            manager.SendScreenMessage(Screen::FindScreen(pushScreen.CStr()), "ReturnTarget", "WorldMap");
            manager.SwitchScreen(pushScreen.CStr());
        }
        manager.SendScreenMessage(Screen::FindScreen("QuillonGameIntro"), "ACTION", "END_SCENE");
    }
};
} // namespace

// Reads six or eight hex digits, in either case, as red, green, blue and optional alpha. "ff8000"
// gives 1, about 0.502, 0 and alpha 1. Null, another length or a wrong digit gives opaque white.
Color Intro_ParseColor(const char* text)
{
    Color color = {1, 1, 1, 1};
    size_t length = text != nullptr ? strlen(text) : 0;
    if (length != 6 && length != 8)
    {
        return color;
    }
    // Channels are collected here and copied only after the last digit has proved valid, so a bad
    // text never yields a half-read colour.
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < length; i += 2)
    {
        int value = 0;
        for (size_t k = i; k < i + 2; ++k)
        {
            char c = text[k];
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0)
            {
                return color;
            }
            value = value * 16 + digit;
        }
        channels[i / 2] = (float)value / 255.0f;
    }
    color.r = channels[0];
    color.g = channels[1];
    color.b = channels[2];
    color.a = channels[3];
    return color;
}

const char* IntroAction::GetTypeName(int type)
{
    return type >= 0 && type < (int)(sizeof(kTypeNames) / sizeof(kTypeNames[0])) ? kTypeNames[type] : nullptr;
}

// Returns a new action that the caller has to delete, or null for an unknown or null name. Names
// have to match exactly.
IntroAction* IntroAction::Create(const char* name, const DMNode* node, IntroObject* target)
{
    int type = -1;
    for (int i = 0; name != nullptr && i < (int)(sizeof(kTypeNames) / sizeof(kTypeNames[0])); ++i)
    {
        if (strcmp(name, kTypeNames[i]) == 0)
        {
            type = i;
        }
    }
    IntroAction* action = nullptr;
    switch (type)
    {
    case INTRO_FADE_IN:
    case INTRO_FADE_IN_OUT:
    case INTRO_FADE_OUT:
        action = new IntroFadeAction((IntroActionType)type);
        break;
    case INTRO_END_SCENE:
    {
        action = new IntroEndSceneAction();
        const char* push = node != nullptr ? node->GetValue("push_screen") : nullptr;
        // An empty name means that no screen is pushed when the scene ends.
        action->pushScreen.Assign(push != nullptr ? push : "");
        break;
    }
    case INTRO_END_SOUND:
    case INTRO_PLAY:
        action = new IntroSoundAction((IntroActionType)type);
        break;
    case INTRO_MOVE:
    case INTRO_ROTATE:
    case INTRO_COLOR:
    case INTRO_SCALE:
        // The target is also passed to the constructor, which needs its starting values before the
        // field is set below.
        action = new IntroAnimateAction((IntroActionType)type, node, target);
        break;
    default:
        return nullptr;
    }
    action->target = target;
    return action;
}

// Returns false before start and leaves the output untouched. Otherwise it gives the elapsed
// share, not capped at 1: with start 1000 and duration 500, clock 1250 gives 0.5 and clock 1600
// gives 1.2. Reaching 1 clears active, yet still returns true so that the caller applies the final
// state.
bool IntroAction::Progress(uint32_t clock, float* progress)
{
    if ((float)clock < start)
    {
        return false;
    }
    float p = 1.0f;
    // A duration of practically zero counts as complete at once, which also avoids dividing by
    // zero.
    if (duration >= 1e-6f)
    {
        p = ((float)clock - start) / duration;
        if (p < 0.0f)
        {
            return false;
        }
    }
    if (p >= 1.0f)
    {
        active = 0;
    }
    *progress = p;
    return true;
}
