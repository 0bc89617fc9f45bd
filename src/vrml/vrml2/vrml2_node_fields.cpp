// The fields each node class reads: accepted names and the member they fill.
#include "vrml/vrml2/vrml2_nodes.h"

namespace vorlan {

namespace {

// Hands out a field table with its length. The array comes in by reference, so the compiler
// deduces N from the rows themselves: a table of three rows reports 3, and adding a row needs no
// second edit.
template <int32_t N>
const Vrml2FieldEntry* Table(const Vrml2FieldEntry (&table)[N], int32_t* count) {
  *count = N;
  // The array decays to a pointer to its first row, which outlives the call only because every
  // table passed in is static; a plain local table would leave the caller with a dangling pointer.
  return table;
}

}  // namespace

// Reports an empty list. C++ has no arrays of zero elements, so this case cannot go through Table
// and sets the count itself.
const Vrml2FieldEntry* Vrml2Sensor::Fields(int32_t* count) const {
  *count = 0;
  // There is no row behind this pointer, so callers have to go by the count before they look at
  // it.
  return nullptr;
}

// One definition serves all the typed interpolators. Each instantiation gets its own static table,
// which it needs because the type of keyValue changes with Values.
template <class Values, int32_t KIND>
const Vrml2FieldEntry* Vrml2KeyedInterpolator<Values, KIND>::Fields(int32_t* count) const {
  using Self = Vrml2KeyedInterpolator<Values, KIND>;
  // The alias Self is needed here: the preprocessor would split Vrml2KeyedInterpolator<Values,
  // KIND> at its comma and count one macro argument too many.
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Self, "keyValue", keyValue),
      VRML2_FIELD(Self, "key", key),
  };
  return Table(table, count);
}

// The template's member is defined in this source file, so the instantiations are spelled out here
// for other sources to link against. A further pairing of value type and number needs its own
// line.
template class Vrml2KeyedInterpolator<Vrml2MFFloat, 29>;
template class Vrml2KeyedInterpolator<Vrml2MFVec3f, 30>;
// Same value type as 30; the number alone makes 30, 31 and 33 separate classes, so these numbers
// must stay distinct.
template class Vrml2KeyedInterpolator<Vrml2MFVec3f, 31>;
template class Vrml2KeyedInterpolator<Vrml2MFRotation, 32>;
template class Vrml2KeyedInterpolator<Vrml2MFVec3f, 33>;
template class Vrml2KeyedInterpolator<Vrml2MFFloat, 34>;

// The rows are names that carry a value in a file. The standard's addChildren and removeChildren
// are events without a stored value and have no row.
const Vrml2FieldEntry* Vrml2Group::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Group, "children", children),
      VRML2_FIELD(Vrml2Group, "bboxCenter", bboxCenter),
      VRML2_FIELD(Vrml2Group, "bboxSize", bboxSize),
  };
  return Table(table, count);
}

// Lists everything the node accepts, the three grouping names included: a table holds no link to
// another one, so a row added to Vrml2Group's does not show up here. The order of the rows is not
// the order in which the parts of the transform are applied.
const Vrml2FieldEntry* Vrml2Transform::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Transform, "translation", translation),
      VRML2_FIELD(Vrml2Transform, "rotation", rotation),
      VRML2_FIELD(Vrml2Transform, "scale", scale),
      VRML2_FIELD(Vrml2Transform, "scaleOrientation", scaleOrientation),
      VRML2_FIELD(Vrml2Transform, "center", center),
      VRML2_FIELD(Vrml2Transform, "children", children),
      VRML2_FIELD(Vrml2Transform, "bboxCenter", bboxCenter),
      VRML2_FIELD(Vrml2Transform, "bboxSize", bboxSize),
  };
  return Table(table, count);
}

// A bar inside a name separates spellings that fill the same member, so "parameter" and
// "parameters" both end up in parameter.
const Vrml2FieldEntry* Vrml2Anchor::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Anchor, "description", description),
      VRML2_FIELD(Vrml2Anchor, "parameter|parameters", parameter),
      VRML2_FIELD(Vrml2Anchor, "url", url),
      VRML2_FIELD(Vrml2Anchor, "children", children),
      VRML2_FIELD(Vrml2Anchor, "bboxCenter", bboxCenter),
      VRML2_FIELD(Vrml2Anchor, "bboxSize", bboxSize),
  };
  return Table(table, count);
}

