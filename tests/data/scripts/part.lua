-- Loaded by another file through dofile.
part_loaded = (part_loaded or 0) + 1
return "part", 2
