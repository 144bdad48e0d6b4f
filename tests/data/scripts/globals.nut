// Leaves globals behind and includes a second file that sees them.
counter <- 1;
Include("res://scripts/included.nut");
