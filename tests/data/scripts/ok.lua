-- Uses the libraries every state has and leaves a global behind.
result = string.format("%d-%s", math.floor(7.9), table.concat({"a", "b"}, "+"))
local co = coroutine.create(function(x) coroutine.yield(x * 2) end)
local _, doubled = coroutine.resume(co, 21)
doubled_value = doubled
