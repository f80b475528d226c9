/*
 * Checks the global time settings: time mode, protocol, snapping and the list of time markers with
 * its current index. Mode and protocol have a stored value that defers to the process-wide one in
 * ZuTime, so tests that depend on it set the global before reading the settings. The fixture saves
 * both globals and puts them back, which keeps the tests independent of each other. Markers go in
 * as copies, and the current index is either -1 or a position within the list.
 */
#include "scene/ZuMoxGlobalTimeSettings.h"

#include <gtest/gtest.h>

#include <string>

using namespace moxsdk_2005_08_beta1;

namespace {

// Keeps the process-wide time mode and protocol as they were.
class ZuMoxGlobalTimeSettingsTest : public ::testing::Test
{
protected:
    // googletest builds a new fixture object for each test, so the globals are read before the
    // test body and restored by the destructor even when an ASSERT ends the body early.
    ZuMoxGlobalTimeSettingsTest() : m_mode(ZuTime::GetGlobalTimeMode()), m_protocol(ZuTime::GetGlobalTimeProtocol())
    {
    }
    ~ZuMoxGlobalTimeSettingsTest() override
    {
        ZuTime::SetGlobalTimeMode(m_mode);
        ZuTime::SetGlobalTimeProtocol(m_protocol);
    }

    static ZuMoxTimeMarker Marker(const char* name, double seconds, bool loop)
    {
        ZuMoxTimeMarker marker;
        marker.mName = name;
        marker.mTime.SetFromSeconds(seconds);
        marker.mLoop = loop;
        return marker;
    }

    // Joins the names in list order, each followed by a semicolon, so that one string comparison
    // covers count, order and content: markers a and b give "a;b;".
    static std::string Names(ZuMoxGlobalTimeSettings& settings)
    {
        std::string names;
        for (int i = 0; i < settings.GetTimeMarkerCount(); ++i)
            names += std::string(settings.GetTimeMarker(i)->mName.Buffer()) + ";";
        return names;
    }

private:
    int m_mode;
    int m_protocol;
};

TEST_F(ZuMoxGlobalTimeSettingsTest, ModesAndProtocolsStandInForTheProcessWideOnes)
{
    // A stored 0 defers to the global mode, and if that is 0 as well the answer is 6. So 0 with
    // global 3 reads 3, and 0 with global 0 reads 6. Other values win over the global, even the
    // negative -2.
    const struct
    {
        int stored;
        int global;
        int read;
    } modes[] = {{10, 3, 10}, {0, 3, 3}, {0, 0, 6}, {6, 0, 6}, {-2, 0, -2}};
    for (const auto& m : modes) {
        ZuTime::SetGlobalTimeMode(m.global);
        ZuMoxGlobalTimeSettings settings;
        settings.SetTimeMode(m.stored);
        EXPECT_EQ(settings.GetTimeMode(), m.read) << m.stored << " " << m.global;
    }
    // Here 2 is the value that defers, since 0 is a real protocol. Stored 2 with global 0 reads 0,
    // and stored 2 with global 2 falls back to 1. A stored 5 comes back unchanged.
    const struct
    {
        int stored;
        int global;
        int read;
    } protocols[] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 0}, {2, 1, 1}, {2, 2, 1}, {5, 2, 5}};
    for (const auto& p : protocols) {
        ZuTime::SetGlobalTimeProtocol(p.global);
        ZuMoxGlobalTimeSettings settings;
        settings.SetTimeProtocol(p.stored);
        EXPECT_EQ(settings.GetTimeProtocol(), p.read) << p.stored << " " << p.global;
    }
}

TEST_F(ZuMoxGlobalTimeSettingsTest, NewAndResetSettingsHoldTheDefaults)
{
    // The globals are set to differ from the defaults expected below. Reading 6 and 1 therefore
    // proves that new settings hold values of their own and do not defer to 3 and 0.
    ZuTime::SetGlobalTimeMode(3);
    ZuTime::SetGlobalTimeProtocol(0);
    ZuMoxGlobalTimeSettings settings;
    // Round 0 looks at new settings. It ends by changing everything and resetting, so round 1
    // makes the same checks on reset ones.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(settings.GetTimeMode(), 6);
        EXPECT_EQ(settings.GetTimeProtocol(), 1);
        EXPECT_EQ(settings.GetSnapOnFrames(), 0);
        EXPECT_FALSE(settings.GetSnapOnFramesFlag());
        EXPECT_EQ(settings.GetTimeMarkerCount(), 0);
        EXPECT_EQ(settings.GetCurrentTimeMarker(), -1);
        settings.SetTimeMode(11);
        settings.SetTimeProtocol(0);
        settings.SetSnapOnFrames(3);
        settings.AddTimeMarker(Marker("a", 1.0, true));
        EXPECT_TRUE(settings.SetCurrentTimeMarker(0));
        settings.Reset();
    }
    // The flag and the number are one value seen in two ways: setting the flag stores 1, and a
    // number such as 7 reads as true.
    settings.SetSnapOnFramesFlag(true);
    EXPECT_EQ(settings.GetSnapOnFrames(), 1);
    settings.SetSnapOnFrames(7);
    EXPECT_TRUE(settings.GetSnapOnFramesFlag());
}

