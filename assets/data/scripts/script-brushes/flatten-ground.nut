// Pulls the ground under the pointer back to the level z 0, fully at the centre and less toward
// BRUSH_RADIUS.
function Flatten(x, y)
{
    Stage_SetGroundHeightAtPosition(x.tofloat(), y.tofloat(), BRUSH_RADIUS.tofloat(), 0.0);
}

function OnMouseDownAtGroundPosition(x, y)
{
    Flatten(x, y);
}

function OnMouseMoveAtGroundPosition(x, y)
{
    Flatten(x, y);
}

function OnMouseUpAtGroundPosition(x, y)
{
}
