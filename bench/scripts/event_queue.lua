-- A discrete event simulation: a hundred customers whose next events wait
-- in a binary heap ordered by time, over an array made once for up to a
-- quarter of a million events. Each step takes the earliest event, counts it
-- and schedules the customer's next one as a new object, so the events die
-- young beside the large array.
local function push(heap, count, event)
  count = count + 1
  local i, t = count, event.time
  while i > 1 do
    local parent = i // 2
    if heap[parent].time <= t then break end
    heap[i] = heap[parent]
    i = parent
  end
  heap[i] = event
  return count
end

local function pop(heap, count)
  local top, i = heap[1], 1
  local last = heap[count]
  count = count - 1
  local t = last.time
  while true do
    local child = 2 * i
    if child > count then break end
    if child + 1 <= count and heap[child + 1].time < heap[child].time then child = child + 1 end
    if t <= heap[child].time then break end
    heap[i] = heap[child]
    i = child
  end
  heap[i] = last
  return top
end

local capacity, customers, steps, heap, count = 250000, 100, 300000, {}, 0
local seed, now, kinds, visits, busiest = 42, 0, {0, 0, 0, 0}, {}, 1
for i = 1, capacity do heap[i] = false end
for i = 1, customers do
  visits[i] = 0
  seed = (seed * 1103515245 + 12345) & 0x7fffffff
  count = push(heap, count, {time = seed % 1000, customer = i, kind = (seed >> 8) % 4})
end
for i = 1, steps do
  local e = pop(heap, count)
  count = count - 1
  now = e.time
  kinds[e.kind + 1] = kinds[e.kind + 1] + 1
  visits[e.customer] = visits[e.customer] + 1
  seed = (seed * 1103515245 + 12345) & 0x7fffffff
  count = push(heap, count, {time = now + 1 + seed % (100 + 10 * e.kind), customer = e.customer, kind = (seed >> 8) % 4})
end
for i = 1, customers do
  if visits[i] > visits[busiest] then busiest = i end
end
print(now .. " " .. kinds[1] .. " " .. kinds[2] .. " " .. kinds[3] .. " " .. kinds[4] .. " " .. (busiest - 1) .. " " .. visits[busiest])
