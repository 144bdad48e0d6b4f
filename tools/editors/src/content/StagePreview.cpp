/*
 * Shows an actor type or a plain stage inside an editor widget. Create loads a private stage,
 * Update steps it, and DrawToComponent renders it into the preview's own bitmaps and draws them as
 * a framed picture; HandleInput orbits, zooms and pans the camera and can move or turn the actor.
 * Work on the private stage is done with it set as the current stage, and the home stage is set
 * again afterwards. The actor is reached through a handle, since it can go away while the stage
 * runs. The functions at the end connect previews to the stage editor and the player brain.
 */
#include "editors/content/StagePreview.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "actors/brains/PlayerServices.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "cv/Array.h"
#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/KeyValue.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"
#include "stage_editor/StageEditorPreviewHooks.h"
#include "ui/UIComp.h"
#include "world/Camera.h"
#include "world/Pathfinding.h"
#include "world/Stage.h"
#include "world/StageParticles.h"
#include "world/StageServices.h"

const char* const kActorTypePreviewStage = "stages/actor-type-preview.xml";

namespace
{
const float kPi = 3.14159265358979f;

// The private stages of all previews, for the player brain's preview test.
Array<const Stage*>& PreviewStages()
{
    // One list serves all StagePreview objects. Create adds to it and FreeStage takes away.
    static Array<const Stage*> stages;
    return stages;
}

void ForgetPreviewStage(const Stage* stage)
{
    Array<const Stage*>& stages = PreviewStages();
    // Runs backwards so that removing an entry does not make the loop skip the one after it.
    for (int i = stages.Count() - 1; i >= 0; --i)
    {
        if (stages[i] == stage)
        {
            stages.RemoveAt(i);
        }
    }
}

// The centre of the stage's area at ground level; cells times cell size halved by integer division.
Vector3 StageCentre(const Stage* stage)
{
    return Vector3{(float)(stage->GetWorldWidth() / 2), (float)(stage->GetWorldHeight() / 2), 0.0f};
}

// The preview stage's update must see its own AI switch; an undeclared setting is left alone.
bool SwapEnabledAI(bool value)
{
    KeyValue* setting = GetEmberlineCore().GetSetting(SETTING_ENABLED_AI);
    if (setting == nullptr || setting->GetType() != KEY_VALUE_TYPE_BOOLEAN)
    {
        // Handing the argument back makes the pair of calls in Update harmless here: the second
        // call finds no boolean setting either and changes nothing.
        return value;
    }
    KeyValueBoolean* flag = static_cast<KeyValueBoolean*>(setting);
    bool old = flag->value;
    flag->value = value;
    return old;
}

// The cursor: a pointer event's own position, otherwise the engine's mouse position.
UIPoint CursorOf(const cv_event_t* event)
{
    UIPoint point;
    if (event->type == CV_EVENT_POINTER_MOVED || event->type == CV_EVENT_POINTER_PRESSED ||
        event->type == CV_EVENT_POINTER_RELEASED)
    {
        point.x = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
        point.y = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
    }
    else
    {
        point.x = (float)CV_Core_GetKeyState(CV_INPUT_MOUSE_X);
        point.y = (float)CV_Core_GetKeyState(CV_INPUT_MOUSE_Y);
    }
    return point;
}
} // namespace

// The stage that is made current again after work on a preview, whichever stage was current before
// that work.
Stage* StagePreview::GetHomeStage()
{
    return GetEmberlineCore().GetStage();
}

// Compares addresses without reading the stage, so a stale pointer does no harm here. Null is
// never a preview stage.
bool StagePreview::IsPreviewStage(const Stage* stage)
{
    const Array<const Stage*>& stages = PreviewStages();
    for (int i = 0; stage != nullptr && i < stages.Count(); ++i)
    {
        if (stages[i] == stage)
        {
            return true;
        }
    }
    return false;
}

// Overwrites the pointers without freeing anything, so it is meant for a new preview. On one in
// use, the stage and the bitmaps would be lost.
void StagePreview::Init()
{
    distance = 100.0f;
    target_distance = 100.0f;
    yaw = 0.0f;
    pitch = 0.25f;
    pan = Vector3();
    actor_type = nullptr;
    stage = nullptr;
    actor = nullptr;
    color_target = nullptr;
    depth_target = nullptr;
    owner = nullptr;
    paused = false;
    run_ai = false;
    dragging = false;
    component = nullptr;
    actorHandle = ActorHandle();
}

