// The stage's drawing entry points and the bookkeeping that keeps its baked ground lighting current: full
// recalculation, partial relights of a dirty rectangle, and the obstacle dirty box of the editor.
#include "world/StageDrawing.h"

#include <cmath>

#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/Clock.h"
#include "cv/HighLevelRenderer.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "world/Camera.h"
#include "world/DebugHelper.h"
#include "world/GroundTileType.h"
#include "world/SODecal.h"
#include "world/SOLight.h"
#include "world/SpatialDatabase.h"
#include "world/SpringSystem.h"
#include "world/Stage.h"
#include "world/StageLog.h"
#include "world/StageQueries.h"
#include "world/StageRenderer.h"
#include "world/StageServices.h"
#include "cv/UnsetHook.h"

namespace
{
// Caps the light arrays that several methods below keep on the stack. Code that fills one stops at
// this count, so further lights are left out of that pass.
const int kMaxLights = 512;
// The limit passed with buffers from AcquireQueryBuffer, so such a buffer must hold at least this
// many entries.
const int kRingSize = 2048;

StageGroundLighting s_defaultGroundLighting;
// Stays non-null, because the setter puts the default back when given null. Callers here use the
// getter's result without a check.
StageGroundLighting* s_groundLighting = &s_defaultGroundLighting;
const StageRelightHooks s_emptyRelightHooks;
StageRelightHooks s_relightHooks;

enum
{
    kStateDepthTest = 2,
    kStateDepthWrites = 4,
};

// Does nothing while no hook is set, so lighting can be recalculated before the actor side has
// been connected.
void MarkActorDirty(StageObject* actor)
{
    if (CV_HookSet(s_relightHooks.markActorLightingDirty, "StageRelightHooks.markActorLightingDirty"))
    {
        s_relightHooks.markActorLightingDirty(actor);
    }
}

// Lights of a sphere or box query; the count is limited to the buffer.
int QueryKind(Stage* stage, StageObject** buffer, int maximum, uint32_t kindMask, const Vector3& centre,
              float radius, const Vector3* boxSize)
{
    SpatialDatabase* database = SpatialDatabase::Of(stage);
    if (database == nullptr || buffer == nullptr)
    {
        return 0;
    }
    SpatialQuery query;
    query.kindMask = kindMask;
    query.includeProjectiles = true;
    query.results = buffer;
    query.maximumResults = maximum;
    if (boxSize != nullptr)
    {
        database->QueryBox(&query, centre, *boxSize);
    }
    else
    {
        database->QuerySphere(&query, centre, radius);
    }
    // resultCount may be higher than what was asked for, so it is cut to the buffer's size before
    // callers index with it.
    return query.resultCount < maximum ? query.resultCount : maximum;
}

// Extends the box just enough to hold the point. Two calls with another box's opposite corners
// give the union of both boxes.
void GrowBox(Vector3* boxMin, Vector3* boxMax, const Vector3& point)
{
    boxMin->x = fminf(boxMin->x, point.x);
    boxMin->y = fminf(boxMin->y, point.y);
    boxMin->z = fminf(boxMin->z, point.z);
    boxMax->x = fmaxf(boxMax->x, point.x);
    boxMax->y = fmaxf(boxMax->y, point.y);
    boxMax->z = fmaxf(boxMax->z, point.z);
}

// Tests the cube around the light's sphere, with touching counted as reaching. A light off a box
// corner can pass although its sphere just misses, which costs some extra relighting but leaves
// out no light that matters.
bool ReachesIntoBox(const SOLight* light, const Vector3& boxMin, const Vector3& boxMax)
{
    const Vector3& p = light->transform.worldPosition;
    float r = light->GetRadius();
    return p.x - r <= boxMax.x && p.x + r >= boxMin.x && p.y - r <= boxMax.y && p.y + r >= boxMin.y &&
           p.z - r <= boxMax.z && p.z + r >= boxMin.z;
}
} // namespace

// Radius of the circle in which the light's sphere cuts the plane z = 0. With radius 5 at height 3
// it is sqrt(25 - 9) = 4; with radius 5 at height 6 the square is negative and the result is 0.
float StageGroundLighting::GetLightGroundReach(Stage*, SOLight* light)
{
    if (light == nullptr)
    {
        return 0.0f;
    }
    float r = light->GetRadius();
    float z = light->transform.worldPosition.z;
    float squared = r * r - z * z;
    return squared > 0.0f ? sqrtf(squared) : 0.0f;
}

