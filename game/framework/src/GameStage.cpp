// The games registry and the stage game's load, update, draw and input.
#include "framework/GameStage.h"

#include <mutex>
#include <string>

#include <cstdio>
#include <cstring>

#include "cv/Array.h"
#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/BlendMode.h"
#include "cv/Input.h"
#include "cv/KeyValueStore.h"
#include "cv/ShaderEffect.h"
#include "cv/ShaderEffectImage.h"
#include "cv/ShaderEffectPostProcessing.h"
#include "cv/UnsetHook.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/ScreenManager.h"
#include "options/GameOptions.h"
#include "ui/UIComp.h"
#include "ui/UIContext.h"

namespace
{
// Checked when a game registers. The built-in stage game takes one place, which leaves 31 for
// others.
const int kMaxGames = 32;
const int kRenderStateDepthTest = 2;
const int kRenderStateDepthWrites = 4;
const int kKeyShift = 16;
const int kKeyE = 69;
const int kKeyF = 70;
const int kKeyY = 89;
// Height in pixels at which ComputeGlowChain ends its chain.
const int kGlowTargetHeight = 720;

struct GameRegistry
{
    Array<GameImplementation*> games;
    GameImplementation* active = nullptr;
    // Games whose Initialize has already been called. GameImplementation_SetActive looks here, so
    // switching back to a game does not initialize it a second time.
    Array<GameImplementation*> initialized;
    bool builtInsAdded = false;
};

GameRegistry& Registry()
{
    // Built on first use, so a game may register from another file's static initializer without
    // depending on the order in which files are initialized.
    static GameRegistry registry;
    if (!registry.builtInsAdded)
    {
        // Set before GetGameStage is called, so that a nested call to Registry would not add the
        // stage game twice.
        registry.builtInsAdded = true;
        registry.games.Add(&GetGameStage());
    }
    return registry;
}

cv_graphics_api_t* Gfx()
{
    cv_api_t* api = Framework_GetEngineApi();
    return api != nullptr ? api->graphics : nullptr;
}

// Settings read before the core declared them keep their start values.
bool SettingBool(int setting, bool fallback)
{
    EmberlineCore& core = GetEmberlineCore();
    return core.GetSetting(setting) != nullptr ? core.GetSettingBool(setting) : fallback;
}

float SettingFloat(int setting, float fallback)
{
    EmberlineCore& core = GetEmberlineCore();
    return core.GetSetting(setting) != nullptr ? core.GetSettingFloat(setting) : fallback;
}

Stage* CurrentStage()
{
    EmberlineWorldHooks& world = GetEmberlineHooks().world;
    // With the hook unset there is no current stage, and callers treat that the same as a null
    // stage.
    return CV_HookSet(world.GetCurrentStage, "EmberlineWorldHooks.GetCurrentStage") ? world.GetCurrentStage()
                                                                                    : nullptr;
}

void SetDrawState(int blendMode)
{
    cv_graphics_api_t* g = Gfx();
    if (g == nullptr)
    {
        return;
    }
    // The setters take pointers, so one local serves for red, green, blue and alpha. Setting
    // colour and alpha along with the blend mode keeps a tint from an earlier draw out of the next
    // one.
    float one = 1.0f;
    if (g->SetBlendMode != nullptr)
    {
        g->SetBlendMode(blendMode);
    }
    if (g->SetColor != nullptr)
    {
        g->SetColor(&one, &one, &one);
    }
    if (g->SetAlpha != nullptr)
    {
        g->SetAlpha(&one);
    }
}

void SetShader(cv_shader_t* shader)
{
    cv_graphics_api_t* g = Gfx();
    if (g != nullptr && g->SetShader != nullptr)
    {
        g->SetShader(shader);
    }
}

void DrawOverlayOfActor(SOActor* actor, void* context)
{
    // The context is the listener that Draw passes through ForEachVisibleActor. It may be null,
    // and then only the renderer overlay hook draws.
    EmberlineListener* listener = static_cast<EmberlineListener*>(context);
    if (listener != nullptr)
    {
        listener->DrawActorOverlay(actor);
    }
    EmberlineActorHooks& actors = GetEmberlineHooks().actors;
    if (CV_HookSet(actors.DrawRendererOverlay, "EmberlineActorHooks.DrawRendererOverlay"))
    {
        actors.DrawRendererOverlay(actor);
    }
}
} // namespace

