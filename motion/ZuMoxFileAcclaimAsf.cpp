/*
 * Reads ASF skeleton text into a ZuMoxAsfScene and writes a scene back as text. ReadScene picks a
 * reader by section keyword; the reader works through its lines and leaves the cursor on the next
 * section's line, where the loop goes on. The root section must come before bone data and
 * hierarchy: ReadBone hangs new bones under the root, and ReadHierarchy then moves them to their
 * parents, with m_tops guarding against cycles. At the end of the text ReadScene computes the
 * transforms and rebuilds the name index. The readers share the scene through m_scene.
 */
#include "motion/ZuMoxFileAcclaimAsf.h"

#include "motion/ZuMoxAsfScene.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace moxsdk_2005_08_beta1 {

namespace {

// The values are positions in kSections and have to change together with that table.
enum ESection : int
{
    eVersion,
    eName,
    eUnits,
    eDocumentation,
    eRoot,
    eBoneData,
    eHierarchy,
    eSkin,
    eOtherSection,
};

// Because ":" has an entry, AtSection also holds at a colon word the table doesn't name, and the
// section readers stop there too.
const ZuTextKeyword kSections[] = {{":version", 0}, {":name", 0},      {":units", 0}, {":documentation", 0},
                                   {":root", 0},    {":bonedata", 0},  {":hierarchy", 0}, {":skin", 0},
                                   {":", 0},        {"", 0}};
const ZuTextKeyword kUnits[] = {{"mass", 0}, {"length", 0}, {"angle", 0}, {"", 0}};
const ZuTextKeyword kAngleUnits[] = {{"deg", 0}, {"rad", 0}, {"", 0}};
const ZuTextKeyword kRootKeys[] = {{"axis", 0}, {"order", 0}, {"position", 0}, {"orientation", 0}, {"", 0}};
const ZuTextKeyword kBlocks[] = {{"begin", 0}, {"end", 0}, {"", 0}};
const ZuTextKeyword kBoneKeys[] = {{"id", 0},     {"name", 0},   {"direction", 0}, {"length", 0}, {"axis", 0},
                                   {"dof", 0},    {"limits", 0}, {"bodymass", 0},  {"cofmass", 0}, {"", 0}};
// Positions pair with kOrderCodes below: "zyx" is entry 0 with code 10, "xyz" entry 5 with code 0.
// An entry added to one needs its partner in the other.
const ZuTextKeyword kOrders[] = {{"zyx", 0}, {"xzy", 0}, {"yxz", 0}, {"yzx", 0}, {"zxy", 0}, {"xyz", 0}, {"", 0}};
// First letter applied first, as a dof list reads.
const int kOrderCodes[] = {10, 2, 6, 4, 8, 0};
// The position in the table is stored as the dof kind, so both dof tables and kDofTokens must list
// the first six in the same order. The "l" of the bone table comes out as 6, equal to kMaxDofs,
// which is how ReadDofs knows it.
const ZuTextKeyword kRootDofs[] = {{"tx", 0}, {"ty", 0}, {"tz", 0}, {"rz", 0}, {"ry", 0}, {"rx", 0}, {"", 0}};
const ZuTextKeyword kBoneDofs[] = {{"tx", 0}, {"ty", 0}, {"tz", 0}, {"rz", 0},
                                   {"ry", 0}, {"rx", 0}, {"l", 0},  {"", 0}};
// Degrees in one radian; as angleFactor it turns a value of 3.14159 into about 180.
constexpr double kRadian = 57.29577951308232;
// By dof kind.
const char* const kDofTokens[ZuMoxAsfBone::kMaxDofs] = {"tx", "ty", "tz", "rz", "ry", "rx"};

}  // namespace

ZuMoxFileAcclaimAsf::ZuMoxFileAcclaimAsf(bool reportEnabled)
    : ZuTextFile("ASF", " \t, ()\r\n", "#", true, reportEnabled), m_scene(nullptr)
{
}

