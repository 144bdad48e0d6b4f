// The stage editor's file commands: loading and saving stages, choosing the stage script and the music
// track through the in-game picker or (with SHIFT) the platform's dialog, and reloading the palettes.
#pragma once

#include "cv/String.h"

class Stage;

namespace StageEditorFiles
{
// A path as the platform dialog gives it, without a leading "res://data/".
String StripDataPrefix(const char* path);
// A music file as a track name: no "res://data/" or "res://data-src/" prefix and no extension.
String MusicTrackFromPath(const char* path);
// The save dialog's answer as a stage file name: ".xml" appended unless it holds ".xml" anywhere.
String SaveAsFileName(const char* answer);

// A camera preview's image file: ".jpg" appended unless it ends in ".png" or ".jpg".
String CameraPreviewFileName(const char* path);
// The brush named by a "SetGroundTileBrush_" button: the word after the first "_" up to the next one.
String GroundBrushNameFromButton(const char* componentName);

// Each false when the command ended without a change (a dialog that answered nothing, saving disabled).
bool OpenLoadStageDialog(Stage* stage, bool shift);
// The folders the game's picker lists stages from: the searched "stages" (the game's and the applied mods')
// and the documents folder's.
const char* StageFolders();
bool OpenStageScriptDialog(Stage* stage, bool shift);
bool OpenMusicTrackDialog(Stage* stage, bool shift);
// A stage file there that cannot be read is written over only with `replaceUnreadable`: without it a popup
// names the file and asks, and the editor gets kReplaceUnreadableStageKey with the button pressed.
bool SaveStage(Stage* stage, bool editingRunningStage, bool replaceUnreadable = false);
extern const char* const kReplaceUnreadableStageKey;
// Without a desktop dialog Save As opens the game's file picker naming the file (its answer comes back to the
// editor as kSaveStageAsKey, for SaveStageTo); false then too, as nothing is saved yet.
bool SaveStageAs(Stage* stage);
// Writes the stage to the file a Save As answer names and makes it the stage's file; says so either way.
bool SaveStageTo(Stage* stage, const char* answer);
extern const char* const kSaveStageAsKey;
} // namespace StageEditorFiles
