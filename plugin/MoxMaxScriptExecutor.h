#pragma once
// The host's script engine as the plug-in uses it: texts run and their
// values, the characters of a scene built in the character solver by
// script, and read back from it.
#include "platform/hostsdk/HostMath.h"

#include <string>
#include <vector>

class HostNode;
class Value;

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;
class ZuMoxSceneContainer;

// The value of the text run by the host's script engine, or its undefined
// when compiling or evaluating failed or gave nothing. Nothing thrown inside
// the engine leaves it, and every frame it opens is closed on every path.
Value* RunScriptText(const char* text);

// Builds every character of the scene through the character solver, after
// the listener's count line; characters whose bones the solver already
// drives are left alone.
void BuildCharactersByScript(ZuMoxSceneContainer* scene);
// The reverse: a character in the scene for each solver character of the
// host, with the bones and parameters the solver answers.
void ReadCharactersFromHost(ZuMoxSceneContainer* scene);
// The solver characters from the host node down, each once, in pre-order.
void CollectHostCharacterNodes(HostNode* hostNode, std::vector<HostNode*>& list);

// The solver's script property of a character node id, null for ids
// without one (outside 0 to 67).
const char* GetCharacterBoneSlotName(int id);
// The script stem of a solver parameter; empty for parameters the script
// does not set, null for names the table does not hold.
const char* GetCharacterParamScriptName(const char* name);
// The script lines of one solver parameter of the character whose name
// literal is given: the mode, then one value (value type 0) or three (type
// 1); none for other types. A value that is not finite has no line.
void AppendCharacterParameterLines(const std::string& character, const char* stem, int valueType, int mode,
                                   const double values[3], std::vector<std::string>& lines);

// Library matrix to host matrix with the change from Y up to Z up, and
// back: each row (x, y, z) becomes (x, -z, y), and back (x, z, -y).
void MoxToHostMatrix(const double m[16], Matrix3& out);
void HostToMoxMatrix(const Matrix3& m, double out[16]);

// The first node of exactly that name from the node down, in pre-order;
// null when none or without a start node.
HostNode* FindHostNodeByName(HostNode* hostNode, const char* name);
HostNode* FindHostNodeInScene(const char* name);
// The same over the scene, by names without their kind prefix.
ZuMoxNode* FindSceneNodeByName(ZuMoxNode* node, const char* name);
// The solver drives the node's bone.
bool IsHostCharacterBone(HostNode* hostNode);

}  // namespace moxsdk_2005_08_beta1
