// Perk: Your weapons deal 25% more damage.
function OnMetaDataRead()
{
    return {
        id = "sharp_rounds",
        name = "Sharp Rounds",
        desc = "Your weapons deal 25% more damage.",
        flavor = "Every round filed by hand.",
        serial_number = 1,
        icon = "perks/icons/sharp_rounds.png",
        small_icon = "perks/icons/small/sharp_rounds.png"
    };
}

function OnModifierRead()
{
    return {
        weapon_damage_increase = 0.25
    };
}
