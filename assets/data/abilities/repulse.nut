// Repulse: throws every enemy around the hero back and stuns it with a small jolt.
user <- 0;
elapsed <- 0.0;
pushed <- false;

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
    local near = Game_QueryActorsInRadiusNotInFriendGroup(180.0, handle);
    if (near != null && near.len() > 0)
    {
        Game_DealDamageToActors(handle, near, 15.0, "ELECTRIC", "abilities/repulse.nut");
    }
    return true;
}

function OnUpdate(dt)
{
    // The push comes a frame after the jolt: a monster stops where an electric hit finds it, and would stop
    // the push with it.
    if (!pushed)
    {
        Game_AddImpactToEnemies(user, 320.0);
        pushed = true;
    }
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
