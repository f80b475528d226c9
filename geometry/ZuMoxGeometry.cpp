/*
 * Keeps a surface's links and shapes in step with the node that owns the geometry. A shape is
 * known by its index: the same index finds its pointer in m_shapes, its name in m_shapeNames and,
 * through that name, its curve channel under a take's root. AddShape and DetachShapes change both
 * lists together and update the takes of the owner, if there is one. Saving swaps the names for
 * file forms and RestoreShapeChannelNames swaps them back from the m_saved lists, while
 * RenameShapeChannelsFromFile moves loaded curves onto the shapes' own channels. Failed lookups
 * return null or -1, with details in m_error for most causes.
 */
#include "geometry/ZuMoxGeometry.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "geometry/ZuMoxGeometryKinds.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxShape.h"
#include "objects/ZuDataType.h"
#include "objects/ZuProperty.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// Indexed by EError, so the order must follow the enum. A text too many fails to compile, but one
// too few would leave a null entry at the end.
const char* const kGeometryErrorTexts[ZuMoxGeometry::eErrorCount] = {
    "Parameter out of range.", "Parameter is NULL.",     "Material not found.",        "Material already added.",
    "Texture not found.",      "Texture already added.", "Shape already added.",       "Shape name is invalid.",
    "Shape name is already used.", "No shape curve found.",
};

const float kShapePalette[20][3] = {
    {1.0f, 0.0f, 0.0f},   {0.0f, 1.0f, 0.0f},   {0.0f, 0.0f, 1.0f},   {1.0f, 1.0f, 0.0f},   {0.0f, 1.0f, 1.0f},
    {1.0f, 0.0f, 1.0f},   {0.47f, 0.0f, 0.0f},  {0.3f, 0.61f, 0.0f},  {0.51f, 0.75f, 1.0f}, {1.0f, 0.49f, 0.0f},
    {0.57f, 0.0f, 1.0f},  {1.0f, 0.78f, 1.0f},  {0.0f, 0.35f, 0.0f},  {1.0f, 0.98f, 0.61f}, {0.65f, 0.49f, 0.31f},
    {0.8f, 0.8f, 0.8f},   {0.78f, 1.0f, 0.61f}, {1.0f, 0.86f, 0.73f}, {0.37f, 0.0f, 0.37f}, {0.65f, 0.65f, 0.0f},
};

const char kShapeSuffix[] = " (Shape)";

bool EndsWithShapeSuffix(const ZuString& name)
{
    // sizeof counts the terminating zero, hence the minus 1: n is 8. For "Smile (Shape)", 13
    // characters long, the comparison starts at offset 5. The length test comes first so that a
    // shorter name never yields a negative offset.
    int n = int(sizeof(kShapeSuffix) - 1);
    return name.GetLen() >= n && std::strcmp(name.Buffer() + name.GetLen() - n, kShapeSuffix) == 0;
}

// The name with " (Shape)", not doubled.
ZuString WithShapeSuffix(const ZuString& name)
{
    return EndsWithShapeSuffix(name) ? name : name + ZuString(kShapeSuffix);
}

ZuString NumberedShapeName(int number, bool channel)
{
    // The number is padded to two digits but not cut: 1 gives "Shape 01" and 100 gives "Shape
    // 100". 64 bytes hold the longest int with either form.
    char text[64];
    std::snprintf(text, sizeof text, channel ? "Shape %02d (Shape)" : "Shape %02d", number);
    return ZuString(text);
}

// The test that keeps shape operations off the node's own animation. A node with children fails at
// once; a typed node passes only if its type name is exactly "Shape", and one without a data type
// passes as it is.
bool IsPlainChannel(const ZuFCurveNode* node)
{
    if (!node || node->GetCount() != 0)
        return false;
    const char* type = node->GetDataTypeName();
    return !node->GetDataType() || (type && std::strcmp(type, "Shape") == 0);
}

// Moves the curves and children of from into to.
void MoveChannelContents(ZuFCurveNode* to, ZuFCurveNode* from)
{
    to->CopyLayerDataAndLayers(from, true);
    // The first child is taken each time because removal shortens the list being walked. It must
    // leave from before to adopts it, so that it is not listed under two parents.
    while (ZuFCurveNode* child = from->Get(0)) {
        from->Remove(0);
        to->Add(child);
    }
}

