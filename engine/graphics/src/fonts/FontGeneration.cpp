// Font generation from a source description and a glyph strip image.
#include "cv/Font.h"

bool CVI_GenerateFontFromSource(cv_font_t*, float)
{
    return false;
}
