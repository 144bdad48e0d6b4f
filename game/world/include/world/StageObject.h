// The base of everything placed on a stage (lights, markers, actors, sound sources, decals, particle
// emitters, cameras) and its placement record with a parent chain and cached world matrices.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/KeyValue.h"
#include "cv/KeyValueStore.h"
#include "cv/Matrix4.h"
#include "cv/String.h"
#include "cv/Vector3.h"
#include "world/StageObjectTags.h"

class Stage;
class StageObject;
class SOActor;
struct StageDelayedMessage;
// Defined by the spatial database that files the object.
struct SpatialDatabaseEntry;
// What the render clusters hand to the objects they draw.
struct StageRenderContext;

// The number by which a stage, its file and the scripts name an object: its slot in the stage's handle
// table; 0 means none.
typedef uint32_t so_handle;

// Kind ids; the names are the stage file's array ids. Enumerations go kind by kind in this order.
enum StageObjectKind : uint32_t
{
    SO_KIND_UNKNOWN = 0,
    SO_KIND_LIGHT = 1,
    SO_KIND_MARKER = 2,
    SO_KIND_ACTOR = 3,
    SO_KIND_SOUND_SOURCE = 4,
    SO_KIND_DECAL = 5,
    SO_KIND_PARTICLE_EMITTER = 6,
    SO_KIND_CAMERA = 7,
    SO_KIND_COUNT = 8, // ids 0..7; 7 real kinds
};

// Placement: local position, angles (radians about x, y, z; z is the heading) and uniform scale relative
// to the parent's transform, with the world matrix, its inverse and the world position cached.
class StageObjectTransform
{
  public:
    StageObjectTransform() = default;

    // The initial state: no parent, zero position and angles, scale 1, identity matrices.
    void Reset();
    // The initial state, keeping the parent link.
    void ResetKeepingParent();

    // Position, z angle and scale; the x and y angles become 0.
    void Set(const Vector3& newPosition, float heading, float newScale);
    void SetAngle(float z) { angles.z = z; }
    float GetAngle() const { return angles.z; }
    float GetScale() const { return scale; }
    Vector3 GetPosition() const { return position; }
    void GetPositionXY(float* x, float* y) const;

    // Position, angles and scale compared exactly; matrices and links are not.
    bool Equals(const StageObjectTransform& other) const;
    // Moves the position through m and turns the heading with the rotation about z that m carries.
    void ApplyMatrix(const Matrix4& m);

    // T x S x (Rz x Ry x Rx).
    static Matrix4 BuildLocalMatrix(const Vector3& position, const Vector3& angles, float scale);
    // The parent chain's world matrix (recomputed from the local values up the chain) x local.
    Matrix4 ComputeWorldMatrix() const;
    // Stores the world matrix, its inverse and the world position.
    void UpdateWorldMatrix();

    Matrix4 GetInverseWorldMatrix() const { return inverseWorldMatrix; }
    void GetWorldPositionXY(float* x, float* y) const;
    // Sum of the z angles up the chain.
    float GetWorldAngle() const;
    // Product of the scales up the chain.
    float GetWorldScale() const;
    Vector3 GetWorldRightVector() const;
    Vector3 GetWorldUpVector() const;
    Vector3 GetWorldForwardVector() const;

    StageObjectTransform* parent = nullptr;
    Vector3 position;
    Vector3 angles;
    float scale = 1.0f;
    Vector3 worldPosition;
    Matrix4 worldMatrix;
    Matrix4 inverseWorldMatrix;
};

// Bounding sphere and box in world space, for the spatial database and the renderer.
struct StageObjectBounds
{
    Vector3 center;
    float radius = 0.0f;
    Vector3 boxMin;
    Vector3 boxMax;
};

class StageObject
{
  public:
    StageObject();
    StageObject(const StageObject&) = delete;
    StageObject& operator=(const StageObject&) = delete;