bool GameImplementation_Register(GameImplementation* game)
{
    if (game == nullptr)
    {
        return false;
    }
    GameRegistry& registry = Registry();
    for (int i = 0; i < registry.games.Count(); ++i)
    {
        // Duplicates are found by pointer, not by name. Two different games with the same name are
        // both accepted, and GameImplementation_Find then returns the one registered first.
        if (registry.games[i] == game)
        {
            UI_Report(2, "Trying to add already registered game imp '%s' to GameManager.", game->GetName());
            return false;
        }
    }
    if (registry.games.Count() >= kMaxGames)
    {
        UI_Report(2, "GameManager: no room for the game '%s'.", game->GetName());
        return false;
    }
    registry.games.Add(game);
    return true;
}

GameImplementation* GameImplementation_Find(const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    GameRegistry& registry = Registry();
    for (int i = 0; i < registry.games.Count(); ++i)
    {
        if (strcmp(registry.games[i]->GetName(), name) == 0)
        {
            return registry.games[i];
        }
    }
    return nullptr;
}

bool GameImplementation_SetActive(const char* name)
{
    GameImplementation* game = GameImplementation_Find(name);
    if (game == nullptr)
    {
        // An unknown name leaves the active game as it was.
        return false;
    }
    GameRegistry& registry = Registry();
    bool seen = false;
    for (int i = 0; i < registry.initialized.Count() && !seen; ++i)
    {
        seen = registry.initialized[i] == game;
    }
    // The game becomes active, and is listed as initialized, before Initialize runs. Initialize
    // therefore already sees itself as the active game, and a nested SetActive for the same name
    // does not initialize it again.
    registry.active = game;
    if (!seen)
    {
        registry.initialized.Add(game);
        game->Initialize();
    }
    return true;
}

GameImplementation* GameImplementation_GetActive()
{
    // Null until GameImplementation_SetActive has succeeded once; registering a game, the built-in
    // one included, does not make it active.
    return Registry().active;
}

int GameImplementation_GetCount()
{
    return Registry().games.Count();
}

GameImplementation* GameImplementation_GetByIndex(int index)
{
    GameRegistry& registry = Registry();
    return index >= 0 && index < registry.games.Count() ? registry.games[index] : nullptr;
}

namespace
{
// Guards both failure strings below; noting, clearing and reading them all take it.
std::mutex s_contentLock;
// Belongs to one load: GameStage_BeginLevelLoading clears it, and LoadLevel refuses to start the
// level when it is not empty.
std::string s_levelFailure;
// Survives from one load to the next, because nothing clears it once it is set.
std::string s_lastingFailure;
} // namespace

void GameStage_NoteLevelContentFailure(const char* file, const char* what, bool lasting)
{
    // The message is put together before the lock is taken, so the lock is held only for the test
    // and the copy. A null file gives an empty name between the quotes.
    std::string text = std::string("Level cannot be loaded: '") + (file != nullptr ? file : "") + "' " +
                       (what != nullptr ? what : "cannot be read") + ".";
    std::lock_guard<std::mutex> guard(s_contentLock);
    std::string& slot = lasting ? s_lastingFailure : s_levelFailure;
    // The first failure in a slot wins. If a.xml fails and then b.xml fails in the same load, the
    // text names a.xml, which is usually nearer to the cause.
    if (slot.empty())
    {
        slot = text;
    }
}

void GameStage_BeginLevelLoading()
{
    std::lock_guard<std::mutex> guard(s_contentLock);
    s_levelFailure.clear();
}

