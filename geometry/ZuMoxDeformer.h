#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuError.h"
#include "base/ZuString.h"
#include "base/ZugeAffineMatrix.h"
#include "scene/ZuMoxNodeProperties.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxTakeNodeContainer.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxDeformer;
class ZuMoxLink;
class ZuMoxSceneContent;

// The holder of a deformer. Skins and clusters answer this class's
// identity: they declare none of their own.
class ZuMoxDeformerProperties : public ZuMoxPropertyHandler
{
public:
    ZU_CLASS(ZuMoxDeformerProperties, ZuMoxPropertyHandler)

    explicit ZuMoxDeformerProperties(ZuMoxDeformer* owner) : m_owner(owner) {}

    void OnCustomPropertyChanged(ZuMoxCustomProperty* handle) override;
    ZuMoxTakeNodeContainer* GetTakeNodeContainer() override;
    // "Skin" or "Cluster".
    virtual const char* GetTypeText() const = 0;

protected:
    ~ZuMoxDeformerProperties() override = default;

private:
    ZuMoxDeformer* m_owner;
};

class ZuMoxSkinDeformerProperties : public ZuMoxDeformerProperties
{
public:
    explicit ZuMoxSkinDeformerProperties(ZuMoxDeformer* owner) : ZuMoxDeformerProperties(owner) {}
    const char* GetTypeText() const override { return "Skin"; }

protected:
    ~ZuMoxSkinDeformerProperties() override = default;
};

// The two lists admit node holders only. The cluster's bone is the first
// node connected as a source of the holder itself.
class ZuMoxClusterDeformerProperties : public ZuMoxDeformerProperties
{
public:
    explicit ZuMoxClusterDeformerProperties(ZuMoxDeformer* owner);
    const char* GetTypeText() const override { return "Cluster"; }

    // Declared only: nothing reads or fills it by name.
    ZuMoxMemberObjectList m_srcModel;
    // Its first entry is the link's associate model.
    ZuMoxMemberObjectList m_srcModelReference;

protected:
    ~ZuMoxClusterDeformerProperties() override = default;
};

// A skin or a cluster in the object form of the newer file layout: a
// take-node container with a holder, the cluster data of a link and
// connections to nodes. Made by the manager, registered with its object
// registry, entered in a scene content through SetSceneContent.
class ZuMoxDeformer : public ZuMoxTakeNodeContainer
{
public:
    enum EDeformerType : int
    {
        eSkin = 1,
        eCluster = 2,
    };

    // "cluster" in any case makes a cluster; any other kind a skin. The name
    // is the full name.
    ZuMoxDeformer(ZuMoxSdkManager* manager, const char* name, const char* kind);
    ~ZuMoxDeformer() override;

    void DisconnectAll() override;
    int GetObjectType() const override { return eMoxObjectGeneric; }
    ZuMoxPropertyHandler* GetPropertyHandler() const override { return m_holder; }
    // "Skin" or "Cluster".
    ZuString GetTypeName() const override;
    // "Deformer".
    ZuStringList GetTypeNames() const override;
    void InitTakeNode(ZuMoxTakeNode* take) override;
    ZuMoxCustomProperty* CreateCustomProperty(ZuProperty* property) override;

    // The skin or cluster holder; null only when memory ran out.
    ZuMoxDeformerProperties* GetDeformerProperties() const { return m_holder; }
    // Null for a skin.
    ZuMoxClusterDeformerProperties* GetClusterProperties() const;

    int GetDeformerType() const { return m_type; }
    void SetMultiLayer(bool multiLayer) { m_multiLayer = multiLayer; }
    bool GetMultiLayer() const { return m_multiLayer; }

    // Leaves the old content and joins the new one (none for null); true.
    bool SetSceneContent(ZuMoxSceneContent* content);
    ZuMoxSceneContent* GetSceneContent() const { return m_content; }

    void SetLinkDeformAccuracy(double accuracy) { m_accuracy = accuracy; }
    double GetLinkDeformAccuracy() const { return m_accuracy; }
    void SetLinkMode(int mode) { m_linkMode = mode; }
    int GetLinkMode() const { return m_linkMode; }
    void SetUserData(const ZuString& id, const ZuString& data);
    ZuString GetUserDataID() const { return m_userDataId; }
    ZuString GetUserData() const { return m_userData; }

    // As on the link: negative indices and pairs memory refuses are dropped.
    bool AddControlPointIndex(int index, double weight);
    int GetControlPointIndicesCount() const { return m_indices.GetCount(); }
    int* GetControlPointIndices() const { return m_indices.GetArray(); }
    double* GetControlPointWeights() const { return m_weights.GetArray(); }

    void SetTransformMatrix(const ZugeAffineMatrix& m) { m_transform = m; }
    ZugeAffineMatrix GetTransformMatrix() const { return m_transform; }
    void SetTransformLinkMatrix(const ZugeAffineMatrix& m) { m_transformLink = m; }
    ZugeAffineMatrix GetTransformLinkMatrix() const { return m_transformLink; }
    void SetTransformAssociateModelMatrix(const ZugeAffineMatrix& m) { m_transformAssociateModel = m; }
    ZugeAffineMatrix GetTransformAssociateModelMatrix() const { return m_transformAssociateModel; }
    // Marks TransformParent present.
    void SetTransformParentMatrix(const ZugeAffineMatrix& m);
    ZugeAffineMatrix GetTransformParentMatrix() const { return m_transformParent; }
    bool HasTransformParent() const { return m_hasTransformParent; }

    // Only a cluster takes the link's mode, user data, control points,
    // TransformParent mark and matrices; a skin stays as it is.
    void CopyFromLink(const ZuMoxLink& link);

    ZuError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetCode(); }
    const char* GetLastErrorString() const { return m_error.GetText(); }

private:
    ZuError m_error;
    ZuMoxSceneContent* m_content;
    ZuMoxDeformerProperties* m_holder;
    bool m_multiLayer;
    int m_type;
    double m_accuracy;
    int m_linkMode;
    ZuString m_userDataId;
    ZuString m_userData;
    ZuArrayTemplate<int> m_indices;
    ZuArrayTemplate<double> m_weights;
    ZugeAffineMatrix m_transform;
    ZugeAffineMatrix m_transformLink;
    ZugeAffineMatrix m_transformAssociateModel;
    ZugeAffineMatrix m_transformParent;
    bool m_hasTransformParent;
};

} // namespace moxsdk_2005_08_beta1
