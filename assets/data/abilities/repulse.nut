// Repulse: throws every enemy around the hero back and stuns it with a small jolt.
user <- 0;
elapsed <- 0.0;

function OnMetaDataRead()
{
    return {
        id = "abilities/repulse.nut",
        name = "Repulse",
        description = "Pushes the enemies around you away.",
        activations_before_cooldown = 1,
        number_of_activations = 4,
        cooldown_time = 4.0,
        activation_cost = 0,
        cost_per_second = 0,
        activation_sound = "sfx/thumps",
        icon = "abilities/icons/repulse.png"
    };
}

function OnInitialize(handle, owner)
{
    user = handle;
    Game_AddImpactToEnemies(handle, 320.0);
    local near = Game_QueryActorsInRadiusNotInFriendGroup(180.0, handle);
    if (near != null && near.len() > 0)
    {
        Game_DealDamageToActors(handle, near, 15.0, "ELECTRIC", "abilities/repulse.nut");
    }
    return true;
}

function OnUpdate(dt)
{
    elapsed += dt;
}

function IsFinished()
{
    return elapsed >= 0.25;
}

function OnTriggerDown()
{
}

function OnTriggerUp()
{
}

function OnDestroy()
{
}
