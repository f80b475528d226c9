/*
 * Drives the progress object through its interfaces and checks what a caller can observe: which
 * ids QueryInterface answers, how texts and cancel state change, and when the shared default is
 * replaced. Objects come from a factory call and end with Destroy.
 */
#include "objects/ZuProgress.h"

#include <gtest/gtest.h>

TEST(ZuProgressTest, InterfacesOfTheObject)
{
    IProgress* progress = ZuProgress::Create();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->QueryInterface(ZuInterfaceProgress), progress);
    auto* self = static_cast<IRegister*>(progress->QueryInterface(ZuInterfaceSelf));
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->QueryInterface(ZuInterfaceRegister), self);
    EXPECT_EQ(self->QueryInterface(ZuInterfaceProgress), progress);
    // Compared as plain addresses: an object with two interface bases holds them at different
    // offsets, so QueryInterface has to return the pointer adjusted for the id.
    EXPECT_NE(static_cast<void*>(self), static_cast<void*>(progress)) << "two interface parts";
    EXPECT_EQ(progress->QueryInterface(5), nullptr);
    EXPECT_EQ(progress->QueryInterface(ZuInterfaceSelfAlt), nullptr);
    EXPECT_TRUE(self->Register(1, nullptr, nullptr, 0));
    EXPECT_TRUE(self->Unregister(1, nullptr, nullptr));
    EXPECT_TRUE(progress->Reserved2("Initialization... (a.so)", "Please wait!", 0));
    progress->Destroy();
}

TEST(ZuProgressTest, TextsAndFlags)
{
    IProgress* progress = ZuProgress::Create();
    ASSERT_NE(progress, nullptr);
    progress->SetTitle("Reading");
    EXPECT_STREQ(progress->GetTitle(), "Reading");
    EXPECT_STREQ(progress->GetStatus(), "");
    progress->SetTitle2("Writing");
    EXPECT_STREQ(progress->GetTitle(), "Writing");
    progress->ClearTexts();
    EXPECT_STREQ(progress->GetTitle(), "");
    EXPECT_STREQ(progress->GetDetail(), "");

    // The reporting pattern of readers and writers changes nothing.
    progress->Begin();
    progress->SetItemCount(3);
    progress->StepItem(0, 0);
    progress->Done();
    progress->End();
    EXPECT_EQ(progress->GetPercent(), 0);

    // The request is recorded even though the call returns false; the result tells whether SetDone
    // came first.
    EXPECT_FALSE(progress->RequestCancel()) << "not done yet";
    EXPECT_TRUE(progress->IsCanceled());
    progress->SetDone();
    EXPECT_TRUE(progress->RequestCancel());
    // Reset clears both flags. IsCanceled is read before the next RequestCancel, which would set
    // the cancel flag again.
    EXPECT_EQ(progress->Reset(), 0);
    EXPECT_FALSE(progress->IsCanceled());
    EXPECT_FALSE(progress->RequestCancel()) << "done was reset";
    progress->Destroy();
}

TEST(ZuProgressTest, DefaultIsMadeOnceUntilDestroyed)
{
    IProgress* first = ZuProgress::GetDefault();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ZuProgress::GetDefault(), first);
    first->SetTitle("kept");
    first->Destroy();
    // The two addresses are not compared, since the new default may reuse the freed memory; the
    // empty title tells them apart.
    IProgress* second = ZuProgress::GetDefault();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetTitle(), "") << "a new default";
}
