#include "stage_editor/EditorTransformDrag.h"

#include <cmath>

#include "stage_editor/EditorCamera.h"
#include "stage_editor/EditorTransformTools.h"
#include "world/SOLight.h"
#include "world/SOMarker.h"
#include "world/SOSoundSource.h"
#include "world/StageServices.h"
#include "world/Stage.h"

namespace
{
constexpr double kUnitsPerRadian = 10430.378350470453;
constexpr double kRadiansPerUnit = 0.00009587379924285257;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
} // namespace

float EditorTransformDrag::ReduceAngle(float angle)
{
    long long units = (long long)((double)angle * kUnitsPerRadian) % 65536;
    float reduced = (float)((double)units * kRadiansPerUnit);
    if (reduced > kPi)
    {
        reduced -= kTwoPi;
    }
    else if (reduced < -kPi)
    {
        reduced += kTwoPi;
    }
    return reduced;
}

float EditorTransformDrag::ScaleFactor(float distance, float startDistance, bool control)
{
    float k = startDistance < 0.001f ? 10.0f : 1.0f / startDistance;
    float f = distance * k;
    if (control)
    {
        f = (float)((long long)(f * 100.0f) / 10) * 0.1f;
    }
    return f > 0.01f ? f : 0.1f;
}

float EditorTransformDrag::RotationDelta(const Vector3& pivot, const Vector3& anchor, const Vector3& pointer,
                                         bool control)
{
    float a0 = ReduceAngle(atan2f(pivot.y - anchor.y, pivot.x - anchor.x));
    float a1 = ReduceAngle(atan2f(pivot.y - pointer.y, pivot.x - pointer.x));
    float delta = ReduceAngle(a1 - a0);
    if (control)
    {
        delta = (float)(int)(delta * 4.0f / kPi + 0.5f) * kPi / 4.0f;
    }
    return delta;
}

bool EditorTransformDrag::Moves(EditorSelection* selection, StageObject* object)
{
    return object != nullptr && (object->GetParent() == nullptr || !selection->Contains(object->GetParent()));
}

void EditorTransformDrag::Begin(EditorSelection* selection, int32_t newMode, const Vector3& groundAnchor)
{
    savedTransforms.Empty();
    if (selection == nullptr || selection->GetFirst() == nullptr)
    {
        mode = EDITOR_TRANSFORM_NONE;
        return;
    }
    // One entry per selection slot keeps the indices of both lists together.
    for (int i = 0; i < selection->Count(); ++i)
    {
        StageObject* object = selection->Get(i);
        if (object != nullptr)
        {
            object->transform.UpdateWorldMatrix();
        }
        savedTransforms.Add(object != nullptr ? object->transform : StageObjectTransform());
    }
    mode = newMode;
    anchor = groundAnchor;
}

Vector3 EditorTransformDrag::GetPivot(EditorSelection* selection) const
{
    if (selection == nullptr || savedTransforms.Count() == 0)
    {
        return Vector3{};
    }
    if (selection->Count() == 1)
    {
        return savedTransforms[0].worldPosition;
    }
    Vector3 sum;
    int counted = 0;
    for (int i = 0; i < selection->Count() && i < savedTransforms.Count(); ++i)
    {
        if (Moves(selection, selection->Get(i)))
        {
            const Vector3& p = savedTransforms[i].worldPosition;
            sum = Vector3{sum.x + p.x, sum.y + p.y, sum.z + p.z};
            ++counted;
        }
    }
    return counted > 0 ? Vector3{sum.x / counted, sum.y / counted, sum.z / counted} : sum;
}

void EditorTransformDrag::Update(Stage* stage, EditorSelection* selection, const Vector3& ground,
                                 const EditorDragKeys& keys)
{
    if (stage == nullptr || selection == nullptr || selection->GetFirst() == nullptr)
    {
        return;
    }
    if (mode == EDITOR_TRANSFORM_SCALE)
    {
        UpdateScale(stage, selection, ground, keys);
    }
    else if (mode >= EDITOR_TRANSFORM_ROTATE_X && mode <= EDITOR_TRANSFORM_ROTATE_Z)
    {
        UpdateRotate(stage, selection, ground, keys);
    }
    else if (mode == EDITOR_TRANSFORM_HEIGHT)
    {
        UpdateHeight(stage, selection, ground, keys);
    }
}

