// The quests screen closes from its close control; the screen's code handles the rest.
function OnClick(name)
{
	if (name == "Close")
		UI_PopScreen("Quests");
}
