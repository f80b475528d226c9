/*
 * Tests two plain records, one for a take and one for a scene, that hold texts and a pointer to a
 * thumbnail. The tests fill a record, copy it, then change or clear the source and check that the
 * copy keeps its own texts while pointing at the same thumbnail. The records do not own the
 * thumbnail, so the test that makes it must also end it. The helper that deletes an array of takes
 * is run on a filled array and on an empty one.
 */
#include "scene/ZuMoxTakeInfo.h"

#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxThumbnail.h"

#include <gtest/gtest.h>

#include <string>

using namespace moxsdk_2005_08_beta1;

namespace {

TEST(ZuMoxTakeInfoTest, StartsSelectedWithEmptyTextsAndSpans)
{
    ZuMoxTakeInfo info;
    EXPECT_TRUE(info.mSelect);
    for (const ZuString* text : {&info.mName, &info.mImportName, &info.mDescription})
        EXPECT_TRUE(text->IsEmpty());
    for (ZuTime time : {info.mLocalTimeSpan.GetStart(), info.mLocalTimeSpan.GetStop(),
                        info.mReferenceTimeSpan.GetStart(), info.mReferenceTimeSpan.GetStop(), info.mImportOffset})
        EXPECT_EQ(time.Get(), 0);
    EXPECT_EQ(info.mImportOffsetType, 1);
    EXPECT_EQ(info.GetTakeThumbnail(), nullptr);
}

TEST(ZuMoxTakeInfoTest, CopiesShareTheThumbnail)
{
    // Declared before the infos, so it outlives them; they hold only its address.
    ZuMoxThumbnail thumbnail;
    ZuMoxTakeInfo info;
    info.mName = "Walk";
    info.mImportName = "Walk Cycle";
    info.mDescription = "loop";
    info.mSelect = false;
    info.mLocalTimeSpan.Set(ZuTime(10), ZuTime(20));
    info.mReferenceTimeSpan.Set(ZuTime(30), ZuTime(40));
    info.mImportOffset = ZuTime(-5);
    info.mImportOffsetType = 0;
    info.SetTakeThumbnail(&thumbnail);
    ZuMoxTakeInfo copied(info);
    ZuMoxTakeInfo assigned;
    assigned = info;
    for (const ZuMoxTakeInfo* copy : {&copied, &assigned}) {
        EXPECT_EQ(std::string(copy->mName), "Walk");
        EXPECT_EQ(std::string(copy->mImportName), "Walk Cycle");
        EXPECT_EQ(std::string(copy->mDescription), "loop");
        EXPECT_FALSE(copy->mSelect);
        EXPECT_EQ(copy->mLocalTimeSpan, ZuTimeSpan(ZuTime(10), ZuTime(20)));
        EXPECT_EQ(copy->mReferenceTimeSpan, ZuTimeSpan(ZuTime(30), ZuTime(40)));
        EXPECT_EQ(copy->mImportOffset.Get(), -5);
        EXPECT_EQ(copy->mImportOffsetType, 0);
        EXPECT_EQ(copy->GetTakeThumbnail(), &thumbnail);
    }
    // Changed after the copy was made: the texts are separate, unlike the thumbnail.
    info.mName = "Run";
    EXPECT_EQ(std::string(copied.mName), "Walk");
}

TEST(ZuMoxTakeInfoTest, DeleteTakeInfoArrayEmptiesTheArray)
{
    ZuArrayTemplate<ZuMoxTakeInfo*> infos;
    for (int i = 0; i < 3; ++i)
        infos.Add(new ZuMoxTakeInfo());
    DeleteTakeInfoArray(infos);
    EXPECT_EQ(infos.GetCount(), 0);
    // Runs on the array just emptied, so no pointer may be left to delete twice.
    DeleteTakeInfoArray(infos);
    EXPECT_EQ(infos.GetCount(), 0);
}

TEST(ZuMoxSceneInfoTest, CopiesAndClearsWithoutTouchingTheThumbnail)
{
    auto* thumbnail = new ZuMoxThumbnail();
    // The 12288 bytes read after Clear follow from this size: 64 * 64 * 3.
    thumbnail->SetSize(64);
    ZuMoxSceneInfo info;
    EXPECT_EQ(info.GetThumbnail(), nullptr);
    // Index i ties a field, its text in values and the copy's field together, so the three arrays
    // must keep the same order.
    ZuString* texts[] = {&info.mTitle, &info.mSubject, &info.mAuthor, &info.mKeywords, &info.mRevision, &info.mComment};
    const char* values[] = {"Title", "Subject", "Author", "Keywords", "Revision", "Comment"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(texts[i]->IsEmpty());
        *texts[i] = values[i];
    }
    info.SetThumbnail(thumbnail);
    ZuMoxSceneInfo copy;
    copy = info;
    const ZuString* copied[] = {&copy.mTitle, &copy.mSubject, &copy.mAuthor, &copy.mKeywords, &copy.mRevision, &copy.mComment};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(std::string(*copied[i]), values[i]);
    EXPECT_EQ(copy.GetThumbnail(), thumbnail);
    info.Clear();
    for (ZuString* text : texts)
        EXPECT_TRUE(text->IsEmpty());
    EXPECT_EQ(info.GetThumbnail(), nullptr);
    // The thumbnail the info forgot is whole, and still the copy's.
    EXPECT_EQ(thumbnail->GetSizeInBytes(), 12288);
    EXPECT_EQ(std::string(copy.mTitle), "Title");
    // The copy still holds this address when it goes out of scope, so its destructor must not
    // touch the thumbnail.
    delete thumbnail;
}

} // namespace
