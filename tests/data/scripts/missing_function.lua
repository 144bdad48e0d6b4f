-- Calls a global that nobody added.
before = true
NoSuchFunction(1)
after = true