void StageGroundLighting::Draw(Stage* stage, SOCamera*, int pass)
{
    // Only looks for an existing renderer. Before one has been created there are no collected
    // objects to queue, so the call ends here.
    StageRenderer* renderer = stage != nullptr ? stage->drawing.PeekRenderer() : nullptr;
    if (pass != 3 || renderer == nullptr)
    {
        return;
    }
    Matrix4 identity;
    for (StageObject* object : renderer->GetVisibleObjects(SO_KIND_DECAL))
    {
        SODecal* decal = dynamic_cast<SODecal*>(object);
        // Decals attached to a parent are left out here, as they are in the bake.
        if (decal == nullptr || decal->GetParent() != nullptr)
        {
            continue;
        }
        // Clamped to the three decal queues: layer -1 goes to queue 0 and layer 5 to queue 2.
        int layer = decal->sortLayer < 0 ? 0 : (decal->sortLayer > 2 ? 2 : decal->sortLayer);
        decal->QueueRenderItem(renderer->GetDecalQueue(layer), identity);
    }
}

StageGroundLighting* GetStageGroundLighting()
{
    return s_groundLighting;
}

// Keeps the pointer, not a copy, so the object must outlive its use here and stays owned by the
// caller. Null brings back the default.
void SetStageGroundLighting(StageGroundLighting* lighting)
{
    s_groundLighting = lighting != nullptr ? lighting : &s_defaultGroundLighting;
}

// Copies the whole set, so the caller's struct may go away afterwards. Null clears the hooks.
void Stage_SetRelightHooks(const StageRelightHooks* hooks)
{
    s_relightHooks = hooks != nullptr ? *hooks : s_emptyRelightHooks;
}

const StageRelightHooks& Stage_GetRelightHooks()
{
    return s_relightHooks;
}

StageDrawingState::~StageDrawingState()
{
    delete renderer;
    renderer = nullptr;
}

// Creates the renderer on first use and keeps it until the destructor deletes it. The stage
// argument matters only on the call that creates it.
StageRenderer* StageDrawingState::GetRenderer(Stage* stage)
{
    if (renderer == nullptr)
    {
        renderer = new StageRenderer(stage);
    }
    return renderer;
}

// ---------------------------------------------------------------------------------------------------------
// Drawing.

void Stage::Render(SOCamera* camera)
{
    // An invalid stage shows as a plain brown screen, and neither the camera nor the lighting is
    // touched.
    if (!valid)
    {
        CV_Graphics_ClearRGB(0.5f, 0.3f, 0.1f);
        return;
    }
    if (camera == nullptr)
    {
        // Falls back to the stage's main camera. If that is missing or of another type, nothing is
        // drawn and no state has been changed yet.
        camera = dynamic_cast<SOCamera*>(mainCamera);
        if (camera == nullptr)
        {
            return;
        }
    }
    CV_Graphics_SetRenderStateValue(kStateDepthTest, 0);
    CV_Graphics_SetRenderStateValue(kStateDepthWrites, 0);
    StageGroundLighting* ground = GetStageGroundLighting();
    // A pending bake gets one step per drawn frame. The one-time decal bake below has to wait for
    // a later frame in which no bake is pending.
    if (groundBakePending)
    {
        RunGroundBakeStep();
    }
    else if (!groundBaked)
    {
        ground->BakeDecals(this);
        // Once baked, parentless decals that aren't serializable are no longer needed as objects
        // and are deleted. Serializable ones and those with a parent stay.
        Array<StageObject*>& decals = kindLists[SO_KIND_DECAL];
        // Runs backwards because deleting shrinks the list being walked. The index is checked
        // again inside in case one deletion removed more than one entry.
        for (int i = decals.Count() - 1; i >= 0; --i)
        {
            if (i < decals.Count() && decals[i]->GetParent() == nullptr && !decals[i]->IsSerializable())
            {
                DeleteStageObject(decals[i]);
            }
        }
        groundBaked = true;
    }
    EmberlineListener* listener = GetEmberlineCore().GetActiveListener();
    if (listener != nullptr)
    {
        listener->BeginStageDraw();
    }
    CV_Graphics_SetRenderStateValue(kStateDepthWrites, 1);
    // Paired with PopTransforms at the end. There is no return in between, and one added here
    // would leave the camera's transforms pushed.
    camera->PushTransforms();
    // Relights what changed since the last frame before anything is drawn, so this frame already
    // shows the new lighting.
    UpdateDirtyLighting();
    StageRenderer* renderer = GetRenderer();
    // Combined models are built just before the first draw after the counter was zero; later
    // frames reuse them.
    if (drawCounter == 0)
    {
        renderer->BuildCombinedModels();
    }
    ++drawCounter;
    // The order matters: the visible objects are collected for the camera just set, and Render
    // draws that collection.
    renderer->SetCamera(camera);
    renderer->CollectVisibleObjects();
    renderer->Render();
    if (listener != nullptr)
    {
        listener->EndStageDraw();
    }
    camera->PopTransforms();
}