bool ZuMoxFileAcclaimAsf::AtSection() const
{
    return FindKeyword(kSections) >= 0;
}

bool ZuMoxFileAcclaimAsf::SkipToSection()
{
    while (NextLine()) {
        if (AtSection())
            return true;
    }
    return false;
}

// The numbers are gathered apart first, so v is untouched when one of them can't be read.
bool ZuMoxFileAcclaimAsf::ReadThree(double* v)
{
    double read[3];
    for (double& value : read) {
        if (!ReadDouble(&value, 1.0))
            return false;
    }
    std::memcpy(v, read, sizeof read);
    return true;
}

bool ZuMoxFileAcclaimAsf::ReadOrder(int* order)
{
    const int index = AcceptKeyword(kOrders);
    if (index < 0)
        return false;
    *order = kOrderCodes[index];
    return true;
}

// The count starts again at 0, so a second dof line replaces the first. The order of the words is
// kept, because the values of an AMC line follow it, and a repeated word takes a second place. The
// first word not in the table ends the list without an error.
bool ZuMoxFileAcclaimAsf::ReadDofs(ZuMoxAsfBone* bone, const ZuTextKeyword* table, bool warnLength)
{
    bone->dofCount = 0;
    for (int dof = AcceptKeyword(table); dof >= 0; dof = AcceptKeyword(table)) {
        // An "l" is warned about and takes no place in the record.
        if (warnLength && dof == ZuMoxAsfBone::kMaxDofs) {
            ReportWarning("Unknown degree of freedom (%s)\n", GetCursor());
            continue;
        }
        // The record holds six.
        if (bone->dofCount == ZuMoxAsfBone::kMaxDofs) {
            ReportError("Too many degrees of freedom (%s)\n", GetCursor());
            return false;
        }
        bone->dofs[bone->dofCount++] = dof;
    }
    return true;
}

// The version never stops the read by itself; another one just brings a warning. The bound comes
// before the cast to int because NaN or a huge number has no int value. The cast cuts off further
// digits, so 1.109 passes as 110 like 1.10.
bool ZuMoxFileAcclaimAsf::ReadVersion()
{
    double version = 0.0;
    if (!ReadDouble(&version, 1.0)) {
        ReportWarning("Can't read file format version (%s), trying version 1.10\n", GetCursor());
    } else if (!(std::fabs(version) < 1e6) || int(version * 100.0) != 110) {
        ReportWarning("Bad File format version (%f), trying 1.10\n", version);
    }
    return SkipToSection();
}

bool ZuMoxFileAcclaimAsf::ReadName()
{
    char name[kMaxNameLength + 1];
    if (ReadToken(name, kMaxNameLength)) {
        m_scene->GetSkeletonName() = name;
    } else {
        m_scene->GetSkeletonName() = "Untitled";
        ReportWarning("Can't read skeleton name, using \"%s\"\n", "Untitled");
    }
    // Unit lines directly below the name are taken as units; when the next line is a section, the
    // call returns true at once.
    return ReadUnitLines();
}

// A value that can't be used leaves the scene's present one in place. ReadBone converts lengths as
// it reads them, so units that come after the bone data no longer change those lengths. Text that
// ends here gives false, which fails the whole read.
bool ZuMoxFileAcclaimAsf::ReadUnitLines()
{
    while (NextLine()) {
        if (AtSection())
            return true;
        switch (AcceptKeyword(kUnits)) {
        case 0:
            if (!ReadDouble(&m_scene->massUnit, 1.0))
                ReportWarning("Can't read mass unit, using %f\n", m_scene->massUnit);
            break;
        case 1: {
            // Lengths divide by it: only a positive finite unit is taken.
            double unit = 0.0;
            if (ReadDouble(&unit, 1.0) && unit > 0.0 && std::isfinite(unit))
                m_scene->lengthUnit = unit;
            else
                ReportWarning("Can't read length unit, using %f\n", m_scene->lengthUnit);
            break;
        }
        case 2:
            switch (AcceptKeyword(kAngleUnits)) {
            case 0:
                m_scene->angleFactor = 1.0;
                break;
            case 1:
                m_scene->angleFactor = kRadian;
                break;
            default:
                ReportWarning("Unknown angle unit, using default (deg)\n");
                break;
            }
            break;
        default:
            ReportWarning("Unknown unit token\n");
            break;
        }
    }
    return false;
}

