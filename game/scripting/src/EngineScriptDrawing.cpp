// The drawing half of the engine script API: bitmap and font handles, the renderer's current colour, alpha,
// depth, blend and text state, text measuring, and bitmaps, rectangles, lines and text drawn through the
// graphics sub-table. Every function reads its arguments from the back and returns silently on a bad one.
#include "EngineScriptNatives.h"
#include "ScriptArgs.h"
#include "ScriptSupport.h"
#include "cv/Bitmap.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "content/ParticleSystem.h"
#include "scripting/SquirrelManager.h"

namespace
{
// Turns script calls into calls on the renderer's function table, which is fetched anew for a call
// and may be absent, so the table and the entry needed are both tested before use. Arguments sit
// at negative stack positions, the last at -1, and are read before anything is pushed or drawn.
// Bitmaps and fonts to draw or measure with come as table handles or as names, while the bitmap
// getters take a handle only. The returned number tells Squirrel whether a result lies on top of
// the stack: 1 for a value, 0 for none, which the script sees as null.
cv_graphics_api_t* Graphics()
{
    cv_api_t* api = Scripting_GetEngineApi();
    return api != nullptr ? api->graphics : nullptr;
}

// A bitmap or font argument: an integer handle of the manager's table, or a name looked up without entering
// the table. False for any other value.
template <typename T>
bool ReadHandleOrName(HSQUIRRELVM vm, SQInteger index, T** resource, T* (SquirrelManager::*byHandle)(int),
                      T* (*cv_graphics_api_t::*byName)(const char*))
{
    int handle = 0;
    const SQChar* name = nullptr;
    *resource = nullptr;
    // The handle is tried first; once it reads as a number the name path is not tried, even when
    // the slot holds nothing.
    if (scriptargs::Int(vm, index, &handle))
    {
        *resource = (SquirrelManager::FromVM(vm)->*byHandle)(handle);
        // True says the argument was of a usable kind, not that a resource was found: *resource
        // can still be null here.
        return true;
    }
    if (scriptargs::String(vm, index, &name))
    {
        // byName points to a data member that itself holds a function pointer, so it selects
        // GetBitmap or GetFont from the table. The brackets around graphics->*byName are needed in
        // the call, because a call binds tighter than ->*.
        cv_graphics_api_t* graphics = Graphics();
        *resource = graphics != nullptr && graphics->*byName != nullptr ? (graphics->*byName)(name) : nullptr;
        return true;
    }
    return false;
}

// Pairs the manager's bitmap table with the renderer's bitmap lookup; both must yield the same
// resource type for the template to deduce T.
bool ReadBitmap(HSQUIRRELVM vm, SQInteger index, cv_bitmap_t** bitmap)
{
    return ReadHandleOrName(vm, index, bitmap, &SquirrelManager::GetLoadedBitmapByIndex,
                            &cv_graphics_api_t::GetBitmap);
}

bool ReadFont(HSQUIRRELVM vm, SQInteger index, cv_font_t** font)
{
    return ReadHandleOrName(vm, index, font, &SquirrelManager::GetLoadedFontByIndex,
                            &cv_graphics_api_t::GetFont);
}

// Measures the text literally and hands width and height to push; no font measures 0 by 0. Nothing is
// pushed when the arguments cannot be read.
template <typename Push> SQInteger PushTextSize(HSQUIRRELVM vm, Push push)
{
    cv_font_t* font = nullptr;
    const SQChar* text = nullptr;
    // Both arguments are read before push runs, since a pushed value would shift what -2 and -1
    // refer to.
    if (!ReadFont(vm, -2, &font) || !scriptargs::String(vm, -1, &text))
    {
        return 0;
    }
    // The zeros are the result when the renderer cannot measure, so the script still gets numbers
    // rather than null.
    float width = 0.0f;
    float height = 0.0f;
    cv_graphics_api_t* graphics = Graphics();
    if (graphics != nullptr && graphics->GetTextSize != nullptr)
    {
        // GetTextSize takes a printf-style format. Passing the script's text through "%s" keeps a
        // percent sign in it, as in "50%", from being taken as a conversion.
        graphics->GetTextSize(font, &width, &height, "%s", text);
    }
    // push has to leave exactly one value on the stack, because the 1 returned below promises one.
    push(width, height);
    return 1;
}

// Hands the bitmap of the handle (last argument) to push; nothing for a bad handle or an empty slot.
template <typename Push> SQInteger PushOfBitmapHandle(HSQUIRRELVM vm, Push push)
{
    int handle = 0;
    // A name is not accepted here, unlike in ReadBitmap. An unreadable handle and an empty slot
    // both end as null and give the script no value.
    cv_bitmap_t* bitmap = scriptargs::Int(vm, -1, &handle)
                              ? SquirrelManager::FromVM(vm)->GetLoadedBitmapByIndex(handle)
                              : nullptr;
    if (bitmap == nullptr)
    {
        return 0;
    }
    push(bitmap);
    return 1;
}
} // namespace