void StagePreview::RestoreCamera(const Camera& c)
{
    distance = c.distance;
    // The aimed-at distance is restored too; otherwise Update would pull the camera back to the
    // default distance.
    target_distance = c.target_distance;
    yaw = c.yaw;
    pitch = c.pitch;
    pan = c.pan;
}

// Needs a stage: callers test for null first. The render targets are left to ReleaseTargets.
void StagePreview::FreeStage()
{
    GetScreenManager().SkipNextFrameTime();
    // The stage is made current while it tears itself down, as it was while loading.
    SetCurrentStage(stage);
    stage->Free();
    // The world keeps these per stage pointer: a later stage at the same address must not find them.
    Stage_ReleasePathfinding(stage);
    Stage_ReleaseParticleSystem(stage);
    ForgetPreviewStage(stage);
    // Deleted last, because the releases above still use the pointer as their key.
    delete stage;
    stage = nullptr;
    // The actor belonged to the stage, so neither the pointer nor the handle may outlive it.
    actor = nullptr;
    actorHandle = ActorHandle();
    // Input is ignored until the next draw sets the component again.
    component = nullptr;
    SetCurrentStage(GetHomeStage());
}

void StagePreview::Create(const char* stageFile, ActorType* type, Screen* newOwner)
{
    // Loading takes long: the game clock must not see it.
    GetScreenManager().SkipNextFrameTime();
    if (stage != nullptr)
    {
        FreeStage();
        ReleaseTargets();
    }
    owner = newOwner;
    actor_type = type;
    stage = new Stage();
    // Entered in the list before loading, so that a brain asking about its stage during the load
    // or the actor's creation already gets the right answer.
    PreviewStages().Add(stage);
    dragging = false;
    SetCurrentStage(stage);
    stage->Load(stageFile);
    actor = nullptr;
    actorHandle = ActorHandle();
    // A stage without cells, for instance after a failed load, gets no actor; the rest of the
    // preview copes with that.
    if (type != nullptr && stage->HasCells())
    {
        actor = SOActor_From(stage->CreateActor(type, StageCentre(stage), false, 0.0f));
        actorHandle = ActorHandle(actor);
    }
    stage->StartGame();
    SetCurrentStage(GetHomeStage());
    // Only a starting size: Render resizes the bitmaps to the widget at each draw.
    EnsureRenderTargets(200, 100);
    // The baked ground lighting is made again at the stage's next draw.
    stage->groundBaked = false;
    stage->groundBakePending = true;
    yaw = 0.0f;
    pitch = 0.0f;
    pan = Vector3();
    // Larger actors are seen from farther away: a radius of 50 gives 50 * 1.8 + 150 = 240. Without
    // an actor the view starts at 1200.
    distance = actor != nullptr ? actor->bounds.radius * 1.8f + 150.0f : 1200.0f;
    // Both distances start equal, so the view does not drift after a load.
    target_distance = distance;
}

void StagePreview::ShowActorType(ActorType* type)
{
    // Create resets the camera and overwrites actor_type, so both are saved before the call. The
    // view is restored only for the same type, because another type needs a distance that fits its
    // own size.
    Camera saved = SaveCamera();
    ActorType* previous = actor_type;
    Create(kActorTypePreviewStage, type, owner);
    if (type == previous)
    {
        RestoreCamera(saved);
    }
}

void StagePreview::Reload()
{
    if (stage == nullptr)
    {
        return;
    }
    if (actor_type != nullptr)
    {
        ShowActorType(actor_type);
        return;
    }
    Camera saved = SaveCamera();
    // A copy is needed: Create deletes the stage that holds this string before it loads the new
    // one.
    String file = stage->fileName;
    Create(file.CStr(), nullptr, owner);
    RestoreCamera(saved);
}

void StagePreview::ReleaseTargets()
{
    // The pointers are cleared after release, so calling this twice does no harm, and
    // EnsureRenderTargets makes new bitmaps when they are needed.
    if (color_target != nullptr)
    {
        CV_Graphics_ReleaseBitmap(color_target);
        color_target = nullptr;
    }
    if (depth_target != nullptr)
    {
        CV_Graphics_ReleaseBitmap(depth_target);
        depth_target = nullptr;
    }
}

