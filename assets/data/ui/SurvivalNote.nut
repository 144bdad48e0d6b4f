// The note on survival the map shows before the survival arena; either button goes back to the map.
function OnClick(name)
{
	if (name == "button_1" || name == "button_2")
		UI_PopScreen("SurvivalNote");
}

// Esc and a pad's B close it as its back button does.
function OnBackAction()
{
	UI_PopScreen("SurvivalNote");
	return true;
}
