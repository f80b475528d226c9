// The "Takes" section: the curves of every selected take on the objects it
// animates, and the camera indexes of the switcher mapped onto the scene's
// cameras once every section is read.
#include <cstring>
#include <new>

#include "base/ZuSortedPairArray.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveFilterTimeShiftAndScale.h"
#include "curves/ZuFCurveNode.h"
#include "curves/ZuFCurveSettings.h"
#include "geometry/ZuMoxGeometry.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "objects/IProgress.h"
#include "objects/ZuProgress.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxNameSet.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeAttribute.h"
#include "scene/ZuMoxNodeWalk.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxTakeInfo.h"
#include "scene/ZuMoxTakeNode.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Objects of one kind by current name, the first of each name kept: what a
// search in list order finds, in one step per lookup.
class NamedObjects
{
public:
    NamedObjects() : m_objects(64) {}

    // Stores the object's index in the name's slot and not the pointer. A null name is dropped,
    // and a name already held keeps its first object.
    void Add(const char* name, ZuMoxTakeNodeContainer* object)
    {
        bool added = false;
        int number = name ? m_names.Insert(name, added) : -1;
        // AddDoubling gives a negative number when the array cannot grow. It is stored all the
        // same, and Find then answers null for that name.
        if (added)
            m_names.Value(number) = m_objects.AddDoubling(object);
    }
    ZuMoxTakeNodeContainer* Find(const char* name) const
    {
        int number = name ? m_names.Find(name) : -1;
        if (number < 0)
            return nullptr;
        // The cast is there because m_names is const in this method; the slot is only read.
        int index = const_cast<ZuMoxNameSet&>(m_names).Value(number);
        return index >= 0 ? m_objects[index] : nullptr;
    }

private:
    ZuMoxNameSet m_names;
    ZuArrayTemplate<ZuMoxTakeNodeContainer*> m_objects;
};

// The options' takes by name, the first of each name.
class OptionTakes
{
public:
    explicit OptionTakes(ZuStreamOptionsMox* options) : m_options(options)
    {
        // Null options leave the name set empty. The slots hold positions in mTakeInfo, so that
        // list must not be reordered or shortened while this object is in use.
        for (int i = 0; options && i < options->mTakeInfo.GetCount(); ++i) {
            ZuMoxTakeInfo* take = options->mTakeInfo[i];
            bool added = false;
            int number = take ? m_names.Insert(take->mName.Buffer(), added) : -1;
            if (added)
                m_names.Value(number) = i;
        }
    }
    ZuMoxTakeInfo* Find(const char* name) const
    {
        int number = m_names.Find(name);
        // m_options is reached only after a name was found, which cannot happen when it is null.
        return number < 0 ? nullptr : m_options->mTakeInfo[const_cast<ZuMoxNameSet&>(m_names).Value(number)];
    }

private:
    ZuStreamOptionsMox* m_options;
    ZuMoxNameSet m_names;
};

// The warps of one take: the curve layer finds them while the take is read,
// and each is let go once the take is done, however it ends.
class TakeWarps
{
public:
    TakeWarps() : m_pairs(20) {}
    ~TakeWarps()
    {
        // The registry points at m_pairs, so it is cleared before the warps are released and the
        // table goes away. The loop gives back the one reference ReadTimeWarps took for each entry
        // it stored.
        SetTimeWarpRegistry(nullptr);
        for (int i = 0; i < m_pairs.GetCount(); ++i)
            ZuFCurveNode::Release(static_cast<ZuFCurveNode*>(m_pairs.GetAt(i)));
    }
    // A copy would release the same warps a second time and clear the registry early.
    TakeWarps(const TakeWarps&) = delete;
    TakeWarps& operator=(const TakeWarps&) = delete;
    ZuSortedPairArray& Pairs() { return m_pairs; }

private:
    ZuSortedPairArray m_pairs;
};

// Accepts the name with or without its prefix. The name must not be null; ReadTakeCurves tests
// that before calling.
bool IsSwitcherName(const char* name)
{
    return std::strcmp(name, "Camera Switcher") == 0 || std::strcmp(name, "Model::Camera Switcher") == 0;
}

