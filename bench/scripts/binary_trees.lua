-- Builds and checks many short-lived binary trees beside one long-lived tree:
-- the collector's load.
local Tree = {}
Tree.__index = Tree

function Tree.new(item, depth)
  local t = setmetatable({item = item}, Tree)
  if depth > 0 then
    local item2 = item + item
    depth = depth - 1
    t.left = Tree.new(item2 - 1, depth)
    t.right = Tree.new(item2, depth)
  end
  return t
end

function Tree:check()
  if self.left == nil then return self.item end
  return self.item + self.left:check() - self.right:check()
end

local minDepth, maxDepth = 4, 12
local stretchDepth = maxDepth + 1
print("stretch tree of depth " .. stretchDepth .. " check: " .. Tree.new(0, stretchDepth):check())

local longLivedTree = Tree.new(0, maxDepth)
local iterations = 1 << maxDepth
local depth = minDepth
while depth < stretchDepth do
  local check = 0
  for i = 1, iterations do
    check = check + Tree.new(i, depth):check() + Tree.new(-i, depth):check()
  end
  print((iterations * 2) .. " trees of depth " .. depth .. " check: " .. check)
  iterations = iterations // 4
  depth = depth + 2
end
print("long lived tree of depth " .. maxDepth .. " check: " .. longLivedTree:check())
