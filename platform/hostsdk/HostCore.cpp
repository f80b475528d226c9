/*
 * Holds the host's state in one lazily created HostCore and forwards most sbhost functions to it.
 * Objects live in memory chunks that are released together by Reset, which also empties the
 * records, so pointers obtained earlier are dead afterwards. Between BeginImport and EndImport,
 * events go to that import's record, and at other times to a session record; while tracing is on,
 * events and faults are copied to the trace as well. Quote and Unquote are a matching pair for
 * putting arbitrary bytes on one line of printable ASCII.
 */
#include "platform/hostsdk/HostCore.h"

#include "platform/hostsdk/Character.h"
#include "platform/hostsdk/CustomAttributes.h"
#include "platform/hostsdk/Dialogs.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/Interface.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

std::string FormatV(const char* format, va_list args)
{
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it gets a copy and args stays fresh for
    // the second pass.
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    // The count excludes the ending zero: 511 characters still fit the 512 bytes, while 512 take
    // the second pass.
    if (n < int(sizeof small))
        return std::string(small, std::size_t(n));
    std::string text(std::size_t(n), '\0');
    std::vsnprintf(text.data(), std::size_t(n) + 1, format, args);
    return text;
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    return text;
}

HostCore& HostCore::Get()
{
    // Never deleted, so the core can still be used by code that runs during static destruction.
    static HostCore* core = new HostCore();
    return *core;
}

HostCore::HostCore() = default;

// Bump allocator: blocks are uninitialised and cannot be freed singly. Whoever constructs an
// object here must register it for destruction, as MakeHandle does, because dropping the chunks
// runs no destructors.
void* HostCore::Allocate(std::size_t size, std::size_t alignment)
{
    // Alignments are powers of two.
    constexpr std::size_t ChunkBytes = std::size_t(1) << 16;
    // The bytes up to the next aligned address. With a cursor ending in 5 and an alignment of 8,
    // -5 & 7 gives 3.
    std::size_t skip = std::size_t(-reinterpret_cast<std::uintptr_t>(mCursor)) & (alignment - 1);
    if (!mCursor || skip + size > mLeft) {
        // Adding the alignment to the size guarantees that the request fits whatever the new
        // chunk's own address is. The rest of the previous chunk is abandoned.
        std::size_t bytes = size + alignment > ChunkBytes ? size + alignment : ChunkBytes;
        mChunks.emplace_back(new char[bytes]);
        mCursor = mChunks.back().get();
        mLeft = bytes;
        skip = std::size_t(-reinterpret_cast<std::uintptr_t>(mCursor)) & (alignment - 1);
    }
    void* block = mCursor + skip;
    mCursor += skip + size;
    mLeft -= skip + size;
    return block;
}

ImportNodeHandle* HostCore::MakeHandle(HostNode* node)
{
    void* block = Allocate(sizeof(ImportNodeHandle), alignof(ImportNodeHandle));
    ImportNodeHandle* handle = new (block) ImportNodeHandle(node);
    mHandles.push_back(handle);
    return handle;
}

void HostCore::Reset()
{
    // Handles and objects refer to each other only through raw pointers, so
    // the order of destruction does not matter once nothing runs in between.
    for (ImportNodeHandle* handle : mHandles)
        handle->~ImportNodeHandle();
    mHandles.clear();
    for (Animatable* object : mObjects)
        object->~Animatable();
    mObjects.clear();
    // Only after the destructors above, since the handles live inside these chunks.
    mChunks.clear();
    mCursor = nullptr;
    mLeft = 0;
    mRoot = nullptr;
    mNames.clear();
    mSerial = 0;
    // Counts on instead of returning to zero, so a stamp taken before the reset no longer matches.
    ++mStamp;
    mAnimate = false;
    mAnimateSuspends.clear();
    mSetKeySuspends = 0;
    mFaults.clear();
    mTrace.clear();
    mImports.clear();
    mSession = sbhost::ImportRecord();
    mInImport = false;
    mDialogs.clear();
    mListener.clear();
    for (MtlBase*& slot : mSlots)
        slot = nullptr;
    mMain = sbhost::MainState();
    ResetCharacters();
    sbhost::ResetDialogs();
}

void HostCore::Fault(const std::string& text)
{
    mFaults.push_back(text);
    if (Tracing())
        mTrace.push_back("fault: " + text);
}

void HostCore::Trace(const char* format, ...)
{
    if (!Tracing())
        return;
    va_list args;
    va_start(args, format);
    mTrace.push_back(FormatV(format, args));
    va_end(args);
}

HostNode* HostCore::Root()
{
    if (!mRoot)
        mRoot = Make<HostNode>("Scene Root", true);
    return mRoot;
}

void HostCore::IndexName(HostNode* node)
{
    // Nameless nodes (import nodes before their name) are found by no name.
    if (*node->GetName())
        mNames.emplace(node->GetName(), node);
}

// Looks the node up under its present name, so a rename must unindex before changing the name and
// index again after. Names may repeat, hence the search for this very node among the equals.
void HostCore::UnindexName(HostNode* node)
{
    if (!*node->GetName())
        return;
    auto range = mNames.equal_range(node->GetName());
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == node) {
            mNames.erase(it);
            return;
        }
    }
}

