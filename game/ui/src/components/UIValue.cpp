/*
 * Converts component properties between their storage, the text used in UI files and Squirrel
 * values. A value object holds an untyped target pointer that its class casts to a fixed type, so
 * the class must match the field behind it. Plain types turn missing or unreadable text into a
 * default, while resource types look up or load an object by name and store its pointer. A failed
 * read from script returns false and leaves the target as it was. The text from ToString is also
 * what saving compares with the template, so it decides whether a property is written.
 */
#include "ui/UIValue.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "cv/Audio.h"
#include "cv/BitmapTable.h"
#include "cv/Font.h"
#include "cv/ShaderEffect.h"
#include "cv/ShaderEffectUI.h"
#include "cv/UnsetHook.h"
#include "cv/XMLReader.h"
#include "squirrel.h"
#include "ui/UIComp.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

namespace
{
// Decimal integer as atoi reads it, clamped to the int range instead of overflowing.
int ParseInteger(const char* text)
{
    if (text == nullptr)
    {
        return 0;
    }
    // Reading stops at the first character that is not a digit: "12px" gives 12 and "abc" gives 0.
    // strtoll limits itself to the long long range, and the tests below narrow that to int.
    long long value = strtoll(text, nullptr, 10);
    if (value > INT_MAX)
    {
        return INT_MAX;
    }
    if (value < INT_MIN)
    {
        return INT_MIN;
    }
    return (int)value;
}

// A decimal number: blanks, sign, digits, point, exponent; no "inf", "nan" or hexadecimal forms.
double ParseDecimal(const char* text)
{
    if (text == nullptr)
    {
        return 0;
    }
    // The accepted characters are copied out one by one and strtod sees just the copy. "0x10" is
    // cut to "0" and yields 0, and "inf" has no digit and yields 0.
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
    {
        ++p;
    }
    char buffer[128];
    int n = 0;
    auto put = [&](char c)
    {
        // One place is held back for the closing zero; characters that no longer fit are dropped.
        if (n < (int)sizeof(buffer) - 1)
        {
            buffer[n++] = c;
        }
    };
    if (*p == '+' || *p == '-')
    {
        put(*p++);
    }
    bool digits = false;
    while (*p >= '0' && *p <= '9')
    {
        put(*p++);
        digits = true;
    }
    if (*p == '.')
    {
        put(*p++);
        while (*p >= '0' && *p <= '9')
        {
            put(*p++);
            digits = true;
        }
    }
    // A lone sign or point is not a number. "5." and ".5" are, because one digit on either side is
    // enough.
    if (!digits)
    {
        return 0;
    }
    if (*p == 'e' || *p == 'E')
    {
        // Looks ahead before copying, so the 'e' is taken only if an exponent with a digit
        // follows: "1e3" is 1000, but "1em" is 1.
        const char* e = p + 1;
        if (*e == '+' || *e == '-')
        {
            ++e;
        }
        if (*e >= '0' && *e <= '9')
        {
            put(*p++);
            if (*p == '+' || *p == '-')
            {
                put(*p++);
            }
            while (*p >= '0' && *p <= '9')
            {
                put(*p++);
            }
        }
    }
    buffer[n] = 0;
    return strtod(buffer, nullptr);
}

// The index of the word in a comma-separated list, or -1; the count of words through count.
int FindWord(const char* names, const char* word, int wordLength, int* count)
{
    int index = 0;
    int found = -1;
    // A null list is treated as an empty one, and that still holds one empty word, so the count is
    // at least 1.
    const char* p = names != nullptr ? names : "";
    while (true)
    {
        const char* end = strchr(p, ',');
        int length = end != nullptr ? (int)(end - p) : (int)strlen(p);
        // The lengths must agree before the characters are compared, so "red" does not match
        // "redder". The first match is kept, and the loop goes on because the count needs the
        // whole list.
        if (found < 0 && word != nullptr && length == wordLength && strncmp(p, word, (size_t)length) == 0)
        {
            found = index;
        }
        ++index;
        if (end == nullptr)
        {
            break;
        }
        p = end + 1;
    }
    if (count != nullptr)
    {
        *count = index;
    }
    return found;
}

// The word at the index of a comma-separated list; false outside it.
bool WordAt(const char* names, int index, String* out)
{
    if (names == nullptr || index < 0)
    {
        return false;
    }
    const char* p = names;
    for (int i = 0; i < index; ++i)
    {
        p = strchr(p, ',');
        if (p == nullptr)
        {
            return false;
        }
        ++p;
    }
    const char* end = strchr(p, ',');
    // With "a,b,c" and index 1 this yields "b". The output is written only on success, so callers
    // may rely on its former content after a false.
    out->Assign(p, end != nullptr ? (int)(end - p) : (int)strlen(p));
    return true;
}

// The ok flag is needed because the returned string alone cannot tell a failed read from an empty
// script string.
String ScriptString(HSQUIRRELVM vm, int index, bool* ok)
{
    const SQChar* text = nullptr;
    *ok = vm != nullptr && SQ_SUCCEEDED(sq_getstring(vm, index, &text));
    return String(*ok ? text : nullptr);
}
} // namespace

