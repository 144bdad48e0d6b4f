// Free-standing stone posts: only every other cell in both directions takes a wall tile, so a stroke
// leaves gaps to walk through.
function SetWallTile(column, row)
{
    if (column % 2 == 0 && row % 2 == 0)
    {
        Stage_SetWallTileFromTileset(column, row, "stone");
    }
}
