#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuString.h"

#include <unordered_set>

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;

// What every host plug-in knows: the name of its own root holder.
class ZuMoxPluginBase
{
public:
    ZuMoxPluginBase();
    virtual ~ZuMoxPluginBase();
    ZuMoxPluginBase(const ZuMoxPluginBase&) = delete;
    ZuMoxPluginBase& operator=(const ZuMoxPluginBase&) = delete;

    // Renames a node that stands for the plug-in's root under another name;
    // true when it did. The base renames nothing.
    virtual bool RenameRootNode(ZuMoxNode* node);

    // False for null; true when the full name holds the root name, else what
    // RenameRootNode answers.
    bool IsRootHolder(ZuMoxNode* node);
    const ZuString& GetRootName() const { return m_rootName; }

private:
    ZuString m_rootName;
};

// The import side: the root holders the conversion keeps in place and those
// whose transform undoes it, which get no host node.
class ZuMoxPluginImportBase : public ZuMoxPluginBase
{
public:
    ZuMoxPluginImportBase();
    ~ZuMoxPluginImportBase() override;

    // False for kept and for absorbed nodes.
    virtual bool IsNodeImported(ZuMoxNode* node);
    virtual void GetConversionMatrix(double out[16]) = 0;
    // The matrix's translation, rotation and scaling become the node's local
    // ones; the node's matrix in pivot set 0. The flag is not used.
    virtual double* ImportLocalTransform(ZuMoxNode* node, const double matrix[16], bool flag);

    bool IsAbsorbedRoot(ZuMoxNode* node);
    // The root holders among the root's children are kept, or absorbed when
    // their matrix undoes the conversion (their children then kept); the
    // root takes the conversion as its local transform.
    void ConvertRootChildren(ZuMoxNode* root);

    int GetKeptCount() const { return m_kept.GetCount(); }
    ZuMoxNode* GetKept(int index) const { return m_kept.GetAt(index); }
    int GetAbsorbedCount() const { return m_absorbed.GetCount(); }
    ZuMoxNode* GetAbsorbed(int index) const { return m_absorbed.GetAt(index); }

protected:
    // Each list keeps its order; the set beside it answers membership.
    void Keep(ZuMoxNode* node);
    void Absorb(ZuMoxNode* node);

    ZuArrayTemplate<ZuMoxNode*> m_kept{16};
    ZuArrayTemplate<ZuMoxNode*> m_absorbed{16};
    std::unordered_set<const ZuMoxNode*> m_keptSet;
    std::unordered_set<const ZuMoxNode*> m_absorbedSet;
};

// Puts "prefix:" in front of the name of every node of the branch whose name
// without its type prefix does not begin so. Nothing for null.
void FixRootNodeName(ZuMoxNode* node, const char* prefix);

}  // namespace moxsdk_2005_08_beta1
