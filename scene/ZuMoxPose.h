#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuError.h"
#include "base/ZuString.h"
#include "base/ZugeMatrix.h"
#include "scene/ZuMoxNameSet.h"
#include "scene/ZuMoxOwnerHolderTemplate.h"
#include "scene/ZuMoxTakeNodeContainer.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxPose;

// The holder of a pose: user properties only.
class ZuMoxPoseProperties : public ZuMoxOwnerHolderTemplate<ZuMoxPose>
{
public:
    ZU_CLASS(ZuMoxPoseProperties, ZuMoxPropertyHandler)

    explicit ZuMoxPoseProperties(ZuMoxPose* owner) : ZuMoxOwnerHolderTemplate(owner) {}

protected:
    ~ZuMoxPoseProperties() override = default;
};

// One node's matrix in a pose.
struct ZuMoxPoseEntry
{
    ZuString mNodeName;
    ZugeMatrix mMatrix;
    // Relative to the parent rather than global.
    bool mLocal;
};

// Named node matrices: a bind pose holds the matrices of nodes at the
// moment a skin was bound, a rest pose any other posture. A node appears
// at most once in a pose, and in the bind poses of one manager only with
// matrices that agree within 1e-6 in every element.
//
// Indices outside the entries read as "", the identity and false; no
// operation records an error. Entries are found by name in one step.
//
// The manager makes and destroys poses; a scene lists them.
class ZuMoxPose : public ZuMoxTakeNodeContainer
{
public:
    enum EError : int
    {
        eError = 0,
        eErrorCount = 1,
    };

    // For the manager's factory; the name is the full name. No take is
    // made. A pose whose holder could not be made is not handed out.
    ZuMoxPose(ZuMoxSdkManager* manager, const char* name, bool bindPose);
    // Leaves every scene of its manager that lists it.
    ~ZuMoxPose() override;

    void DisconnectAll() override;
    int GetObjectType() const override { return eMoxObjectPose; }
    ZuMoxPropertyHandler* GetPropertyHandler() const override { return m_holder; }
    // "BindPose" or "RestPose".
    ZuString GetTypeName() const override;
    void InitTakeNode(ZuMoxTakeNode* take) override;
    ZuMoxCustomProperty* CreateCustomProperty(ZuProperty* property) override;

    // The index of the entry; an entry of that name already here is
    // answered when its matrix is the same and refused (-1) otherwise, its
    // local flag untouched. A bind pose also refuses a matrix that another
    // bind pose of the manager's scenes holds otherwise for the name.
    int Add(const char* nodeName, const ZugeMatrix& matrix, bool local = false);
    int GetCount() const { return m_entries.GetCount(); }
    const ZuString& GetNodeName(int index) const;
    // Ignored outside and for a null or empty name.
    void SetNodeName(int index, const char* name);
    // The one identity every pose shares outside.
    const ZugeMatrix& GetMatrix(int index) const;
    bool IsLocalMatrix(int index) const;
    // Null outside.
    ZuMoxPoseEntry* GetEntry(int index) const;
    // The first entry of exactly that name, or -1.
    int Find(const char* nodeName) const;
    // Destroys the entry; nothing outside.
    void Remove(int index);
    bool IsBindPose() const { return m_kind == 'b'; }

    // Whether the pose takes the name with the matrix, and the index of its
    // entry of that name (-1 for none).
    bool CheckEntry(const char* nodeName, const ZugeMatrix& matrix, int& index) const;

    // Over every pose of every scene of the manager, scenes first, then
    // poses in their order: one pose and the index of its first entry of
    // the name appended per pose that holds it. True when one was found.
    static bool GetPosesContaining(ZuMoxSdkManager* manager, const char* nodeName, ZuArrayTemplate<ZuMoxPose*>& poses,
                                   ZuArrayTemplate<int>& indices);
    static bool GetBindPoseContaining(ZuMoxSdkManager* manager, const char* nodeName,
                                      ZuArrayTemplate<ZuMoxPose*>& poses, ZuArrayTemplate<int>& indices);
    static bool GetRestPoseContaining(ZuMoxSdkManager* manager, const char* nodeName,
                                      ZuArrayTemplate<ZuMoxPose*>& poses, ZuArrayTemplate<int>& indices);

    ZuError& GetError() { return m_error; }
    int GetErrorCode() const { return m_error.GetCode(); }
    const char* GetErrorText() const { return m_error.GetText(); }

private:
    // Kind 0 every pose, 'b' or 'r' one kind.
    static bool Search(ZuMoxSdkManager* manager, const char* nodeName, char kind, ZuArrayTemplate<ZuMoxPose*>& poses,
                       ZuArrayTemplate<int>& indices);
    // The names of the entries, each with its first index, made anew after a
    // removal or a rename.
    void Reindex() const;

    ZuMoxPoseProperties* m_holder;
    ZuError m_error;
    char m_kind;
    ZuArrayTemplate<ZuMoxPoseEntry*> m_entries;
    mutable ZuMoxNameSet m_names;
    mutable bool m_indexed;
};

} // namespace moxsdk_2005_08_beta1
