// The collection screen.
#include "screens/menus/ScreenCollection.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "MenuSupport.h"
#include "cv/AudioManager.h"
#include "cv/BlendMode.h"
#include "cv/Bitmap.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/Font.h"
#include "cv/LocalizationManager.h"
#include "cv/Matrix4.h"
#include "cv/UnsetHook.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/UnlockManager.h"
#include "ui/UICompButton.h"
#include "ui/UICompEmitter.h"
#include "ui/UISet.h"

namespace
{
// Owned by the Register and Destroy functions at the end; null means that no screen exists.
ScreenCollection* s_screen = nullptr;

constexpr const char* kFile = "meta-game/collectibles/collectibles.xml";
// A card's name is this prefix plus its index in the list. The trailing underscore keeps the
// details icon, "collectible_icon", from matching.
constexpr const char* kIconPrefix = "collectible_icon_";

// Indices into texts. The order must match kSources in UpdateLocalizations, or labels would show
// each other's wording.
enum
{
    TEXT_FOUND,
    TEXT_FOUND_COUNT,
    TEXT_NOT_FOUND,
    TEXT_PIECES,
    TEXT_LEVEL,
    TEXT_MAXED,
};

// Accepts null, as optional values from the data file are passed straight in: null gives an empty
// string, and a text without a translation gives itself.
const char* Translate(const char* text)
{
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const char* translated =
        localization != nullptr && text != nullptr ? localization->Translate(text) : nullptr;
    return translated != nullptr ? translated : (text != nullptr ? text : "");
}

// A translated format with exactly the two numbers its source has; anything else falls back to the source.
String FormatTwo(const String& format, const char* source, int a, int b)
{
    const char* f = format.CStr();
    int conversions = 0;
    bool plain = true;
    // The scan moves on by two characters, past the percent sign and what follows it, so "%%d"
    // counts as an escaped percent sign and not as a number.
    for (const char* at = strchr(f, '%'); at != nullptr; at = strchr(at + 2, '%'))
    {
        if (at[1] == 'd')
        {
            conversions++;
        }
        else if (at[1] != '%')
        {
            plain = false;
        }
        // A percent sign that ends the string must stop the loop here, since at + 2 would point
        // past the terminator.
        if (at[1] == '\0')
        {
            break;
        }
    }
    return String::Format(plain && conversions == 2 ? f : source, a, b);
}

// Gives null for a missing or empty name and when the graphics interface is not there, so callers
// can pass an optional value and test only the result.
cv_bitmap_t* GetBitmap(const char* name)
{
    cv_graphics_api_t* g = menus::Graphics();
    return name != nullptr && name[0] != '\0' && g != nullptr && g->GetBitmap != nullptr ? g->GetBitmap(name)
                                                                                         : nullptr;
}

void PlaySound(const char* name)
{
    cv_api_t* api = menus::Api();
    if (api == nullptr || api->audio == nullptr || api->audio->GetSound == nullptr)
    {
        return;
    }
    if (cv_sound_t* sound = api->audio->GetSound(name))
    {
        AudioManager::Get()->PlaySound(sound, 1.0f, 0.0f, 1.0f);
    }
}

// The number after the prefix in a component name; -1 without the prefix or for a negative number.
int IndexAfter(const char* name, const char* prefix)
{
    const char* at = name != nullptr ? strstr(name, prefix) : nullptr;
    if (at == nullptr)
    {
        return -1;
    }
    int index = atoi(at + strlen(prefix));
    return index < 0 ? -1 : index;
}
} // namespace

ScreenCollection::ScreenCollection()
{
    SetName("Collection");
}

ScreenCollection::~ScreenCollection()
{
    delete uiSet;
    uiSet = nullptr;
}

// The price grows with the level as cost * (level + 1)^1.2, rounded to a multiple of 5. A cost of
// 100 is 100 at level 0; at level 1 it is about 229.7, whose fifth rounds to 46, giving 230.
int ScreenCollection::Price(int cost, int level)
{
    double power = pow((double)level + 1.0, 1.2000000476837158);
    float product = (float)((double)cost * power);
    float fifth = product * 0.2f;
    // A cost or level from the files so large that the price would leave the int range (or a level below
    // -1, which has no power) asks the largest price; a cost below 0 is free rather than paying crystals out.
    const float largest = 429496704.0f; // five times this still fits
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // up at the largest price.
    if (!(fifth <= largest))
    {
        fifth = largest;
    }
    if (fifth < 0.0f)
    {
        fifth = 0.0f;
    }
    // Rounding the fifth and then multiplying is what makes the price a multiple of 5. A very
    // small cost can become free: 2 gives 0.4, which rounds to 0.
    return 5 * (int)lroundf(fifth);
}

