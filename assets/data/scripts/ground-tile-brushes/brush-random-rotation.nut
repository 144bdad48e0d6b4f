// Paints each cell turned by a quarter step chosen from its position, so large areas of one ground do not
// repeat visibly while painting the same cell again gives the same result.
function SetGroundTile(column, row, type)
{
    local turns = (column * 7 + row * 13) % 4;
    Stage_SetGroundTile(column, row, type, turns * 90.0, 1.0);
}