bool ZuMoxFileAcclaimAsf::SkipSkin()
{
    // The rest of the :skin line and the two lines after it pass without a look at how they begin;
    // the search for a colon starts with the line after those.
    for (int i = 0; i < 3 && !IsEndOfFile(); ++i) {
        char token[1024];
        ReadToken(token, sizeof token - 1);
        NextLine();
    }
    char c = 0;
    while (!IsEndOfFile() && !(PeekChar(&c) && c == ':'))
        NextLine();
    return true;
}

// The bone stays owned here until the next section line is met, so an error or the end of the text
// frees it and leaves the scene without a root. This also means that :root can't be the last
// section.
bool ZuMoxFileAcclaimAsf::ReadRoot()
{
    // A second root would replace the first and lose its bones.
    if (m_scene->root) {
        ReportError("Second root\n");
        return false;
    }
    auto bone = std::unique_ptr<ZuMoxAsfBone>(new (std::nothrow) ZuMoxAsfBone);
    if (!bone)
        return false;
    bone->name = "root";
    while (NextLine()) {
        if (AtSection()) {
            // The matrices are built from axis and rotationOrder, whose lines may come in either
            // order, so this waits for the end of the section.
            bone->BuildAxisMatrices();
            m_scene->root = bone.release();
            m_scene->IndexBone(m_scene->root);
            return true;
        }
        switch (AcceptKeyword(kRootKeys)) {
        // In the root section "axis" names just the rotation order; the three angles come with
        // "orientation".
        case 0:
            if (!ReadOrder(&bone->rotationOrder)) {
                ReportError("Unknown rotation order\n");
                return false;
            }
            break;
        case 1:
            if (!ReadDofs(bone.get(), kRootDofs, false))
                return false;
            break;
        case 2: {
            double v[3] = {0.0, 0.0, 0.0};
            if (!ReadThree(v)) {
                ReportWarning("Can't read position, using 0.0 0.0 0.0\n");
                v[0] = v[1] = v[2] = 0.0;
            }
            bone->boneVector = ZugeTVector(v[0], v[1], v[2], 1.0);
            break;
        }
        case 3:
            if (!ReadThree(bone->axis)) {
                ReportWarning("Can't read orientation, using 0.0 0.0 0.0\n");
                bone->axis[0] = bone->axis[1] = bone->axis[2] = 0.0;
            }
            break;
        default:
            ReportWarning("Unknown %s token (%s)\n", ":root", GetCursor());
            break;
        }
    }
    return false;
}

// ReadBone starts on a "begin" line and stops on the next block word without taking it. An "end"
// is then stepped over here, while a "begin" opens the next bone even if the "end" was left out.
bool ZuMoxFileAcclaimAsf::ReadBoneData()
{
    if (!m_scene->root) {
        ReportError("Bone data before root\n");
        return false;
    }
    if (!NextLine())
        return false;
    while (!AtSection()) {
        switch (FindKeyword(kBlocks)) {
        case 0:
            if (!ReadBone())
                return false;
            break;
        case 1:
            if (!NextLine())
                return false;
            break;
        default:
            ReportWarning("Begin/End keyword expected\n");
            if (!NextLine())
                return false;
            break;
        }
    }
    return true;
}

