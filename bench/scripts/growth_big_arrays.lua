-- One live array of N numbers while N / 256 arrays of 20,000 items each are
-- made and dropped (each larger than a chunk of the heap).
local n, keep, sum = SCALE, {}, 0
for i = 0, n - 1 do keep[i + 1] = i & 255 end
for i = 0, n // 256 - 1 do
  local big = table.create and table.create(20000) or {}
  for k = 1, 20000 do big[k] = false end
  big[i % 20000 + 1] = i
  sum = (sum + big[i % 20000 + 1] + keep[(i * 7) % n + 1]) & 0xffffff
end
print(sum)
