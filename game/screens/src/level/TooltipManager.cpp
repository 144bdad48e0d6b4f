// Tooltips over stage objects: the nearest player's prompts in the text, fades, and the drawing.
#include "screens/level/TooltipManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "HudDraw.h"
#include "cv/BlendMode.h"
#include "framework/screens/ScreenManager.h"
#include "screens/level/Hud.h"

namespace
{
const float kPi = 3.14159265358979f;

// Ties a placeholder in the text to the action index whose prompt replaces it.
struct ButtonToken
{
    const char* token;
    int action;
};

const ButtonToken kButtonTokens[] = {
    {"{button_use}", 4},     {"{button_move}", 14},    {"{button_aim}", 15},     {"{button_fire}", 0},
    {"{button_ability}", 1}, {"{button_teleport}", 5}, {"{button_level_up}", 3},
};

// One pass from left to right. Inserted text is not searched again, so a replacement containing
// the token cannot loop. The token must not be empty: strstr would match it at once without
// advancing.
String ReplaceAll(const String& text, const char* token, const char* replacement)
{
    String result;
    const char* rest = text.CStr();
    size_t length = strlen(token);
    for (const char* at = strstr(rest, token); at != nullptr; at = strstr(rest, token))
    {
        result.Append(rest, (int)(at - rest));
        result.Append(replacement);
        rest = at + length;
    }
    result.Append(rest);
    return result;
}
} // namespace

// AddTooltip stores the raw text, Update turns it into display text and fades it, and Draw shows
// the result. A new tooltip therefore needs an Update before it can appear.
TooltipManager& TooltipManager::Get()
{
    static TooltipManager manager;
    return manager;
}

void TooltipManager::AddTooltip(StageObject* object, uint32_t serial, const char* text, int action,
                                float scale)
{
    if (object == nullptr || text == nullptr || text[0] == '\0')
    {
        return;
    }
    records.shrinkOnRemove = true;
    for (int i = records.Count() - 1; i >= 0; --i)
    {
        TooltipRecord& record = records[i];
        // Matched by object alone, so an object has one tooltip, and a new serial takes over the
        // old record.
        if (record.object == object)
        {
            // The text changes in place, without a fade.
            record.serial = serial;
            record.rawText.Assign(text);
            record.action = action;
            record.scale = scale;
            record.shown = true;
            // Update rebuilds the display text when the nearest player's scheme differs from this
            // value; resetting it is what brings the new raw text to the screen.
            record.scheme = 4;
            return;
        }
    }
    TooltipRecord record;
    record.object = object;
    record.serial = serial;
    record.rawText.Assign(text);
    record.action = action;
    record.scale = scale;
    records.Add(record);
}

// Only sets a flag that Draw reads. Update goes on fading and translating a hidden tooltip, so it
// returns at its current alpha.
void TooltipManager::SetShown(StageObject* object, bool shown)
{
    for (int i = 0; i < records.Count(); ++i)
    {
        if (records[i].object == object)
        {
            records[i].shown = shown;
        }
    }
}

void TooltipManager::RemoveTooltip(StageObject* object)
{
    for (int i = records.Count() - 1; i >= 0; --i)
    {
        if (records[i].object == object)
        {
            records.RemoveAt(i);
        }
    }
}

void TooltipManager::Clear()
{
    records.Free();
}

// With kAllButtons each named token gets the prompt of its own action; otherwise just "{button}"
// is replaced, by the prompt of the given action. "{energy}" is handled in both cases.
String TooltipManager::BuildDisplayText(const char* raw, int action, int player)
{
    HudGame* game = Hud::Get().GetGame();
    String text;
    text.Assign(raw != nullptr ? raw : "");
    if (action == kAllButtons)
    {
        for (const ButtonToken& token : kButtonTokens)
        {
            if (strstr(text.CStr(), token.token) != nullptr)
            {
                text =
                    ReplaceAll(text, token.token, game->GetActionPromptByIndex(player, token.action).CStr());
            }
        }
    }
    else if (strstr(text.CStr(), "{button}") != nullptr)
    {
        text = ReplaceAll(text, "{button}", game->GetActionPromptByIndex(player, action).CStr());
    }
    if (strstr(text.CStr(), "{energy}") != nullptr)
    {
        char energy[16];
        // The cast drops the fraction: an energy of 100 shows as 16.
        snprintf(energy, sizeof(energy), "%d", (int)(game->GetMechEnergy() / 6.0f));
        text = ReplaceAll(text, "{energy}", energy);
    }
    return text;
}

