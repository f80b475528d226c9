/*
 * Gives the reader base its error texts and its check for node names that occur more than once.
 * The check leaves the search to a finder and reduces its result to one message line per name.
 */
#include "io/ZuMoxReader.h"

#include "scene/ZuMoxNameSet.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeFinder.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Indexed by EError, so order matters: eWrongPassword is 5 and takes the sixth text. A new code
// needs its text at the same position, or the entry is null.
const char* const kErrorTexts[ZuMoxReader::eErrorCount] = {
    "File is corrupted",
    "File version is not supported yet",
    "File version is not supported anymore",
    "File not opened",
    "File not created",
    "Wrong password",
    "Stream options not set",
    "Unidentified error",
};

}  // namespace

ZuMoxReader::ZuMoxReader(ZuMoxSdkManager* manager)
    : m_manager(manager), m_error(kErrorTexts, eErrorCount), m_statusText("")
{
}

ZuMoxReader::~ZuMoxReader() = default;

bool ZuMoxReader::CheckDuplicateNodeNames(ZuMoxNode* root, ZuString& message)
{
    if (!root)
        return true;
    ZuMoxNodeFinderDuplicateName finder(nullptr);
    finder.SetCheckFlag(ZuMoxNodeFinderDuplicateName::eCheckNodes, true);
    finder.SetCheckFlag(ZuMoxNodeFinderDuplicateName::eCheckMaterials, false);
    finder.SetCheckFlag(ZuMoxNodeFinderDuplicateName::eCheckTextures, false);
    finder.Find(root);
    ZuArrayTemplate<ZuMoxNode*>& duplicates = finder.GetDuplicateNodes();
    if (duplicates.GetCount() == 0)
        return true;
    // Every later bearer of a name is listed: a name goes out once.
    ZuMoxNameSet written;
    for (int i = 0; i < duplicates.GetCount(); ++i) {
        const char* name = duplicates[i]->GetName();
        // Three nodes named "Box" give two duplicates but one line.
        if (written.Contains(name))
            continue;
        message += "\n    ";
        message += name;
        written.Add(name);
    }
    return false;
}

}  // namespace moxsdk_2005_08_beta1
