// The main menu's buttons that lead to other screens; the screen's code handles the rest.
function OnClick(name)
{
	if (name == "Options")
		UI_PushScreen("Gameplay");
	else if (name == "Credits")
		UI_PushScreen("Credits");
	else if (name == "Profiles")
		UI_PushScreen("Profiles");
	else if (name == "Leaderboards")
		UI_PushScreen("Leaderboards");
	else if (name == "Quit")
		UI_PushScreen("ExitConfirm");
	else if (name == "Qrv")
		UI_PushScreen("CharacterSelection");
}