bool GameStage_GetLevelContentFailure(String* text)
{
    std::lock_guard<std::mutex> guard(s_contentLock);
    // A lasting failure hides the one from the current level, so it is the text reported for as
    // long as it is set.
    const std::string& first = !s_lastingFailure.empty() ? s_lastingFailure : s_levelFailure;
    if (first.empty())
    {
        return false;
    }
    // A null text turns the call into a plain question whether a failure exists.
    if (text != nullptr)
    {
        text->Assign(first.c_str());
    }
    return true;
}

GameStage& GetGameStage()
{
    static GameStage game;
    return game;
}

// Asks the engine for a named 2D target with one mip level. Draw calls this every frame with the
// size it needs then, so a bitmap that comes back under the name with another size is resized to
// fit. Returns null without a renderer or for a width or height of zero or less, and callers must
// test for that.
cv_bitmap_t* GameStage_GetRenderTarget(const char* name, int format, int width, int height)
{
    cv_graphics_api_t* g = Gfx();
    if (g == nullptr || g->CreateBitmap == nullptr || width <= 0 || height <= 0)
    {
        return nullptr;
    }
    cv_bitmap_desc_t desc = {};
    desc.format = format;
    desc.type = CV_TEXTURE_TYPE_2D;
    desc.mip_levels = 1;
    desc.width = width;
    desc.height = height;
    desc.depth = 1;
    desc.render_target = 1;
    cv_bitmap_t* target = g->CreateBitmap(name, &desc);
    if (target != nullptr && (target->width != width || target->height != height) &&
        g->ResizeBitmap != nullptr)
    {
        g->ResizeBitmap(target, width, height);
    }
    return target;
}

void GameStage::Initialize()
{
    ScreenManager& manager = GetScreenManager();
    // These start at the full screen size. Draw fetches both again whenever it goes off screen,
    // since the resolution detail or the screen size may have changed.
    colorTarget = GameStage_GetRenderTarget("rt_color", 8, manager.width, manager.height);
    depthTarget = GameStage_GetRenderTarget("rt_depth", 3, manager.width, manager.height);
}

// Returns 0 only when a failure was noted for this level. Without a stage, or with hooks unset, it
// still returns 1. A null name does not fail either: it asks for an empty stage.
int GameStage::LoadLevel(const char* name)
{
    EmberlineHooks& hooks = GetEmberlineHooks();
    if (name != nullptr && strcmp(name, "!DYNAMIC") == 0)
    {
        // The name "!DYNAMIC" stands for the stage file kept in the profile, with stages/start.xml
        // when the profile has none. The name is therefore never null after this branch.
        const char* stored = Options_GetProfileValue("STAGE", "filename", "value");
        name = stored != nullptr ? stored : "stages/start.xml";
    }
    // The profile's text may change while the stage loads.
    String levelName(name != nullptr ? name : "");
    // Must come before LoadStage. Failures noted during the load then count for this level, and
    // one left from the previous level does not block it.
    GameStage_BeginLevelLoading();
    cv_api_t* api = Framework_GetEngineApi();
    // Without a clock both times are 0 and the print below shows 0 msecs. The unsigned difference
    // also survives a wrap of the counter: a start of 0xFFFFFFF0 and an end of 0x10 give 32.
    uint32_t start = api != nullptr && api->GetTime != nullptr ? api->GetTime() : 0;
    Stage* stage = CurrentStage();
    if (name != nullptr)
    {
        if (CV_HookSet(hooks.world.LoadStage, "EmberlineWorldHooks.LoadStage") && stage != nullptr)
        {
            hooks.world.LoadStage(stage, levelName.CStr());
        }
    }
    else if (CV_HookSet(hooks.world.InitStage, "EmberlineWorldHooks.InitStage") && stage != nullptr)
    {
        hooks.world.InitStage(stage, 16, 16, 60.0f, 2);
    }
    uint32_t end = api != nullptr && api->GetTime != nullptr ? api->GetTime() : start;
    if (api != nullptr && api->DeveloperPrint != nullptr)
    {
        api->DeveloperPrint("Loading level '%s' took %d msecs.", levelName.CStr(), (int)(end - start));
    }
    // Runs after the load and before the failure is read, so that whatever the check notes can
    // still stop the level. An empty stage has no content to check.
    if (name != nullptr && hooks.rules.CheckLevelContent != nullptr)
    {
        hooks.rules.CheckLevelContent();
    }
    // A level whose content failed is not started: its loading screen goes back instead.
    bool failed = false;
    {
        // The result is copied out under the lock and the lock is released before StartStageGame,
        // so code run by that hook can take it again without a deadlock. A lasting failure is not
        // looked at here and does not stop the start.
        std::lock_guard<std::mutex> guard(s_contentLock);
        failed = !s_levelFailure.empty();
    }
    if (failed)
    {
        // The stage has been loaded by now but is left unstarted.
        return 0;
    }
    if (CV_HookSet(hooks.world.StartStageGame, "EmberlineWorldHooks.StartStageGame") && stage != nullptr)
    {
        hooks.world.StartStageGame(stage);
    }
    return 1;
}

