// Stage editor palette data: arbitrary bytes as "editor/editor.xml", its light and marker templates read into
// the palettes and labelled, filtered by their names, and every node id and value taken as a content path
// (labels of decals, effects, prefabs, brushes, ground tiles) and as tileset tags.
#include <cstddef>
#include <cstdint>

#include "../ManagedDatabase.h"
#include "stage_editor/EditorContentPalettes.h"
#include "stage_editor/EditorPalettes.h"

namespace
{
template <class Palette> void Fill(Palette& palette)
{
    palette.LoadItems();
    for (int i = 0; i < palette.GetItemCount() && i < 64; ++i)
    {
        Palette::GetLabel(palette.GetItem(i)->item.Get());
    }
    palette.filter.Assign("a");
    palette.ApplyFilter();
    palette.ClearItems();
}

void Paths(const char* text)
{
    if (text == nullptr)
    {
        return;
    }
    EditorDecalPalette::GetLabel(text);
    EditorParticleEmitterPalette::GetLabel(text);
    EditorPrefabPalette::GetLabel(text);
    EditorWallTilePalette::GetScriptLabel(text);
    EditorScriptBrushPalette::GetScriptLabel(text);
    EditorGroundTilePalette::GetDisplayName(text);
    EditorWallTilePalette::HasTagWord(text, "HIDE_IN_EDITOR");
    EditorXmlField(text, 2);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DMDatabase* database = PutManagedDatabase(kEditorDataFile, data, size);
    if (database == nullptr)
    {
        return 0;
    }
    EditorLightPalette lights;
    Fill(lights);
    EditorMarkerPalette markers;
    Fill(markers);
    for (int a = 0; a < database->GetNumberOfArrays() && a < 16; ++a)
    {
        const DMArray* array = database->GetArrayByIndex(a);
        for (int n = 0; n < array->GetNumberOfNodes() && n < 64; ++n)
        {
            const DMNode* node = array->GetNodeByIndex(n);
            Paths(node->GetId());
            for (int v = 0; v < node->GetNumberOfValues() && v < 16; ++v)
            {
                Paths(node->GetValueByIndex(v));
            }
        }
    }
    ReleaseManagedDatabases();
    return 0;
}