bool ScreenCollection::Preload()
{
    if (!LoadUISet("ui/"))
    {
        CV_Core_Log(CV_LOG_WARNING, "Collection: the screen's UI file could not be loaded.");
    }
    return true;
}

// Fetches the labels and reloads the collectibles, because their titles and descriptions are
// translated while loading. This is also what fills the list, so it has to run before the screen
// has any cards to show.
void ScreenCollection::UpdateLocalizations()
{
    static const char* const kSources[6] = {
        "Found", "Found: %d/%d", "Not found", "Pieces collected: %d/%d", "Level %d/%d", "Maxed out"};
    for (int i = 0; i < 6; ++i)
    {
        texts[i].Assign(Translate(kSources[i]));
    }
    ScreenManager::SetCompText(GetComp("button_purchase"), "%s", Translate("Buy"));
    LoadCollectibles();
}

void ScreenCollection::LoadCollectibles()
{
    // Emptied first, so a reload does not add duplicates, and a missing file or array leaves an
    // empty list, not an old one.
    list.Free();
    DataManager* data = DataManager::GetFrameworkInstance();
    DMDatabase* database = data != nullptr ? data->GetDatabase(kFile) : nullptr;
    const DMArray* descriptions = database != nullptr ? database->GetArray("DESCRIPTIONS") : nullptr;
    if (descriptions == nullptr)
    {
        return;
    }
    for (int n = 0; n < descriptions->GetNodeCount(); ++n)
    {
        const DMNode* node = descriptions->GetNodeByIndex(n);
        if (node == nullptr || node->GetId() == nullptr)
        {
            continue;
        }
        // Hidden entries take no index. If the second of three entries is hidden, the third
        // becomes index 1 and uses "collectible_icon_1".
        if (menus::IsTrueText(node->GetValue("hidden")))
        {
            continue;
        }
        CollectibleInfo info;
        info.id.Assign(node->GetId());
        info.title.Assign(Translate(node->GetValue("title")));
        info.desc.Assign(Translate(node->GetValue("desc")));
        const char* cost = node->GetValue("cost");
        const char* levels = node->GetValue("levels");
        // A missing cost or level count reads as 0. Zero levels means that the collectible cannot
        // be bought.
        info.cost = cost != nullptr ? atoi(cost) : 0;
        info.levels = levels != nullptr ? atoi(levels) : 0;
        info.bitmap = GetBitmap(node->GetValue("bitmap"));
        // The pieces stand in another array of the same file, named by the collectible's id.
        // Without such an array the collectible has no pieces.
        const DMArray* pieces = database->GetArray(node->GetId());
        for (int p = 0; pieces != nullptr && p < pieces->GetNodeCount(); ++p)
        {
            const DMNode* pieceNode = pieces->GetNodeByIndex(p);
            if (pieceNode == nullptr)
            {
                continue;
            }
            CollectiblePiece piece;
            piece.id.Assign(pieceNode->GetId() != nullptr ? pieceNode->GetId() : "");
            piece.bitmap = GetBitmap(pieceNode->GetValue("bitmap"));
            info.pieces.Add(piece);
        }
        list.Add(info);
    }
}

// The level comes from the unlock manager on every call and is not stored here, so it is up to
// date right after a purchase. An index outside the list gives 0.
int ScreenCollection::Level(int index) const
{
    return index >= 0 && index < list.Count() ? UnlockManager::Get().GetMetaPerkLevel(list[index].id.CStr())
                                              : 0;
}

// The one test that decides whether a purchase goes ahead; the Buy button and the hint flag use it
// too.
bool ScreenCollection::IsPurchasable(int index) const
{
    if (index < 0 || index >= list.Count())
    {
        return false;
    }
    const CollectibleInfo& info = list[index];
    int level = Level(index);
    // A negative level count means no upper limit, 0 means not for sale, and a positive count is
    // the highest level. With 3 levels, levels 0 to 2 can be raised and level 3 cannot.
    bool levelsLeft = info.levels < 0 || (info.levels > 0 && level < info.levels);
    return levelsLeft && MetaCrystals::Get().GetAetherCrystals() >= Price(info.cost, level);
}