    // Virtual operations, in slot order.
    virtual ~StageObject();
    // The pool hands the object out: name, stage, flags, serial and handle back to their defaults.
    virtual void Reset();
    // The pool takes the object back: detaches parent and children, frees messages, clears key values.
    virtual void Release();
    virtual void SetSerializable(bool value) { serializable = value; }
    virtual bool IsSerializable() const { return serializable; }
    virtual void SetDeletable(bool value) { deletable = value; }
    virtual bool IsDeletable() const { return deletable; }
    virtual void SetScale(float newScale);
    // Placement, name, time scale, key values (the destination's own are dropped first), bounds, tags and
    // the serializable flag of another object of the same kind, then its parent; an object in no stage (a
    // backup) also takes the serial (the object id) and the started flag. The owning stage, the handle, the
    // creation time, the enabled and deletable flags stay the destination's own; the children and the
    // delayed messages are never taken or shared.
    virtual void CopyFrom(const StageObject* other);
    virtual void UpdateTransformMatrix();
    virtual void PrepareDraw() {}
    virtual void Draw(StageRenderContext* context) { (void)context; }
    virtual void UpdateVisuals(float timeDelta) { (void)timeDelta; }
    // Own matrices, then every child's transform in order, then the bounds.
    virtual void UpdateTransform();
    virtual void UpdateBounds();
    virtual void OnGameStart() {}
    virtual void SetPaused(bool paused) { (void)paused; }
    virtual void Update(float timeDelta) { (void)timeDelta; }
    virtual void DrawDebug(bool selected) { (void)selected; }
    // The object as an actor of the actor layer, or null: what a dynamic_cast would give, at the price of a
    // call, for the neighbour tests that every move of a crowd makes on every candidate.
    virtual SOActor* AsActor() { return nullptr; }
    virtual const SOActor* AsActor() const { return nullptr; }

    // Kind table.
    static int GetNumberOfTypes() { return 7; }
    static uint32_t GetTypeIdByIndex(int index) { return (uint32_t)index + 1; }
    // "UNKNOWN" for ids outside 1..7.
    static const char* GetTypeName(uint32_t id);
    // 0 for a null name or one outside the table (exact comparison).
    static uint32_t GetTypeIdByName(const char* name);

    bool IsType(uint32_t id) const { return kind == id; }
    uint32_t GetKind() const { return kind; }
    void SetEnabled(bool value) { enabled = value; }
    bool IsEnabled() const { return enabled; }
    StageObject* GetParent() const { return parent; }
    // Re-parents keeping the local position; null detaches. Refuses self, ancestor and cyclic parents.
    void SetParent(StageObject* newParent);
    // Detaches keeping the world placement.
    void Unparent();
    int CountChildrenOfKind(uint32_t id) const;
    int GetNumberOfChildren() const { return children.Count(); }
    StageObject* GetChild(int index) const;
    bool IsInSpatialDatabase() const { return spatialDatabaseEntry != nullptr; }
    const char* GetName() const { return name.CStr(); }
    void SetName(const char* text) { name.Assign(text); }
    so_handle GetHandle() const { return handle; }
    uint32_t GetSerial() const { return serial; }
    Stage* GetStage() const { return stage; }
    // True while the object is handed out from its pool.
    bool IsLive() const { return serial != 0; }

    uint32_t serial = 0;
    String name;
    so_handle handle = 0;
    // The stage file reader's "ref_number" of the node the object came from, -1 when absent.
    int32_t refNumber = -1;
    StageObjectBounds bounds;
    StageObjectTransform transform;
    SpatialDatabaseEntry* spatialDatabaseEntry = nullptr;
    // Actor tags.
    StageObjectTags tags;
    KeyValueStore keyValues;
    float timeScale = 1.0f;
    // Stage clock in milliseconds at creation.
    uint32_t creationTime = 0;
    Stage* stage = nullptr;
    bool enabled = true;
    StageObject* parent = nullptr;
    // In the order they were attached; not owned.
    Array<StageObject*> children;
    // Owned records, ordered by due time.
    Array<StageDelayedMessage*> delayedMessages;
    bool gameStarted = false;
    bool serializable = true;
    bool deletable = true;

  protected:
    // Set once by the kind's constructor.
    uint32_t kind = SO_KIND_UNKNOWN;

    friend class StageObjectPool;

  private:
    void DetachFromParent();
    void RefreshPosition();
    void FreeDelayedMessages();
};
