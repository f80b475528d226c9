/*
 * Runs a whole import as one fixed sequence: RunSteps prepares the scene tree, makes host nodes,
 * links them, then brings over attributes, ambient light, animation, skins and the time range. The
 * steps share state through members, such as the host name map, the bone list, the current parent
 * and the conversion matrix, so their order matters. Later passes work on the host nodes that the
 * creation step attached to the scene nodes. The free functions at the end are tree walks and host
 * writes used by those passes.
 */
#include "plugin/MoxMaxImport.h"

#include "base/ZugeMatrixMath.h"
#include "geometry/ZuMoxGeometry.h"
#include "plugin/MoxMaxBindPoseIndex.h"
#include "plugin/MoxMaxHostHelpers.h"
#include "plugin/MoxMaxImportMath.h"
#include "plugin/MoxMaxImportPasses.h"
#include "plugin/MoxMaxNode.h"
#include "plugin/MoxMaxNodeWalk.h"
#include "plugin/MoxMaxNodeTransforms.h"
#include "plugin/MoxMaxUserParams.h"
#include "plugin/ZuMoxWarning.h"
#include "platform/hostsdk/HostNode.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxSceneContainer.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace moxsdk_2005_08_beta1 {

namespace {

// Numbers under which the warning files its details: a host name that occurs more than once, and a
// bind pose the import had to build itself.
const int kDuplicateNames = 2;
const int kBindPoseBuilt = 17;
const InterfaceId kSkinPoseInterface(0x66F226DE, 0x37FF3962);

// The title of each numbered step's display.
const char kCreationTitle[] = "MAX Node Creation.";
const char kHierarchyTitle[] = "Import Hierarchy.";
const char kAttributesTitle[] = "Import Node Attributes.";
const char kAnimationTitle[] = "Import Animation.";
const char kEnvelopesTitle[] = "Import Envelopes.";
const char kMaterialsTitle[] = "Fill Material Editor.";

// Callback for ForEachDuplicateName. The untyped argument must be a non-null ZuMoxWarning, which
// RunSteps checks before it starts the walk.
void AddDuplicate(const char* name, void* warning)
{
    static_cast<ZuMoxWarning*>(warning)->AddDetail(kDuplicateNames, name, false);
}

}  // namespace

// Swaps the first listed pattern found in the name for the root name and keeps the text on both
// sides and the prefix. With a root name of "Dummy", "MaxToPictrum_Root01" becomes "Dummy01". The
// answer is true only when a pattern was found; otherwise the node is untouched.
bool MoxMaxImport::RenameRootNode(ZuMoxNode* node)
{
    if (!node)
        return false;
    static const char* const patterns[] = {"MaxToPictrum_Root", "BVH:reference", "HTR:reference", "ASF:reference",
                                           "AMC:reference"};
    ZuString name = node->GetNameWithoutPrefix();
    for (const char* pattern : patterns) {
        int at = name.Find(pattern);
        if (at < 0)
            continue;
        // Built by concatenation: a long name cannot make the rename fail.
        ZuString renamed = name.Left(at) + GetRootName() + name.Mid(at + int(std::strlen(pattern)));
        ZuString full = node->GetNamePrefix() + renamed;
        // Both names change together, because ImportBindPoses looks nodes up by their initial
        // name.
        node->SetInitialName(full.Buffer());
        node->SetName(full.Buffer());
        return true;
    }
    return false;
}

// The null test stands before the cast, and the cast relies on scene nodes being MoxMaxNode
// objects.
bool MoxMaxImport::IsNodeImported(ZuMoxNode* node)
{
    return ZuMoxPluginImportBase::IsNodeImported(node) && node && static_cast<MoxMaxNode*>(node)->HasImportNode();
}