// The grouping rows again, plus the axis the group turns about.
const Vrml2FieldEntry* Vrml2Billboard::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Billboard, "axisOfRotation", axisOfRotation),
      VRML2_FIELD(Vrml2Billboard, "children", children),
      VRML2_FIELD(Vrml2Billboard, "bboxCenter", bboxCenter),
      VRML2_FIELD(Vrml2Billboard, "bboxSize", bboxSize),
  };
  return Table(table, count);
}

const Vrml2FieldEntry* Vrml2Collision::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Collision, "collide", collide),
      VRML2_FIELD(Vrml2Collision, "proxy", proxy),
      VRML2_FIELD(Vrml2Collision, "children", children),
      VRML2_FIELD(Vrml2Collision, "bboxCenter", bboxCenter),
      VRML2_FIELD(Vrml2Collision, "bboxSize", bboxSize),
  };
  return Table(table, count);
}

// There is no children row, since the content comes from the files that url names. Several urls in
// one Inline are alternatives, not a list of files to be joined.
const Vrml2FieldEntry* Vrml2Inline::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Inline, "url", url),
      VRML2_FIELD(Vrml2Inline, "bboxCenter", bboxCenter),
      VRML2_FIELD(Vrml2Inline, "bboxSize", bboxSize),
  };
  return Table(table, count);
}

// Takes the singular and the plural spelling for its list of nodes. It has no bounding box rows,
// so bboxCenter is an unknown name here although the grouping nodes accept it.
const Vrml2FieldEntry* Vrml2LOD::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2LOD, "level|levels", level),
      VRML2_FIELD(Vrml2LOD, "center", center),
      VRML2_FIELD(Vrml2LOD, "range", range),
  };
  return Table(table, count);
}

// The alternatives are read under choice alone, with no plural spelling as in Vrml2LOD.
// whichChoice is an index into them, counted from 0 in the standard, where -1 selects nothing.
const Vrml2FieldEntry* Vrml2Switch::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Switch, "choice", choice),
      VRML2_FIELD(Vrml2Switch, "whichChoice", whichChoice),
  };
  return Table(table, count);
}

// Both rows take a whole node as their value, as in "Shape { geometry Box { } }", so reading a
// field here leads into another node with a table of its own.
const Vrml2FieldEntry* Vrml2Shape::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Shape, "appearance", appearance),
      VRML2_FIELD(Vrml2Shape, "geometry", geometry),
  };
  return Table(table, count);
}

// The front and back distances are four separate numbers. source is the one row that takes a node,
// which in the standard is an AudioClip or a MovieTexture.
const Vrml2FieldEntry* Vrml2Sound::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Sound, "direction", direction),
      VRML2_FIELD(Vrml2Sound, "intensity", intensity),
      VRML2_FIELD(Vrml2Sound, "location", location),
      VRML2_FIELD(Vrml2Sound, "maxBack", maxBack),
      VRML2_FIELD(Vrml2Sound, "maxFront", maxFront),
      VRML2_FIELD(Vrml2Sound, "minBack", minBack),
      VRML2_FIELD(Vrml2Sound, "minFront", minFront),
      VRML2_FIELD(Vrml2Sound, "priority", priority),
      VRML2_FIELD(Vrml2Sound, "source", source),
      VRML2_FIELD(Vrml2Sound, "spatialize", spatialize),
  };
  return Table(table, count);
}

// Descriptive text only: in the standard title is one string and info a list of them.
const Vrml2FieldEntry* Vrml2WorldInfo::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2WorldInfo, "info", info),
      VRML2_FIELD(Vrml2WorldInfo, "title", title),
  };
  return Table(table, count);
}

