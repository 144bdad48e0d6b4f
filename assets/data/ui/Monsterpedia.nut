// The monster encyclopedia: a row's button marks the levels where that monster is met on the world map.
function OnClick(name)
{
	if (name == "Close")
		UI_PopScreen("Monsterpedia");
	else if (name == "hide_marks")
	{
		UI_SendScreenMessage("WorldMap", "display_monsters", "");
		UI_PopScreen("Monsterpedia");
	}
	else if (name.len() > 5 && name.slice(0, 5) == "show_")
	{
		// The rows' buttons carry the monster's id from the encyclopedia file.
		UI_SendScreenMessage("WorldMap", "display_monsters", name.slice(5));
		UI_PopScreen("Monsterpedia");
	}
}

// Esc and a pad's B close it as its back button does.
function OnBackAction()
{
	UI_PopScreen("Monsterpedia");
	return true;
}