// Copies one comma-separated field and returns false if it is missing or does not fit; a field
// that is too long is refused, not cut. From "3,,5", field 1 is present and empty, field 2 is "5"
// and field 3 is missing.
bool UIValue_GetField(const char* text, int index, char* out, int outSize)
{
    if (text == nullptr || out == nullptr || outSize <= 0)
    {
        return false;
    }
    const char* p = text;
    for (int i = 0; i < index; ++i)
    {
        const char* comma = strchr(p, ',');
        if (comma == nullptr)
        {
            // After a comma at the very end every further field is present and empty.
            size_t textLength = strlen(text);
            // This matters to callers with a default for missing fields. As a color, "1" gives
            // 1,1,1,1 because three fields are missing, while "1," gives 1,0,0,0 because they are
            // present and empty.
            if (textLength > 0 && text[textLength - 1] == ',')
            {
                out[0] = 0;
                return true;
            }
            return false;
        }
        p = comma + 1;
    }
    const char* end = strchr(p, ',');
    size_t length = end != nullptr ? (size_t)(end - p) : strlen(p);
    if (length >= 512 || length >= (size_t)outSize)
    {
        return false;
    }
    memcpy(out, p, length);
    out[length] = 0;
    return true;
}

// ---------------------------------------------------------------------------------------------------------

bool UIValue::ReadFromScript(HSQUIRRELVM, int)
{
    // Value types that do not override this cannot be set from script, and the caller learns it
    // from the result.
    return false;
}

bool UIValue::PushToScript(HSQUIRRELVM)
{
    return false;
}

// Exactly "1" and "true" count as true. Other text, such as "True" or null, is false.
void UIValueBoolean::SetFromString(const char* text)
{
    *(bool*)target = text != nullptr && (strcmp(text, "1") == 0 || strcmp(text, "true") == 0);
}

String UIValueBoolean::ToString() const
{
    return String(*(bool*)target ? "true" : "false");
}

bool UIValueBoolean::ReadFromScript(HSQUIRRELVM vm, int index)
{
    SQBool value = 0;
    if (vm == nullptr || SQ_FAILED(sq_getbool(vm, index, &value)))
    {
        return false;
    }
    *(bool*)target = value != 0;
    return true;
}

bool UIValueBoolean::PushToScript(HSQUIRRELVM vm)
{
    sq_pushbool(vm, *(bool*)target ? 1 : 0);
    return true;
}

void UIValueInteger::SetFromString(const char* text)
{
    *(int*)target = ParseInteger(text);
}

String UIValueInteger::ToString() const
{
    return String::Format("%d", *(int*)target);
}

