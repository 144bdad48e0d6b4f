// Two overlapping actors that are not friends push each other apart with a fixed impulse.
#pragma once

class SOActor;

// True when the two were pushed apart. Both brains are asked first (OnCollision with one contact record);
// either may refuse by clearing the record's respond flag.
bool PushActorsApart(SOActor* a, SOActor* b);