bool ZuMoxFileAcclaimAsf::ReadBone()
{
    auto bone = std::unique_ptr<ZuMoxAsfBone>(new (std::nothrow) ZuMoxAsfBone);
    if (!bone)
        return false;
    bool named = false;
    bool directed = false;
    bool measured = false;
    for (;;) {
        if (!NextLine())
            return false;
        if (FindKeyword(kBlocks) >= 0)
            break;
        switch (AcceptKeyword(kBoneKeys)) {
        case 0: {
            int id = 0;
            // The id is read and dropped: bones are found by name.
            if (!ReadInt(&id))
                ReportWarning("Can't read bone id value\n");
            break;
        }
        case 1: {
            char name[kMaxNameLength + 1];
            if (!ReadToken(name, kMaxNameLength)) {
                ReportError("Can't read bone name\n");
                return false;
            }
            // ReadFrame and ReadHierarchy recognise the root by this name, so no other bone may
            // carry it.
            if (std::strcmp(name, "root") == 0) {
                ReportError("Forbidden bone name\n");
                return false;
            }
            bone->name = name;
            named = true;
            break;
        }
        case 2: {
            double d[3];
            if (!ReadThree(d)) {
                ReportError("Can't read bone direction\n");
                return false;
            }
            const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // A direction of 0 0 0 stays as it is and avoids a division by zero; 0 3 4 becomes 0
            // 0.6 0.8.
            if (length > 0.0) {
                for (double& v : d)
                    v /= length;
            }
            bone->direction = ZugeTVector(d[0], d[1], d[2], 1.0);
            directed = true;
            break;
        }
        case 3: {
            double length = 0.0;
            if (!ReadDouble(&length, 1.0)) {
                ReportError("Can't read bone length\n");
                return false;
            }
            // The same scale as ReadFrame gives translations: with a unit of 0.45, a length of 9
            // becomes 9 / 0.45 * 2.54 = 50.8.
            bone->length = m_scene->lengthUnit > 0.0 ? length / m_scene->lengthUnit * 2.54 : length;
            measured = true;
            break;
        }
        case 4:
            if (!ReadThree(bone->axis)) {
                ReportError("Can't read bone local coordinate system\n");
                return false;
            }
            if (!ReadOrder(&bone->rotationOrder)) {
                ReportError("Unknown rotation order\n");
                return false;
            }
            break;
        case 5:
            if (!ReadDofs(bone.get(), kBoneDofs, true))
                return false;
            break;
        case 6:
            // One pair is expected for each dof, so the dof line has to come before the limits.
            // Pairs may share a line or stand on lines of their own: when nothing is left on the
            // current line, the next one is fetched. The numbers are checked for form and not
            // kept.
            for (int i = 0; i < bone->dofCount; ++i) {
                char c = 0;
                if (!PeekChar(&c) && !NextLine()) {
                    ReportError("Can't read dof limits\n");
                    return false;
                }
                double pair[2];
                if (!ReadDoublePair(pair, 1.0)) {
                    ReportError("Can't read dof limits\n");
                    return false;
                }
            }
            break;
        case 7: {
            double mass = 0.0;
            if (!ReadDouble(&mass, m_scene->massUnit))
                ReportWarning("Can't read bodymass value\n");
            break;
        }
        case 8: {
            double mass = 0.0;
            if (!ReadDouble(&mass, 1.0))
                ReportWarning("Can't read cofmass value\n");
            break;
        }
        default:
            ReportWarning("Unknown bonedata token\n");
            break;
        }
    }
    // Name, direction and length are required; a bone without axis or dof lines is accepted.
    if (!named || !directed || !measured) {
        ReportError(!named ? "Bone has no name\n" : !directed ? "Bone has no direction\n" : "Bone has no length\n");
        return false;
    }
    bone->BuildAxisMatrices();
    // The bone goes under the root whatever its later place, which is what lets ReadHierarchy tell
    // bones not yet moved by their parent.
    ZuMoxAsfBone* read = bone.release();
    m_scene->root->AddChild(read);
    m_scene->IndexBone(read);
    return true;
}

