// The particle effect editor's parameter panel: one row per parameter of the selected component, made at
// run time from the component's own parameter table, with a control chosen by the parameter's kind.
#include <cstring>
#include <initializer_list>

#include "content/ParticleEffect.h"
#include "editors/content/ContentEditorsCommon.h"
#include "editors/effects/EffectEditors.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIComp.h"
#include "ui/UICompDropDownList.h"
#include "ui/UICompAligner.h"
#include "ui/UICompListbox.h"
#include "ui/UISet.h"

namespace
{
// The largest finite float. A curve parameter whose max_value equals it counts as having no upper
// limit; BuildParameterRows compares against it with a plain less-than.
const float kLargestFloat = 3.4028235e38f;

// The kinds whose edit box gets a "+" button. AddFileToParameter has a folder and a file pattern
// for each of these four, so a kind added here needs a case there too.
bool IsListKind(int type)
{
    return type == PEP_BITMAPS || type == PEP_SOUNDS || type == PEP_FONTS || type == PEP_MODELS;
}

// A null component is accepted and skipped, so callers can pass the result of a lookup or a
// creation straight in.
void Set(UIComp* comp, const char* property, const char* value)
{
    if (comp != nullptr)
    {
        comp->SetPropertyValueFromString(property, value);
    }
}

// A component of the row: the one of that name when it exists, else a new one from the template.
UIComp* RowComp(Screen* screen, const char* type, const char* templateName, const String& name, bool* made)
{
    // The lookup comes first because a component of this name may already be on the screen. A new
    // one is made with no parent, so the caller has to attach it with SetParent.
    UIComp* comp = screen->GetComp(name.CStr());
    *made = comp == nullptr;
    if (comp == nullptr)
    {
        comp = Editor_CreateComp(screen, type, templateName, name.CStr(), nullptr);
    }
    return comp;
}

// Reparenting keeps a component where it is on screen, so a position relative to the parent is set after it.
void SetParent(UIComp* comp, UIComp* parent)
{
    // Does nothing when either side is null, which leaves the component under the parent it has.
    if (comp != nullptr && parent != nullptr)
    {
        GetScreenManager().ChangeComponentParent(comp, parent);
    }
}
} // namespace

void ScreenParticleEffectEditor::BuildParameterPanel()
{
    // The spare component serves as the source when nothing is selected, so the rows can be built
    // before the first selection. Building reads names, kinds and limits from its table, not its
    // current values.
    ParticleEffectComponent* component = selected_component != nullptr ? selected_component : spare_component;
    if (component == nullptr || uiSet == nullptr)
    {
        return;
    }
    UIComp* aligner = GetComp("setting_aligner");
    // Making a component focuses it; the keys belong to the spawn point until the user picks a field.
    ScreenManager& manager = GetScreenManager();
    UIComp* focused = manager.pointers[0].focusedComp;
    UIComp* editorSelected = manager.editorSelected;
    BuildParameterRows(component, aligner);
    manager.pointers[0].focusedComp = focused;
    manager.editorSelected = editorSelected;
}

