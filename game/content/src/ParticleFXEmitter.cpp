// FX emitters: the particle pool with its live and free lists, emission of definition chains, simulation
// with sub-emission and trails, and the motion functions.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ParticleEffectLog.h"
#include "ParticleFXSupport.h"
#include "cv/Bitmap.h"
#include "content/ParticleFXEmitter.h"
#include "cv/ProgramConfig.h"

using namespace fxsupport;

namespace
{
// Runs particle effects from a pool of fixed size. Emit walks a chain of definition records, takes
// particles from the free list and fills them with random values from each record's ranges. Update
// ages and moves the live ones, lets them emit further effects, extends their trails and returns
// dead ones to the free list. Both lists are circular and run through the particles themselves, so
// a particle is in one list at a time. Graphs are pointed to inside the records, which therefore
// have to outlive the particles, whereas text and trails belong to the particle.
constexpr float kPi = 3.14159265358979323846f;
constexpr int kTrailStartPoints = 32;
// Sub-emissions of one particle in one step; a zero interval emits once a step.
constexpr int kMaxSubEmitsPerStep = 256;

// Handed out when a pool is full: in no list, never simulated or drawn.
FXParticle g_scratch = {};

// A sentinel linked to itself is an empty list. As the ring has no null ends, inserting and
// unlinking need no special case for the first or last particle.
void ChainEmpty(FXParticle* sentinel)
{
    sentinel->next = sentinel;
    sentinel->previous = sentinel;
}

// With the sentinel as node this appends at the tail. The old node->previous must be used before
// the last line overwrites it.
void InsertBefore(FXParticle* node, FXParticle* particle)
{
    particle->next = node;
    particle->previous = node->previous;
    node->previous->next = particle;
    node->previous = particle;
}

// With the sentinel as node this puts the particle at the head.
void InsertAfter(FXParticle* node, FXParticle* particle)
{
    InsertBefore(node->next, particle);
}

void FreeTrail(FXTrail* trail)
{
    if (trail != nullptr)
    {
        free(trail->points);
        delete trail;
    }
}

FXTrail* NewTrail()
{
    FXTrail* trail = new FXTrail();
    trail->points = (FXTrailPoint*)malloc(kTrailStartPoints * sizeof(FXTrailPoint));
    // If malloc fails, the trail starts with capacity 0, and the next append tries again with 32
    // points.
    trail->capacity = trail->points != nullptr ? kTrailStartPoints : 0;
    return trail;
}

void AppendTrailPoint(FXTrail* trail, float x, float y, float distance)
{
    if (trail->count >= trail->capacity)
    {
        int capacity = trail->capacity > 0 ? trail->capacity * 2 : kTrailStartPoints;
        FXTrailPoint* points = (FXTrailPoint*)realloc(trail->points, (size_t)capacity * sizeof(FXTrailPoint));
        // On failure the old buffer and count stay valid and only the new point is dropped.
        if (points == nullptr)
        {
            return;
        }
        trail->points = points;
        trail->capacity = capacity;
    }
    trail->points[trail->count++] = {x, y, 1, 0, distance};
}

void RemoveOldestTrailPoint(FXTrail* trail)
{
    if (trail->count <= 0)
    {
        return;
    }
    // Moves the points down by one so that index 0 stays the oldest, which drawing relies on.
    memmove(trail->points, trail->points + 1, (size_t)(trail->count - 1) * sizeof(FXTrailPoint));
    --trail->count;
    // Halves the buffer at a quarter full: 16 points in a capacity of 64 end up in 32. As growth
    // waits for a full buffer, a count that wavers around one size does not reallocate each time.
    // The test for more than 1 keeps the new capacity from becoming 0.
    if (trail->count <= trail->capacity / 4 && trail->capacity > 1)
    {
        int capacity = trail->capacity / 2;
        FXTrailPoint* points = (FXTrailPoint*)realloc(trail->points, (size_t)capacity * sizeof(FXTrailPoint));
        if (points != nullptr)
        {
            trail->points = points;
            trail->capacity = capacity;
        }
    }
}

int UniformIndex(int count)
{
    // Returns 0 for an empty list too, so callers check the count before they use the index.
    return count > 0 ? rand() % count : 0;
}

int UniformInteger(int minimum, int maximum)
{
    if (maximum <= minimum)
    {
        return minimum;
    }
    // Both ends are included: 3 to 5 gives a span of 3. The 64-bit type keeps a wide range from
    // overflowing.
    int64_t span = (int64_t)maximum - minimum + 1;
    return (int)(minimum + (int64_t)rand() % span);
}

void PlayRandomSound(const ParticleFX* record, float delay)
{
    // Needs at least one sound in the record; Emit checks this before both of its calls.
    void* sound = record->sounds[UniformIndex(record->sounds.Count())];
    float volume = Uniform(record->soundVolume[0], record->soundVolume[1]);
    float frequency = Uniform(record->soundFrequency[0], record->soundFrequency[1]);
    PlaySound(sound, delay, volume, 0, frequency);
}

// The coordinates of the k-th pixel whose alpha is not 0, row by row.
bool FindOpaquePixel(const cv_bitmap_t* bitmap, int k, float* x, float* y)
{
    int w = 0, h = 0;
    const uint8_t* pixels = ParticleFX_BitmapPixels(bitmap, &w, &h);
    if (pixels == nullptr)
    {
        return false;
    }
    for (int64_t i = 0; i < (int64_t)w * h; ++i)
    {
        // k counts down only on pixels with alpha, because the second test is skipped for the
        // others. With k = 2, two such pixels are passed over and the third is returned; if there
        // are too few, the result is false.
        if (pixels[i * 4 + 3] != 0 && k-- == 0)
        {
            *x = (float)(i % w);
            *y = (float)(i / w);
            return true;
        }
    }
    return false;
}

// Turns the velocity by a quarter turn and gives it length 1: (3, 4) becomes (-0.8, 0.6). A
// particle at rest gets (0, 0), so the wave motions do not displace it.
void Normal(float vx, float vy, float* nx, float* ny)
{
    float length = sqrtf(vx * vx + vy * vy);
    if (length > 0)
    {
        *nx = -vy / length;
        *ny = vx / length;
    }
    else
    {
        *nx = *ny = 0;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Pool.

ParticleFXEmitter::ParticleFXEmitter() : ParticleFXEmitter(kDefaultPoolSize) {}

ParticleFXEmitter::ParticleFXEmitter(int count)
{
    ChainEmpty(&liveList);
    ChainEmpty(&freeList);
    // Init starts with Clear, which reads poolSize and particles, so both need their initial
    // values before this body runs.
    Init(count);
}

ParticleFXEmitter::~ParticleFXEmitter()
{
    Clear();
}

// Emit can return the shared scratch particle when the pool is full; this lets a caller tell it
// from a real one.
bool ParticleFXEmitter::IsScratch(const FXParticle* particle) const
{
    return particle == &g_scratch;
}

void ParticleFXEmitter::FreeParticleData(FXParticle* particle)
{
    FreeTrail(particle->trail);
    // Nulling the pointers makes a second call harmless. That matters because Update frees a
    // particle's data at death, and Reset and Clear go over the whole pool again, dead particles
    // included.
    particle->trail = nullptr;
    free(particle->text);
    particle->text = nullptr;
}

void ParticleFXEmitter::Init(int count)
{
    gravity[0] = 0;
    gravity[1] = 9.81f;
    // Frees the old pool before its pointer and size are replaced.
    Clear();
    if (count > kMaxPoolSize)
    {
        ParticleReport(1, "FX emitter pool of %d particles cut to %d.", count, kMaxPoolSize);
        count = kMaxPoolSize;
    }
    count = count > 0 ? count : 0;
    // The memory must be zeroed: Reset below frees the trail and text of each particle before it
    // clears them, so these have to be null here.
    particles = count > 0 ? (FXParticle*)calloc((size_t)count, sizeof(FXParticle)) : nullptr;
    // If the allocation fails the size is 0, and each request then gets the scratch particle.
    poolSize = particles != nullptr ? count : 0;
    Reset();
}

void ParticleFXEmitter::Reset()
{
    for (int i = 0; i < poolSize; ++i)
    {
        // Has to come before the memset, which wipes the only pointers to trails and texts.
        FreeParticleData(&particles[i]);
    }
    if (poolSize > 0)
    {
        memset((void*)particles, 0, (size_t)poolSize * sizeof(FXParticle));
    }
    ChainEmpty(&liveList);
    ChainEmpty(&freeList);
    for (int i = 0; i < poolSize; ++i)
    {
        // Appends in array order, so a fresh pool is handed out from index 0 upward.
        InsertBefore(&freeList, &particles[i]);
    }
    liveCount = 0;
}

void ParticleFXEmitter::Clear()
{
    for (int i = 0; i < poolSize; ++i)
    {
        FreeParticleData(&particles[i]);
    }
    free(particles);
    particles = nullptr;
    // A size of 0 keeps a later Reset or Clear from touching the freed array.
    poolSize = 0;
    liveCount = 0;
    ChainEmpty(&liveList);
    ChainEmpty(&freeList);
}

void ParticleFXEmitter::Unlink(FXParticle* particle)
{
    particle->previous->next = particle->next;
    particle->next->previous = particle->previous;
    // The links are gone afterwards, so a loop over the list has to fetch next before it calls
    // this.
    particle->next = particle->previous = nullptr;
}

FXParticle* ParticleFXEmitter::AllocateParticle(FXParticle* parent, int stackPosition)
{
    // The pool never grows while particles are live, so pointers to them stay valid when Emit is
    // called from inside Update.
    if (freeList.next == &freeList)
    {
        if (CV_Core_IsDeveloperModeEnabled())
        {
            ParticleReport(1, "Out of free particles in pool %x. Maximum is %d.", (unsigned)(uintptr_t)this,
                           poolSize);
        }
        return &g_scratch;
    }
    FXParticle* particle = freeList.next;
    Unlink(particle);
    // Nothing of the particle's last life stays (its trail and text were freed when it died).
    memset((void*)particle, 0, sizeof(FXParticle));
    ++liveCount;
    if (parent == nullptr || parent == &g_scratch || stackPosition == FX_STACK_END)
    {
        InsertBefore(&liveList, particle);
    }
    else if (stackPosition == FX_STACK_NEXT)
    {
        // Each new particle goes directly behind the parent, so emitting A and then B gives
        // parent, B, A. The branch below gives A, B, parent.
        InsertAfter(parent, particle);
    }
    else
    {
        InsertBefore(parent, particle);
    }
    return particle;
}

// ---------------------------------------------------------------------------------------------------------
// Emission.

FXParticle* ParticleFXEmitter::Emit(ParticleFX* fx, const float* at, bool playSounds, FXParticle* parent,
                                    int stackPosition, const float* color, float angle, float ageOffset,
                                    float emitAlpha, float emitScale, float size)
{
    // The result is the first particle taken, the scratch particle if the pool was already full,
    // or null if there is no effect or no record asked for a particle.
    if (fx == nullptr)
    {
        return nullptr;
    }
    ParticleFXSystem* library = system != nullptr ? system : &GetParticleFXSystem();
    const float origin[2] = {at != nullptr ? at[0] : 0.0f, at != nullptr ? at[1] : 0.0f};
    emitAlpha = emitAlpha < 0 ? 0 : (emitAlpha > 1 ? 1 : emitAlpha);
    // The size scales lengths, speeds, mass, accelerations and, from 2 particles up, the count.
    const float f = size;
    const float ca = cosf(angle), sa = sinf(angle);
    FXParticle* first = nullptr;
    for (ParticleFX* record = fx; record != nullptr; record = record->next)
    {
        const bool hasSounds = record->sounds.Count() > 0;
        if (hasSounds && !record->soundAtParticleBirth && playSounds)
        {
            // Played once for the record, even if no particle can be taken from the pool.
            PlayRandomSound(record, ageOffset);
        }
        // A record with a single particle keeps it at small sizes; 10 particles at size 1.5 become
        // 15.
        int n = record->particleCount < 2 ? record->particleCount : ToInt((double)record->particleCount * f);
        for (int i = 0; i < n; ++i)
        {
            FXParticle* p = AllocateParticle(parent, stackPosition);
            first = first != nullptr ? first : p;
            // No field of the scratch particle is written. Later records of the chain are still
            // visited, so their sounds play.
            if (p == &g_scratch)
            {
                // The pool is full: the rest of this record would be dropped one by one.
                break;
            }
            // Kind.
            if (record->text != nullptr && record->font != nullptr)
            {
                // The particle gets its own copy, which FreeParticleData releases with free. Text
                // takes precedence over a trail, and a trail over a plain bitmap.
                p->text = CopyText(record->text);
                p->font = record->font;
                p->draw = ParticleFX_DrawTextParticle;
            }
            else if (record->trailBitmap != nullptr)
            {
                p->trail = NewTrail();
                p->trail->bitmap = record->trailBitmap;
                p->trail->alphaGraph = &record->trailAlphaGraph;
                p->trail->thicknessGraph = &record->trailThicknessGraph;
                // A limit of 0 or less leaves the trail unbounded, as Update tests for a positive
                // value.
                p->trailLengthLimit = UniformInteger(record->trailLength[0], record->trailLength[1]);
                if (record->bitmaps.Count() > 0)
                {
                    p->bitmap = record->bitmaps[UniformIndex(record->bitmaps.Count())];
                }
                p->draw = ParticleFX_DrawTrailParticle;
            }
            else
            {
                p->draw =
                    record->drawMirrored ? ParticleFX_DrawMirroredParticle : ParticleFX_DrawBitmapParticle;
                if (record->bitmaps.Count() > 0)
                {
                    p->bitmap = record->bitmaps[UniformIndex(record->bitmaps.Count())];
                }
            }
            p->simulateBeforeBirth = record->simulateBeforeBirth;
            // Colour.
            if (parent != nullptr && parent->inheritColor && color != nullptr)
            {
                // Update has already multiplied the parent's colour graph into this colour.
                memcpy(p->color, color, sizeof(p->color));
            }
            else
            {
                for (int c = 0; c < 3; ++c)
                {
                    p->color[c] = Uniform(record->colorMin[c], record->colorMax[c]);
                }
            }
            p->alpha = emitAlpha * Uniform(record->alpha[0], record->alpha[1]);
            p->scale =
                Uniform(record->scale[0], record->scale[1]) * emitScale * (record->scaleWithFX ? f : 1.0f);
            p->damping = Uniform(record->dampening[0], record->dampening[1]);
            if (!record->dieFXName.IsEmpty())
            {
                // Looked up at birth and kept as a pointer, which Update tests when the particle
                // dies.
                p->dieFX = library->AcquireFX(record->dieFXName.CStr());
            }
            p->deathFunction = record->deathFunction;
            p->motionFunction = record->motionFunction;
            p->motionAmplitude = record->motionAmplitude;
            p->motionFrequency = Uniform(record->motionFrequency[0], record->motionFrequency[1]);
            // Position.
            float x = origin[0] + (record->positionOffset[0] * ca - record->positionOffset[1] * sa) * f;
            // The offset turns with the emission angle: (10, 0) at a quarter turn and size 1 lands
            // at (0, 10).
            float y = origin[1] + (record->positionOffset[0] * sa + record->positionOffset[1] * ca) * f;
            float px = 0, py = 0;
            // If the stored pixel count exceeds the pixels found in the bitmap, the search can
            // fail, and the position then stays as it is.
            if (record->areaBitmap != nullptr && record->areaBitmapPixelCount > 0 &&
                FindOpaquePixel(record->areaBitmap, UniformIndex(record->areaBitmapPixelCount), &px, &py))
            {
                x += px;
                y += py;
            }
            if (record->areaEdgeBitmap != nullptr && record->edgePointCount > 0 &&
                record->edgePoints != nullptr)
            {
                int e = UniformIndex(record->edgePointCount);
                // Edge points are stored as x, y pairs, so point e starts at index 2 * e.
                float ex = record->edgePoints[e * 2], ey = record->edgePoints[e * 2 + 1];
                float ce = cosf(record->edgeAngle), se = sinf(record->edgeAngle);
                x += (ex * ce - ey * se) * f;
                y += (ex * se + ey * ce) * f;
            }
            if (record->emittedFX != nullptr)
            {
                p->emittedFX = record->emittedFX;
                p->inheritAlpha = record->inheritAlpha;
                p->inheritScale = record->inheritScale;
                p->inheritColor = record->inheritColor;
                p->emitInterval = record->emitInterval;
                // Starting at 0 makes the first step that takes time or covers distance emit at
                // once.
                p->emitCountdown = 0;
                p->emitsByTime = record->emitterTypeIsTime;
                p->stackPosition = record->stackPosition;
            }
            // areaBox holds full widths: 20 at size 1 places the particle within 10 on either
            // side.
            x += 0.5f * f * Uniform(-record->areaBox[0], record->areaBox[0]);
            y += 0.5f * f * Uniform(-record->areaBox[1], record->areaBox[1]);
            float a = record->moveAngle + angle + record->areaAngle +
                      0.5f * Uniform(-record->areaAngleSpread, record->areaAngleSpread);
            // Places the particle on a ring around the point reached so far, with the radius drawn
            // between the two limits.
            float radius = f * Uniform(record->areaRadius[0], record->areaRadius[1]);
            x += radius * cosf(a);
            y += radius * sinf(a);
            p->startRotation = record->rotationAngle + angle +
                               0.5f * Uniform(-record->rotationAngleSpread, record->rotationAngleSpread);
            p->endRotation = p->startRotation + Uniform(record->rotationChange[0], record->rotationChange[1]);
            // Direction.
            float spread = record->moveAngleSpread;
            float d;
            // The value -1 selects a purely random direction within the spread; other values
            // spread the particles evenly and add jitter.
            if (record->moveAngleVariation == -1.0f)
            {
                d = record->moveAngle + angle + Uniform(-spread / 2, spread / 2);
            }
            else
            {
                // Each particle takes the middle of its own slice. With a base direction of 0, a
                // spread of 2 and 4 particles, the directions are -0.75, -0.25, 0.25 and 0.75
                // before the jitter.
                float c = (float)record->particleCount;
                float slot = c == 1 ? record->moveAngle + angle + spread / 2
                                    : (record->moveAngle + angle) - spread / 2 + spread * (float)i / c +
                                          (spread / 2) / c;
                d = slot + record->moveAngleVariation * Uniform(-kPi, kPi);
            }
            float move = f * Uniform(record->initialMove[0], record->initialMove[1]);
            x += move * cosf(d);
            y += move * sinf(d);
            float speed = f * Uniform(record->speed[0], record->speed[1]);
            p->velocity[0] = speed * cosf(d);
            p->velocity[1] = speed * sinf(d);
            // Turns the velocity to point away from the origin and keeps its length: offset (3, 4)
            // at speed 10 gives (6, 8). This needs the final position, so it follows all the moves
            // above. A particle exactly at the origin gets no velocity.
            if (record->moveDirectionFromOffset)
            {
                float length = sqrtf(p->velocity[0] * p->velocity[0] + p->velocity[1] * p->velocity[1]);
                float ox = x - origin[0], oy = y - origin[1];
                float offset = sqrtf(ox * ox + oy * oy);
                p->velocity[0] = offset > 0 ? ox / offset * length : 0.0f;
                p->velocity[1] = offset > 0 ? oy / offset * length : 0.0f;
            }
            p->position[0] = x;
            p->position[1] = y;
            p->orientationFromTravelDirection = record->orientationFromTravelDirection;
            p->random = Uniform(0, 1);
            p->age = Uniform(record->age[0], record->age[1]);
            // Uses the drawn age before ageOffset is taken off below. With age 0.5, a drawn life
            // of 2 and addAgeToAgeToDie set, lifetime is 2.5, so the particle still has 2 to live.
            p->lifetime =
                Uniform(record->ageToDie[0], record->ageToDie[1]) + (record->addAgeToAgeToDie ? p->age : 0);
            if (hasSounds && record->soundAtParticleBirth && playSounds)
            {
                // An age of -0.5 means birth in 0.5, so with ageOffset 0 the sound is delayed by
                // the same 0.5.
                PlayRandomSound(record, ageOffset - p->age);
            }
            p->age -= ageOffset;
            p->mass = f * Uniform(record->mass[0], record->mass[1]);
            // Elements 0 and 2 bound the x part, 1 and 3 the y part; the result then turns with
            // the emission angle.
            float ax = f * Uniform(record->acceleration[0], record->acceleration[2]);
            float ay = f * Uniform(record->acceleration[1], record->acceleration[3]);
            p->acceleration[0] = ax * ca - ay * sa;
            p->acceleration[1] = ax * sa + ay * ca;
            p->thickness = f * Uniform(record->thickness[0], record->thickness[1]);
            p->blendMode = record->blendMode;
            p->alphaGraph = &record->alphaGraph;
            p->scaleGraph = &record->scaleGraph;
            // Null makes drawing and sub-emission use the plain particle colour.
            p->colorGraph = record->colorGraph.count > 0 ? &record->colorGraph : nullptr;
            // Scales about the emission origin: origin 100, position 110 and spawnScale 2 give
            // 120. An interval measured in distance grows as well, so the number of sub-emissions
            // along the longer path stays the same; an interval in time is left alone.
            if (spawnScale != 1.0f)
            {
                const float s = spawnScale;
                p->position[0] = origin[0] + (p->position[0] - origin[0]) * s;
                p->position[1] = origin[1] + (p->position[1] - origin[1]) * s;
                p->velocity[0] *= s;
                p->velocity[1] *= s;
                p->scale *= s;
                p->mass *= s;
                p->acceleration[0] *= s;
                p->acceleration[1] *= s;
                if (p->emittedFX != nullptr && !p->emitsByTime)
                {
                    p->emitInterval *= s;
                }
            }
        }
    }
    return first;
}

// ---------------------------------------------------------------------------------------------------------
// Simulation.

void ParticleFXEmitter::Update(float dt)
{
    // Particles born in this update are visited too (their age offsets count on it); a die FX that dies at
    // once and names itself would keep the loop going, so the visits are bounded.
    int64_t budget = 4 * (int64_t)poolSize + 16;
    FXParticle* p = liveList.next;
    // A pool of 100 allows 416 visits; when they run out, the remaining particles wait for the
    // next update.
    while (p != &liveList && budget-- > 0)
    {
        p->age += dt;
        // An unborn particle only ages, unless its record asks for simulation before birth.
        if (p->age < 0 && !p->simulateBeforeBirth)
        {
            p = p->next;
            continue;
        }
        if (p->age > p->lifetime)
        {
            if (p->deathFunction != nullptr)
            {
                p->deathFunction(p);
            }
            if (p->dieFX != nullptr)
            {
                // Stands in for a scale of 0, which would divide by zero below.
                float s = scale != 0 ? scale : 1.0f;
                float at[2] = {(p->position[0] + position[0] * s) / s,
                               (p->position[1] + position[1] * s) / s};
                // Runs while the dying particle still holds its place in the pool, so with a full
                // pool its die FX gets no particle from this slot.
                Emit(p->dieFX, at, true, nullptr, FX_STACK_END, nullptr,
                     atan2f(p->velocity[1], p->velocity[0]), 0, 1, 1, 1);
            }
            // Read after the emission, so that a die FX appended behind the last particle is still
            // visited, and before Unlink, which nulls the link.
            FXParticle* next = p->next;
            Unlink(p);
            FreeParticleData(p);
            // Goes to the head of the free list, so this slot is the next to be reused.
            InsertAfter(&freeList, p);
            --liveCount;
            p = next;
            continue;
        }
        // damping is the share of velocity kept per unit of time, which makes the loss independent
        // of step length: 0.5 over one step of 1 equals two steps of 0.5 at about 0.707 each.
        float damping = powf(p->damping, dt);
        // Mass scales gravity only; the particle's own acceleration acts in full. The position
        // step below uses this new velocity.
        p->velocity[0] = (p->velocity[0] + gravity[0] * p->mass * dt + p->acceleration[0] * dt) * damping;
        p->velocity[1] = (p->velocity[1] + gravity[1] * p->mass * dt + p->acceleration[1] * dt) * damping;
        const float oldX = p->position[0], oldY = p->position[1];
        const float stepX = p->velocity[0] * dt, stepY = p->velocity[1] * dt;
        const float newX = oldX + stepX, newY = oldY + stepY;
        if (p->emittedFX != nullptr)
        {
            // The interval counts down in time or in distance travelled, depending on emitsByTime.
            p->emitCountdown -= p->emitsByTime ? dt : sqrtf(stepX * stepX + stepY * stepY);
            const float c0 = p->emitCountdown;
            // An interval of 0 or less would never lift the countdown, so it gets a single
            // emission.
            const int limit = p->emitInterval > 0 ? kMaxSubEmitsPerStep : 1;
            for (int emitted = 0; p->emitCountdown < 0 && emitted < limit; ++emitted)
            {
                // Spreads the emissions along the step, from the new position back towards the old
                // one. With c0 = -1 and an interval of 0.25, b takes the values 1, 0.75, 0.5 and
                // 0.25.
                float b = c0 != 0 ? p->emitCountdown / c0 : 1.0f;
                float at[2] = {oldX * (1 - b) + newX * b, oldY * (1 - b) + newY * b};
                if (p->motionFunction != nullptr)
                {
                    float ox = 0, oy = 0;
                    p->motionFunction(p, &ox, &oy);
                    at[0] += ox;
                    at[1] += oy;
                }
                // Must come after b is worked out, as b uses the countdown from before this
                // emission.
                p->emitCountdown += p->emitInterval;
                // Life fraction at the moment of this emission, which lies (1 - b) * dt back, so
                // that inherited alpha, scale and colour match the point on the path.
                float t = p->lifetime > 0 ? (p->age - (1 - b) * dt) / p->lifetime : 0.0f;
                float childAlpha = p->inheritAlpha ? p->alphaGraph->Evaluate(t) * p->alpha : 1.0f;
                float childScale = p->inheritScale ? p->scaleGraph->Evaluate(t) * p->scale : 1.0f;
                float childColor[3] = {p->color[0], p->color[1], p->color[2]};
                if (p->inheritColor && p->colorGraph != nullptr)
                {
                    p->colorGraph->Evaluate(t, childColor);
                    for (int c = 0; c < 3; ++c)
                    {
                        childColor[c] *= p->color[c];
                    }
                }
                // The child starts at b * dt before its birth. When the loop reaches it in this
                // same update it gains dt and ends at (1 - b) * dt, the time since its emission.
                Emit(p->emittedFX, at, true, p, p->stackPosition, childColor,
                     atan2f(p->velocity[1], p->velocity[0]), b * dt, childAlpha, childScale, 1);
            }
            if (p->emitCountdown < 0)
            {
                // Emissions beyond the limit are dropped and not carried into the next step.
                p->emitCountdown = 0;
            }
        }
        p->position[0] = newX;
        p->position[1] = newY;
        if (p->trail != nullptr && p->age >= 0)
        {
            float x = p->position[0], y = p->position[1];
            if (p->motionFunction != nullptr)
            {
                // The trail follows the path as drawn, so it includes the same motion offset that
                // drawing adds.
                float ox = 0, oy = 0;
                p->motionFunction(p, &ox, &oy);
                x += ox;
                y += oy;
            }
            FXTrail* trail = p->trail;
            if (trail->count > 1)
            {
                // The last point moves with the particle during drawing, so the distance is
                // measured from the one before it, which is fixed.
                const FXTrailPoint& fixed = trail->points[trail->count - 2];
                float dx = x - fixed.x, dy = y - fixed.y;
                float distance = sqrtf(dx * dx + dy * dy);
                if (distance > 6)
                {
                    AppendTrailPoint(trail, x, y, distance);
                    // One point goes out for each one added, so a limit of 5 holds the trail at 5
                    // points.
                    if (p->trailLengthLimit > 0 && trail->count > p->trailLengthLimit)
                    {
                        RemoveOldestTrailPoint(trail);
                    }
                }
            }
            else
            {
                // The first two points are added without a distance test: one to stay fixed and
                // one to follow the particle.
                AppendTrailPoint(trail, x, y, 0);
            }
        }
        if (p->orientationFromTravelDirection)
        {
            // Both ends are set alike, so the blend over life in drawing returns this angle at any
            // age.
            p->startRotation = p->endRotation = atan2f(p->velocity[1], p->velocity[0]);
        }
        // Read only now, so that children placed directly behind this particle are visited next.
        p = p->next;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Motion functions.

namespace
{
// Sways across the direction of travel, wider with age: scale 2, amplitude 3 and age 1 give a
// swing of 8. Like the other motions it returns an offset, which the caller adds to the position.
void Waves(FXParticle* p, float* x, float* y)
{
    float nx, ny;
    Normal(p->velocity[0], p->velocity[1], &nx, &ny);
    float k =
        p->scale * (1 + p->age * p->motionAmplitude) * cosf(p->motionFrequency * p->age + p->startRotation);
    *x = nx * k;
    *y = ny * k;
}

// Starts wide and narrows by a fixed 50 per unit of age. With amplitude 50, lifetime 2 and scale 1
// the swing goes from 101 at birth to 1 at the end, the reverse of Waves with the same values.
void WavesBackward(FXParticle* p, float* x, float* y)
{
    float nx, ny;
    Normal(p->velocity[0], p->velocity[1], &nx, &ny);
    float k = p->scale * (p->lifetime * p->motionAmplitude + 1 - 50 * p->age) *
              cosf(p->motionFrequency * p->age + p->startRotation);
    *x = nx * k;
    *y = ny * k;
}

void WavesConstantAmplitude(FXParticle* p, float* x, float* y)
{
    float nx, ny;
    Normal(p->velocity[0], p->velocity[1], &nx, &ny);
    float k = p->motionAmplitude * p->scale * cosf(p->motionFrequency * p->age + p->startRotation);
    *x = nx * k;
    *y = ny * k;
}

void WavesConstantAmplitudeRandomPhase(FXParticle* p, float* x, float* y)
{
    float nx, ny;
    Normal(p->velocity[0], p->velocity[1], &nx, &ny);
    float c = cosf(p->motionFrequency * p->age + p->startRotation);
    // The stored random value splits the particles into two mirrored groups and, in the next line,
    // widens the swing by a factor between 1 and 2. As it is fixed at birth, the path does not
    // jump between calls.
    c = p->random > 0.5f ? -c : c;
    float k = c * (1 + p->random);
    // Half a sine over the lifetime, so the sway is 0 at birth and at death and fullest halfway.
    float life = p->lifetime > 0 ? sinf(kPi * p->age / p->lifetime) : 0.0f;
    float m = p->motionAmplitude * p->scale * k * life;
    *x = nx * m;
    *y = ny * m;
}

// Unlike the other motions it also changes the particle, so each call shifts the phase for the
// next one.
void Wind(FXParticle* p, float* x, float* y)
{
    WavesConstantAmplitudeRandomPhase(p, x, y);
    float g = sinf(p->motionFrequency * p->age + p->startRotation);
    // The signs mirror the flip made for the offset: the offset follows cos or -cos, and g follows
    // its slope, so the particle leans with its sway. As g stays within -1 to 1, the lean is at
    // most an eighth of a turn.
    g = p->random <= 0.5f ? -g : g;
    // The rotation is also the phase: the sway feeds into the next frame's.
    p->startRotation = p->endRotation = atan2f(g, 1) + kPi / 2 + atan2f(p->velocity[1], p->velocity[0]);
}

// Circles around the particle's path with a growing radius: amplitude 10, age 2 and scale 1 give
// 26, starting from 6.
void Spiral(FXParticle* p, float* x, float* y)
{
    float theta = p->motionFrequency * p->age + p->startRotation;
    float r = (p->age * p->motionAmplitude + 6) * p->scale;
    *x = cosf(theta) * r;
    *y = sinf(theta) * r;
}

// Spiral run on the remaining life, so the radius shrinks and reaches 6 times scale as the
// particle dies.
void SpiralBackward(FXParticle* p, float* x, float* y)
{
    float left = p->lifetime - p->age;
    float theta = p->motionFrequency * left + p->startRotation;
    float r = (p->motionAmplitude * left + 6) * p->scale;
    *x = cosf(theta) * r;
    *y = sinf(theta) * r;
}

// A circle of fixed radius, so the drawn particle is already off its path at birth.
void SpiralConstantAmplitude(FXParticle* p, float* x, float* y)
{
    float theta = p->motionFrequency * p->age + p->startRotation;
    float r = p->motionAmplitude * p->scale;
    *x = cosf(theta) * r;
    *y = sinf(theta) * r;
}

// Swings back and forth along the line given by startRotation, beginning at no offset since the
// sine of age 0 is 0.
void Simple1DOffset(FXParticle* p, float* x, float* y)
{
    float r = p->motionAmplitude * p->scale * sinf(p->motionFrequency * p->age);
    *x = cosf(p->startRotation) * r;
    *y = sinf(p->startRotation) * r;
}

// A motion can be found by name only if it has a row here.
const ParticleFXMotionEntry kMotionFunctions[] = {
    {"Waves", Waves},
    {"WavesBackward", WavesBackward},
    {"WavesConstantAmplitude", WavesConstantAmplitude},
    {"SpiralConstantAmplitude", SpiralConstantAmplitude},
    {"Spiral", Spiral},
    {"SpiralBackward", SpiralBackward},
    {"WavesConstantAmplitudeRandomPhase", WavesConstantAmplitudeRandomPhase},
    {"Wind", Wind},
    {"Simple1DOffset", Simple1DOffset},
};
} // namespace

// Hands out the table itself without a copy. The count comes from the array's size, so added rows
// are included without further change.
const ParticleFXMotionEntry* ParticleFX_GetMotionFunctions(int* count)
{
    *count = (int)(sizeof(kMotionFunctions) / sizeof(kMotionFunctions[0]));
    return kMotionFunctions;
}