void Stage::RenderToTarget(SOCamera* camera, cv_bitmap_t* colorTarget, cv_bitmap_t* depthTarget)
{
    if (colorTarget == nullptr)
    {
        StageLog(CV_LOG_WARNING, "Stage drawn to a target without a colour target.");
        return;
    }
    CV_Graphics_SetRenderStateValue(kStateDepthWrites, 1);
    if (depthTarget == nullptr)
    {
        cv_bitmap_desc_t desc{};
        desc.type = CV_TEXTURE_TYPE_2D;
        desc.depth = 1;
        desc.mip_levels = 1;
        desc.format = 3;
        desc.width = colorTarget->width;
        desc.height = colorTarget->height;
        desc.render_target = 1;
        // One shared target by name: its texture, made by the renderer's job queue, serves later frames.
        depthTarget = CV_Graphics_CreateBitmap("rt_depth", &desc);
    }
    // Pushed before clearing so that the clears hit these targets and not the ones bound before.
    // Render may return early, but the pop below still runs.
    CV_Graphics_PushRenderTargetEx(colorTarget, depthTarget);
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    HighLevelRenderer::ClearDepth(1.0f);
    Render(camera);
    HighLevelRenderer::PopRenderTargets();
    // Render leaves depth writes switched on. These calls put depth, blending, alpha and colour
    // back to plain values for whatever is drawn next.
    CV_Graphics_SetRenderStateValue(kStateDepthTest, 0);
    CV_Graphics_SetRenderStateValue(kStateDepthWrites, 0);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
    const float one = 1.0f;
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetColor(&one, &one, &one);
}

// Draws the ground from above in flat stage coordinates: tiles first, then parentless decals by
// rising layer, so higher layers cover lower ones. Passes other than 0 only reset the colour.
void Stage::DrawGroundForBake(int pass)
{
    const float one = 1.0f;
    CV_Graphics_SetColor(&one, &one, &one);
    if (cells != nullptr && pass == 0)
    {
        for (int row = 0; row < height; ++row)
        {
            for (int column = 0; column < width; ++column)
            {
                // Cells are stored row by row, so column 3 of row 2 on a stage 10 cells wide is
                // index 23.
                const StageCellTile* cell = &cells[column + row * width];
                const GroundTileType* type = cell->tileType;
                if (type == nullptr || type->skipRendering || type->diffuse == nullptr)
                {
                    continue;
                }
                // The cell's share of a tile that spans several cells.
                int across = type->widthCells > 0 ? type->widthCells : 1;
                int down = type->heightCells > 0 ? type->heightCells : 1;
                // With a tile 4 cells wide, column 6 gives 6 % 4 = 2, so u runs from 0.5 to 0.75.
                // Neighbouring cells continue the picture and it repeats every 4 columns.
                float u0 = (float)(column % across) / (float)across;
                float v0 = (float)(row % down) / (float)down;
                float x0 = cell->corner.x;
                float y0 = cell->corner.y;
                float size = (float)cellSize;
                // Packs opaque alpha, red, green and blue from the top byte down. Channels are
                // truncated, so 0.5 becomes 127 (0x7F), and the masks keep one channel from
                // running into the next.
                uint32_t color = 0xFF000000u | ((uint32_t)(cell->color.r * 255.0f) & 0xFF) << 16 |
                                 ((uint32_t)(cell->color.g * 255.0f) & 0xFF) << 8 |
                                 ((uint32_t)(cell->color.b * 255.0f) & 0xFF);
                cv_quad_t quad{};
                const float xs[4] = {x0, x0 + size, x0, x0 + size};
                const float ys[4] = {y0, y0, y0 + size, y0 + size};
                // Odd corners take the far x and u, and corners 2 and 3 the far y and v. This must
                // match the order of xs and ys above.
                for (int i = 0; i < 4; ++i)
                {
                    quad.v[i].x = xs[i];
                    quad.v[i].y = ys[i];
                    quad.v[i].z = 0.0f;
                    quad.v[i].color = color;
                    quad.v[i].u = u0 + (i % 2 == 1 ? 1.0f / (float)across : 0.0f);
                    quad.v[i].v = v0 + (i >= 2 ? 1.0f / (float)down : 0.0f);
                }
                CV_Graphics_DrawBitmapQuad(type->diffuse, &quad);
            }
        }
    }
    if (pass == 0)
    {
        for (int layer = 0; layer < 3; ++layer)
        {
            for (StageObject* object : kindLists[SO_KIND_DECAL])
            {
                SODecal* decal = dynamic_cast<SODecal*>(object);
                if (decal != nullptr && decal->GetParent() == nullptr && decal->sortLayer == layer)
                {
                    decal->DrawDecal();
                }
            }
        }
    }
    CV_Graphics_SetColor(&one, &one, &one);
}

