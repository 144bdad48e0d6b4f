// A fixed pool of flat screen-space particles that emits, simulates and draws the FX of the script-defined
// library (content/ParticleFX.h). Coordinates are 2D with y pointing down the screen; rotations in radians.
#pragma once

#include <cstdint>

#include "content/ParticleFX.h"

struct FXTrailPoint
{
    float x, y;
    float nx, ny;
    float distance; // to the previous point
};

// The points a trail particle leaves behind, growing and halving like a plain array.
struct FXTrail
{
    FXTrailPoint* points = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    cv_bitmap_t* bitmap = nullptr;
    const ParticleFXGraph* alphaGraph = nullptr;
    const ParticleFXGraph* thicknessGraph = nullptr;
};

class ParticleFXEmitter;
typedef void (*FXParticleDrawFunction)(const ParticleFXEmitter* emitter, FXParticle* particle);

struct FXParticle
{
    FXParticle* next;
    FXParticle* previous;
    float position[2];
    float velocity[2];
    float age; // seconds; negative before birth
    float lifetime;
    bool simulateBeforeBirth;
    const ParticleFXGraph* scaleGraph;
    const ParticleFXGraph* alphaGraph;
    const ParticleFXColorGraph* colorGraph; // null without colour keys
    FXTrail* trail;
    int32_t trailLengthLimit; // points; 0 for no limit
    ParticleFXDeathFunction deathFunction;
    ParticleFX* dieFX;
    FXParticleDrawFunction draw;
    ParticleFXMotionFunction motionFunction;
    float color[3];
    float alpha;
    float scale;
    float damping;
    float thickness;
    float startRotation;
    float endRotation;
    float mass;
    float acceleration[2];
    float motionAmplitude;
    float motionFrequency;
    cv_bitmap_t* bitmap;
    cv_font_t* font;
    bool emitsByTime;
    ParticleFX* emittedFX;
    float emitInterval;
    float emitCountdown;
    bool inheritAlpha;
    bool inheritScale;
    bool inheritColor;
    int32_t stackPosition;
    int32_t blendMode;
    char* text;
    bool orientationFromTravelDirection;
    float random;
};

enum
{
    FX_STACK_END = 0,
    FX_STACK_PREV = 1,
    FX_STACK_NEXT = 2,
};

class ParticleFXEmitter
{
  public:
    static constexpr int kDefaultPoolSize = 1536;
    // Larger requests are cut to this (reported): pool sizes come from definition files.
    static constexpr int kMaxPoolSize = 65536;

    ParticleFXEmitter();
    explicit ParticleFXEmitter(int count);
    ~ParticleFXEmitter();
    ParticleFXEmitter(const ParticleFXEmitter&) = delete;
    ParticleFXEmitter& operator=(const ParticleFXEmitter&) = delete;

    // A new pool of that many particles (every live particle is dropped).
    void Init(int count);
    // Every particle back to the free list.
    void Reset();
    // Frees the pool.
    void Clear();
    // One burst of every record of the chain at the position; the first particle made (the shared scratch
    // particle when the pool is full), or null without an FX.
    FXParticle* Emit(ParticleFX* fx, const float* position, bool playSounds, FXParticle* parent,
                     int stackPosition, const float* color, float angle, float ageOffset, float alpha,
                     float scale, float size);
    void Update(float dt);
    void Draw();

    int GetLiveCount() const { return liveCount; }
    int GetPoolSize() const { return poolSize; }
    // Live particles in draw order.
    FXParticle* FirstLive() const { return liveList.next != &liveList ? liveList.next : nullptr; }
    FXParticle* NextLive(const FXParticle* particle) const
    {
        return particle != nullptr && particle->next != &liveList ? particle->next : nullptr;
    }
    bool IsScratch(const FXParticle* particle) const;
    // The library that die FX are loaded from (the global one unless set).
    void SetSystem(ParticleFXSystem* fxSystem) { system = fxSystem; }

    float gravity[2] = {0, 9.81f};
    float position[2] = {0, 0};
    float scale = 1;
    float alpha = 1;
    float spawnScale = 1;
    float angle = 0;

  private:
    FXParticle* AllocateParticle(FXParticle* parent, int stackPosition);
    void FreeParticleData(FXParticle* particle);
    void Unlink(FXParticle* particle);

    int32_t liveCount = 0;
    int32_t poolSize = 0;
    FXParticle* particles = nullptr;
    // Sentinels of the two circular lists.
    FXParticle liveList = {};
    FXParticle freeList = {};
    ParticleFXSystem* system = nullptr;
};

// The alpha every FX draw multiplies in: the drawing emitter's alpha while it draws.
float ParticleFX_GetGlobalAlpha();
// The draw functions of the four particle kinds.
void ParticleFX_DrawBitmapParticle(const ParticleFXEmitter* emitter, FXParticle* particle);
void ParticleFX_DrawMirroredParticle(const ParticleFXEmitter* emitter, FXParticle* particle);
void ParticleFX_DrawTextParticle(const ParticleFXEmitter* emitter, FXParticle* particle);
void ParticleFX_DrawTrailParticle(const ParticleFXEmitter* emitter, FXParticle* particle);

// The motion functions by the names definition files give them.
struct ParticleFXMotionEntry
{
    const char* name;
    ParticleFXMotionFunction function;
};
const ParticleFXMotionEntry* ParticleFX_GetMotionFunctions(int* count);
