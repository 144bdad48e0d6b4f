// Elite upgrade: twice the health and a little more speed.
function OnMetaDataRead()
{
    return {
        id = "hardened",
        name = "Hardened",
        serial_number = 60
    };
}

function OnModifierRead()
{
    return {
        creature_health_increase = 1,
        creature_speed_increase = 0.15
    };
}
