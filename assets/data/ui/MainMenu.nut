// The main menu's buttons that lead to other screens; the screen's code handles the rest.
function OnClick(name)
{
	if (name == "Options")
		UI_PushScreen("Gameplay");
	else if (name == "Credits")
		UI_PushScreen("Credits");
}