// Recomputes the matrix from the current user parameters, keeping the scale and the result in
// members as well as in the output. ImportBindPoses reads the stored member.
void MoxMaxImport::GetConversionMatrix(double out[16])
{
    MoxMaxUserParams& params = GetUserParams();
    m_unitScale = params.GetMasterScale(true);
    MultiplyConversionMatrix(m_conversionMatrix, m_yUpRotation, m_unitScaleMatrix, m_rootDummyAngles[0], m_unitScale,
                             params.GetBool(eParamImportZUPRotation));
    ZugeMatrixCopy(out, m_conversionMatrix);
}

bool MoxMaxImport::RunSteps()
{
    MoxMaxUserParams& params = GetUserParams();
    Interface* ui = m_mainInterface;
    int loadMode = params.GetLoadMode();

    // 1. Initialisation.
    ui->ProgressStart("MOXplugin File Import", true, nullptr, nullptr);
    ui->ProgressUpdate(0, false, "Initialisation.");
    ZuMoxNode* sceneRoot = m_scene ? m_scene->GetRootNode() : nullptr;
    ConvertRootChildren(sceneRoot);
    HostNode* hostRoot = ui->GetRootNode();
    MirrorHostScene(hostRoot);
    if (loadMode != eLoadCreate && m_warning)
        ForEachDuplicateName(m_hostNames.GetMap(), AddDuplicate, m_warning);
    ui->ProgressEnd();

    // 2. No keys from here to the end.
    SuspendSetKeyMode();
    // Key setting and animate mode are suspended here and resumed in reverse order at the end of
    // the method. A return added in between would leave the host suspended.
    SuspendAnimate();
    AnimateOff();

    // 3. Transforms the host can take.
    PrepareNodeTransforms(sceneRoot);
    if (sceneRoot)
        sceneRoot->ConvertPivotAnimation(1, params.GetSamplingRate(false), true);

    // 4. Host nodes.
    ui->ProgressStart(kCreationTitle, true, nullptr, nullptr);
    // Starts at -1 because it is raised before each call, so the first root child is passed 0.
    int counter = -1;
    for (int i = 0; sceneRoot && i < sceneRoot->GetChildCount(); ++i) {
        ++counter;
        CreateHostNodes(sceneRoot->GetChild(i), counter);
    }
    ui->ProgressEnd();

    // 5. Hierarchy, under one root dummy at most.
    ui->ProgressStart(kHierarchyTitle, true, nullptr, nullptr);
    counter = -1;
    HostNode* rootDummy = nullptr;
    for (int i = 0; sceneRoot && i < sceneRoot->GetChildCount(); ++i) {
        ZuMoxNode* child = sceneRoot->GetChild(i);
        // Reset for each root child, so that a child that is not imported goes under the host root
        // even after a dummy exists. The dummy is made at the first imported child, so an import
        // without one creates none. If no dummy can be made, the host root stays the parent.
        m_currentParent = hostRoot;
        if (IsNodeImported(child)) {
            if (!rootDummy)
                rootDummy = CreateRootDummy();
            if (rootDummy)
                m_currentParent = rootDummy;
        }
        ++counter;
        LinkHierarchy(child, counter);
    }
    ui->ProgressEnd();

    // 6. Node attributes.
    ui->ProgressStart(kAttributesTitle, true, nullptr, nullptr);
    ImportNodeAttributes();
    ui->ProgressEnd();

    // 7. Ambient light.
    if (m_scene && m_scene->GetGlobalLightSettings()) {
        ZugeRGBVector ambient = m_scene->GetGlobalLightSettings()->GetAmbientColor();
        ui->SetAmbient(0, Point3(float(ambient[0]), float(ambient[1]), float(ambient[2])));
    }

    // 8. Animation.
    ui->ProgressStart(kAnimationTitle, true, nullptr, nullptr);
    ImportAnimation(sceneRoot);
    ui->ProgressEnd();

    // 9. Bones, in the order they were made.
    for (int i = 0; i < m_boneNodes.GetCount(); ++i)
        FinishNodeImport(m_boneNodes[i]);

    // 10. Envelopes and bind poses.
    if (params.GetBool(eParamImportSkins)) {
        ui->ProgressStart(kEnvelopesTitle, true, nullptr, nullptr);
        ImportBindPoses(sceneRoot, loadMode);
        ui->ProgressEnd();
    }

    // 11. Animation range.
    ZuTime start, stop;
    // The interval call fills start and stop, so it must come before the comparison. An empty or
    // single-instant interval leaves the host's range as it was.
    if (sceneRoot && params.GetBool(eParamImportAnimation) && sceneRoot->GetAnimationInterval(&start, &stop) &&
        start.Get() < stop.Get())
        ui->SetAnimRange(Interval(HostTicksFromTime(start), HostTicksFromTime(stop)));

    // 12. Material editor.
    if (params.GetBool(eParamImportAddMaterialToEdit)) {
        ui->ProgressStart(kMaterialsTitle, true, nullptr, nullptr);
        // Comes after the passes that create host materials, since the editor is filled from the
        // lists they leave in the scene materials.
        FillMaterialEditor(m_scene);
        ui->ProgressEnd();
    }

    // 13. Refresh.
    RefreshHostNodes(hostRoot, 0);

    // 14.
    ResumeAnimate();
    ResumeSetKeyMode();
    return true;
}