bool ScreenCollection::AnyPurchasable() const
{
    for (int i = 0; i < list.Count(); ++i)
    {
        if (IsPurchasable(i))
        {
            return true;
        }
    }
    return false;
}

// Counts the pieces stored in the active profile. One stored value is not counted as a piece, so
// three values mean two found; with nothing stored the -1 becomes 0.
int ScreenCollection::FoundPieces(int index) const
{
    Profile* profile = menus::ActiveProfile();
    if (profile == nullptr || index < 0 || index >= list.Count())
    {
        return 0;
    }
    int stored = profile->GetNumberOfValuesInArrayNode("COLLECTIBLES", list[index].id.CStr()) - 1;
    return stored < 0 ? 0 : stored;
}

// Picks the wording by kind: two or more pieces show a piece count, fewer than one level shows
// found or not found, and the rest show the level. The index is not checked here, so the caller
// must pass a valid one, as Select does.
String ScreenCollection::ProgressText(int index) const
{
    const CollectibleInfo& info = list[index];
    int pieces = info.pieces.Count();
    if (pieces >= 2)
    {
        // The total is one less than the number of pieces, to match how FoundPieces counts: five
        // pieces read as "0/4" to "4/4".
        return FormatTwo(texts[TEXT_PIECES], "Pieces collected: %d/%d", FoundPieces(index), pieces - 1);
    }
    if (info.levels < 1)
    {
        return UnlockManager::Get().IsMetaPerkActive(info.id.CStr()) ? texts[TEXT_FOUND]
                                                                     : texts[TEXT_NOT_FOUND];
    }
    return FormatTwo(texts[TEXT_LEVEL], "Level %d/%d", Level(index), info.levels);
}

void ScreenCollection::RefreshIcons()
{
    // Wide enough for the grid of cards and the details column beside it.
    UIComp* panel = GetComp("panel");
    if (panel != nullptr)
    {
        panel->SetPropertyValueFromString("ninepatch.rectangle_width", "1180");
        panel->UpdateLayout();
    }
    UIComp* aligner = GetComp("collectible_aligner");
    if (aligner != nullptr)
    {
        aligner->SetSize(764.0f, -1.0f);
    }
    int crystals = MetaCrystals::Get().GetAetherCrystals();
    // A card past the list would be a blank button.
    for (int i = list.Count();; ++i)
    {
        UIComp* comp = GetComp(String::Format("%s%d", kIconPrefix, i).CStr());
        if (comp == nullptr)
        {
            break;
        }
        ScreenManager::SetCompVisible(comp, false);
    }
    for (int i = 0; i < list.Count(); ++i)
    {
        String name = String::Format("%s%d", kIconPrefix, i);
        UIComp* comp = GetComp(name.CStr());
        if (comp == nullptr)
        {
            continue;
        }
        // Shown again explicitly, as an earlier refresh with a shorter list may have hidden this
        // card.
        ScreenManager::SetCompVisible(comp, true);
        comp->custom_draw = true;
        // Cards with pieces get no icon of their own: DrawCollectible draws their piece bitmaps
        // instead.
        if (comp->type != UICOMP_BUTTON || list[i].pieces.Count() > 0)
        {
            continue;
        }
        UICompButton* button = static_cast<UICompButton*>(comp);
        button->SetIconBitmap(list[i].bitmap);
        // Full strength for perks already active and for those the player can pay for now. The
        // rest are dimmed, including inactive ones with zero levels, however many crystals there
        // are.
        bool bright = UnlockManager::Get().IsMetaPerkActive(list[i].id.CStr()) ||
                      (crystals >= Price(list[i].cost, Level(i)) && list[i].levels != 0);
        button->iconColor.a = bright ? 1.0f : 0.2f;
    }
}

