// Paints each cell with the chosen ground, upright and at full size.
function SetGroundTile(column, row, type)
{
    Stage_SetGroundTile(column, row, type, 0.0, 1.0);
}

// Erasing by fill comes here; the cell keeps its angle and colour for the next paint.
function RemoveGroundTile(column, row)
{
    Stage_RemoveGroundTile(column, row);
}
