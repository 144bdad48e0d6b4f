// Perk: Kills give 25% more experience.
function OnMetaDataRead()
{
    return {
        id = "deep_lore",
        name = "Deep Lore",
        desc = "Kills give 25% more experience.",
        flavor = "The old books were right.",
        serial_number = 5,
        icon = "perks/icons/deep_lore.png",
        small_icon = "perks/icons/small/deep_lore.png"
    };
}

function OnModifierRead()
{
    return {
        xp_increase = 0.25
    };
}
