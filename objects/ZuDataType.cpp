/*
 * Describes the value types of properties and channels and keeps them in one process-wide table
 * sorted by name. The free functions first make sure the built-in set exists, then work on that
 * table. Building the set registers its types through the same RegisterDataType, so a flag lets
 * those nested calls go straight to the table. Types are compared by address or by name, and the
 * values stay in the caller's buffers.
 */
#include "objects/ZuDataType.h"

#include "objects/ZuDataTypeKinds.h"

#include <cmath>
#include <cstring>

namespace {

// Constant initialization makes the table usable by constructors of static objects in other source
// files, whatever order they run in.
constinit ZuDataTypeRegistry g_registry;
// True while the built-in set is being made: its types register straight
// into the registry instead of asking for the set again.
bool g_buildingBuiltIns = false;

using NumberLeaf = ZuDataTypeLeafTemplate<ZuDataTypeNumber>;
using VectorLeaf = ZuDataTypeLeafTemplate<ZuDataTypeVector>;
using Vector4Leaf = ZuDataTypeLeafTemplate<ZuDataTypeVector4>;
using MatrixLeaf = ZuDataTypeLeafTemplate<ZuDataTypeMatrix>;

// Color passes a count of 3 and so uses only r, g and b; ColorAndAlpha uses all four.
const char* const kRgba[] = {"r", "g", "b", "a"};
const char* const kUv[] = {"U", "V"};
const char* const kHsb[] = {"H", "S", "B"};

// The built-in types in the order they are made (and would be destroyed).
struct BuiltInDataTypes
{
    // The five base types must stay ahead of the leaves, which take their addresses. The 46
    // members leave room for four more types in a registry of 50.
    ZuDataTypeNumber number{"Number"};
    ZuDataTypeTime time{"Time"};
    ZuDataTypeVector vector{"Vector"};
    ZuDataTypeVector4 vector4{"Vector4"};
    ZuDataTypeMatrix matrix{"Matrix"};
    NumberLeaf real{"Real", &number};
    NumberLeaf integer{"Integer", &number};
    NumberLeaf action{"Action", &number};
    NumberLeaf intensity{"Intensity", &number};
    NumberLeaf coneAngle{"Cone angle", &number};
    NumberLeaf fog{"Fog", &number};
    NumberLeaf shape{"Shape", &number};
    NumberLeaf fieldOfView{"FieldOfView", &number};
    NumberLeaf fieldOfViewX{"FieldOfViewX", &number};
    NumberLeaf fieldOfViewY{"FieldOfViewY", &number};
    NumberLeaf opticalCenterX{"OpticalCenterX", &number};
    NumberLeaf opticalCenterY{"OpticalCenterY", &number};
    NumberLeaf roll{"Roll", &number};
    NumberLeaf cameraIndex{"Camera Index", &number};
    NumberLeaf timeWarp{"TimeWarp", &number};
    NumberLeaf visibility{"Visibility", &number};
    NumberLeaf boolean{"Bool", &number};
    NumberLeaf enumeration{"Enum", &number};
    VectorLeaf color{"Color", &vector, kRgba, 3};
    Vector4Leaf colorAndAlpha{"ColorAndAlpha", &vector4, kRgba, 4};
    VectorLeaf translationUV{"Translation UV", &vector, kUv, 2};
    VectorLeaf scalingUV{"Scaling UV", &vector, kUv, 2};
    VectorLeaf colorHSB{"HSB", &vector, kHsb, 3};
    VectorLeaf translation{"Translation", &vector};
    VectorLeaf scaling{"Scaling", &vector};
    VectorLeaf rotation{"Rotation", &vector};
    VectorLeaf lclTranslation{"Lcl Translation", &vector};
    VectorLeaf lclScaling{"Lcl Scaling", &vector};
    VectorLeaf lclRotation{"Lcl Rotation", &vector};
    MatrixLeaf matrixTranslation{"Matrix Translation", &matrix};
    MatrixLeaf matrixScaling{"Matrix Scaling", &matrix};
    MatrixLeaf matrixRotation{"Matrix Rotation", &matrix};
    MatrixLeaf matrixTransformation{"Matrix Transformation", &matrix};
    VectorLeaf orientation{"Orientation", &vector};
    VectorLeaf lookAt{"Look at", &vector};
    Vector4Leaf quaternion{"Quaternion", &vector4};
    Vector4Leaf lclQuaternion{"Lcl Quaternion", &vector4};
    NumberLeaf occlusion{"Occlusion", &number};
    NumberLeaf weight{"Weight", &number};
    NumberLeaf ikReachTranslation{"IK Reach Translation", &number};
    NumberLeaf ikReachRotation{"IK Reach Rotation", &number};
};

// Made on first use and kept for the life of the process: registry entries
// never dangle, not even for exit-time code.
BuiltInDataTypes& BuiltIns()
{
    // Without the flag, the first type to register would call BuiltIns again while this static is
    // still being initialized, which the language leaves undefined.
    static BuiltInDataTypes* types = [] {
        g_buildingBuiltIns = true;
        auto* made = new BuiltInDataTypes;
        g_buildingBuiltIns = false;
        return made;
    }();
    return *types;
}

void EnsureBuiltIns()
{
    if (!g_buildingBuiltIns)
        BuiltIns();
}

const char* const kIntegralNames[] = {"Bool", "Action", "Integer", "Enum", "Camera Index", "Visibility"};

} // namespace