void GameStage::Update(float dt)
{
    EmberlineHooks& hooks = GetEmberlineHooks();
    Stage* stage = CurrentStage();
    // No stage yet: nothing runs, and the listener is not handed a null stage.
    if (stage == nullptr)
    {
        return;
    }
    // The order below matters to listeners: the stage moves first, then OnStageUpdated tells them
    // about it, then their own Update runs.
    EmberlineListener* listener = GetEmberlineCore().GetActiveListener();
    bool paused = CV_HookSet(hooks.world.IsStagePaused, "EmberlineWorldHooks.IsStagePaused") &&
                  hooks.world.IsStagePaused(stage);
    if (!paused)
    {
        // Under the engine settings screen the stage crawls, so that changes show without play going on.
        if (GetScreenManager().IsScreenInStackByName("EngineSettings"))
        {
            // This changes the parameter itself, so both listener calls below also get 0.001.
            // While the stage is paused this branch is skipped and the listener's Update gets the
            // full dt.
            dt = 0.001f;
        }
        if (CV_HookSet(hooks.world.UpdateStage, "EmberlineWorldHooks.UpdateStage"))
        {
            hooks.world.UpdateStage(stage, dt);
        }
        if (listener != nullptr)
        {
            listener->OnStageUpdated(stage, dt);
        }
    }
    if (listener != nullptr)
    {
        // Runs even when the stage is paused, so work that must stop during a pause belongs in
        // OnStageUpdated.
        listener->Update(stage, dt);
    }
}

void GameStage::BeginDraw()
{
    SetDrawState(CV_BLEND_MODE_NORMAL);
}

void GameStage::EndDraw()
{
    SetDrawState(CV_BLEND_MODE_NORMAL);
}

int GameStage::OnInputEvent(cv_event_t* event)
{
    EmberlineListener* listener = GetEmberlineCore().GetActiveListener();
    // The null test comes first, so the listener never receives a null event. A listener that
    // returns true has taken the event, and the shortcuts below are skipped.
    if (event == nullptr || (listener != nullptr && listener->OnInputEvent(event)))
    {
        return 1;
    }
    cv_api_t* api = Framework_GetEngineApi();
    // The shortcuts need shift held at the moment another key goes down. The shift state is read
    // from the engine because the event carries only the key that was pressed.
    if (event->type == CV_EVENT_KEY_DOWN && api != nullptr && api->GetKeyState != nullptr &&
        (api->GetKeyState(kKeyShift) & CV_KEY_DOWN) != 0)
    {
        int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        // Both ways into the stage editor depend on this feature; the fly mode on F does not.
        bool editorFeature = api->IsFeatureEnabled != nullptr && api->IsFeatureEnabled("STAGE_EDITOR");
        if (key == kKeyE && editorFeature)
        {
            GetEmberlineCore().OpenStageEditor(1);
        }
        else if (key == kKeyY && editorFeature)
        {
            GetEmberlineCore().OpenStageEditor(2);
        }
        else if (key == kKeyF)
        {
            GetScreenManager().PushScreenByName("EditorFlyMode", 0);
        }
    }
    // Each path returns 1, whether or not a shortcut matched.
    return 1;
}

