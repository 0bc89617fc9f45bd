-- Fills a list of a million numbers, then sums it by walking it.
-- long() wraps the sum to 32 bits, as the engine's longs do.
local function long(x) x = x & 0xFFFFFFFF if x >= 0x80000000 then x = x - 0x100000000 end return x end

local list = {}
for i = 0, 1000000 - 1 do list[i + 1] = i end
local sum = 0
for _, v in ipairs(list) do sum = sum + v end
print(long(sum))
