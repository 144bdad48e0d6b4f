// Nova: a ring of plasma bursts from the hero and burns every enemy close by.
// Each use runs in a VM of its own, so these globals belong to one burst.
user <- 0;
elapsed <- 0.0;

function OnMetaDataRead()
{
    return {
        id = "abilities/nova.nut",
        name = "Nova",
        description = "A burst of plasma around you harms every enemy close by.",
        activations_before_cooldown = 1,
        number_of_activations = 3,
        cooldown_time = 6.0,
        activation_cost = 0,
        cost_per_second = 0,
        activation_sound = "sfx/big_hit",
        icon = "abilities/icons/nova.png"
    };
}

function OnInitialize(handle, owner)
{
    user = handle;
    local at = StageObject_GetStagePosition(handle);
    if (at == null)
    {
        return false;
    }
    Game_CreateExplosion(at[0], at[1], 220.0, 90.0, "effects/explosion-plasma.xml", handle);
    Game_ShakeScreen(4.0, 20.0, 0.4);
    return true;
}

function OnUpdate(dt)
{
    elapsed += dt;
}

function IsFinished()
{
    return elapsed >= 0.5;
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
