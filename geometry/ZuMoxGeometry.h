#pragma once

#include "base/ZuError.h"
#include "base/ZuString.h"
#include "base/ZugeAffineMatrix.h"
#include "geometry/ZuMoxGeometryBase.h"

class ZuFCurve;
class ZuFCurveNode;

namespace moxsdk_2005_08_beta1 {

class ZuMoxLink;
class ZuMoxShape;

// The base of meshes, NURBS surfaces and patches: layers and control points,
// the skin clusters (links) that deform the surface, the shapes (blend
// targets) with their names and their channels in every take of the owner
// node, and a pivot. Links and shapes are destroyed through the manager.
//
// A shape's channel is a plain channel directly under a take's root: one
// without children whose data type is none or "Shape". The shape operations
// touch no other channel, so a shape named like a node channel
// ("Transform", "Visibility") never takes or removes the node's animation.
class ZuMoxGeometry : public ZuMoxGeometryBase
{
public:
    enum EError : int
    {
        eParameterOutOfRange = 0,
        eParameterIsNull = 1,
        eMaterialNotFound = 2,
        eMaterialAlreadyAdded = 3,
        eTextureNotFound = 4,
        eTextureAlreadyAdded = 5,
        eShapeAlreadyAdded = 6,
        eShapeNameIsInvalid = 7,
        eShapeNameIsAlreadyUsed = 8,
        eNoShapeCurveFound = 9,
        eErrorCount = 10,
    };

    explicit ZuMoxGeometry(ZuMoxSdkManager* manager);
    ~ZuMoxGeometry() override;

    // The node's takes get the shape channels; the shapes and the geometry
    // join the node's scene content and the node gets the shape properties.
    void ConnectToNode(ZuMoxTakeNodeContainer* node) override;
    // The shape properties stay on the node.
    void DisconnectFromNode() override;
    void AddTakeChannels(ZuMoxTakeNode* take) override;
    void RemoveTakeChannels(ZuMoxTakeNode* take) override;

    // Links.
    int GetLinkCount() const { return m_links.GetCount(); }
    // Null with error 0 outside.
    ZuMoxLink* GetLink(int index);
    // Its index; -1 with error 1 for null, -1 when memory ran out.
    int AddLink(ZuMoxLink* link);
    // Taken out, not destroyed; null with error 0 outside.
    ZuMoxLink* RemoveLink(int index);
    // The own links are destroyed; new ones from the manager take the
    // other's contents. Onto itself nothing changes.
    void CopyLinks(const ZuMoxGeometry& other);

    // Shapes.
    int GetShapeCount() const { return m_shapes.GetCount(); }
    // Null with error 0 outside.
    ZuMoxShape* GetShape(int index);
    const char* GetShapeName(int index);
    // Its index, or -1 with error 1 (null shape), 6 (added already), 7 (a
    // name blank once trimmed) or 8 (a name taken, byte for byte).
    int AddShape(ZuMoxShape* shape, const char* name);
    // The shapes leave the takes, the list and the scene content; they are
    // not destroyed.
    void RemoveAllShapes();
    // The own shapes are destroyed; new ones from the manager take the
    // other's contents and names. Onto itself nothing changes.
    void CopyShapes(const ZuMoxGeometry& other);

    // The shape's channel in the take: null with error 0 for an index
    // outside, error 1 for a null take.
    ZuFCurveNode* GetShapeCurveNode(ZuMoxTakeNode* take, int index);
    // Its curve; null with error 9 when either is missing.
    ZuFCurve* GetShapeChannel(ZuMoxTakeNode* take, int index);
    // The default value of the shape's curve in the owner node's take 0.
    void SetDefaultShapeValue(int index, double value);
    double GetDefaultShapeValue(int index);
    // The channel found or added with a curve of the shape's palette colour;
    // false for an index outside, an empty name or a channel that is not
    // plain.
    bool CreateShapeChannel(ZuMoxTakeNode* take, int index);
    bool RemoveShapeChannel(ZuMoxTakeNode* take, int index);
    // An animatable "Shape" property of the name on the owner node's holder,
    // unless it has a property of that name.
    void AddShapeProperty(const ZuString& name);

    // File forms of the shape channels; nothing without an owner node.
    void RenameShapeChannelsForFile(ZuMoxTakeNode* take);
    void RestoreShapeChannelNames(ZuMoxTakeNode* take);
    void ClearSavedShapeChannelNames();
    void RenameShapeChannelsFromFile(ZuMoxTakeNode* take);

    ZugeAffineMatrix GetPivot() const { return m_pivot; }
    void SetPivot(const ZugeAffineMatrix& pivot) { m_pivot = pivot; }
    void CopyPivot(const ZuMoxGeometry& other) { m_pivot = other.m_pivot; }
    void ResetPivot() { m_pivot.SetIdentity(); }
    // The points through the pivot; layer 0's normals through its rotation.
    void ApplyPivot();

    // Points, layers, links, shapes and pivot. Onto itself nothing changes.
    void CopyGeometry(const ZuMoxGeometry& other);
    ZuMoxGeometry& operator=(const ZuMoxGeometry& other)
    {
        CopyGeometry(other);
        return *this;
    }

    ZuError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetCode(); }
    const char* GetLastErrorString() const { return m_error.GetText(); }

private:
    // The shape's name, with error 0 and "" for an index outside.
    ZuString ShapeNameAt(int index);
    // The plain direct child of the root of that name, or null.
    static ZuFCurveNode* FindShapeChannel(ZuFCurveNode* root, const char* name);
    ZuMoxSceneContent* NodeSceneContent() const;
    void DetachShapes();
    void ReplaceSaved(ZuArrayTemplate<ZuString*>& list, int index, const ZuString& text);

    ZuArrayTemplate<ZuMoxLink*> m_links;
    ZuArrayTemplate<ZuMoxShape*> m_shapes;
    ZuArrayTemplate<ZuString*> m_shapeNames;
    ZuArrayTemplate<ZuString*> m_savedNames;
    ZuArrayTemplate<ZuString*> m_savedFileShapeNames;
    ZuArrayTemplate<ZuString*> m_savedFileChannelNames;
    ZugeAffineMatrix m_pivot;
    ZuError m_error;
};

} // namespace moxsdk_2005_08_beta1
