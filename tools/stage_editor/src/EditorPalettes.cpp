/*
 * Fills the palettes for lights, sound sources, markers, cameras and ground tiles, and puts the
 * chosen item into the stage. LoadItems builds template objects from editor data or fixed
 * defaults; CreateObject hands the selected template and the ground point under the pointer to
 * CreateAt, and the result becomes the palette's target. Ground tiles differ: Paint writes the
 * selected type into stage cells. Previews draw around the cell centre that DrawItemButton has set
 * up, and EditorPaletteSet gathers the palettes for lookup by name.
 */
#include "stage_editor/EditorPalettes.h"

#include "stage_editor/EditorContentPalettes.h"

#include <cmath>
#include <cstdlib>

#include "cv/Bitmap.h"
#include "cv/DataManager.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/MathUtil.h"
#include "stage_editor/StageEditorResources.h"
#include "ui/UIComp.h"
#include "world/GroundTileType.h"
#include "world/StageServices.h"

namespace
{
constexpr float kDegreesPerRadian = 57.29577951308232f;
constexpr float kPi = 3.14159265358979f;

void Color3(float r, float g, float b)
{
    CV_Graphics_SetColor(&r, &g, &b);
}
void Alpha(float a)
{
    CV_Graphics_SetAlpha(&a);
}
void Rect(float x, float y, float w, float h)
{
    CV_Graphics_DrawRect(&x, &y, &w, &h);
}
void TextAlign(int32_t flags)
{
    CV_Graphics_SetTextAlign(&flags);
}
void TextWrap(float w)
{
    CV_Graphics_SetTextWrapWidth(&w);
}
void TextTransform(float sx, float sy, float angle)
{
    CV_Graphics_SetTextTransform(&sx, &sy, &angle);
}
void Text(float x, float y, const char* text)
{
    CV_Graphics_DrawText(GetStageEditorResources().smallFont, &x, &y, "%s", text);
}
void Picture(cv_bitmap_t* bitmap, float scale)
{
    if (bitmap == nullptr)
    {
        return;
    }
    float x = 0.0f, y = 0.0f, angle = 0.0f;
    CV_Graphics_DrawBitmapRS(bitmap, &x, &y, &angle, &scale);
}

DMArray* EditorArray(const char* id)
{
    return DataManager::GetFrameworkInstance()->GetArray(kEditorDataFile, id);
}

// A number attribute, the default when missing.
float NodeNumber(const DMNode* node, const char* key, float fallback)
{
    // The fallback covers a missing attribute only; text that is present but not numeric becomes 0
    // through atof.
    const char* value = node->GetValue(key);
    return value != nullptr ? (float)atof(value) : fallback;
}

// The ground point under the pointer.
Vector3 PointerGroundPoint(Stage* stage)
{
    float x = 0.0f, y = 0.0f;
    GetEditorPaletteEnvironment().getPointer(&x, &y);
    return stage->ScreenToWorldXY(x, y, 0.0f);
}
} // namespace

// Reads one comma-separated field, counted from 0. A null value or too few fields gives 1, while
// an empty field gives 0: "0.5,,2" yields 0.5, 0 and 2 for fields 0 to 2, and 1 for field 3.
float EditorXmlField(const char* value, int index)
{
    if (value == nullptr)
    {
        return 1.0f;
    }
    const char* start = value;
    for (int i = 0; i < index; ++i)
    {
        start = strchr(start, ',');
        if (start == nullptr)
        {
            return 1.0f;
        }
        ++start;
    }
    const char* end = strchr(start, ',');
    size_t length = end != nullptr ? (size_t)(end - start) : strlen(start);
    if (length == 0)
    {
        return 0.0f;
    }
    // Leaves room for the terminator: the longest accepted field, 511 characters, puts it in the
    // last byte of the buffer.
    if (length >= 512)
    {
        return 1.0f;
    }
    char field[512];
    memcpy(field, start, length);
    field[length] = 0;
    return (float)atof(field);
}

