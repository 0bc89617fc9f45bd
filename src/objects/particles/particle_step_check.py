#!/usr/bin/env python3
"""Independent model of one emitter particle under a constant force.

Single-precision arithmetic is imitated by rounding every operation to a
32-bit float. Prints, for each of the 60 steps after the start at time 0,
position and velocity as six numbers on one line.
"""
import math
import struct


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


class Generator:
    def __init__(self, seed):
        self.x = seed

    def get01(self):
        self.x = (self.x * 69069 + 69069) & 0x7FFFFFFF
        v = f32(f32(float(self.x)) * (1.0 / 2147483648.0))
        return v if v < 1.0 else f32(0.99999994)

    def get11(self):
        return f32(f32(2.0 * self.get01()) - 1.0)


# The emitter: a 100 x 50 pyramid at the origin, one particle in its store.
SIZE_X, SIZE_Y = 100.0, 50.0
A1, A2 = f32(0.4), f32(0.3)
SPEED, SPEED_VAR = 150.0, f32(0.3)
LIFETIME, LIFETIME_VAR = 1.0, f32(0.2)
FORCE = (0.0, -98.0, 0.0)
FPS = 30

r1 = Generator(12345)
r3 = Generator(12345)
r4 = Generator(12345)
# Start-up: one particle waits half a lifetime.
age = -f32(f32(LIFETIME * 1.0) / 2.0)
alive = False
pos = [0.0, 0.0, 0.0]
vel = [0.0, 0.0, 0.0]


def birth(dt):
    global pos, vel
    p = [f32(f32(r3.get01() - 0.5) * SIZE_X), f32(f32(r3.get01() - 0.5) * SIZE_Y), 0.0]
    h = f32(f32(r3.get01() - 0.5) * A1)
    v = f32(f32(r3.get01() - 0.5) * A2)
    d = [f32(-f32(math.sin(h)) * f32(math.cos(v))), f32(math.sin(v)), f32(f32(math.cos(h)) * f32(math.cos(v)))]
    s = f32(f32(f32(r4.get11() * SPEED_VAR) + 1.0) * SPEED)
    vel = [f32(c * s) for c in d]
    u = r1.get01()
    k = f32(u * dt)
    pos = [f32(p[i] + f32(vel[i] * k)) for i in range(3)]
    r1.get01()  # the emitter does not move: the interpolation draw changes nothing


def step(dt):
    global age, alive, pos, vel
    r5 = Generator(100)
    if abs(dt) >= 0.001:
        # The force proposes v + g dt; one proposal is its own average.
        vel = [f32(vel[i] + f32(FORCE[i] * dt)) for i in range(3)]
    new_age = f32(age + dt)
    roll = f32(r5.get01() + 1.0) > 1.0
    f = f32(f32(r1.get11() * LIFETIME_VAR) + 1.0)
    dies = f32(f32(LIFETIME * f) * f32(0.95)) < age
    unborn = age < 0.0
    born = age <= 0.0 and new_age >= 0.0
    if dies:
        birth(dt)
        new_age = f32(-0.01)
        alive = False
    elif born:
        birth(dt)
        alive = roll
    elif unborn:
        alive = False
    if alive:
        pos = [f32(pos[i] + f32(vel[i] * dt)) for i in range(3)]
    age = new_age


step(0.0)
dt = f32(1.0 / FPS)
for frame in range(1, 61):
    step(dt)
    print(' '.join('%.6f' % c for c in pos + vel))
