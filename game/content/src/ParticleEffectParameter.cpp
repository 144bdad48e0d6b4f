// Text forms of the particle effect parameters.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ParticleEffectLog.h"
#include "content/ParticleEffect.h"
#include "cv/UnsetHook.h"

namespace
{
// Converts particle effect parameters between text and typed values, with Parse reading the syntax
// that ToString writes. Commas separate the components of a value, semicolons the ends of a range,
// the keys of a curve or the entries of a list. The field helpers do the splitting, and the Parse
// methods build on their rule that a missing number reads as 0. Lists also resolve each entry to a
// handle through g_loaders while parsing, so the loaders have to be installed before lists are
// parsed.
ParticleResourceLoaders g_loaders = {};

int CountChar(const char* text, char c)
{
    int n = 0;
    for (const char* p = text; *p; ++p)
    {
        n += *p == c ? 1 : 0;
    }
    return n;
}

// Field i of text split at separator, copied into out; fields of 512 or more characters read as missing.
bool Field(const char* text, char separator, int index, char (&out)[512])
{
    // Emptied first, so a failed call leaves an empty string. The callers that ignore the result
    // depend on this.
    out[0] = 0;
    const char* start = text;
    for (int i = 0; i < index; ++i)
    {
        const char* next = strchr(start, separator);
        if (next == nullptr)
        {
            return false;
        }
        start = next + 1;
    }
    const char* end = strchr(start, separator);
    size_t length = end ? (size_t)(end - start) : strlen(start);
    // Equality fails too, because the terminator needs the last byte: 511 characters is the
    // longest field that fits.
    if (length >= sizeof(out))
    {
        return false;
    }
    memcpy(out, start, length);
    out[length] = 0;
    return true;
}

// Empty text counts as one field, and a trailing separator adds an empty last one: "a;b;" has 3.
int FieldCount(const char* text, char separator)
{
    return CountChar(text, separator) + 1;
}

// atof gives 0 for text that is not a number, so malformed, missing and overlong fields all read
// as 0.
float FieldFloat(const char* text, char separator, int index)
{
    char buffer[512];
    return Field(text, separator, index, buffer) ? (float)atof(buffer) : 0.0f;
}

int FieldInt(const char* text, char separator, int index)
{
    char buffer[512];
    return Field(text, separator, index, buffer) ? atoi(buffer) : 0;
}

// Missing components become 0 and surplus ones are ignored: "1,2" gives 1, 2, 0. Callers that need
// exactly three have to count the commas first.
void ReadVector(const char* text, float* v)
{
    for (int i = 0; i < 3; ++i)
    {
        v[i] = FieldFloat(text, ',', i);
    }
}
} // namespace

namespace
{
// Returns null so that the call can take the place of a loader's result in a conditional
// expression.
void* UnsetLoader(const char* member)
{
    String name = String::Format("ParticleResourceLoaders.%s", member);
    CV_Core_ReportUnsetHook(name.CStr());
    return nullptr;
}
} // namespace

void ParticleEffect_SetResourceLoaders(const ParticleResourceLoaders* loaders)
{
    // Null resets every loader to null instead of keeping the earlier table.
    g_loaders = loaders ? *loaders : ParticleResourceLoaders{};
}

const ParticleResourceLoaders& ParticleEffect_GetResourceLoaders()
{
    return g_loaders;
}

const char* ParticleTranslate(const char* text)
{
    return CV_HookSet(g_loaders.translate, "ParticleResourceLoaders.translate") ? g_loaders.translate(text)
                                                                                : text;
}

// A required parameter counts as set from construction on; an optional one becomes set through
// Parse.
ParticleEffectParameter::ParticleEffectParameter(const char* name_, const char* description_,
                                                 const char* format_, int particleClass, int type_,
                                                 bool required)
    : name(name_), description(description_), format(format_), particle_class(particleClass), type(type_),
      is_set(required), is_required(required)
{
}

// Returns false in every case, so a Parse method can report and fail in one statement. Null text
// is replaced because passing null to %s is undefined.
bool ParticleEffectParameter::Fail(const char* text) const
{
    ParticleReport(1, "Expecting %s parameter for '%s' instead of '%s'", format, name,
                   text ? text : "<null>");
    return false;
}

// Accepts three exact spellings as true. Everything else, including null and "True", stores false,
// and parsing still succeeds.
bool ParticleEffectParameterBoolean::Parse(const char* text)
{
    value =
        text != nullptr && (strcmp(text, "1") == 0 || strcmp(text, "true") == 0 || strcmp(text, "TRUE") == 0);
    is_set = true;
    return true;
}

String ParticleEffectParameterBoolean::ToString() const
{
    return String(value ? "true" : "false");
}

