#include "stage_editor/EditorShortcuts.h"

#include "stage_editor/EditorCamera.h"
#include "stage_editor/EditorTransformTools.h"
#include "world/SODecal.h"
#include "world/Stage.h"

namespace EditorShortcuts
{
EditorShortcut Map(int key, bool control, bool shift, bool editBoxFocused)
{
    if (key == kEscape)
    {
        return EDITOR_SHORTCUT_LEAVE_FOR_TEST_PLAY;
    }
    if (editBoxFocused)
    {
        return EDITOR_SHORTCUT_NONE;
    }
    if (key == kPageDown)
    {
        return EDITOR_SHORTCUT_DECAL_LAYER_DOWN;
    }
    if (key == kPageUp)
    {
        return EDITOR_SHORTCUT_DECAL_LAYER_UP;
    }
    if (control && key == 'C')
    {
        return EDITOR_SHORTCUT_COPY;
    }
    if (control && key == 'V')
    {
        return EDITOR_SHORTCUT_PASTE;
    }
    if (key == 'E' && shift)
    {
        return EDITOR_SHORTCUT_LEAVE_FOR_TEST_PLAY;
    }
    switch (key)
    {
    case 'P':
        return EDITOR_SHORTCUT_PICK_PARENT;
    case 'F':
        return EDITOR_SHORTCUT_SELECTION_FILTERS;
    case 'O':
        return EDITOR_SHORTCUT_ENGINE_SETTINGS;
    case 'W':
        return EDITOR_SHORTCUT_FLY_MODE;
    default:
        break;
    }
    if (control)
    {
        switch (key)
        {
        case 'S':
            return EDITOR_SHORTCUT_SAVE;
        case 'Z':
            return shift ? EDITOR_SHORTCUT_REDO : EDITOR_SHORTCUT_UNDO;
        case 'Y':
            return EDITOR_SHORTCUT_REDO;
        case 'A':
            return EDITOR_SHORTCUT_SELECT_ALL;
        case 'D':
            return EDITOR_SHORTCUT_SELECT_NONE;
        default:
            break;
        }
    }
    if (key == kDelete)
    {
        return EDITOR_SHORTCUT_DELETE;
    }
    if (key == 'C' && !control)
    {
        return EDITOR_SHORTCUT_DUPLICATE;
    }
    return EDITOR_SHORTCUT_NONE;
}

int MoveSelectedDecalLayers(EditorSelection* selection, int step)
{
    int changed = 0;
    for (int i = 0; selection != nullptr && i < selection->Count(); ++i)
    {
        SODecal* decal = dynamic_cast<SODecal*>(selection->Get(i));
        if (decal == nullptr)
        {
            continue;
        }
        int layer = decal->sortLayer + step;
        layer = layer < 0 ? 0 : (layer > 2 ? 2 : layer);
        if (layer != decal->sortLayer)
        {
            decal->sortLayer = layer;
            ++changed;
        }
    }
    return changed;
}

int PasteAndSelect(Stage* stage, EditorSelection* selection, StageClipboard* clipboard, float x, float y)
{
    if (stage == nullptr || selection == nullptr || clipboard == nullptr)
    {
        return 0;
    }
    Array<StageObject*>* before = stage->GetAllStageObjects();
    clipboard->Paste(stage, x, y);
    Array<StageObject*>* after = stage->GetAllStageObjects();
    selection->Clear();
    for (int i = 0; after != nullptr && i < after->Count(); ++i)
    {
        bool old = false;
        for (int j = 0; before != nullptr && j < before->Count() && !old; ++j)
        {
            old = (*before)[j] == (*after)[i];
        }
        if (!old)
        {
            selection->Add((*after)[i]);
        }
    }
    delete before;
    delete after;
    return selection->Count();
}
} // namespace EditorShortcuts