bool UIValueInteger::ReadFromScript(HSQUIRRELVM vm, int index)
{
    SQInteger value = 0;
    // Squirrel converts numbers here, so a script float of 2.7 is stored as 2.
    if (vm == nullptr || SQ_FAILED(sq_getinteger(vm, index, &value)))
    {
        return false;
    }
    *(int*)target = (int)value;
    return true;
}

bool UIValueInteger::PushToScript(HSQUIRRELVM vm)
{
    sq_pushinteger(vm, *(int*)target);
    return true;
}

void UIValueInteger2::SetFromString(const char* text)
{
    int* values = (int*)target;
    char field[512];
    for (int i = 0; i < 2; ++i)
    {
        // A missing second number becomes 0, so "5" sets 5 and 0.
        values[i] = UIValue_GetField(text, i, field, sizeof(field)) ? ParseInteger(field) : 0;
    }
}

String UIValueInteger2::ToString() const
{
    const int* values = (const int*)target;
    return String::Format("%d,%d", values[0], values[1]);
}

void UIValueFloat::SetFromString(const char* text)
{
    *(float*)target = (float)ParseDecimal(text);
}

String UIValueFloat::ToString() const
{
    // %g keeps six significant digits, so 1234567 is written as 1.23457e+06 and reads back as
    // 1234570. Values that differ beyond those digits give the same text and count as equal when
    // saving.
    return String::Format("%g", (double)*(float*)target);
}

bool UIValueFloat::ReadFromScript(HSQUIRRELVM vm, int index)
{
    SQFloat value = 0;
    if (vm == nullptr || SQ_FAILED(sq_getfloat(vm, index, &value)))
    {
        return false;
    }
    *(float*)target = (float)value;
    return true;
}

bool UIValueFloat::PushToScript(HSQUIRRELVM vm)
{
    sq_pushfloat(vm, *(float*)target);
    return true;
}

void UIValueFloat2::SetFromString(const char* text)
{
    float* values = (float*)target;
    char field[512];
    for (int i = 0; i < 2; ++i)
    {
        values[i] = UIValue_GetField(text, i, field, sizeof(field)) ? (float)ParseDecimal(field) : 0.0f;
    }
}

String UIValueFloat2::ToString() const
{
    const float* values = (const float*)target;
    return String::Format("%g,%g", (double)values[0], (double)values[1]);
}

// The number is narrowed to float before it is stored, so a double property holds the same value
// as a float property read from the same text.
void UIValueDouble::SetFromString(const char* text)
{
    *(double*)target = (double)(float)ParseDecimal(text);
}

String UIValueDouble::ToString() const
{
    return String::Format("%g", *(double*)target);
}

bool UIValueDouble::ReadFromScript(HSQUIRRELVM vm, int index)
{
    SQFloat value = 0;
    if (vm == nullptr || SQ_FAILED(sq_getfloat(vm, index, &value)))
    {
        return false;
    }
    *(double*)target = (double)value;
    return true;
}

bool UIValueDouble::PushToScript(HSQUIRRELVM vm)
{
    // This is a cast of the value behind target, not a multiplication. Script receives it in the
    // precision of SQFloat.
    sq_pushfloat(vm, (SQFloat) * (double*)target);
    return true;
}

void UIValueColor::SetFromString(const char* text)
{
    float values[4];
    char field[512];
    for (int i = 0; i < 4; ++i)
    {
        // Missing parts default to 1, so "1,0,0" is an opaque red.
        values[i] = UIValue_GetField(text, i, field, sizeof(field)) ? (float)ParseDecimal(field) : 1.0f;
    }
    Color* color = (Color*)target;
    color->r = values[0];
    color->g = values[1];
    color->b = values[2];
    color->a = values[3];
}

String UIValueColor::ToString() const
{
    const Color* c = (const Color*)target;
    return String::Format("%g,%g,%g,%g", (double)c->r, (double)c->g, (double)c->b, (double)c->a);
}

