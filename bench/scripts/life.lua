-- Conway's game of life on a wrapped 64 x 64 board held as an array of rows,
-- each cell's neighbours counted with two small loops.
local function neighbours(grid, x, y, w, h)
  local count = 0
  for dy = -1, 1 do
    for dx = -1, 1 do
      if (dx ~= 0 or dy ~= 0) and grid[(y + dy + h) % h + 1][(x + dx + w) % w + 1] ~= 0 then count = count + 1 end
    end
  end
  return count
end

local w, h, seed = 64, 64, 3
local grid, next = {}, {}
for y = 1, h do
  grid[y], next[y] = {}, {}
  for x = 1, w do
    seed = (seed * 1103515245 + 12345) & 0x7fffffff
    grid[y][x] = (seed >> 16) % 3 == 0 and 1 or 0
    next[y][x] = 0
  end
end
for generation = 1, 150 do
  for y = 0, h - 1 do
    local row = next[y + 1]
    for x = 0, w - 1 do
      local n = neighbours(grid, x, y, w, h)
      if grid[y + 1][x + 1] ~= 0 then row[x + 1] = (n == 2 or n == 3) and 1 or 0
      else row[x + 1] = n == 3 and 1 or 0 end
    end
  end
  grid, next = next, grid
end
local alive = 0
for y = 1, h do
  for x = 1, w do alive = alive + grid[y][x] end
end
print(alive)
