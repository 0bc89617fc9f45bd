-- A binary heap used as a priority queue over an array: pseudo-random keys
-- pushed and popped in rounds, each sift done with a swap function.
local function swap(a, i, j)
  local t = a[i]
  a[i] = a[j]
  a[j] = t
end

local function push(heap, count, key)
  count = count + 1
  local i = count
  heap[i] = key
  while i > 1 do
    local parent = i // 2
    if heap[parent] <= heap[i] then break end
    swap(heap, parent, i)
    i = parent
  end
  return count
end

local function pop(heap, count)
  local top, i = heap[1], 1
  heap[1] = heap[count]
  count = count - 1
  while true do
    local child = 2 * i
    if child > count then break end
    local last = child + 1
    if last <= count and heap[last] < heap[child] then child = last end
    if heap[i] <= heap[child] then break end
    swap(heap, i, child)
    i = child
  end
  return top
end

local size, heap, count, seed, sum, ordered = 20000, {}, 0, 42, 0, 1
for i = 1, size do heap[i] = 0 end
for round = 1, 12 do
  for i = 1, size do
    seed = (seed * 1103515245 + 12345) & 0x7fffffff
    count = push(heap, count, seed % 1000000)
  end
  local previous = -1
  while count > 0 do
    local key = pop(heap, count)
    count = count - 1
    if key < previous then ordered = 0 end
    previous = key
    sum = (sum * 31 + key) & 0xffffff
  end
end
print(sum .. " " .. ordered)