void StagePreview::Release()
{
    // Without a stage this returns before the bitmaps are released. A preview used only through
    // DrawStageThroughCamera therefore needs ReleaseTargets as well.
    if (stage == nullptr)
    {
        return;
    }
    FreeStage();
    ReleaseTargets();
}

// Null once the actor is gone, so callers ask again each time and do not keep the result across
// updates.
SOActor* StagePreview::GetLiveActor() const
{
    return actorHandle.Get<SOActor>();
}

Vector3 StagePreview::GetTargetPoint() const
{
    // The handle keeps a removed actor from being read.
    SOActor* live = GetLiveActor();
    if (live != nullptr)
    {
        return live->bounds.center;
    }
    // Without an actor the camera looks at the middle of the stage, and without a stage at the
    // origin.
    return stage != nullptr ? StageCentre(stage) : Vector3();
}

void StagePreview::EnsureRenderTargets(int width, int height)
{
    // The three arrays go together by index: entry 0 is the colour bitmap, entry 1 the depth
    // bitmap.
    cv_bitmap_t** targets[2] = {&color_target, &depth_target};
    const char* suffixes[2] = {"COLOR", "DEPTH"};
    const int formats[2] = {8, 3};
    for (int i = 0; i < 2; ++i)
    {
        if (*targets[i] != nullptr)
        {
            CV_Graphics_ResizeBitmap(*targets[i], width, height);
            continue;
        }
        // An empty size creates nothing, so a target can stay null. Callers test color_target
        // before rendering.
        if (width <= 0 || height <= 0)
        {
            continue;
        }
        char name[64];
        // Part of the object's address goes into the name to tell the targets of several previews
        // apart. The longest result is 28 characters, well within the buffer.
        snprintf(name, sizeof(name), "STAGE_PREVIEW_%x_%s", (unsigned)(uintptr_t)this, suffixes[i]);
        cv_bitmap_desc_t desc{};
        desc.format = formats[i];
        desc.type = CV_TEXTURE_TYPE_2D;
        desc.mip_levels = 1;
        desc.width = width;
        desc.height = height;
        desc.depth = 1;
        desc.render_target = 1;
        *targets[i] = CV_Graphics_CreateBitmap(name, &desc);
    }
}

void StagePreview::PlaceCamera()
{
    if (stage == nullptr)
    {
        return;
    }
    SOCamera* camera = static_cast<SOCamera*>(stage->GetMainCamera());
    if (camera == nullptr)
    {
        return;
    }
    Vector3 t = GetTargetPoint();
    // Negative z is up. With yaw and pitch 0 and a distance of 240, the eye is 240 along x and 72
    // above the target; each 0.1 of pitch raises it by another 0.4 of the distance.
    Vector3 eye{t.x + distance * cosf(yaw) + pan.x, t.y + distance * sinf(yaw) + pan.y,
                t.z + distance * (-0.3f - 4.0f * pitch) + pan.z};
    // The pan is added to both eye and look point, so it shifts the view without turning it.
    Vector3 look{t.x + pan.x, t.y + pan.y, t.z + pan.z};
    camera->LookAt(eye, look, Vector3{0.0f, 0.0f, -1.0f});
    stage->SetObjectPosition(camera, eye);
}

