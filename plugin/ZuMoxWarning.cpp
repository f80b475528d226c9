/*
 * Supplies a fixed catalogue of warning texts, the folder for the log file and a dialog that lists
 * the warnings which have gathered details. OpenOutput has to run before ShowEntry or ShowEntries
 * can show anything: it makes the list they fill, and without that list both return true and do
 * nothing. ShowEntry starts the list afresh with one entry, ShowEntries adds to what is there, and
 * both end in ShowDialogList, which opens the dialog. ReleaseOutput, which the destructor also
 * runs, deletes the list.
 */
#include "plugin/ZuMoxWarning.h"

#include "plugin/MoxMaxWarningDialog.h"
#include "platform/hostsdk/Dialogs.h"
#include "platform/hostsdk/Interface.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

struct CatalogueRow
{
    const char* title;
    const char* description;
};

// In code order: a warning's code is its row.
constexpr CatalogueRow s_catalogue[] = {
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

}  // namespace

// The first operand has to be a ZuString: adding 60 to the bare literal would move a pointer
// instead of appending text. The result is max60imp.log.
ZuString ZuMoxImportLogName()
{
    return ZuString("max") + 60 + "imp.log";
}

ZuMoxWarning::ZuMoxWarning(const char* logFileName, const char* header, ModuleHandle module,
                           Interface* mainInterface)
    : ZuMoxUserNotification(logFileName, header), m_module(module), m_mainInterface(mainInterface)
{
}

// The list has to go here: once the base destructor runs, a virtual call no longer reaches this
// class's ReleaseOutput.
ZuMoxWarning::~ZuMoxWarning()
{
    ReleaseOutput();
}

// On failure the folder is emptied, so the caller is not left with an earlier path.
bool ZuMoxWarning::GetLogFolder(ZuString& folder)
{
    char buffer[LogFolderSize];
    // The length without the zero when the folder fits, else the size it needs.
    unsigned long length = GetTempPathA(LogFolderSize, buffer);
    // Zero means the call failed. A length equal to LogFolderSize is refused too, since the
    // closing zero would not fit.
    if (length == 0 || length >= static_cast<unsigned long>(LogFolderSize)) {
        folder.Empty();
        return false;
    }
    folder = ZuString(buffer, int(length));
    return true;
}

// Adds the rows from first to last, as the codes depend on it: the nurbs import is code 3, and a
// row inserted before it would make it 4.
void ZuMoxWarning::BuildCatalogue()
{
    for (const CatalogueRow& row : s_catalogue)
        AddEntry(row.title, row.description);
}

void ZuMoxWarning::OpenOutput()
{
    // Deletes the list of an earlier OpenOutput, which the assignment below would otherwise leak.
    ReleaseOutput();
    // A failed allocation gives null instead of an exception, and the show methods then behave as
    // if no output were open.
    m_dialogList = new (std::nothrow) ZuMoxUserNotificationEntryList(16);
}

void ZuMoxWarning::ReleaseOutput()
{
    delete m_dialogList;
    // Null tells the show methods that the output is closed, and lets a further call, such as the
    // destructor's, delete nothing.
    m_dialogList = nullptr;
}

bool ZuMoxWarning::ShowEntry(ZuMoxUserNotificationEntry* entry, bool show)
{
    if (!m_dialogList)
        return true;
    m_dialogList->Clear();
    if (entry && entry->GetDetailCount() > 0)
        m_dialogList->Add(entry);
    // With show false the list stays filled, so GetDialogList still reports the entry although no
    // dialog opens.
    return ShowDialogList(show);
}

// Does not clear the list, so repeated calls keep building on it until ShowEntry clears it or
// OpenOutput replaces it.
bool ZuMoxWarning::ShowEntries(const ZuMoxUserNotificationEntryList& entries, bool show)
{
    if (!m_dialogList)
        return true;
    // Added behind what the last ShowEntry left, which thus stays first.
    for (int i = 0; i < entries.GetCount(); ++i)
        if (entries[i] && entries[i]->GetDetailCount() > 0)
            m_dialogList->AddUnique(entries[i]);
    return ShowDialogList(show);
}

// Needs a list: both callers have checked m_dialogList before they get here. True means that no
// dialog was due or that it returned 0.
bool ZuMoxWarning::ShowDialogList(bool show)
{
    if (m_dialogList->GetCount() == 0 || !show)
        return true;
    // Without a host interface the dialog gets a null parent.
    WindowHandle parent = m_mainInterface ? m_mainInterface->GetMainWindow() : nullptr;
    return ShowWarningDialog(*m_dialogList, m_module, parent) == 0;
}

}  // namespace moxsdk_2005_08_beta1