namespace enginescript
{
// Looks the name up in the renderer and enters the result in the manager's table, so the script
// holds a handle; a name given directly to a draw call makes no such entry. A null lookup result
// is also passed to AddLoadedBitmap, and the script gets whatever number that returns.
SQInteger CV_GetBitmap(HSQUIRRELVM vm)
{
    const SQChar* name = nullptr;
    if (!scriptargs::String(vm, -1, &name))
    {
        return 0;
    }
    cv_graphics_api_t* graphics = Graphics();
    cv_bitmap_t* bitmap =
        graphics != nullptr && graphics->GetBitmap != nullptr ? graphics->GetBitmap(name) : nullptr;
    sq_pushinteger(vm, SquirrelManager::FromVM(vm)->AddLoadedBitmap(bitmap));
    return 1;
}

// The manager's return value is pushed as it is, so a failed load shows in the script only through
// that number.
SQInteger CV_LoadBitmap(HSQUIRRELVM vm)
{
    return LoadByName<&SquirrelManager::LoadBitmap>(vm);
}

SQInteger CV_ReleaseBitmap(HSQUIRRELVM vm)
{
    return ReleaseByHandle<&SquirrelManager::ReleaseBitmapByIndex>(vm);
}

// A bitmap without a name gives an empty string, while a bad handle gives null, so a script can
// tell the two apart. The length -1 lets Squirrel measure the string itself.
SQInteger CV_GetBitmapName(HSQUIRRELVM vm)
{
    return PushOfBitmapHandle(vm, [vm](cv_bitmap_t* bitmap)
                              { sq_pushstring(vm, bitmap->name != nullptr ? bitmap->name : "", -1); });
}

SQInteger CV_GetBitmapWidth(HSQUIRRELVM vm)
{
    return PushOfBitmapHandle(vm, [vm](cv_bitmap_t* bitmap) { sq_pushinteger(vm, bitmap->width); });
}

SQInteger CV_GetBitmapHeight(HSQUIRRELVM vm)
{
    return PushOfBitmapHandle(vm, [vm](cv_bitmap_t* bitmap) { sq_pushinteger(vm, bitmap->height); });
}

SQInteger CV_DrawBitmap(HSQUIRRELVM vm)
{
    cv_bitmap_t* bitmap = nullptr;
    SQFloat x = 0.0f;
    SQFloat y = 0.0f;
    // Run fills its outputs from consecutive positions starting at the index given: the bitmap is
    // at -3, x at -2 and y at -1. Adding an argument means moving both start indices.
    if (!ReadBitmap(vm, -3, &bitmap) || !scriptargs::Run(vm, -2, &x, &y))
    {
        return 0;
    }
    cv_graphics_api_t* graphics = Graphics();
    if (graphics != nullptr && graphics->DrawBitmap != nullptr)
    {
        graphics->DrawBitmap(bitmap, &x, &y);
    }
    return 0;
}

SQInteger CV_DrawBitmapRS(HSQUIRRELVM vm)
{
    cv_bitmap_t* bitmap = nullptr;
    SQFloat x = 0.0f;
    SQFloat y = 0.0f;
    SQFloat angle = 0.0f;
    SQFloat scale = 0.0f;
    // The order is bitmap, x, y, angle, scale. The angle is passed on without conversion, so it is
    // in the renderer's own unit.
    if (!ReadBitmap(vm, -5, &bitmap) || !scriptargs::Run(vm, -4, &x, &y, &angle, &scale))
    {
        return 0;
    }
    cv_graphics_api_t* graphics = Graphics();
    if (graphics != nullptr && graphics->DrawBitmapRS != nullptr)
    {
        graphics->DrawBitmapRS(bitmap, &x, &y, &angle, &scale);
    }
    return 0;
}

// Builds the quad itself instead of passing a position and size, so depth and colour must be
// fetched from the renderer and written into the vertices.
SQInteger CV_DrawBitmapStretched(HSQUIRRELVM vm)
{
    cv_bitmap_t* bitmap = nullptr;
    SQFloat x = 0.0f;
    SQFloat y = 0.0f;
    SQFloat w = 0.0f;
    SQFloat h = 0.0f;
    SQFloat a = 0.0f;
    if (!ReadBitmap(vm, -6, &bitmap) || !scriptargs::Run(vm, -5, &x, &y, &w, &h, &a))
    {
        return 0;
    }
    cv_graphics_api_t* graphics = Graphics();
    if (graphics == nullptr || graphics->DrawBitmapQuad == nullptr)
    {
        return 0;
    }
    // Where the renderer offers no getter, the quad falls back to depth 0 and to white, which
    // leaves only the alpha argument to vary.
    float depth = graphics->GetDepth != nullptr ? graphics->GetDepth() : 0.0f;
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    // Needed only as the fourth output of GetColor; it does not reach the packed colour.
    float currentAlpha = 1.0f;
    if (graphics->GetColor != nullptr)
    {
        graphics->GetColor(&r, &g, &b, &currentAlpha);
    }
    // The alpha argument stands in for the current alpha.
    uint32_t color = Particle_PackColor(r, g, b, a);
    cv_quad_t quad = {};
    // Corners go row by row, not around the edge, with u and v running from 0 to 1 over the whole
    // bitmap. For x 10, y 20, w 100, h 50 they are (10, 20), (110, 20), (10, 70) and (110, 70).
    const float corners[4][4] = {
        {x, y, 0.0f, 0.0f}, {x + w, y, 1.0f, 0.0f}, {x, y + h, 0.0f, 1.0f}, {x + w, y + h, 1.0f, 1.0f}};
    for (int i = 0; i < 4; ++i)
    {
        quad.v[i].x = corners[i][0];
        quad.v[i].y = corners[i][1];
        quad.v[i].z = depth;
        quad.v[i].color = color;
        quad.v[i].u = corners[i][2];
        quad.v[i].v = corners[i][3];
    }
    graphics->DrawBitmapQuad(bitmap, &quad);
    return 0;
}

SQInteger CV_DrawRect(HSQUIRRELVM vm)
{
    SQFloat x = 0.0f;
    SQFloat y = 0.0f;
    SQFloat w = 0.0f;
    SQFloat h = 0.0f;
    // One unreadable number drops the whole rectangle; no partial values reach the renderer.
    if (!scriptargs::Run(vm, -4, &x, &y, &w, &h))
    {
        return 0;
    }
    cv_graphics_api_t* graphics = Graphics();
    if (graphics != nullptr && graphics->DrawRect != nullptr)
    {
        graphics->DrawRect(&x, &y, &w, &h);
    }
    return 0;
}

SQInteger CV_SetBlend(HSQUIRRELVM vm)
{
    int mode = 0;
    cv_graphics_api_t* graphics = Graphics();
    if (scriptargs::Int(vm, -1, &mode) && graphics != nullptr && graphics->SetBlendMode != nullptr)
    {
        // The number is passed by value and as it came; which modes exist is up to the renderer.
        graphics->SetBlendMode(mode);
    }
    return 0;
}

// Takes three components and no alpha, which has its own native, CV_SetAlpha.
SQInteger CV_SetColor(HSQUIRRELVM vm)
{
    SQFloat r = 0.0f;
    SQFloat g = 0.0f;
    SQFloat b = 0.0f;
    if (!scriptargs::Run(vm, -3, &r, &g, &b))
    {
        return 0;
    }
    cv_graphics_api_t* graphics = Graphics();
    if (graphics != nullptr && graphics->SetColor != nullptr)
    {
        graphics->SetColor(&r, &g, &b);
    }
    return 0;
}

SQInteger CV_SetAlpha(HSQUIRRELVM vm)
{
    SQFloat alpha = 0.0f;
    cv_graphics_api_t* graphics = Graphics();
    if (scriptargs::Float(vm, -1, &alpha) && graphics != nullptr && graphics->SetAlpha != nullptr)
    {
        graphics->SetAlpha(&alpha);
    }
    return 0;
}

// Sets the depth that CV_DrawBitmapStretched later asks for through GetDepth, so it has to be
// called before that draw.
SQInteger CV_SetDepthDefault(HSQUIRRELVM vm)
{
    SQFloat z = 0.0f;
    cv_graphics_api_t* graphics = Graphics();
    if (scriptargs::Float(vm, -1, &z) && graphics != nullptr && graphics->SetDepth != nullptr)
    {
        graphics->SetDepth(&z);
    }
    return 0;
}

SQInteger CV_LoadFont(HSQUIRRELVM vm)
{
    return LoadByName<&SquirrelManager::LoadFont>(vm);
}

SQInteger CV_ReleaseFont(HSQUIRRELVM vm)
{
    return ReleaseByHandle<&SquirrelManager::ReleaseFontByIndex>(vm);
}

SQInteger CV_SetTextTransform(HSQUIRRELVM vm)
{
    SQFloat xScale = 0.0f;
    SQFloat yScale = 0.0f;
    SQFloat angle = 0.0f;
    // Both scales and the angle are set together; a bad one leaves the earlier transform in place.
    if (!scriptargs::Run(vm, -3, &xScale, &yScale, &angle))
    {
        return 0;
    }
    cv_graphics_api_t* graphics = Graphics();
    if (graphics != nullptr && graphics->SetTextTransform != nullptr)
    {
        graphics->SetTextTransform(&xScale, &yScale, &angle);
    }
    return 0;
}

SQInteger CV_SetTextAlign(HSQUIRRELVM vm)
{
    int flags = 0;
    cv_graphics_api_t* graphics = Graphics();
    if (scriptargs::Int(vm, -1, &flags) && graphics != nullptr && graphics->SetTextAlign != nullptr)
    {
        // SetTextAlign wants the address of an int32_t, so the int is copied into a variable of
        // that exact type.
        int32_t value = flags;
        graphics->SetTextAlign(&value);
    }
    return 0;
}

// The height is measured too and dropped. A script that needs both saves a second measurement with
// CV_GetTextWidthAndHeight.
SQInteger CV_GetTextWidth(HSQUIRRELVM vm)
{
    return PushTextSize(vm, [vm](float width, float) { sq_pushfloat(vm, width); });
}

SQInteger CV_GetTextHeight(HSQUIRRELVM vm)
{
    return PushTextSize(vm, [vm](float, float height) { sq_pushfloat(vm, height); });
}

SQInteger CV_GetTextWidthAndHeight(HSQUIRRELVM vm)
{
    return PushTextSize(vm,
                        [vm](float width, float height)
                        {
                            // The array stays below each pushed float, hence -2, and the append
                            // pops the float again. One value is left at the end: a text 120 wide
                            // and 16 high gives [120.0, 16.0].
                            sq_newarray(vm, 0);
                            sq_pushfloat(vm, width);
                            sq_arrayappend(vm, -2);
                            sq_pushfloat(vm, height);
                            sq_arrayappend(vm, -2);
                        });
}

SQInteger CV_DrawText(HSQUIRRELVM vm)
{
    cv_font_t* font = nullptr;
    SQFloat x = 0.0f;
    SQFloat y = 0.0f;
    const SQChar* text = nullptr;
    if (!ReadFont(vm, -4, &font) || !scriptargs::Run(vm, -3, &x, &y, &text))
    {
        return 0;
    }
    cv_graphics_api_t* graphics = Graphics();
    if (graphics != nullptr && graphics->DrawText != nullptr)
    {
        // The text goes through "%s" for the same reason as in PushTextSize, so drawn and measured
        // text agree on percent signs.
        graphics->DrawText(font, &x, &y, "%s", text);
    }
    return 0;
}

SQInteger CV_DrawLine(HSQUIRRELVM vm)
{
    SQFloat x0 = 0.0f;
    SQFloat y0 = 0.0f;
    SQFloat x1 = 0.0f;
    SQFloat y1 = 0.0f;
    // The order is start x, start y, end x, end y, all as coordinates; the last two are not a
    // width and height.
    if (!scriptargs::Run(vm, -4, &x0, &y0, &x1, &y1))
    {
        return 0;
    }
    cv_graphics_api_t* graphics = Graphics();
    if (graphics != nullptr && graphics->DrawLine != nullptr)
    {
        graphics->DrawLine(&x0, &y0, &x1, &y1);
    }
    return 0;
}
} // namespace enginescript
