-- DeltaBlue, the incremental dataflow constraint solver (Freeman-Benson and
-- Maloney), as in the published benchmark: a chain and a projection test, 40
-- times, printing the sum of the values it checks. OrderedCollection is the
-- same array with a size that the engine's twin keeps (its language has no
-- growable list); concrete constraints add themselves at the end of their
-- constructors, once all their fields are set.

local function class(parent)
  local c = {}
  c.__index = c
  if parent then setmetatable(c, {__index = parent}) end
  return c
end

-- Strengths, strongest first.
local Strength = class()
function Strength.new(value, name) return setmetatable({value = value, name = name}, Strength) end
local REQUIRED = Strength.new(0, "required")
local STRONG_PREFERRED = Strength.new(1, "strongPreferred")
local PREFERRED = Strength.new(2, "preferred")
local STRONG_DEFAULT = Strength.new(3, "strongDefault")
local NORMAL = Strength.new(4, "normal")
local WEAK_DEFAULT = Strength.new(5, "weakDefault")
local WEAKEST = Strength.new(6, "weakest")
local strengths = {[0] = REQUIRED, STRONG_PREFERRED, PREFERRED, STRONG_DEFAULT, NORMAL, WEAK_DEFAULT, WEAKEST, WEAKEST}
function Strength:nextWeaker() return strengths[self.value + 1] end

local function stronger(s1, s2) return s1.value < s2.value end
local function weaker(s1, s2) return s1.value > s2.value end
local function weakest(s1, s2) if weaker(s1, s2) then return s1 else return s2 end end

-- Directions of a binary constraint.
local NONE, FORWARD, BACKWARD = 0, 1, 2

local planner
local total = 0

local OrderedCollection = class()
function OrderedCollection.new() return setmetatable({items = {}, size = 0}, OrderedCollection) end
function OrderedCollection:add(x)
  self.items[self.size] = x
  self.size = self.size + 1
end
function OrderedCollection:at(i) return self.items[i] end
function OrderedCollection:removeFirst()
  local items = self.items
  local first = items[0]
  for i = 1, self.size - 1 do items[i - 1] = items[i] end
  self.size = self.size - 1
  items[self.size] = nil
  return first
end
function OrderedCollection:remove(x)
  local items, kept = self.items, 0
  for i = 0, self.size - 1 do
    if items[i] ~= x then
      items[kept] = items[i]
      kept = kept + 1
    end
  end
  for i = kept, self.size - 1 do items[i] = nil end
  self.size = kept
end

local Variable = class()
function Variable.new(name, initialValue)
  return setmetatable({value = initialValue, constraints = OrderedCollection.new(), determinedBy = nil, mark = 0,
                       walkStrength = WEAKEST, stay = true, name = name}, Variable)
end
function Variable:addConstraint(c) self.constraints:add(c) end
function Variable:removeConstraint(c)
  self.constraints:remove(c)
  if self.determinedBy == c then self.determinedBy = nil end
end

local Constraint = class()
function Constraint:addConstraint()
  self:addToGraph()
  planner:incrementalAdd(self)
end
-- Picks a way to satisfy this constraint and answers the constraint it
-- overrode, if any.
function Constraint:satisfy(mark)
  self:chooseMethod(mark)
  if not self:isSatisfied() then
    if self.strength == REQUIRED then print("Could not satisfy a required constraint!") end
    return nil
  end
  self:markInputs(mark)
  local out = self:output()
  local overridden = out.determinedBy
  if overridden ~= nil then overridden:markUnsatisfied() end
  out.determinedBy = self
  if not planner:addPropagate(self, mark) then print("Cycle encountered") end
  out.mark = mark
  return overridden
end
function Constraint:destroyConstraint()
  if self:isSatisfied() then planner:incrementalRemove(self) end
  self:removeFromGraph()
end
function Constraint:isInput() return false end

local UnaryConstraint = class(Constraint)
function UnaryConstraint.init(c, v, strength)
  c.strength = strength
  c.myOutput = v
  c.satisfied = false
  return c
end
function UnaryConstraint:addToGraph()
  self.myOutput:addConstraint(self)
  self.satisfied = false
end
function UnaryConstraint:chooseMethod(mark)
  self.satisfied = self.myOutput.mark ~= mark and stronger(self.strength, self.myOutput.walkStrength)
end
function UnaryConstraint:isSatisfied() return self.satisfied end
function UnaryConstraint:markInputs(mark) end
function UnaryConstraint:output() return self.myOutput end
function UnaryConstraint:recalculate()
  self.myOutput.walkStrength = self.strength
  self.myOutput.stay = not self:isInput()
  if self.myOutput.stay then self:execute() end
end
function UnaryConstraint:markUnsatisfied() self.satisfied = false end
function UnaryConstraint:inputsKnown(mark) return true end
function UnaryConstraint:removeFromGraph()
  if self.myOutput ~= nil then self.myOutput:removeConstraint(self) end
  self.satisfied = false
end