// Expects four separate floats in consecutive stack slots starting at index, unlike PushToScript,
// which hands over one array.
bool UIValueColor::ReadFromScript(HSQUIRRELVM vm, int index)
{
    if (vm == nullptr)
    {
        return false;
    }
    SQFloat values[4];
    for (int i = 0; i < 4; ++i)
    {
        // The type is tested as well because sq_getfloat also accepts integers; an integer 1 is
        // refused here. The values go to a local array first, so a bad fourth one leaves the color
        // unchanged.
        if (sq_gettype(vm, index + i) != OT_FLOAT || SQ_FAILED(sq_getfloat(vm, index + i, &values[i])))
        {
            return false;
        }
    }
    Color* color = (Color*)target;
    color->r = (float)values[0];
    color->g = (float)values[1];
    color->b = (float)values[2];
    color->a = (float)values[3];
    return true;
}

bool UIValueColor::PushToScript(HSQUIRRELVM vm)
{
    const Color* c = (const Color*)target;
    sq_newarray(vm, 0);
    const float values[4] = {c->r, c->g, c->b, c->a};
    for (float v : values)
    {
        sq_pushfloat(vm, v);
        // The new number is on top and the array just below it at -2. Appending takes the number
        // off, so the array is on top again for the next round and at the end.
        sq_arrayappend(vm, -2);
    }
    return true;
}

void UIValueString::SetFromString(const char* text)
{
    String* s = (String*)target;
    if (text == nullptr)
    {
        s->Clear();
        return;
    }
    // UnescapeText returns a buffer that belongs to the caller, hence the free below. ToString
    // returns the plain characters, and AppendAttributeText puts the escapes back when the set is
    // saved.
    char* unescaped = UnescapeText(text);
    s->Assign(unescaped != nullptr ? unescaped : "");
    free(unescaped);
}

String UIValueString::ToString() const
{
    return *(const String*)target;
}

// Text from script is stored as it is, without the unescaping that SetFromString does, so a
// backslash sequence in it stays as two characters.
bool UIValueString::ReadFromScript(HSQUIRRELVM vm, int index)
{
    const SQChar* text = nullptr;
    if (vm == nullptr || SQ_FAILED(sq_getstring(vm, index, &text)))
    {
        return false;
    }
    ((String*)target)->Assign(text);
    return true;
}

bool UIValueString::PushToScript(HSQUIRRELVM vm)
{
    const String* s = (const String*)target;
    sq_pushstring(vm, s->CStr(), -1);
    return true;
}

void UIValueEnumeration::SetFromString(const char* text)
{
    // The stored number is the position in names: with "red,green,blue", "blue" is 2. Null or
    // unknown text selects 0, the first word.
    int index = text != nullptr ? FindWord(names, text, (int)strlen(text), nullptr) : -1;
    *(int*)target = index < 0 ? 0 : index;
}

String UIValueEnumeration::ToString() const
{
    String word;
    // A number outside the list leaves the word empty, and WriteXMLAttributes then skips the
    // property.
    WordAt(names, *(int*)target, &word);
    return word;
}

void UIValueFlags::SetFromString(const char* text)
{
    int value = 0;
    // Empty text must be caught here and mean no flags. Split like the rest, it would yield one
    // empty word, which normally counts as unknown and sets bit 0.
    if (text != nullptr && text[0] != 0)
    {
        const char* p = text;
        while (true)
        {
            const char* end = strchr(p, ',');
            int length = end != nullptr ? (int)(end - p) : (int)strlen(p);
            // The position in names is the bit number: with names "a,b,c", the text "a,c" gives 1
            // | 4 = 5. An unknown word sets bit 0, so "b,x" gives 2 | 1 = 3.
            int index = FindWord(names, p, length, nullptr);
            // Bits beyond the int cannot be held; such words count as unknown.
            value |= (index >= 0 && index < 31) ? (1 << index) : 1;
            if (end == nullptr)
            {
                break;
            }
            p = end + 1;
        }
    }
    *(int*)target = value;
}

