// Perk: You take 20% less damage.
function OnMetaDataRead()
{
    return {
        id = "thick_skin",
        name = "Thick Skin",
        desc = "You take 20% less damage.",
        flavor = "Scales grow where the tide touched.",
        serial_number = 4,
        icon = "perks/icons/thick_skin.png",
        small_icon = "perks/icons/small/thick_skin.png"
    };
}

function OnModifierRead()
{
    return {
        damage_resistance_increase = 0.2
    };
}
