// The stage record: cells, objects, handles, clock.
#include "world/Stage.h"

Stage::Stage() = default;
Stage::~Stage() = default;

void Stage::SetObjectTransform(StageObject* object, const Vector3& position, float angle, float scale)
{
    if (object == nullptr)
    {
        return;
    }
    object->transform.position = position;
    object->transform.angles.z = angle;
    object->transform.scale = scale < 0.00001f ? 0.00001f : scale;
    object->UpdateTransform();
}

void Stage::SetObjectPosition(StageObject* object, const Vector3& position)
{
    if (object == nullptr)
    {
        return;
    }
    SetObjectTransform(object, position, object->transform.angles.z, object->transform.scale);
}