String UIValueFlags::ToString() const
{
    int value = *(int*)target;
    int count = 0;
    // Called without a word, FindWord just counts the names.
    FindWord(names, nullptr, 0, &count);
    String result;
    // The limit of 31 matches the one in SetFromString. With names "a,b,c", the value 5 comes out
    // as "a,c".
    for (int i = 0; i < count && i < 31; ++i)
    {
        String word;
        if ((value & (1 << i)) != 0 && WordAt(names, i, &word))
        {
            if (!result.IsEmpty())
            {
                result.Append(",");
            }
            result.Append(word.CStr());
        }
    }
    return result;
}

void UIValueUIComponent::SetFromString(const char* text)
{
    UIComp* found = nullptr;
    // The reference points to the owner's screen pointer, so the screen is read at the time of the
    // call and not when the value was created. Without a screen or the hook nothing is found and
    // the target becomes null.
    Screen* screen = ownerScreenRef != nullptr ? *ownerScreenRef : nullptr;
    const UIHooks& hooks = UI_GetHooks();
    if (screen != nullptr && CV_HookSet(hooks.getScreenUISet, "UIHooks.getScreenUISet"))
    {
        UISet* set = hooks.getScreenUISet(screen);
        found = set != nullptr ? set->GetComp(text) : nullptr;
    }
    // A parent chain that runs back into its component would never end.
    if (found != nullptr && owner != nullptr && target == &owner->parent &&
        (found == owner || owner->IsAncestorOf(found)))
    {
        UI_Report(1, "Component '%s' cannot take '%s' as its parent: the parents would form a loop.",
                  owner->name.CStr(), found->name.CStr());
        // The former parent stays in place here, whereas LoadFromDatabase clears a refused link.
        // The loop test applies to the parent property; other component links may point in a
        // circle.
        return;
    }
    *(UIComp**)target = found;
}

String UIValueUIComponent::ToString() const
{
    UIComp* comp = *(UIComp**)target;
    return comp != nullptr ? comp->name : String();
}

void* UIValueUIComponent::GetValuePointer() const
{
    return *(UIComp**)target;
}

// ---------------------------------------------------------------------------------------------------------

bool UIValueResource::ReadFromScript(HSQUIRRELVM vm, int index)
{
    bool ok = false;
    String text = ScriptString(vm, index, &ok);
    if (ok)
    {
        // Going through SetFromString gives a name from script the same loading and releasing as a
        // name from a UI file.
        SetFromString(text.CStr());
    }
    return ok;
}

bool UIValueResource::PushToScript(HSQUIRRELVM vm)
{
    String text = ToString();
    sq_pushstring(vm, text.CStr(), -1);
    return true;
}

void* UIValueResource::GetValuePointer() const
{
    // Reads the target as a plain pointer, so a resource type that keeps something other than one
    // pointer there would need its own override.
    return *(void**)target;
}

void UIValueBitmap::SetFromString(const char* text)
{
    cv_bitmap_t** slot = (cv_bitmap_t**)target;
    if (owner != nullptr)
    {
        // With an owner, the component replaces the bitmap itself and gets the slot to do so. The
        // release and load below serve values without an owner.
        owner->ChangeBitmap(slot, text);
        return;
    }
    if (*slot != nullptr)
    {
        CV_Graphics_ReleaseBitmap(*slot);
    }
    *slot = (text != nullptr && text[0] != 0) ? CV_Graphics_LoadBitmap(text, 4) : nullptr;
}

String UIValueBitmap::ToString() const
{
    cv_bitmap_t* bitmap = *(cv_bitmap_t**)target;
    return String(bitmap != nullptr ? bitmap->name : nullptr);
}