// Needs a selected entry, a template object in it and a current stage, and gives null without
// them. CreateAt may then rely on a non-null stage and template. If it returns null itself, that
// null still goes to SetTarget.
template <class T> StageObject* EditorObjectPalette<T>::CreateObject()
{
    auto* entry = this->GetSelectedItem();
    Stage* stage = GetCurrentStage();
    if (entry == nullptr || entry->item.Get() == nullptr || stage == nullptr)
    {
        return nullptr;
    }
    T* created = CreateAt(stage, entry->item.Get(), PointerGroundPoint(stage));
    SetTarget(created);
    return created;
}

// ---------------------------------------------------------------------------------------------------------
// Lights

void EditorLightPalette::LoadItems()
{
    ClearItems();
    EditorTemplateObject<SOLight> holder;
    // One light is rewritten for each node, so every field read from a node must be set on each
    // pass; a skipped one would keep the value of the node before.
    SOLight* light = holder.Make();
    DMArray* templates = EditorArray("light_templates");
    for (int i = 0; templates != nullptr && i < templates->GetNumberOfNodes(); ++i)
    {
        const DMNode* node = templates->GetNodeByIndex(i);
        const char* typeName = node->GetValue("type");
        int32_t type = 0;
        if (typeName != nullptr)
        {
            type = strcmp(typeName, "POINT") == 0
                       ? 1
                       : (strcmp(typeName, "DIRECTIONAL") == 0 ? 2 : (strcmp(typeName, "SPOT") == 0 ? 3 : 0));
        }
        // A missing or unknown type name leaves 0, and the node adds no entry.
        if (type == 0)
        {
            continue;
        }
        light->lightType = type;
        // Absent parts default to 1: no colour at all gives opaque white, and "1,0.5,0" gets alpha
        // 1.
        const char* color = node->GetValue("color");
        light->colorR = EditorXmlField(color, 0);
        light->colorG = EditorXmlField(color, 1);
        light->colorB = EditorXmlField(color, 2);
        light->colorA = EditorXmlField(color, 3);
        light->SetRadius(NodeNumber(node, "radius", 200.0f));
        const char* direction = node->GetValue("direction");
        Vector3 d{EditorXmlField(direction, 0), EditorXmlField(direction, 1), EditorXmlField(direction, 2)};
        float length = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
        // A zero direction stays zero rather than being divided by its length. With the attribute
        // missing, 1, 1, 1 becomes about 0.577 in each part.
        if (length > 0.0f)
        {
            d = Vector3{d.x / length, d.y / length, d.z / length};
        }
        light->direction = d;
        // The data holds degrees and the light radians; the default of 180 becomes pi.
        light->coneAngleSpread = NodeNumber(node, "cone_angle_spread", 180.0f) * kPi / 180.0f;
        AddEntry("", holder);
    }
}

// Takes only x and y from the point and places the light at z -120. Type and colour go in at
// creation, the rest is set afterwards. Null comes back when the stage returns no object of this
// class.
SOLight* EditorLightPalette::CreateAt(Stage* stage, const SOLight* light, const Vector3& point)
{
    Color color{light->colorR, light->colorG, light->colorB, light->colorA};
    SOLight* created = dynamic_cast<SOLight*>(
        stage->CreateLight(light->lightType, color, Vector3{point.x, point.y, -120.0f}));
    if (created != nullptr)
    {
        created->direction = light->direction;
        created->SetRadius(light->GetRadius());
        created->coneAngleSpread = light->coneAngleSpread;
    }
    return created;
}

String EditorLightPalette::GetLabel(const SOLight* light)
{
    String label;
    if (light->lightType == SO_LIGHT_TYPE_SPOT)
    {
        // Only spot lights show their cone angle, in whole degrees with the fraction dropped: 45.9
        // reads 45.
        label.AppendFormat("%s %d", light->GetLightTypeName(),
                           (int)(light->coneAngleSpread * kDegreesPerRadian));
    }
    else
    {
        label.Assign(light->GetLightTypeName());
    }
    return label;
}