// Makes the collectible the current one and fills the details column. An index outside the list
// changes nothing, so with an empty list the column keeps what it had. The Buy button is not
// touched here: callers follow up with UpdatePurchaseButton.
void ScreenCollection::Select(int index)
{
    if (index < 0 || index >= list.Count())
    {
        return;
    }
    selected = index;
    const CollectibleInfo& info = list[index];
    int level = Level(index);
    int price = Price(info.cost, level);
    ScreenManager::SetCompText(GetComp("item_title"), "%s", info.title.CStr());
    ScreenManager::SetCompText(GetComp("item_description"), "%s", info.desc.CStr());
    ScreenManager::SetCompText(GetComp("item_level"), "%s", ProgressText(index).CStr());
    UIComp* purchase = GetComp("item_purchase");
    if (purchase != nullptr)
    {
        ScreenManager::SetCompText(purchase, "%d |img src='ui/gfx/crystal_shard.png'|", price);
        // A price of 0 hides this control; a price the player cannot pay leaves it visible but
        // inactive.
        ScreenManager::SetCompVisible(purchase, price != 0 && level < info.levels);
        ScreenManager::SetCompActive(purchase, MetaCrystals::Get().GetAetherCrystals() >= price);
    }
    UIComp* icon = GetComp("collectible_icon");
    if (icon != nullptr)
    {
        // Bright once owned: fewer than two pieces go by the level or the active perk, otherwise
        // enough pieces must have been found, one fewer than the list holds.
        bool white = info.pieces.Count() < 2
                         ? level > 0 || UnlockManager::Get().IsMetaPerkActive(info.id.CStr())
                         : FoundPieces(index) >= info.pieces.Count() - 1;
        float shade = white ? 1.0f : 0.2f;
        icon->color.r = shade;
        icon->color.g = shade;
        icon->color.b = shade;
    }
}

void ScreenCollection::UpdatePurchaseButton()
{
    ScreenManager::SetCompActive(GetComp("button_purchase"), IsPurchasable(selected));
}

// Buys one level of the selected collectible. The check is repeated here because a click on a card
// can arrive without passing the Buy button's state; a refusal only plays a sound.
void ScreenCollection::Purchase()
{
    if (!IsPurchasable(selected))
    {
        PlaySound("sfx/locked");
    }
    else
    {
        const CollectibleInfo& info = list[selected];
        // The price is taken at the current level, before the level is raised, and the level goes
        // up only if the payment succeeded. The other order would charge the next level's price.
        if (MetaCrystals::Get().ChangeCrystals(-Price(info.cost, Level(selected)), true))
        {
            UnlockManager& unlocks = UnlockManager::Get();
            int level = unlocks.RaiseMetaPerkLevel(info.id.CStr());
            if (CV_HookSet(unlocks.Services().OnMetaPerkReceived, "UnlockServices.OnMetaPerkReceived"))
            {
                unlocks.Services().OnMetaPerkReceived(info.id.CStr(), true);
            }
            DirectorServices& director = GameDirector::Get().Services();
            if (director.LogPlayEvent != nullptr)
            {
                // RaiseMetaPerkLevel's result goes into the event, so a first purchase that
                // returns 1 ends in "level_1".
                String event = String::Format("Purchased:Meta:%s:level_%d", info.id.CStr(), level);
                director.LogPlayEvent(event.CStr());
            }
            PlaySound("sfx/invention_upgrade");
            // Saved after both the payment and the new level, so that one save holds the two
            // together.
            ProfileManager::Get().SaveAllProfiles();
        }
        // Only marked here: the next Update rebuilds the cards, whose brightness may have changed
        // with the crystals spent.
        refreshPending = true;
    }
    // Selecting the same index again reloads its level, price and shade after the purchase.
    Select(selected);
    UpdatePurchaseButton();
}

// The cards are prepared before the first one is selected, and the button comes last because it
// depends on the selection. The list must have been loaded by UpdateLocalizations by then.
void ScreenCollection::OnEnter()
{
    RefreshIcons();
    Select(0);
    touchSelection = false;
    UpdatePurchaseButton();
}

void ScreenCollection::OnLeave()
{
    ProfileManager::Get().SaveAllProfiles();
}

// On the one key it knows, stores in the active profile whether anything can be bought now. Other
// keys, and the value sent along, are ignored.
void ScreenCollection::OnScreenMessage(const char* key, const char* value)
{
    (void)value;
    if (key == nullptr || strcmp(key, "UpdatePurchaseable") != 0)
    {
        return;
    }
    if (Profile* profile = menus::ActiveProfile())
    {
        profile->SetValue("UI_HINTS", "collection", "show", AnyPurchasable() ? "1" : "0");
    }
}

