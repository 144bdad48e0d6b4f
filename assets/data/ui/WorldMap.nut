// The map's close control leads back to the title menu; the screen's code handles the rest.
function OnClick(name)
{
	if (name == "close")
		UI_SwitchScreen("MainMenu");
}
