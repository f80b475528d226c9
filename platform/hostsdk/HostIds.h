#pragma once
// Super classes, class ids, interface numbers and interface ids the stand-in
// host models. Those the plug-in names carry its values; the few it never
// names (transform controller, target, cameras, materials, textures) are the
// stand-in's own and listed in platform/hostsdk/README.md.
#include "platform/hostsdk/HostTypes.h"

namespace hostid {

// Super classes.
constexpr SuperClassId DerivedObject = 2;
constexpr SuperClassId GeometricObject = 0x10;
constexpr SuperClassId Camera = 0x20;
constexpr SuperClassId Light = 0x30;
constexpr SuperClassId Helper = 0x50;
constexpr SuperClassId Modifier = 0x810;
constexpr SuperClassId SceneImport = 0xA10;
constexpr SuperClassId Utility = 0x1020;
constexpr SuperClassId FloatController = 0x9003;
constexpr SuperClassId Point3Controller = 0x9005;
constexpr SuperClassId TransformController = 0x9008;
constexpr SuperClassId PositionController = 0x900B;
constexpr SuperClassId RotationController = 0x900C;
constexpr SuperClassId ScaleController = 0x900D;
constexpr SuperClassId Material = 0x0C00;
constexpr SuperClassId Texture = 0x0C10;

// Objects.
constexpr ClassId Dummy(0x876234, 0);
constexpr ClassId Bone(0x28BF6E8D, 0x2ECCA840);
constexpr ClassId Target(0x5B000002, 0);
constexpr ClassId FreeCamera(0x5B000010, 0);
constexpr ClassId TargetCamera(0x5B000011, 0);
constexpr ClassId OmniLight(0x1011, 0);
constexpr ClassId DirectionalLight(0x1013, 0);
constexpr ClassId SpotLight(0x1014, 0);
constexpr ClassId TriangleObject(9, 0);
constexpr ClassId NurbsObject(0x76A11646, 0x12A822FB);
constexpr ClassId Derived(0x5B000020, 0);

// Modifiers.
constexpr ClassId Skin(9815843, 87654);
constexpr ClassId Morph(0x17BB6854, 0xA5CBA2A3);
constexpr ClassId Physique(0x100, 0);

// Controllers.
constexpr ClassId Transform(0x5B000001, 0);
constexpr ClassId PositionXYZ(0x118F7E02, 0xFFEE238A);
constexpr ClassId EulerXYZ(0x2012, 0);
constexpr ClassId ScaleXYZ(0x118F7C01, 0xFEEE238B);
constexpr ClassId TCBFloat(0x442311, 0);
constexpr ClassId TCBPosition(0x442312, 0);
constexpr ClassId TCBRotation(0x442313, 0);
constexpr ClassId TCBPoint3(0x442314, 0);
constexpr ClassId TCBScale(0x442315, 0);
constexpr ClassId LinearFloat(0x2001, 0);
constexpr ClassId LinearPosition(0x2002, 0);
constexpr ClassId LinearRotation(0x2003, 0);
constexpr ClassId LinearScale(0x2004, 0);
constexpr ClassId BezierFloat(0x2007, 0);
constexpr ClassId BezierPosition(0x2008, 0);
constexpr ClassId BezierRotation(0x2009, 0);
constexpr ClassId BezierPoint3(0x200A, 0);
constexpr ClassId BezierScale(0x2010, 0);
constexpr ClassId BezierColor(0x2011, 0);
constexpr ClassId BipedRoot(0x9154, 0);
constexpr ClassId BipedPart(0x9156, 0);
constexpr ClassId BipedSub(0x3011, 0);

// Materials and textures.
constexpr ClassId StandardMaterial(2, 0);
constexpr ClassId MultiMaterial(0x200, 0);
constexpr ClassId BitmapTexture(0x240, 0);

// The character-solver utility.
constexpr ClassId Solver(0x4E224FDE, 0x4F0D34CD);
constexpr ClassId SolverUtility(0x51DE2C25, 0x032E3F63);

// Interface numbers, asked of an object.
constexpr unsigned long KeyControlNumber = 0x1060;
constexpr unsigned long SkinInterfaceNumber = 0x10000;
constexpr unsigned long SkinImportNumber = 0x20000;
constexpr unsigned long PhysiqueImportNumber = 0x100101;

// Interface ids.
constexpr InterfaceId MaterialEditor(0x2c7b3f6e, 0x16fb35d4);
constexpr InterfaceId BipedCore(0x36d35062, 0x080f5b2f);
constexpr InterfaceId SolverFunctions(0x4E224F00, 0x4F0D3400);
constexpr InterfaceId SkinPose(0x66F226DE, 0x37FF3962);
constexpr InterfaceId BipedKeyEditing(0x63EB3B7A, 0x3B65000D);
constexpr InterfaceId BipedTransformQuery(0x4F97224B, 0x5C1626AD);
constexpr InterfaceId SolverCharacter(0x2C4629F5, 0x2F2365D6);
// Solver bones answer the same id as the Biped transform query.
constexpr InterfaceId SolverBone(0x4F97224B, 0x5C1626AD);

// The plug-in interface version word the stand-in speaks.
constexpr unsigned long InterfaceVersion = 0x17700D00;

}  // namespace hostid