// Builds each row as a chain: PARM_ holds the label (TEXTBOX_ or BOOLEAN_), the label holds
// VALUE_, and VALUE_ holds the button. The parameter's name follows each prefix, and the other
// methods find the controls again by these names, so a prefix changed here must be changed in them
// as well.
void ScreenParticleEffectEditor::BuildParameterRows(ParticleEffectComponent* component, UIComp* aligner)
{
    for (ParticleEffectParameter* p : component->parameters)
    {
        const String rowName = String::Format("PARM_%s", p->name);
        // A row that exists is left alone, so a second call adds just the rows that are missing.
        if (GetComp(rowName.CStr()) != nullptr)
        {
            continue;
        }
        UIComp* row = Editor_CreateComp(this, "MARKER", nullptr, rowName.CStr(), aligner);
        if (row == nullptr)
        {
            continue;
        }
        Set(row, "marker.area_width", "150");
        Set(row, "marker.area_height", "24");
        row->align = 4;
        bool made = false;
        UIComp* label = nullptr;
        // A required parameter cannot be switched off, so its label is plain text. A boolean gets
        // a checkbox even when required, because the tick is its value.
        if (p->is_required && p->type != PEP_BOOLEAN)
        {
            label = RowComp(this, "TEXTBOX", "EditorTextbox", String::Format("TEXTBOX_%s", p->name), &made);
            if (label != nullptr)
            {
                label->active = true;
                label->localize = false;
                ScreenManager::SetCompText(label, "%s", p->name);
                SetParent(label, row);
                label->align = 4;
                label->scale = 1.0f;
            }
        }
        else
        {
            label = RowComp(this, "CHECKBOX", "EditorCheckbox", String::Format("BOOLEAN_%s", p->name), &made);
            if (label != nullptr)
            {
                label->localize = false;
                SetParent(label, row);
                label->align = 4;
                // The "false" case is reached by required booleans alone, since other required
                // parameters took the text label above.
                Set(label, "checkbox.toggle_value_on_click", p->is_required ? "false" : "true");
                ScreenManager::SetCompText(label, "%s", p->name);
            }
        }
        // If the label could not be made, the value control hangs directly on the row.
        UIComp* valueParent = label != nullptr ? label : row;
        const String valueName = String::Format("VALUE_%s", p->name);
        // A boolean needs no further control. An existing VALUE_ control is also left as it is;
        // filling a drop-down list again would add its lines a second time.
        if (p->type == PEP_BOOLEAN || GetComp(valueName.CStr()) != nullptr)
        {
            continue;
        }
        UIComp* value = nullptr;
        if (p->type == PEP_ENUM)
        {
            value = RowComp(this, "DROPDOWNLIST", "EditorDropDownList", valueName, &made);
            if (value != nullptr)
            {
                value->localize = false;
                SetParent(value, valueParent);
                value->position.x = 1.25f;
                value->align = 4;
                value->scale = 0.75f;
                // Both casts rest on checks made just before: the kind is PEP_ENUM, and the
                // component was requested as a DROPDOWNLIST.
                ParticleEffectParameterEnum* e = static_cast<ParticleEffectParameterEnum*>(p);
                UICompDropDownList* list = static_cast<UICompDropDownList*>(value);
                for (int i = 0; i < e->number_of_values; ++i)
                {
                    String valueText = e->GetValueName(i);
                    // The value's name serves as both id and text. RefreshParameterPanel can
                    // therefore select a line by the parameter's own text, and ApplyParameterPanel
                    // can parse the id back.
                    list->AddLine(valueText.CStr(), valueText.CStr());
                }
            }
            continue;
        }
        value = RowComp(this, "EDITBOX", "EditorEditboxWide", valueName, &made);
        if (value == nullptr)
        {
            continue;
        }
        SetParent(value, valueParent);
        value->position.x = 1.25f;
        value->align = 4;
        value->scale = 0.75f;
        value->localize = false;
        Set(value, "editbox.max_chars", "256");
        // Numbers, text and other simple kinds end here with a bare edit box; curves and file
        // lists go on to get a button.
        const bool curve = p->type == PEP_FLOAT_CURVE;
        if (!curve && !IsListKind(p->type))
        {
            continue;
        }
        // The parameter's name is carried in the button's name; PickCurve reads it back by
        // skipping the prefix.
        const String buttonName = String::Format(curve ? "PickCURVE_%s" : "AddVALUE_%s", p->name);
        UIComp* button = RowComp(this, "BUTTON", "EditorSmallSquareButton", buttonName, &made);
        if (button == nullptr)
        {
            continue;
        }
        Set(button, "button.text_scale_idle", "2.0");
        Set(button, "button.text_scale_over", "2.0");
        button->localize = false;
        ScreenManager::SetCompText(button, "%s", curve ? "^" : "+");
        SetParent(button, value);
        button->position.x = 1.05f;
        button->align = 4;
        button->scale = 0.75f;
        if (curve)
        {
            // The caret sits at the top of its glyph cell: lowered, it stands in the middle of the round button
            // instead of above its edge.
            Set(button, "button.text_offset", "0,9");
            // The button remembers whether the curve is capped, for PickCurve to pass on. A
            // max_value of 1 gives "LIMIT"; a max_value of kLargestFloat gives "NO".
            const float limit = static_cast<ParticleEffectParameterFloatCurve*>(p)->max_value;
            button->user_string.Assign(limit < kLargestFloat ? "LIMIT" : "NO");
        }
    }
}