// Has rows of its own, unlike the empty list of Vrml2Sensor. The rows are the settings a file can
// give; the standard's outputs, such as fraction_changed, have none.
const Vrml2FieldEntry* Vrml2TimeSensor::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2TimeSensor, "cycleInterval", cycleInterval),
      VRML2_FIELD(Vrml2TimeSensor, "enabled", enabled),
      VRML2_FIELD(Vrml2TimeSensor, "loop", loop),
      VRML2_FIELD(Vrml2TimeSensor, "startTime", startTime),
      VRML2_FIELD(Vrml2TimeSensor, "stopTime", stopTime),
  };
  return Table(table, count);
}

// Lists key alone, because the type of keyValue differs between interpolators;
// Vrml2KeyedInterpolator names both.
const Vrml2FieldEntry* Vrml2Interpolator::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Interpolator, "key", key),
  };
  return Table(table, count);
}

// global is not among the VRML 97 fields of a light. With a row it is accepted, whereas an
// unlisted name makes the parse fail, as the load test shows with "Transform { bogus 1 }".
const Vrml2FieldEntry* Vrml2DirectionalLight::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2DirectionalLight, "ambientIntensity", ambientIntensity),
      VRML2_FIELD(Vrml2DirectionalLight, "color", color),
      VRML2_FIELD(Vrml2DirectionalLight, "direction", direction),
      VRML2_FIELD(Vrml2DirectionalLight, "global", global),
      VRML2_FIELD(Vrml2DirectionalLight, "intensity", intensity),
      VRML2_FIELD(Vrml2DirectionalLight, "on", on),
  };
  return Table(table, count);
}

// Has a location, a radius and an attenuation where the directional light has a direction.
const Vrml2FieldEntry* Vrml2PointLight::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2PointLight, "ambientIntensity", ambientIntensity),
      VRML2_FIELD(Vrml2PointLight, "attenuation", attenuation),
      VRML2_FIELD(Vrml2PointLight, "color", color),
      VRML2_FIELD(Vrml2PointLight, "global", global),
      VRML2_FIELD(Vrml2PointLight, "location", location),
      VRML2_FIELD(Vrml2PointLight, "intensity", intensity),
      VRML2_FIELD(Vrml2PointLight, "on", on),
      VRML2_FIELD(Vrml2PointLight, "radius", radius),
  };
  return Table(table, count);
}

// The rows of the two lights above taken together, nine different names, plus beamWidth and
// cutOffAngle, which makes eleven. A name added to all lights has to be entered in three tables.
// The standard gives both angles in radians.
const Vrml2FieldEntry* Vrml2SpotLight::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2SpotLight, "ambientIntensity", ambientIntensity),
      VRML2_FIELD(Vrml2SpotLight, "attenuation", attenuation),
      VRML2_FIELD(Vrml2SpotLight, "beamWidth", beamWidth),
      VRML2_FIELD(Vrml2SpotLight, "color", color),
      VRML2_FIELD(Vrml2SpotLight, "cutOffAngle", cutOffAngle),
      VRML2_FIELD(Vrml2SpotLight, "direction", direction),
      VRML2_FIELD(Vrml2SpotLight, "global", global),
      VRML2_FIELD(Vrml2SpotLight, "location", location),
      VRML2_FIELD(Vrml2SpotLight, "intensity", intensity),
      VRML2_FIELD(Vrml2SpotLight, "on", on),
      VRML2_FIELD(Vrml2SpotLight, "radius", radius),
  };
  return Table(table, count);
}

// fieldOfView is an angle in radians in the standard, and orientation an axis with an angle, like
// the rotation of a Transform.
const Vrml2FieldEntry* Vrml2Viewpoint::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Viewpoint, "fieldOfView", fieldOfView),
      VRML2_FIELD(Vrml2Viewpoint, "jump", jump),
      VRML2_FIELD(Vrml2Viewpoint, "orientation", orientation),
      VRML2_FIELD(Vrml2Viewpoint, "position", position),
      VRML2_FIELD(Vrml2Viewpoint, "description", description),
  };
  return Table(table, count);
}

// One vector gives all three edge lengths, so a single row describes the whole shape.
const Vrml2FieldEntry* Vrml2Box::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Box, "size", size),
  };
  return Table(table, count);
}

