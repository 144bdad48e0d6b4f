// The intro screen: loading the intro file into scenes, running their clocks, drawing the letterboxed
// content area and the film-grain overlay, skipping, and leaving for the return target.
#include "framework/ScreenIntro.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cv/AudioManager.h"
#include "cv/Bitmap.h"
#include "cv/BlendMode.h"
#include "cv/DataManager.h"
#include "cv/FeatureManager.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/LocalizationManager.h"
#include "cv/UnsetHook.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompEmitter.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

namespace
{
// Plays an intro described by a data file: each array becomes a scene, with objects to show and
// timed actions that change them. OnScreenMessage receives the file and the return target
// beforehand, OnEnter loads bitmaps and scenes, and Update fades between scenes and passes each
// visible scene's clock to its actions. Draw fits the scenes into a 16:9 area and lays the overlay
// on top. When the last scene is ended, Finish goes to the return target, and OnLeave stops the
// sounds and releases what was loaded.
constexpr int kCacheMode = 4;
constexpr int kEmitterCapacity = 512;
constexpr float kSkipHoldSeconds = 0.75f;
constexpr float kAspect = 16.0f / 9.0f;
// A tiny noise bitmap must not ask for millions of tiles.
constexpr int kMaxOverlayTiles = 4096;
const char* const kSkipHint = "Tap and hold to skip intro.";
const char* const kMediumFont = "fonts/quillon_medium.qfn";

ScreenIntro* s_intro = nullptr;
// Every channel the intro started: stopped on leave.
Array<cv_sound_channel_t> s_channels;

cv_api_t* Api()
{
    return Framework_GetEngineApi();
}

cv_graphics_api_t* Graphics()
{
    cv_api_t* api = Api();
    return api != nullptr ? api->graphics : nullptr;
}

cv_audio_api_t* Audio()
{
    cv_api_t* api = Api();
    return api != nullptr ? api->audio : nullptr;
}

bool IsEmpty(const char* text)
{
    return text == nullptr || text[0] == 0;
}

// The fallback serves a missing or empty value only; a text that is no number reads as 0.
float FloatValue(const DMNode* node, const char* key, float fallback)
{
    const char* text = node->GetValue(key);
    return IsEmpty(text) ? fallback : (float)atof(text);
}

// Counted once per object: each object releases its own on leave, so two objects of one sound release it
// twice (a lookup that counts a record only once left it released below zero).
cv_sound_t* GetSound(const char* name)
{
    cv_audio_api_t* audio = Audio();
    return IsEmpty(name) || audio == nullptr || audio->LoadSound == nullptr ? nullptr
                                                                            : audio->LoadSound(name);
}

void ReleaseSound(cv_sound_t* sound)
{
    cv_audio_api_t* audio = Audio();
    if (sound != nullptr && audio != nullptr && audio->ReleaseSound != nullptr)
    {
        audio->ReleaseSound(sound);
    }
}

void PlayMusic(const char* name)
{
    cv_audio_api_t* lookup = Audio();
    cv_sound_t* sound = IsEmpty(name) || lookup == nullptr || lookup->GetSoundWithCacheMode == nullptr
                            ? nullptr
                            : lookup->GetSoundWithCacheMode(name, kCacheMode);
    cv_audio_api_t* audio = Audio();
    if (sound != nullptr && audio->PlayMusic != nullptr)
    {
        // Volume 1 of the player's music volume, no fade-in.
        audio->PlayMusic(sound, AudioManager::Get()->musicVolume, 0.0f);
    }
    // Kept, as the music manager keeps its tracks: playing music holds no reference of its own, and the
    // track released here would be unloaded while it plays.
}

// Text without a translation is shown as it stands in the file.
const char* Translate(const char* text)
{
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const char* translated = localization != nullptr ? localization->Translate(text) : nullptr;
    return translated != nullptr ? translated : text;
}

// Packs to alpha, red, green, blue from the highest byte down, clamped and rounded: white at alpha
// 0.18 gives 46 for the alpha byte, so 0x2EFFFFFF.
uint32_t PackColor(float r, float g, float b, float a)
{
    auto byte = [](float v) { return (uint32_t)(v <= 0.0f ? 0.0f : v >= 1.0f ? 255.0f : v * 255.0f + 0.5f); };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

void SetDrawColor(cv_graphics_api_t* g, float r, float gr, float b, float a)
{
    g->SetColor(&r, &gr, &b);
    g->SetAlpha(&a);
}

void FillRect(cv_graphics_api_t* g, float x, float y, float w, float h)
{
    // Bars of no width or height are skipped, so callers can pass a computed rest without testing
    // it.
    if (w > 0.0f && h > 0.0f)
    {
        g->DrawRect(&x, &y, &w, &h);
    }
}

int ParseNumber(const char* text)
{
    return IsEmpty(text) ? 0 : atoi(text);
}
} // namespace

// Returns 0 if nothing was played. Sounds of the intro have to go through here, since only the
// channels noted here are stopped by OnLeave.
cv_sound_channel_t Intro_PlaySound(cv_sound_t* sound, float volume)
{
    cv_audio_api_t* audio = Audio();
    if (sound == nullptr || audio == nullptr || audio->PlaySound == nullptr)
    {
        return 0;
    }
    cv_sound_channel_t channel = audio->PlaySound(sound, volume, 0.0f, 1.0f);
    if (channel != 0)
    {
        s_channels.Add(channel);
    }
    return channel;
}

IntroScene::~IntroScene()
{
    // Actions go before the objects, because they hold pointers to them as targets.
    for (IntroAction* action : actions)
    {
        delete action;
    }
    for (IntroObject* object : objects)
    {
        if (object->emitter != nullptr)
        {
            object->emitter->Clear();
            delete object->emitter;
        }
        // Gives back the one reference that LoadScenes took for this object. The bitmap is not
        // released here: it belongs to the screen's images list, which several objects may share.
        ReleaseSound(object->sound);
        ReleaseSound(object->music);
        delete object;
    }
}

ScreenIntro::ScreenIntro()
{
    SetName("QuillonGameIntro");
    introFile.Assign("animated_intro.xml");
}

ScreenIntro::~ScreenIntro()
{
    FreeScenes();
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenIntro::Preload()
{
    LoadUISetFromFile("ui/Intro.xml");
    // Sets the default file again, so a file name sent before the preload is lost.
    introFile.Assign("animated_intro.xml");
    UpdateLocalizations();
    return true;
}

void ScreenIntro::UpdateLocalizations()
{
    skipHint.Assign(Translate(kSkipHint));
}

void ScreenIntro::OnScreenMessage(const char* key, const char* value)
{
    if (key == nullptr)
    {
        return;
    }
    // A null value acts as empty text. An empty return target makes Finish go nowhere.
    const char* text = value != nullptr ? value : "";
    if (strcmp(key, "IntroSourceFile") == 0)
    {
        introFile.Assign(text);
    }
    else if (strcmp(key, "ReturnTarget") == 0)
    {
        returnTarget.Assign(text);
    }
    else if (strcmp(key, "ACTION") == 0 && strcmp(text, "END_SCENE") == 0)
    {
        // Only raises the flag; Update acts on it, once the screen is on top.
        endScene = true;
    }
}

void ScreenIntro::FreeScenes()
{
    for (IntroScene* scene : scenes)
    {
        delete scene;
    }
    scenes.Free();
}

// Appends to scenes, so the caller empties the list first. A null source is no error and gives no
// scenes. On an unknown action it stops and returns false, keeping the scenes read so far and the
// failing scene up to that event.
bool ScreenIntro::LoadScenes(const DMDatabase* source)
{
    if (source == nullptr)
    {
        return true;
    }
    cv_graphics_api_t* g = Graphics();
    const UIHooks& ui = UI_GetHooks();
    const UIParticleHooks& particles = UI_GetParticleHooks();
    for (int a = 0; a < source->GetNumberOfArrays(); ++a)
    {
        const DMArray* array = source->GetArrayByIndex(a);
        IntroScene* scene = new IntroScene();
        const char* sceneId = array->GetValue("scene_id");
        scene->id.Assign(sceneId != nullptr ? sceneId : "");
        scenes.Add(scene);
        // The scene's timeline in milliseconds, moved on by its events and starting at 0 for each
        // scene.
        float t = 0.0f;
        bool stopped = false;
        // Nodes are read once, in file order, so an object has to stand before the events that
        // target it.
        for (int n = 0; n < array->GetNumberOfNodes() && !stopped; ++n)
        {
            const DMNode* node = array->GetNodeByIndex(n);
            const char* type = node->GetValue("type");
            if (type != nullptr && strcmp(type, "OBJECT") == 0)
            {
                IntroObject* object = new IntroObject();
                const char* value = node->GetValue("id");
                object->id.Assign(value != nullptr ? value : "");
                const char* image = node->GetValue("image");
                if (!IsEmpty(image))
                {
                    // OnEnter has usually filled images already; the first entry of that name is
                    // reused without another load.
                    for (const PreloadedBitmap& entry : images)
                    {
                        if (entry.name == image)
                        {
                            object->bitmap = entry.bitmap;
                            break;
                        }
                    }
                    if (object->bitmap == nullptr && g != nullptr && g->LoadBitmap != nullptr)
                    {
                        // Kept with the preloaded ones so that the leave releases it too.
                        PreloadedBitmap entry;
                        entry.name.Assign(image);
                        entry.bitmap = g->LoadBitmap(image, kCacheMode);
                        object->bitmap = entry.bitmap;
                        images.Add(entry);
                    }
                }
                object->sound = GetSound(node->GetValue("sound"));
                const char* music = node->GetValue("music");
                if (!IsEmpty(music))
                {
                    object->music = GetSound(music);
                    // With several music objects the last one in the file wins. OnBackAction plays
                    // this track.
                    musicName.Assign(music);
                }
                const char* text = node->GetValue("text");
                if (!IsEmpty(text))
                {
                    object->text.Assign(Translate(text));
                }
                const char* effect = node->GetValue("effect");
                if (!IsEmpty(effect) && CV_HookSet(ui.acquireFX, "UIHooks.acquireFX"))
                {
                    object->effect = ui.acquireFX(effect);
                    // The emitter is made only for an effect that was found, so Draw asks for both
                    // before it emits.
                    if (object->effect != nullptr &&
                        CV_HookSet(particles.createPool, "UIParticleHooks.createPool"))
                    {
                        object->emitter = particles.createPool();
                        if (object->emitter != nullptr)
                        {
                            object->emitter->Init(kEmitterCapacity);
                        }
                    }
                }
                // The file has degrees, the drawing calls take radians: 90 becomes about 1.571.
                object->angle = FloatValue(node, "angle", 0.0f) * 3.14159265358979f / 180.0f;
                // Positions are fractions of the content area, so the default 0.5 and 0.5 is its
                // middle at any resolution.
                object->x = FloatValue(node, "pos_x", 0.5f);
                object->y = FloatValue(node, "pos_y", 0.5f);
                object->scale = FloatValue(node, "scale", 1.0f);
                object->volume = FloatValue(node, "volume", 1.0f);
                const char* blend = node->GetValue("blend");
                object->blendMode = IsEmpty(blend) ? CV_BLEND_MODE_NORMAL : CV_BlendModeFromString(blend);
                // Milliseconds between emissions; Draw turns them into seconds.
                object->interval = FloatValue(node, "interval", 1000.0f);
                const char* color = node->GetValue("color");
                object->color = Intro_ParseColor(IsEmpty(color) ? "ffffff" : color);
                // Objects start invisible, because Draw multiplies by this value, and stay so
                // until an action raises it.
                object->alpha = 0.0f;
                scene->objects.Add(object);
            }
            else if (type != nullptr && strcmp(type, "EVENT") == 0)
            {
                const char* actionName = node->GetValue("action");
                const char* eventId = node->GetValue("id");
                const char* targetName = node->GetValue("target_object");
                IntroObject* target = nullptr;
                // The search does not stop at a hit, so of several objects with the same id the
                // last one is taken.
                for (IntroObject* object : scene->objects)
                {
                    if (targetName != nullptr && object->id == targetName)
                    {
                        target = object;
                    }
                }
                IntroAction* action = IntroAction::Create(actionName, node, target);
                // Without a known action the rest of the scene cannot be timed, so reading stops
                // here.
                if (action == nullptr)
                {
                    Api()->Report(CV_LOG_ERROR, "Invalid Event type '%s' for %s",
                                  actionName != nullptr ? actionName : "", eventId != nullptr ? eventId : "");
                    stopped = true;
                    break;
                }
                action->id.Assign(eventId != nullptr ? eventId : "");
                // Reported but kept: the event still takes its time on the timeline, while Update
                // skips it for want of a target.
                if (target == nullptr && action->needsTarget)
                {
                    Api()->Report(CV_LOG_ERROR, "Event '%s' can't find Target Object '%s'", action->id.CStr(),
                                  targetName != nullptr ? targetName : "");
                }
                // Milliseconds, where a missing delay means 1000 and a missing duration 0.
                float delay =
                    (float)(IsEmpty(node->GetValue("delay")) ? 1000 : atoi(node->GetValue("delay")));
                float duration =
                    (float)(IsEmpty(node->GetValue("duration")) ? 0 : atoi(node->GetValue("duration")));
                action->duration = duration;
                bool onText = target != nullptr && !target->text.IsEmpty();
                // Events on text hang off the timeline without moving it. From t 0, an image event
                // with delay 500 and duration 2000 starts at 500 and leaves t at 2500. A text
                // event with delay 1000 then starts at 3500, with t still 2500.
                if (onText)
                {
                    action->start = t + delay;
                }
                else
                {
                    t += delay;
                    action->start = t;
                }
                // A parallel action counts its delay but not its duration: from t 2500 with delay
                // 100, it starts at 2600 and the next event counts from 2600. Without a target the
                // parallel flag has no effect, and the duration counts.
                if (!(target != nullptr && (action->parallel || onText)))
                {
                    t = action->start + duration;
                }
                scene->actions.Add(action);
            }
        }
        // Stable, so that equal start times keep the file's order.
        for (int i = 1; i < scene->actions.Count(); ++i)
        {
            IntroAction* moving = scene->actions[i];
            int j = i - 1;
            // Sorting is needed because an event on text may start later than events that follow
            // it in the file. The strict comparison is what leaves equal start times unswapped.
            for (; j >= 0 && scene->actions[j]->start > moving->start; --j)
            {
                scene->actions[j + 1] = scene->actions[j];
            }
            scene->actions[j + 1] = moving;
        }
        if (stopped)
        {
            return false;
        }
    }
    return true;
}

void ScreenIntro::OnEnter()
{
    cv_graphics_api_t* g = Graphics();
    EmberlineHooks& hooks = GetEmberlineHooks();
    // A hold that was cut short by leaving must not count towards the next visit.
    skipHold = false;
    holdTime = 0.0f;
    if (g != nullptr && g->LoadBitmap != nullptr)
    {
        overlay.noiseBitmap = g->LoadBitmap("filters/filter-noise.png", kCacheMode);
        overlay.edgesBitmap = g->LoadBitmap("filters/filter-edges.png", kCacheMode);
    }
    overlay.seed = rand();
    overlay.noiseBlendMode = CV_BLEND_MODE_SUBTRACTIVE;
    overlay.noiseColor[0] = overlay.noiseColor[1] = overlay.noiseColor[2] = 1.0f;
    overlay.edgesBlendMode = CV_BLEND_MODE_SUBTRACTIVE;
    // Both fades start from the present value, so coming back to the screen makes no jump.
    // OverlayFade::Advance then takes one second to reach 0.02 for the noise and 0.18 for the
    // edges.
    overlay.noiseFade.from = overlay.noiseFade.value;
    overlay.noiseFade.to = 0.02f;
    overlay.noiseFade.t = 0.0f;
    overlay.noiseTileScale = 1.25f;
    overlay.edgesFade.from = overlay.edgesFade.value;
    overlay.edgesFade.to = 0.18f;
    overlay.edgesFade.t = 0.0f;
    for (float& c : overlay.edgesColor)
    {
        c = 1.0f;
    }
    overlay.alternate = false;
    // Only forgets the channel numbers; the stopping was done by OnLeave.
    s_channels.Free();
    cv_audio_api_t* audio = Audio();
    if (audio != nullptr && audio->StopMusic != nullptr)
    {
        audio->StopMusic(1.0f);
    }

    // The previous database goes; the intro acknowledges itself unless chosen from the intro selection.
    DataManager* data = DataManager::GetFrameworkInstance();
    if (database != nullptr)
    {
        // The database outlives OnLeave and is released here, on the next entry, before the new
        // one is fetched.
        data->ReleaseDatabase(database);
        database = nullptr;
    }
    // Cleared before LoadScenes, so that an intro without music does not inherit the last one's
    // track.
    musicName.Clear();
    if (!GetScreenManager().IsScreenInStackByName("IntroSelection") &&
        CV_HookSet(hooks.rules.AcknowledgeProfileNode, "EmberlineRulesHooks.AcknowledgeProfileNode"))
    {
        hooks.rules.AcknowledgeProfileNode("INTRO", introFile.CStr());
    }
    database = data->GetDatabase(introFile.CStr());
    // A file that gives no database leads to zero scenes, and the first end request then finishes
    // the intro.
    sceneCount = database != nullptr ? database->GetNumberOfArrays() : 0;
    for (int a = 0; a < sceneCount; ++a)
    {
        const DMArray* array = database->GetArrayByIndex(a);
        for (int n = 0; n < array->GetNumberOfNodes(); ++n)
        {
            const char* image = array->GetNodeByIndex(n)->GetValue("image");
            if (!IsEmpty(image) && g != nullptr && g->LoadBitmap != nullptr)
            {
                // One entry for each node, even if a name repeats, so that OnLeave releases a
                // bitmap exactly as often as it was loaded.
                PreloadedBitmap entry;
                entry.name.Assign(image);
                entry.bitmap = g->LoadBitmap(image, kCacheMode);
                images.Add(entry);
            }
        }
    }
    currentScene = 0;
    // The old scenes must go before LoadScenes appends, and the images above must be loaded
    // already for it to find them.
    FreeScenes();
    LoadScenes(database);
    running = true;
    if (Framework_IsDeveloperMode() &&
        CV_HookSet(hooks.content.ReloadAllParticleEffects, "EmberlineContentHooks.ReloadAllParticleEffects"))
    {
        hooks.content.ReloadAllParticleEffects();
    }
}

void ScreenIntro::OnLeave()
{
    for (IntroScene* scene : scenes)
    {
        scene->clock = 0;
    }
    cv_audio_api_t* audio = Audio();
    // The channels are stopped before FreeScenes releases the sounds they play.
    for (cv_sound_channel_t channel : s_channels)
    {
        if (audio != nullptr && audio->StopChannel != nullptr)
        {
            audio->StopChannel(channel);
        }
    }
    s_channels.Free();
    cv_graphics_api_t* g = Graphics();
    // The scenes still hold these bitmap pointers for a moment, but their destructor does not use
    // them.
    for (const PreloadedBitmap& entry : images)
    {
        if (entry.bitmap != nullptr && g != nullptr && g->ReleaseBitmap != nullptr)
        {
            g->ReleaseBitmap(entry.bitmap);
        }
    }
    images.Free();
    sounds.Free();
    FreeScenes();
    PlayMusic("music/main_title");
}

void ScreenIntro::OnBackAction()
{
    // Finish may lead to OnLeave, which starts the title music. The intro's own track is therefore
    // asked for afterwards, and musicName is still set because neither of the two clears it.
    Finish();
    if (!musicName.IsEmpty())
    {
        PlayMusic(musicName.CStr());
    }
}

bool ScreenIntro::OnInputEvent(cv_event_t* event)
{
    if (event == nullptr)
    {
        return true;
    }
    if (Framework_IsDeveloperMode() && event->type == CV_EVENT_KEY_DOWN && scenes.Count() > 0)
    {
        scenes[0]->clock += 500;
    }
    // Only the first pointer counts: its press starts the hold and its release ends it. Without
    // virtual controls there is no skipping by hold.
    if (GetFeatureManager().ProductFeatureExists("VIRTUAL_CONTROLS") &&
        (event->type == CV_EVENT_POINTER_PRESSED || event->type == CV_EVENT_POINTER_RELEASED) &&
        CV_EventGet<int8_t>(event, CV_EVENT_AT_POINTER_INDEX) == 0)
    {
        skipHold = event->type == CV_EVENT_POINTER_PRESSED;
    }
    // True for every event, handled or not.
    return true;
}

void ScreenIntro::Update(float dt)
{
    if (skipHold)
    {
        holdTime += dt;
        // The time is not set back after a skip, so a pointer held beyond 0.75 seconds ends one
        // more scene with each further update, down to the last.
        if (holdTime > kSkipHoldSeconds)
        {
            endScene = true;
        }
    }
    else
    {
        // Letting go starts the count anew; short taps do not add up.
        holdTime = 0.0f;
    }
    ScreenManager& manager = GetScreenManager();
    // A new seed shifts and turns the noise tiles, which makes the film grain move.
    if (manager.IsIntervalElapsed(0.02f))
    {
        overlay.seed = rand();
        overlay.noiseBlendMode = overlay.alternate ? CV_BLEND_MODE_MULTIPLY_ADD : CV_BLEND_MODE_SUBTRACTIVE;
    }
    overlay.noiseFade.Advance(dt);
    overlay.edgesFade.Advance(dt);
    if (running)
    {
        for (int i = 0; i < scenes.Count(); ++i)
        {
            IntroScene* scene = scenes[i];
            // A full fade takes an eighth of a second. The scene before fades out while the
            // current one fades in, so both are visible and both run for that time.
            float step = 8.0f * dt;
            scene->alpha = i == currentScene ? scene->alpha + step : scene->alpha - step;
            scene->alpha = scene->alpha < 0.0f ? 0.0f : (scene->alpha > 1.0f ? 1.0f : scene->alpha);
            // A scene that cannot be seen has its clock stopped, so later scenes begin at 0 when
            // their turn comes.
            if (scene->alpha < 1e-6f)
            {
                continue;
            }
            // Cut to whole milliseconds: a frame of 16.7 ms adds 16.
            scene->clock += (uint32_t)(dt * 1000.0f);
            for (IntroObject* object : scene->objects)
            {
                if (object->emitter != nullptr)
                {
                    object->emitter->Update(dt);
                }
            }
            for (IntroAction* action : scene->actions)
            {
                // Skips events whose target was not found while loading. Actions get the scene's
                // absolute time, not a step, and come in order of their start.
                if (action->active && (action->target != nullptr || !action->needsTarget))
                {
                    action->Update(scene->clock);
                }
            }
        }
    }
    // While another screen lies on top, the request stays pending and is carried out once this one
    // is back.
    if (manager.PeekScreen(0) == this && endScene)
    {
        // Also true when there are no scenes at all.
        if (currentScene + 1 >= scenes.Count())
        {
            Finish();
        }
        else
        {
            endScene = false;
            ++currentScene;
        }
    }
}

void ScreenIntro::Finish()
{
    // Stops the scenes' clocks and fades at once, even if the change of screen takes effect later.
    running = false;
    endScene = false;
    // Copied and cleared before any switch, so that a second call finds no target and navigates
    // nowhere.
    String target = returnTarget;
    returnTarget.Clear();
    ScreenManager& manager = GetScreenManager();
    EmberlineHooks& hooks = GetEmberlineHooks();
    if (target == "MAINMENU")
    {
        manager.SwitchScreen("MainMenu");
    }
    else if (target == "LEVEL_SELECTION")
    {
        manager.SwitchScreen("WorldMap");
    }
    else if (target == "POP_SCREEN")
    {
        // Returns to whatever lies beneath instead of naming a screen.
        manager.PopScreen(this, true);
    }
    else if (strstr(target.CStr(), "PLAY_LEVEL_") != nullptr)
    {
        // PLAY_LEVEL_<chapter>_<level>: parts 2 and 3 when split at '_'.
        int numbers[2] = {0, 0};
        int part = 0;
        for (const char* p = target.CStr(); *p != 0; ++p)
        {
            if (*p == '_')
            {
                // In PLAY_LEVEL_1_12 the second underscore is followed by 1 and the third by 12.
                // Parsing stops at the first character that is no digit, so "1_12" reads as 1. A
                // missing part stays 0.
                ++part;
                if (part == 2 || part == 3)
                {
                    numbers[part - 2] = ParseNumber(p + 1);
                }
            }
        }
        int players = CV_HookSet(hooks.rules.GetNumberOfPlayers, "EmberlineRulesHooks.GetNumberOfPlayers")
                          ? hooks.rules.GetNumberOfPlayers()
                          : 0;
        // An intro opened without players gets the default one. After quick play the director
        // already has its player, and that one is kept.
        if (players == 0)
        {
            if (CV_HookSet(hooks.rules.ResetDirector, "EmberlineRulesHooks.ResetDirector"))
            {
                hooks.rules.ResetDirector();
            }
            if (CV_HookSet(hooks.rules.AddPlayer, "EmberlineRulesHooks.AddPlayer"))
            {
                hooks.rules.AddPlayer("characters/quillon.xml");
            }
            if (CV_HookSet(hooks.services.SetupPlayers, "EmberlineServiceHooks.SetupPlayers"))
            {
                hooks.services.SetupPlayers(1);
            }
            if (CV_HookSet(hooks.services.ResetPlayerSources, "EmberlineServiceHooks.ResetPlayerSources"))
            {
                hooks.services.ResetPlayerSources(0);
            }
        }
        // The chapter is set first, because the level number alone does not say which chapter it
        // belongs to.
        if (CV_HookSet(hooks.rules.SetChapter, "EmberlineRulesHooks.SetChapter"))
        {
            hooks.rules.SetChapter(numbers[0]);
        }
        if (CV_HookSet(hooks.rules.StartLevel, "EmberlineRulesHooks.StartLevel"))
        {
            hooks.rules.StartLevel(numbers[1]);
        }
    }
    else if (!target.IsEmpty())
    {
        manager.SwitchScreen(target.CStr());
    }
}

// Finds the largest 16:9 area in the window and the scale for its contents. At 1024 by 768 it is
// 1024 by 576 with y 96; at 2560 by 1080 it is 1920 by 1080 with x 320. At most one of x and y is
// above 0.
void ScreenIntro::ComputeContentArea(float* width, float* height, float* x, float* y, float* scale) const
{
    const ScreenManager& manager = GetScreenManager();
    float w = (float)manager.width;
    float h = (float)manager.height;
    // A window without height counts as 16:9, which avoids the division by zero.
    float aspect = h > 0.0f ? w / h : kAspect;
    // The small tolerance makes a window that is 16:9 but for rounding take the whole area,
    // without hairline bars.
    if (aspect + 1e-6f >= kAspect)
    {
        *height = h;
        *y = 0.0f;
        *scale = manager.minScale;
    }
    else
    {
        *height = w * 0.5625f;
        *y = (h - *height) * 0.5f;
        *scale = manager.referenceHeight > 0 ? *height / (float)manager.referenceHeight : 1.0f;
    }
    // Only for wider windows; it replaces the scale set above by one based on the width of the
    // area.
    if (aspect - 1e-6f > kAspect)
    {
        *width = h * kAspect;
        *x = (w - *width) * 0.5f;
        *scale = manager.referenceWidth > 0 ? *width / (float)manager.referenceWidth : 1.0f;
    }
    else
    {
        *width = w;
        *x = 0.0f;
    }
}

void ScreenIntro::Draw()
{
    cv_graphics_api_t* g = Graphics();
    if (g == nullptr)
    {
        return;
    }
    ScreenManager& manager = GetScreenManager();
    // The content area does not fill every window, and fading scenes let the background through,
    // so it has to be black.
    g->ClearRGB(0.0f, 0.0f, 0.0f);
    float cw = 0;
    float ch = 0;
    float cx = 0;
    float cy = 0;
    float u = 1;
    ComputeContentArea(&cw, &ch, &cx, &cy, &u);
    const float ox = manager.offsetX;
    const float oy = manager.offsetY;
    cv_font_t* font = g->GetFont != nullptr ? g->GetFont(kMediumFont) : nullptr;
    const int32_t centred = 12;
    const int32_t centredHorizontally = 8;
    for (IntroScene* scene : scenes)
    {
        if (scene->alpha < 1e-6f)
        {
            continue;
        }
        g->SetTextAlign(&centred);
        for (IntroObject* object : scene->objects)
        {
            // The object's own alpha and the scene's fade multiply, so a scene fades as a whole
            // without changing its objects.
            float alpha = object->alpha * scene->alpha;
            // The fraction is scaled to the content area and then moved by the bar and the
            // manager's offset.
            float x = ox + cx + object->x * cw;
            float y = oy + cy + object->y * ch;
            float scale = object->scale * u;
            // Set for each object, since the one before may have used another mode.
            g->SetBlendMode(object->blendMode);
            if (!object->text.IsEmpty() && font != nullptr)
            {
                g->SetTextAlign(&centredHorizontally);
                g->SetTextTransform(&scale, &scale, &object->angle);
                // The text is drawn twice, first in black two units to the right and down as a
                // shadow, then in its colour.
                SetDrawColor(g, 0, 0, 0, alpha);
                float sx = x + 2;
                float sy = y + 2;
                g->DrawText(font, &sx, &sy, "%s", object->text.CStr());
                SetDrawColor(g, object->color.r, object->color.g, object->color.b, alpha);
                g->DrawText(font, &x, &y, "%s", object->text.CStr());
            }
            if (object->effect != nullptr && object->emitter != nullptr)
            {
                // Emission happens while drawing, where the position on screen is known; the
                // particles themselves move in Update.
                if (manager.IsIntervalElapsed(object->interval * 0.001f))
                {
                    object->emitter->Emit(object->effect, x, y, true, object->angle, 0.0f);
                }
                object->emitter->Draw(alpha, u, 0.0f, 0.0f);
            }
            if (object->bitmap != nullptr)
            {
                SetDrawColor(g, object->color.r, object->color.g, object->color.b, alpha);
                g->DrawBitmapRS(object->bitmap, &x, &y, &object->angle, &scale);
            }
        }
        // The last object may have left another blend mode, with which the black bars would not
        // cover.
        g->SetBlendMode(CV_BLEND_MODE_NORMAL);
        SetDrawColor(g, 0, 0, 0, 1);
        // The bars come after the objects to hide what reaches beyond the content area. At 1024 by
        // 768 the top and bottom bars are 96 high each.
        if (cy > 0.0f)
        {
            FillRect(g, ox, oy, (float)manager.width, cy);
            FillRect(g, ox, oy + cy + ch, (float)manager.width, (float)manager.height - cy - ch);
        }
        if (cx > 0.0f)
        {
            FillRect(g, ox, oy, cx, (float)manager.height);
            FillRect(g, ox + cx + cw, oy, (float)manager.width - cx - cw, (float)manager.height);
        }
        if (skipHold && font != nullptr)
        {
            // The hint is fully visible after a tenth of a second, well before the hold of 0.75
            // seconds completes.
            float a = 10.0f * holdTime < 1.0f ? 10.0f * holdTime : 1.0f;
            const float one = 1.0f;
            const float zero = 0.0f;
            g->SetTextTransform(&one, &one, &zero);
            SetDrawColor(g, 0, 0, 0, a);
            // Slightly left of and below the white text drawn next, as its shadow.
            float x = ox + cx + 0.499f * cw;
            float y = oy + cy + 0.951f * ch;
            g->DrawText(font, &x, &y, "%s", skipHint.CStr());
            SetDrawColor(g, 1, 1, 1, a);
            x = ox + cx + 0.5f * cw;
            y = oy + cy + 0.95f * ch;
            g->DrawText(font, &x, &y, "%s", skipHint.CStr());
        }
        if (GetFeatureManager().ProductFeatureExists("TESTER_VERSION") && font != nullptr)
        {
            SetDrawColor(g, 1, 1, 1, 1);
            float x = ox + cx + 0.5f * cw;
            float y = oy + cy + 0.05f * ch;
            g->DrawText(font, &x, &y, "%s", "Work In Progress");
        }
    }
    // Comes last and spans the whole window, so the grain also lies over the bars and the text.
    ScreenTintOverlay_Draw(&overlay);
}

void ScreenTintOverlay_Draw(const ScreenTintOverlay* overlay)
{
    cv_graphics_api_t* g = Graphics();
    ScreenManager& manager = GetScreenManager();
    EmberlineWorldHooks& world = GetEmberlineHooks().world;
    // Serves both the intro's overlay and, as a hook, the one of the program module, so it tests
    // for the editors itself and draws nothing while one is open.
    if (overlay == nullptr || g == nullptr || manager.editorMode)
    {
        return;
    }
    Stage* stage = CV_HookSet(world.GetCurrentStage, "EmberlineWorldHooks.GetCurrentStage")
                       ? world.GetCurrentStage()
                       : nullptr;
    if (stage != nullptr && CV_HookSet(world.IsStageEditorOpen, "EmberlineWorldHooks.IsStageEditorOpen") &&
        world.IsStageEditorOpen(stage))
    {
        return;
    }
    const float w = (float)manager.width;
    const float h = (float)manager.height;
    const float ox = manager.offsetX;
    const float oy = manager.offsetY;
    if (overlay->edgesFade.value > 0.01f && overlay->edgesBitmap != nullptr)
    {
        // The colour goes into the vertices, and its alpha is the fade's value times the colour's
        // own.
        uint32_t colour = PackColor(overlay->edgesColor[0], overlay->edgesColor[1], overlay->edgesColor[2],
                                    overlay->edgesFade.value * overlay->edgesColor[3]);
        cv_quad_t quad;
        // Reaches one unit past each side of the screen, so that no uncovered line is left at the
        // border.
        quad.v[0] = cv_vertex_2d_t{ox - 1, oy - 1, 0, colour, 0, 0};
        quad.v[1] = cv_vertex_2d_t{ox + w + 1, oy - 1, 0, colour, 1, 0};
        quad.v[2] = cv_vertex_2d_t{ox - 1, oy + h + 1, 0, colour, 0, 1};
        quad.v[3] = cv_vertex_2d_t{ox + w + 1, oy + h + 1, 0, colour, 1, 1};
        g->SetBlendMode(overlay->edgesBlendMode);
        g->DrawBitmapQuad(overlay->edgesBitmap, &quad);
    }
    cv_bitmap_t* noise = overlay->noiseBitmap;
    float k = overlay->noiseTileScale * manager.uiScale;
    // A scale or bitmap size of zero would make the tile size zero and the divisions below
    // meaningless.
    if (overlay->noiseFade.value > 0.0f && noise != nullptr && k > 0.0f && noise->width > 0 &&
        noise->height > 0)
    {
        float tileW = k * (float)noise->width;
        float tileH = k * (float)noise->height;
        int64_t seed = overlay->seed < 0 ? -overlay->seed : overlay->seed;
        // Turns the seed into a shift of up to half a tile each way and, for half of the seeds, a
        // quarter turn. Seed 1 gives 0.035 and 0.48 without a turn; seed 2 gives -0.43 and 0.015
        // with one. The products are made in 64 bits to avoid overflow.
        float u = (float)((seed * 74535) % 1000) * 0.001f - 0.5f;
        float v = (float)((seed * 134535 + 3445) % 1000) * 0.001f - 0.5f;
        float angle = (seed * (seed - 1)) % 4 == 2 ? -3.14159265358979f / 2.0f : 0.0f;
        // Together with the inclusive loops this gives two tiles more than fit whole, because the
        // shift would otherwise leave a border bare.
        int rows = (int)floorf(h / tileH) + 1;
        int columns = (int)floorf(w / tileW) + 1;
        SetDrawColor(g, overlay->noiseColor[0], overlay->noiseColor[1], overlay->noiseColor[2],
                     overlay->noiseFade.value);
        g->SetBlendMode(overlay->noiseBlendMode);
        int tiles = 0;
        for (int i = 0; i <= rows && tiles < kMaxOverlayTiles; ++i)
        {
            // Both loops test the same running count, so reaching the limit ends the tiling
            // altogether.
            for (int j = 0; j <= columns && tiles < kMaxOverlayTiles; ++j, ++tiles)
            {
                float x = ox + (u + (float)j) * tileW;
                float y = oy + (v + (float)i) * tileH;
                g->DrawBitmapRS(noise, &x, &y, &angle, &k);
            }
        }
    }
    // Puts transform, alignment, colour and blend mode back to plain values, so that what is drawn
    // next does not inherit the overlay's. The early returns above need none of this, as they have
    // changed nothing.
    const float one = 1.0f;
    const float zero = 0.0f;
    const int32_t left = 0;
    g->SetTextTransform(&one, &one, &zero);
    g->SetTextAlign(&left);
    SetDrawColor(g, 1, 1, 1, 1);
    g->SetBlendMode(CV_BLEND_MODE_NORMAL);
}

ScreenIntro* ScreenIntro_Register()
{
    // Created on the first call only; later calls return the same screen.
    if (s_intro == nullptr)
    {
        s_intro = new ScreenIntro();
    }
    // This is the function ProgramDraw calls with the program's own overlay while the stage is in
    // the stack.
    GetEmberlineHooks().screens.DrawTintOverlay = ScreenTintOverlay_Draw;
    return s_intro;
}

void ScreenIntro_Destroy()
{
    delete s_intro;
    // Cleared so that a second call deletes nothing and a later registration creates a new screen.
    s_intro = nullptr;
}
