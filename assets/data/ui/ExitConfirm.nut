// Asked from the main menu's back action in builds with an exit button: "Quit" ends the program, "Cancel"
// goes back to the menu.
function OnClick(name)
{
	if (name == "button_1")
		CV_SignalShutdown();
	else if (name == "button_2")
		UI_PopScreen("ExitConfirm");
}

// Esc and a pad's B close it as its back button does.
function OnBackAction()
{
	UI_PopScreen("ExitConfirm");
	return true;
}