TEST_F(ZuMoxGlobalTimeSettingsTest, MarkersAreCopiesFoundOnlyWithinTheList)
{
    ZuMoxGlobalTimeSettings settings;
    // With no markers even index 0 is refused, and the current index stays at -1.
    EXPECT_FALSE(settings.SetCurrentTimeMarker(0));
    EXPECT_EQ(settings.GetErrorCode(), ZuMoxGlobalTimeSettings::eIndexOutOfRange);
    EXPECT_STREQ(settings.GetErrorText(), "Index out of range.");
    EXPECT_EQ(settings.GetCurrentTimeMarker(), -1);
    EXPECT_EQ(settings.GetTimeMarker(0), nullptr);

    ZuMoxTimeMarker marker = Marker("start", 2.0, true);
    EXPECT_TRUE(settings.AddTimeMarker(marker));
    // Changed after it was added; the list must still say "start".
    marker.mName = "changed";
    EXPECT_TRUE(settings.AddTimeMarker(Marker("end", 4.0, false)));
    ASSERT_EQ(settings.GetTimeMarkerCount(), 2);
    EXPECT_STREQ(settings.GetTimeMarker(0)->mName.Buffer(), "start");
    EXPECT_TRUE(settings.GetTimeMarker(0)->mLoop);
    // The expected time is built by the same conversion from 4.0 seconds, so the test relies on no
    // particular count of time units.
    EXPECT_EQ(settings.GetTimeMarker(1)->mTime.Get(), Marker("", 4.0, false).mTime.Get());
    // The positions just before and just after a list of two.
    for (int index : {-1, 2}) {
        EXPECT_EQ(settings.GetTimeMarker(index), nullptr) << index;
        EXPECT_FALSE(settings.SetCurrentTimeMarker(index)) << index;
    }
    EXPECT_TRUE(settings.SetCurrentTimeMarker(1));
    // A refused index leaves the earlier choice, 1, in place.
    EXPECT_FALSE(settings.SetCurrentTimeMarker(5));
    EXPECT_EQ(settings.GetCurrentTimeMarker(), 1);
    // The current index must go back to -1 with the markers, or it would point into an empty list.
    settings.RemoveAllTimeMarkers();
    EXPECT_EQ(settings.GetTimeMarkerCount(), 0);
    EXPECT_EQ(settings.GetCurrentTimeMarker(), -1);

    ZuMoxTimeMarker blank;
    EXPECT_TRUE(blank.mName.IsEmpty());
    EXPECT_EQ(blank.mTime.Get(), 0);
    EXPECT_FALSE(blank.mLoop);
}

TEST_F(ZuMoxGlobalTimeSettingsTest, CopiesAreDeepAndSelfAssignmentKeepsEverything)
{
    ZuMoxGlobalTimeSettings from;
    from.SetTimeMode(10);
    from.SetTimeProtocol(0);
    from.SetSnapOnFrames(2);
    from.AddTimeMarker(Marker("a", 1.0, false));
    from.AddTimeMarker(Marker("b", 2.0, true));
    from.SetCurrentTimeMarker(1);

    ZuMoxGlobalTimeSettings assigned;
    // This marker has to disappear. If assignment appended, the names would read "old;a;b;".
    assigned.AddTimeMarker(Marker("old", 0.0, false));
    assigned = from;
    ZuMoxGlobalTimeSettings copy(from);
    for (ZuMoxGlobalTimeSettings* settings : {&assigned, &copy}) {
        EXPECT_EQ(settings->GetTimeMode(), 10);
        EXPECT_EQ(settings->GetTimeProtocol(), 0);
        EXPECT_EQ(settings->GetSnapOnFrames(), 2);
        EXPECT_EQ(Names(*settings), "a;b;");
        EXPECT_EQ(settings->GetCurrentTimeMarker(), 1);
        // Equal names alone could come from a shared list; different addresses show that each
        // object has markers of its own.
        EXPECT_NE(settings->GetTimeMarker(0), from.GetTimeMarker(0));
    }
    copy.GetTimeMarker(0)->mName = "x";
    copy.RemoveAllTimeMarkers();
    EXPECT_EQ(Names(from), "a;b;");
    // Self-assignment must keep both the markers and the current index, which an assignment that
    // cleared its list first would lose.
    ZuMoxGlobalTimeSettings& self = from;
    from = self;
    EXPECT_EQ(Names(from), "a;b;");
    EXPECT_EQ(from.GetCurrentTimeMarker(), 1);
}

} // namespace
