// "Collection": the meta game's collectibles as a grid of buttons (inventions assembled from pieces, items
// simply found, upgrades bought in levels) with a detail panel and a purchase button that spends crystals.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "framework/screens/Screen.h"

struct cv_bitmap_t;

struct CollectiblePiece
{
    String id;
    cv_bitmap_t* bitmap = nullptr;
};

struct CollectibleInfo
{
    String id;
    String title;
    String desc;
    cv_bitmap_t* bitmap = nullptr;
    int32_t cost = 0;
    // Below 0: any number of purchases; 0: not for sale; 1 or more: that many levels.
    int32_t levels = 0;
    Array<CollectiblePiece> pieces;
};

class ScreenCollection : public Screen
{
  public:
    ScreenCollection();
    ~ScreenCollection() override;
    bool Preload() override;
    void OnDrawComponent(UIComp* comp) override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    void UpdateLocalizations() override;
    bool OnClick(UIComp* comp) override;
    // Esc closes it as its close control does.
    void OnBackAction() override;
    bool OnInputEvent(cv_event_t*) override { return true; }
    void OnScreenMessage(const char* key, const char* value) override;
    bool OnSelectionChanged(PointerState* pointer, UIComp* to, UIComp* from) override;

    // The price of the next level above the level.
    static int Price(int cost, int level);
    void LoadCollectibles();
    void RefreshIcons();
    void Select(int index);
    void UpdatePurchaseButton();
    void Purchase();
    bool AnyPurchasable() const;
    bool IsPurchasable(int index) const;
    int Level(int index) const;
    // "COLLECTIBLES"/id's stored values less one, at least 0.
    int FoundPieces(int index) const;
    // The detail panel's progress text.
    String ProgressText(int index) const;
    void DrawCollectible(UIComp* comp, int index);
    void DrawLabel(const char* text, float x, float y, float scale);
    void DrawPips(int filled, int count, float x, float y, float width);

    Array<CollectibleInfo> list;
    int selected = 0;
    bool refreshPending = false;
    bool touchSelection = false;
    // "Found", "Found: %d/%d", "Not found", "Pieces collected: %d/%d", "Level %d/%d", "Maxed out".
    String texts[6];
};

ScreenCollection* ScreenCollection_Register();
void ScreenCollection_Destroy();