bool ScreenCollection::OnSelectionChanged(PointerState* pointer, UIComp* to, UIComp* from)
{
    // The screen manager tells the component the selection moves onto first, then the one it leaves.
    (void)from;
    // True when the product has virtual controls and the pointer is not a selector. The flag
    // decides what a click on a card means in OnClick.
    touchSelection =
        menus::ProductFeatureExists("VIRTUAL_CONTROLS") && pointer != nullptr && !pointer->isSelector;
    // With a selector or mouse, moving onto a card already shows it; with touch, the choice waits
    // for the click.
    if (!touchSelection && to != nullptr)
    {
        int index = IndexAfter(to->name.CStr(), kIconPrefix);
        if (index >= 0)
        {
            Select(index);
            // The Buy button says whether this one can be bought, not the one shown before.
            UpdatePurchaseButton();
        }
    }
    return true;
}

void ScreenCollection::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

bool ScreenCollection::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return true;
    }
    const char* name = comp->name.CStr();
    if (strcmp(name, "ok") == 0)
    {
        // The UI file's close control.
        GetScreenManager().PopScreen(this, true);
    }
    else if (strcmp(name, "button_purchase") == 0)
    {
        Purchase();
    }
    else if (strstr(name, kIconPrefix) != nullptr)
    {
        // A touch on a card only selects it, and buying needs the Buy button. Otherwise the card
        // was selected when the pointer moved onto it, so the click buys at once. Purchase works
        // on the selected index, not on the clicked name.
        if (touchSelection)
        {
            int index = IndexAfter(name, kIconPrefix);
            if (index >= 0)
            {
                Select(index);
            }
            UpdatePurchaseButton();
        }
        else
        {
            Purchase();
        }
    }
    return true;
}

void ScreenCollection::Update(float dt)
{
    (void)dt;
    ScreenManager& manager = GetScreenManager();
    if (manager.resizeMode || manager.editorMode)
    {
        return;
    }
    // Carries out the refresh that Purchase asked for, once, after which the flag is cleared.
    if (refreshPending)
    {
        RefreshIcons();
        refreshPending = false;
    }
    int crystals = MetaCrystals::Get().GetAetherCrystals();
    ScreenManager::SetCompText(GetComp("currency"), "%d |img src='ui/gfx/crystal_shard'|", crystals);
    UIComp* comp = GetComp("collectible_emitter");
    if (comp == nullptr || comp->type != UICOMP_EMITTER)
    {
        return;
    }
    UICompEmitter* emitter = static_cast<UICompEmitter*>(comp);
    // The emitter's interval sets the pace for all cards together; between two ticks nothing below
    // this point runs.
    if (emitter->timeInterval <= 0.0f || !manager.IsIntervalElapsed(emitter->timeInterval))
    {
        return;
    }
    for (int i = 0; i < list.Count(); ++i)
    {
        const CollectibleInfo& info = list[i];
        int level = Level(i);
        // The effect marks cards with a positive cost, a fixed number of levels, one of them still
        // open, and a price within reach. Collectibles without a level limit get none.
        if (info.cost <= 0 || info.levels <= 0 || level >= info.levels || crystals < Price(info.cost, level))
        {
            continue;
        }
        String name = String::Format("%s%d", kIconPrefix, i);
        UIComp* icon = GetComp(name.CStr());
        if (icon == nullptr)
        {
            continue;
        }
        // Elements (0, 3) and (1, 3) of the world matrix are the icon's translation, so the effect
        // appears at its position.
        Matrix4 world = icon->GetWorldMatrix();
        emitter->SpawnEffect(emitter->effect, 0, world.At(0, 3), world.At(1, 3), 0.0f, 0.0f);
    }
    cv_graphics_api_t* g = menus::Graphics();
    if (g != nullptr && g->SetBlendMode != nullptr && g->SetAlpha != nullptr)
    {
        float one = 1.0f;
        // Sets normal blending and full alpha after the effects, so that later drawing does not
        // depend on the state they leave.
        g->SetBlendMode(CV_BLEND_MODE_NORMAL);
        g->SetAlpha(&one);
    }
}