void EditorLightPalette::DrawItemPreview(int index, UIComp* comp)
{
    Entry* entry = GetItem(index);
    const SOLight* light = entry != nullptr ? entry->item.Get() : nullptr;
    if (light == nullptr)
    {
        return;
    }
    float w = comp->width, h = comp->height;
    Color3(light->colorR, light->colorG, light->colorB);
    // The square shows the radius on a scale of 1000 units per full cell: radius 200 fills a fifth
    // of the width and height, and anything from 1000 up fills it all.
    float v = Clamp01(light->GetRadius() * 0.001f);
    Rect(-v * w / 2, -v * h / 2, v * w, v * h);
    if (light->lightType == SO_LIGHT_TYPE_DIRECTIONAL)
    {
        // Runs from the centre, at most half a cell long. Only x and y are drawn, so a direction
        // that points mostly along z shows as a short line.
        float x0 = 0.0f, y0 = 0.0f, x1 = w / 2 * light->direction.x, y1 = w / 2 * light->direction.y;
        CV_Graphics_DrawLine(&x0, &y0, &x1, &y1);
    }
    Color3(1, 1, 1);
    TextAlign(8);
    TextWrap(0.0f);
    TextTransform(0.6f, 0.6f, 0.0f);
    Text(0.0f, 0.2f * h, GetLabel(light).CStr());
}

// ---------------------------------------------------------------------------------------------------------
// Sound sources

void EditorSoundSourcePalette::LoadItems()
{
    // Two fixed entries that differ only in looping. The same object is changed between the two
    // AddEntry calls, so the flag must be set before each.
    ClearItems();
    EditorTemplateObject<SOSoundSource> holder;
    SOSoundSource* source = holder.Make();
    source->looping = true;
    source->innerRadius = 250.0f;
    source->outerRadius = 500.0f;
    AddEntry("", holder);
    source->looping = false;
    AddEntry("", holder);
}

// Keeps the point's own z, unlike the light palette.
SOSoundSource* EditorSoundSourcePalette::CreateAt(Stage* stage, const SOSoundSource* source,
                                                  const Vector3& point)
{
    SOSoundSource* created = dynamic_cast<SOSoundSource*>(
        stage->CreateSoundSource(point, source->innerRadius, source->outerRadius));
    if (created != nullptr)
    {
        created->looping = source->looping;
        created->SetRadii(source->innerRadius, source->outerRadius);
    }
    return created;
}

void EditorSoundSourcePalette::DrawItemPreview(int index, UIComp* comp)
{
    Entry* entry = GetItem(index);
    const SOSoundSource* source = entry != nullptr ? entry->item.Get() : nullptr;
    if (source == nullptr)
    {
        return;
    }
    float w = comp->width, h = comp->height;
    Color3(1, 1, 1);
    // Uses the light preview's scale, so the default outer radius of 500 covers half the cell each
    // way.
    float v = Clamp01(source->outerRadius * 0.001f);
    Rect(-v * w / 2, -v * h / 2, v * w, v * h);
    Picture(GetStageEditorResources().soundSourceTab, 0.75f);
    Color3(1, 1, 1);
    TextAlign(8);
    TextWrap(0.0f);
    TextTransform(0.6f, 0.6f, 0.0f);
    Text(0.0f, 0.2f * h, source->looping ? "Looping" : "Once");
}

// ---------------------------------------------------------------------------------------------------------
// Markers

float EditorMarkerPalette::GetColliderRadius(const SOMarker* marker)
{
    // Gives the radius only for shape code 3, the one this palette treats as having one. Any other
    // shape, or a missing marker, collider or actor service, gives 0. Height and box are filled by
    // the call but not used.
    float radius = 0.0f, height = 0.0f;
    Vector3 box;
    StageActorServices* actors = GetStageActorServices();
    if (marker == nullptr || marker->GetCollider() == nullptr || actors == nullptr)
    {
        return 0.0f;
    }
    return actors->GetColliderShape(marker->GetCollider(), &radius, &height, &box) == 3 ? radius : 0.0f;
}