void EditorTransformDrag::UpdateScale(Stage* stage, EditorSelection* selection, const Vector3& ground,
                                      const EditorDragKeys& keys)
{
    Vector3 p = GetPivot(selection);
    float d = hypotf(ground.x - p.x, ground.y - p.y);
    float d0 = hypotf(anchor.x - p.x, anchor.y - p.y);
    float e = ScaleFactor(d, d0, keys.control);
    for (int i = 0; i < selection->Count() && i < savedTransforms.Count(); ++i)
    {
        StageObject* object = selection->Get(i);
        if (!Moves(selection, object))
        {
            continue;
        }
        const StageObjectTransform& t = savedTransforms[i];
        Vector3 local{t.position.x + (e - 1.0f) * (t.worldPosition.x - p.x),
                      t.position.y + (e - 1.0f) * (t.worldPosition.y - p.y),
                      t.position.z + (e - 1.0f) * (t.worldPosition.z - p.z)};
        stage->SetObjectPosition(object, local);
        if (SOLight* light = dynamic_cast<SOLight*>(object))
        {
            light->SetRadius(d);
            stage->InvalidateLightsNearPosition(light->transform.worldPosition, d);
        }
        else if (SOSoundSource* sound = dynamic_cast<SOSoundSource*>(object))
        {
            float ratio = sound->outerRadius > 0.0f ? sound->innerRadius / sound->outerRadius : 0.0f;
            sound->SetRadii(d * ratio, d);
        }
        else if (SOMarker* marker = dynamic_cast<SOMarker*>(object))
        {
            ResizeMarkerCollider(marker, d);
        }
        else
        {
            object->SetScale(e * t.scale);
        }
        if (keys.space)
        {
            object->SetScale(1.0f);
            mode = EDITOR_TRANSFORM_NONE;
        }
        object->UpdateTransform();
    }
}

void EditorTransformDrag::ResizeMarkerCollider(SOMarker* marker, float d)
{
    StageActorServices* actors = GetStageActorServices();
    if (actors == nullptr || marker->GetCollider() == nullptr)
    {
        return;
    }
    float radius = 0.0f, height = 0.0f;
    Vector3 box;
    int shape = actors->GetColliderShape(marker->GetCollider(), &radius, &height, &box);
    if (shape == 4)
    {
        // The footprint keeps its proportions.
        float ratio = box.x != 0.0f ? box.y / box.x : 1.0f;
        actors->InitBoxCollider(marker->GetCollider(), Vector3{2.0f * d, 2.0f * d * ratio, box.z});
    }
    else if (shape == 3)
    {
        actors->InitCylinderCollider(marker->GetCollider(), d, 10.0f);
    }
}

void EditorTransformDrag::UpdateRotate(Stage* stage, EditorSelection* selection, const Vector3& ground,
                                       const EditorDragKeys& keys)
{
    Vector3 p = GetPivot(selection);
    float delta = RotationDelta(p, anchor, ground, keys.control);
    float c = cosf(delta), s = sinf(delta);
    int32_t axis = mode;
    for (int i = 0; i < selection->Count() && i < savedTransforms.Count(); ++i)
    {
        StageObject* object = selection->Get(i);
        if (!Moves(selection, object))
        {
            continue;
        }
        const StageObjectTransform& t = savedTransforms[i];
        float rx = t.worldPosition.x - p.x, ry = t.worldPosition.y - p.y;
        Vector3 position{p.x + rx * c - ry * s, p.y + rx * s + ry * c, t.worldPosition.z};
        if (StageObject* parent = object->GetParent())
        {
            parent->transform.UpdateWorldMatrix();
            position =
                EditorTransformTools::TransformPoint(parent->transform.GetInverseWorldMatrix(), position);
        }
        // Each axis turns on from its own saved angle.
        float base = axis == EDITOR_TRANSFORM_ROTATE_Z   ? t.angles.z
                     : axis == EDITOR_TRANSFORM_ROTATE_Y ? t.angles.y
                                                         : t.angles.x;
        float g = ReduceAngle(base + delta);
        g = g < 0.0f ? g + kTwoPi : g;
        if (axis == EDITOR_TRANSFORM_ROTATE_Z)
        {
            object->transform.angles.z = g;
        }
        else if (axis == EDITOR_TRANSFORM_ROTATE_Y)
        {
            object->transform.angles.y = g;
        }
        else
        {
            object->transform.angles.x = g;
        }
        // A light's direction follows its angle about z only.
        SOLight* light = axis == EDITOR_TRANSFORM_ROTATE_Z ? dynamic_cast<SOLight*>(object) : nullptr;
        if (light != nullptr)
        {
            float length = hypotf(light->direction.x, light->direction.y);
            Vector3 d{length * cosf(g), length * sinf(g), light->direction.z};
            float norm = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
            if (norm > 0.0f)
            {
                light->direction = Vector3{d.x / norm, d.y / norm, d.z / norm};
            }
            stage->RecalculateLighting();
        }
        if (keys.space)
        {
            object->transform.angles = Vector3{};
            mode = EDITOR_TRANSFORM_NONE;
        }
        stage->SetObjectPosition(object, position);
    }
}

void EditorTransformDrag::UpdateHeight(Stage* stage, EditorSelection* selection, const Vector3& ground,
                                       const EditorDragKeys& keys)
{
    if (savedTransforms.Count() == 0)
    {
        return;
    }
    float z = savedTransforms[0].position.z + 5.0f * (ground.y - anchor.y);
    if (keys.control)
    {
        int step = EditorTransformTools::SnapStep(stage->GetCellSize(), keys.shift);
        z = step > 0 ? roundf(z / (float)step) * (float)step : z;
    }
    for (int i = 0; i < selection->Count(); ++i)
    {
        StageObject* object = selection->Get(i);
        if (Moves(selection, object))
        {
            Vector3 local = object->transform.position;
            stage->SetObjectPosition(object, Vector3{local.x, local.y, z});
        }
    }
}
