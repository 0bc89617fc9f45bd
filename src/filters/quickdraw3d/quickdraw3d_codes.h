/*
 * Gives each object type one int32_t value, built at compile time from its four letters, and maps
 * the words of the text form to the same values. The binary reader gets such a value straight from
 * an object's header, the text reader by looking its word up in the table, so both can end in one
 * switch. The reader's lookup takes the first entry that matches and returns 0 when there is none,
 * a value that four letters can't produce.
 */
#pragma once
// The object type codes of QuickDraw 3D metafiles (four letters read
// big-endian) and their keywords in the text form.
#include <cstdint>

namespace vorlan {

// Takes exactly four letters and the terminator; a shorter or longer literal doesn't compile. The
// bytes pass through uint8_t and uint32_t, so that no sign bit spreads into the other bytes and no
// shift overflows a signed type. "cntr" gives 0x636E7472.
constexpr int32_t Qd3dCode(const char (&text)[5]) {
  return int32_t(uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
                 uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3])));
}

// The enum is unscoped and has int32_t as its base, so that its values compare with a type read
// from a file and serve as case labels without a cast.
enum : int32_t {
  QD3D_CONTAINER = Qd3dCode("cntr"),
  QD3D_MESH = Qd3dCode("mesh"),
  QD3D_BEGIN_GROUP = Qd3dCode("bgng"),
  QD3D_END_GROUP = Qd3dCode("endg"),
  QD3D_ATTRIBUTE_SET = Qd3dCode("attr"),
  QD3D_TRIGRID = Qd3dCode("trig"),
  QD3D_NURB_PATCH = Qd3dCode("nrbp"),
  QD3D_DIFFUSE_COLOR = Qd3dCode("kdif"),
  QD3D_SPECULAR_COLOR = Qd3dCode("kspc"),
  QD3D_SPECULAR_CONTROL = Qd3dCode("cspc"),
  QD3D_AMBIENT_COEFFICIENT = Qd3dCode("camb"),
  QD3D_TRANSPARENCY_COLOR = Qd3dCode("kxpr"),
  QD3D_MATRIX = Qd3dCode("mtrx"),
  QD3D_HIGHLIGHT_STATE = Qd3dCode("hlst"),
  QD3D_LINE = Qd3dCode("line"),
  QD3D_POLYLINE = Qd3dCode("plin"),
  QD3D_TRIANGLE = Qd3dCode("trng"),
  QD3D_POLYGON = Qd3dCode("plyg"),
  QD3D_GENERAL_POLYGON = Qd3dCode("gpgn"),
  QD3D_NORMAL = Qd3dCode("nrml"),
  QD3D_VERTEX_ATTRIBUTES = Qd3dCode("vasl"),
  // The trailing space belongs to the code: it is the fourth letter, and the literal wouldn't fit
  // Qd3dCode without it.
  QD3D_BOX = Qd3dCode("box "),
  QD3D_ELLIPSE = Qd3dCode("elps"),
  QD3D_NURB_CURVE = Qd3dCode("nrbc"),
  QD3D_NURB_CURVE_2D = Qd3dCode("nb2c"),
  QD3D_ELLIPSOID = Qd3dCode("elpd"),
  QD3D_CAPS = Qd3dCode("caps"),
  QD3D_CYLINDER = Qd3dCode("cyln"),
  QD3D_DISK = Qd3dCode("disk"),
  QD3D_CONE = Qd3dCode("cone"),
  QD3D_TORUS = Qd3dCode("tors"),
  QD3D_TRANSLATE = Qd3dCode("trns"),
  QD3D_SCALE = Qd3dCode("scal"),
  QD3D_ROTATE = Qd3dCode("rott"),
  QD3D_ROTATE_ABOUT_POINT = Qd3dCode("rtap"),
  QD3D_ROTATE_ABOUT_AXIS = Qd3dCode("rtaa"),
  QD3D_PROXY_GROUP = Qd3dCode("prxy"),
  QD3D_ORDERED_GROUP = Qd3dCode("ordg"),
  QD3D_FACE_CAP_SET = Qd3dCode("fcas"),
  // The text form's ")" where an object keyword is expected.
  QD3D_CLOSE = 0x01010101,
};

// The text points to a string literal, so that an entry owns nothing and the table can be
// constexpr.
struct Qd3dKeyword {
  const char* text;
  int32_t code;
};

// The keywords of the text form (compared ignoring case).
inline constexpr Qd3dKeyword kQd3dKeywords[] = {
    {"CONTAINER", QD3D_CONTAINER},
    {"MESH", QD3D_MESH},
    {"BEGINGROUP", QD3D_BEGIN_GROUP},
    {"ENDGROUP", QD3D_END_GROUP},
    {"ATTRIBUTESET", QD3D_ATTRIBUTE_SET},
    {"TRIGRID", QD3D_TRIGRID},
    {"NURBPATCH", QD3D_NURB_PATCH},
    {"DIFFUSECOLOR", QD3D_DIFFUSE_COLOR},
    {"SPECULARCOLOR", QD3D_SPECULAR_COLOR},
    {"AMBIENTCOEFFICIENT", QD3D_AMBIENT_COEFFICIENT},
    {"TRANSPARENCYCOLOR", QD3D_TRANSPARENCY_COLOR},
    {"MATRIX", QD3D_MATRIX},
    {"HIGHLIGHTSTATE", QD3D_HIGHLIGHT_STATE},
    {"LINE", QD3D_LINE},
    {"POLYLINE", QD3D_POLYLINE},
    {"TRIANGLE", QD3D_TRIANGLE},
    {"POLYGON", QD3D_POLYGON},
    {"GENERALPOLYGON", QD3D_GENERAL_POLYGON},
    {"NORMAL", QD3D_NORMAL},
    {"VERTEXATTRIBUTESETLIST", QD3D_VERTEX_ATTRIBUTES},
    {"BOX", QD3D_BOX},
    {"ELLIPSE", QD3D_ELLIPSE},
    {"NURBCURVE", QD3D_NURB_CURVE},
    {"NURBCURVE2D", QD3D_NURB_CURVE_2D},
    {"ELLIPSOID", QD3D_ELLIPSOID},
    {"CAPS", QD3D_CAPS},
    {"CYLINDER", QD3D_CYLINDER},
    {"DISK", QD3D_DISK},
    {"CONE", QD3D_CONE},
    {"TORUS", QD3D_TORUS},
    {"TRANSLATE", QD3D_TRANSLATE},
    {"SCALE", QD3D_SCALE},
    {"ROTATE", QD3D_ROTATE},
    {"ROTATEABOUTPOINT", QD3D_ROTATE_ABOUT_POINT},
    {"ROTATEABOUTAXIS", QD3D_ROTATE_ABOUT_AXIS},
    {"IOPROXYDISPLAYGROUP", QD3D_PROXY_GROUP},
    {"ORDEREDDISPLAYGROUP", QD3D_ORDERED_GROUP},
    {"FACECAPATTRIBUTESET", QD3D_FACE_CAP_SET},
};

}  // namespace vorlan
