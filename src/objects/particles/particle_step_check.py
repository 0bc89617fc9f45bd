#!/usr/bin/env python3
"""Independent model of an emitter's particles under a constant force.

Usage: particle_step_check.py COUNT STEPS

Single-precision arithmetic is imitated by rounding every operation to a
32-bit float. Prints, for each of the STEPS steps after the start at time 0,
one line per particle in store order: position, velocity and 1 when it is
alive (else 0), seven numbers.
"""
import math
import struct
import sys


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


# The emitter: a 100 x 50 pyramid at the origin.
SIZE_X, SIZE_Y = 100.0, 50.0
A1, A2 = f32(0.4), f32(0.3)
SPEED, SPEED_VAR = 150.0, f32(0.3)
LIFETIME, LIFETIME_VAR = 1.0, f32(0.2)
FORCE = (0.0, -98.0, 0.0)
FPS = 30


class Particle:
    def __init__(self, age):
        self.age = age
        self.alive = False
        self.pos = [0.0, 0.0, 0.0]
        self.vel = [0.0, 0.0, 0.0]


class Emitter:
    def __init__(self, count):
        # Every generator starts from the same seed; the births are spread
        # over one lifetime, the first particle waiting the shortest.
        self.r1, self.r3, self.r4 = Generator(12345), Generator(12345), Generator(12345)
        self.particles = [Particle(-f32(f32(LIFETIME * i) / float(count + 1))) for i in range(1, count + 1)]

    def birth(self, p, dt):
        r3 = self.r3
        start = [f32(f32(r3.get01() - 0.5) * SIZE_X), f32(f32(r3.get01() - 0.5) * SIZE_Y), 0.0]
        h = f32(f32(r3.get01() - 0.5) * A1)
        v = f32(f32(r3.get01() - 0.5) * A2)
        d = [f32(-f32(math.sin(h)) * f32(math.cos(v))), f32(math.sin(v)),
             f32(f32(math.cos(h)) * f32(math.cos(v)))]
        s = f32(f32(f32(self.r4.get11() * SPEED_VAR) + 1.0) * SPEED)
        p.vel = [f32(c * s) for c in d]
        k = f32(self.r1.get01() * dt)
        p.pos = [f32(start[i] + f32(p.vel[i] * k)) for i in range(3)]
        self.r1.get01()  # the emitter does not move: the interpolation draw changes nothing

    def step(self, dt):
        r5 = Generator(100)
        if abs(dt) >= 0.001:
            # The force proposes v + g dt for every particle; one proposal is its own average.
            for p in self.particles:
                p.vel = [f32(p.vel[i] + f32(FORCE[i] * dt)) for i in range(3)]
        for p in self.particles:
            new_age = f32(p.age + dt)
            roll = f32(r5.get01() + 1.0) > 1.0
            f = f32(f32(self.r1.get11() * LIFETIME_VAR) + 1.0)
            dies = f32(f32(LIFETIME * f) * f32(0.95)) < p.age
            unborn = p.age < 0.0
            born = p.age <= 0.0 and new_age >= 0.0
            if dies:
                self.birth(p, dt)
                new_age = f32(-0.01)
                p.alive = False
            elif born:
                self.birth(p, dt)
                p.alive = roll
            elif unborn:
                p.alive = False
            if p.alive:
                p.pos = [f32(p.pos[i] + f32(p.vel[i] * dt)) for i in range(3)]
            p.age = new_age


def main():
    count, steps = int(sys.argv[1]), int(sys.argv[2])
    emitter = Emitter(count)
    emitter.step(0.0)
    dt = f32(1.0 / FPS)
    for _ in range(steps):
        emitter.step(dt)
        for p in emitter.particles:
            print(' '.join('%.6f' % c for c in p.pos + p.vel), 1 if p.alive else 0)


main()
