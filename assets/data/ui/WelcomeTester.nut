// The greeting of tester builds, shown over the main menu on every entry; OK goes back to the menu.
function OnClick(name)
{
	if (name == "button_1")
		UI_PopScreen("WelcomeTester");
}

// Esc and a pad's B close it as its back button does.
function OnBackAction()
{
	UI_PopScreen("WelcomeTester");
	return true;
}