-- Holds a variable at its value while the planner looks for a plan.
local StayConstraint = class(UnaryConstraint)
function StayConstraint.new(v, strength)
  local c = UnaryConstraint.init(setmetatable({}, StayConstraint), v, strength)
  c:addConstraint()
  return c
end
function StayConstraint:execute() end

-- Marks a variable as changed from outside.
local EditConstraint = class(UnaryConstraint)
function EditConstraint.new(v, strength)
  local c = UnaryConstraint.init(setmetatable({}, EditConstraint), v, strength)
  c:addConstraint()
  return c
end
function EditConstraint:isInput() return true end
function EditConstraint:execute() end

local BinaryConstraint = class(Constraint)
function BinaryConstraint.init(c, var1, var2, strength)
  c.strength = strength
  c.v1 = var1
  c.v2 = var2
  c.direction = NONE
  return c
end
function BinaryConstraint:chooseMethod(mark)
  local v1, v2 = self.v1, self.v2
  if v1.mark == mark then
    self.direction = (v2.mark ~= mark and stronger(self.strength, v2.walkStrength)) and FORWARD or NONE
  end
  if v2.mark == mark then
    self.direction = (v1.mark ~= mark and stronger(self.strength, v1.walkStrength)) and BACKWARD or NONE
  end
  if weaker(v1.walkStrength, v2.walkStrength) then
    self.direction = stronger(self.strength, v1.walkStrength) and BACKWARD or NONE
  else
    self.direction = stronger(self.strength, v2.walkStrength) and FORWARD or BACKWARD
  end
end
function BinaryConstraint:addToGraph()
  self.v1:addConstraint(self)
  self.v2:addConstraint(self)
  self.direction = NONE
end
function BinaryConstraint:isSatisfied() return self.direction ~= NONE end
function BinaryConstraint:markInputs(mark) self:input().mark = mark end
function BinaryConstraint:input() if self.direction == FORWARD then return self.v1 else return self.v2 end end
function BinaryConstraint:output() if self.direction == FORWARD then return self.v2 else return self.v1 end end
function BinaryConstraint:recalculate()
  local ihn, out = self:input(), self:output()
  out.walkStrength = weakest(self.strength, ihn.walkStrength)
  out.stay = ihn.stay
  if out.stay then self:execute() end
end
function BinaryConstraint:markUnsatisfied() self.direction = NONE end
function BinaryConstraint:inputsKnown(mark)
  local i = self:input()
  return i.mark == mark or i.stay or i.determinedBy == nil
end
function BinaryConstraint:removeFromGraph()
  if self.v1 ~= nil then self.v1:removeConstraint(self) end
  if self.v2 ~= nil then self.v2:removeConstraint(self) end
  self.direction = NONE
end

-- dest = src * scale + offset, or src from dest backwards.
local ScaleConstraint = class(BinaryConstraint)
function ScaleConstraint.new(src, scale, offset, dest, strength)
  local c = BinaryConstraint.init(setmetatable({}, ScaleConstraint), src, dest, strength)
  c.scale = scale
  c.offset = offset
  c:addConstraint()
  return c
end
function ScaleConstraint:addToGraph()
  BinaryConstraint.addToGraph(self)
  self.scale:addConstraint(self)
  self.offset:addConstraint(self)
end
function ScaleConstraint:removeFromGraph()
  BinaryConstraint.removeFromGraph(self)
  if self.scale ~= nil then self.scale:removeConstraint(self) end
  if self.offset ~= nil then self.offset:removeConstraint(self) end
end
function ScaleConstraint:markInputs(mark)
  BinaryConstraint.markInputs(self, mark)
  self.scale.mark = mark
  self.offset.mark = mark
end
function ScaleConstraint:execute()
  if self.direction == FORWARD then
    self.v2.value = self.v1.value * self.scale.value + self.offset.value
  else
    self.v1.value = (self.v2.value - self.offset.value) // self.scale.value
  end
end
function ScaleConstraint:recalculate()
  local ihn, out = self:input(), self:output()
  out.walkStrength = weakest(self.strength, ihn.walkStrength)
  out.stay = ihn.stay and self.scale.stay and self.offset.stay
  if out.stay then self:execute() end
end

-- dest = src.
local EqualityConstraint = class(BinaryConstraint)
function EqualityConstraint.new(var1, var2, strength)
  local c = BinaryConstraint.init(setmetatable({}, EqualityConstraint), var1, var2, strength)
  c:addConstraint()
  return c
end
function EqualityConstraint:execute() self:output().value = self:input().value end

local Plan = class()
function Plan.new() return setmetatable({list = OrderedCollection.new()}, Plan) end
function Plan:addConstraint(c) self.list:add(c) end
function Plan:size() return self.list.size end
function Plan:constraintAt(i) return self.list:at(i) end
function Plan:execute()
  local list = self.list
  for i = 0, list.size - 1 do list:at(i):execute() end
end

local Planner = class()
function Planner.new() return setmetatable({currentMark = 0}, Planner) end
function Planner:incrementalAdd(c)
  local mark = self:newMark()
  local overridden = c:satisfy(mark)
  while overridden ~= nil do overridden = overridden:satisfy(mark) end
