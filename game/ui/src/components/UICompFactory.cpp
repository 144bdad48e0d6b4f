// The classes behind the component type ids.
#include "ui/UIComp.h"
#include "ui/UICompAligner.h"
#include "ui/UICompButton.h"
#include "ui/UICompCheckbox.h"
#include "ui/UICompDropDownList.h"
#include "ui/UICompEditbox.h"
#include "ui/UICompEmitter.h"
#include "ui/UICompImage.h"
#include "ui/UICompLight.h"
#include "ui/UICompListbox.h"
#include "ui/UICompMarker.h"
#include "ui/UICompModel.h"
#include "ui/UICompNinePatch.h"
#include "ui/UICompPath.h"
#include "ui/UICompRectangle.h"
#include "ui/UICompScriptable.h"
#include "ui/UICompShaderFilter.h"
#include "ui/UICompSlider.h"
#include "ui/UICompSoundSource.h"
#include "ui/UICompTextbox.h"
#include "ui/UICompTouchField.h"
#include "ui/UICompTouchGrid.h"
#include "ui/UICompWarpGrid.h"

// Turns a type id, such as one read from a file, into a new object that the caller owns. The
// result is never null, because every id, even an invalid one, ends in some component.
UIComp* UI_NewComponentOfType(int type)
{
    UIComp* comp = nullptr;
    switch (type)
    {
    case UICOMP_ALIGNER:
        comp = new UICompAligner();
        break;
    case UICOMP_BUTTON:
        comp = new UICompButton();
        break;
    case UICOMP_CHECKBOX:
        comp = new UICompCheckbox();
        break;
    case UICOMP_DROPDOWNLIST:
        comp = new UICompDropDownList();
        break;
    case UICOMP_EDITBOX:
        comp = new UICompEditbox();
        break;
    case UICOMP_IMAGE:
        comp = new UICompImage();
        break;
    case UICOMP_LIGHT:
        comp = new UICompLight();
        break;
    case UICOMP_LISTBOX:
        comp = new UICompListbox();
        break;
    case UICOMP_MARKER:
        comp = new UICompMarker();
        break;
    case UICOMP_NINEPATCH:
        comp = new UICompNinePatch();
        break;
    case UICOMP_PATH:
        comp = new UICompPath();
        break;
    case UICOMP_RECTANGLE:
        comp = new UICompRectangle();
        break;
    case UICOMP_SCRIPTABLE:
        comp = new UICompScriptable();
        break;
    case UICOMP_SLIDER:
        comp = new UICompSlider();
        break;
    case UICOMP_SOUNDSOURCE:
        comp = new UICompSoundSource();
        break;
    case UICOMP_TEXTBOX:
        comp = new UICompTextbox();
        break;
    case UICOMP_TOUCHGRID:
        comp = new UICompTouchGrid();
        break;
    case UICOMP_TOUCHFIELD:
        comp = new UICompTouchField();
        break;
    case UICOMP_WARPGRID:
        comp = new UICompWarpGrid();
        break;
    case UICOMP_SHADERFILTER:
        comp = new UICompShaderFilter();
        break;
    // The emitter's constructor asks the particle hooks for its pool, so the hooks must be
    // installed before this case runs.
    case UICOMP_EMITTER:
        comp = new UICompEmitter();
        break;
    case UICOMP_MODEL:
        comp = new UICompModel();
        break;
    // The type field alone therefore doesn't prove the class: an id without a case above reports
    // itself on a plain UIComp, and a cast chosen by id needs a check such as dynamic_cast.
    default:
        // Types whose class is not part of this layer yet keep their id on a plain component, so that
        // their files load and save unchanged.
        comp = new UIComp();
        break;
    }
    // Set after construction so that it overrides whatever the constructor stored. Ids from 0 to
    // UICOMP_TYPE_COUNT - 1 are kept; a negative id, or the count itself, becomes UICOMP_UNKNOWN.
    // The range test matters for the default case, which also receives ids that name no type.
    comp->type = type >= 0 && type < UICOMP_TYPE_COUNT ? type : UICOMP_UNKNOWN;
    return comp;
}
