// The parameter keys of the definition files' setter (PartFXParm and its aliases).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "ParticleEffectLog.h"
#include "ParticleFXSupport.h"
#include "cv/Bitmap.h"
#include "cv/BlendMode.h"
#include "content/ParticleFX.h"

using namespace fxsupport;

namespace
{
// Script angles come in degrees and are stored in radians. The factor is applied in double before
// ToFloat narrows it, so 90 becomes about 1.5708.
constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// Exact, case-sensitive match. Both pointers must be non-null, so callers turn a missing text into
// "" first.
bool Is(const char* key, const char* name)
{
    return strcmp(key, name) == 0;
}

// A text read as a number; the fallback when there is no text.
float TextNumber(const ParticleFXScriptArgs& args, int index, float fallback)
{
    // The fallback covers a missing argument. A text that strtod can't read gives 0, not the
    // fallback.
    const char* text = args.Text(index);
    return text != nullptr ? ToFloat(strtod(text, nullptr)) : fallback;
}

// Fills a two-float range from arguments 1 and 2, since argument 0 is the key. The order is kept
// as given, with no swap when the first is larger.
void Range(const ParticleFXScriptArgs& args, float* range)
{
    range[0] = ToFloat(args.Number(1));
    range[1] = ToFloat(args.Number(2));
}

int CountOpaquePixels(const cv_bitmap_t* bitmap)
{
    int w = 0, h = 0;
    // Pixels are four bytes each with alpha in the fourth. A null or empty bitmap yields null here
    // and counts as 0, so the caller needs no check of its own.
    const uint8_t* pixels = ParticleFX_BitmapPixels(bitmap, &w, &h);
    if (pixels == nullptr)
    {
        return 0;
    }
    int n = 0;
    // The product is taken in 64 bits because width times height may not fit an int.
    for (int64_t i = 0; i < (int64_t)w * h; ++i)
    {
        n += pixels[i * 4 + 3] != 0 ? 1 : 0;
    }
    return n;
}

bool Crosses(int a, int b)
{
    // The product is negative when one alpha lies below 128 and the other above. 100 and 200 give
    // -28 * 72, a crossing; 128 and 0 give 0, which is none.
    return (a - 128) * (b - 128) < 0;
}

// Keeps a coordinate within 16 bits, so that a very large drawn size pins points to the limit
// instead of wrapping to the other side.
int16_t ClampShort(int64_t v)
{
    return (int16_t)(v < INT16_MIN ? INT16_MIN : (v > INT16_MAX ? INT16_MAX : v));
}

// Points where the alpha crosses 128 across a pixel horizontally or vertically, in the bitmap's drawn size
// and centred on it.
void ComputeEdgePoints(ParticleFX* fx)
{
    // The old points go first, so a repeated key doesn't leak them, and each early return below
    // leaves the record with a null array and a count of 0.
    free(fx->edgePoints);
    fx->edgePoints = nullptr;
    fx->edgePointCount = 0;
    int w = 0, h = 0;
    const uint8_t* pixels = ParticleFX_BitmapPixels(fx->areaEdgeBitmap, &w, &h);
    // The test reads the rows above and below, so fewer than three rows leave no row that has
    // both.
    if (pixels == nullptr || h < 3)
    {
        return;
    }
    auto alphaAt = [pixels](int64_t index) { return (int)pixels[index * 4 + 3]; };
    auto isEdge = [&](int x, int y)
    {
        // The index is linear, so at either end of a row the horizontal neighbour is a pixel of
        // the adjoining row. With y held to 1 through h - 2, all four reads stay inside the
        // buffer.
        int64_t i = (int64_t)y * w + x;
        return Crosses(alphaAt(i - 1), alphaAt(i + 1)) || Crosses(alphaAt(i - w), alphaAt(i + w));
    };
    // The first pass only counts, so that the array can be allocated at its exact size. The second
    // pass must use the same loops and the same test, or it would write a different number of
    // points than were allocated.
    int64_t count = 0;
    for (int y = 1; y <= h - 2; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            count += isEdge(x, y) ? 1 : 0;
        }
    }
    if (count == 0)
    {
        return;
    }
    int16_t* points = (int16_t*)malloc((size_t)count * 2 * sizeof(int16_t));
    if (points == nullptr)
    {
        return;
    }
    // These are the drawn sizes, which may differ from the pixel sizes w and h. As 64-bit values
    // they also widen the products below.
    const int64_t bw = fx->areaEdgeBitmap->width, bh = fx->areaEdgeBitmap->height;
    int64_t n = 0;
    for (int y = 1; y <= h - 2; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            if (isEdge(x, y))
            {
                // Scales from pixels to drawn size, then moves the origin to the centre. With w =
                // 64 and bw = 128, x = 16 gives 16 * 128 / 64 - 64 = -32.
                points[n * 2] = ClampShort(x * bw / w - bw / 2);
                points[n * 2 + 1] = ClampShort(y * bh / h - bh / 2);
                ++n;
            }
        }
    }
    // Pointer and count are set together once the array is full, so the record doesn't hold a
    // count without its points.
    fx->edgePoints = points;
    fx->edgePointCount = (int32_t)count;
}
} // namespace