bool ParticleEffectParameterVector3::Parse(const char* text)
{
    // The check comes before any assignment, so a rejected text leaves the old vector in place.
    // Only the commas are counted: "1,,3" passes and reads as 1, 0, 3.
    if (text == nullptr || CountChar(text, ',') != 2)
    {
        return Fail(text);
    }
    float v[3];
    ReadVector(text, v);
    x = v[0];
    y = v[1];
    z = v[2];
    is_set = true;
    return true;
}

String ParticleEffectParameterVector3::ToString() const
{
    return String::Format("%g,%g,%g", x, y, z);
}

// One semicolon gives two corners; a single vector gives a range whose ends are equal. With a
// semicolon the commas in each half are not counted, so "1,2;3,4,5" has the minimum 1, 2, 0.
bool ParticleEffectParameterVector3Range::Parse(const char* text)
{
    if (text == nullptr || text[0] == 0)
    {
        return Fail(text);
    }
    int semicolons = CountChar(text, ';');
    if (semicolons == 1)
    {
        char a[512];
        char b[512];
        Field(text, ';', 0, a);
        Field(text, ';', 1, b);
        ReadVector(a, minimum);
        ReadVector(b, maximum);
    }
    else if (semicolons == 0 && CountChar(text, ',') == 2)
    {
        ReadVector(text, minimum);
        memcpy(maximum, minimum, sizeof(maximum));
    }
    else
    {
        return Fail(text);
    }
    is_set = true;
    return true;
}

String ParticleEffectParameterVector3Range::ToString() const
{
    // Equal corners are written in the short form, which Parse expands to the same two corners
    // again.
    if (minimum[0] == maximum[0] && minimum[1] == maximum[1] && minimum[2] == maximum[2])
    {
        return String::Format("%g,%g,%g", minimum[0], minimum[1], minimum[2]);
    }
    return String::Format("%g,%g,%g;%g,%g,%g", minimum[0], minimum[1], minimum[2], maximum[0], maximum[1],
                          maximum[2]);
}

// Succeeds for every input: null gives 0 for both ends, and "4" gives 4 for both. Fields after the
// second are ignored, so "3;7;9" reads as 3 to 7.
bool ParticleEffectParameterIntegerRange::Parse(const char* text)
{
    is_set = true;
    if (text == nullptr)
    {
        minimum = maximum = 0;
    }
    else if (strchr(text, ';') == nullptr)
    {
        minimum = maximum = atoi(text);
    }
    else
    {
        minimum = FieldInt(text, ';', 0);
        maximum = FieldInt(text, ';', 1);
    }
    return true;
}

String ParticleEffectParameterIntegerRange::ToString() const
{
    return minimum == maximum ? String::Format("%d", minimum) : String::Format("%d;%d", minimum, maximum);
}

// Unlike the integer range, this rejects null, empty text and more than one semicolon, and then
// keeps the old ends. The ends are stored in the order written, without sorting.
bool ParticleEffectParameterFloatRange::Parse(const char* text)
{
    if (text == nullptr || text[0] == 0)
    {
        return Fail(text);
    }
    int semicolons = CountChar(text, ';');
    if (semicolons == 0)
    {
        minimum = maximum = (float)atof(text);
    }
    else if (semicolons == 1)
    {
        minimum = FieldFloat(text, ';', 0);
        maximum = FieldFloat(text, ';', 1);
    }
    else
    {
        return Fail(text);
    }
    is_set = true;
    return true;
}

String ParticleEffectParameterFloatRange::ToString() const
{
    // Ends closer than a millionth are written as one number, so reading the text back makes them
    // equal.
    if (fabs((double)minimum - (double)maximum) < 1e-6)
    {
        return String::Format("%g", minimum);
    }
    return String::Format("%g;%g", minimum, maximum);
}

// The value is an index into the comma-separated names, and their number is counted here: "a,b,c"
// allows 0 to 2. The initial index is stored unchecked; GetValueName returns an empty string for
// one out of range.
ParticleEffectParameterEnum::ParticleEffectParameterEnum(const char* name_, const char* description_,
                                                         const char* format_, int particleClass,
                                                         bool required, const char* valueNames, int initial)
    : ParticleEffectParameter(name_, description_, format_, particleClass, PEP_ENUM, required),
      value_names(valueNames), number_of_values(FieldCount(valueNames, ',')), value(initial)
{
}

bool ParticleEffectParameterEnum::Parse(const char* text)
{
    if (text != nullptr)
    {
        for (int i = 0; i < number_of_values; ++i)
        {
            char buffer[512];
            Field(value_names, ',', i, buffer);
            // The whole name has to match, case included. Without a match the earlier value stays
            // and the text is reported.
            if (strcmp(buffer, text) == 0)
            {
                value = i;
                is_set = true;
                return true;
            }
        }
    }
    return Fail(text);
}

String ParticleEffectParameterEnum::GetValueName(int index) const
{
    char buffer[512];
    if (index < 0 || index >= number_of_values || !Field(value_names, ',', index, buffer))
    {
        return String();
    }
    return String(buffer);
}

