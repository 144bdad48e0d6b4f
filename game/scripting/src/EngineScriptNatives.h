// The native functions of the engine script API, shared between its registration and its drawing half.
#pragma once

#include "squirrel.h"

namespace enginescript
{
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
