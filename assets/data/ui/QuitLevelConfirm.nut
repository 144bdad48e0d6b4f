// Asked by the pause menu's "Quit level": "Quit" leaves the level, "Cancel" goes back to the pause menu.
function OnClick(name)
{
	if (name == "button_1")
		UI_SendScreenMessage("PauseMenu", "QuitToMainMenu", "");
	else if (name == "button_2")
		UI_PopScreen("QuitLevelConfirm");
}

// Esc and a pad's B close it as its back button does.
function OnBackAction()
{
	UI_PopScreen("QuitLevelConfirm");
	return true;
}
