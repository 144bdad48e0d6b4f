// The classes behind the component type ids.
#include "ui/UIComp.h"
#include "ui/UICompImage.h"
#include "ui/UICompMarker.h"
#include "ui/UICompRectangle.h"

UIComp* UI_NewComponentOfType(int type)
{
    UIComp* comp = nullptr;
    switch (type)
    {
    case UICOMP_IMAGE:
        comp = new UICompImage();
        break;
    case UICOMP_MARKER:
        comp = new UICompMarker();
        break;
    case UICOMP_RECTANGLE:
        comp = new UICompRectangle();
        break;
    default:
        // Types whose class is not part of this layer yet keep their id on a plain component, so that
        // their files load and save unchanged.
        comp = new UIComp();
        break;
    }
    comp->type = type >= 0 && type < UICOMP_TYPE_COUNT ? type : UICOMP_UNKNOWN;
    return comp;
}