// Follows the links in m_tops from a bone to the highest one below the root; a bone without a link
// is its own top. With links c to b and b to a, Top(c) is a, and afterwards c points straight at
// a. The shortened links keep later calls quick on long chains.
ZuMoxAsfBone* ZuMoxFileAcclaimAsf::Top(ZuMoxAsfBone* bone)
{
    ZuMoxAsfBone* top = bone;
    for (auto at = m_tops.find(top); at != m_tops.end(); at = m_tops.find(top))
        top = at->second;
    // Every bone on the way points at the top from now on.
    while (bone != top) {
        auto at = m_tops.find(bone);
        ZuMoxAsfBone* next = at->second;
        at->second = top;
        bone = next;
    }
    return top;
}

bool ZuMoxFileAcclaimAsf::ReadHierarchy()
{
    ZuMoxAsfBone* root = m_scene->root;
    if (!root) {
        ReportError("Bone data before root\n");
        return false;
    }
    bool inList = false;
    while (NextLine()) {
        if (AtSection())
            return true;
        const int block = FindKeyword(kBlocks);
        if (block >= 0) {
            // "begin" opens a list and ends the one before, "end" ends it.
            inList = block == 0;
            continue;
        }
        if (!inList) {
            ReportWarning("Begin/End keyword expected\n");
            continue;
        }
        char name[kMaxNameLength + 1];
        if (!ReadToken(name, kMaxNameLength)) {
            ReportWarning("Can't read parent bone name\n");
            continue;
        }
        // Children of the root already hang there, so its line needs no work.
        if (std::strcmp(name, "root") == 0)
            continue;
        ZuMoxAsfBone* parent = m_scene->FindBone(name);
        if (!parent) {
            ReportError("Unknown parent bone name (%s)\n", name);
            return false;
        }
        while (ReadToken(name, kMaxNameLength)) {
            ZuMoxAsfBone* child = m_scene->FindBone(name);
            if (!child) {
                ReportError("Unknown child bone name (%s)\n", name);
                return false;
            }
            // A bone already moved keeps its first parent; later lines that name it as a child are
            // passed over.
            if (child->parent != root)
                continue;
            // The child tops its own subtree: below itself or one of its
            // descendants it would leave the root's tree.
            if (Top(parent) == child) {
                // After a line "a b", a line "b a" ends here: b has been moved below a, so Top(b)
                // is a, the very child to be moved. A bone listed as its own child is caught in
                // the same way.
                ReportError("Cyclic bone hierarchy (%s)\n", name);
                return false;
            }
            root->RemoveChild(child);
            parent->AddChild(child);
            // The link has to follow the move in the tree, or later calls of Top would miss this
            // step and let a cycle through.
            m_tops[child] = parent;
        }
    }
    return true;
}

// Success is decided at the end of the text, so the last section must be one whose reader accepts
// that end, as hierarchy and skin do. Bone data or units in last place give false.
bool ZuMoxFileAcclaimAsf::ReadScene(ZuMoxAsfScene* scene, bool removeDummies)
{
    if (!scene)
        return false;
    m_scene = scene;
    // The links point at bones of the scene read before and mean nothing for this one.
    m_tops.clear();
    Rewind();
    bool result = true;
    while (result) {
        if (IsEndOfFile()) {
            if (HasReadError() || !scene->root || scene->root->GetDepth() > kMaxDepth)
                return false;
            scene->root->ComputeLocalTransforms();
            if (removeDummies)
                scene->root->RemoveDummyBones();
            // Dummy bones may just have been removed from the tree, so the name index is rebuilt
            // after that step and not before.
            scene->RebuildIndex();
            return true;
        }
        switch (AcceptKeyword(kSections)) {
        case eVersion:
            result = ReadVersion();
            break;
        case eName:
            result = ReadName();
            break;
        case eUnits:
            result = ReadUnitLines();
            break;
        case eDocumentation:
            result = SkipToSection();
            break;
        case eRoot:
            result = ReadRoot();
            break;
        case eBoneData:
            result = ReadBoneData();
            break;
        case eHierarchy:
            result = ReadHierarchy();
            break;
        case eSkin:
            SkipSkin();
            break;
        // Lines that begin with no section word land here too. NextLine runs before the first
        // test, so the present line is left behind even if it begins with a colon.
        default: {
            ReportWarning("Ignoring unknown keyword (:%s)\n", GetCursor());
            char c = 0;
            do {
                NextLine();
            } while (!IsEndOfFile() && !(PeekChar(&c) && c == ':'));
            break;
        }
        }
    }
    return false;
}

