// The relighting part of the stage services: a stage's request to relight after an object moved or went
// (or, without an object, to recalculate all of it) reaches its baked-lighting bookkeeping. Installed as
// StageLightingServices<the other services>.
#pragma once

#include "world/Stage.h"
#include "world/StageServices.h"

template <class Base> class StageLightingServices : public Base
{
  public:
    void Relight(Stage* stage, StageObject* object) override
    {
        if (stage == nullptr)
        {
            return;
        }
        if (object == nullptr)
        {
            stage->RecalculateLighting();
        }
        else
        {
            stage->RelightObjectTree(object);
        }
    }
};
