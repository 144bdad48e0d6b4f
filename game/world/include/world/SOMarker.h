// Markers: invisible named places with a collider. A marker that has enter or leave command words or a
// script tracks the actors inside its collider every frame and tells each actor, the listener and its
// script when one enters or leaves.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/KeyValue.h"
#include "cv/String.h"
#include "world/StageObject.h"

class Collider;
class StageActorServices;

class SOMarker : public StageObject
{
  public:
    static constexpr float kDefaultRadius = 60.0f;
    static constexpr float kDefaultHeight = 10.0f;
    // The framework's "null" command word: none.
    static constexpr uint16_t kNoCommand = 0;
    static constexpr int kMaxCandidates = 2048;

    SOMarker();
    ~SOMarker() override;

    void Reset() override;
    void Release() override;
    void CopyFrom(const StageObject* other) override;
    void UpdateTransform() override;
    void UpdateBounds() override;
    void OnGameStart() override;
    void Update(float timeDelta) override;
    void DrawDebug(bool selected) override;

    // Releases the current VM, stores the name and, when it is not empty, runs the file in a new VM.
    void SetScript(const char* fileName);
    const char* GetScriptFileName() const { return scriptFileName.CStr(); }
    bool HasScript() const { return scriptVM != nullptr; }
    // The collider made a cylinder of that radius and height 10, bounds refreshed.
    void SetCylinder(float radius);
    // The collider in the marker's frame (null without the actor layer); call UpdateTransform after changes.
    Collider* GetCollider() const { return collider; }

    uint16_t enterCommand = kNoCommand;
    uint16_t leaveCommand = kNoCommand;
    // An actor triggers the marker only when it carries every one of these tags.
    StageObjectTags requiredTags;

    // The actors inside after the last update.
    int GetNumberOfActorsInside() const { return inside.Count(); }
    const StageObjectHandle& GetActorInside(int index) const { return inside[index]; }

  private:
    void RefreshColliderBounds();

    Collider* collider = nullptr;
    // The services that made the collider take it back.
    StageActorServices* colliderOwner = nullptr;
    // Bounding sphere of the collider in the marker's frame, and moved to the world.
    Vector3 localCentre;
    float localRadius = 0.0f;
    Vector3 worldCentre;
    float worldRadius = 0.0f;
    String scriptFileName;
    void* scriptVM = nullptr;
    Array<StageObjectHandle> inside;
};
