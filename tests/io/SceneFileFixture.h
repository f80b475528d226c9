#pragma once
// Scene-file objects for the io tests: files written through an IMoxObject
// and opened again from memory, in each encoding and layout, and a storable
// object with its factory in the named-entry registry.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MoxFixture.h"
#include "ScratchDir.h"
#include "io/IMoxObject.h"
#include "objects/ZuNamedEntryRegistry.h"
#include "objects/ZuObject.h"

namespace moxtest {

using moxsdk_2005_08_beta1::IMoxObject;
using moxsdk_2005_08_beta1::IMoxStorable;

struct DestroyFile
{
    void operator()(IMoxObject* file) const { file->Destroy(); }
};
using SceneFile = std::unique_ptr<IMoxObject, DestroyFile>;

// One section written through a fresh scene-file object of the layout; the
// file's bytes, empty when the write failed. Encryption applies to a
// little-endian binary file only.
inline std::string WriteScene(const ScratchDir& dir, Encoding encoding, bool oldLayout,
                              const std::function<void(IMoxObject&)>& write, bool encrypted = false)
{
    SceneFile file(IMoxObject::Create());
    file->SetOldLayout(oldLayout);
    file->SetCreationTime(FixedTime());
    encrypted = encrypted && encoding == Encoding::BinaryLittle;
    if (!file->FileCreateAt(dir.Path("scene.mox").c_str(), encoding != Encoding::Ascii, encrypted, nullptr))
        return std::string();
    write(*file);
    file->FinishSection();
    file->FileClose();
    if (file->GetErrorCode() >= 0)
        return std::string();
    std::string bytes = dir.ReadBytes("scene.mox");
    return encoding == Encoding::BinaryBig ? BigEndianTwin(bytes).Convert() : bytes;
}

// A scene-file object over a copy of the bytes, first section open.
class OpenScene
{
public:
    OpenScene(const std::string& bytes, bool oldLayout) : m_bytes(bytes.begin(), bytes.end()), file(IMoxObject::Create())
    {
        file->SetOldLayout(oldLayout);
        opened = file->FileOpenMemory(m_bytes.empty() ? nullptr : m_bytes.data(), int(m_bytes.size()), false, true,
                                      nullptr);
    }

private:
    std::vector<char> m_bytes;

public:
    SceneFile file;
    bool opened = false;
};

// A storable object: its name comes from the factory's data, its "Value"
// field is what it stores and retrieves, and a negative value fails the
// retrieve. Each retrieve logs its mode.
class TestStorable : public ZuObject, public IMoxStorable
{
public:
    explicit TestStorable(const char* name, const char* subType = "Mesh") : m_name(name), m_subType(subType)
    {
        SetName(name);
    }

    void* QueryInterface(int id, int reserved = 0) override
    {
        if (id == moxsdk_2005_08_beta1::ZuInterfaceStorable)
            return static_cast<IMoxStorable*>(this);
        return ZuObject::QueryInterface(id, reserved);
    }
    void Destroy(int reserved = 0) override { ZuObject::Destroy(reserved); }
    // The object as the scene file takes it.
    IZuObject* Self() { return static_cast<ZuObject*>(this); }

    const char* GetStorableName() override { return m_name.c_str(); }
    const char* GetStorableTypeName() override { return "Model"; }
    const char* GetStorableSubTypeName() override { return m_subType.c_str(); }
    bool Store(IMoxObject* file, int mode) override
    {
        m_modes.push_back(mode);
        file->WriteIntField("Value", m_value);
        return true;
    }
    bool Retrieve(IMoxObject* file, int mode) override
    {
        m_modes.push_back(mode);
        m_value = file->ReadFieldInt("Value", 0);
        return m_value >= 0;
    }

    std::string m_name;
    std::string m_subType;
    int m_value = 0;
    std::vector<int> m_modes;
};

// A factory answers its objects as IZuObject.
inline void* MakeTestStorable(int, const char* name, int)
{
    return static_cast<IZuObject*>(static_cast<ZuObject*>(new TestStorable(name)));
}

inline bool RegisterStorableFactory(const char* group, const char* entry)
{
    return ZuNamedEntryRegistry::Register(group, entry, "", &MakeTestStorable, false, "", HdlZuObject());
}

}  // namespace moxtest