// A node of the new name takes over the child's contents and replaces it
// at the end of the root's children; false, and nothing changed, when
// memory ran out.
bool RenameChannel(ZuFCurveNode* root, ZuFCurveNode* child, const char* name)
{
    // The replacement is created before anything moves, so a failure here leaves the old child and
    // its curves in place.
    ZuFCurveNode* renamed = ZuFCurveNode::Create(name, child->GetDataType(), 0, 0);
    if (!renamed)
        return false;
    MoveChannelContents(renamed, child);
    root->RemoveChild(child);
    root->Add(renamed);
    return true;
}

// For lists that own their strings. The link and shape lists are emptied with Clear instead, since
// their objects go back through the manager.
void DeleteTexts(ZuArrayTemplate<ZuString*>& texts)
{
    texts.DeleteAll();
}

} // namespace

ZuMoxGeometry::ZuMoxGeometry(ZuMoxSdkManager* manager)
    : ZuMoxGeometryBase(manager), m_links(16), m_shapes(16), m_shapeNames(16), m_savedNames(16),
      m_savedFileShapeNames(16), m_savedFileChannelNames(16), m_error(kGeometryErrorTexts, eErrorCount)
{
    ZuRegisterGeometryKinds();
}

ZuMoxGeometry::~ZuMoxGeometry()
{
    // Links and shapes still listed here are destroyed along with the geometry. Anything taken out
    // earlier by RemoveLink or RemoveAllShapes is no longer listed and stays with the caller.
    if (ZuMoxSdkManager* manager = GetManager()) {
        for (int i = m_links.GetCount() - 1; i >= 0; --i)
            manager->DestroyLink(m_links[i]);
        for (int i = m_shapes.GetCount() - 1; i >= 0; --i)
            manager->DestroyShape(m_shapes[i]);
    }
    m_links.Clear();
    m_shapes.Clear();
    DeleteTexts(m_shapeNames);
    ClearSavedShapeChannelNames();
}

// Null when there is no owner or when the owner is a container other than a ZuMoxNode.
ZuMoxSceneContent* ZuMoxGeometry::NodeSceneContent() const
{
    auto* node = dynamic_cast<ZuMoxNode*>(GetNode());
    return node ? node->GetSceneContent() : nullptr;
}

void ZuMoxGeometry::ConnectToNode(ZuMoxTakeNodeContainer* node)
{
    // The base comes first because NodeSceneContent and AddShapeProperty both read the owner
    // through GetNode. A null node ends the work after the base call.
    ZuMoxGeometryBase::ConnectToNode(node);
    if (!node)
        return;
    ZuMoxSceneContent* content = NodeSceneContent();
    for (int i = 0; i < m_shapes.GetCount(); ++i) {
        m_shapes[i]->ConnectToSceneContent(content);
        AddShapeProperty(*m_shapeNames[i]);
    }
    ConnectToSceneContent(content);
}

void ZuMoxGeometry::DisconnectFromNode()
{
    // The reverse order of ConnectToNode: the scene content is left while the owner is still set,
    // and the base lets go of the node last.
    DisconnectFromSceneContent();
    for (int i = 0; i < m_shapes.GetCount(); ++i)
        m_shapes[i]->DisconnectFromSceneContent();
    ZuMoxGeometryBase::DisconnectFromNode();
}

void ZuMoxGeometry::AddTakeChannels(ZuMoxTakeNode* take)
{
    for (int i = 0; i < m_shapes.GetCount(); ++i)
        CreateShapeChannel(take, i);
}

void ZuMoxGeometry::RemoveTakeChannels(ZuMoxTakeNode* take)
{
    for (int i = 0; i < m_shapes.GetCount(); ++i)
        RemoveShapeChannel(take, i);
}

// Links

ZuMoxLink* ZuMoxGeometry::GetLink(int index)
{
    if (!m_links.IsValidIndex(index)) {
        m_error.SetCode(eParameterOutOfRange);
        return nullptr;
    }
    return m_links[index];
}

int ZuMoxGeometry::AddLink(ZuMoxLink* link)
{
    if (!link) {
        m_error.SetCode(eParameterIsNull);
        return -1;
    }
    // A refused growth returns -1 without setting an error code, so GetLastErrorID may still show
    // an earlier error.
    if (!ZuReserveGrowth(m_links, m_links.GetCount() + 1))
        return -1;
    return m_links.Add(link);
}

