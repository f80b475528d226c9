/*
 * Makes properties whose value type is given as a number at run time. The type code indexes a
 * table of functions, each of which builds one kind of property through ZuPropertyTemplate's
 * Create; the code asked for is then written onto the finished property. The end of the code
 * instantiates the template for its value types.
 */
#include "objects/ZuPropertyTemplate.h"

namespace {

using Maker = ZuProperty* (*)(ZuObject*, const char*, ZuDataType*, bool, ZuProperty*);

template <class T>
ZuProperty* Make(ZuObject* owner, const char* name, ZuDataType* dataType, bool userDefined, ZuProperty* target)
{
    // Only references connect to a target.
    if (!std::is_same_v<T, ZuProperty*>)
        target = nullptr;
    return ZuPropertyTemplate<T>::Create(owner, name, dataType, userDefined, target, 0);
}

// By type code; enum and Action are int and bool properties.
const Maker Makers[ZuPropertyTypeCount] = {
    nullptr,              // unknown
    Make<int>,            // int
    Make<bool>,           // bool
    nullptr,              // float
    Make<double>,         // double
    nullptr,              // charptr
    Make<int>,            // enum
    Make<ZuTime>,         // ZuTime
    Make<ZuString>,       // ZuString
    Make<ZuObject*>,      // object
    nullptr,              // event
    nullptr,              // stringlist
    Make<ZugeVector4>,    // Vector4D
    Make<ZugeTVector>,    // Vector3D
    Make<ZugeRGBVector>,  // ColorRGB
    Make<ZugeRGBAVector>, // ColorRGBA
    Make<bool>,           // Action
    Make<ZuProperty*>,    // Reference
};

} // namespace

ZuProperty* ZuCreatePropertyOfType(ZuObject* owner, const char* name, int type, ZuDataType* dataType,
                                   bool userDefined, ZuProperty* target)
{
    // The range test has to come before the lookup. A null entry, such as the one for float at 3,
    // means that no property of that code is made here.
    if (type < 0 || type >= ZuPropertyTypeCount || !Makers[type])
        return nullptr;
    ZuProperty* property = Makers[type](owner, name, dataType, userDefined, target);
    // The maker recorded the template's own code, so an enum, built by Make<int>, carries the int
    // code until it is given 6 here.
    if (property)
        property->SetType(type);
    return property;
}

template class ZuPropertyTemplate<double>;
template class ZuPropertyTemplate<int>;
template class ZuPropertyTemplate<bool>;
template class ZuPropertyTemplate<float>;
template class ZuPropertyTemplate<ZuTime>;
template class ZuPropertyTemplate<ZugeVector4>;
template class ZuPropertyTemplate<ZugeTVector>;
template class ZuPropertyTemplate<ZugeRGBVector>;
template class ZuPropertyTemplate<ZugeRGBAVector>;
template class ZuPropertyTemplate<ZuString>;
template class ZuPropertyTemplate<ZuObject*>;
template class ZuPropertyTemplate<ZuProperty*>;
template class ZuPropertyTemplate<char*>;
