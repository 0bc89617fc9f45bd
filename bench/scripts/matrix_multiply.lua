-- Matrices held as tables of rows, multiplied by the three nested loops, ten
-- products of 100 x 100.
local function newMatrix(n, seed)
  local m = {}
  for i = 0, n - 1 do
    local row = {}
    for j = 0, n - 1 do row[j + 1] = math.fmod(i * 7 + j * 3 + seed, 11) - 5 end
    m[i + 1] = row
  end
  return m
end

local function multiply(a, b, n)
  local c = {}
  for i = 1, n do
    local row = {}
    for j = 1, n do
      local sum = 0
      for k = 1, n do sum = sum + a[i][k] * b[k][j] end
      row[j] = sum
    end
    c[i] = row
  end
  return c
end

local n = 100
local a, b = newMatrix(n, 1), newMatrix(n, 2)
local c
for round = 1, 10 do
  c = multiply(a, b, n)
  a = c
  for i = 1, n do
    for j = 1, n do a[i][j] = math.fmod(a[i][j], 1000) end
  end
end
local trace = 0
for i = 1, n do trace = trace + c[i][i] end
print(trace)
