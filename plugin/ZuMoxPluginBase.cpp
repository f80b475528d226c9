/*
 * Recognises the plug-in's own root nodes by name and sorts them for import. ConvertRootChildren
 * puts the conversion on the scene root and records which nodes are kept and which are absorbed;
 * IsNodeImported then answers from those records, so it is meaningful only after that call. A
 * separate helper prefixes the names of a whole branch.
 */
#include "plugin/ZuMoxPluginBase.h"

#include "base/ZugeMatrix.h"
#include "base/ZugeMatrixMath.h"
#include "plugin/MoxMaxImportMath.h"
#include "scene/ZuMoxNode.h"

#include <cstring>
#include <vector>

namespace moxsdk_2005_08_beta1 {

ZuMoxPluginBase::ZuMoxPluginBase() : m_rootName("Mox_Root") {}

ZuMoxPluginBase::~ZuMoxPluginBase() = default;

bool ZuMoxPluginBase::RenameRootNode(ZuMoxNode*)
{
    return false;
}

bool ZuMoxPluginBase::IsRootHolder(ZuMoxNode* node)
{
    if (!node)
        return false;
    // The root name may stand anywhere in the name, so "Mox_Root01" matches too. Only a name
    // without it reaches RenameRootNode, which an override may use to change the node.
    if (std::strstr(node->GetName(), m_rootName.Buffer()))
        return true;
    return RenameRootNode(node);
}

ZuMoxPluginImportBase::ZuMoxPluginImportBase() = default;

ZuMoxPluginImportBase::~ZuMoxPluginImportBase() = default;

bool ZuMoxPluginImportBase::IsAbsorbedRoot(ZuMoxNode* node)
{
    return IsRootHolder(node) && m_absorbedSet.count(node) > 0;
}

bool ZuMoxPluginImportBase::IsNodeImported(ZuMoxNode* node)
{
    if (m_keptSet.count(node) > 0)
        return false;
    return !IsAbsorbedRoot(node);
}

double* ZuMoxPluginImportBase::ImportLocalTransform(ZuMoxNode* node, const double matrix[16], bool)
{
    if (!node)
        return nullptr;
    double t[3], r[3], s[3];
    ZugeAffineMatrixGetTranslation(t, matrix);
    ZugeAffineMatrixGetRotation(r, matrix);
    ZugeAffineMatrixGetScaling(s, matrix);
    node->SetLocalTranslation(ZugeTVector(t[0], t[1], t[2]));
    node->SetLocalRotation(ZugeTVector(r[0], r[1], r[2]));
    node->SetLocalScaling(ZugeTVector(s[0], s[1], s[2]));
    return node->GetPivotSetMatrix(0, true);
}

void ZuMoxPluginImportBase::Keep(ZuMoxNode* node)
{
    // The set decides and the list follows, so a node added twice is listed once, at its first
    // place.
    if (node && m_keptSet.insert(node).second)
        m_kept.AddDoubling(node);
}

void ZuMoxPluginImportBase::Absorb(ZuMoxNode* node)
{
    if (node && m_absorbedSet.insert(node).second)
        m_absorbed.AddDoubling(node);
}

void ZuMoxPluginImportBase::ConvertRootChildren(ZuMoxNode* root)
{
    if (!root)
        return;
    double conversion[16], identity[16];
    ZugeMatrixIdentity(conversion);
    ZugeMatrixIdentity(identity);
    GetConversionMatrix(conversion);
    bool plain = ZugeAffineMatrixCompare(conversion, identity, kRootMatrixTolerance) == 0;
    std::vector<ZuMoxNode*> holders;
    for (int i = 0; i < root->GetChildCount(); ++i)
        if (IsRootHolder(root->GetChild(i)))
            holders.push_back(root->GetChild(i));
    // List and set must be cleared together: Keep would refuse a node still in the set, and it
    // would be missing from the new list.
    m_kept.Clear();
    m_keptSet.clear();
    for (ZuMoxNode* holder : holders) {
        // A holder that does not undo the conversion is kept itself, and its children are not
        // recorded.
        if (!CancelsConversion(holder->GetPivotSetMatrix(0, true), conversion)) {
            Keep(holder);
            continue;
        }
        for (int i = 0; i < holder->GetChildCount(); ++i)
            Keep(holder->GetChild(i));
        Absorb(holder);
    }
    // This comes last, so the holders' matrices above are read before the root's local transform
    // is replaced.
    ImportLocalTransform(root, conversion, plain);
}

void FixRootNodeName(ZuMoxNode* node, const char* prefix)
{
    if (!node)
        return;
    // A null prefix counts as empty, which leaves ":" as the mark.
    ZuString mark = ZuString(prefix ? prefix : "") + ":";
    const std::size_t length = std::size_t(mark.GetLen());
    // Pre-order with an explicit stack: motion skeletons can be deep chains.
    std::vector<ZuMoxNode*> stack{node};
    while (!stack.empty()) {
        ZuMoxNode* current = stack.back();
        stack.pop_back();
        ZuString name = current->GetNameWithoutPrefix();
        // The colon is part of the comparison: with prefix "A", "A:Hip" stays as it is, while "AB"
        // becomes "A:AB". A second run therefore adds nothing.
        if (std::strncmp(name.Buffer(), mark.Buffer(), length) != 0)
            current->SetName((mark + name).Buffer());
        // Pushed from last to first, so that the first child is popped first.
        for (int i = current->GetChildCount() - 1; i >= 0; --i)
            stack.push_back(current->GetChild(i));
    }
}

}  // namespace moxsdk_2005_08_beta1
