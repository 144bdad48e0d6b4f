// The palettes of lights, sound sources, markers and cameras (template objects from "editor/editor.xml" and
// built-in items) and of ground tiles (painting).
#pragma once

#include "stage_editor/EditorActorPalette.h"
#include "stage_editor/EditorPalette.h"
#include "world/Camera.h"
#include "world/SOLight.h"
#include "world/SOMarker.h"
#include "world/SOSoundSource.h"
#include "world/Stage.h"

class GroundTileType;

// Members a class's own CopyFrom leaves behind, copied for templates.
inline void CopyTemplateExtras(StageObject*, const StageObject*) {}
inline void CopyTemplateExtras(SOLight* to, const SOLight* from)
{
    to->coneAngleSpread = from->coneAngleSpread;
}

// A stage object kept as a template: it never enters a stage; copies are full object copies.
template <class T> class EditorTemplateObject
{
  public:
    EditorTemplateObject() = default;
    ~EditorTemplateObject() { delete object; }
    EditorTemplateObject(const EditorTemplateObject& other) { Assign(other.object); }
    EditorTemplateObject& operator=(const EditorTemplateObject& other)
    {
        if (this != &other)
        {
            Assign(other.object);
        }
        return *this;
    }
    // A fresh object in its reset state.
    T* Make()
    {
        delete object;
        object = new T();
        object->Reset();
        return object;
    }
    void Assign(const T* source)
    {
        delete object;
        object = nullptr;
        if (source != nullptr)
        {
            Make()->CopyFrom(source);
            CopyTemplateExtras(object, source);
        }
    }
    T* Get() const { return object; }

  private:
    T* object = nullptr;
};

// Field n of a comma-separated value: missing fields (or a missing value) read 1, empty ones 0, overlong
// ones 1.
float EditorXmlField(const char* value, int index);
// The editor's data file, where the templates and tab titles live.
constexpr const char* kEditorDataFile = "editor/editor.xml";

// Common part of the template palettes: a pointer Target kept while the editor places it.
template <class T> class EditorObjectPalette : public EditorPaletteTemplate<EditorTemplateObject<T>>
{
  public:
    void SetTarget(StageObject* object) override { target = dynamic_cast<T*>(object); }
    StageObject* GetTarget() const override { return target; }
    StageObject* CreateObject() override;
    // Places the selected template at the ground point; each palette says how.
    virtual T* CreateAt(Stage* stage, const T* templateObject, const Vector3& point) = 0;

    T* target = nullptr;
};

class EditorLightPalette : public EditorObjectPalette<SOLight>
{
  public:
    void LoadItems() override;
    void DrawItemPreview(int index, UIComp* comp) override;
    SOLight* CreateAt(Stage* stage, const SOLight* light, const Vector3& point) override;
    // The label under the preview ("SPOT 45" for a spot light).
    static String GetLabel(const SOLight* light);
};

class EditorSoundSourcePalette : public EditorObjectPalette<SOSoundSource>
{
  public:
    void LoadItems() override;
    void DrawItemPreview(int index, UIComp* comp) override;
    SOSoundSource* CreateAt(Stage* stage, const SOSoundSource* source, const Vector3& point) override;
};

class EditorMarkerPalette : public EditorObjectPalette<SOMarker>
{
  public:
    EditorMarkerPalette() { name.Assign("MarkerPalette"); }
    void LoadItems() override;
    void DrawItemPreview(int index, UIComp* comp) override;
    SOMarker* CreateAt(Stage* stage, const SOMarker* marker, const Vector3& point) override;
    // The marker's name with "_" shown as spaces.
    static String GetLabel(const SOMarker* marker);
    // The cylinder radius of a marker's collider (0 without one).
    static float GetColliderRadius(const SOMarker* marker);
};

class EditorCameraPalette : public EditorObjectPalette<SOCamera>
{
  public:
    void LoadItems() override;
    void DrawItemPreview(int index, UIComp* comp) override;
    SOCamera* CreateAt(Stage* stage, const SOCamera* camera, const Vector3& point) override;
};

// Items are ground tile types (none first: the clearing item); a press only selects, painting reads it.
class EditorGroundTilePalette : public EditorPaletteTemplate<GroundTileType*>
{
  public:
    void LoadItems() override;
    void DrawItemPreview(int index, UIComp* comp) override;
    StageObject* GetTarget() const override { return nullptr; }
    void AddItem(GroundTileType* type);
    // "ground-tiles/grass.xml" shows as "grass".
    static String GetDisplayName(const char* id);
    // Paints the selected tile (or clears with the clearing item) on a span of cells from a corner; cells
    // outside the stage are passed over. Answers the number of cells changed.
    int Paint(Stage* stage, int column, int row, int spanX, int spanY);

    StageCellTile target;
};
