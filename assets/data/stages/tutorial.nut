// The tutorial levels' stage script: a tutorial level has no waves of its own, so this one brings a few
// small ones at the start and lets the level end once they are beaten (the waves mode still waits for the
// last wave, its ten seconds and the last living enemy).
function OnGameStart()
{
    Game_AddMonsterWave(12, 2.0);
    Game_AddMonsterWave(16, 6.0);
    Game_AddMonsterWave(20, 6.0);
    Game_SetTutorialLevelCompleted();
}

function OnUpdate(dt)
{
}
