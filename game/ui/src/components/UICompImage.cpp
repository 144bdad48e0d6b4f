/*
 * Draws a bitmap as a UI component, with optional forced size and frame animation. Update turns
 * elapsed time into animFrame; Draw selects that frame on the bitmap, refreshes the layout and
 * then paints. UpdateLayout derives two sizes from the bitmap, the forced size and the scale
 * factors: an unscaled one that Draw works in and a scaled one. The bitmap is held by pointer and
 * can be the same one a template uses.
 */
#include "ui/UICompImage.h"

#include <cmath>
#include <utility>

#include "UICompSupport.h"
#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/HighLevelRenderer.h"
#include "ui/UIContext.h"

UICompImage::UICompImage()
{
    type = UICOMP_IMAGE;
    interactive = false;
    AddBitmap("image.bitmap", UIVALUE_SAVED, &bitmap);
    AddInteger("image.force_width", UIVALUE_SAVED, &forceWidth);
    AddInteger("image.force_height", UIVALUE_SAVED, &forceHeight);
    AddEnumeration("image.anim_mode", UIVALUE_SAVED, &animMode,
                   "LOOP_FOREVER,PINGPONG,LOOP_ONCE,LOOP_FOREVER_NONLINEAR,STATIC");
    AddInteger("image.anim_frame", UIVALUE_SAVED, &animFrame);
    AddFloat("image.anim_loop_time", UIVALUE_SAVED, &animLoopTime);
    AddFloat("image.anim_pause_time", UIVALUE_SAVED, &animPauseTime);
    // Not flagged as saved, because this is the running playback time and not a setting.
    AddFloat("image.anim_key", 0, &animKey);
}

void UICompImage::SetBitmap(const char* fileName)
{
    ChangeBitmap(&bitmap, fileName != nullptr ? fileName : "!NONE");
    UpdateLayout();
}

UIComp* UICompImage::Clone(const char* newName)
{
    UICompImage* copy = UI_CloneOf(this, newName);
    copy->animLoopTime = animLoopTime;
    copy->animPauseTime = animPauseTime;
    copy->animMode = animMode;
    copy->forceWidth = forceWidth;
    copy->forceHeight = forceHeight;
    return copy;
}

void UICompImage::SetSize(float w, float h)
{
    // A negative value leaves that axis as it is. Zero is stored but means unforced, because
    // UpdateLayout uses a forced size only from 1 upwards; fractions are cut, so 0.9 also becomes
    // 0. The new size takes effect at the next layout.
    if (w >= 0.0f)
    {
        forceWidth = (int)w;
    }
    if (h >= 0.0f)
    {
        forceHeight = (int)h;
    }
}

void UICompImage::Update(float dt)
{
    // Static images keep the animFrame they were given, so this test must come before the reset to
    // 0.
    if (animMode == UIIMAGE_STATIC)
    {
        return;
    }
    animFrame = 0;
    if (bitmap == nullptr || animLoopTime <= 0.0f)
    {
        return;
    }
    int count = bitmap->frame_count;
    switch (animMode)
    {
    case UIIMAGE_LOOP_FOREVER:
    case UIIMAGE_PINGPONG:
    {
        // A cycle is the loop time plus a pause. With a loop of 2 s, a pause of 1 s and 8 frames,
        // a key of 1 gives t = 0.5 and, when looping, frame 4; a key of 2.5 gives t = 1.25 and
        // holds the last frame, 7.
        animKey += dt;
        if (animKey > animLoopTime + animPauseTime)
        {
            animKey -= animLoopTime + animPauseTime;
        }
        float t = animKey / animLoopTime;
        if (t < 1.0f)
        {
            float u = t;
            if (animMode == UIIMAGE_PINGPONG)
            {
                // Runs up in the first half and back down in the second: t = 0.25 and t = 0.75
                // both give u = 0.5.
                u = t < 0.5f ? 2.0f * t : 2.0f - 2.0f * t;
            }
            animFrame = (int)(u * (float)count);
        }
        else
        {
            animFrame = count - 1;
        }
        break;
    }
    case UIIMAGE_LOOP_FOREVER_NONLINEAR:
    {
        animKey += dt;
        if (count >= 2 && bitmap->frames != nullptr && bitmap->frame_rate > 0.0f)
        {
            // The loop time comes from the frames' own stamps and replaces the stored value.
            // Stamps from 10 to 20 at a rate of 10 give 11 / 10 = 1.1 s.
            animLoopTime =
                (float)(bitmap->frames[count - 1].current_frame - bitmap->frames[0].current_frame + 1) /
                bitmap->frame_rate;
        }
        else
        {
            animLoopTime = 0.0f;
        }
        if (animKey > animLoopTime + animPauseTime)
        {
            animKey -= animLoopTime + animPauseTime;
        }
        if (animLoopTime <= 0.0f)
        {
            break;
        }
        // With stamps 10, 12 and 20, a rate of 10 and a key of 0.5, target is 15 and frame 1 is
        // shown, since 12 < 15 <= 20. A target past the last stamp matches no interval and keeps
        // the last frame.
        int target = (int)((float)bitmap->frames[0].current_frame + bitmap->frame_rate * animKey);
        animFrame = count - 1;
        for (int i = 0; i + 1 < count; ++i)
        {
            if (bitmap->frames[i].current_frame < target && bitmap->frames[i + 1].current_frame >= target)
            {
                animFrame = i;
                break;
            }
        }
        break;
    }
    default:
        // LOOP_ONCE has no playback of its own: the frame stays 0.
        break;
    }
    if (animFrame < 0)
    {
        animFrame = 0;
    }
}

