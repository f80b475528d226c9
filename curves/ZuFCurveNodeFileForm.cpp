#include "curves/ZuFCurveNode.h"

#include "base/IZuFieldFile.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveSettings.h"
#include "curves/ZuFCurveTreeStamp.h"
#include "objects/ZuDataType.h"

#include <cstring>
#include <new>

// Each channel of a tree is a "Channel" field whose value is the channel's
// name and whose block holds, in this order: "UserName", "TimeWarpID", the
// curve's fields, the children's "Channel" fields, "LayerID", "LayerType"
// and the next layer as a "LayerChannel" field of the same form.

namespace {

// Blocks being read on the caller's thread, to cap a file's nesting.
thread_local int tReadDepth = 0;

class ReadLevel
{
public:
    ReadLevel() { ++tReadDepth; }
    ~ReadLevel() { --tReadDepth; }
    ReadLevel(const ReadLevel&) = delete;
    ReadLevel& operator=(const ReadLevel&) = delete;
};

bool HasDataType(const ZuFCurveNode& node, const char* name)
{
    const ZuDataType* type = node.GetDataType();
    return type && std::strcmp(type->GetName(), name) == 0;
}

const char* ShortName(const ZuFCurveNode& node)
{
    if (HasDataType(node, "Lcl Translation"))
        return "T";
    if (HasDataType(node, "Lcl Rotation"))
        return "R";
    if (HasDataType(node, "Lcl Scaling"))
        return "S";
    return nullptr;
}

void WriteStringField(IZuFieldFile& file, const char* name, const char* text)
{
    file.BeginField(name);
    file.WriteValueString(text);
    file.EndField();
}

void WriteIntField(IZuFieldFile& file, const char* name, int value)
{
    file.BeginField(name);
    file.WriteValueInt(value);
    file.EndField();
}

int CurrentSectionVersion(IZuFieldFile& file)
{
    return file.GetSectionVersion(file.GetCurrentSection());
}

// The child that a stored channel name stands for: "T", "R" and "S" by the
// local data types, then the name, then the name without a parenthesised
// suffix and up to two blanks before it.
ZuFCurveNode* MatchChild(const ZuFCurveNode& parent, const ZuString& stored)
{
    static const char* const kLetters[][2] = {
        {"R", "Lcl Rotation"}, {"S", "Lcl Scaling"}, {"T", "Lcl Translation"}};
    for (const auto& letter : kLetters) {
        if (stored == letter[0]) {
            for (int i = 0; i < parent.GetCount(); ++i)
                if (HasDataType(*parent.Get(i), letter[1]))
                    return parent.Get(i);
        }
    }
    int index = parent.FindName(stored);
    if (index >= 0)
        return parent.Get(index);
    int open = stored.Find('(');
    if (open < 0)
        return nullptr;
    int cut = open;
    for (int blanks = 0; blanks < 2 && cut > 0 && stored[cut - 1] == ' '; ++blanks)
        --cut;
    index = parent.FindName(stored.Left(cut));
    return index >= 0 ? parent.Get(index) : nullptr;
}

bool Contains(const char* text, const char* part)
{
    return std::strstr(text, part) != nullptr;
}

} // namespace

// --- Writing -------------------------------------------------------------------------

bool ZuFCurveNode::StoreToFieldFile(IZuFieldFile& file, bool defaultsOnly, bool shortNames, bool noUserName,
                                    const char* fieldName, bool withColour, bool olderAutoForm) const
{
    const char* shortName = shortNames ? ShortName(*this) : nullptr;
    file.BeginField(fieldName);
    file.WriteValueString(shortName ? shortName : GetName());
    file.OpenFieldBlock();
    if (!noUserName && mNameRecord && mNameRecord->mUserName != GetName())
        WriteStringField(file, "UserName", GetUserName());
    int warpId = 0;
    if (mTimeWarp && FindTimeWarpId(warpId, mTimeWarp))
        WriteIntField(file, "TimeWarpID", warpId);
    if (mCurve)
        mCurve->StoreToFieldFile(&file, defaultsOnly, withColour, olderAutoForm);
    for (int i = 0; i < mChildren.GetCount(); ++i)
        mChildren[i]->StoreToFieldFile(file, defaultsOnly, shortNames, noUserName, "Channel", withColour,
                                       olderAutoForm);
    if (mLayerId != 0)
        WriteIntField(file, "LayerID", mLayerId);
    if (mLayerType != 0)
        WriteIntField(file, "LayerType", mLayerType);
    if (mNextLayer && !defaultsOnly)
        mNextLayer->StoreToFieldFile(file, false, shortNames, noUserName, "LayerChannel", false, olderAutoForm);
    file.CloseFieldBlock();
    file.EndField();
    return true;
}

// --- Reading -------------------------------------------------------------------------

ZuFCurveNode* ZuFCurveNode::RetrieveChannels(IZuFieldFile& file, ZuFCurveNode* parent, bool defaultsOnly,
                                             bool create, bool withColour)
{
    // Channels that find no node are passed over here, one after the other.
    for (;;) {
        if (!file.FindField("Channel"))
            return nullptr;
        ZuString stored = file.ReadValueString();
        if (tReadDepth >= kMaxFileDepth) {
            file.EndReadField();
            continue;
        }
        ZuFCurveNode* node = parent ? MatchChild(*parent, stored) : nullptr;
        if (!node) {
            // A parent with its own curve takes no children.
            if ((parent && parent->mCurve) || !create) {
                file.EndReadField();
                continue;
            }
            node = new (std::nothrow) ZuFCurveNode(stored, stored, nullptr, 0, 0);
            if (!node) {
                file.EndReadField();
                continue;
            }
            if (parent)
                parent->Add(node);
        }
        node->RetrieveFromFieldFile(file, defaultsOnly, create, withColour);
        file.EndReadField();

        // A layer's channel shares the names of its base channel.
        if (node->mLayerId >= 1 && parent) {
            ZuFCurveNode* base = parent->mBaseLayer;
            int index = base->FindName(stored);
            ZuFCurveNode* baseChild = index >= 0 ? base->Get(index) : nullptr;
            if (baseChild && baseChild != node) {
                node->mBaseLayer = baseChild;
                node->SetNameRecord(baseChild->mNameRecord);
            }
        }
        return node;
    }
}

