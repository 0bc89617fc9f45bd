// The renderer bench's scene (bench/render_scene.h) in POV-Ray's language, for
// the side-by-side figures of bench/povray_compare_bench.cpp. Declare Side
// (spheres per row, 8 by default) and Mesh (1: each sphere as the 32-segment
// mesh of 32 x 16 quadrangle strips with triangle fans at the poles, smooth
// normals) on the command line: Declare=Side=32 Declare=Mesh=1.
// Focal 50 spans the picture width at unit distance: 2 atan(0.5) = 53.13 degrees.
#version 3.7;
#ifndef (Side) #declare Side = 8; #end
#ifndef (Mesh) #declare Mesh = 0; #end

global_settings { assumed_gamma 1.0 max_trace_level 6 }

camera {
  perspective
  location <0, 600, -1400>
  look_at <0, 40, 0>
  right x * 640 / 480
  angle 53.130102
}

// A white point light with hard shadows; no fade with distance.
light_source { <500, 1000, -500> color rgb 1 }

plane { y, 0 pigment { color rgb 0.8 } }

#declare Red = texture {
  pigment { color rgb <0.8, 0.1, 0.1> }
  finish { diffuse 1 ambient 0 specular 0.3 reflection 0.3 }
}

// The sphere mesh of radius 40 around the origin: ring j at latitude
// 180 j / 16 from the top, segment i at longitude 360 i / 32.
#macro SphereMesh(R, Segments)
  #local Rings = Segments / 2;
  #local Count = Segments * (Rings - 1) + 2;
  mesh2 {
    vertex_vectors {
      Count, <0, R, 0>
      #for (J, 1, Rings - 1)
        #for (I, 0, Segments - 1)
          , R * <sin(pi * J / Rings) * cos(2 * pi * I / Segments), cos(pi * J / Rings),
                 sin(pi * J / Rings) * sin(2 * pi * I / Segments)>
        #end
      #end
      , <0, -R, 0>
    }
    normal_vectors {
      Count, <0, 1, 0>
      #for (J, 1, Rings - 1)
        #for (I, 0, Segments - 1)
          , <sin(pi * J / Rings) * cos(2 * pi * I / Segments), cos(pi * J / Rings),
             sin(pi * J / Rings) * sin(2 * pi * I / Segments)>
        #end
      #end
      , <0, -1, 0>
    }
    face_indices {
      2 * Segments * (Rings - 1)
      // Fans at the poles, two triangles per quadrangle between the rings.
      #for (I, 0, Segments - 1)
        , <0, 1 + I, 1 + mod(I + 1, Segments)>
      #end
      #for (J, 0, Rings - 3)
        #for (I, 0, Segments - 1)
          #local A = 1 + J * Segments + I;
          #local B = 1 + J * Segments + mod(I + 1, Segments);
          , <A, A + Segments, B + Segments>, <A, B + Segments, B>
        #end
      #end
      #for (I, 0, Segments - 1)
        , <Count - 1, 1 + (Rings - 2) * Segments + mod(I + 1, Segments), 1 + (Rings - 2) * Segments + I>
      #end
    }
  }
#end

#if (Mesh)
  #declare Ball = object { SphereMesh(40, 32) texture { Red } }
#else
  #declare Ball = sphere { 0, 40 texture { Red } }
#end

#declare First = -50 * (Side - 1);
#for (I, 0, Side - 1)
  #for (K, 0, Side - 1)
    object { Ball translate <First + 100 * I, 40, First + 100 * K> }
  #end
#end
