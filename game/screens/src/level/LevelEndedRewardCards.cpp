// The cards of one reward or summary each: elder sign, unlock, collectible, perks used, co-op statistics.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "HudDraw.h"
#include "LevelEndedSupport.h"
#include "actors/brains/PlayerServices.h"
#include "cv/BitmapTable.h"
#include "cv/DataManager.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/Profile.h"
#include "screens/level/Hud.h"
#include "screens/level/LevelEndedCards.h"
#include "screens/level/ScreenLevelEnded.h"
#include "ui/UICompImage.h"
#include "cv/UnsetHook.h"

using namespace levelended;

namespace
{
constexpr float kPi = 3.14159265359f;
const char* const kCollectiblesFile = "meta-game/collectibles/collectibles.xml";

// Looks the item up as an array of the collectibles file, one node per piece. A null or empty name
// gives null, which callers read as "no such item".
DMArray* ItemArray(const char* item)
{
    if (item == nullptr || item[0] == 0)
    {
        return nullptr;
    }
    return DataManager::GetFrameworkInstance()->GetArray(kCollectiblesFile, item);
}

// The piece's "id" (a node's id attribute is also its id).
const char* PieceId(DMArray* array, int index)
{
    const char* id = array->GetNodeValueByIndex(index, "id");
    if (id == nullptr)
    {
        DMNode* node = array->GetNodeByIndex(index);
        id = node != nullptr ? node->GetId() : nullptr;
    }
    return id;
}

// A card holds a reference on each of its bitmaps and gives it back when it goes: loaded (counted at every
// call), since a fetch by name counts only its first callers and a later card's release would free the
// bitmap under the cards still showing it.
cv_bitmap_t* AcquireBitmap(const char* name)
{
    cv_graphics_api_t* g = Graphics();
    return name != nullptr && g != nullptr && g->LoadBitmap != nullptr ? g->LoadBitmap(name, CV_CACHE_TEXTURE) : nullptr;
}

// The counterpart of AcquireBitmap: one call for each successful load. Null is accepted, so a
// picture that failed to load needs no special case.
void ReleaseBitmap(cv_bitmap_t* bitmap)
{
    cv_graphics_api_t* g = Graphics();
    if (bitmap != nullptr && g != nullptr && g->ReleaseBitmap != nullptr)
    {
        g->ReleaseBitmap(bitmap);
    }
}

void SetTextureFilter(int mode)
{
    cv_graphics_api_t* g = Graphics();
    if (g != nullptr && g->SetTextureUnitFilter != nullptr)
    {
        g->SetTextureUnitFilter(0, mode, mode, mode);
    }
}

cv_font_t* GameFont(int size)
{
    HudGame* game = Hud::Get().GetGame();
    return game != nullptr ? game->GetFont(size) : nullptr;
}

// Falls back to 1 for a zero or negative scale, because the perks card divides by this result.
float UIScale()
{
    float scale = GetScreenManager().uiScale;
    return scale > 0.0f ? scale : 1.0f;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------

ElderSignDisplay::ElderSignDisplay()
{
    priority = 0;
}

int ElderSignDisplay::GetReward() const
{
    // Difficulty 0 pays 1, difficulty 2 pays 5. The card's text and the payout both come from
    // here, so they follow one formula.
    return 2 * GameDirector::Get().GetLevelParameters().difficulty + 1;
}

void ElderSignDisplay::UpdateScreenComponents(ScreenLevelEnded* screen)
{
    if (screen == nullptr)
    {
        return;
    }
    // Kept for Advance, which is not handed the screen. If Advance comes before the first update,
    // the crystals are still paid but the screen is not told.
    owner = screen;
    if (!built)
    {
        built = true;
        SetText(screen->GetComp("elder_sign_reward"), CrystalText(GetReward(), false).CStr());
        if (UIComp* emitter = screen->GetComp("elder_sign_emitter"))
        {
            LevelEndedServices& services = LevelEnded_Services();
            if (CV_HookSet(services.SpawnEffect, "LevelEndedServices.SpawnEffect"))
            {
                services.SpawnEffect(emitter);
            }
            ScreenManager::SetCompVisible(emitter, true);
        }
    }
    // Runs at every update, outside the build step, so that closing, set by Advance, hides the
    // card at the next update.
    ScreenManager::SetCompVisibleWithAnimation(screen->GetComp("elder_sign_parent"), !closing);
}

void ElderSignDisplay::Advance()
{
    closing = true;
    // Paid once: the profile's mark below keeps the card from being made again for this level and plane.
    if (paid)
    {
        return;
    }
    // Set before paying, so a repeated Advance only marks the card as closing again.
    paid = true;
    // Read once, so the screen and the crystal hook are given the same amount.
    int reward = GetReward();
    if (owner != nullptr)
    {
        owner->AddCrystals(reward);
    }
    ChangeCrystals(reward, true);
    const LevelParameters& parameters = GameDirector::Get().GetLevelParameters();
    // Difficulty 1, chapter 2, level 3 gives "LEVEL_1_2_3". Whoever checks the mark has to build
    // the node name in the same order.
    String node =
        String::Format("LEVEL_%d_%d_%d", parameters.difficulty, parameters.chapter, parameters.level);
    SetProfileValue("ELDER_SIGNS", node.CStr(), "elder_sign", "1");
}

// ---------------------------------------------------------------------------------------------------------

UnlockDisplay::UnlockDisplay(const char* id)
{
    priority = 20;
    LevelEndedServices& services = LevelEnded_Services();
    if (id != nullptr && id[0] != 0 && CV_HookSet(services.FindUnlock, "LevelEndedServices.FindUnlock"))
    {
        // The texts and picture are filled in only if the lookup succeeds. Otherwise updates just
        // tilt the model and fade the area.
        hasEntry = services.FindUnlock(id, &entry);
    }
}

void UnlockDisplay::UpdateScreenComponents(ScreenLevelEnded* screen)
{
    if (screen == nullptr)
    {
        return;
    }
    // Looked up at every update, not just while building, because the tilt below is set anew each
    // time.
    UIComp* model = screen->GetComp("feature_model");
    if (!built && hasEntry)
    {
        built = true;
        SetText(screen->GetComp("feature_name"), Translate(entry.title.CStr()));
        SetText(screen->GetComp("feature_desc"), Translate(entry.description.CStr()));
        UIComp* image = screen->GetComp("feature_image");
        UICompImage* picture =
            image != nullptr && image->type == UICOMP_IMAGE ? static_cast<UICompImage*>(image) : nullptr;
        LevelEndedServices& services = LevelEnded_Services();
        // Type 0 is a weapon and the one kind that shows a model, loaded from the actor file named
        // after the entry's id. Types 1 and 2 choose their own titles, and other values are
        // announced as a feature.
        if (entry.type == 0)
        {
            String file = String::Format("actors/weapons/%s.xml", entry.id.CStr());
            ScreenManager::SetCompVisible(model, true);
            if (model != nullptr && CV_HookSet(services.SetModel, "LevelEndedServices.SetModel"))
            {
                services.SetModel(model, file.CStr());
            }
            SetText(screen->GetComp("feature_title"), Translate("Weapon Unlocked!"));
        }
        else
        {
            const char* title = entry.type == 1   ? "Perk Unlocked!"
                                : entry.type == 2 ? "Ability Unlocked!"
                                                  : "Feature Unlocked!";
            SetText(screen->GetComp("feature_title"), Translate(title));
            ScreenManager::SetCompVisible(model, false);
        }
        // A weapon's icon is its HUD picture, shown beside its model as the Unlocks screen's weapon slots
        // show it: the model alone leaves the shipped card without a picture.
        if (picture != nullptr)
        {
            // Without an icon the bitmap is set to null, so the component does not keep an earlier
            // picture.
            picture->SetBitmap(entry.icon != nullptr ? entry.icon->name : nullptr);
        }
        if (entry.icon != nullptr && picture != nullptr && entry.icon->width > 0 && entry.icon->height > 0)
        {
            // Fits the icon into a 140 by 140 box and keeps its proportions by taking the smaller
            // factor: 280 by 140 gives 0.5 and 1, so the scale is 0.5. Smaller icons are enlarged,
            // 70 by 70 by a factor of 2. The size test above keeps zero out of the divisions.
            float fitX = 140.0f / (float)entry.icon->width;
            float fitY = 140.0f / (float)entry.icon->height;
            picture->scale = fitX < fitY ? fitX : fitY;
            picture->UpdateLayout();
        }
    }
    if (model != nullptr)
    {
        float t = (float)GetScreenManager().GetTime();
        // Rocks the model between -pi/4 and 0 around a middle of -pi/8, one full swing every 2000
        // ms: -pi/8 at 0, 0 at 500 and -pi/4 at 1500.
        SetFloatProperty(model, "angle_offset.x", sinf(t * kPi / 1000.0f) * kPi / 8.0f - kPi / 8.0f);
    }
    FadeArea(screen->GetComp("unlock_parent"), alpha);
}

// ---------------------------------------------------------------------------------------------------------

CollectibleDisplay::CollectibleDisplay(const char* name)
{
    priority = 15;
    itemName.Assign(name);
    DMArray* array = ItemArray(name);
    if (array == nullptr)
    {
        return;
    }
    hasItem = true;
    // Assumed until a piece turns out to be missing. With three pieces whose second has "1" and
    // whose third has no value, the card ends at 2 found of 3 and not complete.
    complete = true;
    for (int i = 0; i < array->GetNumberOfNodes(); ++i)
    {
        const char* id = PieceId(array, i);
        Piece piece;
        piece.id.Assign(id);
        piece.bitmap = AcquireBitmap(array->GetNodeValueByIndex(i, "bitmap"));
        pieceCount++;
        if (i == 0)
        {
            // The first node counts as found without asking the profile. It gets state 2, so it is
            // drawn at full size and does not set off the new-piece sound.
            piece.state = 2;
            foundCount++;
        }
        else
        {
            const char* value = id != nullptr ? ProfileValue("COLLECTIBLES", name, id) : nullptr;
            // State 1 is a piece found but not yet shown by a closed card, state 2 one already
            // seen, state 0 one not found. Advance moves 1 to 2. Missing or non-numeric text
            // becomes 0.
            piece.state = value != nullptr ? atoi(value) : 0;
            // Anything but "1" and "2" counts as not found.
            piece.state = piece.state == 1 || piece.state == 2 ? piece.state : 0;
            if (piece.state != 0)
            {
                foundCount++;
            }
            else
            {
                complete = false;
            }
        }
        pieces.Add(piece);
    }
}

// Releases the bitmaps of missing pieces too, since the constructor loads one for each node
// whatever its state.
CollectibleDisplay::~CollectibleDisplay()
{
    for (Piece& piece : pieces)
    {
        ReleaseBitmap(piece.bitmap);
        piece.bitmap = nullptr;
    }
}

// Writes the texts once, then works out alpha and scale of the found pieces at each update for
// Draw to use. Pieces already seen just fade in with the card, while new ones also grow into
// place.
void CollectibleDisplay::UpdateScreenComponents(ScreenLevelEnded* screen)
{
    if (screen == nullptr || !hasItem)
    {
        return;
    }
    if (!built)
    {
        built = true;
        // The format receives two ints, found before total, so a text from the screen has to take
        // them in that order.
        String found =
            String::Format(screen->GetFormat(ScreenLevelEnded::TEXT_PARTS_FOUND), foundCount, pieceCount);
        SetText(screen->GetComp("item_desc"), found.CStr());
        const char* title = DataManager::GetFrameworkInstance()->GetValue(kCollectiblesFile, "DESCRIPTIONS",
                                                                          itemName.CStr(), "title");
        SetText(screen->GetComp("item_name"), title != nullptr ? Translate(title) : "");
        SetText(screen->GetComp("item_title"),
                Translate(screen->GetText(complete ? ScreenLevelEnded::TEXT_ITEM_COMPLETED
                                                   : ScreenLevelEnded::TEXT_ITEM_PIECE_FOUND)));
        if (Profile* profile = ActiveProfile())
        {
            // Passes the current state either way, so an incomplete item is recorded as false and
            // not left as it was.
            profile->SetAcknowledged("META_PERKS", itemName.CStr(), complete);
        }
    }
    for (Piece& piece : pieces)
    {
        if (piece.state != 1 && piece.state != 2)
        {
            continue;
        }
        // Reaches full opacity at a third of the card's fade: a card alpha of 0.2 gives 0.6.
        piece.alpha = Clamp01(3.0f * alpha);
        if (piece.state == 2)
        {
            piece.scale = 1.0f;
            continue;
        }
        // A new piece grows with the card's alpha until the card has been shown. After that the
        // scale stays at 1, so the piece does not shrink again while the card fades out.
        float d = shown ? 1.0f : alpha;
        piece.scale = d;
        if (d > 0.999999f && !soundPlayed)
        {
            // The flag belongs to the card, so several new pieces arriving together make one
            // sound.
            soundPlayed = true;
            PlaySound("sfx/mech-piece-get");
        }
        if (shown)
        {
            // After the card has been shown, new pieces follow its alpha directly. At 0.5 they are
            // half faded while pieces already seen are still opaque.
            piece.alpha = alpha;
        }
    }
    FadeArea(screen->GetComp("item_parent"), alpha);
}

void CollectibleDisplay::Draw(ScreenLevelEnded* screen)
{
    UIComp* marker = screen != nullptr ? screen->GetComp("item_image") : nullptr;
    if (marker == nullptr)
    {
        return;
    }
    // The pieces share this one point and are laid over each other in file order, later ones on
    // top. No world matrix is pushed here, so the UI scale is multiplied in by hand below.
    UIPoint at = marker->GetPosition();
    for (const Piece& piece : pieces)
    {
        if (piece.state == 0)
        {
            continue;
        }
        hud::SetAlpha(piece.alpha);
        hud::DrawBitmapRS(piece.bitmap, at.x, at.y, 0.0f, piece.scale * UIScale());
        // Put back to full so that later drawing does not inherit the piece's alpha.
        hud::SetAlpha(1.0f);
    }
}

// Closes the card and marks its new pieces as seen in the profile, so the next card for this item
// shows them without the growing effect. The states held in this card are left alone, so its
// closing fade still treats them as new.
void CollectibleDisplay::Advance()
{
    closing = true;
    DMArray* array = ItemArray(itemName.CStr());
    if (array == nullptr)
    {
        return;
    }
    for (int i = 0; i < array->GetNumberOfNodes(); ++i)
    {
        const char* id = PieceId(array, i);
        const char* value = id != nullptr ? ProfileValue("COLLECTIBLES", itemName.CStr(), id) : nullptr;
        // Only the exact text "1" is promoted. Missing values stay missing, so a piece not yet
        // found is not turned into a seen one.
        if (value != nullptr && strcmp(value, "1") == 0)
        {
            SetProfileValue("COLLECTIBLES", itemName.CStr(), id, "2");
        }
    }
}

// ---------------------------------------------------------------------------------------------------------

PerkDisplay::PerkDisplay(const char* list)
{
    priority = 25;
    perkList.Assign(list);
}

// Counts separators plus one: "a;b;c" gives 3 and an empty list 0. A trailing separator counts
// too, so "a;" gives 2, and Draw leaves the second cell blank.
int PerkDisplay::CountIds(const char* list)
{
    if (list == nullptr || list[0] == 0)
    {
        return 0;
    }
    int count = 1;
    for (const char* c = list; *c != 0; ++c)
    {
        count += *c == ';' ? 1 : 0;
    }
    return count;
}

// Steps the icons down as the list grows, so that more fit the marker: 10 perks are drawn at 0.7,
// 11 at 0.5.
float PerkDisplay::IconScale(int count)
{
    if (count <= 4)
    {
        return 0.8f;
    }
    if (count <= 10)
    {
        return 0.7f;
    }
    if (count <= 14)
    {
        return 0.5f;
    }
    if (count <= 20)
    {
        return 0.45f;
    }
    if (count <= 27)
    {
        return 0.37f;
    }
    return 0.3f;
}

void PerkDisplay::UpdateScreenComponents(ScreenLevelEnded* screen)
{
    built = true;
    if (screen != nullptr)
    {
        FadeArea(screen->GetComp("perks_marker"), alpha);
    }
}

void PerkDisplay::Draw(ScreenLevelEnded* screen)
{
    UIComp* marker = screen != nullptr ? screen->GetComp("perks_marker") : nullptr;
    if (marker == nullptr)
    {
        return;
    }
    // From here on the drawing uses the marker's own units, hence the sizes before scaling. The
    // push needs the PopWorld at the end, so do not return in between.
    hud::PushWorld(marker->GetWorldMatrix());
    hud::SetAlpha(screen->alpha);
    int count = CountIds(perkList.CStr());
    float w = marker->width_before_scaling;
    float h = marker->height_before_scaling;
    if (count == 0)
    {
        hud::DrawText(GameFont(1), w * 0.5f, h * 0.5f, screen->GetText(ScreenLevelEnded::TEXT_NO_PERKS));
    }
    else
    {
        float s = IconScale(count);
        float z = 144.0f * s;
        // Finds the rows needed, then spreads the icons evenly over them. For 12 perks in a width
        // of 600, the scale is 0.5 and the cell 72, so 8 fit, 2 rows are needed and each takes 6,
        // not 8 and 4. At least one must fit, or a narrow marker would lead to a division by zero.
        int fit = (int)(w / z);
        fit = fit > 1 ? fit : 1;
        int rows = (count + fit - 1) / fit;
        rows = rows > 1 ? rows : 1;
        int perRow = (count + rows - 1) / rows;
        const char* start = perkList.CStr();
        for (int i = 0; i < count; ++i)
        {
            // Cuts the list in place. The last id has no separator, so it runs to the terminator,
            // and start then rests there.
            const char* end = strchr(start, ';');
            String id;
            id.Assign(start, end != nullptr ? (int)(end - start) : (int)strlen(start));
            start = end != nullptr ? end + 1 : start + strlen(start);
            int r = i / perRow;
            int k = i % perRow;
            // The last row may be shorter and is centred by its own count: 7 icons at 4 per row
            // leave 3 in the second.
            int inRow = count - r * perRow < perRow ? count - r * perRow : perRow;
            // 72 is half the 144 cell, so the row is centred on the marker: three icons at scale
            // 0.5 in a width of 600 stand at 228, 300 and 372.
            float x = w * 0.5f - 72.0f * s * (float)(inRow - 1) + z * (float)k;
            float y = h * 0.5f - 72.0f * s * (float)(rows - 1) + z * (float)r;
            PlayerPerkInfo info;
            if (id.IsEmpty() || !PlayerRules_FindPerk(id.CStr(), 0, &info) || info.icon == nullptr)
            {
                // An empty or unknown id, or a perk without an icon, leaves a gap, as positions
                // come from the index in the list and not from what was drawn.
                continue;
            }
            if (info.epic)
            {
                Hud::Get().DrawEpicIcon(info.icon, x, y, s / UIScale(), screen->alpha);
            }
            else
            {
                hud::DrawBitmapRS(info.icon, x, y, 0.0f, s);
            }
        }
    }
    hud::SetAlpha(1.0f);
    hud::PopWorld();
}

// ---------------------------------------------------------------------------------------------------------

CoopStatsDisplay::CoopStatsDisplay()
{
    priority = 35;
    bar = AcquireBitmap("ui/gfx/statsbar.png");
    // The position in this table is the category index used by values, largest and labels, so its
    // order has to match the CATEGORY_ constants. The %d takes the player index, 0 to 3.
    const char* const keys[CATEGORY_COUNT] = {"damage_dealt_%d", "xp_collected_%d", "num_kills_%d",
                                              "powerups_collected_%d"};
    for (int p = 0; p < 4; ++p)
    {
        for (int k = 0; k < CATEGORY_COUNT; ++k)
        {
            String node = String::Format(keys[k], p);
            const char* text = ProfileValue("LastLevelResult", node.CStr(), "value");
            values[k][p] = text != nullptr ? (float)strtod(text, nullptr) : 0.0f;
            // The best player sets the scale of a category: 50, 200, 0 and 100 give a largest of
            // 200 and bars of 0.25, 1, 0 and 0.5.
            largest[k] = values[k][p] > largest[k] ? values[k][p] : largest[k];
        }
    }
}

CoopStatsDisplay::~CoopStatsDisplay()
{
    ReleaseBitmap(bar);
}

float CoopStatsDisplay::GetFraction(int category, int player) const
{
    // A category in which nobody scored returns 0 here and does not divide by zero. The negated
    // comparison also catches a value that is not a number.
    if (category < 0 || category >= CATEGORY_COUNT || player < 0 || player > 3 || !(largest[category] > 0.0f))
    {
        return 0.0f;
    }
    return values[category][player] / largest[category];
}

void CoopStatsDisplay::UpdateScreenComponents(ScreenLevelEnded* screen)
{
    if (screen == nullptr)
    {
        return;
    }
    if (!built)
    {
        built = true;
        labels[CATEGORY_DAMAGE].Assign(screen->GetText(ScreenLevelEnded::TEXT_DAMAGE));
        labels[CATEGORY_XP].Assign(screen->GetText(ScreenLevelEnded::TEXT_XP));
        labels[CATEGORY_KILLS].Assign(screen->GetText(ScreenLevelEnded::TEXT_KILLS));
        labels[CATEGORY_POWERUPS].Assign(screen->GetText(ScreenLevelEnded::TEXT_POWERUPS));
    }
    FadeArea(screen->GetComp("stats_marker"), alpha);
}

void CoopStatsDisplay::Draw(ScreenLevelEnded* screen)
{
    UIComp* marker = screen != nullptr ? screen->GetComp("stats_marker") : nullptr;
    if (marker == nullptr)
    {
        return;
    }
    // FadeArea sets this marker's alpha during the update, so reading it here makes the bars fade
    // with the card.
    float markerAlpha = marker->GetEffectiveAlpha();
    float scale = marker->GetScale();
    scale = scale > 0.0f ? scale : 1.0f;
    // Takes the marker's scale back out of its size, because the world matrix is pushed below: a
    // width of 800 at scale 2 is drawn as 400 units.
    float w = marker->width / scale;
    float h = marker->height / scale;
    // Saved because the default draw depth is set below, and given back as the last step.
    float depth = hud::GetDepth();
    hud::PushWorld(marker->GetWorldMatrix());
    hud::SetAlpha(markerAlpha);
    GetScreenManager().SetDefaultDrawDepth();
    GameDirector& director = GameDirector::Get();
    for (int k = 0; k < CATEGORY_COUNT; ++k)
    {
        for (int p = 0; p < 4; ++p)
        {
            float u = GetFraction(k, p);
            Player* player = director.GetPlayer(p);
            if (u < 0.000001f || player == nullptr)
            {
                // An absent or scoreless player leaves an empty slot, so each player keeps the
                // same place in every group.
                continue;
            }
            const Color& colour = player->colour;
            auto byte = [](float v) { return (uint32_t)(Clamp01(v) * 255.0f); };
            // Both products are cut to whole numbers: an opaque colour at a marker alpha of 0.5
            // gives 127. The cap at 255 matters because the shift by 24 would lose the higher
            // bits.
            uint32_t a = (uint32_t)(markerAlpha * truncf(255.0f * Clamp01(colour.a)));
            uint32_t argb =
                (a > 255 ? 255 : a) << 24 | byte(colour.r) << 16 | byte(colour.g) << 8 | byte(colour.b);
            // Each category takes a quarter of the width and each player a twentieth within it: at
            // width 800, category 1 and player 2 start at 200 + 80 = 280.
            float x = 0.25f * w * (float)k + 0.05f * w * (float)p;
            SetTextureFilter(1);
            // The bar stands on the marker's bottom edge and grows upwards: a fraction of 0.25 at
            // height 200 starts at 150 and is 50 high.
            hud::DrawQuad(bar, hud::MakeQuad(x, h * (1.0f - u), 20.0f, h * u, argb));
            SetTextureFilter(2);
        }
        hud::SetWhite();
        hud::SetTextAlign(0);
        hud::DrawText(GameFont(0), 0.25f * w * (float)k, h + 10.0f, labels[k].CStr());
    }
    hud::SetAlpha(1.0f);
    hud::SetTextAlign(0);
    hud::PopWorld();
    hud::SetDepth(depth);
}
