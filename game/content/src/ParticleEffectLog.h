// Messages of the particle effect code: every report and developer print passes through here.
#pragma once

void ParticleReport(int severity, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ParticleDeveloperPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* ParticleTranslate(const char* text);
