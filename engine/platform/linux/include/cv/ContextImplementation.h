// The context base class lives with the renderer that talks to it; this name stays for the shell's code.
#pragma once

#include "../../../../graphics/include/cv/ContextImplementation.h"
