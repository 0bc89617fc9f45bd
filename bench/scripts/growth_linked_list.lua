-- A live list of N small objects while 4N short-lived objects are made.
local n, head, sum = SCALE, nil, 0
for i = 0, n - 1 do head = {next = head, value = i & 255} end
local p = head
for i = 0, 4 * n - 1 do
  local t = {next = nil, value = i}
  sum = (sum + t.value + p.value) & 0xffffff
  p = p.next
  if p == nil then p = head end
end
print(sum)
