#pragma once

#include "motion/ZuTextFile.h"

#include <unordered_map>

namespace moxsdk_2005_08_beta1 {

class ZuMoxAsfScene;
struct ZuMoxAsfBone;

// ASF skeleton text: sections of units, a root, bone blocks and the
// hierarchy that links the bones.
class ZuMoxFileAcclaimAsf : public ZuTextFile
{
public:
    // The deepest skeleton read; deeper files are refused.
    static constexpr int kMaxDepth = 1024;
    static constexpr int kMaxNameLength = 50;

    explicit ZuMoxFileAcclaimAsf(bool reportEnabled);

    // The whole open file into a fresh skeleton. False leaves what was read
    // in the skeleton, which the caller destroys.
    bool ReadScene(ZuMoxAsfScene* scene, bool removeDummies);
    // The skeleton as ASF text: the root at the origin, bones depth first.
    // Write errors show at the file's Flush.
    void WriteScene(ZuMoxAsfScene* scene);

private:
    bool AtSection() const;
    // The lines after the current one up to a section keyword: true there,
    // false at the end of the file.
    bool SkipToSection();
    bool ReadVersion();
    bool ReadName();
    bool ReadUnitLines();
    bool SkipSkin();
    bool ReadRoot();
    bool ReadBoneData();
    bool ReadBone();
    bool ReadHierarchy();
    // Three doubles into v; false when one is missing.
    bool ReadThree(double* v);
    bool ReadOrder(int* order);
    // The dof tokens at the cursor from the table; false past six.
    bool ReadDofs(ZuMoxAsfBone* bone, const ZuTextKeyword* table, bool warnLength);
    // The top of the root's subtree that holds the bone.
    ZuMoxAsfBone* Top(ZuMoxAsfBone* bone);

    ZuMoxAsfScene* m_scene;
    // Union-find over the root's subtrees: a bone moves at most once, from
    // the root's children, so its top decides a cycle.
    std::unordered_map<ZuMoxAsfBone*, ZuMoxAsfBone*> m_tops;
};

}  // namespace moxsdk_2005_08_beta1
