// Powerup: the instant nuke, which burns out every monster around the one who takes it.
function OnMetaDataRead()
{
    return {
        id = "nuke",
        name = "Nuke",
        desc = "Destroys every monster around you.",
        duration = 0.5,
        serial_number = 41,
        icon = "powerups/icons/nuke.png",
        small_icon = "powerups/icons/small/nuke.png"
    };
}

function OnModifierRead()
{
    return {

    };
}

function OnActivated(handle)
{
    if (handle == 0)
    {
        return;
    }
    local near = Game_QueryActorsInRadiusNotInFriendGroup(700.0, handle);
    if (near != null && near.len() > 0)
    {
        Game_DealDamageToActors(handle, near, 100000.0, "EXPLOSION", "nuke");
    }
    Game_AddTimeDilation("nuke", 1.5, 0.3);
    Game_ShakeScreen(10.0, 20.0, 0.6);
}