void StagePreview::Render(Stage* target, int width, int height, float alpha, float scale)
{
    if (target != nullptr)
    {
        // The bitmaps follow the size on screen: a width of 200 at scale 1.5 is rendered with 300
        // pixels. DrawImage below still gets 200, as the caller's world transform is in force.
        EnsureRenderTargets((int)((float)width * scale), (int)((float)height * scale));
        SetCurrentStage(target);
        PlaceCamera();
        SOCamera* camera = static_cast<SOCamera*>(target->GetMainCamera());
        if (camera != nullptr)
        {
            SOActor* live = GetLiveActor();
            Vector3 from = camera->transform.worldPosition;
            Vector3 to = live != nullptr ? live->transform.worldPosition : StageCentre(target);
            if (live == nullptr)
            {
                // With nothing to look at, the distance is measured to a point 60 above the
                // ground.
                to.z = -60.0f;
            }
            Vector3 d{to.x - from.x, to.y - from.y, to.z - from.z};
            float aspect = height > 0 ? (float)width / (float)height : 1.0f;
            // The second value grows with the camera's distance from the subject, so 240 away
            // gives 1040. Zooming out thus keeps the same 800 units in hand behind it.
            camera->SetPerspective(40.0f, V3Length(d) + 800.0f, 0.5235988f, aspect);
            if (color_target != nullptr)
            {
                target->RenderToTarget(camera, color_target, depth_target);
            }
        }
    }
    // Runs without a stage or a bitmap too, so the widget shows at least its frame.
    DrawImage(color_target, (float)width, (float)height, alpha);
    SetCurrentStage(GetHomeStage());
}

void StagePreview::DrawToComponent(UIComp* comp)
{
    if (comp == nullptr)
    {
        return;
    }
    // HandleInput needs the component for its hit test and for scaling drags, so input works only
    // after the first draw.
    component = comp;
    Matrix4 world = comp->GetWorldMatrix();
    // Must be matched by the pop below, or later drawing would stay in this widget's space.
    HighLevelRenderer::PushWorldTransform(&world);
    float zero = 0.0f;
    CV_Graphics_SetDepth(&zero);
    Render(stage, (int)comp->width_before_scaling, (int)comp->height_before_scaling,
           comp->GetEffectiveAlpha(), comp->GetScale());
    HighLevelRenderer::PopWorldTransform();
    GetScreenManager().SetDefaultDrawDepth();
    CV_Graphics_SetRenderStateValue(4, 0);
}

// Draws whatever stage is current, not the preview's own, through a camera of the caller. It needs
// no Create: the bitmaps are made here if they do not exist. The stage and camera stay the
// caller's.
void StagePreview::DrawStageThroughCamera(UIComp* comp, SOCamera* camera)
{
    if (comp == nullptr || camera == nullptr)
    {
        return;
    }
    component = comp;
    Matrix4 world = comp->GetWorldMatrix();
    HighLevelRenderer::PushWorldTransform(&world);
    float zero = 0.0f;
    CV_Graphics_SetDepth(&zero);
    int w = (int)comp->width_before_scaling;
    int h = (int)comp->height_before_scaling;
    camera->SetAspectRatio(h > 0 ? (float)w / (float)h : 1.0f);
    EnsureRenderTargets(w, h);
    Stage* current = GetCurrentStage();
    if (current != nullptr && color_target != nullptr)
    {
        current->RenderToTarget(camera, color_target, depth_target);
    }
    DrawImage(color_target, comp->width_before_scaling, comp->height_before_scaling,
              comp->GetEffectiveAlpha());
    HighLevelRenderer::PopWorldTransform();
    GetScreenManager().SetDefaultDrawDepth();
    CV_Graphics_SetRenderStateValue(4, 0);
}