// Shapes are drawn before expired ones are removed, so even a shape whose time has already passed
// appears once.
void Stage::DrawDebugShapes()
{
    if (springSystem != nullptr)
    {
        springSystem->DrawDebug();
    }
    for (DebugHelper* shape : debugShapes)
    {
        shape->Draw();
    }
    // A timed shape goes once its time has come.
    int32_t now = (int32_t)CV_Core_GetTime();
    // Backwards, so that RemoveAt doesn't shift entries still to be visited. The list owns its
    // shapes, hence the delete. A time of 0 or less means no expiry here: at now = 5000 a shape
    // with time 4900 goes, while one with time 0 stays.
    for (int i = debugShapes.Count() - 1; i >= 0; --i)
    {
        DebugHelper* shape = debugShapes[i];
        if (shape->time >= 1 && shape->time <= now)
        {
            delete shape;
            debugShapes.RemoveAt(i);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Lighting.

void Stage::RecalculateLighting()
{
    for (StageObject* actor : kindLists[SO_KIND_ACTOR])
    {
        MarkActorDirty(actor);
    }
    StageGroundLighting* ground = GetStageGroundLighting();
    // The full pass covers whatever an open partial relight was collecting, so that one is closed
    // first and won't be processed again by the next frame.
    ground->EndPartialRelight(this);
    ground->SetAmbientColor(this, ambientLight);
    for (StageObject* object : kindLists[SO_KIND_LIGHT])
    {
        SOLight* light = dynamic_cast<SOLight*>(object);
        if (light != nullptr && !light->dynamic)
        {
            ground->ApplyLight(this, light);
        }
    }
}

// Each call triggers a full recalculation, so the three channels are set together.
void Stage::SetAmbientLight(float r, float g, float b)
{
    ambientLight.r = r;
    ambientLight.g = g;
    ambientLight.b = b;
    RecalculateLighting();
}

// results must have room for kMaxLights entries. Returns how many were written; dynamic lights are
// included, and callers sort them out themselves.
int Stage::GetLightsInRectangle(StageObject** results, const Vector3& centre, float rectangleWidth,
                                float rectangleHeight)
{
    if (results == nullptr)
    {
        return 0;
    }
    StageObject** buffer = AcquireQueryBuffer();
    // The large z extent makes this in effect a flat search, finding lights at any usual height.
    Vector3 size{rectangleWidth, rectangleHeight, 10000.0f};
    int count = QueryKind(this, buffer, kMaxLights, 1u << SO_KIND_LIGHT, centre, 0.0f, &size);
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const SOLight* light = dynamic_cast<const SOLight*>(buffer[i]);
        if (light == nullptr)
        {
            continue;
        }
        const Vector3& p = light->transform.worldPosition;
        // Treats the light as a square in x and y. For a rectangle 10 wide and a light of radius
        // 3, it is kept while its x distance from the centre is below 8; exactly 8 is dropped.
        if (light->GetRadius() + 0.5f * rectangleWidth > fabsf(p.x - centre.x) &&
            light->GetRadius() + 0.5f * rectangleHeight > fabsf(p.y - centre.y))
        {
            results[kept++] = buffer[i];
        }
    }
    return kept;
}

// Handles everything collected in the open partial relight in one go, however many changes led to
// it. Without an open one it costs only the check.
void Stage::UpdateDirtyLighting()
{
    StageGroundLighting* ground = GetStageGroundLighting();
    if (!ground->IsPartialRelightOpen(this))
    {
        return;
    }
    // Wipes the old light from the rectangle first. Then all static lights reaching it must be
    // applied again, not just the changed one, or the others would be missing there.
    ground->FillDirtyRectWithAmbient(this, ambientLight);
    uint32_t start = CV_Core_GetTime();
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    ground->GetDirtyRect(this, &x, &y, &w, &h);
    StageObject* lights[kMaxLights];
    int count = GetLightsInRectangle(lights, Vector3{x, y, 0.0f}, w, h);
    for (int i = 0; i < count; ++i)
    {
        SOLight* light = dynamic_cast<SOLight*>(lights[i]);
        if (light != nullptr && !light->dynamic)
        {
            ground->ApplyLight(this, light);
        }
    }
    // Both calls come after the lights: the blocks are marked once their contents are final, and
    // the rectangle is still needed until the relight is closed.
    ground->MarkDirtyRectBlocks(this);
    ground->EndPartialRelight(this);
    uint32_t elapsed = CV_Core_GetTime() - start;
    if (elapsed > 1)
    {
        StageDeveloperPrint("Calculating lighting took %d msecs", (int)elapsed);
    }
}

// Only collects work: the ground area joins the dirty rectangle, and the light is actually applied
// by UpdateDirtyLighting in the next Render. Lights affecting neither static nor dynamic actors
// are ignored.
void Stage::RelightAroundLight(StageObject* object)
{
    SOLight* light = dynamic_cast<SOLight*>(object);
    if (light == nullptr || (!light->affectsStaticActors && !light->affectsDynamicActors))
    {
        return;
    }
    StageGroundLighting* ground = GetStageGroundLighting();
    // Begun only when none is open, so areas from earlier calls in the same frame stay in the
    // rectangle.
    if (!ground->IsPartialRelightOpen(this))
    {
        ground->BeginPartialRelight(this);
    }
    ground->ExpandDirtyRectByLight(this, light);
    StageObject** buffer = AcquireQueryBuffer();
    int count = QueryKind(this, buffer, kRingSize, (1u << SO_KIND_ACTOR) | (1u << SO_KIND_DECAL),
                          light->transform.worldPosition, light->GetRadius(), nullptr);
    for (int i = 0; i < count; ++i)
    {
        StageObject* found = buffer[i];
        if (found->IsType(SO_KIND_DECAL))
        {
            // Takes its colour from the lighting again.
            found->UpdateTransform();
        }
        else if (found->IsType(SO_KIND_ACTOR))
        {
            // While editing, actors near a shadow-casting light go to the editor's own hook if it
            // is set. In other cases, including a missing hook, they are marked dirty as usual.
            if (editing && light->castShadows &&
                CV_HookSet(s_relightHooks.addEditorActorToRelight,
                           "StageRelightHooks.addEditorActorToRelight"))
            {
                s_relightHooks.addEditorActorToRelight(found);
            }
            else
            {
                MarkActorDirty(found);
            }
        }
    }
}

// Walks the object and its descendants depth first, so lights attached below objects that aren't
// lights are found too. Null is accepted and ends the call.
void Stage::RelightObjectTree(StageObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    if (object->IsType(SO_KIND_LIGHT))
    {
        RelightAroundLight(object);
    }
    for (int i = 0; i < object->GetNumberOfChildren(); ++i)
    {
        RelightObjectTree(object->GetChild(i));
    }
}

void Stage::InvalidateLightsNearPosition(const Vector3& position, float radius)
{
    StageObject** buffer = AcquireQueryBuffer();
    int count = QueryKind(this, buffer, kRingSize, 1u << SO_KIND_LIGHT, position, radius, nullptr);
    SOLight* kept[kMaxLights];
    int keptCount = 0;
    for (int i = 0; i < count && keptCount < kMaxLights; ++i)
    {
        SOLight* light = dynamic_cast<SOLight*>(buffer[i]);
        // Keeps lights whose sphere touches the given one: with light radius 5 and radius 2, up to
        // a distance of 7.
        if (light != nullptr &&
            sqrtf(V3DistanceSquared(light->transform.worldPosition, position)) <= light->GetRadius() + radius)
        {
            kept[keptCount++] = light;
        }
    }
    auto squareContains = [&](const SOLight* light)
    {
        float half = light->GetRadius() + radius;
        const Vector3& p = light->transform.worldPosition;
        return fabsf(position.x - p.x) <= half && fabsf(position.y - p.y) <= half;
    };
    // One static shadow-casting light in range is enough to go on. Without one, the change throws
    // no baked shadow and nothing is relit.
    bool shadowed = false;
    for (int i = 0; i < keptCount && !shadowed; ++i)
    {
        shadowed = kept[i]->castShadows && !kept[i]->dynamic && squareContains(kept[i]);
    }
    if (!shadowed)
    {
        return;
    }
    StageGroundLighting* ground = GetStageGroundLighting();
    if (!ground->IsPartialRelightOpen(this))
    {
        ground->BeginPartialRelight(this);
    }
    for (int i = 0; i < keptCount; ++i)
    {
        // Once a relight is needed, the other static lights in range join too, whether or not they
        // cast shadows.
        if (!kept[i]->dynamic && squareContains(kept[i]))
        {
            ground->ExpandDirtyRectByLight(this, kept[i]);
        }
    }
}

// Collects boxes into one until ProcessLightingDirtyBox takes it, and does nothing once the game
// has started. The union also covers gaps: x ranges 0..2 and 5..6 become 0..6. The first box is
// stored as given, so boxMin must not exceed boxMax.
void Stage::AddLightingDirtyBox(const Vector3& boxMin, const Vector3& boxMax)
{
    if (gameStarted)
    {
        return;
    }
    StageDrawingState& box = drawing;
    if (box.dirtyBoxValid)
    {
        GrowBox(&box.dirtyBoxMin, &box.dirtyBoxMax, boxMin);
        GrowBox(&box.dirtyBoxMin, &box.dirtyBoxMax, boxMax);
    }
    else
    {
        box.dirtyBoxMin = boxMin;
        box.dirtyBoxMax = boxMax;
        box.dirtyBoxValid = true;
    }
    Vector3 centre = V3Scale(V3Add(box.dirtyBoxMin, box.dirtyBoxMax), 0.5f);
    Vector3 size = V3Sub(box.dirtyBoxMax, box.dirtyBoxMin);
    StageObject* lights[kMaxLights];
    // Searches with the whole collected box, not just the new part, so static actors near earlier
    // boxes are marked again.
    int count = QueryKind(this, lights, kMaxLights, 1u << SO_KIND_LIGHT, centre, 0.0f, &size);
    StageActorServices* actors = GetStageActorServices();
    for (int i = 0; i < count; ++i)
    {
        SOLight* light = dynamic_cast<SOLight*>(lights[i]);
        if (light == nullptr || !light->castShadows)
        {
            continue;
        }
        StageObject** buffer = AcquireQueryBuffer();
        int found = QueryKind(this, buffer, kRingSize, 1u << SO_KIND_ACTOR, light->transform.worldPosition,
                              light->GetRadius(), nullptr);
        for (int j = 0; j < found; ++j)
        {
            if ((actors->GetFlags(buffer[j]) & STAGE_ACTOR_STATIC) != 0)
            {
                MarkActorDirty(buffer[j]);
            }
        }
    }
}

// Turns the collected box into ground areas to relight: for each static shadow-casting light
// reaching it, the box and the shadow it throws, cut to where that light meets the ground.
void Stage::ProcessLightingDirtyBox()
{
    StageDrawingState& box = drawing;
    if (!box.dirtyBoxValid)
    {
        return;
    }
    // Cleared before the work, so the early return for no lights also uses up the box and the next
    // added box starts afresh.
    box.dirtyBoxValid = false;
    Vector3 boxMin = box.dirtyBoxMin;
    Vector3 boxMax = box.dirtyBoxMax;
    Vector3 centre = V3Scale(V3Add(boxMin, boxMax), 0.5f);
    Vector3 size = V3Sub(boxMax, boxMin);
    StageObject** buffer = AcquireQueryBuffer();
    int count = QueryKind(this, buffer, kRingSize, 1u << SO_KIND_LIGHT, centre, 0.0f, &size);
    SOLight* lights[kMaxLights];
    int lightCount = 0;
    for (int i = 0; i < count && lightCount < kMaxLights; ++i)
    {
        SOLight* light = dynamic_cast<SOLight*>(buffer[i]);
        if (light != nullptr && light->castShadows && !light->dynamic &&
            ReachesIntoBox(light, boxMin, boxMax))
        {
            lights[lightCount++] = light;
        }
    }
    // Leaving before BeginPartialRelight avoids an open relight with nothing in it, which the next
    // frame would then process.
    if (lightCount == 0)
    {
        return;
    }
    StageGroundLighting* ground = GetStageGroundLighting();
    if (!ground->IsPartialRelightOpen(this))
    {
        ground->BeginPartialRelight(this);
    }
    GeometryBox geometry{boxMin, boxMax};
    for (int i = 0; i < lightCount; ++i)
    {
        SOLight* light = lights[i];
        const Vector3& p = light->transform.worldPosition;
        float r = light->GetRadius();
        Vector3 regionMin = boxMin;
        Vector3 regionMax = boxMax;
        bool inside = p.x >= boxMin.x && p.x <= boxMax.x && p.y >= boxMin.y && p.y <= boxMax.y &&
                      p.z >= boxMin.z && p.z <= boxMax.z;
        // From inside the box the light throws shadows to all sides, so the box grows by the
        // radius all round: 0..2 with radius 5 becomes -5..7.
        if (inside)
        {
            regionMin = V3Sub(regionMin, Vector3{r, r, r});
            regionMax = V3Add(regionMax, Vector3{r, r, r});
        }
        else
        {
            // The shadow the box throws: where rays from the light past its corners leave it.
            const Vector3 corners[4] = {{boxMin.x, boxMin.y, boxMin.z},
                                        {boxMax.x, boxMin.y, boxMin.z},
                                        {boxMin.x, boxMax.y, boxMin.z},
                                        {boxMax.x, boxMax.y, boxMin.z}};
            for (const Vector3& corner : corners)
            {
                Vector3 direction = V3Normalize(V3Sub(corner, p));
                // Four radii reach well past the light's range; the excess is cut off by the
                // ground reach below.
                Vector3 end = V3Add(p, V3Scale(direction, 4.0f * r));
                Vector3 exit;
                // The segment runs from the far end back to the light, so it meets the box first
                // on the side away from the light, where the shadow begins.
                if (SegmentTouchesBox(geometry, end, p, &exit))
                {
                    GrowBox(&regionMin, &regionMax, exit);
                    GrowBox(&regionMin, &regionMax, end);
                }
                else
                {
                    // A ray that only grazes a corner may miss the box through rounding. The
                    // light's full cube is then taken, which is larger than needed but leaves no
                    // shadow out.
                    GrowBox(&regionMin, &regionMax, V3Sub(p, Vector3{r, r, r}));
                    GrowBox(&regionMin, &regionMax, V3Add(p, Vector3{r, r, r}));
                }
            }
        }
        // Outside this circle the light doesn't touch the ground. With the light at x = 0 and a
        // reach of 4, a region of x 1..20 shrinks to 1..4.
        float reach = ground->GetLightGroundReach(this, light);
        regionMin.x = fmaxf(regionMin.x, p.x - reach);
        regionMin.y = fmaxf(regionMin.y, p.y - reach);
        regionMax.x = fminf(regionMax.x, p.x + reach);
        regionMax.y = fminf(regionMax.y, p.y + reach);
        // Clamping can turn the region inside out, such as min 6 and max 4 when the shadow lies
        // beyond the reach. Both ends then become one point, whose size of 0 fails the test below,
        // so the light adds nothing.
        if (regionMin.x > regionMax.x || regionMin.y > regionMax.y)
        {
            Vector3 middle = V3Scale(V3Add(regionMin, regionMax), 0.5f);
            regionMin = middle;
            regionMax = middle;
        }
        if (sqrtf(V3DistanceSquared(regionMin, regionMax)) > 1.0f)
        {
            // One cell of margin on each side, so cells the region covers only partly are relit as
            // well.
            float cell = (float)cellSize;
            ground->ExpandDirtyRectByBounds(this, V3Sub(regionMin, Vector3{cell, cell, cell}),
                                            V3Add(regionMax, Vector3{cell, cell, cell}));
        }
    }
}
