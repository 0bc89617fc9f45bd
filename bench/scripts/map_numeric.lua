-- Two million numbers into a map, summed back out, then removed, through the
-- same chained hash table over arrays that the engine's twin runs (its
-- language has no map): bucket heads, then key, value and next link per
-- entry, removed entries on a free list, doubling when full.
-- long() wraps the sum to 32 bits, as the engine's longs do.
local function long(x) x = x & 0xFFFFFFFF if x >= 0x80000000 then x = x - 0x100000000 end return x end

local NumberMap = {}
NumberMap.__index = NumberMap

-- Entries are numbered from 1; 0 ends a chain. Buckets are 0-based, so a
-- bucket's head sits at index bucket + 1.
function NumberMap.new()
  local m = setmetatable({count = 0, used = 0, free = 0, mask = 15}, NumberMap)
  m.heads = {}
  for i = 1, 16 do m.heads[i] = 0 end
  m.keys, m.values, m.links = {}, {}, {}
  return m
end

function NumberMap:grow()
  local size = (self.mask + 1) * 2
  local oldKeys, oldValues = self.keys, self.values
  self.mask = size - 1
  local heads, keys, values, links = {}, {}, {}, {}
  for i = 1, size do heads[i] = 0 end
  for i = 1, self.used do
    keys[i] = oldKeys[i]
    values[i] = oldValues[i]
    local bucket = (keys[i] ~ (keys[i] >> 7)) & self.mask
    links[i] = heads[bucket + 1]
    heads[bucket + 1] = i
  end
  self.heads, self.keys, self.values, self.links = heads, keys, values, links
end

function NumberMap:set(key, value)
  local bucket = (key ~ (key >> 7)) & self.mask
  local e = self.heads[bucket + 1]
  while e ~= 0 do
    if self.keys[e] == key then
      self.values[e] = value
      return
    end
    e = self.links[e]
  end
  if self.free ~= 0 then
    e = self.free
    self.free = self.links[e]
  else
    if self.used > self.mask then
      self:grow()
      bucket = (key ~ (key >> 7)) & self.mask
    end
    self.used = self.used + 1
    e = self.used
  end
  self.keys[e] = key
  self.values[e] = value
  self.links[e] = self.heads[bucket + 1]
  self.heads[bucket + 1] = e
  self.count = self.count + 1
end

function NumberMap:get(key)
  local e = self.heads[((key ~ (key >> 7)) & self.mask) + 1]
  while e ~= 0 do
    if self.keys[e] == key then return self.values[e] end
    e = self.links[e]
  end
  return nil
end

function NumberMap:remove(key)
  local bucket = (key ~ (key >> 7)) & self.mask
  local e, previous = self.heads[bucket + 1], 0
  while e ~= 0 do
    if self.keys[e] == key then
      if previous == 0 then self.heads[bucket + 1] = self.links[e]
      else self.links[previous] = self.links[e] end
      self.keys[e] = nil
      self.values[e] = nil
      self.links[e] = self.free
      self.free = e
      self.count = self.count - 1
      return
    end
    previous = e
    e = self.links[e]
  end
end

local map = NumberMap.new()
for i = 1, 2000000 do map:set(i, i) end
local sum = 0
for i = 1, 2000000 do sum = sum + map:get(i) end
print(long(sum))
for i = 1, 2000000 do map:remove(i) end
print(map.count)
