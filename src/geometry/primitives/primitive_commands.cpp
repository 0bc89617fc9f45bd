/*
 * Turns the parameters in the shared defaults records into new scene objects. A command first
 * rejects a null document and then runs its dialog, which may change the record or end the command
 * with 0. It reads the record only after that, passes the values to a mesh builder and hands the
 * result to FinishCreate. Builders may return null, and FinishCreate turns that into 0, so the
 * commands need no failure path of their own.
 */
#include "geometry/primitives/primitive_commands.h"

#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/command_defaults.h"
#include "geometry/polygon/name_dialog_hook.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_dialogs.h"
#include "geometry/primitives/primitive_meshes.h"
#include "geometry/primitives/round_parts.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {

// Update runs before the insertion, so the object enters the document with its derived data
// already matching its points. The insert flag is passed on inverted: InsertCreatedObject receives
// 1 for an object that is already in the document.
int32_t FinishCreate(Document* document, SceneObject* object, int32_t update, int32_t insert) {
  if (!object) return 0;
  if (update) object->Update();
  return InsertCreatedObject(document, object, insert ? 0 : 1);
}

int32_t CmdEmptyObject(Document* document, DialogWindow* parent) {
  if (!document) return 0;
  // The name is the one parameter here, so the name dialog is called directly and the option has
  // to be tested in this line. The other commands have no such test of their own and leave it to
  // their dialog function.
  if (OptionDialogsOn() && !CallNameDialog(document, parent, emptyDefaults.name)) return 0;
  return FinishCreate(document, CreatePolygonObject(emptyDefaults.name, 0, 0, 0, 0), 0);
}

int32_t CmdCube(Document* document, DialogWindow* parent) {
  if (!document || !RunCubeDialog(document, parent)) return 0;
  const CubeDefaults& r = cubeDefaults;
  // This builds a parent without points whose six children each carry one face, instead of a
  // single mesh, and it is finished without an Update.
  if (r.separateSurfaces) return FinishCreate(document, MakeCubeFaces(r.name, r.edgeLength), 0);
  return FinishCreate(document, MakeBoxMesh(r.name, r.edgeLength, r.edgeLength, r.edgeLength), 1);
}

int32_t CmdCuboid(Document* document, DialogWindow* parent) {
  if (!document || !RunCuboidDialog(document, parent)) return 0;
  const CuboidDefaults& r = cuboidDefaults;
  return FinishCreate(document, MakeBoxMesh(r.name, r.x, r.y, r.z), 1);
}

int32_t CmdPyramid(Document* document, DialogWindow* parent) {
  if (!document || !RunPyramidDialog(document, parent)) return 0;
  const WidthHeightDefaults& r = pyramidDefaults;
  return FinishCreate(document, MakePyramidMesh(r.name, r.width, r.height), 1);
}

// The round parts insert themselves.
int32_t CmdCylinder(Document* document, DialogWindow* parent) {
  if (!document || !RunCylinderDialog(document, parent)) return 0;
  // The two zeros say no Update and no insertion, because BuildCylinder is given the document and
  // has already inserted the object. Passing 1 for the last would insert it a second time.
  return FinishCreate(document, BuildCylinder(document, cylinderDefaults), 0, 0);
}

int32_t CmdCone(Document* document, DialogWindow* parent) {
  if (!document || !RunConeDialog(document, parent)) return 0;
  return FinishCreate(document, BuildCone(document, coneDefaults), 0, 0);
}

int32_t CmdDisc(Document* document, DialogWindow* parent) {
  if (!document || !RunDiscDialog(document, parent)) return 0;
  const RadiusSegmentsDefaults& r = discDefaults;
  // The disc comes from the round part builder and not from a mesh function, so it too is already
  // inserted when FinishCreate gets it.
  return FinishCreate(document,
                      BuildRoundPart(document, ROUND_DISC, r.name, r.segments, r.radius, 0.0f, 1, nullptr), 0, 0);
}

int32_t CmdTorus(Document* document, DialogWindow* parent) {
  if (!document || !RunTorusDialog(document, parent)) return 0;
  const TorusDefaults& r = torusDefaults;
  return FinishCreate(document, MakeTorusMesh(r.name, r.ringRadius, r.pipeRadius, r.ringSegments, r.pipeSegments),
                      1);
}

int32_t CmdPlane(Document* document, DialogWindow* parent) {
  if (!document || !RunPlaneDialog(document, parent)) return 0;
  const PlaneDefaults& r = planeDefaults;
  return FinishCreate(document, MakePlaneMesh(r.name, r.width, r.depth, r.widthSegments, r.depthSegments), 1);
}

int32_t CmdSurfaceSphere(Document* document, DialogWindow* parent) {
  if (!document || !RunSurfaceSphereDialog(document, parent)) return 0;
  const RadiusSegmentsDefaults& r = sphereDefaults;
  PolygonObject* sphere = MakeSphereMesh(r.segments, r.radius, Vector());
  // MakeSphereMesh takes no name, so the name is set afterwards. The null test is needed for this
  // call alone, since FinishCreate accepts a null object.
  if (sphere) sphere->SetName(r.name);
  return FinishCreate(document, sphere, 0);
}

int32_t CmdTriangle(Document* document, DialogWindow* parent) {
  if (!document || !RunTrianglePrimitiveDialog(document, parent)) return 0;
  const WidthHeightDefaults& r = triangleDefaults;
  return FinishCreate(document, MakeTriangleMesh(r.name, r.width, r.height), 1);
}

int32_t CmdRectangle(Document* document, DialogWindow* parent) {
  if (!document || !RunRectangleDialog(document, parent)) return 0;
  const WidthHeightDefaults& r = rectangleDefaults;
  return FinishCreate(document, MakeRectangleMesh(r.name, r.width, r.height), 1);
}

}  // namespace vorlan
