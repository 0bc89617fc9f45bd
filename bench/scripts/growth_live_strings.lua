-- A live table of N strings while 4N short-lived strings are made.
local n, keep, sum = SCALE, {}, 0
for i = 0, n - 1 do keep[i + 1] = "key" .. tostring(i) end
for i = 0, 4 * n - 1 do
  local t = "t" .. tostring(i)
  sum = (sum + #t + #keep[i % n + 1]) & 0xffffff
end
print(sum)
