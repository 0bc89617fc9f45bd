-- The live data grows to N strings, is dropped, and 8N short strings are
-- made afterwards beside a small live table.
local n, keep, sum = SCALE, {}, 0
for i = 0, n - 1 do keep[i + 1] = "key" .. tostring(i) end
keep = {}
for i = 0, 63 do keep[i + 1] = i end
for i = 0, 8 * n - 1 do
  local t = "t" .. tostring(i)
  sum = (sum + #t + keep[(i & 63) + 1]) & 0xffffff
end
print(sum)