String ParticleEffectParameterEnum::ToString() const
{
    return GetValueName(value);
}

bool ParticleEffectParameterFloatCurve::Parse(const char* text)
{
    if (text == nullptr || text[0] == 0)
    {
        // Fails without a report and keeps the existing keys, since they are cleared only further
        // down.
        return false;
    }
    is_set = true;
    curve.Clear();
    int n = FieldCount(text, ';');
    for (int i = 0; i < n; ++i)
    {
        char key[512];
        Field(text, ';', i, key);
        // Each key is "time,value", and a missing value reads as 0: "0,1;2" gives the keys (0, 1)
        // and (2, 0).
        curve.AddKey(FieldFloat(key, ',', 0), FieldFloat(key, ',', 1));
    }
    return true;
}

String ParticleEffectParameterFloatCurve::ToString() const
{
    String out;
    for (int i = 0; i < curve.keys.count; ++i)
    {
        out.AppendFormat(i ? ";%g,%g" : "%g,%g", curve.keys[i].time, curve.keys[i].value);
    }
    return out;
}

bool ParticleEffectParameterVector3Curve::Parse(const char* text)
{
    if (text == nullptr || text[0] == 0)
    {
        return false;
    }
    is_set = true;
    // Drops the old keys, so parsing replaces the curve instead of extending it.
    keys.count = 0;
    int n = FieldCount(text, ';');
    for (int i = 0; i < n; ++i)
    {
        char key[512];
        Field(text, ';', i, key);
        // The order within a key is time, x, y, z, the same order ToString writes.
        keys.Add(Vector3CurveKey{FieldFloat(key, ',', 0), FieldFloat(key, ',', 1), FieldFloat(key, ',', 2),
                                 FieldFloat(key, ',', 3)});
    }
    return true;
}

String ParticleEffectParameterVector3Curve::ToString() const
{
    String out;
    for (int i = 0; i < keys.count; ++i)
    {
        out.AppendFormat(i ? ";%g,%g,%g,%g" : "%g,%g,%g,%g", keys[i].time, keys[i].x, keys[i].y, keys[i].z);
    }
    return out;
}

bool ParticleEffectParameterList::Parse(const char* text)
{
    // Cleared before the empty check, so empty or null text leaves an empty list and still
    // succeeds, with is_set as it was.
    entries.count = 0;
    if (text == nullptr || text[0] == 0)
    {
        return true;
    }
    is_set = true;
    int n = FieldCount(text, ';');
    for (int i = 0; i < n; ++i)
    {
        char field[512];
        Field(text, ';', i, field);
        void* handle = nullptr;
        // The list's type selects the loader. A type without a case keeps a null handle, and its
        // entries carry just their text.
        switch (type)
        {
        case PEP_BITMAPS:
            handle = CV_HookSet(g_loaders.loadBitmap, "ParticleResourceLoaders.loadBitmap")
                         ? g_loaders.loadBitmap(field)
                         : UnsetLoader("loadBitmap");
            break;
        case PEP_SOUNDS:
            handle = CV_HookSet(g_loaders.loadSound, "ParticleResourceLoaders.loadSound")
                         ? g_loaders.loadSound(field)
                         : UnsetLoader("loadSound");
            break;
        case PEP_FONTS:
            handle = CV_HookSet(g_loaders.loadFont, "ParticleResourceLoaders.loadFont")
                         ? g_loaders.loadFont(field)
                         : UnsetLoader("loadFont");
            break;
        case PEP_MODELS:
            if (field[0] == 0)
            {
                // Leaves this entry out and goes on with the next field, so "a;;b" yields two
                // models. The other list types pass an empty name on and keep the entry.
                continue;
            }
            handle = CV_HookSet(g_loaders.loadModel, "ParticleResourceLoaders.loadModel")
                         ? g_loaders.loadModel(field)
                         : UnsetLoader("loadModel");
            break;
        default:
            break;
        }
        // Stored even when the handle is null, so ToString still writes the name and a random pick
        // can return null.
        entries.Add(Entry{String(field), handle});
    }
    return true;
}

String ParticleEffectParameterList::ToString() const
{
    String out;
    for (int i = 0; i < entries.count; ++i)
    {
        if (i)
        {
            out.Append(";");
        }
        out.Append(entries[i].name.CStr());
    }
    return out;
}

bool ParticleEffectParameterParticleEffect::Parse(const char* text)
{
    is_set = true;
    // The name is resolved during parsing. Null or empty text clears the reference, yet the
    // parameter still counts as set.
    effect = (text && text[0]) ? ParticleEffectManager::GetInstance()->GetEffect(text) : nullptr;
    return true;
}

String ParticleEffectParameterParticleEffect::ToString() const
{
    return effect ? effect->GetName() : String();
}
