// The stage editor's camera view ("Camera_Preview") draws through a stage preview that the content editors'
// library owns; that library comes after this one, so it fills this table at start-up. While the table is
// empty the camera view draws nothing.
#pragma once

class SOCamera;
class UIComp;

struct StageEditorPreviewHooks
{
    // A new preview record owned by the caller, or null.
    void* (*create)() = nullptr;
    // Renders the current stage through the camera into the component (the preview's
    // DrawStageThroughCamera).
    void (*drawStageThroughCamera)(void* preview, UIComp* comp, SOCamera* camera) = nullptr;
    // Releases the preview's targets and frees the record made by create.
    void (*free)(void* preview) = nullptr;
};

// Copies the table; a null table empties it. Fill it before the stage editor first draws its camera view.
void StageEditor_SetPreviewHooks(const StageEditorPreviewHooks* hooks);
const StageEditorPreviewHooks& StageEditor_GetPreviewHooks();
