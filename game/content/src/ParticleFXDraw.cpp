// Drawing of FX emitters: the emitter's frame transform and the four particle kinds.
#include <cmath>
#include <cstring>

#include "cv/Bitmap.h"
#include "cv/BlendMode.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Matrix4.h"
#include "content/ParticleFXEmitter.h"

namespace
{
// Draws an emitter's live particles inside one pushed world transform. ParticleFXEmitter::Draw
// stores the emitter's alpha here and calls each particle's own draw function, which gets the
// values for the particle's current age from Evaluate and passes them to the graphics calls. Blend
// mode, colour, alpha and text alignment are state shared by these calls, so Draw sets them to
// plain values after the last particle. This alpha holds the emitter's value only while Draw runs
// and is 1 otherwise.
float g_globalAlpha = 1;

struct DrawnValues
{
    float x, y;
    float color[3];
    float alpha;
    float rotation;
    float scale;
    float t;
};

DrawnValues Evaluate(FXParticle* p)
{
    DrawnValues v;
    // Fraction of life used up: age 1 of lifetime 4 gives 0.25. A lifetime of 0 gives 0 instead of
    // a division by zero.
    v.t = p->lifetime > 0 ? p->age / p->lifetime : 0.0f;
    v.x = p->position[0];
    v.y = p->position[1];
    if (p->motionFunction != nullptr)
    {
        float ox = 0, oy = 0;
        // Has to run before the rotation is worked out below, because the Wind motion rewrites
        // startRotation and endRotation. The offset moves only the drawn place, not p->position.
        p->motionFunction(p, &ox, &oy);
        v.x += ox;
        v.y += oy;
    }
    memcpy(v.color, p->color, sizeof(v.color));
    if (p->colorGraph != nullptr)
    {
        p->colorGraph->Evaluate(v.t, v.color);
        for (int c = 0; c < 3; ++c)
        {
            // The particle's own colour tints the graph's: 0.5 from the graph and 0.8 from the
            // particle draw 0.4.
            v.color[c] *= p->color[c];
        }
    }
    v.alpha = p->alpha * g_globalAlpha * (p->alphaGraph != nullptr ? p->alphaGraph->Evaluate(v.t) : 1.0f);
    v.rotation = p->startRotation + (p->endRotation - p->startRotation) * v.t;
    v.scale = (p->scaleGraph != nullptr ? p->scaleGraph->Evaluate(v.t) : 1.0f) * p->scale;
    return v;
}

bool IsMultiplyMode(int mode)
{
    return mode == CV_BLEND_MODE_MULTIPLY || mode == CV_BLEND_MODE_MULTIPLY_2X ||
           mode == CV_BLEND_MODE_MULTIPLY_ADD || mode == CV_BLEND_MODE_MIX_ADD;
}

void SetColorAndAlpha(const float* color, float alpha)
{
    CV_Graphics_SetColor(&color[0], &color[1], &color[2]);
    CV_Graphics_SetAlpha(&alpha);
}

// Scales the colour by alpha in place for the modes of IsMultiplyMode, so 0.8 at alpha 0.5 becomes
// 0.4. The alpha itself stays as it is, and the call must come before SetColorAndAlpha to have an
// effect.
void MultiplyForMode(int mode, DrawnValues* v)
{
    if (IsMultiplyMode(mode))
    {
        for (float& c : v->color)
        {
            c *= v->alpha;
        }
    }
}

uint32_t PackColor(const float* rgb, float alpha)
{
    // Clamps to 0..1 and cuts off the fraction, so 0.5 becomes 127.
    auto channel = [](float v) { return (uint32_t)((v < 0 ? 0 : (v > 1 ? 1 : v)) * 255.0f); };
    // Alpha takes the top byte: colour (1, 0.5, 0) at alpha 1 packs to 0xFFFF7F00.
    return channel(alpha) << 24 | channel(rgb[0]) << 16 | channel(rgb[1]) << 8 | channel(rgb[2]);
}

void Unit(float x, float y, float* nx, float* ny)
{
    float length = sqrtf(x * x + y * y);
    *nx = length > 0 ? x / length : 0.0f;
    *ny = length > 0 ? y / length : 0.0f;
}
} // namespace