// Runs once for each setter call in a definition file and writes to the record being filled. Most
// keys overwrite, so the last call wins, while graph keys, "bitmap" and "sound" append.
void ParticleFXSystem::SetParameter(ParticleFX* fx, const ParticleFXScriptArgs& args)
{
    // A missing key becomes "", which matches no branch and ends in the warning.
    const char* key = args.Text(0) != nullptr ? args.Text(0) : "";
    if (Is(key, "alpha"))
    {
        Range(args, fx->alpha);
    }
    else if (Is(key, "orientation_from_travel_direction"))
    {
        fx->orientationFromTravelDirection = args.Flag(1);
    }
    else if (Is(key, "alpha_graph"))
    {
        fx->alphaGraph.AddKey(ToFloat(args.Number(1)), ToFloat(args.Number(2)));
    }
    else if (Is(key, "color_r") || Is(key, "color_g") || Is(key, "color_b"))
    {
        // All three keys share the prefix "color_", so the character at index 6 picks the channel:
        // r is 0, g is 1, b is 2.
        int channel = key[6] == 'r' ? 0 : (key[6] == 'g' ? 1 : 2);
        fx->colorMin[channel] = ToFloat(args.Number(1));
        fx->colorMax[channel] = ToFloat(args.Number(2));
    }
    else if (Is(key, "color_graph"))
    {
        fx->colorGraph.AddKey(ToFloat(args.Number(1)), ToFloat(args.Number(2)), ToFloat(args.Number(3)),
                              ToFloat(args.Number(4)));
    }
    else if (Is(key, "scale"))
    {
        Range(args, fx->scale);
    }
    else if (Is(key, "scale_graph"))
    {
        fx->scaleGraph.AddKey(ToFloat(args.Number(1)), ToFloat(args.Number(2)));
    }
    else if (Is(key, "no_scale_with_fx"))
    {
        fx->scaleWithFX = false;
    }
    else if (Is(key, "trail_graph_alpha"))
    {
        fx->trailAlphaGraph.AddKey(ToFloat(args.Number(1)), ToFloat(args.Number(2)));
    }
    else if (Is(key, "trail_graph_thickness"))
    {
        fx->trailThicknessGraph.AddKey(ToFloat(args.Number(1)), ToFloat(args.Number(2)));
    }
    else if (Is(key, "trail_max_len"))
    {
        // ToInt drops the fraction and saturates, so 12.9 is stored as 12.
        fx->trailLength[0] = ToInt(args.Number(1));
        fx->trailLength[1] = ToInt(args.Number(2));
    }
    else if (Is(key, "area_box"))
    {
        Range(args, fx->areaBox);
    }
    else if (Is(key, "area_angle"))
    {
        fx->areaAngle = ToFloat(args.Number(1) * kDegrees);
    }
    else if (Is(key, "area_angle_spread"))
    {
        fx->areaAngleSpread = ToFloat(args.Number(1) * kDegrees);
    }
    else if (Is(key, "area_radius"))
    {
        Range(args, fx->areaRadius);
    }
    else if (Is(key, "dampening_factor"))
    {
        Range(args, fx->dampening);
    }
    else if (Is(key, "num_parts"))
    {
        fx->particleCount = ToInt(args.Number(1));
    }
    else if (Is(key, "move_angle"))
    {
        fx->moveAngle = ToFloat(args.Number(1) * kDegrees);
    }
    else if (Is(key, "move_angle_spread"))
    {
        fx->moveAngleSpread = ToFloat(args.Number(1) * kDegrees);
    }
    else if (Is(key, "move_angle_variation"))
    {
        // Stored as given, without the degree conversion of the two keys above. The default is -1.
        fx->moveAngleVariation = ToFloat(args.Number(1));
    }
    else if (Is(key, "init_move") || Is(key, "initial_move"))
    {
        Range(args, fx->initialMove);
    }
    else if (Is(key, "angle") || Is(key, "rotation_angle"))
    {
        fx->rotationAngle = ToFloat(args.Number(1) * kDegrees);
    }
    else if (Is(key, "angle_spread") || Is(key, "rot_angle_spread"))
    {
        fx->rotationAngleSpread = ToFloat(args.Number(1) * kDegrees);
    }
    else if (Is(key, "angle_rps") || Is(key, "rot_angle_rps"))
    {
        fx->rotationChange[0] = ToFloat(args.Number(1) * kDegrees);
        fx->rotationChange[1] = ToFloat(args.Number(2) * kDegrees);
    }
    else if (Is(key, "pos_offset"))
    {
        Range(args, fx->positionOffset);
    }
    else if (Is(key, "age"))
    {
        Range(args, fx->age);
    }
    else if (Is(key, "add_age_to_age_to_die"))
    {
        fx->addAgeToAgeToDie = args.Flag(1);
    }
    else if (Is(key, "move_dir_from_offset"))
    {
        fx->moveDirectionFromOffset = args.Flag(1);
    }
    else if (Is(key, "simulate_before_birth"))
    {
        fx->simulateBeforeBirth = args.Flag(1);
    }
    else if (Is(key, "thickness"))
    {
        Range(args, fx->thickness);
    }
    else if (Is(key, "mass"))
    {
        Range(args, fx->mass);
    }
    else if (Is(key, "acceleration"))
    {
        for (int i = 0; i < 4; ++i)
        {
            fx->acceleration[i] = ToFloat(args.Number(1 + i));
        }
    }
    else if (Is(key, "bitmap"))
    {
        // cacheMode was set by LoadFX for the file now running. A bitmap that fails to load is
        // left out of the list, so the list gets no null from here.
        cv_bitmap_t* bitmap = LoadBitmap(args.Text(1), cacheMode);
        if (bitmap != nullptr)
        {
            fx->bitmaps.Add(bitmap);
        }
    }
    else if (Is(key, "draw_mirrored"))
    {
        fx->drawMirrored = args.Flag(1);
    }
    else if (Is(key, "bitmap_trail"))
    {
        fx->trailBitmap = LoadBitmap(args.Text(1), cacheMode);
    }
    else if (Is(key, "font"))
    {
        fx->font = GetFont(args.Text(1));
    }
    else if (Is(key, "emitter_type"))
    {
        const char* text = args.Text(1);
        // Anything but DISTANCE, in any letter case, means time, even a missing text. A file
        // without this key keeps the default false, which means distance.
        fx->emitterTypeIsTime = text == nullptr || strcasecmp(text, "DISTANCE") != 0;
    }
    else if (Is(key, "emitter_fx"))
    {
        // Just the name is kept here. LoadFX turns it into a record after this file has run, and a
        // repeated key replaces the earlier name.
        free(fx->pendingEmittedFXName);
        fx->pendingEmittedFXName = CopyText(args.Text(1));
    }
    else if (Is(key, "fx_emit_inherit_alpha"))
    {
        fx->inheritAlpha = args.Flag(1);
    }
    else if (Is(key, "fx_emit_inherit_scale"))
    {
        fx->inheritScale = args.Flag(1);
    }
    else if (Is(key, "fx_emit_inherit_color"))
    {
        fx->inheritColor = args.Flag(1);
    }
    else if (Is(key, "emitter_interval"))
    {
        fx->emitInterval = ToFloat(args.Number(1));
    }
    else if (Is(key, "emitter_spawn_pos_in_stack"))
    {
        const char* text = args.Text(1) != nullptr ? args.Text(1) : "";
        // PREV gives 1, NEXT gives 2, and any other or missing text gives 0.
        fx->stackPosition = Is(text, "PREV") ? 1 : (Is(text, "NEXT") ? 2 : 0);
    }
    else if (Is(key, "text"))
    {
        free(fx->text);
        fx->text = CopyText(args.Text(1));
    }
    else if (Is(key, "die_fx"))
    {
        fx->dieFXName.Assign(args.Text(1));
    }
    else if (Is(key, "death_func"))
    {
        // Looked up once, at load time. A name that isn't registered by then leaves the record
        // with a null function.
        fx->deathFunction = FindDeathFunction(args.Text(1));
    }
    else if (Is(key, "pos_offset_func"))
    {
        fx->motionFunction = FindMotionFunction(args.Text(1));
    }
    else if (Is(key, "pos_offset_func_amplitude"))
    {
        fx->motionAmplitude = TextNumber(args, 1, 1);
    }
    else if (Is(key, "pos_offset_func_frequency"))
    {
        fx->motionFrequency[0] = TextNumber(args, 1, 1);
        // The upper end falls back to the lower one, so a single "2.5" gives a fixed frequency of
        // 2.5. Index 0 has to be set first.
        fx->motionFrequency[1] = TextNumber(args, 2, fx->motionFrequency[0]);
    }
    else if (Is(key, "sound"))
    {
        void* sound = LoadSound(args.Text(1));
        if (sound != nullptr)
        {
            fx->sounds.Add(sound);
        }
    }
    else if (Is(key, "sound_on_part_birth"))
    {
        const char* text = args.Text(1) != nullptr ? args.Text(1) : "";
        // Just these three spellings turn it on; "True" or "yes" turns it off.
        fx->soundAtParticleBirth = Is(text, "1") || Is(text, "true") || Is(text, "TRUE");
    }
    else if (Is(key, "sound_volume"))
    {
        Range(args, fx->soundVolume);
    }
    else if (Is(key, "sound_freq"))
    {
        Range(args, fx->soundFrequency);
    }
    else if (Is(key, "age_to_die"))
    {
        Range(args, fx->ageToDie);
    }
    else if (Is(key, "speed") || Is(key, "move_speed"))
    {
        Range(args, fx->speed);
    }
    else if (Is(key, "blend_mode"))
    {
        fx->blendMode = (int32_t)CV_BlendModeFromString(args.Text(1));
    }
    else if (Is(key, "area_bitmap"))
    {
        fx->areaBitmap = LoadBitmap(args.Text(1), 6);
        // The count belongs to this bitmap and must be taken again whenever areaBitmap changes. It
        // is 0 when the load failed.
        fx->areaBitmapPixelCount = CountOpaquePixels(fx->areaBitmap);
    }
    else if (Is(key, "area_bitmap_edges") || Is(key, "area_bitmap_edges_angle"))
    {
        fx->areaEdgeBitmap = LoadBitmap(args.Text(1), 6);
        // Works on the bitmap just assigned, so it has to follow the load. After a failed load it
        // clears the old points.
        ComputeEdgePoints(fx);
        // Both keys share the loading above; this one also carries an angle as its second
        // argument.
        if (Is(key, "area_bitmap_edges_angle"))
        {
            fx->edgeAngle = ToFloat(args.Number(2));
        }
    }
    else
    {
        // An unknown key leaves the record as it was, and the rest of the file still runs.
        ParticleReport(1, "WARNING: unknown fx parm '%s' for '%s'", key, fx->name != nullptr ? fx->name : "");
    }
}