// side and bottom are switches for parts of the surface, while bottomRadius and height are
// measures.
const Vrml2FieldEntry* Vrml2Cone::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Cone, "bottomRadius", bottomRadius),
      VRML2_FIELD(Vrml2Cone, "height", height),
      VRML2_FIELD(Vrml2Cone, "side", side),
      VRML2_FIELD(Vrml2Cone, "bottom", bottom),
  };
  return Table(table, count);
}

// Its radius is called just that, not bottomRadius as on the cone, and top joins the switches
// because this shape has two caps.
const Vrml2FieldEntry* Vrml2Cylinder::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Cylinder, "bottom", bottom),
      VRML2_FIELD(Vrml2Cylinder, "height", height),
      VRML2_FIELD(Vrml2Cylinder, "radius", radius),
      VRML2_FIELD(Vrml2Cylinder, "side", side),
      VRML2_FIELD(Vrml2Cylinder, "top", top),
  };
  return Table(table, count);
}

// The row is optional in a file, as all rows are: "Sphere { }" reads without error and leaves
// radius as the node was constructed.
const Vrml2FieldEntry* Vrml2Sphere::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Sphere, "radius", radius),
  };
  return Table(table, count);
}

// The first four rows take nodes that hold the values; the Index rows are lists of numbers
// pointing into them. color, colorIndex and colorPerVertex begin alike, so a name identifies its
// row only when compared whole.
const Vrml2FieldEntry* Vrml2IndexedFaceSet::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2IndexedFaceSet, "color", color),
      VRML2_FIELD(Vrml2IndexedFaceSet, "coord", coord),
      VRML2_FIELD(Vrml2IndexedFaceSet, "normal", normal),
      VRML2_FIELD(Vrml2IndexedFaceSet, "texCoord", texCoord),
      VRML2_FIELD(Vrml2IndexedFaceSet, "ccw", ccw),
      VRML2_FIELD(Vrml2IndexedFaceSet, "colorIndex", colorIndex),
      VRML2_FIELD(Vrml2IndexedFaceSet, "colorPerVertex", colorPerVertex),
      VRML2_FIELD(Vrml2IndexedFaceSet, "convex", convex),
      VRML2_FIELD(Vrml2IndexedFaceSet, "coordIndex", coordIndex),
      VRML2_FIELD(Vrml2IndexedFaceSet, "creaseAngle", creaseAngle),
      VRML2_FIELD(Vrml2IndexedFaceSet, "normalIndex", normalIndex),
      VRML2_FIELD(Vrml2IndexedFaceSet, "normalPerVertex", normalPerVertex),
      VRML2_FIELD(Vrml2IndexedFaceSet, "solid", solid),
      VRML2_FIELD(Vrml2IndexedFaceSet, "texCoordIndex", texCoordIndex),
  };
  return Table(table, count);
}

// There is neither a coord row nor any index list: the points follow from the grid. In the
// standard height is a list with one entry per grid point, so xDimension 3 and zDimension 2 call
// for 6 heights, unlike the single height of a cone.
const Vrml2FieldEntry* Vrml2ElevationGrid::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2ElevationGrid, "color", color),
      VRML2_FIELD(Vrml2ElevationGrid, "normal", normal),
      VRML2_FIELD(Vrml2ElevationGrid, "texCoord", texCoord),
      VRML2_FIELD(Vrml2ElevationGrid, "height", height),
      VRML2_FIELD(Vrml2ElevationGrid, "ccw", ccw),
      VRML2_FIELD(Vrml2ElevationGrid, "colorPerVertex", colorPerVertex),
      VRML2_FIELD(Vrml2ElevationGrid, "creaseAngle", creaseAngle),
      VRML2_FIELD(Vrml2ElevationGrid, "normalPerVertex", normalPerVertex),
      VRML2_FIELD(Vrml2ElevationGrid, "solid", solid),
      VRML2_FIELD(Vrml2ElevationGrid, "xDimension", xDimension),
      VRML2_FIELD(Vrml2ElevationGrid, "xSpacing", xSpacing),
      VRML2_FIELD(Vrml2ElevationGrid, "zDimension", zDimension),
      VRML2_FIELD(Vrml2ElevationGrid, "zSpacing", zSpacing),
  };
  return Table(table, count);
}

