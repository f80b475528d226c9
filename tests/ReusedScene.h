#pragma once
// One manager and one scene for many reads, each read starting from the
// state a new manager and scene have: making a scene (with its producer
// cameras) costs far more than most reads of damaged or fuzzed files.
//
// After a read, Reset clears the scene and destroys every object made since
// the scene was, and then compares the parts the scene was made with (the
// root, the switcher and the producer nodes with their attributes, every
// property's value and connections, and the counts of the manager's and the
// scene's lists) against what they were when made. A read that changed any
// of them gets a new manager and scene instead, so that no input sees what
// an earlier one left.
//
// The names and values of the thousand or so properties cost more to
// compare than most reads: given an interval, Reset compares them only
// every so many resets and otherwise the rest (the counts, the nodes and
// their attributes, every connection), so that a value a read left changed
// is seen within that many inputs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

#include "base/ZuArrayTemplate.h"
#include "objects/ZuProperty.h"
#include "scene/ZuMoxGlobalCameraSettings.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "scene/ZuMoxGlobalTimeSettings.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeAttribute.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSdkManager.h"

// A fuzzer learns nothing from the checks' own branches and compares: in a
// fuzz build they are left without its coverage hooks.
#if defined(__clang__)
#define REUSED_SCENE_UNHOOKED __attribute__((no_sanitize("coverage")))
#else
#define REUSED_SCENE_UNHOOKED
#endif

class ReusedScene
{
public:
    using Manager = moxsdk_2005_08_beta1::ZuMoxSdkManager;
    using Scene = moxsdk_2005_08_beta1::ZuMoxSceneContainer;

    explicit ReusedScene(int valuesEvery = 1) : m_valuesEvery(valuesEvery > 1 ? valuesEvery : 1) { Build(); }
    ~ReusedScene() { delete m_manager; }
    ReusedScene(const ReusedScene&) = delete;
    ReusedScene& operator=(const ReusedScene&) = delete;

    // Null only when memory ran out.
    Manager* GetManager() const { return m_manager; }
    Scene* GetScene() const { return m_scene; }

    REUSED_SCENE_UNHOOKED void Reset()
    {
        // A file's own switcher node takes the place of the scene's: the
        // scene cannot be given back the one it was made with.
        if (!m_scene || m_scene->GetCameraSwitcherNode() != m_switcher)
            return Rebuild();
        m_scene->Clear();
        // The errors of the last step of a read, not part of the scene.
        m_scene->GetError().Clear();
        m_scene->GetSceneContent()->GetError().Clear();
        m_scene->GetGlobalCameraSettings()->GetError().Clear();
        m_scene->GetGlobalLightSettings()->GetError().Clear();
        m_scene->GetGlobalTimeSettings()->GetError().Clear();
        // Objects made since may still be tied to the scene's own parts:
        // those go with the whole manager, in its own teardown order.
        const bool values = ++m_resets % m_valuesEvery == 0;
        if (Parts(values) != (values ? m_madeParts : m_madeMakeUp))
            return Rebuild();
        m_manager->DestroyObjectsSinceMark();
        if (Counts() != m_madeCounts)
            Rebuild();
    }

    // How many reads changed the scene's own parts.
    int GetRebuildCount() const { return m_rebuilds; }
    bool IsAsMade() const { return Counts() == m_madeCounts && Parts(true) == m_madeParts; }