// The caller takes over the link and must have it destroyed, as the destructor handles only links
// still in the list.
ZuMoxLink* ZuMoxGeometry::RemoveLink(int index)
{
    if (!m_links.IsValidIndex(index)) {
        m_error.SetCode(eParameterOutOfRange);
        return nullptr;
    }
    return m_links.RemoveAt(index);
}

void ZuMoxGeometry::CopyLinks(const ZuMoxGeometry& other)
{
    if (&other == this)
        return;
    // Without a manager no links can be created, so the list ends up empty rather than keeping the
    // old ones.
    ZuMoxSdkManager* manager = GetManager();
    if (manager)
        for (int i = m_links.GetCount() - 1; i >= 0; --i)
            manager->DestroyLink(m_links[i]);
    m_links.Clear();
    if (!manager)
        return;
    for (int i = 0; i < other.m_links.GetCount(); ++i) {
        ZuMoxLink* link = manager->CreateLink();
        if (!link)
            return;
        *link = *other.m_links[i];
        // A link that could not be listed would have no owner, so it is destroyed here. The copies
        // made before it stay, which leaves a shorter list than the other's.
        if (AddLink(link) < 0) {
            manager->DestroyLink(link);
            return;
        }
    }
}

// Shapes

ZuMoxShape* ZuMoxGeometry::GetShape(int index)
{
    if (!m_shapes.IsValidIndex(index)) {
        m_error.SetCode(eParameterOutOfRange);
        return nullptr;
    }
    return m_shapes[index];
}

const char* ZuMoxGeometry::GetShapeName(int index)
{
    if (!m_shapeNames.IsValidIndex(index)) {
        m_error.SetCode(eParameterOutOfRange);
        return nullptr;
    }
    // Points into the stored string, so it must not be kept across calls that rename or remove
    // shapes.
    return m_shapeNames[index]->Buffer();
}

ZuString ZuMoxGeometry::ShapeNameAt(int index)
{
    if (!m_shapeNames.IsValidIndex(index)) {
        m_error.SetCode(eParameterOutOfRange);
        return ZuString("");
    }
    return *m_shapeNames[index];
}

int ZuMoxGeometry::AddShape(ZuMoxShape* shape, const char* name)
{
    if (!shape) {
        m_error.SetCode(eParameterIsNull);
        return -1;
    }
    // Pointer and name must both be unique: the pointer because the destructor destroys each
    // entry, the name because channels are looked up by it.
    if (m_shapes.Find(shape) >= 0) {
        m_error.SetCode(eShapeAlreadyAdded);
        return -1;
    }
    ZuString text(name ? name : "");
    if (text.Trim(2).IsEmpty()) {
        m_error.SetCode(eShapeNameIsInvalid);
        return -1;
    }
    for (int i = 0; i < m_shapeNames.GetCount(); ++i) {
        if (*m_shapeNames[i] == text) {
            m_error.SetCode(eShapeNameIsAlreadyUsed);
            return -1;
        }
    }
    // The two lists stay parallel: both grow or neither.
    int count = m_shapes.GetCount();
    // Every step that can run out of memory comes before the first Add. After a failure both lists
    // are as long as before, and deleting a null copy does nothing.
    auto* copy = new (std::nothrow) ZuString(text);
    if (!copy || !ZuReserveGrowth(m_shapes, count + 1) || !ZuReserveGrowth(m_shapeNames, count + 1)) {
        delete copy;
        return -1;
    }
    int index = m_shapes.Add(shape);
    m_shapeNames.Add(copy);
    // Without an owner the shape is just listed; ConnectToNode adds its property later.
    // CreateShapeChannel's result is ignored, so a shape whose name belongs to a channel that is
    // not plain is still added, without a curve in that take.
    if (ZuMoxTakeNodeContainer* node = GetNode()) {
        AddShapeProperty(text);
        for (int i = 0; i < node->GetTakeNodeCount(); ++i)
            CreateShapeChannel(node->GetTakeNode(i), index);
    }
    shape->ConnectToSceneContent(GetSceneContent());
    return index;
}