void TooltipManager::Update(float dt)
{
    HudGame* game = Hud::Get().GetGame();
    for (int i = records.Count() - 1; i >= 0; --i)
    {
        TooltipRecord& record = records[i];
        HudObjectView view;
        // The hit point test is for actors; other objects keep their tooltip as long as the game
        // can describe them.
        if (!game->DescribeObject(record.object, record.serial, &view) ||
            (view.actor && view.hitPoints <= 0.0f))
        {
            records.RemoveAt(i);
            continue;
        }
        int player = game->FindNearestPlayer(record.object);
        if (player >= 0)
        {
            int scheme = game->GetPlayerScheme(player);
            // The text, energy number included, is built only on a change of scheme, not in every
            // pass. With no player near, the old text stays while it fades out.
            if (scheme != record.scheme)
            {
                record.displayText = BuildDisplayText(record.rawText.CStr(), record.action, player);
                record.scheme = scheme;
            }
            // A full fade takes 0.1 of dt's unit. With dt = 0.016 alpha grows by 0.16 per call and
            // is held at 1 on the seventh.
            record.alpha = record.alpha + 10.0f * dt > 1.0f ? 1.0f : record.alpha + 10.0f * dt;
        }
        else
        {
            record.alpha = record.alpha - 10.0f * dt < 0.0f ? 0.0f : record.alpha - 10.0f * dt;
        }
    }
}

void TooltipManager::Draw()
{
    Hud& hud = Hud::Get();
    HudGame* game = hud.GetGame();
    if (game->IsStageInEditorMode())
    {
        return;
    }
    float distance = game->GetCameraDistance();
    float k = 1.0f;
    if (distance > 0.0f)
    {
        // Enlarges the text as the camera moves back. For distance 1000, a camera z of -1000 gives
        // 1, -2000 gives 1900 / 1000 = 1.9, and -5000 gives 4.6, cut to 3. Without a positive
        // distance k stays 1.
        k = (distance - 0.9f * (game->GetCameraZ() + distance)) / distance;
        k = k < 1.0f ? 1.0f : (k > 3.0f ? 3.0f : k);
    }
    float p = GetScreenManager().secondCycle;
    for (int i = 0; i < records.Count(); ++i)
    {
        const TooltipRecord& record = records[i];
        HudObjectView view;
        if (record.alpha <= 0.0f || !record.shown ||
            !game->DescribeObject(record.object, record.serial, &view) ||
            (view.actor && view.onlyVisibleInEditor))
        {
            continue;
        }
        // The text bobs: it sits 40 above the object at p = 0 and 34 at p = 0.5. A fully faded-in
        // tooltip is drawn at 0.75 alpha.
        hud.DrawTooltipAtObject(view.x, view.y - 40.0f + 6.0f * sinf(kPi * p), view.z,
                                record.displayText.CStr(), k * record.scale, 0.75f * record.alpha);
    }
}

void Hud::DrawTooltipAtObject(float x, float y, float z, const char* text, float scale, float alpha)
{
    DrawTooltipText(GetGame()->GetFont(0), text, x, y, z, scale, alpha);
}

void Hud::DrawTooltipText(cv_font_t* font, const char* text, float x, float y, float depth, float scale,
                          float alpha)
{
    if (font == nullptr || text == nullptr || text[0] == '\0')
    {
        return;
    }
    // Loaded once, by the first call that has something to draw, and shared by all later ones.
    static cv_bitmap_t* background = hud::Load("ui/gfx/interlace_soft.png");
    cv_graphics_api_t* g = hud::Gfx();
    float savedDepth = hud::GetDepth();
    hud::SetDepth(depth);
    hud::SetAlpha(alpha);
    hud::SetBlendMode(CV_BLEND_MODE_NORMAL);
    hud::SetTextAlign(12);
    hud::SetTextTransform(scale, scale, 0.0f);
    // The text is passed through "%s" so that a percent sign in it is not read as a format.
    float width =
        g != nullptr && g->GetTextWidth != nullptr ? g->GetTextWidth(font, "%s", text) * scale : 0.0f;
    float height = hud::GetTextHeight(font, text) * scale;
    // Text 100 wide and 20 high gets a box of 133 by 36, centred on x, y.
    float boxWidth = 1.33f * width;
    float boxHeight = 1.8f * height;
    // Goes into the top byte of the quad's colour, so alpha must lie in 0 to 1. For 0.75 it is 0.7
    // * 0.75 * 255 = 133, or 0x85.
    uint32_t boxAlpha = (uint32_t)(0.7f * alpha * 255.0f);
    hud::DrawQuad(background, hud::MakeQuad(x - 0.5f * boxWidth, y - 0.5f * boxHeight, boxWidth, boxHeight,
                                            (boxAlpha << 24) | 0x00ffffffu));
    hud::DrawText(font, x, y, text);
    // Transform and depth are put back; alpha, blend mode and alignment stay as set above, so the
    // next drawing has to set its own.
    hud::SetTextTransform(1.0f, 1.0f, 0.0f);
    hud::SetDepth(savedDepth);
}
