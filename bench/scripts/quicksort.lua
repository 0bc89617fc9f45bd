-- Numbers from a linear congruential generator sorted by a recursive
-- quicksort over one array, five times, each sort checked.
local function sort(a, low, high)
  while low < high do
    local pivot = a[(low + high) // 2]
    local i, j = low, high
    while i <= j do
      while a[i] < pivot do i = i + 1 end
      while a[j] > pivot do j = j - 1 end
      if i <= j then
        a[i], a[j] = a[j], a[i]
        i = i + 1
        j = j - 1
      end
    end
    if j - low < high - i then
      sort(a, low, j)
      low = i
    else
      sort(a, i, high)
      high = j
    end
  end
end

local n = 100000
local a = {}
local seed = 42
local sorted, sum = 0, 0
for round = 1, 5 do
  for i = 1, n do
    seed = (seed * 1103515245 + 12345) & 0x7fffffff
    a[i] = seed % 1000000
  end
  sort(a, 1, n)
  local ok = true
  for i = 2, n do
    if a[i - 1] > a[i] then ok = false break end
  end
  if ok then sorted = sorted + 1 end
  sum = sum + a[n // 2 + 1]
end
print(sorted .. " " .. sum)
