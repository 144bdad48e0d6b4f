/*
 * Supplies the base behaviour for drawing actors: default bounds, the blob shadow on the ground,
 * overlay text and a text preview, together with the registry that holds the renderers. DrawShadow
 * works out a sprite with ComputeBlobShadow and hands it to the queue found through a lookup
 * function set from outside; until that is set, no shadow is drawn. The overlay and the preview
 * share one font choice, and both skip their text when there is no font. The registry owns the
 * renderers given to it and deletes them in Clear.
 */
#include "actors/render/ActorRenderer.h"

#include <cstring>

#include "actors/ActorsLog.h"
#include "actors/core/ClassTable.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorRendererBitmap.h"
#include "actors/render/ActorRendererModel.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "framework/FrameworkHooks.h"
#include "world/RenderQueue.h"
#include "cv/MathUtil.h"
#include "cv/UnsetHook.h"

namespace
{
actor_ground_queue_lookup_t g_groundQueueLookup = nullptr;
cv_font_t* g_developerFont = nullptr;

// The font set for the actors, else the framework's console font.
cv_font_t* DeveloperFont()
{
    if (g_developerFont != nullptr)
    {
        return g_developerFont;
    }
    // The hook may be unset, which gives null, so callers must check the font before drawing text.
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    return CV_HookSet(screens.GetConsoleFont, "EmberlineScreenHooks.GetConsoleFont")
               ? screens.GetConsoleFont()
               : nullptr;
}
} // namespace

ActorRenderer::ActorRenderer(const char* name, int32_t kind) : name(name), kind(kind) {}

ActorRenderer::~ActorRenderer() = default;

float ActorRenderer::GetBoundingRadius(const SOActor* actor) const
{
    (void)actor;
    return 16.0f;
}

Vector3 ActorRenderer::GetBoundingExtents(const SOActor* actor) const
{
    float r = GetBoundingRadius(actor);
    // Follows GetBoundingRadius, so the default radius of 16 gives 16 on each axis.
    return Vector3{r, r, r};
}

Vector3 ActorRenderer::GetBoundingCenter(const SOActor* actor) const
{
    return actor->transform.worldPosition;
}

// Returns false and leaves the sprite untouched when there is no shadow to draw: no actor or type,
// no shadow bitmap, a prop, or a position more than 10 units below the ground (z grows downwards).
bool ActorRenderer::ComputeBlobShadow(const SOActor* actor, ActorShadowSprite* sprite)
{
    const ActorType* type = actor != nullptr ? actor->type : nullptr;
    if (type == nullptr || type->shadowBitmap == nullptr || (actor->GetFlags() & ACTOR_FLAG_PROP) != 0)
    {
        return false;
    }
    float size = actor->transform.GetWorldScale() * actor->renderScale;
    Vector3 position = actor->transform.worldPosition;
    if (position.z > 10.0f)
    {
        return false;
    }
    if (actor->lifeState == ACTOR_LIFE_BIRTH)
    {
        // The shadow grows with a newborn actor and reaches full size halfway through the birth: a
        // progress of 0.25 gives half size.
        size *= Clamp(2.0f * actor->stateProgress, 0.0f, 1.0f);
    }
    // Full at ground level, fading out 100 units above it.
    float h = Clamp(1.0f + 0.01f * position.z, 0.0f, 1.0f);
    sprite->bitmap = type->shadowBitmap;
    sprite->x = position.x;
    sprite->y = position.y;
    sprite->angle = actor->transform.GetWorldAngle() + type->shadowAngle;
    // The shadow widens as it fades. At z = -50, h is 0.5, so a size of 1 becomes 1.125 and the
    // alpha is a quarter of shadowAlpha.
    sprite->scale = type->shadowScale * (size + 0.25f * (1.0f - h));
    sprite->alpha = 0.5f * type->shadowAlpha * h;
    return true;
}

RenderQueue* ActorRenderer::GetGroundQueue(StageRenderContext* pass)
{
    return g_groundQueueLookup != nullptr ? g_groundQueueLookup(pass) : nullptr;
}

void ActorRenderer::DrawShadow(SOActor* actor, StageRenderContext* pass)
{
    ActorShadowSprite sprite;
    // The sprite has values only when ComputeBlobShadow returns true, so it must not be read
    // before this test.
    if (!ComputeBlobShadow(actor, &sprite) || g_groundQueueLookup == nullptr)
    {
        return;
    }
    RenderQueue* queue = g_groundQueueLookup(pass);
    if (queue == nullptr)
    {
        return;
    }
    const float rgba[4] = {1.0f, 1.0f, 1.0f, sprite.alpha};
    // Drawn at height 0 whatever the actor's own height, which keeps the shadow on the ground.
    queue->AddSprite(sprite.bitmap, sprite.x, sprite.y, 0.0f, sprite.angle, sprite.scale,
                     CV_BLEND_MODE_NORMAL, rgba);
}

