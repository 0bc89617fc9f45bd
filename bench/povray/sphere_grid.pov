// The sphere-grid scene of the renderer benchmarks for POV-Ray 3.7: a floor at
// y = 0, 8 x 8 red spheres of radius 40 reflecting 30 % on a 100 grid, one white
// point light with hard shadows, the camera of focal 50 (36 mm film) at
// (0, 600, -1400) aimed at (0, 40, 0). 640 x 480, reflections 6 deep.
#version 3.7;
global_settings { assumed_gamma 1.0 max_trace_level 6 }

camera {
  perspective
  location <0, 600, -1400>
  right x * 640 / 480
  angle 39.6
  look_at <0, 40, 0>
}

light_source { <500, 1000, -500> color rgb <1, 1, 1> }

plane {
  y, 0
  pigment { color rgb <1, 1, 1> }
  finish { diffuse 0.8 ambient 0 }
}

#declare I = 0;
#while (I < 8)
  #declare K = 0;
  #while (K < 8)
    sphere {
      <-350 + 100 * I, 40, -350 + 100 * K>, 40
      pigment { color rgb <0.8, 0.1, 0.1> }
      finish { diffuse 0.8 ambient 0 reflection 0.3 phong 0.5 }
    }
    #declare K = K + 1;
  #end
  #declare I = I + 1;
#end