void ZuMoxFileAcclaimAsf::WriteScene(ZuMoxAsfScene* scene)
{
    ZuMoxAsfBone* root = scene ? scene->root : nullptr;
    if (!root)
        return;
    m_scene = scene;
    WriteLine(0, "%s 1.10\n", ":version");
    WriteLine(0, "%s %s\n", ":name", scene->GetSkeletonName().Buffer());
    WriteLine(0, "%s\n", ":units");
    WriteLine(1, "%s %g\n", "mass", 1.0);
    WriteLine(1, "%s %g\n", "length", scene->lengthUnit);
    WriteLine(1, "%s %s\n", "angle", "deg");
    WriteLine(0, "%s\n", ":documentation");
    WriteLine(1, "%s\n", "ASF file generated by Brisvel");
    WriteLine(0, "%s\n", ":root");
    WriteLine(1, "%s %s\n", "axis", "xyz");
    WriteLine(1, "%s ", "order");
    // The texts carry their own line breaks, so a line can be put together from several calls. The
    // dofs go out in stored order, the order in which AMC values are laid out.
    for (int i = 0; i < root->dofCount; ++i)
        WriteLine(0, " %s", kDofTokens[root->dofs[i]]);
    WriteLine(0, "\n");
    WriteLine(1, "%s %g %g %g\n", "position", 0.0, 0.0, 0.0);
    WriteLine(1, "%s %g %g %g\n", "orientation", 0.0, 0.0, 0.0);
    WriteLine(0, "%s\n", ":bonedata");
    // Depth first, a bone before its children: the blocks, then the lists.
    const std::vector<ZuMoxAsfBone*> order = root->Subtree();
    int id = 0;
    for (ZuMoxAsfBone* bone : order) {
        // The root has its own section, so the blocks leave it out and ids count from 1 with the
        // first bone after it.
        if (bone == root)
            continue;
        WriteLine(1, "%s\n", "begin");
        WriteLine(2, "%s %d\n", "id", ++id);
        WriteLine(2, "%s %s\n", "name", bone->name.Buffer());
        WriteLine(2, "%s %g %g %g\n", "direction", bone->direction[0], bone->direction[1], bone->direction[2]);
        WriteLine(2, "%s %g\n", "length", bone->length);
        WriteLine(2, "%s %g %g %g %s\n", "axis", bone->axis[0], bone->axis[1], bone->axis[2], "xyz");
        if (bone->dofCount > 0) {
            WriteLine(2, "%s", "dof");
            for (int i = 0; i < bone->dofCount; ++i)
                WriteLine(0, " %s", kDofTokens[bone->dofs[i]]);
            WriteLine(0, "\n");
        }
        WriteLine(1, "%s\n", "end");
    }
    WriteLine(0, "%s\n", ":hierarchy");
    WriteLine(1, "%s\n", "begin");
    for (ZuMoxAsfBone* bone : order) {
        // Bones without children get no line here; they appear just as children on their parent's
        // line. The root's line is written too, though ReadHierarchy passes over it.
        if (bone->children.empty())
            continue;
        WriteLine(2, "%s", bone->name.Buffer());
        for (ZuMoxAsfBone* child : bone->children)
            WriteLine(0, " %s", child->name.Buffer());
        WriteLine(0, "\n");
    }
    WriteLine(1, "%s\n", "end");
    m_scene = nullptr;
}

}  // namespace moxsdk_2005_08_beta1
