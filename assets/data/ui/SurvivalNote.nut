// The note on survival the map shows before the survival arena; either button goes back to the map.
function OnClick(name)
{
	if (name == "button_1" || name == "button_2")
		UI_PopScreen("SurvivalNote");
}