void EditorMarkerPalette::LoadItems()
{
    ClearItems();
    DMArray* templates = EditorArray("marker_templates");
    for (int i = 0; templates != nullptr && i < templates->GetNumberOfNodes(); ++i)
    {
        const DMNode* node = templates->GetNodeByIndex(i);
        // A new holder for each node, unlike the lights, so the key values read from one node do
        // not carry over to the next.
        EditorTemplateObject<SOMarker> holder;
        SOMarker* marker = holder.Make();
        const char* id = node->GetId() != nullptr ? node->GetId() : "";
        marker->SetName(id);
        marker->SetCylinder(NodeNumber(node, "radius", 64.0f));
        // The angle is given in degrees: 90 becomes about 1.571.
        marker->transform.SetAngle(NodeNumber(node, "angle", 0.0f) * kPi / 180.0f);
        marker->keyValues.ReadFromNode(node);
        AddEntry(id, holder);
    }
}

SOMarker* EditorMarkerPalette::CreateAt(Stage* stage, const SOMarker* marker, const Vector3& point)
{
    SOMarker* created = dynamic_cast<SOMarker*>(stage->CreateMarker(point, GetColliderRadius(marker)));
    if (created != nullptr)
    {
        created->SetName(marker->GetName());
        StageActorServices* actors = GetStageActorServices();
        // The radius passed at creation is 0 when the template's shape code is not 3, so the
        // template's collider itself is handed over here. That needs the actor services and a
        // collider on both sides.
        if (actors != nullptr && created->GetCollider() != nullptr && marker->GetCollider() != nullptr)
        {
            actors->CopyCollider(created->GetCollider(), marker->GetCollider());
        }
        created->UpdateTransform();
        // Key values go to the placed marker too, so the settings read from the template node
        // reach the stage.
        created->keyValues.CopyFrom(&marker->keyValues);
    }
    return created;
}

String EditorMarkerPalette::GetLabel(const SOMarker* marker)
{
    String label(marker->GetName());
    String out;
    for (int i = 0; i < label.Length(); ++i)
    {
        // Each character becomes a one-letter string for Append, with underscores turned into
        // spaces: "spawn_point_a" reads "spawn point a".
        char c[2] = {label.CStr()[i] == '_' ? ' ' : label.CStr()[i], 0};
        out.Append(c);
    }
    return out;
}

void EditorMarkerPalette::DrawItemPreview(int index, UIComp* comp)
{
    Entry* entry = GetItem(index);
    const SOMarker* marker = entry != nullptr ? entry->item.Get() : nullptr;
    if (marker == nullptr)
    {
        return;
    }
    float w = comp->width, h = comp->height;
    Color3(1, 1, 1);
    float v = Clamp01(GetColliderRadius(marker) * 0.001f);
    Rect(-v * w / 2, -v * h / 2, v * w, v * h);
    TextAlign(8);
    // Wraps at the cell width, where the other previews pass 0; the spaces made by GetLabel give
    // long names places to break.
    TextWrap(w);
    TextTransform(0.6f, 0.6f, 0.0f);
    // Inside the cell: below it lies the next row.
    Text(0.0f, 0.2f * h, GetLabel(marker).CStr());
}

// ---------------------------------------------------------------------------------------------------------
// Cameras

void EditorCameraPalette::LoadItems()
{
    ClearItems();
    EditorTemplateObject<SOCamera> holder;
    SOCamera* camera = holder.Make();
    camera->SetDefaults();
    // Comes after SetDefaults, since it reads the aspect ratio back from the camera. The field of
    // view is 60 degrees in radians.
    camera->SetPerspective(10.0f, 3000.0f, kPi / 3.0f, camera->GetAspectRatio());
    AddEntry("", holder);
}

