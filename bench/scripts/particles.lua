-- Particles bouncing in a box, in whole units: each is an object whose
-- methods move it, bounce it off the walls and count its bounces.
local Particle = {}
Particle.__index = Particle

function Particle.new(x, y, vx, vy)
  return setmetatable({x = x, y = y, vx = vx, vy = vy, bounces = 0}, Particle)
end

-- The language divides longs towards zero.
local function quot(a, b)
  local q = a // b
  if q < 0 and q * b ~= a then q = q + 1 end
  return q
end

function Particle:Move(width, height)
  self.x = self.x + self.vx
  self.y = self.y + self.vy
  self.vy = self.vy - 1
  if self.x < 0 then
    self.x = -self.x
    self.vx = -self.vx
    self.bounces = self.bounces + 1
  elseif self.x > width then
    self.x = 2 * width - self.x
    self.vx = -self.vx
    self.bounces = self.bounces + 1
  end
  if self.y < 0 then
    self.y = -self.y
    self.vy = -self.vy - quot(self.vy, 16)
    self.bounces = self.bounces + 1
  end
end

function Particle:Energy() return self.vx * self.vx + self.vy * self.vy + 2 * self.y end

local count = 1000
local particles = {}
local seed = 7
for i = 1, count do
  seed = (seed * 1103515245 + 12345) & 0x7fffffff
  local x = seed % 10000
  seed = (seed * 1103515245 + 12345) & 0x7fffffff
  local y = seed % 10000
  seed = (seed * 1103515245 + 12345) & 0x7fffffff
  particles[i] = Particle.new(x, y, seed % 101 - 50, (seed >> 8) % 101 - 50)
end
for step = 1, 3000 do
  for i = 1, count do particles[i]:Move(10000, 10000) end
end
local energy, bounces = 0, 0
for i = 1, count do
  local p = particles[i]
  energy = energy + p:Energy()
  bounces = bounces + p.bounces
end
print(bounces .. " " .. energy)
