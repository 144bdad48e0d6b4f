// The tutorial levels' stage script: a tutorial level has no waves of its own, so this one brings small
// waves that grow slowly, each spread over some seconds so that a new player meets the monsters a few at a
// time, and lets the level end once they are beaten (the waves mode still waits for the last wave, its ten
// seconds and the last living enemy). Each level's creature count multiplier scales the waves, so the
// same script grows harder from one tutorial level to the next.
function OnGameStart()
{
    // Nothing else on screen says how to play. Players on the keyboard and mouse and on gamepads share the
    // screen (in co-op at once), so the line names both.
    Game_AddUIMessage("Move: WASD or left stick   Aim: Mouse or right stick   Fire: hold the left button or right trigger");
    // A single monster first, then pairs: one learns to aim before having to keep moving.
    Game_AddMonsterWave(1, 8.0);
    Game_AddMonsterWave(2, 10.0);
    Game_AddMonsterWave(2, 10.0);
    Game_AddMonsterWave(3, 12.0);
    Game_AddMonsterWave(3, 12.0);
    Game_AddMonsterWave(4, 14.0);
    Game_AddMonsterWave(4, 14.0);
    Game_AddMonsterWave(5, 16.0);
    Game_SetTutorialLevelCompleted();
}

function OnUpdate(dt)
{
}