void UIValueFont::SetFromString(const char* text)
{
    *(cv_font_t**)target = (text != nullptr && text[0] != 0) ? CV_Graphics_GetFont(text) : nullptr;
}

String UIValueFont::ToString() const
{
    cv_font_t* font = *(cv_font_t**)target;
    return String(font != nullptr ? font->name : nullptr);
}

void UIValueSound::SetFromString(const char* text)
{
    cv_sound_t** slot = (cv_sound_t**)target;
    // The slot holds a reference of its own, which has to be given back before the pointer is
    // overwritten.
    if (*slot != nullptr)
    {
        CV_Audio_ReleaseSound(*slot);
    }
    *slot = (text != nullptr && text[0] != 0) ? CV_Audio_LoadSound(text) : nullptr;
}

String UIValueSound::ToString() const
{
    cv_sound_t* sound = *(cv_sound_t**)target;
    return String(sound != nullptr ? sound->name : nullptr);
}

void UIValueFX::SetFromString(const char* text)
{
    const UIHooks& hooks = UI_GetHooks();
    // Empty text or a missing hook leaves the current effect in place, unlike the other resource
    // types here, where empty text sets null.
    if (text == nullptr || text[0] == 0 || !CV_HookSet(hooks.acquireFX, "UIHooks.acquireFX"))
    {
        return;
    }
    *(ParticleEffect**)target = hooks.acquireFX(text);
}

String UIValueFX::ToString() const
{
    ParticleEffect* effect = *(ParticleEffect**)target;
    const UIHooks& hooks = UI_GetHooks();
    // If the hook is missing, the name cannot be found out and the text is empty, so the property
    // is skipped when saving.
    return String(effect != nullptr && CV_HookSet(hooks.getFXName, "UIHooks.getFXName")
                      ? hooks.getFXName(effect)
                      : nullptr);
}

void UIValueModel::SetFromString(const char* text)
{
    Model** slot = (Model**)target;
    const UIHooks& hooks = UI_GetHooks();
    bool empty = text == nullptr || text[0] == 0;
    bool entered = owner != nullptr && owner->IsOwnerSetEntered();
    // A component with cacheMode 0 takes the other path even before entry, because OnEnter acts on
    // modes 1 and 2 alone and would not acquire its model later.
    if (!entered && (owner == nullptr || owner->cacheMode != 0))
    {
        // Not shown yet: keep the record only; entering the screen acquires it.
        *slot = (!empty && CV_HookSet(hooks.findOrCreateModel, "UIHooks.findOrCreateModel"))
                    ? hooks.findOrCreateModel(text)
                    : nullptr;
        return;
    }
    // From here on the slot is taken to hold an acquired model, so the old one is released before
    // the new one is fetched. The path above stores a record without acquiring it and therefore
    // releases nothing.
    if (*slot != nullptr && CV_HookSet(hooks.releaseModel, "UIHooks.releaseModel"))
    {
        hooks.releaseModel(*slot);
    }
    *slot = (!empty && CV_HookSet(hooks.getModel, "UIHooks.getModel")) ? hooks.getModel(text) : nullptr;
}

String UIValueModel::ToString() const
{
    Model* model = *(Model**)target;
    const UIHooks& hooks = UI_GetHooks();
    return String(model != nullptr && CV_HookSet(hooks.getModelName, "UIHooks.getModelName")
                      ? hooks.getModelName(model)
                      : nullptr);
}

void UIValueShaderEffect::SetFromString(const char* text)
{
    bool empty = text == nullptr || text[0] == 0;
    *(ShaderEffect**)target = empty ? nullptr : ShaderEffectManager::Get()->GetUIEffect(text);
}

String UIValueShaderEffect::ToString() const
{
    ShaderEffect* effect = *(ShaderEffect**)target;
    // The effect's name is what SetFromString looks up, so the text leads back to the same entry
    // when it is loaded again.
    return effect != nullptr ? effect->name : String();
}
