// The options' other pages open over this one and close back to it.
function OnClick(name)
{
	if (name == "tab_graphics")
		UI_PushScreen("Performance");
	else if (name == "tab_display")
		UI_PushScreen("DisplayOptions");
	else if (name == "tab_controls")
		UI_PushScreen("Controls");
}