void ZuMoxGeometry::DetachShapes()
{
    DisconnectFromSceneContent();
    // The take channels must go before the lists are emptied: RemoveTakeChannels counts m_shapes
    // and finds the channels through m_shapeNames.
    if (ZuMoxTakeNodeContainer* node = GetNode())
        for (int i = 0; i < node->GetTakeNodeCount(); ++i)
            RemoveTakeChannels(node->GetTakeNode(i));
    for (int i = 0; i < m_shapes.GetCount(); ++i)
        m_shapes[i]->DisconnectFromSceneContent();
    m_shapes.Clear();
    DeleteTexts(m_shapeNames);
}

void ZuMoxGeometry::RemoveAllShapes()
{
    // The geometry's own materials and textures stay counted: only the
    // shapes leave.
    ZuMoxSceneContent* content = GetSceneContent();
    // The content is read beforehand because DetachShapes disconnects the geometry from it.
    DetachShapes();
    ConnectToSceneContent(content);
}

void ZuMoxGeometry::CopyShapes(const ZuMoxGeometry& other)
{
    if (&other == this)
        return;
    ZuMoxSceneContent* content = GetSceneContent();
    // DetachShapes forgets the pointers, so they are kept here to be destroyed afterwards, once no
    // take or scene content refers to them through this geometry.
    ZuArrayTemplate<ZuMoxShape*> held;
    bool kept = held.Copy(m_shapes);
    DetachShapes();
    ZuMoxSdkManager* manager = GetManager();
    if (manager && kept)
        for (int i = held.GetCount() - 1; i >= 0; --i)
            manager->DestroyShape(held[i]);
    // Joined again before the new shapes arrive, because AddShape connects each one to the content
    // the geometry has at that moment.
    ConnectToSceneContent(content);
    if (!manager)
        return;
    for (int i = 0; i < other.m_shapes.GetCount(); ++i) {
        ZuMoxShape* shape = manager->CreateShape();
        if (!shape)
            return;
        *shape = *other.m_shapes[i];
        // Goes through AddShape so that the copies also get their channels and properties on this
        // geometry's owner. A refused shape is destroyed and the copying stops there.
        if (AddShape(shape, *other.m_shapeNames[i]) < 0) {
            manager->DestroyShape(shape);
            return;
        }
    }
}

// Null both for a missing child and for one of that name that is not plain, so callers cannot tell
// the two apart.
ZuFCurveNode* ZuMoxGeometry::FindShapeChannel(ZuFCurveNode* root, const char* name)
{
    if (!root || !name || !*name)
        return nullptr;
    ZuFCurveNode* child = root->Get(root->FindName(name));
    return IsPlainChannel(child) ? child : nullptr;
}

ZuFCurveNode* ZuMoxGeometry::GetShapeCurveNode(ZuMoxTakeNode* take, int index)
{
    // The order of the checks decides the error when both arguments are bad: index -1 with a null
    // take gives error 0, while an index past the end with a null take gives error 1.
    if (index < 0) {
        m_error.SetCode(eParameterOutOfRange);
        return nullptr;
    }
    if (!take) {
        m_error.SetCode(eParameterIsNull);
        return nullptr;
    }
    if (index >= m_shapeNames.GetCount()) {
        m_error.SetCode(eParameterOutOfRange);
        return nullptr;
    }
    // The root's own child, where CreateShapeChannel put it: a lookup by
    // path would search deeper and split names at "/".
    return FindShapeChannel(take->GetRootCurveNode(), *m_shapeNames[index]);
}

ZuFCurve* ZuMoxGeometry::GetShapeChannel(ZuMoxTakeNode* take, int index)
{
    ZuFCurveNode* node = GetShapeCurveNode(take, index);
    ZuFCurve* curve = node ? node->GetFCurve() : nullptr;
    // Replaces the code GetShapeCurveNode may just have set: a bad index or a null take reports 9
    // here, not 0 or 1.
    if (!curve)
        m_error.SetCode(eNoShapeCurveFound);
    return curve;
}

void ZuMoxGeometry::SetDefaultShapeValue(int index, double value)
{
    ZuMoxTakeNodeContainer* node = GetNode();
    if (!node)
        return;
    // The curve stores floats, so the double loses precision. A missing curve leaves the value
    // unset and error 9 behind.
    if (ZuFCurve* curve = GetShapeChannel(node->GetTakeNode(0), index))
        curve->SetDefaultValue(float(value));
}