// The take's curve objects of a scene, as every take operation visits them.
template <class Visit>
void ForEachAnimated(ZuMoxSceneContainer* scene, bool nodes, Visit visit)
{
    // The switcher is visited first, even in a scene without content.
    if (ZuMoxNode* switcher = scene->GetCameraSwitcherNode())
        visit(static_cast<ZuMoxTakeNodeContainer*>(switcher));
    ZuMoxSceneContent* content = scene->GetSceneContent();
    if (!content)
        return;
    // With nodes false this loop ends at once, and only the switcher, materials and textures are
    // visited.
    for (int i = 0; nodes && i < content->GetNodeCount(); ++i)
        if (ZuMoxNode* node = content->GetNode(i))
            visit(static_cast<ZuMoxTakeNodeContainer*>(node));
    for (int i = 0; i < content->GetMaterialCount(); ++i)
        if (ZuMoxTakeNodeContainer* material = content->GetMaterial<ZuMoxTakeNodeContainer>(i))
            visit(material);
    for (int i = 0; i < content->GetTextureCount(); ++i)
        if (ZuMoxTakeNodeContainer* texture = content->GetTexture<ZuMoxTakeNodeContainer>(i))
            visit(texture);
}

// A tick count held at the ends of the time line.
ZuTime Saturated(__int128 ticks)
{
    // The count comes in 128 bits so that a sum or difference of two 64-bit times cannot wrap
    // before it is compared with the limits.
    if (ticks > ZuTimeInfinite.Get())
        return ZuTimeInfinite;
    if (ticks < ZuTimeMinusInfinite.Get())
        return ZuTimeMinusInfinite;
    return ZuTime(static_cast<int64_t>(ticks));
}

}  // namespace

// Name tables for one reading of the takes, one for each kind of object. They are a snapshot: an
// object added or renamed after Build is not found under its new name.
struct ZuMoxReaderMox::TakeTargets
{
    NamedObjects nodes;
    NamedObjects containers;
    NamedObjects textures;
    NamedObjects materials;
    NamedObjects constraints;

    void Build(ZuMoxSceneContainer* scene)
    {
        // Depth first in child order, as a recursive child search finds them.
        ZuMoxWalkBelow(scene->GetRootNode(), [this](ZuMoxNode* node, ZuMoxNode*) {
            nodes.Add(node->GetName(), node);
            return ZuMoxWalkStep::eDescend;
        });
        ZuMoxSceneContent* content = scene->GetSceneContent();
        if (!content)
            return;
        for (int i = 0; i < content->GetTakeNodeContainerCount(); ++i)
            if (ZuMoxTakeNodeContainer* object = content->GetTakeNodeContainer(i))
                containers.Add(object->GetName(), object);
        for (int i = 0; i < content->GetTextureCount(); ++i)
            if (ZuMoxTakeNodeContainer* object = content->GetTexture<ZuMoxTakeNodeContainer>(i))
                textures.Add(object->GetName(), object);
        for (int i = 0; i < content->GetMaterialCount(); ++i)
            if (ZuMoxTakeNodeContainer* object = content->GetMaterial<ZuMoxTakeNodeContainer>(i))
                materials.Add(object->GetName(), object);
        for (int i = 0; i < content->GetConstraintCount(); ++i)
            if (ZuMoxTakeNodeContainer* object = content->GetConstraintObject(i, -1))
                constraints.Add(object->GetName(), object);
    }
};