// A unique name is answered from the index alone, without checking that the node hangs under the
// root. With duplicates only nodes reachable from the root count, so the answer can be null even
// though the index has entries.
HostNode* HostCore::FindNode(const std::string& name)
{
    auto range = mNames.equal_range(name);
    if (range.first == range.second)
        return nullptr;
    auto first = range.first;
    if (std::next(first) == range.second)
        return first->second;
    // Several of that name: the first in a depth-first walk.
    std::vector<HostNode*> stack{Root()};
    while (!stack.empty()) {
        HostNode* node = stack.back();
        stack.pop_back();
        if (!node->IsRootNode() && name == node->GetName())
            return node;
        // Pushed last to first so that the first child is popped next, which keeps siblings in
        // their own order.
        const std::vector<HostNode*>& children = node->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
    return nullptr;
}

void HostCore::AnimateOn()
{
    mAnimate = true;
    Event("animate on");
}

void HostCore::AnimateOff()
{
    mAnimate = false;
    Event("animate off");
}

void HostCore::SuspendAnimate()
{
    // Saves the state instead of counting, so pairs nest: starting from on, two suspends store
    // true and false, and two resumes restore off and then on. An AnimateOn made in between is
    // overwritten by the resume.
    mAnimateSuspends.push_back(mAnimate);
    mAnimate = false;
    Event("suspend animate");
}

void HostCore::ResumeAnimate()
{
    if (mAnimateSuspends.empty()) {
        Fault("ResumeAnimate without SuspendAnimate");
        return;
    }
    mAnimate = mAnimateSuspends.back();
    mAnimateSuspends.pop_back();
    Event("resume animate");
}

void HostCore::SuspendSetKeyMode()
{
    ++mSetKeySuspends;
    Event("suspend set-key mode");
}

void HostCore::ResumeSetKeyMode()
{
    if (mSetKeySuspends == 0) {
        Fault("ResumeSetKeyMode without SuspendSetKeyMode");
        return;
    }
    --mSetKeySuspends;
    Event("resume set-key mode");
}

sbhost::ImportRecord* HostCore::CurrentImport()
{
    return mInImport && !mImports.empty() ? &mImports.back() : nullptr;
}

sbhost::ImportRecord& HostCore::BeginImport(const std::string& file, bool suppressPrompts)
{
    mImports.emplace_back();
    mImports.back().file = file;
    mImports.back().suppressPrompts = suppressPrompts;
    mInImport = true;
    return mImports.back();
}

void HostCore::EndImport(int result)
{
    // The result must be stored before the flag drops, because CurrentImport answers null from
    // then on.
    if (sbhost::ImportRecord* record = CurrentImport())
        record->result = result;
    mInImport = false;
}

void HostCore::Event(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    sbhost::ImportRecord* record = CurrentImport();
    (record ? record : &mSession)->events.push_back(text);
    if (Tracing())
        mTrace.push_back(text);
}

bool HostCore::SuppressingPrompts() const
{
    return mInImport && !mImports.empty() && mImports.back().suppressPrompts;
}

namespace sbhost {

void Reset()
{
    HostCore::Get().Reset();
}

void SetOptions(const HostOptions& options)
{
    HostCore::Get().Options() = options;
}

const HostOptions& GetOptions()
{
    return HostCore::Get().Options();
}

HostNode* RootNode()
{
    return HostCore::Get().Root();
}

HostNode* FindNode(const char* name)
{
    return name ? HostCore::Get().FindNode(name) : nullptr;
}

// Depth-first with each parent ahead of its children; the root itself is left out.
std::vector<HostNode*> AllNodes()
{
    std::vector<HostNode*> nodes;
    std::vector<HostNode*> stack{RootNode()};
    while (!stack.empty()) {
        HostNode* node = stack.back();
        stack.pop_back();
        if (!node->IsRootNode())
            nodes.push_back(node);
        const std::vector<HostNode*>& children = node->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
    return nodes;
}

void AddFault(const std::string& text)
{
    HostCore::Get().Fault(text);
}

const std::vector<std::string>& Faults()
{
    return HostCore::Get().Faults();
}

const std::vector<std::string>& TraceLines()
{
    return HostCore::Get().TraceLines();
}

std::string Quote(const std::string& text)
{
    std::string out = "\"";
    // Unsigned, so that bytes from 0x80 up print as two hex digits, such as \xE9, and are not
    // sign-extended past the buffer.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

// Expects the cursor just after the opening quote and leaves it just after the closing one. On
// failure the cursor is unmoved, but text may hold the part already decoded.
bool Unquote(const char*& cursor, std::string& text)
{
    text.clear();
    const char* p = cursor;
    while (*p && *p != '"') {
        if (*p != '\\') {
            text += *p++;
            continue;
        }
        ++p;
        if (*p == '"' || *p == '\\') {
            text += *p++;
        } else if (*p == 'x') {
            int high = HexValue(p[1]);
            // The second digit is read only when the first is valid, so a text ending early is not
            // read past its zero. For \x41 the result is 4 * 16 + 1 = 65, the letter A.
            int low = high < 0 ? -1 : HexValue(p[2]);
            if (low < 0)
                return false;
            text += char(high * 16 + low);
            p += 3;
        } else {
            return false;
        }
    }
    if (*p != '"')
        return false;
    cursor = p + 1;
    return true;
}

}  // namespace sbhost

void DebugPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    HostCore::Get().Listener().push_back(FormatV(format, args));
    va_end(args);
}

// For blocks from the C heap only; memory from HostCore::Allocate must not come here. Null is
// accepted and does nothing.
void zfree(void* block)
{
    std::free(block);
}