SOCamera* EditorCameraPalette::CreateAt(Stage* stage, const SOCamera* camera, const Vector3& point)
{
    SOCamera* created = dynamic_cast<SOCamera*>(stage->CreateCamera(point));
    if (created != nullptr)
    {
        // Holds the template's values within limits before use: near at least 0.1, far from 1 to
        // 1000000, and field of view from about 5 to 170 degrees. A near value of 0 would thus
        // become 0.1. The aspect ratio stays the new camera's own.
        float nearZ = fmaxf(camera->GetNearZ(), 0.1f);
        float farZ = fminf(fmaxf(camera->GetFarZ(), 1.0f), 1000000.0f);
        float fov = fminf(fmaxf(camera->GetFieldOfView(), 0.0872665f), 2.9670596f);
        created->SetPerspective(nearZ, farZ, fov, created->GetAspectRatio());
    }
    return created;
}

void EditorCameraPalette::DrawItemPreview(int index, UIComp* comp)
{
    Entry* entry = GetItem(index);
    const SOCamera* camera = entry != nullptr ? entry->item.Get() : nullptr;
    if (camera == nullptr)
    {
        return;
    }
    float h = comp->height;
    Color3(1, 1, 1);
    Picture(GetStageEditorResources().cameraTab, 0.75f);
    Color3(1, 1, 1);
    TextAlign(8);
    TextWrap(0.0f);
    TextTransform(0.6f, 0.6f, 0.0f);
    char text[64];
    snprintf(text, sizeof(text), "FOV %d", (int)(camera->GetFieldOfView() * kDegreesPerRadian));
    Text(0.0f, 0.6f * h, text);
    TextTransform(0.5f, 0.5f, 0.0f);
    TextAlign(0);
    // The near distance stands at the left and the far distance at the right, both rounded to
    // whole units. Alignment is switched between the two and put back to 0 at the end.
    snprintf(text, sizeof(text), "%.0f", camera->GetNearZ());
    Text(-0.45f * h, 0.35f * h, text);
    TextAlign(1);
    snprintf(text, sizeof(text), "%.0f", camera->GetFarZ());
    Text(0.45f * h, 0.35f * h, text);
    TextAlign(0);
}

// ---------------------------------------------------------------------------------------------------------
// Ground tiles

void EditorGroundTilePalette::AddItem(GroundTileType* type)
{
    // A null type is a valid item: it stands for clearing a cell and gets an empty name.
    AddEntry(type != nullptr ? type->id.CStr() : "", type);
}

// Does not clear the list itself, unlike the other loaders here, and relies on Refresh calling
// ClearItems first; a second direct call would add the items again. The clearing entry comes
// first, so it takes index 0 before filtering.
void EditorGroundTilePalette::LoadItems()
{
    AddItem(nullptr);
    for (int i = 0; i < GroundTileType::GetNumberOfTypes(); ++i)
    {
        AddItem(GroundTileType::GetByIndex(i));
    }
}

// Drops the leading folder and the extension: "ground-tiles/stone/a.b.png" becomes "stone/a.b". A
// null id gives an empty name.
String EditorGroundTilePalette::GetDisplayName(const char* id)
{
    const char* text = id != nullptr ? id : "";
    if (strncmp(text, "ground-tiles/", 13) == 0)
    {
        text += 13;
    }
    const char* dot = strrchr(text, '.');
    const char* slash = strrchr(text, '/');
    // A dot counts as the start of an extension only after the last slash, so "v1.2/grass" is kept
    // whole.
    if (dot != nullptr && (slash == nullptr || dot > slash))
    {
        return String(text, (int)(dot - text));
    }
    return String(text);
}

// Fills spanX by spanY cells from the given column and row and returns how many were changed. A
// span of zero or less changes nothing. Cells outside the stage are skipped, so a brush may hang
// over the edge: a 2 by 2 brush with one cell inside returns at most 1.
int EditorGroundTilePalette::Paint(Stage* stage, int column, int row, int spanX, int spanY)
{
    Entry* entry = GetSelectedItem();
    if (stage == nullptr || !stage->HasCells() || entry == nullptr)
    {
        return 0;
    }
    int changed = 0;
    for (int r = row; r < row + spanY; ++r)
    {
        for (int c = column; c < column + spanX; ++c)
        {
            if (stage->IsCellOutOfBounds(c, r))
            {
                continue;
            }
            StageCellTile* cell = stage->GetCell(c, r);
            // Cells that already hold the type are neither written nor counted, so painting the
            // same spot again returns 0.
            if (cell->tileType != entry->item)
            {
                // Clearing resets only the tile type and leaves angle, scale and colour in the
                // cell; painting passes the cell's present values on, so a new type takes them
                // over.
                if (entry->item == nullptr)
                {
                    cell->tileType = nullptr;
                }
                else
                {
                    stage->SetCell(c, r, entry->item, cell->angle, cell->scale, cell->color);
                }
                ++changed;
            }
        }
    }
    return changed;
}