ZuDataType::ZuDataType(const char* name, bool registerType)
    : m_valueSize(0), m_componentCount(0), m_name(name), m_baseType(this)
{
    // Only the base part of the object exists at this point. That is enough, because the registry
    // reads nothing but the name, set just above.
    if (registerType)
        RegisterDataType(this);
}

bool ZuDataType::SetDefaultValue(void*) const
{
    return false;
}

bool ZuDataType::FromText(const char*, void*) const
{
    return false;
}

bool ZuDataType::ToText(char*, int, const void*) const
{
    return false;
}

const char* ZuDataType::GetComponentName(int) const
{
    return nullptr;
}

bool ZuDataType::IsIntegral() const
{
    if (!m_name)
        return false;
    // The kind is decided by name alone: a type with another name is not integral even if its base
    // type is Number.
    for (const char* name : kIntegralNames)
        if (std::strcmp(m_name, name) == 0)
            return true;
    return false;
}

ZuDataType* ZuDataType::GetScalarType() const
{
    BuiltInDataTypes& types = BuiltIns();
    // The cast gives both arms of the conditional one common pointer type.
    return m_baseType == &types.time ? static_cast<ZuDataType*>(&types.time) : &types.number;
}

bool ZuDataType::IsEqual(const void* a, const void* b, double tolerance) const
{
    // Two null values are equal; a null and a real value are not.
    if (!a || !b)
        return a == b;
    // The tolerance plays no part here, so times must match exactly.
    if (m_baseType == &BuiltIns().time || m_componentCount == 0)
        return std::memcmp(a, b, m_valueSize) == 0;
    for (int i = 0; i < m_componentCount; ++i) {
        double x;
        double y;
        // Copying the bytes out lets the caller's buffers have any alignment.
        std::memcpy(&x, static_cast<const char*>(a) + i * sizeof(double), sizeof x);
        std::memcpy(&y, static_cast<const char*>(b) + i * sizeof(double), sizeof y);
        // A difference equal to the tolerance still passes: with 0.5, the values 1.0 and 1.5 are
        // equal, while 1.0 and 1.75 are not.
        if (std::fabs(x - y) > tolerance)
            return false;
    }
    return true;
}

ZuDataTypeRegistry& ZuDataTypeRegistry::Global()
{
    return g_registry;
}

ZuDataType* ZuDataTypeRegistry::Find(const char* name) const
{
    if (!name)
        return nullptr;
    // Binary search over an inclusive range, which relies on the strcmp order that Register keeps.
    // An empty table gives hi = -1 and skips the loop. With 46 entries the first probe is index
    // 22, and six probes are enough.
    int lo = 0;
    int hi = m_count - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int order = std::strcmp(name, m_types[mid]->GetName());
        if (order == 0)
            return m_types[mid];
        if (order < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

ZuDataType* ZuDataTypeRegistry::Register(ZuDataType* type)
{
    if (!type || !type->GetName())
        return nullptr;
    // Looked up before the insertion, so the answer can't be the new type itself. A null answer
    // therefore also accompanies a successful first registration.
    ZuDataType* found = Find(type->GetName());
    if (m_count >= Capacity)
        return found;
    // Kept sorted: the new entry moves down past every greater name.
    int at = m_count++;
    // Adding "Matrix" to "Fog", "Roll" starts at 2, moves "Roll" up from 1 and stops at "Fog", so
    // "Matrix" lands at 1. An equal name does not move, which puts a duplicate after the entries
    // it repeats.
    while (at > 0 && std::strcmp(m_types[at - 1]->GetName(), type->GetName()) > 0) {
        m_types[at] = m_types[at - 1];
        --at;
    }
    // The table keeps the bare pointer and has no way to remove it, so a registered type must
    // outlive every later lookup.
    m_types[at] = type;
    return found;
}

ZuDataType* FindDataType(const char* name)
{
    EnsureBuiltIns();
    // The alias is tested before the table, so a type registered as "Trigger" is not reachable by
    // that name here.
    if (name && std::strcmp(name, "Trigger") == 0)
        return &BuiltIns().action;
    return g_registry.Find(name);
}

ZuDataType* RegisterDataType(ZuDataType* type)
{
    // Building the set first means a caller's type that reuses a built-in name gets the built-in
    // one as its answer.
    EnsureBuiltIns();
    return g_registry.Register(type);
}

int GetDataTypeCount()
{
    EnsureBuiltIns();
    return g_registry.GetCount();
}

ZuDataType* GetDataTypeAt(int index)
{
    EnsureBuiltIns();
    // Indexes follow the name order, so a later registration can shift the type found at a given
    // index.
    return g_registry.GetAt(index);
}