float ParticleFX_GetGlobalAlpha()
{
    return g_globalAlpha;
}

void ParticleFX_DrawBitmapParticle(const ParticleFXEmitter*, FXParticle* p)
{
    DrawnValues v = Evaluate(p);
    CV_Graphics_SetBlendMode(p->blendMode);
    MultiplyForMode(p->blendMode, &v);
    SetColorAndAlpha(v.color, v.alpha);
    if (p->bitmap != nullptr)
    {
        CV_Graphics_DrawBitmapRS(p->bitmap, &v.x, &v.y, &v.rotation, &v.scale);
    }
}

void ParticleFX_DrawMirroredParticle(const ParticleFXEmitter*, FXParticle* p)
{
    DrawnValues v = Evaluate(p);
    CV_Graphics_SetBlendMode(p->blendMode);
    SetColorAndAlpha(v.color, v.alpha);
    if (p->bitmap != nullptr)
    {
        cv_bitmap_t* bitmap = p->bitmap;
        float left = bitmap->uv_left;
        // The swap is made on the bitmap itself, which particles of the same record share, so it
        // must be undone right after the draw.
        bitmap->uv_left = bitmap->uv_right;
        bitmap->uv_right = left;
        CV_Graphics_DrawBitmapRS(bitmap, &v.x, &v.y, &v.rotation, &v.scale);
        // uv_left still holds the original right edge here, so this line has to come before
        // uv_left is restored.
        bitmap->uv_right = bitmap->uv_left;
        bitmap->uv_left = left;
    }
}

void ParticleFX_DrawTextParticle(const ParticleFXEmitter*, FXParticle* p)
{
    DrawnValues v = Evaluate(p);
    CV_Graphics_SetBlendMode(p->blendMode);
    const int32_t centred = 12;
    CV_Graphics_SetTextAlign(&centred);
    MultiplyForMode(p->blendMode, &v);
    SetColorAndAlpha(v.color, v.alpha);
    CV_Graphics_SetTextTransform(&v.scale, &v.scale, &v.rotation);
    if (p->font != nullptr && p->text != nullptr)
    {
        // Passing the text as an argument keeps a percent sign in it from being read as a format.
        CV_Graphics_DrawText(p->font, &v.x, &v.y, "%s", p->text);
    }
    const float one = 1, zero = 0;
    // The transform stays set after this call and Draw does not reset it, unlike the alignment, so
    // later text would be scaled and turned like this particle.
    CV_Graphics_SetTextTransform(&one, &one, &zero);
}

