// The HUD's message queue, the icons that fly to their HUD element, and the first player's perk row.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "HudDraw.h"
#include "cv/BlendMode.h"
#include "cv/MathUtil.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "screens/level/Hud.h"
#include "ui/UISet.h"

namespace
{
// Messages of this kind skip the replacement search in ShowMessage, so several of them can sit in
// the queue at once.
const int kKindMechReady = 7;
const int kMaxRowPerks = 64;
const int kTextAlignCentred = 12;

// Eases with zero slope at both ends: 0.25 gives 0.15625 and 0.5 gives 0.5. It does not clamp, so
// callers pass a value already held to 0..1.
float SmoothStep(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

// A null component or one without the property is skipped, so callers need not check either.
void SetCompProperty(UIComp* comp, const char* property, const char* value)
{
    if (comp != nullptr && comp->FindProperty(property) != nullptr)
    {
        comp->SetPropertyValueFromString(property, value);
    }
}
} // namespace

// t is the elapsed share of the message's life. Values at or below 0 and above 1 give 0, so an
// expired message is invisible even while it is still queued.
float Hud::MessageAlpha(float t)
{
    // Keys (0, 0), (0.05, 1), (0.95, 1), (1, 0), linear between them.
    static const float keys[4][2] = {{0.0f, 0.0f}, {0.05f, 1.0f}, {0.95f, 1.0f}, {1.0f, 0.0f}};
    if (t <= keys[0][0])
    {
        return keys[0][1];
    }
    for (int i = 1; i < 4; ++i)
    {
        // The keys ascend, so the first key not below t closes the segment that holds it. For t =
        // 0.025 that is the first segment: f = 0.5 and the alpha is 0.5.
        if (t <= keys[i][0])
        {
            float f = (t - keys[i - 1][0]) / (keys[i][0] - keys[i - 1][0]);
            return keys[i - 1][1] + (keys[i][1] - keys[i - 1][1]) * f;
        }
    }
    return keys[3][1];
}

// Returns null when the kind has no second line, or for kind 6 while there is no game, so the
// caller must test the result before drawing it.
const char* Hud::GetSecondLine(int kind) const
{
    switch (kind)
    {
    case 2:
        return "Bonus Powerup Spawned!";
    case 3:
        return "Bonus Perk Spawned!";
    case 6:
        return game != nullptr ? game->GetPlaneName() : nullptr;
    default:
        return nullptr;
    }
}

// DrawMessages calls this on each draw rather than when the message is queued, so the number
// follows the living enemies while the message is up. Null text gives an empty string.
String Hud::ExpandMessageText(const char* text)
{
    String result;
    if (text == nullptr)
    {
        return result;
    }
    static const char kToken[] = "[REMAINING_MONSTERS]";
    // sizeof counts the terminating zero, which must not be skipped over in the text.
    const size_t tokenLength = sizeof(kToken) - 1;
    char count[16];
    snprintf(count, sizeof(count), "%d", GetGame()->GetLivingEnemies());
    const char* rest = text;
    // The search runs over the source text and never over the result, so inserted digits are not
    // scanned again. With 5 enemies alive, "[REMAINING_MONSTERS] left" becomes "5 left"; the tail
    // after the last token is appended below the loop.
    for (const char* at = strstr(rest, kToken); at != nullptr; at = strstr(rest, kToken))
    {
        result.Append(rest, (int)(at - rest));
        result.Append(count);
        rest = at + tokenLength;
    }
    result.Append(rest);
    return result;
}

// Queues a message, or overwrites the queued one of the same kind, then makes sure the stage
// screen has the emitter that DrawMessages moves and switches. A null font falls back to font 1
// and null text to an empty string.
void Hud::ShowMessage(const char* text, int kind, cv_font_t* font, float r, float g, float b, float a,
                      float duration)
{
    HudMessage message;
    message.font = font != nullptr ? font : GetGame()->GetFont(1);
    message.kind = kind;
    message.text.Assign(text != nullptr ? text : "");
    message.color[0] = r;
    message.color[1] = g;
    message.color[2] = b;
    message.color[3] = a;
    message.duration = duration;
    bool replaced = false;
    if (kind != kKindMechReady)
    {
        for (int i = 0; i < messages.Count() && !replaced; ++i)
        {
            if (messages[i].kind == kind)
            {
                // The whole entry is overwritten, so its elapsed time and appeared flag return to
                // those of a new HudMessage and the replacement plays from its start.
                messages[i] = message;
                replaced = true;
            }
        }
    }
    if (!replaced)
    {
        messages.Add(message);
    }
    // The emitter is created on first need and found by name afterwards, so the name assigned
    // below must match the one looked up here, or each message would add another emitter.
    if (stageScreen != nullptr && stageScreen->uiSet != nullptr &&
        stageScreen->GetComp("MessageEmitter") == nullptr)
    {
        UIComp* emitter = GetScreenManager().CreateComponentAtPosition(stageScreen, "EMITTER", 0.0f, 0.0f);
        if (emitter != nullptr)
        {
            emitter->name.Assign("MessageEmitter");
            emitter->save_to_ui_xml = false;
            SetCompProperty(emitter, "emitter.time_interval", "0.3");
            SetCompProperty(emitter, "emitter.fx", "ui/fxs/message-continuous.lua");
        }
    }
    // Looked up afresh on each call so that the pointer belongs to the current stage screen. It is
    // null without one, and DrawMessages then draws the text alone.
    messageEmitter = stageScreen != nullptr ? stageScreen->GetComp("MessageEmitter") : nullptr;
}

// Icons without a bitmap are dropped here, which lets DrawFlyingIcons draw each entry without a
// check.
void Hud::AddFlyingIcon(const HudFlyingIcon& icon)
{
    if (icon.bitmap != nullptr)
    {
        flyingIcons.Add(icon);
    }
}

void Hud::AddFlyingIconTo(cv_bitmap_t* bitmap, float startX, float startY, float endX, float endY,
                          float duration, float scale)
{
    HudFlyingIcon icon;
    icon.bitmap = bitmap;
    icon.start[0] = startX;
    icon.start[1] = startY;
    icon.end[0] = endX;
    icon.end[1] = endY;
    icon.duration = duration;
    icon.startScale = icon.endScale = scale;
    AddFlyingIcon(icon);
}

// These icons go to a list of their own, and their order matters: DrawPerkRow matches them in
// sequence to the last perks of the row.
void Hud::AddPerkIcon(const HudFlyingIcon& icon)
{
    if (icon.bitmap != nullptr)
    {
        perkIcons.Add(icon);
    }
}

void Hud::DrawMessages()
{
    ScreenManager& manager = GetScreenManager();
    HudGame* g = GetGame();
    bool smallUI = g->ProductFeatureExists("SMALL_UI");
    float width = (float)manager.width;
    float height = (float)manager.height;
    for (int i = 0; i < messages.Count(); ++i)
    {
        HudMessage& message = messages[i];
        // A duration of zero or less counts as fully elapsed, which avoids the division and gives
        // alpha 0.
        float a = MessageAlpha(message.duration > 0.0f ? message.elapsed / message.duration : 1.0f);
        float textScale = message.scale * a * manager.uiScale * (smallUI ? 2.0f : 1.0f);
        hud::SetAlpha(a);
        hud::SetTextTransform(textScale, textScale, 0.0f);
        hud::SetTextAlign(kTextAlignCentred);
        if (messageEmitter != nullptr)
        {
            UIPoint at = messageEmitter->PixelsToRelative(width * 0.5f, height * (smallUI ? 0.25f : 0.2f));
            messageEmitter->position.x = at.x;
            messageEmitter->position.y = at.y;
            // True on the plateau between 5% and 95% of the message's life; the margin below 1
            // absorbs rounding in the interpolation.
            bool shining = a > 0.999999f;
            SetCompProperty(messageEmitter, "active", shining ? "1" : "0");
            SetCompProperty(messageEmitter, "emitter.emitting", shining ? "1" : "0");
            if (!message.appeared)
            {
                UIPoint centre = messageEmitter->GetCenter();
                g->SpawnEffect(messageEmitter, "ui/fxs/message-appear.lua", centre.x, centre.y);
            }
        }
        // Set even when there is no emitter, so the appear effect belongs to the first draw and is
        // not caught up later.
        message.appeared = true;
        String text = ExpandMessageText(message.text.CStr());
        const char* second = GetSecondLine(message.kind);
        cv_font_t* small = g->GetFont(0);
        for (int pass = 0; pass < 2; ++pass)
        {
            // A black shadow a little down and right, then the text in white.
            float x = width * (pass == 0 ? 0.502f : 0.5f);
            float y = height * (pass == 0 ? 0.202f : 0.2f);
            float shade = pass == 0 ? 0.0f : 1.0f;
            hud::SetColor(shade, shade, shade);
            hud::DrawText(message.font, x, y, text.CStr());
            y += hud::GetTextHeight(message.font, text.CStr()) * a * textScale;
            if ((message.kind == 2 || message.kind == 3 || message.kind == 6) && second != nullptr)
            {
                y += 5.0f;
                hud::DrawText(small, x, y, second);
                y += hud::GetTextHeight(small, second) * a * textScale;
            }
        }
    }
    // The hud draw state outlives this call, so colour, transform and alpha are put back for
    // whatever draws next.
    hud::SetWhite();
    hud::SetTextTransform(1.0f, 1.0f, 0.0f);
    hud::SetAlpha(1.0f);
}

// Position is eased while scale and rotation run linearly. The angle covers one full turn, so the
// icon lands upright. Finished icons stay drawn at their end point until something else removes
// them from the list.
void Hud::DrawFlyingIcons()
{
    float uiScale = GetScreenManager().uiScale;
    hud::SetAlpha(1.0f);
    for (int i = 0; i < flyingIcons.Count(); ++i)
    {
        const HudFlyingIcon& icon = flyingIcons[i];
        float t = icon.duration > 0.0f ? Clamp01(icon.elapsed / icon.duration) : 1.0f;
        float e = SmoothStep(t);
        float x = icon.start[0] + (icon.end[0] - icon.start[0]) * e;
        float y = icon.start[1] + (icon.end[1] - icon.start[1]) * e;
        float scale = (icon.startScale + (icon.endScale - icon.startScale) * t) * uiScale;
        hud::DrawBitmapRS(icon.bitmap, x, y, t * kTwoPi, scale);
    }
}

// Centres n slots on the anchor, with a gap of 5 units before scaling. For n = 3, w = 45 and s = 1
// the offsets are -50, 0 and 50.
float Hud::PerkSlotX(int j, int n, float w, float s) const
{
    return perkRowAnchor[0] + (w + 5.0f) * s * ((float)j - (float)(n - 1) * 0.5f);
}

// Draws the icon three times in additive blending, tinted mostly red, green and blue. The tints
// sum to 1.66 in each channel, so where the copies overlap the icon keeps its hue, and colour
// shows at the edges where their sizes differ.
void Hud::DrawEpicIcon(cv_bitmap_t* bitmap, float x, float y, float scale, float alpha)
{
    if (bitmap == nullptr)
    {
        return;
    }
    ScreenManager& manager = GetScreenManager();
    float p = (float)(manager.uiTimeMs % 700) / 700.0f;
    static const float tints[3][3] = {{1.0f, 0.33f, 0.33f}, {0.33f, 1.0f, 0.33f}, {0.33f, 0.33f, 1.0f}};
    static const float phases[3] = {0.0f, 2.0f, 4.0f};
    hud::SetBlendMode(CV_BLEND_MODE_ADDITIVE);
    hud::SetAlpha(0.5f * alpha);
    for (int i = 0; i < 3; ++i)
    {
        hud::SetColor(tints[i][0], tints[i][1], tints[i][2]);
        // Each copy swings between 0.96 and 1.04 of its size over 700 ms, with the phases 2
        // radians apart so that the copies do not line up.
        float pulse = 1.0f + 0.04f * sinf(kTwoPi * p + phases[i]);
        hud::DrawBitmapRS(bitmap, x, y, 0.0f, manager.uiScale * scale * pulse);
    }
    hud::SetWhite();
    hud::SetAlpha(1.0f);
    hud::SetBlendMode(CV_BLEND_MODE_NORMAL);
}

void Hud::DrawEpicPerkIcon(UIComp* comp, const char* perkId)
{
    cv_bitmap_t* icon = comp != nullptr && perkId != nullptr ? GetGame()->GetPerkIcon(perkId) : nullptr;
    float uiScale = GetScreenManager().uiScale;
    if (icon == nullptr || uiScale <= 0.0f)
    {
        return;
    }
    hud::PushWorld(comp->GetWorldMatrix());
    // DrawEpicIcon multiplies by uiScale, so passing its inverse cancels that and leaves the size
    // to the component's world matrix. This is why a uiScale of zero or less returns early.
    DrawEpicIcon(icon, 0.0f, 0.0f, 1.0f / uiScale, comp->GetEffectiveAlpha());
    hud::PopWorld();
}

// Settled perks fill the front of the row and the k newest fly in to the last slots. With n = 5
// and two icons in flight, slots 0 to 2 are settled and slots 3 and 4 are in flight.
void Hud::DrawPerkRow()
{
    HudGame* g = GetGame();
    if (playerPerks == nullptr || g->GetPlayerCount() < 1)
    {
        return;
    }
    if (perkSizeReference == nullptr)
    {
        perkSizeReference = hud::Load("perks/icons/small/ability_master.png");
    }
    if (perkSizeReference == nullptr || perkSizeReference->width <= 0)
    {
        return;
    }
    HudPerk perks[kMaxRowPerks];
    int n = g->GetPerks(0, perks, kMaxRowPerks);
    if (n <= 0)
    {
        return;
    }
    ScreenManager& manager = GetScreenManager();
    playerPerks->UpdateScale();
    float markerScale = playerPerks->GetScale();
    // Fits the reference icon's width to the marker's height with the marker's own scale divided
    // out: height 60, scale 1 and width 120 give 0.5.
    float f =
        markerScale > 0.0f ? playerPerks->height / (markerScale * (float)perkSizeReference->width) : 1.0f;
    float s = manager.uiScale * f;
    int k = perkIcons.Count() < n ? perkIcons.Count() : n;
    // Sums the unfinished share of the flights; one that has just started adds 1 and a landed one
    // adds 0.
    float remaining = 0.0f;
    for (int i = 0; i < perkIcons.Count(); ++i)
    {
        const HudFlyingIcon& icon = perkIcons[i];
        remaining += 1.0f - (icon.duration > 0.0f ? Clamp01(icon.elapsed / icon.duration) : 1.0f);
    }
    for (int j = 0; j < n; ++j)
    {
        cv_bitmap_t* smallIcon = perks[j].smallIcon;
        float w = smallIcon != nullptr ? (float)smallIcon->width : 0.0f;
        float slotX = PerkSlotX(j, n, w, s);
        float y = perkRowAnchor[1];
        if (j < n - k)
        {
            // Keeps the settled icons centred while a slot is still empty. One flight at its start
            // shifts them right by half a slot, which centres n - 1 icons on the anchor; the shift
            // shrinks to zero as the flight lands.
            float x = slotX + (k > 0 ? 0.5f * remaining * s * (w + 5.0f) : 0.0f);
            if (perks[j].epic)
            {
                DrawEpicIcon(smallIcon, x, y, f, 1.0f);
            }
            else
            {
                hud::SetAlpha(0.5f);
                hud::DrawBitmapRS(smallIcon, x, y, 0.0f, s);
            }
            continue;
        }
        HudFlyingIcon& flight = perkIcons[j - (n - k)];
        // The target is renewed on each draw because the slots move when the number of perks
        // changes.
        flight.end[0] = slotX;
        float t = flight.duration > 0.0f ? Clamp01(flight.elapsed / flight.duration) : 1.0f;
        float e = SmoothStep(t);
        float x = flight.start[0] + (slotX - flight.start[0]) * e;
        float fy = flight.start[1] + (flight.end[1] - flight.start[1]) * e;
        // Reaches full strength after the first tenth of the flight.
        float a = Clamp01(10.0f * t);
        if (perks[j].epic)
        {
            DrawEpicIcon(smallIcon, x, fy, f, a);
        }
        else
        {
            float start = flight.startScale * manager.uiScale;
            hud::SetAlpha(0.5f * a);
            hud::DrawBitmapRS(flight.bitmap, x, fy, 0.0f, (start + t * (0.1f - start)) * f * manager.uiScale);
        }
    }
    hud::SetAlpha(1.0f);
}
