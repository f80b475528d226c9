#pragma once

#include "objects/IZuObject.h"

namespace moxsdk_2005_08_beta1 {

class IMoxObject;

// Interface ids of the scene-file layer.
inline constexpr int ZuInterfaceStorable = 1001;
inline constexpr int ZuInterfaceMoxObject = 1002;

// What an object offers (id 1001) to be stored into and retrieved from a
// scene file as a generic block: a field named by its type name whose value
// is its name, with its sub-type as "Type" in the block.
class IMoxStorable : public IZuObject
{
public:
    virtual const char* GetStorableName() = 0;
    virtual const char* GetStorableTypeName() = 0;
    // Null or empty when the kind has no sub-types.
    virtual const char* GetStorableSubTypeName() = 0;
    virtual bool Store(IMoxObject* file, int mode) = 0;
    virtual bool Retrieve(IMoxObject* file, int mode) = 0;

protected:
    ~IMoxStorable() = default;
};

}  // namespace moxsdk_2005_08_beta1