// Copies the selected component into the controls, the opposite direction to ApplyParameterPanel.
// It also sets selected_component, which applying, tooltips and file picking then work on.
void ScreenParticleEffectEditor::RefreshParameterPanel()
{
    UICompListbox* components = uiSet != nullptr ? GetComp<UICompListbox>("EffectComponents") : nullptr;
    ParticleComponentList* list = GetLevelList();
    // The empty list has to be ruled out before the selected index is used on it below.
    if (edited_effect == nullptr || list == nullptr || list->Count() == 0 || components == nullptr)
    {
        return;
    }
    selected_component = (*list)[GetSelectedIndex()];
    String filter = ScreenManager::GetCompText(GetComp("FilterParameters"));
    const ParticleEffectParameter* classParameter = selected_component->particleClass;
    const int particleClass = static_cast<const ParticleEffectParameterEnum*>(classParameter)->value;
    int applying = 0;
    int shownRows = 0;
    for (int i = 0; i < selected_component->parameters.Count(); ++i)
    {
        ParticleEffectParameter* p = selected_component->parameters[i];
        // A particle_class of 0 fits every class. Otherwise it must equal the component's class: a
        // parameter with class 2 is hidden while the component's class is 1.
        const bool applies = p->particle_class == 0 || p->particle_class == particleClass;
        const bool shown = applies && Editor_MatchesFilter(p->name, filter.CStr());
        applying += applies ? 1 : 0;
        shownRows += shown ? 1 : 0;
        ScreenManager::SetCompVisible(GetComp(String::Format("PARM_%s", p->name).CStr()), shown);
        // An unset parameter is given something to show: "false" for a boolean, or the spare
        // component's text for the same parameter.
        if (!p->is_set)
        {
            if (p->type == PEP_BOOLEAN)
            {
                p->Parse("false");
            }
            else if (spare_component != nullptr && i < spare_component->parameters.Count())
            {
                // The two tables are matched by index, so the spare component must list its
                // parameters in the same order as the selected one.
                String text = spare_component->parameters[i]->ToString();
                if (!text.IsEmpty())
                {
                    p->Parse(text.CStr());
                }
            }
            // Written after Parse so that filling in a default does not switch an optional
            // parameter on; a required one ends up set.
            p->is_set = p->is_required;
        }
        UIComp* check = GetComp(String::Format("BOOLEAN_%s", p->name).CStr());
        String text = p->ToString();
        if (p->type == PEP_BOOLEAN)
        {
            // The tick needs both conditions, so an optional boolean that is not set shows
            // unticked whatever text it holds.
            ScreenManager::SetChecked(check, p->is_set && text.Equals("true"));
            continue;
        }
        ScreenManager::SetChecked(check, p->is_set);
        UIComp* value = GetComp(String::Format("VALUE_%s", p->name).CStr());
        if (value == nullptr)
        {
            continue;
        }
        if (p->type == PEP_ENUM && value->type == UICOMP_DROPDOWNLIST)
        {
            static_cast<UICompDropDownList*>(value)->SelectLineById(text.CStr());
        }
        else
        {
            ScreenManager::SetCompText(value, "%s", text.CStr());
        }
    }
    // The stack spreads its rows over its whole height: the rows a filter leaves keep the spacing of the full
    // list from the top, instead of standing far apart below the panel's view.
    if (auto* aligner = dynamic_cast<UICompAligner*>(GetComp("setting_aligner")))
    {
        // The full height is stored once, on the first refresh and before the aligner is shrunk.
        // Reading it later could take a filtered height for the full one.
        if (parameter_area_height <= 0.0f)
        {
            parameter_area_height = aligner->areaHeight;
        }
        // With a full height of 600, 20 applying rows and 5 shown, the height becomes 600 * 5 / 20
        // = 150. No shown rows count as one, giving 30, so the height does not drop to zero. With
        // all applying rows shown it is 600 again.
        const float height = applying > 0 && shownRows < applying
                                 ? parameter_area_height * (float)(shownRows > 0 ? shownRows : 1) / (float)applying
                                 : parameter_area_height;
        if (height != aligner->areaHeight)
        {
            aligner->SetSize(aligner->areaWidth, height);
        }
    }
}

// Writes the controls back into the selected component. It goes by the PARM_ rows on the screen
// and does not ask whether they are visible, so rows hidden by the filter are applied too.
void ScreenParticleEffectEditor::ApplyParameterPanel()
{
    if (uiSet == nullptr || selected_component == nullptr)
    {
        return;
    }
    for (int i = 0; i < uiSet->GetNumComps(); ++i)
    {
        UIComp* row = uiSet->GetCompByIndex(i);
        if (row == nullptr || !Editor_StartsWith(row->name.CStr(), "PARM_"))
        {
            continue;
        }
        // The text behind the prefix is the parameter's name; it points into the row's own name,
        // so it is valid while that name is unchanged.
        const char* parameterName = row->name.CStr() + strlen("PARM_");
        ParticleEffectParameter* p = selected_component->GetParameterByName(parameterName);
        if (p == nullptr)
        {
            continue;
        }
        UIComp* check = GetComp(String::Format("BOOLEAN_%s", parameterName).CStr());
        // A required parameter with a text label has no BOOLEAN_ component, so this is false for
        // it. That does no harm to is_set, which is changed below for optional parameters alone.
        const bool on = check != nullptr && check->type == UICOMP_CHECKBOX && ScreenManager::IsChecked(check);
        if (p->type == PEP_BOOLEAN)
        {
            p->Parse(on ? "true" : "false");
        }
        if (!p->is_required)
        {
            p->is_set = on;
        }
        UIComp* value = GetComp(String::Format("VALUE_%s", parameterName).CStr());
        if (value != nullptr)
        {
            // The applied colour is given before the is_set test, so the value of an unticked row
            // gets it as well.
            value->color = kEditorAppliedTextColor;
        }
        if (!p->is_set)
        {
            continue;
        }
        if (p->type == PEP_BOOLEAN)
        {
            p->Parse("true");
        }
        else if (p->type == PEP_ENUM && value != nullptr && value->type == UICOMP_DROPDOWNLIST)
        {
            DropDownLine* line = static_cast<UICompDropDownList*>(value)->GetSelectedLine();
            // With no line selected the parameter keeps the value it had.
            if (line != nullptr)
            {
                p->Parse(line->id.CStr());
            }
        }
        else
        {
            p->Parse(ScreenManager::GetCompText(value).CStr());
        }
    }
}

