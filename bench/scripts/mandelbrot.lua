-- The points of a 600 x 400 grid that stay within the Mandelbrot set for a
-- hundred iterations: float arithmetic and comparisons on local variables.
-- The script language's floats have 32 bits and Lua's 64, so a few points
-- near the set's edge escape at other turns: the counts are printed to
-- hundreds and ten thousands.
local width, height, limit = 600, 400, 100
local inside, total = 0, 0
for py = 0, height - 1 do
  local cy = py * 2.0 / height - 1.0
  for px = 0, width - 1 do
    local cx = px * 3.0 / width - 2.0
    local x, y = 0.0, 0.0
    local i = 0
    while i < limit do
      local xx, yy = x * x, y * y
      if xx + yy > 4.0 then break end
      y = 2.0 * x * y + cy
      x = xx - yy + cx
      i = i + 1
    end
    if i == limit then inside = inside + 1 end
    total = total + i
  end
end
print((inside + 50) // 100 .. " " .. (total + 5000) // 10000)
