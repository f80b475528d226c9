/*
 * Keeps a camera index channel in the takes of a node, and a list of camera names beside it. The
 * channel is made and removed take by take, while the default index is read and written through
 * the curve of the node's default take, so it needs an attached node that has the channel. The
 * names are heap copies owned by the switcher and are not checked against the index.
 */
#include "scene/ZuMoxCameraSwitcher.h"

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "objects/ZuProperty.h"
#include "scene/ZuMoxTakeNode.h"
#include "scene/ZuMoxTakeNodeContainer.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// Used both to make the channel and to find it again, so the two always agree.
const char kCameraIndex[] = "Camera Index";

// The root's own child, not one met deeper in the tree.
ZuFCurveNode* CameraIndexChannel(const ZuMoxTakeNode* take)
{
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    return root ? root->Get(root->FindName(kCameraIndex)) : nullptr;
}

} // namespace

ZuMoxCameraSwitcher::ZuMoxCameraSwitcher(ZuMoxSdkManager* manager) : ZuMoxNodeAttribute(manager), m_cameraNames(16)
{
}

ZuMoxCameraSwitcher::~ZuMoxCameraSwitcher()
{
    ClearCameraNames();
}

// An existing channel is used again rather than doubled, but its default goes back to 1 as well.
void ZuMoxCameraSwitcher::AddTakeChannels(ZuMoxTakeNode* take)
{
    ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
    ZuFCurveNode* channel = root ? root->FindOrAddChild(kCameraIndex, true) : nullptr;
    if (channel && channel->GetFCurve())
        channel->GetFCurve()->SetDefaultValue(1.0f);
}

void ZuMoxCameraSwitcher::RemoveTakeChannels(ZuMoxTakeNode* take)
{
    ZuFCurveNode* channel = CameraIndexChannel(take);
    if (!channel)
        return;
    // The take and its root need no test here, since the channel was found through them.
    ZuFCurveNode* root = take->GetRootCurveNode();
    // Unhooked from the root before it is destroyed, so that the root keeps no pointer to it.
    root->Remove(root->Find(channel));
    ZuMoxTakeNode::DestroyTree(channel);
}

ZuFCurve* ZuMoxCameraSwitcher::CameraIndexCurve() const
{
    ZuMoxTakeNodeContainer* node = GetNode();
    ZuFCurveNode* channel = node ? CameraIndexChannel(node->GetDefaultTakeNode()) : nullptr;
    return channel ? channel->GetFCurve() : nullptr;
}

int ZuMoxCameraSwitcher::GetDefaultCameraIndex() const
{
    ZuFCurve* curve = CameraIndexCurve();
    return curve ? TruncateToInt(curve->GetValue()) : 0;
}

void ZuMoxCameraSwitcher::SetDefaultCameraIndex(int index)
{
    // The index is stored as a float, which holds whole numbers exactly up to 16777216; 16777217
    // would be stored as 16777216.
    if (ZuFCurve* curve = CameraIndexCurve())
        curve->SetDefaultValue(float(index));
}

// A null name is kept as an empty one, so it still takes up an index.
int ZuMoxCameraSwitcher::AddCameraName(const char* name)
{
    ZuString* copy = new (std::nothrow) ZuString(name ? name : "");
    if (!copy)
        return -1;
    int index = m_cameraNames.Add(copy);
    // A copy that the list did not take has no owner and is freed here.
    if (index < 0)
        delete copy;
    return index;
}

// The text belongs to the stored name and is gone after ClearCameraNames.
const char* ZuMoxCameraSwitcher::GetCameraName(int index) const
{
    return m_cameraNames.IsValidIndex(index) ? m_cameraNames[index]->Buffer() : nullptr;
}

void ZuMoxCameraSwitcher::CopyCameraNames(const ZuMoxCameraSwitcher& other)
{
    // Counted first: the other may be this switcher.
    int count = other.GetCameraNameCount();
    // A switcher with two names copied onto itself ends with four. The list holds pointers, so its
    // growth does not move the text being copied.
    for (int i = 0; i < count; ++i)
        AddCameraName(other.GetCameraName(i));
}

void ZuMoxCameraSwitcher::ClearCameraNames()
{
    // The list holds plain pointers, so the strings are deleted one by one before it is emptied.
    for (int i = m_cameraNames.GetCount() - 1; i >= 0; --i)
        delete m_cameraNames[i];
    m_cameraNames.Clear();
}

} // namespace moxsdk_2005_08_beta1