bool GameStage::OnUIClick(UIComp* comp)
{
    // Clicks are matched by the component's name, case included, so renaming one of these buttons
    // in the interface data disconnects it. False tells the caller that the click was not handled
    // here.
    const char* name = comp != nullptr ? comp->name.CStr() : nullptr;
    if (name == nullptr)
    {
        return false;
    }
    ScreenManager& manager = GetScreenManager();
    if (strcmp(name, "Editor") == 0)
    {
        // The mode message goes out before the push, so the editor screen has been told its mode
        // by the time it is put on the stack.
        manager.SendScreenMessage(Screen::GetScreen("StageEditor"), "EnterMode", "RESTART_STAGE");
        manager.PushScreenByName("StageEditor", 0);
        return true;
    }
    if (strcmp(name, "EngineSettings") == 0)
    {
        manager.PushScreenByName("EngineSettings", 0);
        return true;
    }
    return false;
}

void GameStage::BlitToTarget(cv_bitmap_t* source, cv_bitmap_t* destination)
{
    cv_graphics_api_t* g = Gfx();
    if (g == nullptr || source == nullptr || destination == nullptr || g->PushRenderTarget == nullptr ||
        g->PopRenderTargets == nullptr)
    {
        return;
    }
    // Replace mode overwrites the destination instead of mixing with what an earlier frame left in
    // it. It is still set on return, so a caller that needs another mode must set it again.
    SetDrawState(CV_BLEND_MODE_REPLACE);
    g->PushRenderTarget(destination);
    // The quad covers the whole destination, so a source of another size is scaled to fit; the
    // downsampling in Draw relies on this.
    DrawEffectQuad(source, 0.0f, 0.0f, (float)destination->width, (float)destination->height, 255);
    g->PopRenderTargets();
}

// Fills widths and heights with the sizes of successive glow targets and returns how many there
// are. Both arrays need room for kMaxGlowLevels entries. A 3840x2160 image gives 1920x1080 and
// then 1280x720, so 2 levels; 1920x1080 gives only 1280x720.
int GameStage::ComputeGlowChain(int width, int height, int* widths, int* heights)
{
    int count = 0;
    // True for heights from 710 to 730, which are close enough to the target height to need no
    // chain.
    if (height - kGlowTargetHeight <= 10 && kGlowTargetHeight - height <= 10)
    {
        return 0;
    }
    int w = width;
    int h = height;
    // Requiring h above 1 keeps h / 2 in the last step from being zero.
    while (count < kMaxGlowLevels && w > 0 && h > 1)
    {
        // Up to 1441 a single step reaches 720, since 1441 / 2 is 720. Taller images are halved
        // first, so 2160 becomes 1080 and goes round again.
        if (h > 1441)
        {
            w /= 2;
            h /= 2;
        }
        else
        {
            // Scales the width by the same ratio as the height. For 1920x1080 this is 1920 * 720 /
            // 540 = 2560, halved to 1280. An image lower than 720 is scaled up: 640x480 becomes
            // 960x720.
            w = (w * kGlowTargetHeight / (h / 2)) / 2;
            h = kGlowTargetHeight;
        }
        widths[count] = w;
        heights[count] = h;
        ++count;
        if (h <= kGlowTargetHeight)
        {
            break;
        }
    }
    return count;
}

// Always writes a size, and returns whether the stage must be drawn off screen first. At a detail
// of 0.5 a 1920x1080 screen gives 960x540 and true. A detail of 0 gives 0x0, for which
// GameStage_GetRenderTarget returns null, so Draw falls back to the screen.
bool GameStage::ChooseTargetSize(float screenWidth, float screenHeight, int* width, int* height)
{
    float detail = SettingFloat(SETTING_RESOLUTION_DETAIL, 1.0f);
    if (detail < 1.0f)
    {
        *width = (int)(screenWidth * detail);
        *height = (int)(screenHeight * detail);
        return true;
    }
    *width = (int)screenWidth;
    *height = (int)screenHeight;
    // At full detail the extra target is worth its cost only if one of these effects has to read
    // the finished picture.
    return SettingBool(SETTING_DRAW_BLOOM_FILTER, false) ||
           SettingBool(SETTING_DRAW_POST_PROCESSING, false) || SettingBool(SETTING_DRAW_PIXELATED, false);
}

