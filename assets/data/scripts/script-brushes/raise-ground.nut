// Raises the ground under the pointer, most at the centre and tapering off at BRUSH_RADIUS.
// Heights grow upward toward negative z.
function Raise(x, y)
{
    Stage_AdjustGroundHeightAtPosition(x.tofloat(), y.tofloat(), BRUSH_RADIUS.tofloat(), -4.0);
}

function OnMouseDownAtGroundPosition(x, y)
{
    Raise(x, y);
}

function OnMouseMoveAtGroundPosition(x, y)
{
    Raise(x, y);
}

function OnMouseUpAtGroundPosition(x, y)
{
}
