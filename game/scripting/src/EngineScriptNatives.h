// The native functions of the engine script API, shared between its registration and its drawing half.
#pragma once

#include "ScriptArgs.h"
#include "scripting/SquirrelManager.h"
#include "squirrel.h"

namespace enginescript
{
// The Load and Release natives of the manager's bitmap, font and sound tables: a name in, a handle out;
// a handle in, nothing out.
template <int (SquirrelManager::*Load)(const char*)> SQInteger LoadByName(HSQUIRRELVM vm)
{
    const SQChar* name = nullptr;
    if (!scriptargs::String(vm, -1, &name))
    {
        return 0;
    }
    sq_pushinteger(vm, (SquirrelManager::FromVM(vm)->*Load)(name));
    return 1;
}

template <void (SquirrelManager::*Release)(int)> SQInteger ReleaseByHandle(HSQUIRRELVM vm)
{
    int handle = 0;
    if (scriptargs::Int(vm, -1, &handle))
    {
        (SquirrelManager::FromVM(vm)->*Release)(handle);
    }
    return 0;
}

SQInteger CV_GetBitmap(HSQUIRRELVM vm);
SQInteger CV_LoadBitmap(HSQUIRRELVM vm);
SQInteger CV_ReleaseBitmap(HSQUIRRELVM vm);
SQInteger CV_GetBitmapName(HSQUIRRELVM vm);
SQInteger CV_GetBitmapWidth(HSQUIRRELVM vm);
SQInteger CV_GetBitmapHeight(HSQUIRRELVM vm);
SQInteger CV_DrawBitmap(HSQUIRRELVM vm);
SQInteger CV_DrawBitmapRS(HSQUIRRELVM vm);
SQInteger CV_DrawBitmapStretched(HSQUIRRELVM vm);
SQInteger CV_DrawRect(HSQUIRRELVM vm);
SQInteger CV_SetBlend(HSQUIRRELVM vm);
SQInteger CV_SetColor(HSQUIRRELVM vm);
SQInteger CV_SetAlpha(HSQUIRRELVM vm);
SQInteger CV_SetDepthDefault(HSQUIRRELVM vm);
SQInteger CV_LoadFont(HSQUIRRELVM vm);
SQInteger CV_ReleaseFont(HSQUIRRELVM vm);
SQInteger CV_SetTextTransform(HSQUIRRELVM vm);
SQInteger CV_SetTextAlign(HSQUIRRELVM vm);
SQInteger CV_GetTextWidth(HSQUIRRELVM vm);
SQInteger CV_GetTextHeight(HSQUIRRELVM vm);
SQInteger CV_GetTextWidthAndHeight(HSQUIRRELVM vm);
SQInteger CV_DrawText(HSQUIRRELVM vm);
SQInteger CV_DrawLine(HSQUIRRELVM vm);
} // namespace enginescript
