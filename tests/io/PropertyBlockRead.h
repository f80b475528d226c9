#pragma once
// Opens bytes as a scene file from memory and reads the property block of
// its first section into an object that makes every property it lacks.
// Shared by the mutation test and the fuzz entry point.
#include <cstddef>
#include <string>
#include <vector>

#include "io/IMoxObject.h"
#include "objects/ZuObject.h"

namespace moxtest {

struct PropertyReadResult
{
    bool opened = false;
    // Fields in the block, and properties the read made.
    int fields = 0;
    int made = 0;
};

inline PropertyReadResult ReadPropertyBlock(const void* data, std::size_t size, bool oldLayout)
{
    using moxsdk_2005_08_beta1::IMoxObject;
    std::vector<char> bytes(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    PropertyReadResult result;
    IMoxObject* file = IMoxObject::Create();
    file->SetOldLayout(oldLayout);
    result.opened =
        file->FileOpenMemory(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()), false, true, nullptr);
    if (result.opened) {
        if (file->FindField(oldLayout ? "Properties" : "Properties60") && file->FieldHasBlock()) {
            file->EnterFieldBlock();
            for (int i = 0; i < file->GetFieldCount(); ++i)
                result.fields += file->GetFieldInstanceCount(std::string(file->GetFieldName(i)).c_str());
            file->LeaveFieldBlock();
        }
        file->ResetFieldBlock();
        ZuObject* target = new ZuObject;
        file->FieldReadProperties(target, target);
        result.made = target->GetPropertyCount();
        target->Destroy();
    }
    file->Destroy();
    return result;
}

}  // namespace moxtest
