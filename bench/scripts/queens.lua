-- Every placement of twelve queens on a 12 x 12 board, counted by recursion over
-- the rows with tables of the columns and diagonals taken.
local function place(row, n, columns, rising, falling)
  if row == n then return 1 end
  local count = 0
  for column = 0, n - 1 do
    if not columns[column] and not rising[row + column] and not falling[row - column + n - 1] then
      columns[column] = true
      rising[row + column] = true
      falling[row - column + n - 1] = true
      count = count + place(row + 1, n, columns, rising, falling)
      columns[column] = false
      rising[row + column] = false
      falling[row - column + n - 1] = false
    end
  end
  return count
end

local n = 12
local columns, rising, falling = {}, {}, {}
for i = 0, n - 1 do columns[i] = false end
for i = 0, 2 * n - 1 do rising[i] = false falling[i] = false end
print(place(0, n, columns, rising, falling))
