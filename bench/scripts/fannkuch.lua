-- Pancake flips over every permutation of n items: each permutation is
-- copied, its front reversed until the first item is 0, and the flips counted.
local function fannkuch(n)
  local perm1, perm, count = {}, {}, {}
  local maxFlips, checksum, permCount, r = 0, 0, 0, n
  for i = 1, n do perm1[i] = i - 1 perm[i] = 0 count[i] = 0 end
  while true do
    while r ~= 1 do
      count[r] = r
      r = r - 1
    end
    for i = 1, n do perm[i] = perm1[i] end
    local flips = 0
    local k = perm[1]
    while k ~= 0 do
      local i, j = 1, k + 1
      while i < j do
        perm[i], perm[j] = perm[j], perm[i]
        i = i + 1
        j = j - 1
      end
      flips = flips + 1
      k = perm[1]
    end
    if flips > maxFlips then maxFlips = flips end
    if permCount % 2 == 0 then checksum = checksum + flips
    else checksum = checksum - flips end
    while true do
      if r == n then
        print(checksum)
        return maxFlips
      end
      local first = perm1[1]
      for i = 1, r do perm1[i] = perm1[i + 1] end
      perm1[r + 1] = first
      count[r + 1] = count[r + 1] - 1
      if count[r + 1] > 0 then break end
      r = r + 1
    end
    permCount = permCount + 1
  end
end

print("Pfannkuchen(9) = " .. fannkuch(9))
