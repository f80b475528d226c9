/*
 * Takes a file from its name to a scene in memory and on to the import steps. ImportFile sets up
 * the warning log and the animation converter, lets Initialize open the file, ask for options and
 * read the scene, and then calls RunSteps. Initialize reports two things: its result says whether
 * reading failed, and m_cancelled says that the user backed out, in which case it still returns
 * true. The importer lives for the length of Initialize, while the warning log and the converter
 * live until ImportFile returns. The free functions tell the file kind from the extension and let
 * the user pick motion files for a skeleton.
 */
#include "plugin/MoxMaxImport.h"

#include "base/ZuString.h"
#include "io/ZuMoxImporter.h"
#include "io/ZuMoxKindRegistry.h"
#include "io/ZuStreamOptionsMotion.h"
#include "io/ZuStreamOptionsMox.h"
#include "platform/hostsdk/Dialogs.h"
#include "platform/hostsdk/HostIds.h"
#include "plugin/MoxMaxAnimationConverter.h"
#include "plugin/MoxMaxImageHandlers.h"
#include "plugin/MoxMaxImportDialogs.h"
#include "plugin/MoxMaxModule.h"
#include "plugin/MoxMaxScriptExecutor.h"
#include "plugin/MoxMaxUserParams.h"
#include "plugin/ZuMoxWarning.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxTakeInfo.h"

#include <cstring>
#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr const char* InitialisationTitle = "MOX Project Import Initialisation";
// Has to hold the folder and the names of a multiple selection together, with their closing zeros.
constexpr int MotionFileBufferSize = 2048;
// The characters option of the MOX stream options.
constexpr int CharactersOption = 8;
constexpr int AsfKind = 9;
constexpr int AmcKind = 10;

// ProgressStart takes a callback, but the work is done by the caller, which moves the bar with
// ProgressUpdate.
unsigned long NoProgress(void*)
{
    return 0;
}

// An entry counts as a warning once it holds a detail. A null warning ends the loop before it
// starts and gives false.
bool HasDetails(const ZuMoxWarning* warning)
{
    for (int i = 0; warning && i < warning->GetEntryCount(); ++i) {
        if (warning->GetEntry(i)->GetDetailCount() > 0)
            return true;
    }
    return false;
}

// A cast checked by class id: null for null options and for options of another class, so callers
// need a single test.
ZuStreamOptionsMotion* AsMotionOptions(ZuStreamOptions* options)
{
    return options && options->IsA(ZuStreamOptionsMotion::ClassId()) ? static_cast<ZuStreamOptionsMotion*>(options)
                                                                      : nullptr;
}

ZuStreamOptionsMox* AsMoxOptions(ZuStreamOptions* options)
{
    return options && options->IsA(ZuStreamOptionsMox::ClassId()) ? static_cast<ZuStreamOptionsMox*>(options)
                                                                   : nullptr;
}

}  // namespace

// Three outcomes: a known extension gives true and its kind, an unknown one false and -1, and a
// name without one false and 0. "a.b/scene" belongs to the last group, as a slash follows its last
// point.
bool FindExtensionKind(const char* fileName, int& kind)
{
    kind = 0;
    const char* dot = fileName ? std::strrchr(fileName, '.') : nullptr;
    // A point of a folder's name is no extension.
    if (!dot || std::strpbrk(dot, "/\\"))
        return false;
    for (int k = 0; k < kZuReaderKindCount; ++k) {
        if (ZuStricmp(dot + 1, ZuMoxImporter::GetFileExtension(k)) == 0) {
            kind = k;
            return true;
        }
    }
    kind = -1;
    return false;
}

// The buffer works both ways: its text on entry presets the dialog's file name, and on success it
// holds the selection, so the caller must fill it first.
bool ChooseMotionFiles(ModuleHandle instance, WindowHandle owner, char* buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return false;
    OpenFileRequest request;
    request.owner = owner;
    request.instance = instance;
    request.filter = "Acclaim's motion file (*.AMC)";
    request.file = buffer;
    request.fileSize = (unsigned long)bufferSize;
    request.title = "Select Acclaim's motion file";
    request.defaultExtension = "amc";
    // With these flags several picked files come back as the folder and then the bare names, each
    // closed by a zero, which SplitMotionFileNames takes apart.
    request.flags = kOpenExplorer | kOpenMultipleSelection;
    return ShowOpenFileDialog(&request);
}

