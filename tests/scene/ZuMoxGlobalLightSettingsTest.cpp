/*
 * Checks the ambient light, fog and shadow settings as a value type: defaults, limits on what the
 * setters store, the list of shadow planes, and copying. Three helpers carry most of the tests.
 * One states the defaults, one moves every value away from them and one states the moved values,
 * so that reset, copy and assignment are each judged on the whole object and not on a single
 * field. Planes are held by the settings themselves, and an index outside the list gives null and
 * an error code.
 */
#include "scene/ZuMoxGlobalLightSettings.h"

#include <gtest/gtest.h>

#include <limits>

using namespace moxsdk_2005_08_beta1;

namespace {

// NaN compares false with everything, so a clamp made of plain comparisons could let it through.
// The table below fixes which limit it ends up at.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The values are compared exactly, which works because they are stored as given and no arithmetic
// touches them.
void ExpectDefaults(const ZuMoxGlobalLightSettings& settings)
{
    EXPECT_EQ(settings.GetAmbientColor(), ZugeRGBVector(0.4, 0.4, 0.4, 0.0));
    EXPECT_FALSE(settings.GetFogEnable());
    EXPECT_EQ(settings.GetFogColor(), ZugeRGBVector(1.0, 1.0, 1.0, 0.0));
    EXPECT_EQ(settings.GetFogMode(), 0);
    EXPECT_EQ(settings.GetFogStart(), 0.3);
    EXPECT_EQ(settings.GetFogEnd(), 1000.0);
    EXPECT_EQ(settings.GetFogDensity(), 0.002);
    EXPECT_FALSE(settings.GetShadowEnable());
    EXPECT_EQ(settings.GetShadowIntensity(), 0.0);
    EXPECT_EQ(settings.GetShadowPlaneCount(), 0);
}

// Every value away from its default, with two planes.
void ChangeAll(ZuMoxGlobalLightSettings& settings)
{
    settings.SetAmbientColor(ZugeRGBVector(0.1, 0.2, 0.3, 0.4));
    settings.SetFogEnable(true);
    settings.SetFogColor(ZugeRGBVector(0.5, 0.6, 0.7, 0.8));
    settings.SetFogMode(2);
    // The start may not pass the end, nor the end fall below the start, so the order of these two
    // calls can matter. With the default end of 1000, a start of 1500 would be cut to 1000 unless
    // the end were raised first.
    settings.SetFogEnd(2000.0);
    settings.SetFogStart(10.0);
    // Density has no lower limit: the negative value is expected back unchanged.
    settings.SetFogDensity(-7.0);
    settings.SetShadowEnable(true);
    settings.SetShadowIntensity(42.0);
    ZuMoxShadowPlane plane;
    plane.mOrigin = ZugeTVector(1, 2, 3);
    EXPECT_TRUE(settings.AddShadowPlane(plane));
    // The same local plane is changed and added again. Plane 0 must stay enabled while plane 1 is
    // disabled, which holds only if the list keeps copies.
    plane.mEnable = false;
    EXPECT_TRUE(settings.AddShadowPlane(plane));
}

void ExpectChanged(ZuMoxGlobalLightSettings& settings)
{
    EXPECT_EQ(settings.GetAmbientColor(), ZugeRGBVector(0.1, 0.2, 0.3, 0.4));
    EXPECT_TRUE(settings.GetFogEnable());
    EXPECT_EQ(settings.GetFogColor(), ZugeRGBVector(0.5, 0.6, 0.7, 0.8));
    EXPECT_EQ(settings.GetFogMode(), 2);
    EXPECT_EQ(settings.GetFogStart(), 10.0);
    EXPECT_EQ(settings.GetFogEnd(), 2000.0);
    EXPECT_EQ(settings.GetFogDensity(), -7.0);
    EXPECT_TRUE(settings.GetShadowEnable());
    EXPECT_EQ(settings.GetShadowIntensity(), 42.0);
    // An ASSERT, because the lines below dereference planes 0 and 1. It leaves only this helper;
    // the calling test goes on.
    ASSERT_EQ(settings.GetShadowPlaneCount(), 2);
    EXPECT_TRUE(settings.GetShadowPlane(0)->mEnable);
    EXPECT_FALSE(settings.GetShadowPlane(1)->mEnable);
    EXPECT_EQ(settings.GetShadowPlane(1)->mOrigin, ZugeTVector(1, 2, 3));
}

TEST(ZuMoxGlobalLightSettingsTest, NewAndResetSettingsHoldTheDefaults)
{
    ZuMoxGlobalLightSettings settings;
    ExpectDefaults(settings);
    ChangeAll(settings);
    ExpectChanged(settings);
    // Reset must also drop the two planes, since the defaults include a plane count of 0.
    settings.Reset();
    ExpectDefaults(settings);

    ZuMoxShadowPlane plane;
    EXPECT_TRUE(plane.mEnable);
    EXPECT_EQ(plane.mOrigin, ZugeTVector(0, 0, 0));
    EXPECT_EQ(plane.mNormal, ZugeTVector(0, 1, 0));
}

TEST(ZuMoxGlobalLightSettingsTest, FogAndShadowValuesAreKeptInTheirRanges)
{
    using Setter = void (ZuMoxGlobalLightSettings::*)(double);
    using Getter = double (ZuMoxGlobalLightSettings::*)() const;
    const Setter start = &ZuMoxGlobalLightSettings::SetFogStart;
    const Setter end = &ZuMoxGlobalLightSettings::SetFogEnd;
    const Setter shadow = &ZuMoxGlobalLightSettings::SetShadowIntensity;
    // Each row is one setter call on new settings, so the limits come from the defaults: start 0.3
    // and end 1000. A start of 2000 becomes 1000 and one of -5 becomes 0; an end of 0.1 becomes
    // the start, 0.3. Shadow intensity stays within 0 and 300. NaN lands on the lower limit in
    // each case: 0 for the start and the shadow, 0.3 for the end.
    const struct
    {
        Setter set;
        Getter get;
        double value;
        double stored;
    } cases[] = {
        {start, &ZuMoxGlobalLightSettings::GetFogStart, 2000.0, 1000.0},
        {start, &ZuMoxGlobalLightSettings::GetFogStart, -5.0, 0.0},
        {start, &ZuMoxGlobalLightSettings::GetFogStart, 500.0, 500.0},
        {start, &ZuMoxGlobalLightSettings::GetFogStart, kNaN, 0.0},
        {end, &ZuMoxGlobalLightSettings::GetFogEnd, 0.1, 0.3},
        {end, &ZuMoxGlobalLightSettings::GetFogEnd, 5.0, 5.0},
        {end, &ZuMoxGlobalLightSettings::GetFogEnd, kNaN, 0.3},
        {shadow, &ZuMoxGlobalLightSettings::GetShadowIntensity, 500.0, 300.0},
        {shadow, &ZuMoxGlobalLightSettings::GetShadowIntensity, -1.0, 0.0},
        {shadow, &ZuMoxGlobalLightSettings::GetShadowIntensity, 120.0, 120.0},
        {shadow, &ZuMoxGlobalLightSettings::GetShadowIntensity, kNaN, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // New for each row, as a start or end stored by an earlier row would shift the limits of
        // the next.
        ZuMoxGlobalLightSettings settings;
        (settings.*c.set)(c.value);
        EXPECT_EQ((settings.*c.get)(), c.stored);
    }
    // Colours are clamped.
    ZuMoxGlobalLightSettings settings;
    // Only two components are set. 3.0 comes down to 1.0 and -1.0 comes up to 0.0, while the two
    // left alone read 1.0.
    ZugeRGBVector wide;
    wide[0] = 3.0;
    wide[1] = -1.0;
    settings.SetAmbientColor(wide);
    EXPECT_EQ(settings.GetAmbientColor(), ZugeRGBVector(1.0, 0.0, 1.0, 1.0));
}

TEST(ZuMoxGlobalLightSettingsTest, PlanesOutsideTheListAreReported)
{
    ZuMoxGlobalLightSettings settings;
    // The code before anything has failed.
    EXPECT_EQ(settings.GetErrorCode(), -1);
    for (int index : {0, -1, 1}) {
        EXPECT_EQ(settings.GetShadowPlane(index), nullptr) << index;
        EXPECT_EQ(settings.GetErrorCode(), ZuMoxGlobalLightSettings::eIndexOutOfRange);
        EXPECT_STREQ(settings.GetErrorText(), "Index out of range.");
        // Index 0 is tried on an empty list. One plane is then added, so that -1 and 1 are the
        // positions just outside a list of one.
        if (index == 0)
            settings.AddShadowPlane(ZuMoxShadowPlane());
    }
    EXPECT_NE(settings.GetShadowPlane(0), nullptr);
    settings.RemoveAllShadowPlanes();
    EXPECT_EQ(settings.GetShadowPlaneCount(), 0);
}

TEST(ZuMoxGlobalLightSettingsTest, CopiesAreDeepAndSelfAssignmentKeepsEverything)
{
    ZuMoxGlobalLightSettings from;
    ChangeAll(from);
    ZuMoxGlobalLightSettings copy(from);
    ExpectChanged(copy);
    ZuMoxGlobalLightSettings assigned;
    // The target starts with more planes than the source. Assignment has to replace them:
    // appending would give 5 planes instead of 2.
    assigned.AddShadowPlane(ZuMoxShadowPlane());
    assigned.AddShadowPlane(ZuMoxShadowPlane());
    assigned.AddShadowPlane(ZuMoxShadowPlane());
    assigned = from;
    ExpectChanged(assigned);
    // No body is shared: changing the copy leaves the source.
    copy.GetShadowPlane(0)->mEnable = false;
    copy.RemoveAllShadowPlanes();
    copy.SetFogMode(9);
    ExpectChanged(from);
    ZuMoxGlobalLightSettings& self = from;
    // Assigning through a reference to itself. Had the assignment emptied its own list before
    // reading the source, both planes would be lost.
    from = self;
    ExpectChanged(from);
}

} // namespace
