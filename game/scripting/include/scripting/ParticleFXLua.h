// The Lua side of the FX library: its definition files run in a state of the Lua manager, where the
// library's setter and adder are global functions; FX sounds play through the audio manager. UI emitters
// get the library's effects for "*.lua" names.
#pragma once

// Fills the FX library's script and sound hooks.
void Scripting_InstallParticleFX();

// UI emitters of every other effect: the effect manager's effects by name, run by particle systems drawn
// flat in the component's frame. Installed before the FX bridge below.
void Scripting_InstallUIParticles();

// UI emitters: effects named "*.lua" are acquired from the FX library and run by FX emitters; every other
// effect, and the pool for it, stays with the UI particle hooks installed before this call.
void Scripting_InstallUIParticleFX();

class UIParticlePool;
class ParticleFXEmitter;
// The FX emitter of a UI emitter's pool made by the bridge (null before its first FX, or for other pools).
ParticleFXEmitter* Scripting_GetUIPoolFXEmitter(UIParticlePool* pool);