void StagePreview::DrawImage(cv_bitmap_t* bitmap, float width, float height, float alpha)
{
    float one = 1.0f, zero = 0.0f;
    // The graphics state is shared, so text transform, colour, blending and depth are set to known
    // values before anything is drawn.
    CV_Graphics_SetTextTransform(&one, &one, &zero);
    int32_t align = 0;
    CV_Graphics_SetTextAlign(&align);
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetBlendMode(1);
    CV_Graphics_SetDepth(&zero);
    CV_Graphics_SetAlpha(&alpha);
    if (bitmap != nullptr)
    {
        float r = 1, g = 1, b = 1, a = 1;
        CV_Graphics_GetColor(&r, &g, &b, &a);
        // Clamps to 0 to 1 first, so that no component spills into its neighbour's bits. White at
        // alpha 0.5 gives 0x7fffffff.
        auto byte = [](float v) { return (uint32_t)(fminf(fmaxf(v, 0.0f), 1.0f) * 255.0f); };
        // 0xAARRGGBB.
        uint32_t color = byte(b) | (byte(g) << 8) | (byte(r) << 16) | (byte(alpha) << 24);
        float depth = CV_Graphics_GetDepth();
        cv_quad_t quad{};
        // The corners run top left, top right, bottom left, bottom right; the four arrays must
        // keep the same order.
        const float xs[4] = {0.0f, width, 0.0f, width};
        const float ys[4] = {0.0f, 0.0f, height, height};
        const float us[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        const float vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        for (int i = 0; i < 4; ++i)
        {
            quad.v[i] = cv_vertex_2d_t{xs[i], ys[i], depth, color, us[i], vs[i]};
        }
        CV_Graphics_DrawBitmapQuad(bitmap, &quad);
    }
    // The frame's four sides, 2 units thick and lying inside the widget: top, bottom, left, right.
    const float rects[4][4] = {{0.0f, 0.0f, width, 2.0f},
                               {0.0f, height - 2.0f, width, 2.0f},
                               {0.0f, 0.0f, 2.0f, height},
                               {width - 2.0f, 0.0f, 2.0f, height}};
    for (const float* r : rects)
    {
        CV_Graphics_DrawRect(&r[0], &r[1], &r[2], &r[3]);
    }
}

void StagePreview::Update(float dt)
{
    if (stage == nullptr)
    {
        return;
    }
    // A paused stage is still updated, with a step of zero, and the zoom below goes on easing.
    float step = paused ? 0.0f : dt;
    // The setting is global, so this preview's own switch is in force only during its update and
    // the old value is put back afterwards.
    bool savedAI = SwapEnabledAI(run_ai);
    SetCurrentStage(stage);
    stage->Update(step);
    SetCurrentStage(GetHomeStage());
    SwapEnabledAI(savedAI);
    // Each call covers a fifth of the remaining way, whatever dt is: from 100 towards 200 it gives
    // 120, then 136.
    distance = 0.8f * distance + 0.2f * target_distance;
}

void StagePreview::HandleInput(const cv_event_t* event)
{
    if (event == nullptr || component == nullptr || stage == nullptr)
    {
        return;
    }
    bool inside = component->ContainsPoint(CursorOf(event));
    // A drag goes on outside the widget. Without this exception a release out there would be
    // missed and dragging would stay set.
    if (!inside && !dragging)
    {
        return;
    }
    switch (event->type)
    {
    case CV_EVENT_POINTER_PRESSED:
        dragging = true;
        break;
    case CV_EVENT_POINTER_RELEASED:
        dragging = false;
        break;
    case CV_EVENT_MOUSE_WHEEL:
    {
        float delta = (float)CV_EventGet<int16_t>(event, CV_EVENT_AT_WHEEL_DELTA);
        // The step is a share of the distance, so zooming feels alike near and far: a delta of 120
        // takes off a tenth, from 1000 to 900. Update then eases the real distance after it.
        target_distance += delta * (-0.00083333335f * target_distance);
        break;
    }
    case CV_EVENT_POINTER_MOVED:
    {
        if (!dragging)
        {
            break;
        }
        float dx = (float)(CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X) -
                           CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_PREVIOUS_X));
        float dy = (float)(CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y) -
                           CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_PREVIOUS_Y));
        // Drags are measured against the widget's width; the fallback avoids a division by zero.
        float w = component->width > 0.0f ? component->width : 1.0f;
        if (CV_Core_GetKeyState(CV_INPUT_MOUSE_BUTTON_LEFT) != 0)
        {
            // Dragging across the full width turns the view by half a circle.
            float k = kPi / w;
            yaw += dx * k;
            // The limits keep the eye above the target, from about 0.3 to 2.7 times the distance
            // up.
            pitch = fminf(fmaxf(pitch + dy * k, 0.001f), 0.6f);
        }
        else if (CV_Core_GetKeyState(CV_INPUT_MOUSE_BUTTON_RIGHT) != 0)
        {
            SOCamera* camera = static_cast<SOCamera*>(stage->GetMainCamera());
            if (camera == nullptr)
            {
                break;
            }
            Vector3 r = camera->GetRightVector();
            Vector3 f = camera->GetForwardVector();
            Vector3 u = V3Cross(r, f);
            // The pan grows with the distance, so the picture keeps pace with the cursor at any
            // zoom. At distance 240 and width 200, 10 units of drag give 8.4. The sign is negative
            // because the camera has to move against the drag.
            float a = -0.7f * distance * dx / w;
            float b = 0.7f * distance * dy / w;
            Vector3 m{r.x * a + u.x * b, r.y * a + u.y * b, r.z * a + u.z * b};
            if (CV_Core_GetKeyState(16) != 0)
            {
                SOActor* live = GetLiveActor();
                if (live != nullptr)
                {
                    Vector3 p = live->transform.position;
                    SetCurrentStage(stage);
                    // The actor takes the opposite of the camera's step, since moving the camera
                    // one way shifts the picture the other way.
                    stage->SetObjectPosition(live, Vector3{p.x - m.x, p.y - m.y, p.z - m.z});
                    SetCurrentStage(GetHomeStage());
                }
            }
            else
            {
                pan = Vector3{pan.x + m.x, pan.y + m.y, pan.z + m.z};
            }
        }
        break;
    }
    case CV_EVENT_KEY_DOWN:
    {
        SOActor* live = GetLiveActor();
        // Unlike a drag, keys count only with the cursor over the widget.
        if (!inside || live == nullptr)
        {
            break;
        }
        int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        SetCurrentStage(stage);
        if (key == 37)
        {
            // Each press turns the actor by 22.5 degrees, so sixteen presses make a full turn. The
            // key index 39 below turns the other way.
            stage->SetObjectAngle(live, live->transform.angles.z - 0.3926991f);
        }
        else if (key == 39)
        {
            stage->SetObjectAngle(live, live->transform.angles.z + 0.3926991f);
        }
        // Brings the actor's transform up to date with the new angle at once, which matters while
        // the stage is paused.
        live->UpdateTransform();
        SetCurrentStage(GetHomeStage());
        break;
    }
    default:
        break;
    }
}

