// Markers: collider bounds, enter and leave tracking, script hooks.
#include "world/SOMarker.h"

#include "cv/HighLevelRenderer.h"
#include "world/SpatialDatabase.h"
#include "world/Stage.h"
#include "world/StageMessage.h"
#include "world/StageServices.h"

namespace
{
// Watches which actors stand inside a marker's collider and reports each arrival and departure
// once. Update finds candidates with a sphere query, narrows them with the collider, and compares
// the result with the handles kept from the previous update. Changes go out as a stage message, a
// listener call and a script call, in that order. Reset must have created the collider, and
// UpdateTransform must have set the world sphere before the query means anything.
const uint32_t kActorFlagStatic = 1u << 0;
const uint32_t kActorFlagProjectile = 1u << 4;

// One buffer serves every marker: markers update one after another on the main thread.
StageObject* s_candidates[SOMarker::kMaxCandidates];

// Compares through handles rather than stored pointers, as the list lives on from one update to
// the next and its actors may not.
bool ListHolds(const Array<StageObjectHandle>& list, const StageObject* object)
{
    for (const StageObjectHandle& handle : list)
    {
        if (handle.Matches(object))
        {
            return true;
        }
    }
    return false;
}

// Despite its name it applies whatever matrix it is given; Update passes the inverse world matrix
// to get local coordinates.
Vector3 ToLocal(const Matrix4& m, const Vector3& p)
{
    return Vector3{m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2) * p.z + m.At(0, 3),
                   m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2) * p.z + m.At(1, 3),
                   m.At(2, 0) * p.x + m.At(2, 1) * p.y + m.At(2, 2) * p.z + m.At(2, 3)};
}
} // namespace

SOMarker::SOMarker()
{
    kind = SO_KIND_MARKER;
}

SOMarker::~SOMarker()
{
    if (scriptVM != nullptr)
    {
        GetStageServices()->ReleaseScriptVM(scriptVM);
    }
    // The collider goes back to the services object that created it, which need not be the current
    // one.
    if (colliderOwner != nullptr)
    {
        colliderOwner->DestroyCollider(collider);
    }
}

void SOMarker::Reset()
{
    StageObject::Reset();
    transform.angles = Vector3{};
    transform.scale = 1.0f;
    // A collider is kept across resets unless the services object has changed. In that case its
    // creator destroys it here, and the current one makes a replacement below.
    if (collider != nullptr && colliderOwner != GetStageActorServices())
    {
        colliderOwner->DestroyCollider(collider);
        collider = nullptr;
    }
    if (collider == nullptr)
    {
        colliderOwner = GetStageActorServices();
        collider = colliderOwner->CreateCollider();
    }
    GetStageActorServices()->InitCylinderCollider(collider, kDefaultRadius, kDefaultHeight);
    // The local sphere is taken from the collider, so it has to be read again after the shape is
    // set.
    RefreshColliderBounds();
    enterCommand = kNoCommand;
    leaveCommand = kNoCommand;
    // Clears only the pointer; Release hands the VM back and must come before a reset.
    scriptVM = nullptr;
    scriptFileName.Clear();
    requiredTags.Clear();
}

// Keeps the collider for the next Reset to use again. Emptying the list drops the actors inside
// without sending any leave events.
void SOMarker::Release()
{
    if (scriptVM != nullptr)
    {
        GetStageServices()->ReleaseScriptVM(scriptVM);
        scriptVM = nullptr;
    }
    inside.Empty();
    StageObject::Release();
}

void SOMarker::CopyFrom(const StageObject* other)
{
    StageObject::CopyFrom(other);
    const SOMarker* marker = dynamic_cast<const SOMarker*>(other);
    if (marker == nullptr || marker == this)
    {
        return;
    }
    // Copies the shape into this marker's own collider, so the two markers do not share one.
    if (collider != nullptr && marker->collider != nullptr)
    {
        GetStageActorServices()->CopyCollider(collider, marker->collider);
    }
    localCentre = marker->localCentre;
    localRadius = marker->localRadius;
    worldCentre = marker->worldCentre;
    worldRadius = marker->worldRadius;
    // Only the script's name is copied here. A VM is made by SetScript, so a copied marker runs no
    // script of its own until that is called.
    scriptFileName.Assign(marker->scriptFileName.Data());
    requiredTags = marker->requiredTags;
    enterCommand = marker->enterCommand;
    leaveCommand = marker->leaveCommand;
}

void SOMarker::SetScript(const char* fileName)
{
    StageServices* services = GetStageServices();
    // The old VM is given back before the name changes, so a marker holds one at most. An empty
    // name leaves it with none.
    if (scriptVM != nullptr)
    {
        services->ReleaseScriptVM(scriptVM);
        scriptVM = nullptr;
    }
    scriptFileName.Assign(fileName);
    if (!scriptFileName.IsEmpty())
    {
        scriptVM = services->CreateScriptVM(scriptFileName.CStr());
    }
}

// Needs the collider made by Reset. The height stays at the default, and UpdateTransform carries
// the new radius through to the world sphere and bounds.
void SOMarker::SetCylinder(float radius)
{
    GetStageActorServices()->InitCylinderCollider(collider, radius, kDefaultHeight);
    RefreshColliderBounds();
    UpdateTransform();
}

// Without a collider the local sphere is zeroed, so an old shape's reach does not linger.
void SOMarker::RefreshColliderBounds()
{
    if (collider == nullptr)
    {
        localCentre = Vector3{};
        localRadius = 0.0f;
        return;
    }
    GetStageActorServices()->GetColliderBounds(collider, &localCentre, &localRadius);
}

