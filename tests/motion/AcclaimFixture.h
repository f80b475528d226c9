#pragma once
// ASF and AMC files read and written as the plug-in and the exporter do,
// and animated node trees to write.
#include "AcclaimRead.h"
#include "BvhFixture.h"
#include "curves/ZuFCurve.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMoxReaderAcclaimAmc.h"
#include "motion/ZuMoxReaderAcclaimAsf.h"
#include "motion/ZuMoxWriterAcclaimAmc.h"
#include "motion/ZuMoxWriterAcclaimAsf.h"
#include "scene/ZuMoxTakeNode.h"

#include <functional>
#include <memory>
#include <string>

namespace acclaimtest {

using namespace moxsdk_2005_08_beta1;

// One write of a writer class into the path; the error code in code.
template <class Writer>
bool WriteWith(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, ZuStreamOptions* options,
               const std::string& path, int* code = nullptr, std::string* text = nullptr)
{
    Writer writer(manager);
    bool written = writer.FileCreate(path.c_str()) && writer.Write(scene, options);
    if (code)
        *code = writer.GetLastErrorCode();
    if (text)
        *text = writer.GetLastErrorText() ? writer.GetLastErrorText() : "";
    return written;
}

// The messages a write sent, title and text.
struct Messages
{
    static std::string& Last()
    {
        static std::string text;
        return text;
    }
    static int Record(const char* title, const char* text, const char*, const char*, int, int)
    {
        Last() = std::string(title ? title : "") + "|" + (text ? text : "");
        return 0;
    }
};

// Options at 30 frames a second from 0, messages recorded.
inline ZuStreamOptionsMotion* PrepareWriteOptions(ZuStreamOptionsMotion* options, int frames)
{
    options->SetFrameRate(0, 30.0);
    options->SetStart(ZuTime(0));
    options->SetFrameCount(frames);
    options->mMessage = &Messages::Record;
    Messages::Last().clear();
    return options;
}

// Write options of the ASF and AMC writers.
inline ZuStreamOptionsMotion* NewWriteOptions(int frames, bool translation)
{
    ZuStreamOptionsMotion* options = PrepareWriteOptions(ZuNewAcclaimWriteOptions(), frames);
    options->SetOption(0, translation ? 1 : 0);
    return options;
}

// A writer's own options, destroyed with the holder.
using OwnedOptions = std::unique_ptr<ZuStreamOptionsMotion, void (*)(ZuStreamOptionsMotion*)>;

template <class Writer>
OwnedOptions NewWriteOptionsOf(ZuMoxSdkManager* manager, int frames)
{
    Writer writer(manager);
    auto* options = static_cast<ZuStreamOptionsMotion*>(writer.GetWriteOptions());
    return OwnedOptions(PrepareWriteOptions(options, frames), [](ZuStreamOptionsMotion* o) { o->Destroy(); });
}

inline ZuMoxNode* AddJoint(ZuMoxSdkManager* manager, ZuMoxNode* parent, const char* name, ZugeTVector t,
                           ZugeTVector r)
{
    ZuMoxNode* node = manager->CreateNode(name);
    node->SetLocalTranslation(t);
    node->SetLocalRotation(r);
    if (parent) {
        EXPECT_TRUE(parent->AddChild(node));
    }
    return node;
}

// Keys at every frame of the take, made current: motion (frame, t, r) fills
// the translation and the rotation.
using Motion = std::function<void(int frame, double* t, double* r)>;

inline void Animate(ZuMoxNode* node, const char* takeName, int frames, ZuTime period, const Motion& motion)
{
    ZuMoxTakeNode* take = node->CreateTakeNode(takeName);
    ASSERT_TRUE(take);
    ASSERT_TRUE(node->SetCurrentTakeNode(takeName));
    ZuFCurve* curves[6] = {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                           take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ()};
    for (ZuFCurve* curve : curves)
        curve->KeyModifyBegin();
    for (int i = 0; i < frames; ++i) {
        double values[6] = {};
        motion(i, values, values + 3);
        for (int c = 0; c < 6; ++c)
            curves[c]->KeyAppend(ZuTime(period.Get() * i), float(values[c]));
    }
    for (ZuFCurve* curve : curves)
        curve->KeyModifyEnd();
}

}  // namespace acclaimtest
