// Where the map's close control and panel buttons lead; the screen's code handles the rest.
function OnClick(name)
{
	if (name == "close")
		UI_SwitchScreen("MainMenu");
	else if (name == "button_1")
		UI_PushScreen("Planes");
	else if (name == "collection")
		UI_PushScreen("Collection");
	else if (name == "daily_quests")
		UI_PushScreen("Quests");
	else if (name == "unlocks")
		UI_PushScreen("Unlocks");
	else if (name == "monsterpedia")
		UI_PushScreen("Monsterpedia");
}
