// Powerup: the speed boost pick-up's ten seconds of haste.
function OnMetaDataRead()
{
    return {
        id = "speed_boost",
        name = "Speed Boost",
        desc = "Run faster for ten seconds.",
        duration = 10,
        serial_number = 40,
        icon = "perks/icons/swift_boots.png",
        small_icon = "perks/icons/small/swift_boots.png"
    };
}

function OnModifierRead()
{
    return {
        speed_increase = 0.5
    };
}
