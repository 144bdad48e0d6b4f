// The palettes of content files: ground decals ("decals/"), particle emitters ("effects/"), wall tiles
// (eraser, "scripts/wall-tile-brushes/" and "tilesets/"), prefabs ("stages/prefabs") and script brushes
// ("scripts/script-brushes/").
#pragma once

#include "stage_editor/EditorPalettes.h"
#include "world/SODecal.h"
#include "world/SOParticleEmitter.h"

class ParticleEffect;
class ParticleSystem;
class StageRenderer;
struct cv_bitmap_t;

// Path with a leading "<folder>/" and the extension of its last part dropped.
String EditorPaletteLabel(const char* path, const char* folder);
// Every occurrence of each "from" replaced by "to".
String EditorReplaceAll(const char* text, const char* from, const char* to);
// A palette item's label in the editor's small font at a text scale, centred on the bottom edge of its w x h
// cell and wrapped to its width, so that it stays inside the cell (the next row does not cover it).
void EditorDrawCellLabel(const char* text, float w, float h, float scale);
// Drawing clipped to the w x h cell that the current world transform centres (a preview that would reach into
// the next row); HighLevelRenderer::PopScissorRectangle ends it.
void EditorPushCellScissor(float w, float h);

// One text decal, then every PNG and JPEG bitmap of "decals/".
class EditorDecalPalette : public EditorPaletteTemplate<EditorTemplateObject<SODecal>>
{
  public:
    EditorDecalPalette() { name.Assign("DecalPalette"); }
    void LoadItems() override;
    void DrawItemPreview(int index, UIComp* comp) override;
    StageObject* CreateObject() override;
    void SetTarget(StageObject* object) override { target = object; }
    StageObject* GetTarget() const override { return target; }
    void AddBitmapDecal(const char* path);
    // "decals/blood/splat-2.png" shows as "blood/splat-2".
    static String GetLabel(const char* path) { return EditorPaletteLabel(path, "decals"); }
    // The scale a bitmap is drawn at inside a component: shrunk to fit, never enlarged.
    static float GetFitScale(float w, float h, const cv_bitmap_t* bitmap);

    StageObject* target = nullptr;
};

// An effect and its looping preview; copies never carry the preview, which belongs to one entry.
struct ParticleEmitterTemplate
{
    ParticleEmitterTemplate() = default;
    ~ParticleEmitterTemplate();
    ParticleEmitterTemplate(const ParticleEmitterTemplate& other)
        : effect(other.effect), previewScale(other.previewScale)
    {
    }
    ParticleEmitterTemplate& operator=(const ParticleEmitterTemplate& other);
    void ReleasePreview();

    ParticleEffect* effect = nullptr;
    ParticleSystem* preview = nullptr;
    float previewScale = 1.0f;
};

class EditorParticleEmitterPalette : public EditorPaletteTemplate<ParticleEmitterTemplate>
{
  public:
    EditorParticleEmitterPalette() { name.Assign("ParticleEmitterPalette"); }
    ~EditorParticleEmitterPalette() override;
    void Unload() override;
    void LoadItems() override;
    void ReleaseItem(Entry* entry) override { entry->item.ReleasePreview(); }
    void BeginItemDraw(UIComp* comp, int index) override;
    void DrawItemPreview(int index, UIComp* comp) override;
    StageObject* CreateObject() override;
    void SetTarget(StageObject* object) override { target = object; }
    StageObject* GetTarget() const override { return target; }
    void AddEffect(const char* path);
    // Makes the entry's preview when it has none, shrinks it to the width, emits again once every
    // particle has died and advances it by a fixed step. Null for a missing entry.
    ParticleSystem* StepPreview(Entry* entry, float width);
    // "effects/fire_big-2.xml" is labelled "fire_big-2".
    static String GetLabel(const char* path) { return EditorPaletteLabel(path, "effects"); }

    StageObject* target = nullptr;
    StageRenderer* previewRenderer = nullptr;
    Stage* previewStage = nullptr;
};

// An eraser (both empty), a brush script or a tileset.
struct EditorWallTile
{
    String tilesetId;
    String brushScript;
};

class EditorWallTilePalette : public EditorPaletteTemplate<EditorWallTile>
{
  public:
    EditorWallTilePalette() { name.Assign("WallTilePalette"); }
    void LoadItems() override;
    void DrawItemPreview(int index, UIComp* comp) override;
    // Named by the tileset id (none for the eraser and the scripts, which any filter therefore hides).
    void AddTile(const char* tilesetId, const char* brushScript);
    // Whether the word stands whole in the tags, delimited by the ends, spaces, commas or semicolons.
    static bool HasTagWord(const char* tags, const char* word);
    // The shown text of a brush script path.
    static String GetScriptLabel(const char* path);
};

struct StagePrefab
{
    String file;
    cv_bitmap_t* thumbnail = nullptr;
};

// Prefab stage files of "stages/prefabs" and its subfolders; a press pastes one into the stage.
class EditorPrefabPalette : public EditorPaletteTemplate<StagePrefab>
{
  public:
    EditorPrefabPalette() { name.Assign("PrefabPalette"); }
    void LoadItems() override;
    void DrawItemPreview(int index, UIComp* comp) override;
    StageObject* CreateObject() override { return nullptr; }
    Array<StageObject*> CreateObjects() override;
    // "stages/prefabs/forest/camp-fire.xml" is labelled "forest/camp-fire".
    static String GetLabel(const char* path) { return EditorPaletteLabel(path, "stages/prefabs"); }
};

struct EditorScriptBrush
{
    String script;
};

// The Squirrel brushes of "scripts/script-brushes/"; a press only selects.
class EditorScriptBrushPalette : public EditorPaletteTemplate<EditorScriptBrush>
{
  public:
    EditorScriptBrushPalette() { name.Assign("ScriptBrushPalette"); }
    void LoadItems() override;
    void DrawItemPreview(int index, UIComp* comp) override;
    StageObject* GetTarget() const override { return nullptr; }
    void AddBrush(const char* path);
    static String GetScriptLabel(const char* path);
};

// The editor's palettes in their list order, each named (the marker palette names itself).
struct EditorPaletteSet
{
    EditorPaletteSet();

    EditorActorPalette actor;
    EditorLightPalette light;
    EditorSoundSourcePalette soundSource;
    EditorMarkerPalette marker;
    EditorCameraPalette camera;
    EditorGroundTilePalette groundTile;
    EditorDecalPalette decal;
    EditorParticleEmitterPalette particleEmitter;
    EditorWallTilePalette wallTile;
    EditorPrefabPalette prefab;
    EditorScriptBrushPalette scriptBrush;
    Array<EditorPalette*> list;

    EditorPalette* Find(const char* paletteName) const;
};