void ScreenCollection::OnDrawComponent(UIComp* comp)
{
    if (comp == nullptr)
    {
        return;
    }
    // The details icon has no number in its name, so it is matched by its full name and draws
    // whichever collectible is selected.
    if (strcmp(comp->name.CStr(), "collectible_icon") == 0)
    {
        DrawCollectible(comp, selected);
        return;
    }
    int index = IndexAfter(comp->name.CStr(), kIconPrefix);
    if (index >= 0)
    {
        DrawCollectible(comp, index);
    }
}

// Draws one line with a shadow: black, offset by 2, and then white on top. On return the colour is
// white, the alignment is as it was and the text transform is set to the given scale.
void ScreenCollection::DrawLabel(const char* text, float x, float y, float scale)
{
    cv_graphics_api_t* g = menus::Graphics();
    cv_font_t* font = GetScreenManager().defaultTextFont;
    if (g == nullptr || g->DrawText == nullptr || g->SetTextTransform == nullptr || g->SetColor == nullptr)
    {
        return;
    }
    float zero = 0.0f;
    float width = g->GetTextWidth != nullptr ? g->GetTextWidth(font, "%s", text) * scale : 0.0f;
    // Shrinks a text wider than 95 units times the scale. At scale 1, a text 190 wide gets 1 * 95
    // / 190 = 0.5 and is drawn 95 wide; narrower ones keep their scale.
    float fit = width > 95.0f * scale && width > 0.0f ? scale * (95.0f * scale / width) : scale;
    g->SetTextTransform(&fit, &fit, &zero);
    // The labels stand centred on (x, y); the alignment left by whatever drew before (on a screen's first
    // frame, another screen's text) must not place them.
    const int32_t before = g->GetTextAlign != nullptr ? g->GetTextAlign() : CV_ALIGN_CENTER;
    if (g->SetTextAlign != nullptr)
    {
        const int32_t centred = CV_ALIGN_CENTER;
        g->SetTextAlign(&centred);
    }
    float black = 0.0f;
    float white = 1.0f;
    float sx = x + 2.0f;
    float sy = y + 2.0f;
    g->SetColor(&black, &black, &black);
    g->DrawText(font, &sx, &sy, "%s", text);
    g->SetColor(&white, &white, &white);
    g->DrawText(font, &x, &y, "%s", text);
    g->SetTextTransform(&scale, &scale, &zero);
    if (g->SetTextAlign != nullptr)
    {
        g->SetTextAlign(&before);
    }
}

// Draws a row of count boxes centred on x, the first filled ones white inside. A count below 1
// draws nothing, and the colour is white afterwards.
void ScreenCollection::DrawPips(int filled, int count, float x, float y, float width)
{
    cv_graphics_api_t* g = menus::Graphics();
    if (g == nullptr || g->DrawRect == nullptr || g->SetColor == nullptr || count < 1)
    {
        return;
    }
    // One more share than there are boxes leaves half a box free at each end. With width 100 and 4
    // boxes, s is 20 and the boxes start at x - 40, x - 20, x and x + 20, ending at x + 40.
    float s = width / (float)(count + 1);
    float h = 0.1f * width;
    float black = 0.0f;
    float white = 1.0f;
    for (int i = 1; i <= count; ++i)
    {
        float bx = x - width / 2.0f + s * ((float)i - 0.5f);
        float w = s, hh = h;
        g->SetColor(&black, &black, &black);
        g->DrawRect(&bx, &y, &w, &hh);
        // Three nested rectangles make a box: a black edge, a white ring one unit inside it, and
        // the core one unit further in, white if filled and black if not.
        float x1 = bx + 1.0f, y1 = y + 1.0f, w1 = s - 2.0f, h1 = h - 2.0f;
        g->SetColor(&white, &white, &white);
        g->DrawRect(&x1, &y1, &w1, &h1);
        float x2 = bx + 2.0f, y2 = y + 2.0f, w2 = s - 4.0f, h2 = h - 4.0f;
        float inner = i <= filled ? 1.0f : 0.0f;
        g->SetColor(&inner, &inner, &inner);
        g->DrawRect(&x2, &y2, &w2, &h2);
    }
    g->SetColor(&white, &white, &white);
}

