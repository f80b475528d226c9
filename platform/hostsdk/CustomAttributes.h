#pragma once
// Custom attributes of host objects: a container per object, each attribute
// with a name and one parameter block. The script engine's "attributes"
// form defines them.
#include "platform/hostsdk/HostObjects.h"

#include <memory>
#include <string>
#include <vector>

class CustomAttribute
{
public:
    explicit CustomAttribute(const char* name) : mName(name ? name : "") {}
    const char* GetName() const { return mName.c_str(); }
    int NumParamBlocks() const { return 1; }
    // Block 0; null for any other.
    ParameterBlock* GetParamBlock(int index) { return index == 0 ? &mBlock : nullptr; }

    // The rollout the definition gave, for the dump: one line per control.
    std::vector<std::string> rollout;

private:
    std::string mName;
    ParameterBlock mBlock;
};

class CustomAttributeContainer
{
public:
    int GetNumCustAttribs() const { return int(mAttributes.size()); }
    // Null outside the container.
    CustomAttribute* GetCustAttrib(int index);
    // The container owns the attribute.
    void AppendCustAttrib(std::unique_ptr<CustomAttribute> attribute);

private:
    std::vector<std::unique_ptr<CustomAttribute>> mAttributes;
};
