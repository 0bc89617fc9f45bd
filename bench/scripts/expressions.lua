-- A recursive-descent evaluator of integer expressions over text: characters
-- read one by one, names cut out and compared, for many values of x.
local text, pos, length, x
local byte, sub = string.byte, string.sub

-- Quotients and remainders toward zero, as the other side's longs give them.
local function quotient(a, b)
  local q = a // b
  if q < 0 and q * b ~= a then q = q + 1 end
  return q
end
local function remainder(a, b) return math.fmod(a, b) end

local function skipSpaces()
  while pos <= length and byte(text, pos) == 32 do pos = pos + 1 end
end

local function isLetter(c) return c >= 97 and c <= 122 end

local function number()
  local value = 0
  while pos <= length do
    local c = byte(text, pos)
    if c < 48 or c > 57 then break end
    value = value * 10 + c - 48
    pos = pos + 1
  end
  return value
end

local expression

local function factor()
  skipSpaces()
  local c = byte(text, pos)
  if c == 40 then
    pos = pos + 1
    local value = expression()
    skipSpaces()
    pos = pos + 1
    return value
  end
  if c == 45 then
    pos = pos + 1
    return -factor()
  end
  if isLetter(c) then
    local start = pos
    while pos <= length and isLetter(byte(text, pos)) do pos = pos + 1 end
    local name = sub(text, start, pos - 1)
    if name == "x" then return x end
    skipSpaces()
    pos = pos + 1
    local a, b = expression(), nil
    skipSpaces()
    if byte(text, pos) == 44 then
      pos = pos + 1
      b = expression()
      skipSpaces()
    end
    pos = pos + 1
    if name == "min" then return a < b and a or b end
    if name == "max" then return a > b and a or b end
    if name == "abs" then return a < 0 and -a or a end
    return 0
  end
  return number()
end

local function term()
  local value = factor()
  while true do
    skipSpaces()
    if pos > length then break end
    local c = byte(text, pos)
    if c == 42 then
      pos = pos + 1
      value = value * factor()
    elseif c == 47 then
      pos = pos + 1
      value = quotient(value, factor())
    elseif c == 37 then
      pos = pos + 1
      value = remainder(value, factor())
    else break end
  end
  return value
end

expression = function()
  local value = term()
  while true do
    skipSpaces()
    if pos > length then break end
    local c = byte(text, pos)
    if c == 43 then
      pos = pos + 1
      value = value + term()
    elseif c == 45 then
      pos = pos + 1
      value = value - term()
    else break end
  end
  return value
end

local function calculate(source, value)
  text = source
  length = #source
  pos = 1
  x = value
  return expression()
end

local sources = {
  "1 + 2 * 3 - 4",
  "(x + 3) * (x - 2) % 1000",
  "max(x, 50) - min(x % 17, 9) * 3",
  "-(x * 2 + 7) / 3 + abs(x - 100)",
  "((x % 13) * (x % 7) + 11) / (x % 5 + 1)",
  "x * x % 9973 - x / 7 + max(abs(x - 5000), 17)",
}
local sum = 0
for i = 0, 12000 - 1 do
  for k = 1, 6 do sum = (sum + calculate(sources[k], i)) & 0xffffff end
end
print(sum .. " " .. calculate(sources[6], 12345))
