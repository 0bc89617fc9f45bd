#pragma once
// The independent step model in particle_step_check.py, run for a number of
// particles and steps, and our particles held against it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "objects/particle_data.h"
#include "python_script.h"

namespace vorlan::testing {

struct ModelParticle {
  float values[6];  // position, velocity
  bool alive;
};

// Step by step, the model's particles in store order; fewer steps when the
// model could not run to the end.
inline std::vector<std::vector<ModelParticle>> RunParticleModel(int32_t count, int32_t steps) {
  const std::string command = test::PythonInterpreter() +
                              " " VORLAN_SOURCE_DIR "/src/objects/particles/particle_step_check.py " +
                              std::to_string(count) + " " + std::to_string(steps);
  std::vector<std::vector<ModelParticle>> model;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return model;
  std::vector<ModelParticle> step;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    ModelParticle p{};
    int alive = 0;
    float* v = p.values;
    if (std::sscanf(line, "%f %f %f %f %f %f %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &alive) != 7) break;
    p.alive = alive != 0;
    step.push_back(p);
    if (int32_t(step.size()) == count) {
      model.push_back(step);
      step.clear();
    }
  }
  pclose(pipe);
  return model;
}

inline void ExpectParticlesAsModelled(const Particle* particles, const std::vector<ModelParticle>& model,
                                      float tolerance, int32_t frame) {
  for (size_t i = 0; i < model.size(); ++i) {
    const Particle& p = particles[i];
    const float ours[6] = {p.position.x, p.position.y, p.position.z, p.velocity.x, p.velocity.y, p.velocity.z};
    for (int32_t k = 0; k < 6; ++k) {
      EXPECT_NEAR(ours[k], model[i].values[k], tolerance) << "frame " << frame << " particle " << i << " value " << k;
    }
    EXPECT_EQ((p.flags & kParticleAlive) != 0, model[i].alive) << "frame " << frame << " particle " << i;
  }
}

}  // namespace vorlan::testing
