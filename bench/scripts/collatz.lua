-- The longest Collatz chain starting below 100000: a loop with a branch in
-- its body, counted step by step.
local longest, start, total = 0, 0, 0
for n = 1, 100000 - 1 do
  local x = n
  local steps = 0
  while x ~= 1 do
    if x % 2 == 0 then
      x = x // 2
    else
      x = 3 * x + 1
    end
    steps = steps + 1
  end
  total = total + steps
  if steps > longest then
    longest = steps
    start = n
  end
end
print(start .. " " .. longest .. " " .. total)
