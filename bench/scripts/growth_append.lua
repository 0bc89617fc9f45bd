-- An array that only grows (doubled when full) to N items, a short-lived
-- string made beside every item appended.
local n, items, size, count, sum = SCALE, {}, 8, 0, 0
for i = 0, n - 1 do
  if count == size then
    local larger = {}
    for k = 1, count do larger[k] = items[k] end
    items = larger
    size = 2 * count
  end
  local t = "x" .. tostring(i)
  count = count + 1
  items[count] = i & 1023
  sum = (sum + #t + items[(i >> 1) + 1]) & 0xffffff
end
print(sum .. " " .. count)