// Returns true when there is nothing to read, and false only when the file of a selected take
// could not be used; the takes after it are still read.
bool ZuMoxReaderMox::ReadTakes(ZuMoxSceneContainer* scene)
{
    if (!scene || !m_file || !m_options || !m_file->FindField("Takes"))
        return true;
    bool ok = true;
    TakeTargets targets;
    targets.Build(scene);
    // Lends the tables to ReadTakeCurves, so they are built once for the whole section and not
    // again for each take. They live on this stack frame, which is why the member is cleared below
    // before returning.
    m_takeTargets = &targets;
    OptionTakes takes(m_options);
    IProgress* progress = ZuProgress::GetDefault();
    if (EnterBlock()) {
        while (m_file->FindField("Take")) {
            const char* name = m_file->ReadValueString();
            ZuMoxTakeInfo* take = name && *name ? takes.Find(name) : nullptr;
            // A take the options do not list, or do not select, is passed over with its block
            // unopened; EndReadField below still closes its field.
            if (take && take->mSelect && EnterBlock()) {
                // A take that gave no object a take node is not listed.
                if (ReadTake(scene, take))
                    scene->SetTakeInfo(*take);
                else
                    ok = false;
                m_file->LeaveFieldBlock();
                if (progress)
                    progress->StepItem(0, 0);
            }
            m_file->EndReadField();
        }
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
    m_takeTargets = nullptr;
    // This comes last because OffsetTake leaves "Default" current after every take. A name the
    // scene does not know changes nothing.
    const char* current = m_options->mCurrentTakeName.Buffer();
    if (scene->GetTakeInfo(current))
        scene->MakeTakeCurrent(current);
    return ok;
}

// The curves come from the take's own file when one is named and opens, and otherwise from the
// block in the main file. Only a main file of a version below 2000 has no such fallback, and there
// a failed open is an error.
bool ZuMoxReaderMox::ReadTake(ZuMoxSceneContainer* scene, ZuMoxTakeInfo* take)
{
    if (!m_file->FindField("FileName")) {
        ReadTakeCurves(*m_file, scene, take);
        return OffsetTake(scene, take);
    }
    const char* stored = m_file->ReadValueString();
    ZuString path(m_file->GetDataFilePath(stored ? stored : ""));
    // The field is closed before going on, since the fallback below reads further fields of the
    // same block from m_file.
    m_file->EndReadField();
    // Read-only and only a regular file: the name comes from the file.
    ZuMox takeFile;
    if (takeFile.FileOpenReadOnly(path, false, true, nullptr)) {
        ReadTakeCurves(takeFile, scene, take);
        takeFile.FileClose();
    } else if (m_file->GetVersion() >= 2000) {
        ReadTakeCurves(*m_file, scene, take);
    } else {
        // The two listed codes are passed on as they are and any other becomes eUnidentifiedError,
        // while the text is the take file's own. Returning here skips OffsetTake, and ReadTakes
        // does not hand the take to the scene.
        int code = takeFile.GetErrorCode();
        m_error.SetCodeAndText(code == eFileCorrupted || code == eFileNotOpened ? code : eUnidentifiedError,
                               takeFile.GetErrorText());
        return false;
    }
    return OffsetTake(scene, take);
}

bool ZuMoxReaderMox::ReadTakeCurves(ZuMox& file, ZuMoxSceneContainer* scene, ZuMoxTakeInfo* take)
{
    ZuString takeName = take->mImportName;
    // Holds the warps until this method returns, so they outlast every ReadObjectTake call below,
    // including the baking done there.
    TakeWarps warps;
    ReadTimeWarps(file, warps.Pairs());
    // Set before the first curve is read, because the curve layer looks its warps up here while
    // reading.
    SetTimeWarpRegistry(&warps.Pairs());

    // Counts just the kinds that call step below; GenericNode and Constraint fields are left out
    // of both.
    int total = file.GetFieldInstanceCount("Model") + file.GetFieldInstanceCount("Texture") +
                file.GetFieldInstanceCount("Material");
    int counter = 0;
    ZuString title = ZuString("Retrieving take ") + takeName;
    Notify(0, title, "", 0.0f);
    take->SetTakeThumbnail(ReadThumbnail());
    // Reports before counting, so with a total of 4 the steps show 0, 25, 50 and 75 percent. A
    // total of 0 reports 0 and avoids the division.
    auto step = [this, &counter, total]() {
        Notify(0, "", "", total > 0 ? float(counter) * 100.0f / float(total) : 0.0f);
        ++counter;
    };

    // Stays empty when ReadTakes has lent its tables, and is built only when this method runs
    // without them.
    TakeTargets own;
    TakeTargets* targets = m_takeTargets;
    if (!targets) {
        own.Build(scene);
        targets = &own;
    }
    bool warpsOn = m_options && m_options->GetOption(eMoxOptionTimeWarps);
    bool oldLayout = m_file && m_file->IsOldLayout();
    while (file.FindField("Model")) {
        step();
        const char* name = file.ReadValueString();
        // The switcher is taken from the scene and not looked up by name. The downcast from the
        // table holds because Build puts only nodes into it. A name without a match leaves this
        // null, and its field is skipped.
        ZuMoxNode* node = nullptr;
        if (name && IsSwitcherName(name))
            node = scene->GetCameraSwitcherNode();
        else if (name)
            node = static_cast<ZuMoxNode*>(targets->nodes.Find(MakeObjectName("Model::", name)));
        if (node)
            ReadObjectTake(file, node, takeName, oldLayout ? node : nullptr, warpsOn);
        file.EndReadField();
    }
    struct Kind
    {
        const char* field;
        NamedObjects* objects;
        bool progress;
        bool warps;
    };
    // One pass over the block for each row. Warps are baked for textures and materials only when
    // the option is on, and not at all for generic nodes and constraints.
    const Kind kinds[] = {
        {"GenericNode", &targets->containers, false, false},
        {"Texture", &targets->textures, true, warpsOn},
        {"Material", &targets->materials, true, warpsOn},
        {"Constraint", &targets->constraints, false, false},
    };
    for (const Kind& kind : kinds)
        while (file.FindField(kind.field)) {
            if (kind.progress)
                step();
            const char* name = file.ReadValueString();
            // These names are looked up just as stored, without the MakeObjectName step that
            // models need. Find also takes a null name and answers null.
            if (ZuMoxTakeNodeContainer* object = kind.objects->Find(name))
                ReadObjectTake(file, object, takeName, nullptr, kind.warps);
            file.EndReadField();
        }
    return true;
}

// Makes the take node and selects it, then fills its curve tree from the field's block. A field
// without a block still leaves the object with a take node of that name. A null shapes means no
// shape channels are renamed.
void ZuMoxReaderMox::ReadObjectTake(ZuMox& file, ZuMoxTakeNodeContainer* object, const ZuString& takeName,
                                    ZuMoxNode* shapes, bool warps)
{
    object->CreateTakeNode(takeName);
    object->SetCurrentTakeNode(takeName.Buffer());
    if (file.FieldHasBlock() && file.EnterFieldBlock()) {
        ZuMoxTakeNode* take = object->GetCurrentTakeNode();
        ZuFCurveNode* root = take ? take->GetRootCurveNode() : nullptr;
        if (root) {
            // The call in the condition does the work, reading channels into root until it reports
            // no more.
            while (ZuFCurveNode::RetrieveChannels(file, root, false, true, true)) {
            }
            // Renaming waits until the channels have been read, as it works on what the loop above
            // put into the take.
            if (ZuMoxGeometry* geometry = shapes ? shapes->GetGeometry() : nullptr)
                geometry->RenameShapeChannelsFromFile(take);
            // Starts with no warp in force, so the only warps used are those the curve nodes
            // themselves carry.
            if (warps)
                ApplyTimeWarps(root, nullptr);
        }
        file.LeaveFieldBlock();
    }
    object->SetCurrentTakeNode(0);
}

// Moves the whole take in time, its keys and its local time span together. It must follow
// ReadTakeCurves, since it works on the curves already in the scene.
bool ZuMoxReaderMox::OffsetTake(ZuMoxSceneContainer* scene, ZuMoxTakeInfo* take)
{
    const char* name = take->mImportName.Buffer();
    // The interval and curve lookups below go through each object's current take node, so the take
    // has to be current throughout the scene first.
    scene->MakeTakeCurrent(name);
    ZuTime shift = take->mImportOffset;
    // With type 1 the offset is the shift itself; otherwise it is the time where the earliest key
    // should land. For an offset of 1000 and a first key at 300, type 1 shifts by 1000 and the
    // others by 700.
    if (take->mImportOffsetType != 1) {
        ZuTime start = ZuTimeInfinite;
        ZuTime stop = ZuTimeMinusInfinite;
        bool keyed = false;
        // The call stands left of the "or" so that it runs for every object; the other way round,
        // the interval would stop widening after the first keyed one.
        auto widen = [&](ZuMoxTakeNodeContainer* object) { keyed = object->GetAnimationInterval(&start, &stop) || keyed; };
        if (ZuMoxNode* switcher = scene->GetCameraSwitcherNode())
            widen(switcher);
        if (ZuMoxNode* root = scene->GetRootNode())
            widen(root);
        ForEachAnimated(scene, false, [&](ZuMoxTakeNodeContainer* object) {
            // The switcher was already measured above. Nodes are left out of this visit, as the
            // root was asked for its interval instead.
            if (object != scene->GetCameraSwitcherNode())
                widen(object);
        });
        // Without keys there is nothing to place.
        shift = keyed ? Saturated(__int128(take->mImportOffset.Get()) - start.Get()) : ZuTime();
    }
    if (shift.Get() != 0) {
        ZuFCurveFilterTimeShiftAndScale filter;
        // The range is open at both ends, so that no key is left behind by the shift.
        filter.SetStartTime(ZuTimeMinusInfinite);
        filter.SetStopTime(ZuTimeInfinite);
        filter.SetShift(shift);
        ForEachAnimated(scene, true, [&filter](ZuMoxTakeNodeContainer* object) {
            ZuMoxTakeNode* current = object->GetCurrentTakeNode();
            if (ZuFCurveNode* root = current ? current->GetRootCurveNode() : nullptr)
                filter.Apply(*root, true);
        });
        // Each end is added in 128 bits and held at the limits, so a stop already at infinity
        // stays there under a positive shift. ReadTakes passes the take to the scene afterwards,
        // with the moved span.
        take->mLocalTimeSpan.Set(Saturated(__int128(take->mLocalTimeSpan.GetStart().Get()) + shift.Get()),
                                 Saturated(__int128(take->mLocalTimeSpan.GetStop().Get()) + shift.Get()));
    }
    scene->MakeTakeCurrent("Default");
    return true;
}

// Turns switcher values that count from 1 in the file's camera name list into values that count
// from 1 among the scene's cameras. Run it once per import: a second run would map the already
// mapped values again.
void ZuMoxReaderMox::FixCameraSwitcherIndexes(ZuMoxSceneContainer* scene)
{
    ZuMoxNode* node = scene ? scene->GetCameraSwitcherNode() : nullptr;
    ZuMoxCameraSwitcher* switcher = node ? node->GetCameraSwitcher() : nullptr;
    ZuMoxSceneContent* content = scene ? scene->GetSceneContent() : nullptr;
    // A missing switcher gives a count of 0, so past the return below node, switcher and content
    // are all set.
    int count = switcher ? switcher->GetCameraNameCount() : 0;
    if (count == 0 || !content)
        return;
    ZuArrayTemplate<ZuMoxNode*> cameras(16);
    content->FillNodeArrayByAttributeType(cameras, ZuMoxNodeAttribute::eCamera, true);
    ZuMoxNameSet positions;
    for (int i = 0; i < cameras.GetCount(); ++i) {
        bool added = false;
        int number = positions.Insert(cameras[i]->GetName(), added);
        // The first camera of a name wins. Positions are stored from 1, which is how the curves
        // count.
        if (added)
            positions.Value(number) = i + 1;
    }
    ZuArrayTemplate<int> map(16);
    for (int k = 0; k < count; ++k) {
        const char* name = switcher->GetCameraName(k);
        int number = name ? positions.Find(name) : -1;
        // Entry k belongs to camera name k, and -1 marks a name no scene camera has. With scene
        // cameras A, B, C and file names C, A the map is 3, 1.
        map.AddDoubling(number < 0 ? -1 : positions.Value(number));
    }
    // An entry that could not be added would make remap read past the end or pick the wrong
    // camera, so all curves are left as they were.
    if (map.GetCount() != count)
        return;
    // Compared as doubles first: a NaN or a huge value has no int.
    auto remap = [&map, count](float value) {
        double index = value;
        if (!(index >= 1.0 && index < double(count) + 1.0))
            return value;
        // The fraction is cut off: with a count of 2, both 1.0 and 1.9 use entry 0, while 0.5 and
        // 3.0 were returned unchanged above. An unmatched camera keeps its old value.
        int mapped = map[int(index) - 1];
        return mapped == -1 ? value : float(mapped);
    };
    for (int i = 0; i < node->GetTakeNodeCount(); ++i) {
        ZuMoxTakeNode* take = node->GetTakeNode(i);
        ZuFCurve* curve = take ? take->GetCameraIndex() : nullptr;
        if (!curve)
            continue;
        // The curve's value and its keys are mapped separately, each from what was read and each
        // once, in every take node of the switcher.
        float value = curve->GetValue();
        float mapped = remap(value);
        if (mapped != value)
            curve->SetDefaultValue(mapped);
        for (int k = 0; k < curve->KeyGetCount(); ++k) {
            float key = curve->KeyGetValue(k);
            float moved = remap(key);
            if (moved != key)
                curve->KeySetValue(k, moved);
        }
    }
}

}  // namespace moxsdk_2005_08_beta1