// Envelopes are imported in every load mode, but host skin poses are set only in create mode and
// only when a bind pose exists.
void MoxMaxImport::ImportBindPoses(ZuMoxNode* sceneRoot, int loadMode)
{
    int poses = m_manager.GetBindPoseCount(m_scene);
    if (poses == 0) {
        int links = 0;
        // A scene without links has nothing skinned, so a pose built for it raises no warning.
        SumLinkCounts(sceneRoot, links);
        if (links > 0 && m_warning)
            m_warning->AddDetail(kBindPoseBuilt, " ", false);
        m_manager.BuildBindPose(m_scene);
        // Counted again because the build may still yield no pose, and then the skin poses are
        // skipped.
        poses = m_manager.GetBindPoseCount(m_scene);
    }
    ImportEnvelopes();
    if (loadMode != eLoadCreate || poses <= 0)
        return;
    // Built after BuildBindPose so that it also covers a pose made just now.
    MoxMaxBindPoseIndex index(&m_manager);
    for (int i = 0; i < m_manager.GetNodeCount(); ++i) {
        auto* node = static_cast<MoxMaxNode*>(m_manager.GetNode(i));
        const ZuMoxPose* pose = nullptr;
        int entry = -1;
        // Nodes are matched to pose entries by initial name without prefix; a node with no entry
        // keeps its host skin pose.
        if (!node || !index.Find(node->GetInitialNameWithoutPrefix().Buffer(), pose, entry))
            continue;
        double m[16];
        ZugeMatrixIdentity(m);
        ZugeAffineMatrixMultiply(m, m_conversionMatrix, pose->GetMatrix(entry));
        if (ZuMoxNode* parent = node->GetParent()) {
            double p[16], inverse[16];
            ZugeMatrixIdentity(p);
            ZugeMatrixIdentity(inverse);
            const ZuMoxPose* parentPose = nullptr;
            int parentEntry = -1;
            // A parent outside the bind pose still needs a matrix, so its pivot set matrix stands
            // in.
            if (index.Find(parent->GetInitialNameWithoutPrefix().Buffer(), parentPose, parentEntry))
                ZugeMatrixCopy(p, parentPose->GetMatrix(parentEntry));
            else
                ZugeMatrixCopy(p, parent->GetPivotSetMatrix(1, false));
            ZugeAffineMatrixInverse(inverse, p);
            ZugeAffineMatrixMultiply(m, inverse, m);
        }
        // An axis of 0 in the parent leaves the host's own skin pose.
        if (IsFiniteMatrix(m))
            SetHostSkinPose(node->GetHostNode(), m);
    }
}

