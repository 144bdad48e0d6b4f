/* Declares one float, then includes loop1.h, closing the cycle unguarded. */
float two;
#include "loop1.h"
