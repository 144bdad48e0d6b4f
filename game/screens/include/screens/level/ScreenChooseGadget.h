// The level-up choice, "ChooseGadget": the perk offers sends it three screen messages before pushing it:
// "levels" (the unspent level-ups), "player" (the players' actor handles, ';'-separated) and "gadgets" (up
// to three perk ids, ';'-separated). The buttons "SelectGadget_1" to "SelectGadget_3" (keys 1 to 3) give
// that perk to the players; "Reroll" (key R, a pad's Y) asks for new offers while the profile's
// "INFO"/"rerolls_left" lasts, and the ids it throws away are stored so that the next offers leave them out.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "framework/screens/Screen.h"

class ScreenChooseGadget : public Screen
{
  public:
    static constexpr int kMaxOffers = 3;

    ScreenChooseGadget();
    ~ScreenChooseGadget() override;
    bool Preload() override;
    void OnEnter() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;
    void OnDrawComponent(UIComp* comp) override;

    // Gives the offer at index (0-based) to the listed players and spends one level-up; false when there
    // is no such offer.
    bool Choose(int index);
    // New offers in place of the shown ones; false when no reroll is left.
    bool Reroll();
    // The profile's reroll counter (0 without a profile or value).
    static int GetRerollsLeft();
    // Shows the offers, the level-ups and the reroll counter.
    void Refresh();

    int levels = 0;
    Array<uint32_t> playerHandles;
    Array<String> offers;
};

ScreenChooseGadget* ScreenChooseGadget_Register();
void ScreenChooseGadget_Destroy();
