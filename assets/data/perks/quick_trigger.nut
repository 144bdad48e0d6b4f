// Perk: Your weapons fire 20% faster.
function OnMetaDataRead()
{
    return {
        id = "quick_trigger",
        name = "Quick Trigger",
        desc = "Your weapons fire 20% faster.",
        flavor = "A lighter spring.",
        serial_number = 2,
        icon = "perks/icons/quick_trigger.png",
        small_icon = "perks/icons/small/quick_trigger.png"
    };
}

function OnModifierRead()
{
    return {
        weapon_fire_rate_increase = 0.2
    };
}
