// Co-op character selection, "CharacterSelectionCoop": four slots that gamepads join with A, confirm with A
// and leave with Y, and the touch or keyboard player through taps and on-screen buttons (Enter joins and
// accepts too). Once at least two
// players have joined and all of them accepted, one hero per slot is added and the world map opens.
#pragma once

#include <cstdint>

#include "framework/screens/Screen.h"

struct CoopSlot
{
    // -1 empty, 0 to 3 that gamepad, 4 the touch and keyboard player.
    int32_t device = -1;
    bool accepted = false;
};

class ScreenCharacterSelectionCoop : public Screen
{
  public:
    static constexpr int kSlotCount = 4;
    static constexpr int kTouchDevice = 4;

    ScreenCharacterSelectionCoop();
    ~ScreenCharacterSelectionCoop() override;
    bool Preload() override;
    void OnEnter() override;
    // Says how many gamepads are connected.
    void Update(float dt) override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;

    void UpdateSlot(int slot);
    void UpdateSlots();
    // preferredSlot -1: none.
    void JoinOrAccept(int device, int preferredSlot);
    // The slot holding the device leaves unless it accepted.
    void Leave(int device);
    void StartCoop();
    int FindSlot(int device) const;

    CoopSlot slots[kSlotCount];
    // The gamepad count the screen shows (-1: none shown yet).
    int shownGamepads = -1;
};

ScreenCharacterSelectionCoop* ScreenCharacterSelectionCoop_Register();
void ScreenCharacterSelectionCoop_Destroy();
