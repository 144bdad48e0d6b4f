float x;
#include "sub/a.h"
float after = A_VALUE;
