PartFXParm("num_parts", 3)
PartFXParm("alpha" 0.5)