    // What Reset compares, as hashes: the counts of the manager's lists and
    // its error with the deformers and constraints, which the scene's
    // clearing leaves, and the scene's own parts, with or without the
    // properties' values.
    REUSED_SCENE_UNHOOKED std::uint64_t Counts() const
    {
        Hash hash;
        Manager& m = *m_manager;
        for (int count : {m.GetSceneContainerCount(), m.GetNodeCount(), m.GetNodeAttributeCount(), m.GetLinkCount(),
                          m.GetMaterialCount(), m.GetTextureCount(), m.GetVideoCount(), m.GetPoseCount(),
                          m.GetCustomPropertyCount(), m.GetThumbnailCount(), m.GetSceneInfoCount(),
                          m.GetConstraintCount(), m.GetImageHandlerRegistryCount(), m.GetLastErrorID(),
                          m_scene->GetDeformerCount(), m_scene->GetConstraintCount()})
            hash.Add(count);
        return hash.value;
    }
    REUSED_SCENE_UNHOOKED std::uint64_t Parts(bool values) const
    {
        Hash hash;
        Scene& s = *m_scene;
        for (int count : {s.GetTakeNodeContainerCount(), s.GetCharacterCount(), s.GetControlSetPlugCount(),
                          s.GetCharacterPoseCount(), s.GetPoseCount(), s.GetTakeInfoCount(), s.GetSceneInfo() ? 1 : 0,
                          s.GetLastErrorID(), s.GetSceneContent()->GetLastErrorID()})
            hash.Add(count);
        hash.Add(s.GetCurrentTakeName());
        moxsdk_2005_08_beta1::ZuMoxGlobalCameraSettings* cameras = s.GetGlobalCameraSettings();
        hash.Add(cameras->GetDefaultCamera());
        hash.Add(cameras->GetDefaultViewingMode());
        hash.Add(cameras->GetErrorCode());
        hash.Add(s.GetGlobalLightSettings()->GetErrorCode());
        hash.Add(s.GetGlobalTimeSettings()->GetErrorCode());
        AddNode(hash, s.GetRootNode(), values);
        AddNode(hash, s.GetCameraSwitcherNode(), values);
        for (int i = 0; i < moxsdk_2005_08_beta1::ZuMoxGlobalCameraSettings::eViewerCount; ++i)
            AddNode(hash, cameras->GetViewerNode(i), values);
        return hash.value;
    }

private:
    // Word by word: the test sources build without optimisation.
    struct Hash
    {
        std::uint64_t value = 14695981039346656037u;
        REUSED_SCENE_UNHOOKED void Add(std::uint64_t word) { value = (value ^ word) * 1099511628211u + (value >> 29); }
        REUSED_SCENE_UNHOOKED void Add(int number) { Add(std::uint64_t(std::int64_t(number))); }
        REUSED_SCENE_UNHOOKED void Add(const void* pointer)
        {
            Add(std::uint64_t(reinterpret_cast<std::uintptr_t>(pointer)));
        }
        REUSED_SCENE_UNHOOKED void Add(const char* text)
        {
            Add(std::uint64_t(std::hash<std::string_view>()(text ? text : "\x01")));
        }
        REUSED_SCENE_UNHOOKED void Add(double number)
        {
            std::uint64_t bits;
            std::memcpy(&bits, &number, sizeof bits);
            Add(bits);
        }
    };

    void Build()
    {
        m_manager = Manager::Create();
        m_scene = m_manager ? m_manager->CreateSceneContainer() : nullptr;
        if (m_scene && !m_manager->MarkObjects())
            m_scene = nullptr;
        m_switcher = m_scene ? m_scene->GetCameraSwitcherNode() : nullptr;
        m_madeCounts = m_scene ? Counts() : 0;
        m_madeParts = m_scene ? Parts(true) : 0;
        m_madeMakeUp = m_scene ? Parts(false) : 0;
        m_resets = 0;
    }

    void Rebuild()
    {
        delete m_manager;
        ++m_rebuilds;
        Build();
    }

    REUSED_SCENE_UNHOOKED void AddNode(Hash& hash, moxsdk_2005_08_beta1::ZuMoxNode* node, bool values) const
    {
        hash.Add(static_cast<const void*>(node));
        if (!node)
            return;
        hash.Add(node->GetName());
        hash.Add(static_cast<const void*>(node->GetParent()));
        for (int count : {node->GetChildCount(), node->GetTakeNodeCount(), node->GetCurrentTakeNodeIndex(),
                          node->GetCustomPropertyCount()})
            hash.Add(count);
        if (moxsdk_2005_08_beta1::ZuMoxPropertyHandler* holder = node->GetPropertyHandler()) {
            hash.Add(holder->GetSrcCount());
            hash.Add(holder->GetDstCount());
            hash.Add(holder->GetPropertyCount());
            for (int i = 0; i < holder->GetPropertyCount(); ++i)
                AddProperty(hash, holder->GetProperty(i), values);
        }
        moxsdk_2005_08_beta1::ZuMoxNodeAttribute* attribute = node->GetNodeAttribute();
        hash.Add(static_cast<const void*>(attribute));
        if (!attribute)
            return;
        // One list for every attribute and check: a list of its own would be
        // made and freed seven times a check.
        ZuArrayTemplate<ZuProperty*>& properties = m_attributeProperties;
        properties.ResetCount();
        attribute->FillPropertyList(properties);
        hash.Add(properties.GetCount());
        for (int i = 0; i < properties.GetCount(); ++i)
            AddProperty(hash, properties[i], values);
    }

    // The connections always: objects made since may be tied to them.
    REUSED_SCENE_UNHOOKED static void AddProperty(Hash& hash, ZuProperty* property, bool values)
    {
        hash.Add(property->GetSrcCount());
        hash.Add(property->GetDstCount());
        if (!values)
            return;
        hash.Add(property->GetName());
        // Numbers as they are, the rest as text.
        double numbers[4] = {};
        if (property->GetDoubleArray(numbers)) {
            for (double number : numbers)
                hash.Add(number);
        } else {
            hash.Add(PropertyValueToText(property).Buffer());
        }
    }

    Manager* m_manager = nullptr;
    Scene* m_scene = nullptr;
    const moxsdk_2005_08_beta1::ZuMoxNode* m_switcher = nullptr;
    std::uint64_t m_madeCounts = 0;
    std::uint64_t m_madeParts = 0;
    std::uint64_t m_madeMakeUp = 0;
    int m_valuesEvery;
    int m_resets = 0;
    int m_rebuilds = 0;
    mutable ZuArrayTemplate<ZuProperty*> m_attributeProperties{256};
};
