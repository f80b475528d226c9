#pragma once
// A MOX reader whose object readers are a hook of the test, with the
// section readers and helpers of its own in reach: the sections that come
// after the objects run as they are.
#include <functional>
#include <string>
#include <vector>

#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

namespace moxtest {

class HookReader : public moxsdk_2005_08_beta1::ZuMoxReaderMox
{
public:
    using ZuMoxSceneContainer = moxsdk_2005_08_beta1::ZuMoxSceneContainer;

    explicit HookReader(moxsdk_2005_08_beta1::ZuMoxSdkManager* manager) : ZuMoxReaderMox(manager, nullptr) {}

    moxsdk_2005_08_beta1::IMoxObject* File() const { return m_file; }
    moxsdk_2005_08_beta1::ZuMoxSdkManager* Manager() const { return m_manager; }
    using ZuMoxReaderMox::FixCameraSwitcherIndexes;
    using ZuMoxReaderMox::MergeMaterials;
    using ZuMoxReaderMox::MergeTextures;
    using ZuMoxReaderMox::ReadGoboManager;
    using ZuMoxReaderMox::ReadMaterial;
    using ZuMoxReaderMox::ReadMediaContent;
    using ZuMoxReaderMox::ReadTexture;
    using ZuMoxReaderMox::ReadVideo;
    using ZuMoxReaderMox::RegisterModel;
    using ZuMoxReaderMox::ResolveMediaFileName;
    using ZuMoxReaderMox::ToTiffFileName;

    // The object loop of either layout.
    std::function<void(HookReader&, ZuMoxSceneContainer*)> objects;
    // After the camera switchers, before the merges.
    std::function<void(HookReader&)> beforeMerges;
    // Progress texts that are not empty.
    std::vector<std::string> notes;

protected:
    void Notify(int, const char* text, const char*, float) override
    {
        if (text && *text)
            notes.push_back(text);
    }
    bool ReadObjects(ZuMoxSceneContainer* scene, ZuArrayTemplate<DefinitionEntry*>&) override
    {
        if (objects)
            objects(*this, scene);
        return true;
    }
    bool ReadModels(ZuMoxSceneContainer* scene) override
    {
        if (objects)
            objects(*this, scene);
        return true;
    }
    bool ResolveCameraBackgrounds(ZuMoxSceneContainer*) override
    {
        if (beforeMerges)
            beforeMerges(*this);
        return true;
    }
};

}  // namespace moxtest
