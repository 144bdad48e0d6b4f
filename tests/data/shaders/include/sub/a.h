/*
 * Includes b.h from the parent folder; in_a needs A_VALUE defined beforehand.
 */
#include "../b.h"
float in_a = A_VALUE;
#define A_VALUE 3
