/*
 * Gives the warning tests a simulated host to run in and the expected warning texts to compare
 * with. SetUp points the host at a folder inside the sandbox and registers the module, Open builds
 * a ZuMoxWarning on that module, and a test reads the outcome back through Log, DialogTitles and
 * DialogCount. Answers have to be loaded before the code that opens a dialog, and Faults read
 * after it. Host state and the application folder live outside the fixture object, so TearDown
 * clears them between tests.
 */
#pragma once
// A stand-in host with the plug-in's resources registered, a private
// temporary folder as the host's, and helpers to read the warning log.
#include "SandboxEnvironment.h"
#include "base/ZuLogFile.h"
#include "base/ZuSettingsFile.h"
#include "plugin/MoxMaxResources.h"
#include "plugin/ZuMoxWarning.h"
#include "platform/hostsdk/Dialogs.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/Inspection.h"
#include "platform/hostsdk/Interface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace warningtest {

using namespace moxsdk_2005_08_beta1;

// The texts are compared byte for byte with the plug-in's entries, so a spelling corrected here
// alone makes TheCatalogue fail. A row's position is its warning code, 0 for the I/O error up to
// 18 for the resampling one; a row inserted in the middle would shift the codes that the tests
// pass as plain numbers.
struct CatalogueRow
{
    const char* title;
    const char* description;
};

// The warnings by code, as the user reads them.
inline constexpr CatalogueRow Catalogue[] = {
    {"MOX I/O Error",
     "The following error occured while attempting to read the MOX file."},
    {"Failed to import skinning information.",
     "Skin modifier creation is possible in 3DSMax 4.2 and later version only."},
    {"Object names duplicated.",
     "This plugin as detected two or more objects with the same name. Mergeback may have an erratic "
     "behaviour."},
    {"Import of nurbs.",
     "This plugin as detected nurbs geometries. Because for the time being the plugin cannot "
     "correctly handle nurbs, it has converted them to editable meshes. If these nurbs were deformed "
     "by envelopes, the skinning information is lost."},
    {"Modified rotation space.",
     "UseLimitsForRotationSpaceOnly is enabled in the MOX file.\nSince the feature is not supported "
     "by this plugin,\n the rotation limits for the following node(s) will be dropped.\n"},
    {"Failed to export morph on a Nurb geometry.",
     "Make sure the primitive geometries used to define the morph channels still exist at the moment "
     "of the export.  They are required to successfully export the nurbs control points to MOX."},
    {"Export of nurbs components with morphing.",
     "The nurbs components of the following nodes are exported in MOX as separate nurbs node.  In "
     "order to merge back properly, the shape animation curves of each nurbs component must be "
     "equivalent.  If the curves are different, a dialog will pop-up during the merge back process "
     "asking from which node the morpher weight curve animation is to be taken."},
    {"Export of skinned nurbs.",
     "Export of skinned nurbs is not supported presently."},
    {"Export of negative scale.",
     "Negative scales might give unpredicted results in Stagewright."},
    {"Export of non uniform scale.",
     "Non-uniform scales might give unpredicted results in Stagewright."},
    {"Export of targeted light.",
     "We export current light animation as TRS, deducted from the animation of both the light and "
     "it's target.  Current target is exported as a free null node (not constraining it's light "
     "anymore).  \nOn merge back, rotation animation of a targeted light is ignored.  Animation on "
     "the merged back target will constraint the max light normally.  \nOn an import in an empty "
     "scene, the light created will be free (without target) and it's target will be imported as a "
     "dummy."},
    {"Export of texture",
     "Texture file not found.  Path saved to MOX file anyway."},
    {"Export of Texture",
     "Texture has U or V rotation.  These are not supported in Stagewright."},
    {"Export geometry",
     "Incoherent internal state: the geometry seems to contain more vertices than required (possibly "
     "an optimization pass should be performed before exporting). The mesh will still be exported in "
     "any case. However, it is possible that some vertices may be corrupted."},
    {"Node naming",
     "Most of 3D packages will not allow trailing spaces in node names. The generated MOX file may "
     "not mergeback correctly if it has been manipulated by such packages."},
    {"Export",
     "Unable to create destination file.   *** Export failed! ***"},
    {"Export of BindPose",
     "Attempting to set a different matrix to an already binded node.\n Export of BindPose has failed."},
    {"Import of BindPose",
     "This .mox file does not contain a BindPose section.\nExecuting the command 'Assume Skin Pose' "
     "may not give the expected results."},
    {"Resampling FCurves",
     "An unreasonnable time interval has been detected for the given node(s).\nThe animation curves "
     "have not been processed."},
};

