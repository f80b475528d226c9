#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"
#include "platform/hostsdk/HostMath.h"
#include "platform/hostsdk/HostTypes.h"

class BipedKeyEditing;
class Controller;
class HostNode;
class HostObject;
class Material;
class MNMesh;
class Modifier;

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;

// Library matrices are 16 doubles, rows as points are, translation in row
// 3; host matrices are four rows of three floats.
void HostMatrixFromRows(Matrix3& out, const double m[16]);
void MatrixFromHostMatrix(double out[16], const Matrix3& m);
// Translation, then the rotation, then the scaling of the node's object
// offset.
void GetObjectOffsetMatrix(HostNode* node, Matrix3& out);
// The node's transform at the time in its parent's.
void GetLocalTransform(Matrix3& out, HostNode* node, HostTime t);
// The rotation and translation of the matrix.
Matrix3 RemoveScale(const Matrix3& m);
void GetLocalTransformWithoutScale(Matrix3& out, HostNode* node, HostTime t);
void SetMatrixTranslation(double m[16], double x, double y, double z);
void SetMatrixTranslation(double m[16], const double t[3]);
void MakeTranslationMatrix(double m[16], double x, double y, double z);

// The first modifier of that class on the node's derived object, which is
// searched alone; null without one.
Modifier* FindModifier(HostNode* node, const ClassId& classId);
// Some child is a skeleton of type 1 or 2; limb tells whether one is of
// type 2.
bool HasSkeletonChildren(ZuMoxNode* node, bool& limb);
// The host lists the character-solver utility's class.
bool IsUtilityClassAvailable();
// Variant 0: the full application; variant 1: the design edition.
bool IsHostApplication(int variant);
bool IsBipedController(Controller* controller);
// The object the host node evaluates to at time 0 when it is of the super
// class; else null.
HostObject* EvaluatedObject(HostNode* host, SuperClassId superClass);
bool IsNurbsObjectNode(HostNode* node, HostTime t);
bool IsMeshObjectNode(HostNode* node, HostTime t);
// Interface A of the node's transform controller, or null.
BipedKeyEditing* GetBipedKeyEditing(HostNode* node);
bool HasBipedKeyEditing(HostNode* node);
// The node's transform controller, or the controller a Biped one stands
// for; null without one.
Controller* GetNodeTransformController(HostNode* node);
// The transform controller answers the Biped query with a controller.
bool IsBipedNode(HostNode* node);
// The bracket of Biped key edits; nothing without the interface.
void BeginBipedKeyEditing(HostNode* node);
void EndBipedKeyEditing(HostNode* node);
// The node forwarded to the numbered operations of the interfaces; 0
// without the interface.
int ForwardToBipedQuery(HostNode* node);
int ForwardToKeyEditing10(HostNode* node);
int ForwardToKeyEditing11(HostNode* node);
// The distance from the node to its first child's (else its parent's)
// transform, in the exporter's bone units.
double GetBoneLength(HostNode* node);

// Names met twice under the host root: nodes, then standard materials
// under other materials of the same name, each appended to its text.
bool FindDuplicateNames(ZuString& nodes, ZuString& materials, HostNode* root);

// One slot of a multi-material: its material, whether the slot is the
// material's first, and the material's number among the distinct ones.
struct SubMaterialRecord
{
    Material* material = nullptr;
    bool first = false;
    int number = -1;
};
using SubMaterialList = ZuArrayTemplate<SubMaterialRecord*>;
// Null unless the material is a multi-material.
SubMaterialList* ListSubMaterials(Material* material);
int FindRecordByKey(const SubMaterialList* list, const Material* key);
int CountFlaggedRecords(const SubMaterialList* list);
void FreeRecordList(SubMaterialList* list);

// The bones weighting the node's Skin, each appended once; how many were
// added.
int CollectSkinBones(HostNode* node, ZuArrayTemplate<HostNode*>& bones);
int GetLargestFaceDegree(MNMesh* mesh);

}  // namespace moxsdk_2005_08_beta1