// Keeps one loaded table in each slot and returns it until another name is asked for. The slot
// index is not checked; Compose uses 0 and 1.
cv_bitmap_t* GameStage::ColorGradingTable(int which, const char* name)
{
    cv_graphics_api_t* g = Gfx();
    if (name == nullptr || g == nullptr || g->LoadBitmap == nullptr)
    {
        return gradingTables[which];
    }
    // Comparing names lets Compose call this every frame without loading again. After a failed
    // load the slot is null, so the next call tries once more.
    if (gradingTables[which] == nullptr || strcmp(gradingNames[which].CStr(), name) != 0)
    {
        if (gradingTables[which] != nullptr && g->ReleaseBitmap != nullptr)
        {
            // The slot owns its bitmap, so the old one is released before the pointer is
            // overwritten. If the new load then fails, the old table is gone and the slot stays
            // null.
            g->ReleaseBitmap(gradingTables[which]);
        }
        // The shader samples the table, so it needs its texture even when nothing else has loaded it.
        gradingTables[which] = g->LoadBitmap(name, CV_CACHE_TEXTURE);
        gradingNames[which].Assign(name);
    }
    return gradingTables[which];
}

// Draws the finished picture into the manager's screen rectangle, scaling it up when the stage was
// drawn at lower detail. Colour grading takes precedence over general post processing, and a plain
// copy is used when neither is on, so just one of the three draws the picture.
void GameStage::Compose(cv_bitmap_t* source)
{
    ScreenManager& manager = GetScreenManager();
    float x = manager.offsetX;
    float y = manager.offsetY;
    float w = (float)manager.width;
    float h = (float)manager.height;
    SetDrawState(CV_BLEND_MODE_REPLACE);
    if (SettingBool(SETTING_DRAW_POST_PROCESSING_COLOR_GRADING, false))
    {
        ShaderEffectPostProcessingColorGrading* effect = PostProcessingEffects::Get()->current;
        if (effect != nullptr)
        {
            const char* level = "color-grading/RGBTable16x1.png";
            const char* escape = "color-grading/RGBTable-escape.png";
            EmberlineRulesHooks& rules = GetEmberlineHooks().rules;
            if (CV_HookSet(rules.GetColorGradingTables, "EmberlineRulesHooks.GetColorGradingTables"))
            {
                const char* chosenLevel = nullptr;
                const char* chosenEscape = nullptr;
                rules.GetColorGradingTables(&chosenLevel, &chosenEscape);
                // A hook may choose one table and leave the other null or empty; the one left out
                // keeps its default.
                level = chosenLevel != nullptr && chosenLevel[0] != '\0' ? chosenLevel : level;
                escape = chosenEscape != nullptr && chosenEscape[0] != '\0' ? chosenEscape : escape;
            }
            effect->firstTable = ColorGradingTable(0, level);
            effect->secondTable = ColorGradingTable(1, escape);
            ShaderEffectPostProcessingColorGrading::Draw(effect, source, x, y, w, h);
        }
        else
        {
            // No variant chosen yet: the stage still shows, ungraded.
            DrawEffectQuad(source, x, y, w, h, 255);
        }
    }
    else if (SettingBool(SETTING_DRAW_POST_PROCESSING, false))
    {
        ShaderEffectPostProcessing* effect = static_cast<ShaderEffectPostProcessing*>(
            ShaderEffectManager::Get()->FindEffect("PostProcessing"));
        if (effect != nullptr)
        {
            effect->Draw(source, x, y, w, h);
        }
        else
        {
            DrawEffectQuad(source, x, y, w, h, 255);
        }
    }
    else
    {
        DrawEffectQuad(source, x, y, w, h, 255);
    }
    // The effects may leave their shader bound, and without this reset the drawing that follows
    // Compose would go through it.
    SetShader(nullptr);
}

