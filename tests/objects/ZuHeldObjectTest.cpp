/*
 * Checks that a ZuHeldObject record destroys what it holds only when it owns it, by counting
 * Destroy calls on stack objects.
 */
#include "objects/ZuHeldObject.h"

#include <gtest/gtest.h>

namespace {

struct Counted : IZuObject
{
    void* QueryInterface(int, int) override { return nullptr; }
    void Destroy(int) override { ++destroyed; }
    int destroyed = 0;
};

} // namespace

TEST(ZuHeldObjectTest, ReleaseDestroysOnlyOwnedObjects)
{
    Counted kept, owned, replaced;
    ZuHeldObject record;
    EXPECT_EQ(record.Get(), nullptr);
    record.Release();

    record.Set(&kept, false);
    record.Release();
    EXPECT_EQ(record.Get(), &kept) << "not owned: the record keeps it";
    EXPECT_EQ(kept.destroyed, 0);

    record.Set(&replaced, true);
    record.Set(&owned, true);
    EXPECT_EQ(replaced.destroyed, 0) << "Set releases nothing";
    record.Release();
    EXPECT_EQ(owned.destroyed, 1);
    EXPECT_EQ(record.Get(), nullptr);
    EXPECT_FALSE(record.IsOwned());
    // The earlier Release cleared both pointer and ownership, so this one finds nothing to destroy
    // and the count stays 1.
    record.Release();
    EXPECT_EQ(owned.destroyed, 1);
}
