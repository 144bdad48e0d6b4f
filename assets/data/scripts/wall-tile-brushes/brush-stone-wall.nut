// A continuous stone wall: every painted cell joins the stone tileset, whose neighbours adapt to it.
function SetWallTile(column, row)
{
    Stage_SetWallTileFromTileset(column, row, "stone");
}