void UICompImage::Draw()
{
    float drawAlpha = 0.0f;
    if (!BeginDrawState(&drawAlpha))
    {
        return;
    }
    if (bitmap != nullptr)
    {
        CV_Graphics_SetBitmapFrame(bitmap, animFrame);
        // Layout rewrites the unscaled size, so it has to run before w and h are read.
        UpdateLayout();
        float w = width_before_scaling;
        float h = height_before_scaling;
        // A single uniform scale cannot stretch the axes separately, so forced and screen-covering
        // sizes are drawn as a quad with its own corners.
        if (forceWidth >= 1 || forceHeight >= 1 || scale_type == UISCALE_STRETCH_TO_COVER_SCREEN)
        {
            float r, g, b, a;
            CV_Graphics_GetColor(&r, &g, &b, &a);
            auto byte = [](float v) { return (uint32_t)(fminf(fmaxf(v, 0.0f), 1.0f) * 255.0f); };
            uint32_t argb = (byte(drawAlpha) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
            float z = CV_Graphics_GetDepth();
            cv_quad_t quad;
            const float corners[4][4] = {{0, 0, 0, 0}, {w, 0, 1, 0}, {0, h, 0, 1}, {w, h, 1, 1}};
            for (int i = 0; i < 4; ++i)
            {
                quad.v[i] =
                    cv_vertex_2d_t{corners[i][0], corners[i][1], z, argb, corners[i][2], corners[i][3]};
            }
            CV_Graphics_DrawBitmapQuad(bitmap, &quad);
        }
        else
        {
            float x = w * 0.5f, y = h * 0.5f, angle = 0.0f, one = 1.0f;
            // Mirroring changes the bitmap itself, which other components may be using, so the
            // same swap after drawing must put the coordinates back.
            if (draw_mode == UIDRAW_MIRRORED_VERTICAL)
            {
                std::swap(bitmap->uv_top, bitmap->uv_bottom);
            }
            else if (draw_mode == UIDRAW_MIRRORED_HORIZONTAL)
            {
                std::swap(bitmap->uv_left, bitmap->uv_right);
            }
            CV_Graphics_DrawBitmapRS(bitmap, &x, &y, &angle, &one);
            if (draw_mode == UIDRAW_MIRRORED_VERTICAL)
            {
                std::swap(bitmap->uv_top, bitmap->uv_bottom);
            }
            else if (draw_mode == UIDRAW_MIRRORED_HORIZONTAL)
            {
                std::swap(bitmap->uv_left, bitmap->uv_right);
            }
        }
    }
    EndDrawState();
}

void UICompImage::ApplyCacheMode(int mode)
{
    if (mode == 3)
    {
        if (bitmap != nullptr)
        {
            CV_Graphics_ReleaseBitmap(bitmap);
        }
        return;
    }
    if (mode != 2)
    {
        return;
    }
    if (bitmap != nullptr)
    {
        if (bitmap->reference_count > 4)
        {
            ++bitmap->reference_count;
        }
        else
        {
            cv_bitmap_t* again = CV_Graphics_LoadBitmap(bitmap->name, UI_GetContext()->bitmapCacheMode);
            // If loading by name yields null, the current bitmap stays in use.
            if (again != nullptr)
            {
                bitmap = again;
            }
        }
    }
    UpdateLayout();
}

bool UICompImage::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    if (UICompImage* t = dynamic_cast<UICompImage*>(templateComp))
    {
        bitmap = t->bitmap;
    }
    UpdateLayout();
    return true;
}

void UICompImage::UpdateLayout()
{
    float w = bitmap != nullptr && bitmap->width != 0 ? (float)bitmap->width : 16.0f;
    float h = bitmap != nullptr && bitmap->height != 0 ? (float)bitmap->height : 16.0f;
    if (forceWidth >= 1)
    {
        w = (float)forceWidth;
    }
    if (forceHeight >= 1)
    {
        h = (float)forceHeight;
    }
    width_before_scaling = w;
    height_before_scaling = h;
    // The fit factors measure the natural size, not the previous layout's result, so that repeated layouts
    // agree with each other.
    width = w * scale;
    height = h * scale;
    UpdateScale();
    width = w * totalScale;
    height = h * totalScale;
    if (scale_type == UISCALE_STRETCH_TO_COVER_SCREEN)
    {
        const UIContext* ui = UI_GetContext();
        width = (float)ui->width;
        height = (float)ui->height;
        float s = scale * fitScale * scale_multiplier;
        if (s != 0.0f)
        {
            // The unscaled size is worked back from the screen: a width of 1920 with s = 1.5 gives
            // 1280, which the scale brings back to 1920. A zero scale skips the division and keeps
            // the size set above.
            width_before_scaling = width / s;
            height_before_scaling = height / s;
        }
    }
}
