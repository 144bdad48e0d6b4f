// The note on newly opened planes; "Planes" leads on to the plane choice, "Continue" back to the map.
function OnClick(name)
{
	if (name == "button_1")
	{
		UI_PopScreen("DifficultyInfo");
		UI_PushScreen("Planes");
	}
	else if (name == "button_2")
		UI_PopScreen("DifficultyInfo");
}

// Esc and a pad's B close it as its back button does.
function OnBackAction()
{
	UI_PopScreen("DifficultyInfo");
	return true;
}
