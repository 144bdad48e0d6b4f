/* Declares one float, then includes loop2.h, which includes this header again. */
float one;
#include "loop2.h"
