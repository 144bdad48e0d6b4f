// Lowers the ground under the pointer, most at the centre and tapering off at BRUSH_RADIUS.
function Lower(x, y)
{
    Stage_AdjustGroundHeightAtPosition(x.tofloat(), y.tofloat(), BRUSH_RADIUS.tofloat(), 4.0);
}

function OnMouseDownAtGroundPosition(x, y)
{
    Lower(x, y);
}

function OnMouseMoveAtGroundPosition(x, y)
{
    Lower(x, y);
}

function OnMouseUpAtGroundPosition(x, y)
{
}
