// The tutorial levels' stage script: a tutorial level has no waves of its own, so this one brings three
// small ones, each spread over some seconds so that a new player meets the monsters a few at a time, and lets
// the level end once they are beaten (the waves mode still waits for the last wave, its ten seconds and the
// last living enemy).
function OnGameStart()
{
    Game_AddMonsterWave(5, 6.0);
    Game_AddMonsterWave(7, 8.0);
    Game_AddMonsterWave(9, 8.0);
    Game_SetTutorialLevelCompleted();
}

function OnUpdate(dt)
{
}
