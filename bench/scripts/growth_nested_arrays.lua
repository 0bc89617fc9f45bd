-- A live tree of arrays four wide, N leaves, while 4N short arrays are made.
local function build(depth)
  local a = {}
  for i = 0, 3 do a[i + 1] = depth == 0 and i or build(depth - 1) end
  return a
end
local n, roots, sum = SCALE, {}, 0
local r = n // 256
for i = 0, r - 1 do roots[i + 1] = build(3) end
for i = 0, 4 * n - 1 do
  local t = {i, nil, nil}
  sum = (sum + t[1] + roots[i % r + 1][(i & 3) + 1][2][3][4]) & 0xffffff
end
print(sum)
