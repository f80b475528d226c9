/*
 * Lets the user choose one of several scene nodes in a modal dialog. AddNode collects the
 * candidates in a list for their order and in a map from node to position, which must stay in step
 * so that lookups need no scan. Show passes its own object to the dialog procedure with the init
 * message; the procedure fills the list box and on Ok writes the chosen row back, which Show turns
 * into a node. Candidates must be added before Show, because the rows are built once at init.
 */
#include "plugin/MorphMergeChoice.h"

#include "platform/hostsdk/Dialogs.h"
#include "scene/ZuMoxNode.h"

namespace moxsdk_2005_08_beta1 {

const char kMorphMergeDescription[] =
    "As explained during the export process, the nurbscomponents are exported as multiple nurbs"
    " node in MOX.  If the shape animationdata is different from a component nurbs node to anot"
    "her, it will be necessaryto choose the node from which we will import shape animation in t"
    "he correspondingMax nurbs node (which is a single node containing all nurbs elements).";

namespace {

// One dialog at a time.
MorphMergeChoice* s_choice = nullptr;

}  // namespace

int MorphMergeChoice::AddNode(ZuMoxNode* node)
{
    if (FindIndex(node) >= 0)
        return -1;
    // The position is mapped only once the list took the node, so a failed add leaves no entry
    // behind.
    int at = m_nodes.Add(node);
    if (at >= 0)
        m_positions.emplace(node, at);
    return at;
}

ZuMoxNode* MorphMergeChoice::GetNode(int index) const
{
    return index >= 0 && index < m_nodes.GetCount() ? m_nodes[index] : nullptr;
}

int MorphMergeChoice::FindIndex(ZuMoxNode* node) const
{
    auto found = m_positions.find(node);
    return found == m_positions.end() ? -1 : found->second;
}

int MorphMergeChoice::FindNextIndex(int start, ZuMoxNode* node) const
{
    // A node is held once.
    int at = FindIndex(node);
    // With the node at position 2, start 1 gives 2 and start 2 gives -1.
    return at > start ? at : -1;
}

ZuMoxNode* MorphMergeChoice::Show(ModuleHandle instance, WindowHandle parent)
{
    RunModalDialog(instance, eMorphMergeDialogId, parent, MorphMergeDialogProc, reinterpret_cast<std::intptr_t>(this));
    s_choice = nullptr;
    // A list without a selection gives -1: the first candidate then.
    ZuMoxNode* chosen = GetNode(m_selected);
    return chosen ? chosen : GetNode(0);
}

std::intptr_t MorphMergeDialogProc(WindowHandle dialog, unsigned message, std::uintptr_t first, std::intptr_t second)
{
    if (message == kDialogInit) {
        s_choice = reinterpret_cast<MorphMergeChoice*>(second);
        SetControlText(dialog, eMorphMergeDescription, kMorphMergeDescription);
        for (int i = 0; s_choice && i < s_choice->GetNodeCount(); ++i) {
            ZuMoxNode* node = s_choice->GetNode(i);
            // A null candidate still gets a row, with an empty name, because the selected row
            // number is used as the candidate index.
            const char* name = node ? node->GetName() : "";
            SendControlMessage(dialog, eMorphMergeList, kListAddItem, 0, reinterpret_cast<std::intptr_t>(name));
        }
        SendControlMessage(dialog, eMorphMergeList, kListSetSelection, 0, 0);
        CenterWindow(dialog, GetParentWindow(dialog));
        return 0;
    }
    // Only Ok ends the dialog; the cancel command and the close box do not.
    if (message != kDialogCommand || CommandId(first) != eMorphMergeOk)
        return 0;
    if (s_choice)
        s_choice->SetSelectedIndex(int(SendControlMessage(dialog, eMorphMergeList, kListGetSelection, 0, 0)));
    // The selection has to be stored before this call, since Show reads it as soon as the modal
    // loop returns.
    EndModalDialog(dialog, 1);
    return 1;
}

}  // namespace moxsdk_2005_08_beta1