void EditorGroundTilePalette::DrawItemPreview(int index, UIComp* comp)
{
    Entry* entry = GetItem(index);
    if (entry == nullptr)
    {
        return;
    }
    float w = comp->width, h = comp->height;
    Color3(1, 1, 1);
    Alpha(1.0f);
    GroundTileType* type = entry->item;
    if (type != nullptr)
    {
        // A width of 0 would divide by zero in the fit below; a height of 0 is handled there by
        // using 1.
        if (type->diffuse != nullptr && type->diffuse->width > 0)
        {
            // The whole picture inside the cell, however tall the tile is.
            float fit = fminf(w / (float)type->diffuse->width,
                              type->diffuse->height > 0 ? h / (float)type->diffuse->height : 1.0f);
            // The smaller ratio wins, and the clamp stops small pictures from being enlarged: a
            // 128 by 256 picture in a 64 by 64 cell gets 0.25, a 32 by 32 one stays at 1.
            Picture(type->diffuse, Clamp01(fit));
        }
        TextAlign(8);
        TextWrap(0.0f);
        TextTransform(0.6f, 0.6f, 0.0f);
        char size[64];
        snprintf(size, sizeof(size), "%dx%d", type->widthCells, type->heightCells);
        Text(0.0f, 0.25f * h, size);
        // Labels stay inside the cell: below it lies the next row.
        if (entry == GetSelectedItem())
        {
            Text(0.0f, -0.45f * h, GetDisplayName(type->id.CStr()).CStr());
        }
        return;
    }
    // Reached only for the null type, the clearing entry: the word is drawn at 45 degrees, and
    // then the transform and alignment are put back so that later text is not tilted.
    TextAlign(12);
    TextTransform(1.0f, 1.0f, kPi / 4.0f);
    Text(0.0f, 0.0f, "CLEAR");
    TextTransform(1.0f, 1.0f, 0.0f);
    TextAlign(0);
    Alpha(1.0f);
    Color3(1, 1, 1);
    CV_Graphics_SetBlendMode(1);
}

// ---------------------------------------------------------------------------------------------------------

EditorPaletteSet::EditorPaletteSet()
{
    // Refresh also uses a palette's name as a component prefix and looks for "LightPalette_0", so
    // a rename here must be matched in the UI.
    light.name.Assign("LightPalette");
    soundSource.name.Assign("SoundSourcePalette");
    camera.name.Assign("CameraPalette");
    groundTile.name.Assign("GroundTilePalette");
    // The list points at members of this very object, so the pointers hold only while it stays at
    // its address. The order decides which palette Find returns if two share a name.
    list.Add(&actor);
    list.Add(&light);
    list.Add(&soundSource);
    list.Add(&marker);
    list.Add(&groundTile);
    list.Add(&camera);
    list.Add(&decal);
    list.Add(&particleEmitter);
    list.Add(&wallTile);
    list.Add(&prefab);
    list.Add(&scriptBrush);
}

// Exact, case-sensitive match on GetName. A null name ends the loop before its first pass and
// gives null, as does an unknown one.
EditorPalette* EditorPaletteSet::Find(const char* paletteName) const
{
    for (int i = 0; paletteName != nullptr && i < list.Count(); ++i)
    {
        if (strcmp(list[i]->GetName(), paletteName) == 0)
        {
            return list[i];
        }
    }
    return nullptr;
}
