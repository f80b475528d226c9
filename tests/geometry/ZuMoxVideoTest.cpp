/*
 * Drives a video clip through its own accessors and through its property holder, and checks that
 * both show the same state. The clips come from the fixture's manager, which also counts, finds
 * and destroys them. Playback settings and the path live in properties, while take nodes, the
 * mipmap flag and the original name are reset separately. The later tests connect the clip's
 * property holder to nodes and follow the effect into a scene content or a light. Two tests touch
 * state that outlives a clip, the class error object and the record of later kinds, and put it
 * back at their end.
 */
#include "geometry/ZuMoxVideo.h"

#include "AppearanceFixture.h"
#include "base/ZuError.h"
#include "scene/ZuMoxSceneKinds.h"
#include "scene/ZuMoxSdkManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace appearancetest;

namespace {

using Rows = std::vector<std::string>;

class VideoTest : public AppearanceTest
{
protected:
    ZuMoxVideo* Video(const char* name = "Clip") { return m_manager->CreateVideo(name); }
};

TEST_F(VideoTest, HolderDeclaresThePlaybackSettingsInOrder)
{
    ZuMoxVideo* video = Video();
    ASSERT_NE(video, nullptr);
    ZuMoxPropertyHandler* holder = video->GetPropertyHandler();
    EXPECT_TRUE(holder->IsA(ZuMoxVideoProperties::ClassId()));
    EXPECT_STREQ(holder->GetClassName(), "ZuMoxVideoProperties");
    EXPECT_EQ(GetClassIdRecord(ZuMoxVideoProperties::ClassId())->m_parent, ZuMoxPropertyHandler::ClassRecord());
    // The whole list is compared in order, so a property that is added, renamed, moved or given
    // another default fails here. Each row holds the name, a type number and the default as text;
    // enum properties show the text of their value, as in "Disk" for 0.
    EXPECT_EQ(PropertyRows(holder), (Rows{
                                        "FrameRate 4  0.000000",
                                        "LastFrame 1  0",
                                        "Width 1  0",
                                        "Height 1  0",
                                        "Path 5  ",
                                        "StartFrame 1  0",
                                        "StopFrame 1  0",
                                        "PlaySpeed 4  1.000000",
                                        "Offset 7  0",
                                        "InterlaceMode 6  Disk",
                                        "FreeRunning 2  False",
                                        "Loop 2  False",
                                        "AccessMode 6  None",
                                    }));
    // The take holds no channel: nothing is animatable.
    EXPECT_EQ(TakeRows(video->GetDefaultTakeNode()), Rows{});

    ZuProperty* interlace = holder->FindProperty("InterlaceMode");
    ZuProperty* access = holder->FindProperty("AccessMode");
    // The position of a text is the value stored in the property, so the order matters as much as
    // the wording: "Disk Async" is 2.
    const std::vector<std::string> interlaceTexts = {"Disk", "Memory", "Disk Async"};
    const std::vector<std::string> accessTexts = {"None",
                                                  "Fields",
                                                  "Half Frame Even",
                                                  "Half Frame Odd",
                                                  "Full Frame Even",
                                                  "Full Frame Odd",
                                                  "Full Frame Even/Odd",
                                                  "Full Frame Odd/Even"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(interlace->GetEnumText(i), interlaceTexts[size_t(i)]);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(access->GetEnumText(i), accessTexts[size_t(i)]);
    // The values lie just below the range, just past the last text, and further out. They must
    // give null and not a neighbouring text.
    for (int gap : {-1, 3, 5})
        EXPECT_EQ(interlace->GetEnumText(gap), nullptr) << gap;
    for (int gap : {-1, 8, 9})
        EXPECT_EQ(access->GetEnumText(gap), nullptr) << gap;
}

TEST_F(VideoTest, ANewClipAndItsFileNames)
{
    ZuMoxVideo* video = Video();
    EXPECT_STREQ(video->GetName(), "Video::Clip");
    EXPECT_EQ(video->GetObjectType(), 5);
    EXPECT_STREQ(video->GetTypeName(), "Clip");
    ASSERT_EQ(video->GetTypeNames().GetCount(), 1);
    EXPECT_STREQ(video->GetTypeNames().GetStringAt(0), "Clip");
    EXPECT_EQ(video->GetTakeNodeCount(), 1);
    EXPECT_STREQ(video->GetTakeNodeName(0), "Default");
    // Before a path is set this getter gives null, while the relative and original names start as
    // empty strings. Callers have to test for null here only.
    EXPECT_EQ(video->GetFileName(), nullptr);
    EXPECT_STREQ(video->GetRelativeFileName(), "");
    EXPECT_STREQ(video->GetOriginalFileName(), "");
    EXPECT_DOUBLE_EQ(video->GetPlaySpeed(), 1.0);
    EXPECT_TRUE(video->GetOriginalFormat());
    EXPECT_FALSE(video->GetUseMipMap());

    // An empty or null name is refused and leaves the path unset, so the getter still gives null
    // afterwards.
    EXPECT_FALSE(video->SetFileName(""));
    EXPECT_FALSE(video->SetFileName(nullptr));
    EXPECT_EQ(video->GetFileName(), nullptr);
    EXPECT_TRUE(video->SetFileName("/maps/wood.tif"));
    EXPECT_STREQ(video->GetFileName(), "/maps/wood.tif");
    // The same path again changes nothing: no change reaches the property.
    int changes = 0;
    // The listener answers every interface query with itself and does nothing on Destroy, because
    // it is a local variable that must not be deleted through the callback interface.
    struct Counter : ICallback
    {
        void* QueryInterface(int, int) override { return this; }
        void Destroy(int) override {}
        int* count;
        ZuPlug* watched;
        // The comparison adds 1 for a value change of the watched property and 0 for everything
        // else, so other edits that pass through the holder do not disturb the count.
        void OnEdit(const ZuNotifyChain*, int code, ZuPlug* plug, const void*, const void*, const void*)
        {
            *count += code == ZuEditValueChanged && plug == watched;
        }
    } counter;
    counter.count = &changes;
    // A property's edits reach the listeners of its holder.
    ZuPlug* holder = video->GetPropertyHandler();
    counter.watched = video->GetPropertyHandler()->FindProperty("Path");
    // The callback is registered on the holder but filters for the "Path" property, so count and
    // watched have to be filled in before the first edit arrives.
    ASSERT_TRUE(holder->AddCallback(&counter, &Counter::OnEdit, nullptr, nullptr));
    EXPECT_TRUE(video->SetFileName("/maps/wood.tif"));
    EXPECT_EQ(changes, 0);
    // A different path counts once: wood.tif to wood.tif left the counter at 0, wood.tif to
    // oak.tif brings it to 1.
    EXPECT_TRUE(video->SetFileName("/maps/oak.tif"));
    EXPECT_EQ(changes, 1);
    // The counter is a local and the clip is not, so it is taken off the holder before its scope
    // ends.
    holder->RemoveCallback(&counter);
    // Refusal also holds once a path is set: an empty name does not clear it, and oak.tif stays.
    EXPECT_FALSE(video->SetFileName(""));
    EXPECT_STREQ(video->GetFileName(), "/maps/oak.tif");
    // The property reads and writes the same text.
    EXPECT_STREQ(PropertyValueToText(video->GetPropertyHandler()->FindProperty("Path")), "/maps/oak.tif");
    char other[] = "/maps/pine.tif";
    char* text = other;
    video->GetProperties()->m_path.Set(text);
    // Changing the caller's buffer after Set shows that the property keeps its own copy. If it
    // held the pointer, the name would now read "/Xaps/pine.tif".
    other[1] = 'X';
    EXPECT_STREQ(video->GetFileName(), "/maps/pine.tif");

    EXPECT_FALSE(video->SetRelativeFileName(""));
    EXPECT_TRUE(video->SetRelativeFileName("maps/pine.tif"));
    // Setting the same relative name again still counts as success, just like an unchanged file
    // name.
    EXPECT_TRUE(video->SetRelativeFileName("maps/pine.tif"));
    EXPECT_STREQ(video->GetRelativeFileName(), "maps/pine.tif");
}

TEST_F(VideoTest, PlaybackSettingsGoThroughTheProperties)
{
    ZuMoxVideo* video = Video();
    video->SetStartFrame(3);
    video->SetStopFrame(40);
    video->SetPlaySpeed(0.5);
    video->SetOffset(ZuTime(1000));
    video->SetFreeRunning(true);
    video->SetLoop(true);
    // 2 and 7 are the last values that have a text, so the checks below reach the end of both
    // lists.
    video->SetInterlaceMode(2);
    video->SetAccessMode(7);
    // These four values are written straight to the property objects and read back through the
    // clip, which shows that its getters read the properties and keep no second copy.
    ZuMoxVideoProperties* p = video->GetProperties();
    p->m_frameRate.Set(25.0);
    p->m_lastFrame.Set(99);
    p->m_width.Set(640);
    p->m_height.Set(480);
    EXPECT_EQ(video->GetStartFrame(), 3);
    EXPECT_EQ(video->GetStopFrame(), 40);
    EXPECT_DOUBLE_EQ(video->GetPlaySpeed(), 0.5);
    EXPECT_EQ(video->GetOffset().Get(), 1000);
    EXPECT_TRUE(video->GetFreeRunning());
    EXPECT_TRUE(video->GetLoop());
    EXPECT_EQ(video->GetInterlaceMode(), 2);
    EXPECT_EQ(video->GetAccessMode(), 7);
    EXPECT_DOUBLE_EQ(video->GetFrameRate(), 25.0);
    EXPECT_EQ(video->GetLastFrame(), 99);
    EXPECT_EQ(video->GetWidth(), 640);
    EXPECT_EQ(video->GetHeight(), 480);
    EXPECT_STREQ(PropertyValueToText(&p->m_interlaceMode), "Disk Async");
    EXPECT_STREQ(PropertyValueToText(&p->m_accessMode), "Full Frame Odd/Even");
    // Values outside the texts are kept and have no text.
    video->SetAccessMode(9);
    // The eight access texts cover 0 to 7. The setter does not clamp 9, and asking for its text
    // gives an empty string where GetEnumText gives null.
    EXPECT_EQ(video->GetAccessMode(), 9);
    EXPECT_STREQ(PropertyValueToText(&p->m_accessMode), "");
}

TEST_F(VideoTest, ResetKeepsThePropertiesAndRestoresTheMediaBookkeeping)
{
    ZuMoxVideo* video = Video();
    // Both groups of state are moved off their defaults first, so that after Reset a kept value
    // can be told from a restored one.
    video->SetFileName("/maps/wood.tif");
    video->SetPlaySpeed(2.0);
    video->SetUseMipMap(true);
    video->SetOriginalFormat(false);
    video->SetOriginalFileName("C:\\maps\\wood.tif");
    // The new take node gets index 1, after "Default" at 0. Making it current shows that Reset
    // also moves the selection back when it drops the node.
    video->CreateTakeNode("Run");
    video->SetCurrentTakeNode(1);
    video->Reset();
    EXPECT_EQ(video->GetTakeNodeCount(), 1);
    EXPECT_STREQ(video->GetCurrentTakeNodeName(), "Default");
    EXPECT_FALSE(video->GetUseMipMap());
    EXPECT_TRUE(video->GetOriginalFormat());
    EXPECT_STREQ(video->GetOriginalFileName(), "");
    // The path and the play speed are property values, and Reset leaves those alone.
    EXPECT_STREQ(video->GetFileName(), "/maps/wood.tif");
    EXPECT_DOUBLE_EQ(video->GetPlaySpeed(), 2.0);
}

TEST_F(VideoTest, ClipsShareOneErrorObject)
{
    ZuMoxVideo* a = Video("A");
    ZuMoxVideo* b = Video("B");
    EXPECT_EQ(&a->GetError(), &b->GetError());
    EXPECT_EQ(&a->GetError(), &ZuMoxVideo::GetClassError());
    EXPECT_EQ(ZuMoxVideo::GetClassError().GetTableText(0), std::string("Error"));
    // The failure happens on one clip and is read through the other, which only works because the
    // error object belongs to the class. Code 0 is a real error here, whose table text is the
    // general "Error", while the error text names the cause.
    EXPECT_FALSE(a->SetCurrentTakeNode("Run"));
    EXPECT_EQ(b->GetErrorCode(), 0);
    EXPECT_STREQ(b->GetErrorText(), "Unknown take node name");
    // The object outlives both clips, so the error is cleared to keep it from showing up in a
    // later test.
    ZuMoxVideo::GetClassError().Clear();
}

TEST_F(VideoTest, ManagerMakesFindsAndDestroysClips)
{
    ZuMoxVideo* clip = Video("Clip");
    // The lookup takes the bare name as well as the name with its "Video::" prefix. With one clip
    // of that name, 0 finds it and 1 finds nothing.
    EXPECT_EQ(m_manager->FindVideo("Clip", 0), clip);
    EXPECT_EQ(m_manager->FindVideo("Video::Clip", 0), clip);
    EXPECT_EQ(m_manager->FindVideo("Clip", 1), nullptr);
    EXPECT_EQ(m_manager->GetVideoCount(), 1);
    EXPECT_TRUE(m_manager->DestroyVideo(clip));
    EXPECT_EQ(m_manager->GetVideoCount(), 0);
    // The pointer is stale by now, and the manager answers false for a clip it no longer holds.
    EXPECT_FALSE(m_manager->DestroyVideo(clip));
}

TEST_F(VideoTest, ConnectedToANodeTheClipEntersItsContentOnce)
{
    ZuMoxSceneContent content(m_manager);
    ZuMoxNode* a = NodeIn(content, "A");
    ZuMoxNode* b = NodeIn(content, "B");
    ZuMoxNode* loose = Node("Loose");
    ZuMoxVideo* clip = Video();
    // Two of the nodes are inside the content and one is outside. The first connection from inside
    // enters the clip, the second must not enter it again, and the loose node adds nothing.
    for (ZuMoxNode* node : {a, b, loose})
        EXPECT_TRUE(node->GetProperties()->ConnectSrc(clip->GetPropertyHandler()));
    ASSERT_EQ(content.GetVideoCount(), 1);
    EXPECT_EQ(content.GetVideo(0), clip);
    // Another clip of the name stays out.
    ZuMoxVideo* twin = Video();
    // The connection itself succeeds although the content does not take the twin, so a true result
    // does not tell whether the clip was entered.
    EXPECT_TRUE(a->GetProperties()->ConnectSrc(twin->GetPropertyHandler()));
    ASSERT_EQ(content.GetVideoCount(), 1);
    EXPECT_EQ(content.GetVideo(0), clip);
    content.ClearContent();
}

// A light as its folder makes it known: the clip reaches it through the
// record of later kinds.
class StandInLight : public ZuMoxNodeAttribute
{
public:
    explicit StandInLight(int type = eLight) : ZuMoxNodeAttribute(nullptr), m_type(type) {}
    int GetAttributeType() const override { return m_type; }
    static void SetFileName(ZuMoxNodeAttribute* light, const char* name)
    {
        // The cast holds because the tests attach only StandInLight objects. A null name is stored
        // as "(null)", since a std::string cannot be built from null, and so a call with null
        // differs from no call, which leaves "unset".
        static_cast<StandInLight*>(light)->m_fileName = name ? name : "(null)";
    }
    int m_type;
    std::string m_fileName = "unset";
};

TEST_F(VideoTest, ConnectedToALightsNodeTheClipHandsItsPath)
{
    ZuMoxSceneLaterKinds& kinds = GetSceneLaterKinds();
    // The record is shared by the whole program, so the old entry is kept to be put back at the
    // end.
    auto saved = kinds.mSetLightFileName;
    kinds.mSetLightFileName = &StandInLight::SetFileName;
    StandInLight light;
    // Same class but another attribute type, so only the type can make the clip pass it by.
    StandInLight notLit(ZuMoxNodeAttribute::eNull);
    ZuMoxNode* lamp = Node("Lamp");
    lamp->SetNodeAttribute(&light);
    ZuMoxNode* plain = Node("Plain");
    plain->SetNodeAttribute(&notLit);
    ZuMoxVideo* clip = Video();
    clip->SetFileName("/maps/gobo.tif");
    EXPECT_TRUE(lamp->GetProperties()->ConnectSrc(clip->GetPropertyHandler()));
    EXPECT_EQ(light.m_fileName, "/maps/gobo.tif");
    // Only a light takes it.
    EXPECT_TRUE(plain->GetProperties()->ConnectSrc(clip->GetPropertyHandler()));
    EXPECT_EQ(notLit.m_fileName, "unset");
    // A clip without a path gives the light none.
    ZuMoxVideo* empty = Video("Empty");
    EXPECT_TRUE(lamp->GetProperties()->ConnectSrc(empty->GetPropertyHandler()));
    EXPECT_EQ(light.m_fileName, "(null)");
    // Until the light's folder makes itself known, nothing is handed on.
    kinds.mSetLightFileName = nullptr;
    // Back to the starting mark, so that a call made in spite of the empty entry would show.
    light.m_fileName = "unset";
    ZuMoxVideo* later = Video("Later");
    later->SetFileName("/maps/other.tif");
    EXPECT_TRUE(lamp->GetProperties()->ConnectSrc(later->GetPropertyHandler()));
    EXPECT_EQ(light.m_fileName, "unset");
    // The attributes are locals while the nodes belong to the fixture, so they are detached before
    // they go out of scope. The checks in this test are EXPECTs, which do not return early, so
    // these lines are reached even after a failed check.
    lamp->SetNodeAttribute(nullptr);
    plain->SetNodeAttribute(nullptr);
    kinds.mSetLightFileName = saved;
}

} // namespace
