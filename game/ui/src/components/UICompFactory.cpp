// The classes behind the component type ids.
#include "ui/UIComp.h"

UIComp* UI_NewComponentOfType(int type)
{
    UIComp* comp = nullptr;
    switch (type)
    {
    default:
        // Types whose class is not part of this layer yet keep their id on a plain component, so that
        // their files load and save unchanged.
        comp = new UIComp();
        break;
    }
    comp->type = type >= 0 && type < UICOMP_TYPE_COUNT ? type : UICOMP_UNKNOWN;
    return comp;
}
