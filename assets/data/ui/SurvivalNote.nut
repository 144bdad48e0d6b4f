// The note on survival the map shows before a survival run: Back goes back to the map, Continue starts the run
// for the players who joined.
function OnClick(name)
{
	if (name == "button_1")
		UI_PopScreen("SurvivalNote");
	else if (name == "button_2")
	{
		UI_PopScreen("SurvivalNote");
		Meta_PlaySurvival();
	}
}

// Esc and a pad's B close it as its back button does.
function OnBackAction()
{
	UI_PopScreen("SurvivalNote");
	return true;
}
