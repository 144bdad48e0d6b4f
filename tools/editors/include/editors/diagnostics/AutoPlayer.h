// The game's own automatic test player: it walks through the game's screens pressing the button that suits
// each, starts levels from the world map at random, gives the players a random health bonus and plays the
// levels through four automatic player inputs. The key "0" turns a running level into four-player co-op
// driven automatically (with SHIFT the first player stays with the keyboard).
#pragma once

#include "cv/String.h"
#include "editors/diagnostics/AIPlayer.h"
#include "editors/diagnostics/AutoPlayerInput.h"

class AutoPlayer : public AIPlayer
{
  public:
    AutoPlayer();
    ~AutoPlayer() override = default;

    const char* GetName() override { return "QuillonGameAutoPlayer"; }
    void OnDisabled() override;
    void OnEnabled() override;
    bool IsInGame() override;
    bool IsBusy() override { return false; }
    const char* ChooseComponent(Screen* screen) override;
    bool UpdateGameplay(float dt) override;
    void OnUpdate(float dt) override;

    // Clears the drop-path request, resets slot k with player k and arms the perk.
    void ResetAll();

    AutoPlayerInput inputs[4];
    bool perkPending = false;
    bool coopLatch = false;
    String chosenComponent;
    Screen* lastTopScreen = nullptr;

  private:
    const char* ChooseWorldMapComponent(Screen* screen);
    void StartCoop();
    void GiveAutoPlayerPerk();
};