end
function Planner:incrementalRemove(c)
  local out = c:output()
  c:markUnsatisfied()
  c:removeFromGraph()
  local unsatisfied = self:removePropagateFrom(out)
  local strength = REQUIRED
  repeat
    for i = 0, unsatisfied.size - 1 do
      local u = unsatisfied:at(i)
      if u.strength == strength then self:incrementalAdd(u) end
    end
    strength = strength:nextWeaker()
  until strength == WEAKEST
end
function Planner:newMark()
  self.currentMark = self.currentMark + 1
  return self.currentMark
end
function Planner:makePlan(sources)
  local mark = self:newMark()
  local plan = Plan.new()
  local todo = sources
  while todo.size > 0 do
    local c = todo:removeFirst()
    if c:output().mark ~= mark and c:inputsKnown(mark) then
      plan:addConstraint(c)
      c:output().mark = mark
      self:addConstraintsConsumingTo(c:output(), todo)
    end
  end
  return plan
end
function Planner:extractPlanFromConstraints(constraints)
  local sources = OrderedCollection.new()
  for i = 0, constraints.size - 1 do
    local c = constraints:at(i)
    if c:isInput() and c:isSatisfied() then sources:add(c) end
  end
  return self:makePlan(sources)
end
function Planner:addPropagate(c, mark)
  local todo = OrderedCollection.new()
  todo:add(c)
  while todo.size > 0 do
    local d = todo:removeFirst()
    if d:output().mark == mark then
      self:incrementalRemove(c)
      return false
    end
    d:recalculate()
    self:addConstraintsConsumingTo(d:output(), todo)
  end
  return true
end
function Planner:removePropagateFrom(out)
  out.determinedBy = nil
  out.walkStrength = WEAKEST
  out.stay = true
  local unsatisfied = OrderedCollection.new()
  local todo = OrderedCollection.new()
  todo:add(out)
  while todo.size > 0 do
    local v = todo:removeFirst()
    for i = 0, v.constraints.size - 1 do
      local c = v.constraints:at(i)
      if not c:isSatisfied() then unsatisfied:add(c) end
    end
    local determining = v.determinedBy
    for i = 0, v.constraints.size - 1 do
      local next = v.constraints:at(i)
      if next ~= determining and next:isSatisfied() then
        next:recalculate()
        todo:add(next:output())
      end
    end
  end
  return unsatisfied
end
function Planner:addConstraintsConsumingTo(v, coll)
  local determining = v.determinedBy
  local cc = v.constraints
  for i = 0, cc.size - 1 do
    local c = cc:at(i)
    if c ~= determining and c:isSatisfied() then coll:add(c) end
  end
end

-- A long chain of equality constraints, its first variable edited.
local function chainTest(n)
  planner = Planner.new()
  local prev, first, last = nil, nil, nil
  for i = 0, n do
    local v = Variable.new("v" .. tostring(i), 0)
    if prev ~= nil then EqualityConstraint.new(prev, v, REQUIRED) end
    if i == 0 then first = v end
    if i == n then last = v end
    prev = v
  end
  StayConstraint.new(last, STRONG_DEFAULT)
  local edit = EditConstraint.new(first, PREFERRED)
  local edits = OrderedCollection.new()
  edits:add(edit)
  local plan = planner:extractPlanFromConstraints(edits)
  for i = 0, 99 do
    first.value = i
    plan:execute()
    total = total + i
    if last.value ~= i then print("Chain test failed.") end
  end
end

local function change(v, newValue)
  local edit = EditConstraint.new(v, PREFERRED)
  local edits = OrderedCollection.new()
  edits:add(edit)
  local plan = planner:extractPlanFromConstraints(edits)
  for i = 0, 9 do
    v.value = newValue
    plan:execute()
  end
  edit:destroyConstraint()
end

-- Many scale constraints sharing scale and offset, edited from both ends.
local function projectionTest(n)
  planner = Planner.new()
  local scale = Variable.new("scale", 10)
  local offset = Variable.new("offset", 1000)
  local src, dst = nil, nil
  local dests = OrderedCollection.new()
  for i = 0, n - 1 do
    src = Variable.new("src" .. tostring(i), i)
    dst = Variable.new("dst" .. tostring(i), i)
    dests:add(dst)
    StayConstraint.new(src, NORMAL)
    ScaleConstraint.new(src, scale, offset, dst, REQUIRED)
  end
  change(src, 17)
  total = total + dst.value
  if dst.value ~= 1170 then print("Projection 1 failed") end
  change(dst, 1050)
  total = total + src.value
  if src.value ~= 5 then print("Projection 2 failed") end
  change(scale, 5)
  for i = 0, n - 2 do
    total = total + dests:at(i).value
    if dests:at(i).value ~= i * 5 + 1000 then print("Projection 3 failed") end
  end
  change(offset, 2000)
  for i = 0, n - 2 do
    total = total + dests:at(i).value
    if dests:at(i).value ~= i * 5 + 2000 then print("Projection 4 failed") end
  end
end

for i = 0, 39 do
  chainTest(100)
  projectionTest(100)
end
print(total)