// Turns the dialog's buffer into full paths. The folder "m" with the names "a" and "b" gives "m\a"
// and "m\b"; a single picked file is one text, already a full path, and is returned unchanged.
std::vector<ZuString> SplitMotionFileNames(const char* buffer, int size)
{
    std::vector<ZuString> texts;
    if (!buffer)
        return texts;
    // Only texts that end within the buffer count; the walk ends at the
    // first zero that another follows.
    int start = 0;
    for (int i = 0; i < size; ++i) {
        if (buffer[i] != 0)
            continue;
        // An empty text can turn up here at the very start of the buffer alone, since the test at
        // the end of the loop stops before a later one.
        if (i == start)
            break;
        texts.emplace_back(buffer + start, i - start);
        start = i + 1;
        if (start < size && buffer[start] == 0)
            break;
    }
    if (texts.size() <= 1)
        return texts;
    std::vector<ZuString> names;
    for (std::size_t i = 1; i < texts.size(); ++i)
        names.push_back(texts[0] + "\\" + texts[i]);
    return names;
}

// Returns 1 when the steps succeeded, when the user backed out, or when the reason of a failed
// read has been shown, and otherwise 0. The log and the converter are made without exceptions, so
// either may be null and is tested here before use.
int MoxMaxImport::ImportFile(const char* fileName, ImportInterface* importInterface, Interface* mainInterface,
                             bool suppressPrompts)
{
    m_suppressPrompts = suppressPrompts;
    MoxMaxUserParams& params = GetUserParams();
    ZuString logName = ZuMoxImportLogName();
    m_warning = new (std::nothrow)
        ZuMoxWarning(logName.Buffer(), ZuMoxImportLogHeader, MoxMaxModule::GetInstance(), mainInterface);
    if (m_warning)
        m_warning->InitAccumulator();
    m_importInterface = importInterface;
    m_mainInterface = mainInterface;
    m_converter = new (std::nothrow) MoxMaxAnimationConverter(mainInterface, &m_manager);
    if (m_converter)
        m_converter->SetWarning(m_warning);
    RegisterImageHandlers(&m_manager);

    bool showWarnings = params.GetBool(eParamShowWarnings);
    // The log gets the warnings in every case; the dialog only when prompts
    // are allowed. True when the dialog showed at least one warning.
    auto outputWarnings = [&]() {
        // With warnings switched off nothing is put out here, and a failed read then makes
        // ImportFile return 0.
        if (!showWarnings || !m_warning)
            return false;
        if (m_suppressPrompts) {
            m_warning->Output(false, -1, false);
            return false;
        }
        bool any = HasDetails(m_warning);
        m_warning->OutputAll(-1, false);
        return any;
    };

    int result = 0;
    if (!Initialize(fileName)) {
        // Success only when the user has been shown why it failed.
        result = outputWarnings() ? 1 : 0;
    } else {
        int reset = 0;
        bool solver = false;
        if (!m_cancelled) {
            // Stays 0 after a cancel or when NewScene gives 0. The merge modes keep the present
            // scene, so 1 simply lets the import go on.
            reset = params.GetLoadMode() == eLoadCreate ? importInterface->NewScene() : 1;
        }
        if (reset) {
            // Asked once, after a possible new scene, so that the scripts before and after
            // RunSteps go by the same answer.
            solver = IsCharacterSolverPresent();
            if (solver)
                RunScriptText("LBG_PreMergeAnimation()");
            result = RunSteps() ? 1 : 0;
        } else {
            // A cancelled dialog or a declined new scene: the user's choice.
            result = 1;
        }
        outputWarnings();
        // The closing scripts belong to the opening one: they run when that one ran, the steps
        // succeeded and the host offers the solver's functions.
        if (result && reset && solver && GetCOREInterface(hostid::SolverFunctions)) {
            BuildCharactersByScript(m_scene);
            RunScriptText("LBG_PostMergeAnimation()");
        }
        HostTime t = mainInterface->GetTime();
        // Draws one tick ahead first and then at the current time, so the views end up at the time
        // they started from.
        mainInterface->RedrawViews(t + 1, 8, nullptr);
        mainInterface->RedrawViews(mainInterface->GetTime(), 8, nullptr);
    }

    // The converter was given m_warning, so it is deleted while the log still exists.
    delete m_converter;
    m_converter = nullptr;
    m_importInterface = nullptr;
    m_mainInterface = nullptr;
    if (m_warning) {
        m_warning->CloseAccumulator();
        delete m_warning;
        m_warning = nullptr;
    }
    // Reached after success, failure and cancel alike, so choices stored by the dialogs are saved
    // in each case.
    params.Save();
    return result;
}

