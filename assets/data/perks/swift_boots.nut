// Perk: You move 15% faster.
function OnMetaDataRead()
{
    return {
        id = "swift_boots",
        name = "Swift Boots",
        desc = "You move 15% faster.",
        flavor = "Salt-stained, but light.",
        serial_number = 3,
        icon = "perks/icons/swift_boots.png",
        small_icon = "perks/icons/small/swift_boots.png"
    };
}

function OnModifierRead()
{
    return {
        speed_increase = 0.15
    };
}
