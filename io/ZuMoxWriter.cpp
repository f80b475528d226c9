/*
 * Holds the checks and the error handling that scene writers share. Node names are tested by one
 * walk over the tree that takes the test as a function, and a write ends either by committing a
 * replacing file or by dropping it. Failures go into one error object, whose standard texts come
 * from the table below.
 */
#include "io/ZuMoxWriter.h"

#include "base/ZuArrayTemplate.h"
#include "base/ZuFile.h"
#include "base/ZuPath.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"

#include <cstring>

namespace moxsdk_2005_08_beta1 {

namespace {

// Indexed by EError, so the order of the texts must follow the enum: code 3 reads "Out of disk
// space".
const char* const kWriterErrors[ZuMoxWriter::eErrorCount] = {
    "File is corrupted",
    "File not opened",
    "File not created",
    "Out of disk space",
    "Stream options not set",
    "Unidentified error",
};

}  // namespace

ZuMoxWriter::ZuMoxWriter(ZuMoxSdkManager* manager) : m_manager(manager), m_error(kWriterErrors, eErrorCount)
{
}

ZuMoxWriter::~ZuMoxWriter() = default;

ZuMoxNode* ZuMoxWriter::FindRootNode(ZuMoxSceneContainer* scene)
{
    ZuMoxNode* node = scene ? scene->GetRootNode() : nullptr;
    // The root's own mark is not looked at. A marked node may have any number of children, since
    // its mark is tested before its count.
    while (node && node->GetChildCount() == 1) {
        node = node->GetChild(0);
        if (node && node->GetRootMark(false))
            return node;
    }
    return nullptr;
}

bool ZuMoxWriter::CheckSpaceInNodeName(ZuMoxNode* node, ZuString& message)
{
    return CheckNodeNames(
        node,
        [](const ZuMoxNode& current) {
            const char* name = current.GetName();
            return name && std::strpbrk(name, " \t\n") != nullptr;
        },
        message);
}

bool ZuMoxWriter::CheckAsciiNames(ZuMoxNode* node)
{
    // CheckNodeNames appends to this text, so the heading stays in front of the names.
    ZuString message = "Names an ascii file cannot hold (a double quote or a line end):";
    bool clean = CheckNodeNames(
        node,
        [](const ZuMoxNode& current) {
            const char* name = current.GetName();
            return name && std::strpbrk(name, "\"\r\n") != nullptr;
        },
        message);
    if (!clean)
        m_error.SetCodeAndText(eUnidentifiedError, message);
    return clean;
}

void ZuMoxWriter::SetWriteFailure(bool outOfSpace, const char* path)
{
    if (outOfSpace)
        m_error.SetCode(eOutOfDiskSpace);
    else
        m_error.SetCodeAndText(eUnidentifiedError, ZuString("Unable to write file ") + ZuPathForMessage(path));
}

bool ZuMoxWriter::EndReplacingFile(ZuFile& file, bool ok)
{
    // A file that is not open has nothing to commit, so the result passes through unchanged.
    if (!file.IsOpen())
        return ok;
    if (!ok) {
        // Closing without a commit is what leaves the old file in place.
        file.Close();
        return false;
    }
    return CommitReplacing(file, file.GetFileName());
}

bool ZuMoxWriter::CheckNodeNames(ZuMoxNode* node, bool (*refused)(const ZuMoxNode& node), ZuString& message)
{
    bool clean = true;
    ZuArrayTemplate<ZuMoxNode*> pending;
    // A subtree that could not be walked whole is not vouched for.
    if (node && pending.Add(node) < 0)
        return false;
    // A null node leaves the stack empty, so the answer is true.
    while (pending.GetCount() > 0) {
        ZuMoxNode* current = pending.RemoveLast();
        if (refused(*current)) {
            message += "\n    ";
            message += current->GetName() ? current->GetName() : "";
            clean = false;
        }
        // Pushed last first, so the first child comes off next.
        for (int i = current->GetChildCount() - 1; i >= 0; --i) {
            ZuMoxNode* child = current->GetChild(i);
            if (child && pending.Add(child) < 0)
                return false;
        }
    }
    return clean;
}

}  // namespace moxsdk_2005_08_beta1