// Compares the filter text with the last one seen, so the costly refresh runs when the text has
// changed and not on each call.
void ScreenParticleEffectEditor::CheckParameterFilter()
{
    String text = ScreenManager::GetCompText(uiSet != nullptr ? GetComp("FilterParameters") : nullptr);
    if (text.Equals(last_filter.CStr()))
    {
        return;
    }
    last_filter = text;
    RefreshParameterPanel();
}

// Turns a row component's name into its parameter: "VALUE_Size" and "PARM_Size" both look up
// "Size". A name without one of these prefixes is looked up unchanged, and the result may be null.
ParticleEffectParameter* ScreenParticleEffectEditor::GetRowParameter(const char* compName) const
{
    if (compName == nullptr || selected_component == nullptr)
    {
        return nullptr;
    }
    for (const char* prefix : {"BOOLEAN_", "VALUE_", "TEXTBOX_", "PARM_"})
    {
        if (Editor_StartsWith(compName, prefix))
        {
            compName += strlen(prefix);
        }
    }
    return selected_component->GetParameterByName(compName);
}

// Shows the description and format of the parameter under the cursor, and clears the text when the
// cursor is over anything else, so no old hint stays behind.
void ScreenParticleEffectEditor::UpdateTooltip()
{
    UIComp* tooltip = uiSet != nullptr ? GetComp("Tooltip") : nullptr;
    if (tooltip == nullptr)
    {
        return;
    }
    UIComp* under = GetScreenManager().GetCursorComp();
    ParticleEffectParameter* p = under != nullptr ? GetRowParameter(under->name.CStr()) : nullptr;
    if (p != nullptr)
    {
        ScreenManager::SetCompText(tooltip, "%s (%s)", p->description, p->format);
    }
    else
    {
        ScreenManager::SetCompText(tooltip, "%s", "");
    }
}

// Opens a file picker suited to the parameter's kind. The request's key joins "AddParm" and the
// parameter's name with a comma, so the name can be recovered from the key.
void ScreenParticleEffectEditor::AddFileToParameter(const char* parameterName)
{
    ParticleEffectParameter* p =
        selected_component != nullptr ? selected_component->GetParameterByName(parameterName) : nullptr;
    if (p == nullptr)
    {
        return;
    }
    const char* folder = nullptr;
    const char* pattern = nullptr;
    switch (p->type)
    {
    case PEP_BITMAPS:
        folder = "/";
        pattern = "*.png;*.jpg;*.bms";
        break;
    case PEP_SOUNDS:
        folder = "sfx";
        pattern = "*.wav";
        break;
    case PEP_FONTS:
        folder = "fonts";
        pattern = "*.qfn";
        break;
    case PEP_MODELS:
        folder = "models";
        pattern = "*.model";
        break;
    case PEP_PARTICLE_EFFECT:
        folder = "effects";
        pattern = "*.xml";
        break;
    // Kinds without files stop here, so folder and pattern are both set whenever the picker is
    // opened.
    default:
        return;
    }
    String key = String::Format("%s,%s", "AddParm", parameterName);
    ContentEditors_Requests().openFilePicker(key.CStr(), folder, pattern, true, false);
}

// The button's name must begin with "PickCURVE_", because the prefix is skipped by length without
// a test. The curve editor sends its result to this screen under the key built here, such as
// "Parm,Size".
void ScreenParticleEffectEditor::PickCurve(UIComp* button)
{
    const char* parameterName = button->name.CStr() + strlen("PickCURVE_");
    String key = String::Format("%s,%s", "Parm", parameterName);
    // The curve is taken from the edit box, not from the parameter, so text typed but not yet
    // applied is what the curve editor opens with.
    String curve = ScreenManager::GetCompText(GetComp(String::Format("VALUE_%s", parameterName).CStr()));
    const bool limit = button->type == UICOMP_BUTTON && button->user_string.Equals("LIMIT");
    Editors_OpenFloatCurveEditor(parameterName, this, key.CStr(), curve.CStr(), limit);
}