ZuFCurveNode* ZuFCurveNode::RetrieveRoot(IZuFieldFile& file, bool defaultsOnly, bool withColour)
{
    return RetrieveChannels(file, nullptr, defaultsOnly, true, withColour);
}

bool ZuFCurveNode::RetrieveNamed(IZuFieldFile& file, bool defaultsOnly, bool create, bool withColour)
{
    if (!file.FindField("Channel"))
        return false;
    ZuString stored = file.ReadValueString();
    if (mNameRecord) {
        mNameRecord->mName = stored;
        mNameRecord->mUserName = stored;
        ZuFCurveTreeStamp().Touch();
    }
    RetrieveFromFieldFile(file, defaultsOnly, create, withColour);
    file.EndReadField();
    return true;
}

bool ZuFCurveNode::RetrieveFromFieldFile(IZuFieldFile& file, bool defaultsOnly, bool create, bool withColour)
{
    if (file.FieldHasBlock() && tReadDepth < kMaxFileDepth) {
        ReadLevel level;
        // Entered even when it cannot be read (then empty), so it is left.
        file.EnterFieldBlock();
        const char* userName = file.ReadFieldString("UserName", "");
        if (userName && *userName)
            SetUserName(userName);

        if (mCurve) {
            ZuFCurveRetrieveInto(&file, mCurve, defaultsOnly, withColour);
        } else if (ZuFCurve* curve = ZuFCurveRetrieveNew(&file, defaultsOnly, withColour)) {
            if (mChildren.GetCount() > 0)
                ZuFCurve::Destroy(curve);
            else
                SetFCurve(curve, true);
        }

        SetLayerId(file.ReadFieldInt("LayerID", 0));
        SetLayerType(file.ReadFieldInt("LayerType", 0), nullptr);
        while (RetrieveChannels(file, this, defaultsOnly, create, withColour)) {
        }
        ReadLayerChannel(file, this, defaultsOnly);

        int warpId = file.ReadFieldInt("TimeWarpID", 0);
        ZuFCurveNode* warp = warpId != 0 ? FindTimeWarpById(warpId) : nullptr;
        if (warp) {
            const char* name = GetName();
            bool component = std::strcmp(name, "X") == 0 || std::strcmp(name, "Y") == 0 || std::strcmp(name, "Z") == 0;
            // A warp that would lead back to the channel is refused there.
            ZuFCurveNode* target = mParent && mLayerId == 0 && component ? mParent : this;
            target->SetTimeWarp(warp);
        }
        file.LeaveFieldBlock();
    }
    RepairLayerType(CurrentSectionVersion(file));
    return true;
}

// Layer types that older files got wrong, stored as they are: no child is
// added or removed.
void ZuFCurveNode::RepairLayerType(int sectionVersion)
{
    const char* name = GetName();
    int type = mLayerType;
    if (HasDataType(*this, "Lcl Rotation") || std::strcmp(name, "R") == 0) {
        if (mChildren.GetCount() == 3)
            type = eLayerEuler;
        else if (type == eLayerEuler)
            type = eLayerNone;
    }
    if (HasDataType(*this, "Lcl Translation") || std::strcmp(name, "T") == 0 || Contains(name, "Translation"))
        type = eLayerAdditive;
    if (HasDataType(*this, "Lcl Scaling") || std::strcmp(name, "S") == 0 || Contains(name, "Scaling"))
        type = eLayerMultiplicative;
    if (sectionVersion == 4000 && type != eLayerNone) {
        auto misnamed = [&](const char* letter, const char* dataType) {
            return Contains(name, letter) && std::strcmp(name, letter) != 0 && HasDataType(*this, dataType);
        };
        if (misnamed("R", "Lcl Rotation") || misnamed("T", "Lcl Translation") || misnamed("S", "Lcl Scaling"))
            type = eLayerNone;
    }
    if (type != mLayerType) {
        mLayerType = type;
        ShapeChanged();
    }
}

ZuFCurveNode* ZuFCurveNode::ReadLayerChannel(IZuFieldFile& file, ZuFCurveNode* node, bool defaultsOnly)
{
    if (!node || !file.FindField("LayerChannel"))
        return nullptr;
    if (tReadDepth >= kMaxFileDepth) {
        file.EndReadField();
        return nullptr;
    }
    ZuFCurveNode* layer = new (std::nothrow) ZuFCurveNode(*node);
    if (!layer) {
        file.EndReadField();
        return nullptr;
    }
    layer->mBaseLayer = node->mBaseLayer;
    layer->RetrieveFromFieldFile(file, defaultsOnly, true, false);
    file.EndReadField();
    // Layer ids rise along a chain; a layer that breaks the order is dropped.
    if (layer->mLayerId <= node->mLayerId) {
        Destroy(layer);
        return nullptr;
    }
    node->SetNextLayer(layer, true);
    return layer;
}
