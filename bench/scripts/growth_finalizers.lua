-- N live objects beside N live numbers, while 4N objects with a finalizer
-- are made and die; the finalizers count them.
local finalized = 0
local handle = {__gc = function() finalized = finalized + 1 end}
local n, keep, cells, sum = SCALE, {}, {}, 0
for i = 0, n - 1 do
  keep[i + 1] = i & 255
  cells[i + 1] = {v = i & 7}
end
local h
for i = 0, 4 * n - 1 do
  h = setmetatable({id = i}, handle)
  sum = (sum + h.id + keep[i % n + 1] + cells[i % n + 1].v) & 0xffffff
end
h = nil
collectgarbage()
print(sum .. " " .. finalized)
