-- Does not compile: nothing of it may run.
ran = true
local = 