void StagePreview::PlayAnimation(const char* name)
{
    SOActor* live = GetLiveActor();
    if (live == nullptr || actor_type == nullptr)
    {
        return;
    }
    SetCurrentStage(stage);
    // Done before the lookup, so a null or unknown name simply stops what is playing.
    live->StopAllAnimations();
    ActorTypeAnimation* entry = name != nullptr ? actor_type->FindAnimation(name) : nullptr;
    if (entry != nullptr)
    {
        // Such an animation is started with its own delay, so the preview shows the timing set in
        // the type.
        if (entry->playOnCreate)
        {
            float delay = entry->playOnCreateDelay;
            live->PlayAnimationWithDelay(name, &delay, 1.0f);
        }
        else
        {
            live->PlayAnimation(name);
        }
    }
    SetCurrentStage(GetHomeStage());
}

void StagePreview::RefreshProps()
{
    SOActor* live = GetLiveActor();
    if (live == nullptr)
    {
        return;
    }
    SetCurrentStage(stage);
    // The old children go first, or every refresh would add another set of props. This removes all
    // child actors, not just props.
    live->RemoveAllChildActors();
    live->AddTypeProps();
    SetCurrentStage(GetHomeStage());
}

// ---------------------------------------------------------------------------------------------------------

void StagePreview_InstallHooks()
{
    StageEditorPreviewHooks hooks;
    hooks.create = []() -> void*
    {
        StagePreview* preview = new StagePreview();
        // The hook hands out a preview that is ready for use, so the stage editor need not know
        // the type behind the pointer.
        preview->Init();
        return preview;
    };
    hooks.drawStageThroughCamera = [](void* preview, UIComp* comp, SOCamera* camera)
    { static_cast<StagePreview*>(preview)->DrawStageThroughCamera(comp, camera); };
    hooks.free = [](void* preview)
    {
        StagePreview* record = static_cast<StagePreview*>(preview);
        if (record != nullptr)
        {
            record->Release();
            // Release stops early when there is no stage, which is the usual case for a preview
            // that only draws through a camera. This call frees the bitmaps then; after a full
            // Release it finds nothing left to do.
            record->ReleaseTargets();
            delete record;
        }
    };
    StageEditor_SetPreviewHooks(&hooks);

    // The current set is read, changed in one entry and set again, so that the other services stay
    // as they were.
    PlayerServices services = Actors_GetPlayerServices();
    services.isPreviewStage = [](Stage* stage, void*) { return StagePreview::IsPreviewStage(stage); };
    Actors_SetPlayerServices(&services);
}
