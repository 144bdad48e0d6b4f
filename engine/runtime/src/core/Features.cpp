// Feature words: whole words in the application, variant and command-line lists.
#include "cv/Core.h"

bool CVI_HasFeature(const char* word)
{
    (void)word;
    return false;
}

bool CV_Core_IsFeatureEnabled(const char* word) { return CVI_HasFeature(word); }
