-- Words counted in a table of buckets: each key's hash from its characters,
-- each bucket an array of entries (key, count) that doubles when full.
local byte = string.byte

local function hash(key)
  local h = 0
  for i = 1, #key do h = (h * 31 + byte(key, i)) & 0xfffffff end
  return h
end

local Table = {}
Table.__index = Table

function Table.new(n)
  local t = setmetatable({buckets = {}, sizes = {}, capacities = {}, count = 0, n = n}, Table)
  for i = 1, n do
    t.buckets[i] = {}
    t.sizes[i] = 0
  end
  return t
end

function Table:Find(key)
  local b = hash(key) % self.n + 1
  local bucket = self.buckets[b]
  for i = 1, self.sizes[b] do
    local entry = bucket[i]
    if entry[1] == key then return entry end
  end
  return nil
end

function Table:Add(key)
  local b = hash(key) % self.n + 1
  local bucket, n = self.buckets[b], self.sizes[b]
  for i = 1, n do
    local entry = bucket[i]
    if entry[1] == key then
      entry[2] = entry[2] + 1
      return entry[2]
    end
  end
  bucket[n + 1] = {key, 1}
  self.sizes[b] = n + 1
  self.count = self.count + 1
  return 1
end

local syllables = {"ka", "lo", "mi", "ne", "ru", "sa", "to", "vi", "qu"}
local t, seed, most, mostKey, found = Table.new(1024), 5, 0, "", 0
for i = 1, 100000 do
  seed = (seed * 1103515245 + 12345) & 0x7fffffff
  local key = syllables[(seed >> 8) % 8 + 1] .. syllables[(seed >> 11) % 8 + 1] .. syllables[(seed >> 14) % 8 + 1] ..
    tostring((seed >> 17) % 10)
  local c = t:Add(key)
  if c > most or (c == most and key < mostKey) then
    most = c
    mostKey = key
  end
end
for i = 1, 100000 do
  seed = (seed * 1103515245 + 12345) & 0x7fffffff
  local key = syllables[(seed >> 8) % 9 + 1] .. syllables[(seed >> 11) % 8 + 1] .. syllables[(seed >> 14) % 8 + 1] ..
    tostring((seed >> 17) % 10)
  if t:Find(key) then found = found + 1 end
end
print(t.count .. " " .. most .. " " .. mostKey .. " " .. found)