void GameStage::Draw()
{
    // With rendering off, the debug shapes and the HUD are skipped too, not just the stage.
    if (!SettingBool(SETTING_RENDERING_ENABLED, true))
    {
        return;
    }
    EmberlineHooks& hooks = GetEmberlineHooks();
    cv_graphics_api_t* g = Gfx();
    Stage* stage = CurrentStage();
    EmberlineListener* listener = GetEmberlineCore().GetActiveListener();
    ScreenManager& manager = GetScreenManager();
    SetDrawState(CV_BLEND_MODE_NORMAL);
    // Read once up front and used at the very end, where the HUD is left out while the stage
    // editor is open.
    bool editorHasStage =
        stage != nullptr &&
        CV_HookSet(hooks.world.IsStageEditorOpen, "EmberlineWorldHooks.IsStageEditorOpen") &&
        hooks.world.IsStageEditorOpen(stage);

    int width = 0;
    int height = 0;
    bool offScreen = ChooseTargetSize((float)manager.width, (float)manager.height, &width, &height);
    if (offScreen)
    {
        // Fetched again each frame because the chosen size may have changed since the last one.
        colorTarget = GameStage_GetRenderTarget("rt_color", 8, width, height);
        depthTarget = GameStage_GetRenderTarget("rt_depth", 3, width, height);
        // Without targets (no renderer) the stage goes straight to the screen.
        offScreen = colorTarget != nullptr && depthTarget != nullptr && g != nullptr &&
                    g->PushRenderTargetEx != nullptr && g->PopRenderTargets != nullptr;
        if (offScreen)
        {
            g->PushRenderTargetEx(colorTarget, depthTarget);
        }
    }
    if (stage != nullptr && CV_HookSet(hooks.world.RenderStage, "EmberlineWorldHooks.RenderStage"))
    {
        hooks.world.RenderStage(stage);
    }
    // Both hooks must be set before either is called, since a push without its pop would leave the
    // camera transform on everything drawn later.
    bool cameraTransforms =
        stage != nullptr &&
        CV_HookSet(hooks.world.PushCameraTransforms, "EmberlineWorldHooks.PushCameraTransforms") &&
        CV_HookSet(hooks.world.PopCameraTransforms, "EmberlineWorldHooks.PopCameraTransforms");
    if (cameraTransforms)
    {
        hooks.world.PushCameraTransforms(stage);
        if (CV_HookSet(hooks.actors.ForEachVisibleActor, "EmberlineActorHooks.ForEachVisibleActor"))
        {
            // Runs while the off-screen target is still bound, so actor overlays get the same
            // pixelation, bloom and grading as the stage.
            hooks.actors.ForEachVisibleActor(stage, DrawOverlayOfActor, listener);
        }
        hooks.world.PopCameraTransforms(stage);
    }
    // Matches the push above: offScreen was turned false if the targets could not be used, so
    // nothing is popped that was not pushed.
    if (offScreen)
    {
        g->PopRenderTargets();
    }
    if (g != nullptr && g->SetRenderStateEnabled != nullptr)
    {
        // The passes below draw flat quads over the whole picture, and depth values left by the
        // stage could otherwise reject parts of them.
        g->SetRenderStateEnabled(kRenderStateDepthTest, 0);
        g->SetRenderStateEnabled(kRenderStateDepthWrites, 0);
    }
    SetDrawState(CV_BLEND_MODE_NORMAL);

    // From here offScreen being true also guarantees that g, both targets and PopRenderTargets are
    // not null, which is why they are used below without a test.
    if (offScreen)
    {
        SetDrawState(CV_BLEND_MODE_REPLACE);
        cv_bitmap_t* image = colorTarget;
        if (SettingBool(SETTING_DRAW_PIXELATED, false))
        {
            cv_bitmap_t* half =
                GameStage_GetRenderTarget("SCREEN_0_5", 8, image->width / 2, image->height / 2);
            cv_bitmap_t* quarter =
                GameStage_GetRenderTarget("SCREEN_0_25", 8, image->width / 4, image->height / 4);
            if (half != nullptr && quarter != nullptr)
            {
                // Goes down in two steps so that each one only halves the picture: 1920x1080
                // becomes 960x540 and then 480x270.
                BlitToTarget(image, half);
                BlitToTarget(half, quarter);
                SetDrawState(CV_BLEND_MODE_REPLACE);
                if (g->SetTextureFilter != nullptr)
                {
                    g->SetTextureFilter(1);
                }
                DrawEffectQuad(quarter, manager.offsetX, manager.offsetY, (float)manager.width,
                               (float)manager.height, 255);
                if (g->SetTextureFilter != nullptr)
                {
                    g->SetTextureFilter(2);
                }
                // Bloom and Compose continue from the small picture, so the glow chain is worked
                // out from its size, not from the screen's.
                image = quarter;
            }
        }
        if (SettingBool(SETTING_DRAW_BLOOM_FILTER, false))
        {
            int widths[kMaxGlowLevels];
            int heights[kMaxGlowLevels];
            int levels = ComputeGlowChain(image->width, image->height, widths, heights);
            cv_bitmap_t* glow = image;
            char name[32];
            for (int i = 0; i < levels; ++i)
            {
                // Each level has its own name, so a level finds its own target again in the next
                // frame instead of sharing one with a level of another size.
                snprintf(name, sizeof(name), "GLOW_LEVEL_%d", i);
                cv_bitmap_t* next = GameStage_GetRenderTarget(name, 8, widths[i], heights[i]);
                if (next == nullptr)
                {
                    // The glow stays at the last level that worked, and bloom goes on with that.
                    break;
                }
                BlitToTarget(glow, next);
                glow = next;
            }
            cv_bitmap_t* temp = GameStage_GetRenderTarget("bloom_temp", 8, image->width, image->height);
            ShaderEffectPostProcessingBloom* bloom = PostProcessingEffects::Get()->bloom;
            if (temp != nullptr && bloom != nullptr && g->PushRenderTarget != nullptr)
            {
                // Bloom writes its result back into image, and a target should not be read while
                // it is being drawn to, so the shader reads this copy instead.
                BlitToTarget(image, temp);
                g->PushRenderTarget(image);
                ShaderEffectPostProcessingBloom::Draw(bloom, temp, glow, 0.0f, 0.0f, (float)image->width,
                                                      (float)image->height);
                g->PopRenderTargets();
                SetShader(nullptr);
            }
        }
        // All targets are popped by now, so this draws to the screen itself.
        Compose(image);
    }

    if (cameraTransforms)
    {
        // The camera transform was taken off for the full-screen passes, which work in screen
        // coordinates, and is needed again for shapes placed in the world. Drawn after Compose,
        // these shapes stay at full resolution and get no effects.
        hooks.world.PushCameraTransforms(stage);
    }
    if (stage != nullptr && SettingBool(SETTING_DRAW_PATHFINDING_CONNECTIONS, false) &&
        CV_HookSet(hooks.world.DrawPathfindingConnections, "EmberlineWorldHooks.DrawPathfindingConnections"))
    {
        hooks.world.DrawPathfindingConnections(stage);
    }
    if (listener != nullptr)
    {
        listener->DrawStageExtras(stage);
    }
    if (stage != nullptr && CV_HookSet(hooks.world.DrawDebugShapes, "EmberlineWorldHooks.DrawDebugShapes"))
    {
        hooks.world.DrawDebugShapes(stage);
    }
    if (cameraTransforms)
    {
        hooks.world.PopCameraTransforms(stage);
    }
    Screen* top = manager.GetTopScreen();
    if (top == nullptr || strcmp(top->GetName(), "Stage") != 0)
    {
        if (g != nullptr && g->SetRenderStateEnabled != nullptr && g->ClearDepth != nullptr)
        {
            // Depth writes were turned off above and must be on again first, since graphics
            // interfaces such as OpenGL ignore a depth clear while writes are masked. The clear
            // keeps the stage's depth from hiding what another top screen draws.
            g->SetRenderStateEnabled(kRenderStateDepthWrites, 1);
            g->ClearDepth(1.0f);
        }
    }
    if (!editorHasStage && listener != nullptr)
    {
        listener->DrawHUD();
    }
}
