// The developer's list of the playable characters; Back returns to the menu.
function OnClick(name)
{
	if (name == "button_1")
		UI_PopScreen("CharacterSelection");
}

// Esc and a pad's B close it as its back button does.
function OnBackAction()
{
	UI_PopScreen("CharacterSelection");
	return true;
}
