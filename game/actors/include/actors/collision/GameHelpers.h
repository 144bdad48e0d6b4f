// Small helpers shared by the brains, behaviours, controllers and path following.
#pragma once

// The angle in [-pi, pi), through 16-bit angle units (65536 per turn); half a turn becomes -pi.
float WrapAngle(float angle);