void ParticleFX_DrawTrailParticle(const ParticleFXEmitter*, FXParticle* p)
{
    DrawnValues v = Evaluate(p);
    FXTrail* trail = p->trail;
    CV_Graphics_SetBlendMode(p->blendMode);
    if (trail != nullptr && trail->count > 0)
    {
        const int n = trail->count;
        FXTrailPoint* points = trail->points;
        // The newest point is moved to the drawn position at each draw, so the ribbon's end stays
        // on the particle between two appended points.
        points[n - 1].x = v.x;
        points[n - 1].y = v.y;
        if (n >= 2)
        {
            // Only the newest inner points get new normals, each from its two neighbours: with n =
            // 10 these are points 4 to 8, with n = 4 points 1 and 2. Older points keep the normals
            // they have.
            for (int i = n - 6 > 1 ? n - 6 : 1; i <= n - 2; ++i)
            {
                Unit(-(points[i + 1].y - points[i - 1].y), points[i + 1].x - points[i - 1].x, &points[i].nx,
                     &points[i].ny);
            }
            if (n > 2)
            {
                // The end points have a neighbour on one side only, so they borrow the normal next
                // to them.
                points[0].nx = points[1].nx;
                points[0].ny = points[1].ny;
                points[n - 1].nx = points[n - 2].nx;
                points[n - 1].ny = points[n - 2].ny;
            }
        }
        if (n > 2)
        {
            const float depth = CV_Graphics_GetDepth();
            // Relies on Emit having set alphaGraph.
            const float faded = p->alpha * g_globalAlpha * p->alphaGraph->Evaluate(v.t);
            const float white[3] = {1, 1, 1};
            // Each quad joins points i and i + 1, starting at point 1: n = 5 gives the quads 1-2,
            // 2-3 and 3-4.
            for (int i = 1; i <= n - 2; ++i)
            {
                float width[2], alpha[2];
                for (int k = 0; k < 2; ++k)
                {
                    // Place on the trail graphs: t = 0.5, n = 5 and i = 1 give 0.125 and 0.25. The
                    // newest point reaches x = t, so the ends of the graphs come into use only as
                    // life runs out.
                    float x = v.t * (float)(i + k) / (float)(n - 1);
                    // Applied on both sides of the point, so a value of 3 makes the ribbon 6 wide.
                    width[k] = p->thickness * trail->thicknessGraph->Evaluate(x);
                    alpha[k] = trail->alphaGraph->Evaluate(x) * faded;
                }
                const FXTrailPoint& a = points[i];
                const FXTrailPoint& b = points[i + 1];
                cv_quad_t quad;
                quad.v[0] = {a.x + a.nx * width[0],
                             a.y + a.ny * width[0],
                             depth,
                             PackColor(p->color, alpha[0]),
                             0.1f,
                             0};
                quad.v[1] = {b.x + b.nx * width[1],
                             b.y + b.ny * width[1],
                             depth,
                             PackColor(p->color, alpha[1]),
                             0.9f,
                             0};
                quad.v[2] = {a.x - a.nx * width[0],
                             a.y - a.ny * width[0],
                             depth,
                             PackColor(p->color, alpha[0]),
                             0.1f,
                             1};
                quad.v[3] = {b.x - b.nx * width[1],
                             b.y - b.ny * width[1],
                             depth,
                             PackColor(p->color, alpha[1]),
                             0.9f,
                             1};
                // The vertices already carry colour and alpha, so the current colour is set to
                // white.
                CV_Graphics_SetColor(&white[0], &white[1], &white[2]);
                CV_Graphics_DrawBitmapQuad(trail->bitmap, &quad);
            }
        }
    }
    if (p->bitmap != nullptr)
    {
        SetColorAndAlpha(p->color, v.alpha);
        // Drawn after the ribbon, so the particle's bitmap lies over it.
        CV_Graphics_DrawBitmapRS(p->bitmap, &v.x, &v.y, &v.rotation, &v.scale);
    }
}

void ParticleFXEmitter::Draw()
{
    const float c = cosf(angle), s = sinf(angle);
    Matrix4 transform = Matrix4::Identity();
    // S x T x R: rotation first, then the emitter's position, then its scale.
    transform.m[0] = scale * c;
    transform.m[1] = -scale * s;
    // With scale 2, spawnScale 1 and position 10 this is -20.
    transform.m[3] = -scale * position[0] * spawnScale;
    transform.m[4] = scale * s;
    transform.m[5] = scale * c;
    transform.m[7] = -scale * position[1] * spawnScale;
    HighLevelRenderer::PushWorldTransform(&transform);
    g_globalAlpha = alpha;
    const float white[3] = {1, 1, 1};
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
    CV_Graphics_SetColor(&white[0], &white[1], &white[2]);
    for (FXParticle* p = FirstLive(); p != nullptr; p = NextLive(p))
    {
        // A negative age means the particle is not born yet; it stays in the list but is not
        // shown.
        if (p->age >= 0 && p->draw != nullptr)
        {
            p->draw(this, p);
        }
    }
    HighLevelRenderer::PopWorldTransform();
    CV_Graphics_SetColor(&white[0], &white[1], &white[2]);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
    const int32_t left = 0;
    CV_Graphics_SetTextAlign(&left);
    const float one = 1;
    CV_Graphics_SetAlpha(&one);
    g_globalAlpha = 1;
}
