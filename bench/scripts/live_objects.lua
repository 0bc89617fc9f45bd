-- Short-lived objects beside a large live array: a quarter of a million
-- numbers stay in one array while half a million pairs are made, read once
-- and dropped.
local live, made, keep, sum = 250000, 500000, {}, 0
for i = 0, live - 1 do keep[i + 1] = i & 255 end
for i = 0, made - 1 do
  local p = {a = i, b = i >> 3}
  sum = (sum + p.a - p.b + keep[i % live + 1]) & 0xffffff
end
print(sum)
