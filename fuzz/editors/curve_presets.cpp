// Float curve presets: arbitrary bytes as "editor/preset_curves.xml" in the data manager, the "curves" array
// read by the float curve editor into its presets (each with a thumbnail), listed through filters and each
// preset loaded into the editor as a curve, which then passes the editor's own text form and back.
#include <cstddef>
#include <cstdint>

#include "../ManagedDatabase.h"
#include "cv/Core.h"
#include "cv/Threading.h"
#include "editors/effects/EffectEditors.h"

namespace
{
ScreenEditorFloatCurveEditor* s_editor = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CVI_InitThreading();
    CVI_CreateEngineMutexes();
    s_editor = new ScreenEditorFloatCurveEditor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (PutManagedDatabase("editor/preset_curves.xml", data, size) == nullptr)
    {
        return 0;
    }
    ScreenEditorFloatCurveEditor& editor = *s_editor;
    editor.preset_array = DataManager::GetFrameworkInstance()->GetArray("editor/preset_curves.xml", "curves");
    editor.RebuildPresets();
    for (const char* filter : {"", "a", "fade", "_"})
    {
        editor.filter.Assign(filter);
        for (int line = -1; line < 64; ++line)
        {
            const FloatCurvePreset* preset = editor.GetListedPreset(line);
            if (preset == nullptr)
            {
                break;
            }
            editor.LoadPreset(*preset);
            if (editor.multiplier < 1.0f && editor.nodes.Count() > 0)
            {
                __builtin_trap();
            }
            const String text = FloatCurve_FormatText(editor.nodes, editor.multiplier);
            Array<FloatCurveNode> parsed;
            FloatCurve_ParseText(text.CStr(), &parsed);
            if (parsed.Count() != editor.nodes.Count())
            {
                __builtin_trap();
            }
        }
    }
    editor.filter.Clear();
    editor.preset_array = nullptr;
    editor.RebuildPresets();
    editor.nodes.Free();
    ReleaseManagedDatabases();
    return 0;
}