// Draws either a card or the large details icon. Both get the pieces; only a button goes on to
// labels and pips.
void ScreenCollection::DrawCollectible(UIComp* comp, int index)
{
    cv_graphics_api_t* g = menus::Graphics();
    if (comp == nullptr || index < 0 || index >= list.Count() || g == nullptr || g->DrawBitmapRS == nullptr ||
        g->SetColor == nullptr || g->SetAlpha == nullptr)
    {
        return;
    }
    const CollectibleInfo& info = list[index];
    float alpha = comp->GetEffectiveAlpha();
    g->SetAlpha(&alpha);
    Matrix4 world = comp->GetWorldMatrix();
    float x = world.At(0, 3);
    float y = world.At(1, 3);
    float scale = comp->GetScale();
    UICompButton* button = comp->type == UICOMP_BUTTON ? static_cast<UICompButton*>(comp) : nullptr;
    if (button != nullptr)
    {
        // A card's pieces stand in its upper half, its labels below them; the button's frame is placed by
        // its corner.
        UIPoint corner = comp->GetTopLeft();
        x = corner.x + 0.5f * comp->width;
        // The centre for the pieces lies 35% down the card. On a card 100 tall the pieces sit at
        // 35, the pips at 55 when nothing is scaled, and the label at 78.
        y = corner.y + 0.35f * comp->height;
    }
    float stateScale = button != nullptr ? button->GetStateScale() : 1.0f;
    float drawScale = button != nullptr ? scale * stateScale * button->iconScale : scale;
    Profile* profile = menus::ActiveProfile();
    float zero = 0.0f;
    // All pieces are drawn at the same point, one over another in file order, so together they
    // form a single picture.
    for (const CollectiblePiece& piece : info.pieces)
    {
        const char* value =
            profile != nullptr ? profile->GetValue("COLLECTIBLES", info.id.CStr(), piece.id.CStr()) : nullptr;
        // A piece counts as found when its stored value is 1 or more; without a profile or a value
        // it is drawn dark.
        float shade = value != nullptr && atoi(value) >= 1 ? 1.0f : 0.2f;
        g->SetColor(&shade, &shade, &shade);
        if (piece.bitmap != nullptr)
        {
            g->DrawBitmapRS(piece.bitmap, &x, &y, &zero, &drawScale);
        }
    }
    float one = 1.0f;
    // Back to white, so the shade of the last piece does not tint what is drawn next.
    g->SetColor(&one, &one, &one);
    if (button == nullptr)
    {
        return;
    }
    int level = Level(index);
    int price = Price(info.cost, level);
    float labelY = (comp->GetTopLeft().y + comp->height) - 0.22f * comp->height;
    float pipY = y + 0.2f * scale * stateScale * comp->height_before_scaling;
    float pipWidth = 0.65f * comp->width;
    String priceLabel = String::Format("|img src='ui/gfx/crystal_shard.png' scale=0.4|%d", price);
    // The kinds are tested in order, and pieces win over levels: a collectible with two or more
    // pieces shows its count even if it also has levels.
    if (info.pieces.Count() >= 2)
    {
        int found = FoundPieces(index);
        DrawLabel(FormatTwo(texts[TEXT_FOUND_COUNT], "Found: %d/%d", found, info.pieces.Count() - 1).CStr(),
                  x, labelY, scale);
        DrawPips(found, info.pieces.Count() - 1, x, pipY, pipWidth);
    }
    else if (info.levels < 0)
    {
        DrawLabel(priceLabel.CStr(), x, labelY, scale);
        // Without a level limit there is no total to draw as pips, so the level stands there as a
        // number, such as "x3".
        DrawLabel(String::Format("x%d", level).CStr(), x, pipY, 0.8f * scale);
    }
    else if (info.levels == 0)
    {
        // With no levels there is no price to show, so the label stays empty until the perk is
        // active.
        if (UnlockManager::Get().IsMetaPerkActive(info.id.CStr()))
        {
            DrawLabel(texts[TEXT_FOUND].CStr(), x, labelY, scale);
        }
    }
    else
    {
        DrawLabel(level < info.levels ? priceLabel.CStr() : texts[TEXT_MAXED].CStr(), x, labelY, scale);
        // Pips help only from two levels on: with a single level, the price or the maxed label
        // already tells the state.
        if (info.levels >= 2)
        {
            DrawPips(level, info.levels, x, pipY, pipWidth);
        }
    }
}

ScreenCollection* ScreenCollection_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenCollection();
    }
    return s_screen;
}

void ScreenCollection_Destroy()
{
    delete s_screen;
    // Without this reset, Register would hand out the deleted screen.
    s_screen = nullptr;
}
