#pragma once

#include "base/ZuArrayTemplate.h"
#include "platform/hostsdk/HostTypes.h"

#include <cstdint>
#include <unordered_map>

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;

// Dialog 106: the user picks, among the scene nodes a host NURBS object
// folds back into, the one whose shape animation the host node takes.
enum EMorphMergeDialog : int
{
    eMorphMergeDialogId = 106,
    eMorphMergeOk = 1,
    eMorphMergeList = 1199,
    eMorphMergeDescription = 1200,
};

// The candidates (not owned) and the index the dialog chose.
class MorphMergeChoice
{
public:
    MorphMergeChoice() = default;
    MorphMergeChoice(const MorphMergeChoice&) = delete;
    MorphMergeChoice& operator=(const MorphMergeChoice&) = delete;

    // The new position, or -1 when the node is there already.
    int AddNode(ZuMoxNode* node);
    // Null outside the candidates.
    ZuMoxNode* GetNode(int index) const;
    int GetNodeCount() const { return m_nodes.GetCount(); }
    // The first position of the node, -1 without one.
    int FindIndex(ZuMoxNode* node) const;
    // The first position after start holding the node, or -1.
    int FindNextIndex(int start, ZuMoxNode* node) const;
    int GetSelectedIndex() const { return m_selected; }
    void SetSelectedIndex(int index) { m_selected = index; }

    // Runs the dialog modally; the candidate at the chosen index, the first
    // one when the index lies outside, null without candidates.
    ZuMoxNode* Show(ModuleHandle instance, WindowHandle parent);

private:
    int m_selected = 0;
    ZuArrayTemplate<ZuMoxNode*> m_nodes{16};
    // Each candidate's position.
    std::unordered_map<const ZuMoxNode*, int> m_positions;
};

std::intptr_t MorphMergeDialogProc(WindowHandle dialog, unsigned message, std::uintptr_t first, std::intptr_t second);

// The description the dialog shows, as the exporter words it.
extern const char kMorphMergeDescription[];

}  // namespace moxsdk_2005_08_beta1