// orientation and scale are lists here, applied along the spine, although Transform uses the name
// scale for a single vector. No row takes a node, so colours, normals and texture coordinates
// cannot be given.
const Vrml2FieldEntry* Vrml2Extrusion::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Extrusion, "beginCap", beginCap),
      VRML2_FIELD(Vrml2Extrusion, "ccw", ccw),
      VRML2_FIELD(Vrml2Extrusion, "convex", convex),
      VRML2_FIELD(Vrml2Extrusion, "creaseAngle", creaseAngle),
      VRML2_FIELD(Vrml2Extrusion, "crossSection", crossSection),
      VRML2_FIELD(Vrml2Extrusion, "endCap", endCap),
      VRML2_FIELD(Vrml2Extrusion, "orientation", orientation),
      VRML2_FIELD(Vrml2Extrusion, "scale", scale),
      VRML2_FIELD(Vrml2Extrusion, "solid", solid),
      VRML2_FIELD(Vrml2Extrusion, "spine", spine),
  };
  return Table(table, count);
}

// Each of these names is also in the IndexedFaceSet table, but normals, texture coordinates and
// the surface switches are not accepted for lines.
const Vrml2FieldEntry* Vrml2IndexedLineSet::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2IndexedLineSet, "color", color),
      VRML2_FIELD(Vrml2IndexedLineSet, "coord", coord),
      VRML2_FIELD(Vrml2IndexedLineSet, "colorIndex", colorIndex),
      VRML2_FIELD(Vrml2IndexedLineSet, "colorPerVertex", colorPerVertex),
      VRML2_FIELD(Vrml2IndexedLineSet, "coordIndex", coordIndex),
  };
  return Table(table, count);
}

// Without index lists, a colour belongs to the point at the same position in its list.
const Vrml2FieldEntry* Vrml2PointSet::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2PointSet, "color", color),
      VRML2_FIELD(Vrml2PointSet, "coord", coord),
  };
  return Table(table, count);
}

// string and length are lists in the standard, one entry per line of text, whereas maxExtent is
// one number for the whole. fontStyle takes a node.
const Vrml2FieldEntry* Vrml2Text::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Text, "string", string),
      VRML2_FIELD(Vrml2Text, "fontStyle", fontStyle),
      VRML2_FIELD(Vrml2Text, "length", length),
      VRML2_FIELD(Vrml2Text, "maxExtent", maxExtent),
  };
  return Table(table, count);
}

// This is the list of colours itself, not the color field of a geometry node, which takes this
// node; a file therefore nests them as "color Color { color [ ... ] }". "rgb" is a second spelling
// for the inner one.
const Vrml2FieldEntry* Vrml2Color::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Color, "color|rgb", color),
  };
  return Table(table, count);
}

// Reached through the coord field of a geometry node, as in "coord Coordinate { point [ ... ] }".
const Vrml2FieldEntry* Vrml2Coordinate::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Coordinate, "point", point),
  };
  return Table(table, count);
}

// vector is the format's field name for the list of normals and has nothing to do with
// std::vector.
const Vrml2FieldEntry* Vrml2Normal::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Normal, "vector", vector),
  };
  return Table(table, count);
}

// Shares the name point with Coordinate, but the standard's entries have two numbers here instead
// of three, so the two tables are not interchangeable.
const Vrml2FieldEntry* Vrml2TextureCoordinate::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2TextureCoordinate, "point", point),
  };
  return Table(table, count);
}

// All three rows take nodes; texture is the place for an image, movie or pixel texture.
const Vrml2FieldEntry* Vrml2Appearance::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Appearance, "material", material),
      VRML2_FIELD(Vrml2Appearance, "texture", texture),
      VRML2_FIELD(Vrml2Appearance, "textureTransform", textureTransform),
  };
  return Table(table, count);
}

// Plain colours and numbers, no nodes. transparency runs opposite to opacity: in the standard 0 is
// opaque and 1 fully clear.
const Vrml2FieldEntry* Vrml2Material::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2Material, "ambientIntensity", ambientIntensity),
      VRML2_FIELD(Vrml2Material, "diffuseColor", diffuseColor),
      VRML2_FIELD(Vrml2Material, "emissiveColor", emissiveColor),
      VRML2_FIELD(Vrml2Material, "shininess", shininess),
      VRML2_FIELD(Vrml2Material, "specularColor", specularColor),
      VRML2_FIELD(Vrml2Material, "transparency", transparency),
  };
  return Table(table, count);
}