double ZuMoxGeometry::GetDefaultShapeValue(int index)
{
    ZuMoxTakeNodeContainer* node = GetNode();
    if (!node)
        return 0.0;
    ZuFCurve* curve = GetShapeChannel(node->GetTakeNode(0), index);
    // 0.0 also stands for a missing curve, so a caller that must tell them apart has to look at
    // the error.
    return curve ? curve->GetValue() : 0.0;
}

bool ZuMoxGeometry::CreateShapeChannel(ZuMoxTakeNode* take, int index)
{
    ZuString name = ShapeNameAt(index);
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    if (name.IsEmpty() || !root)
        return false;
    // Find or add, but only ever a plain channel.
    ZuFCurveNode* existing = root->Get(root->FindName(name));
    if (existing && !IsPlainChannel(existing))
        return false;
    // Reached only when the name is free or belongs to a plain channel. Without the check above, a
    // shape named "Transform" would be given the node's own channel.
    ZuFCurveNode* channel = root->FindOrAddChild(name, true);
    ZuFCurve* curve = channel ? channel->GetFCurve() : nullptr;
    if (!curve)
        return false;
    // The colours repeat after 20 shapes: index 0 and index 20 are both red. A negative index
    // never gets here, since ShapeNameAt gives it an empty name.
    curve->SetColor(kShapePalette[index % 20]);
    return true;
}

bool ZuMoxGeometry::RemoveShapeChannel(ZuMoxTakeNode* take, int index)
{
    ZuString name = ShapeNameAt(index);
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    ZuFCurveNode* channel = FindShapeChannel(root, name);
    if (!channel)
        return false;
    root->RemoveChild(channel);
    return true;
}

void ZuMoxGeometry::AddShapeProperty(const ZuString& name)
{
    ZuMoxTakeNodeContainer* node = GetNode();
    ZuMoxPropertyHandler* holder = node ? node->GetPropertyHandler() : nullptr;
    // An existing property is left alone, so connecting again does not reset its value to 0.
    if (!holder || holder->FindProperty(name))
        return;
    ZuDataType* shape = FindDataType("Shape");
    ZuProperty* property = holder->CreateProperty(name, DataTypeToPropertyType(shape), shape, true);
    if (!property)
        return;
    property->SetStateFlag(ZuProperty::StateAnimated, true);
    property->SetDouble(0.0);
}

// File forms

void ZuMoxGeometry::ReplaceSaved(ZuArrayTemplate<ZuString*>& list, int index, const ZuString& text)
{
    // Callers pass indexes rising from 0, so an index is either already in the list and
    // overwritten, or the next one and appended.
    if (index < list.GetCount()) {
        *list[index] = text;
        return;
    }
    auto* copy = new (std::nothrow) ZuString(text);
    if (!copy || list.AddDoubling(copy) < 0)
        delete copy;
}

void ZuMoxGeometry::RenameShapeChannelsForFile(ZuMoxTakeNode* take)
{
    if (!GetNode())
        return;
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    bool mesh = GetAttributeType() == eMesh;
    for (int i = 0; i < m_shapeNames.GetCount(); ++i) {
        // A copy, because the stored name is overwritten below while the channel still has to be
        // found under the old one.
        ZuString name = *m_shapeNames[i];
        ZuString fileShape = mesh ? name : NumberedShapeName(i + 1, false);
        // For "Smile" at index 0, a mesh keeps the name and calls the channel "Smile (Shape)".
        // Other kinds get the name "Shape 01" and the channel "Shape 01 (Shape)".
        ZuString fileChannel = mesh ? WithShapeSuffix(name) : NumberedShapeName(i + 1, true);
        // The shape names belong to the whole geometry, not to one take. For kinds other than
        // meshes, RestoreShapeChannelNames must run before the next take is renamed, or "Shape 01"
        // would be saved here as the original name.
        ReplaceSaved(m_savedNames, i, name);
        ReplaceSaved(m_savedFileShapeNames, i, fileShape);
        ReplaceSaved(m_savedFileChannelNames, i, fileChannel);
        *m_shapeNames[i] = fileShape;
        if (ZuFCurveNode* channel = FindShapeChannel(root, name))
            RenameChannel(root, channel, fileChannel);
    }
}

