// The stage's shared particle system: the effects of hits, deaths and animation events that belong to no
// emitter. Kept beside the stage like its pathfinder (main thread only), made on first use with pools of
// 4096 bitmap, 256 model and 64 text particles, advanced by the stage's update, drawn after the emitters and
// released when the stage is freed (Init frees first, so a new stage starts without old effects).
#pragma once

class ParticleSystem;
class Stage;

ParticleSystem* Stage_GetParticleSystem(Stage* stage);
// The system when one was made, else null (no allocation).
ParticleSystem* Stage_FindParticleSystem(Stage* stage);
void Stage_ReleaseParticleSystem(Stage* stage);

// Effects get their bitmaps, fonts, models, texts and sounds from the engine and play their sounds on the
// current stage; the framework's content hooks start the effect manager and set its detail level.
void World_InstallParticleServices();