// url is a list of alternatives for one picture. repeatS and repeatT are separate switches for the
// two texture directions.
const Vrml2FieldEntry* Vrml2ImageTexture::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2ImageTexture, "url", url),
      VRML2_FIELD(Vrml2ImageTexture, "repeatS", repeatS),
      VRML2_FIELD(Vrml2ImageTexture, "repeatT", repeatT),
  };
  return Table(table, count);
}

// The rows of ImageTexture plus the four that control playing.
const Vrml2FieldEntry* Vrml2MovieTexture::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2MovieTexture, "loop", loop),
      VRML2_FIELD(Vrml2MovieTexture, "speed", speed),
      VRML2_FIELD(Vrml2MovieTexture, "startTime", startTime),
      VRML2_FIELD(Vrml2MovieTexture, "stopTime", stopTime),
      VRML2_FIELD(Vrml2MovieTexture, "url", url),
      VRML2_FIELD(Vrml2MovieTexture, "repeatS", repeatS),
      VRML2_FIELD(Vrml2MovieTexture, "repeatT", repeatT),
  };
  return Table(table, count);
}

// The picture stands in the file itself, so there is no url. The image value has no fixed length:
// "2 1 3 16711680 65280" is width 2, height 1, 3 components, then one number per pixel, here
// 0xFF0000 for red and 0x00FF00 for green.
const Vrml2FieldEntry* Vrml2PixelTexture::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2PixelTexture, "image", image),
      VRML2_FIELD(Vrml2PixelTexture, "repeatS", repeatS),
      VRML2_FIELD(Vrml2PixelTexture, "repeatT", repeatT),
  };
  return Table(table, count);
}

// Uses the names of Transform for values in the plane: in the standard, rotation is a single angle
// here and not an axis with an angle.
const Vrml2FieldEntry* Vrml2TextureTransform::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2TextureTransform, "center", center),
      VRML2_FIELD(Vrml2TextureTransform, "rotation", rotation),
      VRML2_FIELD(Vrml2TextureTransform, "scale", scale),
      VRML2_FIELD(Vrml2TextureTransform, "translation", translation),
  };
  return Table(table, count);
}

// Three switches, horizontal, leftToRight and topToBottom, together set the direction of the text.
// size is one number here, but a vector on a Box.
const Vrml2FieldEntry* Vrml2FontStyle::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2FontStyle, "family", family),
      VRML2_FIELD(Vrml2FontStyle, "horizontal", horizontal),
      VRML2_FIELD(Vrml2FontStyle, "justify", justify),
      VRML2_FIELD(Vrml2FontStyle, "language", language),
      VRML2_FIELD(Vrml2FontStyle, "leftToRight", leftToRight),
      VRML2_FIELD(Vrml2FontStyle, "size", size),
      VRML2_FIELD(Vrml2FontStyle, "spacing", spacing),
      VRML2_FIELD(Vrml2FontStyle, "style", style),
      VRML2_FIELD(Vrml2FontStyle, "topToBottom", topToBottom),
  };
  return Table(table, count);
}

// Controls its timing with startTime and stopTime, like TimeSensor and MovieTexture, but changes
// its rate through pitch where the movie has speed.
const Vrml2FieldEntry* Vrml2AudioClip::Fields(int32_t* count) const {
  static const Vrml2FieldEntry table[] = {
      VRML2_FIELD(Vrml2AudioClip, "description", description),
      VRML2_FIELD(Vrml2AudioClip, "loop", loop),
      VRML2_FIELD(Vrml2AudioClip, "pitch", pitch),
      VRML2_FIELD(Vrml2AudioClip, "startTime", startTime),
      VRML2_FIELD(Vrml2AudioClip, "stopTime", stopTime),
      VRML2_FIELD(Vrml2AudioClip, "url", url),
  };
  return Table(table, count);
}
}  // namespace vorlan