// Needs the host nodes already made, since the split asks each host node whether it is a biped.
// All plain nodes are animated before the first biped, and the counter restarts at 0 for the
// second group.
void MoxMaxImport::ImportAnimation(ZuMoxNode* sceneRoot)
{
    ZuArrayTemplate<ZuMoxNode*> plain(16), biped(16);
    SplitBipedNodes(sceneRoot, plain, biped);
    int counter = 0;
    for (int i = 0; i < plain.GetCount(); ++i)
        ImportNodeAnimation(plain[i], counter);
    counter = 0;
    for (int i = 0; i < biped.GetCount(); ++i)
        ImportBipedAnimation(biped[i], counter);
}

void MoxMaxImport::PrepareNodeTransforms(ZuMoxNode* node)
{
    PrepareNodeTransformTree(node, m_warning);
}

// Appends to the caller's arrays in walk order. A node without a host node counts as plain.
void SplitBipedNodes(ZuMoxNode* node, ZuArrayTemplate<ZuMoxNode*>& plain, ZuArrayTemplate<ZuMoxNode*>& biped)
{
    ForNodeAndBelow(node, [&](ZuMoxNode* n) {
        HostNode* host = static_cast<MoxMaxNode*>(n)->GetHostNode();
        (host && IsBipedNode(host) ? biped : plain).AddDoubling(n);
    });
}

// Adds to the caller's count without resetting it, so the caller must start it at 0.
void SumLinkCounts(ZuMoxNode* node, int& count)
{
    ForNodeAndBelow(node, [&count](ZuMoxNode* n) {
        if (ZuMoxGeometry* geometry = n->GetGeometry())
            count += geometry->GetLinkCount();
    });
}

// Splits the matrix into translation, rotation and scaling, and does nothing for a null node or
// one that lacks the skin pose interface.
void SetHostSkinPose(HostNode* hostNode, const double matrix[16])
{
    if (!hostNode)
        return;
    auto* pose = static_cast<SkinPose*>(hostNode->GetInterface(kSkinPoseInterface));
    if (!pose)
        return;
    double t[3], r[3], s[3];
    ZugeAffineMatrixGetTranslation(t, matrix);
    ZugeAffineMatrixGetRotation(r, matrix);
    ZugeAffineMatrixGetScaling(s, matrix);
    pose->SetFirstSwitch(0);
    // Held at 1 while the values are written and put back to 0 as the last call, so new writes
    // belong between the two.
    pose->SetSecondSwitch(1);
    pose->SetPositionInUse(1);
    pose->SetRotationInUse(1);
    pose->SetScaleInUse(1);
    pose->SetSkinPosition(Point3(float(t[0]), float(t[1]), float(t[2])));
    // The host takes radians while the matrix gives degrees: 90 becomes about 1.5708.
    pose->SetSkinRotation(Point3(float(r[0] * kImportDegreesToRadians), float(r[1] * kImportDegreesToRadians),
                                 float(r[2] * kImportDegreesToRadians)));
    pose->SetSkinScale(Point3(float(s[0]), float(s[1]), float(s[2])));
    pose->SetSecondSwitch(0);
}

// Refreshes all descendants, parents before their children. The starting node gets no Refresh of
// its own, only the closing RefreshTree, and that only at depth 0.
void RefreshHostNodes(HostNode* hostNode, int depth)
{
    if (!hostNode)
        return;
    // Each child's refresh, then its own children, on a stack of frames.
    struct Frame
    {
        HostNode* node;
        int next;
    };
    std::vector<Frame> stack{{hostNode, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        // The child count is read again on every turn, so a list that shrinks during a refresh is
        // not overrun.
        if (frame.next >= frame.node->NumberOfChildren()) {
            stack.pop_back();
            continue;
        }
        HostNode* child = frame.node->GetChildNode(frame.next++);
        if (!child)
            continue;
        child->Refresh();
        // The push may move the stack's storage, so the frame reference must not be used after it;
        // its next index was already advanced above.
        stack.push_back({child, 0});
    }
    if (depth == 0)
        hostNode->RefreshTree();
}

}  // namespace moxsdk_2005_08_beta1
