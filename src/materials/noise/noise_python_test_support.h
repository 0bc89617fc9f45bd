#pragma once
// The noise tables written again in Python from the noise functions' rules: the
// program's random generator with seed 100, the 1024-entry permutation and the
// unit gradients. Oracle scripts of the tests start with it.
namespace vorlan::test {

inline constexpr const char* kNoiseTablesPython = R"PY(import math, struct, sys

def f32(v):
    return struct.unpack('f', struct.pack('f', v))[0]

class Rng:
    def __init__(self, seed):
        self.x = seed
    def get01(self):
        self.x = (self.x * 69069 + 69069) & 0x7FFFFFFF
        v = f32(self.x / 2147483648.0)
        return v if v < 1.0 else f32(0.99999994)

N = 1024
rng = Rng(100)
perm = list(range(N))
grad = []
for i in range(N):
    g = [f32(1.0 - 2.0 * rng.get01()) for _ in range(4)]
    l = math.sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2])
    grad.append([g[0] / l, g[1] / l, g[2] / l])
for i in range(N - 1, 0, -1):
    j = int(rng.get01() * N)
    perm[i], perm[j] = perm[j], perm[i]
perm = perm + perm[:N + 2]
grad = grad + grad[:N + 2]
)PY";

}  // namespace vorlan::test
