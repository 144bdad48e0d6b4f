/*
 * Keeps one process-wide copy of the preview hooks; setting null puts the default-constructed
 * hooks back.
 */
#include "stage_editor/StageEditorPreviewHooks.h"

namespace
{
StageEditorPreviewHooks g_previewHooks;
} // namespace

void StageEditor_SetPreviewHooks(const StageEditorPreviewHooks* hooks)
{
    g_previewHooks = hooks != nullptr ? *hooks : StageEditorPreviewHooks{};
}

const StageEditorPreviewHooks& StageEditor_GetPreviewHooks()
{
    return g_previewHooks;
}