void SOMarker::UpdateTransform()
{
    StageObject::UpdateTransform();
    RefreshColliderBounds();
    float scale = transform.GetWorldScale();
    const Vector3& p = transform.worldPosition;
    worldCentre = Vector3{localCentre.x + p.x, localCentre.y + p.y, localCentre.z + p.z};
    // A local radius of 5 at world scale 2 gives 10. This sphere is both the query range in Update
    // and the source of the bounds.
    worldRadius = localRadius * scale;
    UpdateBounds();
}

void SOMarker::UpdateBounds()
{
    bounds.center = worldCentre;
    bounds.radius = worldRadius;
    bounds.boxMin =
        Vector3{worldCentre.x - worldRadius, worldCentre.y - worldRadius, worldCentre.z - worldRadius};
    bounds.boxMax =
        Vector3{worldCentre.x + worldRadius, worldCentre.y + worldRadius, worldCentre.z + worldRadius};
}

void SOMarker::OnGameStart()
{
    if (scriptVM != nullptr)
    {
        GetStageServices()->CallScriptFunction(scriptVM, "OnGameStart");
    }
}

void SOMarker::Update(float timeDelta)
{
    // A marker with no commands and no script skips the tracking altogether, so the listener hears
    // nothing from it either.
    if (enterCommand == kNoCommand && leaveCommand == kNoCommand && scriptVM == nullptr)
    {
        return;
    }
    StageServices* services = GetStageServices();
    StageActorServices* actors = GetStageActorServices();
    StageListener* listener = GetActiveStageListener();
    // Starts empty each time. Without a stage, database or collider it stays empty, and whoever
    // was inside is then treated as having left.
    Array<StageObjectHandle> now;
    SpatialDatabase* database = stage != nullptr ? SpatialDatabase::Of(stage) : nullptr;
    if (database != nullptr && collider != nullptr)
    {
        SpatialQuery query;
        query.kindMask = 1u << SO_KIND_ACTOR;
        query.results = s_candidates;
        query.maximumResults = kMaxCandidates;
        database->QuerySphere(&query, worldCentre, worldRadius);
        // The count is capped at the buffer size so the loop cannot read past it. Candidates
        // beyond the cap are not considered in this update.
        int count = query.resultCount < kMaxCandidates ? query.resultCount : kMaxCandidates;
        for (int i = 0; i < count; ++i)
        {
            StageObject* actor = s_candidates[i];
            // Static actors and projectiles never trigger a marker, nor do actors lacking a
            // required tag.
            if (actor == nullptr || !actor->IsType(SO_KIND_ACTOR) ||
                (actors->GetFlags(actor) & (kActorFlagStatic | kActorFlagProjectile)) != 0 ||
                !actor->tags.ContainsAll(requiredTags))
            {
                continue;
            }
            Vector3 local = ToLocal(transform.inverseWorldMatrix, actor->transform.worldPosition);
            float actorScale = actor->transform.GetWorldScale();
            // A bounding radius of 6 at actor scale 2 becomes 3. A scale of zero divides by 1
            // instead.
            float radius = actors->GetBoundingRadius(actor) / (actorScale != 0.0f ? actorScale : 1.0f);
            if (!actors->ColliderIntersectsCircle(collider, local, radius))
            {
                continue;
            }
            // Fires on the change only. If A and B were inside and B and C are now, C gets the
            // enter calls, A the leave calls and B neither. The calls run while the shared
            // candidate buffer is still being read, so they must not update another marker.
            if (!ListHolds(inside, actor))
            {
                if (enterCommand != kNoCommand)
                {
                    StageMessage message;
                    message.command = enterCommand;
                    message.sender.Set(this);
                    stage->SendMessage(actor, message);
                }
                if (listener != nullptr)
                {
                    listener->OnActorEntersMarkerCollider(actor, this);
                }
                if (scriptVM != nullptr)
                {
                    services->CallScriptFunctionWithFloat(scriptVM, "OnActorEntersMarkerCollider",
                                                          (float)actor->GetHandle());
                }
            }
            now.Add(StageObjectHandle(actor));
        }
    }
    for (const StageObjectHandle& handle : inside)
    {
        StageObject* actor = handle.Get();
        // An actor whose handle no longer resolves is dropped without a leave event, as there is
        // nobody left to report.
        if (actor == nullptr || ListHolds(now, actor))
        {
            continue;
        }
        // The stage needs testing here, unlike in the enter branch, because this loop also runs
        // when there is none.
        if (leaveCommand != kNoCommand && stage != nullptr)
        {
            StageMessage message;
            message.command = leaveCommand;
            message.sender.Set(this);
            stage->SendMessage(actor, message);
        }
        if (listener != nullptr)
        {
            listener->OnActorLeavesMarkerCollider(actor, this);
        }
        if (scriptVM != nullptr)
        {
            services->CallScriptFunctionWithFloat(scriptVM, "OnActorLeavesMarkerCollider",
                                                  (float)actor->GetHandle());
        }
    }
    // The list keeps its storage: it grows to fit and never shrinks.
    inside.Empty();
    for (const StageObjectHandle& handle : now)
    {
        inside.Add(handle);
    }
    // Runs after the lists are settled, so the script has seen this update's arrivals and
    // departures first.
    if (scriptVM != nullptr)
    {
        services->CallScriptFunctionWithFloat(scriptVM, "OnUpdate", timeDelta);
    }
}

void SOMarker::DrawDebug(bool selected)
{
    // The collider is described in local space, so the world matrix must be in place while it is
    // drawn.
    HighLevelRenderer::PushWorldTransform(&transform.worldMatrix);
    Color colour = selected ? Color{1, 1, 1, 1} : Color{0, 1, 0, 1};
    GetStageActorServices()->DrawColliderDebug(collider, colour);
    HighLevelRenderer::PopWorldTransform();
}