void ZuMoxGeometry::RestoreShapeChannelNames(ZuMoxTakeNode* take)
{
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    if (!GetNode() || !root)
        return;
    for (int i = 0; i < m_shapeNames.GetCount(); ++i) {
        // Skips shapes with no complete saved entry, such as those added after the names were
        // saved.
        if (i >= m_savedNames.GetCount() || i >= m_savedFileShapeNames.GetCount() ||
            i >= m_savedFileChannelNames.GetCount())
            continue;
        *m_shapeNames[i] = *m_savedNames[i];
        // A channel whose renaming failed for lack of memory still has its original name, so it is
        // not found here and needs no change. The saved lists stay filled until
        // ClearSavedShapeChannelNames.
        if (ZuFCurveNode* channel = FindShapeChannel(root, *m_savedFileChannelNames[i]))
            RenameChannel(root, channel, *m_savedNames[i]);
    }
}

void ZuMoxGeometry::ClearSavedShapeChannelNames()
{
    DeleteTexts(m_savedNames);
    DeleteTexts(m_savedFileShapeNames);
    DeleteTexts(m_savedFileChannelNames);
}

void ZuMoxGeometry::RenameShapeChannelsFromFile(ZuMoxTakeNode* take)
{
    // Asking for the root fills a take not filled yet: only with names to move.
    if (!take || !GetNode() || GetAttributeType() == eMesh || m_shapeNames.GetCount() == 0)
        return;
    ZuFCurveNode* root = take->GetRootCurveNode();
    if (!root)
        return;
    for (int i = 0; i < m_shapeNames.GetCount(); ++i) {
        const ZuString& name = *m_shapeNames[i];
        // The shape's own name is tried first, then its number: "Smile" at index 0 looks for
        // "Smile (Shape)" and then "Shape 01 (Shape)".
        ZuFCurveNode* fileForm = FindShapeChannel(root, WithShapeSuffix(name));
        if (!fileForm)
            fileForm = FindShapeChannel(root, NumberedShapeName(i + 1, true));
        ZuFCurveNode* channel = FindShapeChannel(root, name);
        // A name that already ends in the suffix finds the same node both ways. Moving it onto
        // itself and then removing it would lose the curves.
        if (!fileForm || !channel || channel == fileForm)
            continue;
        // The contents move into the existing channel instead of the file's channel being renamed,
        // so the shape keeps one channel under its own name.
        MoveChannelContents(channel, fileForm);
        root->RemoveChild(fileForm);
    }
}

// Pivot

void ZuMoxGeometry::ApplyPivot()
{
    ZuArrayTemplate<ZugeTVector>& points = ControlPointArray();
    for (int i = 0; i < points.GetCount(); ++i) {
        ZugeTVector& point = points[i];
        // The fourth component is a weight, so 1.0 stands in for it during the transform and the
        // stored value is put back. With a pivot that only translates by (1, 0, 0), (2, 3, 4, 0.5)
        // becomes (3, 3, 4, 0.5). The pivot is not reset, so a second call moves the points again.
        ZugeTVector moved = m_pivot.TransformPoint(ZugeTVector(point[0], point[1], point[2], 1.0));
        point.Set(moved[0], moved[1], moved[2], point[3]);
    }
    ZuMoxLayerElementNormal* element = GetNormalElement();
    if (!element)
        return;
    // The rotation alone: no scaling, no translation.
    ZugeAffineMatrix rotation(m_pivot.GetRotation());
    ZuArrayTemplate<ZugeTVector>& normals = element->GetDirectArray();
    for (int i = 0; i < normals.GetCount(); ++i) {
        ZugeTVector& normal = normals[i];
        ZugeTVector turned = rotation.TransformPoint(normal);
        normal.Set(turned[0], turned[1], turned[2], normal[3]);
    }
}

void ZuMoxGeometry::CopyGeometry(const ZuMoxGeometry& other)
{
    if (&other == this)
        return;
    // The result is ignored: links, shapes and pivot are copied even when the layers or points ran
    // out of memory.
    CopyGeometryBase(other);
    CopyLinks(other);
    CopyShapes(other);
    m_pivot = other.m_pivot;
}

} // namespace moxsdk_2005_08_beta1