class WarningTest : public testing::Test
{
protected:
    // A refused folder ends SetUp at the assertion. The test body is then skipped, but TearDown
    // still runs.
    void SetUp() override
    {
        sbhost::Reset();
        std::filesystem::create_directories(Temp());
        std::string error;
        ASSERT_TRUE(sbhost::ChooseTempFolder(Temp().c_str(), &error)) << error;
        mModule = sbhost::RegisterModule("scenebridge", GetMoxMaxResources());
    }
    void TearDown() override
    {
        sbhost::UnregisterModule(mModule);
        sbhost::Reset();
        // Open leaves the application folder on this test's temporary folder, which the next test
        // must not inherit.
        ZuSetApplicationFolder("");
    }

    std::string Temp() const { return sandbox.Path("hosttemp"); }
    std::string LogPath() const { return Temp() + "/max60imp.log"; }
    // The log's file name is spelled out here and in LogPath, so both have to change together;
    // TheCatalogue compares the same name with ZuMoxImportLogName.
    std::string Log() const { return sandbox.Dir().ReadBytes("hosttemp/max60imp.log"); }

    // Choose the host's temporary folder before this call: the application folder already points
    // there on return. The tests call CloseAccumulator themselves before they read the log.
    std::unique_ptr<ZuMoxWarning> Open()
    {
        auto warning = std::make_unique<ZuMoxWarning>(ZuMoxImportLogName(), ZuMoxImportLogHeader, mModule,
                                                      GetCOREInterface());
        warning->InitAccumulator();
        return warning;
    }

    // A failed load is a fatal failure, but it returns from this helper alone, so the calling test
    // carries on.
    void Answers(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(sbhost::LoadAnswersText(text, "answers", &error)) << error;
    }

    // The dialogs opened so far, and every fault with the unconsumed answers.
    static std::size_t DialogCount() { return HostCore::Get().Dialogs().size(); }
    static std::string Faults()
    {
        // The script has to be finished before the faults are read, or answers that no dialog used
        // would be missing. An empty result means no faults, since each one adds at least its
        // newline.
        sbhost::FinishAnswers();
        std::string text;
        for (const std::string& fault : sbhost::Faults())
            text += fault + "\n";
        return text;
    }

    // The titles of the warnings the dialog would show, in order.
    static std::vector<std::string> DialogTitles(const ZuMoxWarning& warning)
    {
        std::vector<std::string> titles;
        // The list is null once the accumulator is closed, which gives the same empty result as a
        // list without entries.
        if (const ZuMoxUserNotificationEntryList* list = warning.GetDialogList())
            for (int i = 0; i < list->GetCount(); ++i)
                titles.emplace_back((*list)[i]->GetTitle().Buffer());
        return titles;
    }

    SandboxEnvironment sandbox;
    // Stays null when SetUp stops at the folder assertion.
    ModuleHandle mModule = nullptr;
};

// The log line of a detail: "[title] description detail".
inline std::string LogLine(int code, const std::string& detail)
{
    // The detail goes in as given, so a test with control characters or backslashes must pass
    // their escaped form. The code indexes Catalogue unchecked and has to be 0 to 18.
    return std::string("\t[") + Catalogue[code].title + "] " + Catalogue[code].description + " " + detail + "\n";
}

}  // namespace warningtest