// Opens the file, asks for options and reads it into m_scene. False means that the file could not
// be read; a cancel returns true with m_cancelled set, and ImportFile has to test both.
bool MoxMaxImport::Initialize(const char* fileName)
{
    m_cancelled = false;
    m_importer = m_manager.CreateImporter();
    if (!m_importer)
        return false;
    // Warning 0 says why a read failed, or what a read that succeeded dropped.
    auto reportRead = [this]() {
        if (m_warning)
            m_warning->AddDetail(0, m_importer->GetLastErrorText(), false);
    };
    if (!m_importer->Initialize(fileName)) {
        // The error text belongs to the importer, so the report comes before its destruction. The
        // progress bar has not been started yet, so this return owes no ProgressEnd.
        reportRead();
        m_manager.DestroyImporter(m_importer);
        m_importer = nullptr;
        return false;
    }

    Interface* ip = m_mainInterface;
    ModuleHandle instance = MoxMaxModule::GetInstance();
    WindowHandle window = ip ? ip->GetMainWindow() : nullptr;
    MoxMaxUserParams& params = GetUserParams();
    auto progress = [ip](int percent) {
        if (ip)
            ip->ProgressUpdate(percent);
    };
    if (ip)
        ip->ProgressStart(InitialisationTitle, true, NoProgress, nullptr);

    // The importer is told of a match alone, but kind picks the branch below either way. A name
    // without an extension takes the MOX branch with 0; an unknown extension, -1, takes neither,
    // and choice stays at -1, a failure.
    int kind = -1;
    if (FindExtensionKind(fileName, kind))
        m_importer->SetFileKind(kind);

    int choice = -1;
    // Every return of the dialogs below -1 is the user's cancel: nothing is read.
    auto cancelled = [this, &choice]() {
        m_cancelled = true;
        choice = 0;
    };
    if (kind == 0) {
        int takeCount = m_importer->GetTakeCount();
        if (m_suppressPrompts) {
            // Choices count takes from 1. With 4 takes a parameter of 2 picks the second, while 0,
            // 4 or 9 leaves the last one. The range is tested as a double, before the conversion
            // to int.
            choice = takeCount;
            double x = params.GetDouble(eParamImportTakeIndex);
            if (x >= 1 && x < takeCount)
                choice = int(x);
        } else {
            choice = ShowImportDialog(m_importer, instance, window, true);
            if (choice < 0)
                cancelled();
        }
        if (!m_cancelled) {
            m_chosenTake = choice;
            ZuString takeName = "Default";
            progress(0);
            progress(50);
            takeCount = m_importer->GetTakeCount();
            // Choice 0 is "No animation" and leaves the name at "Default"; choice 3 of 3 takes
            // index 2.
            bool chosen = choice > 0 && takeCount > 0 && choice - 1 < takeCount;
            if (chosen) {
                if (ZuMoxTakeInfo* take = m_importer->GetTakeInfo(choice - 1))
                    takeName = take->mImportName;
            }
            // Belongs to this function and is given back below whether the read succeeds or not.
            ZuStreamOptions* options = m_importer->GetImportOptions(false);
            ZuStreamOptionsMox* mox = AsMoxOptions(options);
            if (mox && chosen) {
                for (int i = 0; i < mox->mTakeInfo.GetCount(); ++i)
                    mox->mTakeInfo.GetAt(i)->mSelect = i == choice - 1;
            }
            // The option is switched off here but not on; with the parameter set it keeps the
            // value it came with.
            if (mox && !params.GetBool(eParamImportCharacter))
                mox->SetOption(CharactersOption, false);
            if (!options || !m_importer->ImportScene(m_scene, options)) {
                reportRead();
                choice = -1;
            } else {
                // The scene was read, but an error code of 0 or more still has text worth logging;
                // a negative code has nothing to report.
                if (m_importer->GetLastErrorCode() >= 0)
                    reportRead();
                m_scene->MakeTakeCurrent(takeName.Buffer());
            }
            ZuMoxIO::DestroyStreamOptions(options);
            progress(100);
        }
    } else if (kind > 0) {
        int fileKind = m_importer->GetFileKind();
        std::vector<ZuString> motionFiles;
        // Motions are added to an ASF skeleton. An AMC file opened by itself is read once as the
        // scene, and the loop below is skipped.
        bool wanted = fileKind != AmcKind;
        if (fileKind == AsfKind && !m_suppressPrompts) {
            char buffer[MotionFileBufferSize] = "*.amc";
            // Cancelling this dialog does not cancel the import: the list stays empty and the
            // skeleton is read without motions.
            if (ChooseMotionFiles(instance, window, buffer, MotionFileBufferSize))
                motionFiles = SplitMotionFileNames(buffer, MotionFileBufferSize);
        }
        progress(0);
        progress(50);
        choice = m_suppressPrompts ? 0 : ShowImportDialog(m_importer, instance, window, false);
        if (choice < 0) {
            cancelled();
        } else {
            ZuStreamOptions* options = m_importer->GetImportOptions(false);
            if (!options || !m_importer->ImportScene(m_scene, options)) {
                reportRead();
                choice = -1;
            } else if ((fileKind == AsfKind || fileKind == AmcKind) && wanted) {
                // The same importer now reads the motions, each one opened anew and imported into
                // the scene that the skeleton made.
                m_importer->SetFileKind(AmcKind);
                for (const ZuString& name : motionFiles) {
                    // A motion that does not read leaves the skeleton as read.
                    // Each motion keeps its own start, length and rate, from
                    // its header, in the options the skeleton read shares.
                    ZuStreamOptions* header =
                        m_importer->Initialize(name.Buffer()) ? m_importer->GetImportOptions(false) : nullptr;
                    auto* shared = AsMotionOptions(options);
                    if (auto* motion = AsMotionOptions(header); motion && shared)
                        shared->SetFramesFrom(*motion);
                    // A motion that cannot be opened is reported and not imported. The loop goes
                    // on and choice is left alone, so the import still counts as read.
                    if (!header || !m_importer->ImportScene(m_scene, options))
                        reportRead();
                    ZuMoxIO::DestroyStreamOptions(header);
                }
            }
            ZuMoxIO::DestroyStreamOptions(options);
            progress(100);
            ZuMoxNode* root = m_scene ? m_scene->GetRootNode() : nullptr;
            // The name passed on is the file's own extension in capitals, "AMC" for "walk.amc".
            if (root && root->GetChildCount() > 0)
                FixRootNodeName(root->GetChild(0), ZuString(ZuMoxImporter::GetFileExtension(kind)).Upper().Buffer());
        }
    }

    if (ip)
        ip->ProgressEnd();
    // The scene outlives the importer: ImportFile still passes m_scene on after this function has
    // returned.
    m_manager.DestroyImporter(m_importer);
    m_importer = nullptr;
    return choice >= 0;
}

}  // namespace moxsdk_2005_08_beta1
