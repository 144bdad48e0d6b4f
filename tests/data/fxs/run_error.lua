PartFXParm("num_parts", 4)
local broken = nil
broken.field = 1
PartFXParm("num_parts", 9)
