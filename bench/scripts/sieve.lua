-- The primes below a million by the sieve of Eratosthenes, sieved three times
-- over one array of flags.
local n = 1000000
local flags = {}
local count = 0
for round = 1, 3 do
  for i = 0, n do flags[i] = true end
  count = 0
  for i = 2, n do
    if flags[i] then
      count = count + 1
      for j = i + i, n, i do flags[j] = false end
    end
  end
end
print(count)