void ActorRenderer::DrawOverlay(SOActor* actor)
{
    // The font is looked up only when there is text to show.
    cv_font_t* font = actor != nullptr && !actor->overlayText.IsEmpty() ? DeveloperFont() : nullptr;
    if (font == nullptr)
    {
        return;
    }
    const float one = 1.0f;
    const float zero = 0.0f;
    const int32_t align = 0;
    // The text settings are all set here, so the result does not depend on what was drawn before.
    // They are not restored afterwards.
    CV_Graphics_SetTextTransform(&one, &one, &zero);
    CV_Graphics_SetTextAlign(&align);
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
    // Above the top of the box (-z is up).
    float depth = actor->bounds.boxMin.z - 20.0f;
    CV_Graphics_SetDepth(&depth);
    float x = actor->transform.worldPosition.x;
    float y = actor->transform.worldPosition.y;
    // Passing the text through "%s" keeps a percent sign in it from being read as a format.
    CV_Graphics_DrawText(font, &x, &y, "%s", actor->overlayText.CStr());
}

// Makes a type's path readable by dropping each ".xml" and turning slashes into spaces:
// "units/orc.xml" becomes "units orc". A null name gives empty text.
String ActorRenderer::GetPreviewText(const char* typeName)
{
    String text;
    const char* at = typeName != nullptr ? typeName : "";
    while (*at != '\0')
    {
        if (strncmp(at, ".xml", 4) == 0)
        {
            at += 4;
            continue;
        }
        char c = *at == '/' ? ' ' : *at;
        text.Append(&c, 1);
        ++at;
    }
    return text;
}

// Draws around the origin, so the caller has to set up the view first. The collider is drawn even
// when no font is available.
void ActorRenderer::DrawPreview(ActorType* type, bool drawCollider, float previewSize)
{
    if (type == nullptr)
    {
        return;
    }
    const float one = 1.0f;
    const float half = 0.5f;
    const float zero = 0.0f;
    const int32_t align = 12;
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
    CV_Graphics_SetTextAlign(&align);
    CV_Graphics_SetDepth(&zero);
    CV_Graphics_SetTextWrapWidth(&previewSize);
    CV_Graphics_SetTextTransform(&half, &half, &zero);
    if (cv_font_t* font = DeveloperFont())
    {
        String text = GetPreviewText(type->GetName());
        CV_Graphics_DrawText(font, &zero, &zero, "%s", text.CStr());
    }
    if (drawCollider)
    {
        type->collider.DrawDebug(Color{1.0f, 1.0f, 1.0f, 1.0f});
    }
}

// ---------------------------------------------------------------------------------------------------------

ActorRendererRegistry::~ActorRendererRegistry()
{
    Clear();
}

ActorRendererRegistry& ActorRendererRegistry::Global()
{
    // Built on the first call, so code that registers during static initialisation still finds a
    // constructed registry.
    static ActorRendererRegistry registry;
    return registry;
}

// Takes ownership of the renderer. Register a pointer once only, since Clear deletes each element
// of the list. Serials follow the order of registration, starting again after Clear.
void ActorRendererRegistry::Register(ActorRenderer* renderer)
{
    if (renderer == nullptr)
    {
        return;
    }
    renderer->serial = nextSerial++;
    renderers.Add(renderer);
}

// Reports an unknown name; use Has to test for a renderer without a report.
ActorRenderer* ActorRendererRegistry::Find(const char* name) const
{
    if (ActorRenderer* renderer = ClassTable_FindRegistered(renderers, name))
    {
        return renderer;
    }
    ActorsReport(1, "Unknown SOActor Renderer '%s'.", name != nullptr ? name : "(null)");
    return nullptr;
}

bool ActorRendererRegistry::Has(const char* name) const
{
    return ClassTable_FindRegistered(renderers, name) != nullptr;
}

ActorRenderer* ActorRendererRegistry::GetByIndex(int index) const
{
    return index >= 0 && index < renderers.Count() ? renderers[index] : nullptr;
}

// Renderer pointers kept elsewhere dangle after this.
void ActorRendererRegistry::Clear()
{
    for (ActorRenderer* renderer : renderers)
    {
        delete renderer;
    }
    renderers.Free();
    nextSerial = 0;
}

void ActorRenderer_SetGroundQueueLookup(actor_ground_queue_lookup_t lookup)
{
    g_groundQueueLookup = lookup;
}

// The font is borrowed and must outlive its use here. Null returns to the console font.
void ActorRenderer_SetDeveloperFont(cv_font_t* font)
{
    g_developerFont = font;
}
