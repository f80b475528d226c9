/*
 * Maps file handles to slots in one table and decides what becomes of a written file when its
 * handle ends. Opening takes a slot from the free list, and the handle packs the slot's place with
 * its generation. Each later use looks the slot up again and compares generations, so a handle
 * kept after its release is refused even when the slot serves another file. Writing goes to a
 * temporary file, and the saved mark set through SetSaved tells the closing step whether to commit
 * or discard it.
 */
#include "platform/tk3ds/Tk3dsFiles.h"

#include "platform/os/OsDirectory.h"
#include "platform/os/OsFile.h"
#include "platform/os/OsPath.h"
#include "platform/tk3ds/Tk3dsErrors.h"
#include "platform/tk3ds/Tk3dsFileAccess.h"
#include "platform/tk3ds/Tk3dsHeap.h"

#include <cstring>

namespace sb3ds {

namespace {

// A Closed slot has lost its stream but still belongs to its handle; a Free one belongs to none
// and waits on the free list.
enum class SlotState
{
    Free,
    Open,
    Closed,
};

struct Slot
{
    std::uint32_t generation = 1;
    SlotState state = SlotState::Free;
    bool write = false;
    bool saved = false;
    sbos::File* stream = nullptr;
    Text target;
    Text temp;
};

// Slots stay in place while their handles live, so closed handles may pile
// up beyond the open-file limit; freed slots are reused from the free list.
struct FileTable
{
    Array<Slot> slots;
    Array<std::uint32_t> freeSlots;
    // Counts slots in state Open, which is what the limit applies to, not the size of the table.
    int open = 0;
};

FileTable& Table()
{
    static FileTable table;
    return table;
}

File HandleOf(std::uint32_t index)
{
    // Slot 0 in generation 1 gives 0x100000001. The added 1 keeps the low half from being 0, which
    // Find treats as no file.
    return File{(std::uint64_t(Table().slots[index].generation) << 32) | (index + 1)};
}

Slot* Find(File file)
{
    FileTable& table = Table();
    std::uint64_t index = (file.id & 0xFFFFFFFFu);
    if (index == 0 || index > table.slots.size())
        return nullptr;
    Slot& slot = table.slots[index - 1];
    if (slot.state == SlotState::Free || slot.generation != std::uint32_t(file.id >> 32))
        return nullptr;
    return &slot;
}

// Ends the stream: a saved temporary replaces its target, any other is removed.
void CloseSlot(Slot& slot)
{
    // Makes closing repeatable: releasing a handle after CloseAllFiles neither ends the stream
    // twice nor lowers the open count twice.
    if (slot.state != SlotState::Open)
        return;
    if (slot.write && slot.saved) {
        // A failed commit shows up only on the error stack, as the callers return nothing; the
        // slot counts as closed all the same.
        if (!sbos::FileCommitReplacing(slot.stream, slot.temp.c_str(), slot.target.c_str()))
            PushError(ErrorCannotWrite, "%s", slot.target.c_str());
    } else if (slot.write) {
        sbos::FileDiscardReplacing(slot.stream, slot.temp.c_str());
    } else {
        sbos::FileClose(slot.stream);
    }
    slot.stream = nullptr;
    slot.state = SlotState::Closed;
    --Table().open;
}

bool OpenStream(Slot& slot, const char* path, bool write)
{
    if (!write) {
        slot.stream = sbos::FileOpen(path, "rb");
        return slot.stream != nullptr;
    }
    // Receives the temporary's path, which the slot must keep because both commit and discard need
    // it.
    char name[sbos::PathMax + 1];
    slot.stream = sbos::FileCreateReplacing(path, "wb", name, sizeof name);
    if (!slot.stream)
        return false;
    slot.temp = name;
    return true;
}

}  // namespace

File OpenFile(const char* path, const char* mode)
{
    if (!path || !*path) {
        PushError(ErrorInvalidArgument, "no path");
        return File{};
    }
    if (!mode || (std::strcmp(mode, "rb") != 0 && std::strcmp(mode, "wb") != 0)) {
        PushError(ErrorInvalidArgument, "mode %s", mode ? mode : "(none)");
        return File{};
    }
    FileTable& table = Table();
    if (table.open >= MaxOpenFiles) {
        PushError(ErrorTooManyFiles, "%d", MaxOpenFiles);
        return File{};
    }
    try {
        // With two slots both in use, room for three indexes is reserved before the third slot is
        // made. The push after it then needs no memory, so no slot can be left off the list.
        if (table.freeSlots.empty()) {
            // The free list can then take back every slot without growing.
            table.freeSlots.reserve(table.slots.size() + 1);
            table.slots.emplace_back();
            table.freeSlots.push_back(std::uint32_t(table.slots.size() - 1));
        }
        std::uint32_t index = table.freeSlots.back();
        Slot& slot = table.slots[index];
        slot.target = path;
        bool write = mode[0] == 'w';
        if (!OpenStream(slot, path, write)) {
            PushError(ErrorCannotOpen, "%s", path);
            return File{};
        }
        // Taken off the list only now that the stream is open; after a failed open the slot is
        // still free and the next call uses it again.
        table.freeSlots.pop_back();
        slot.state = SlotState::Open;
        slot.write = write;
        slot.saved = false;
        ++table.open;
        return HandleOf(index);
    } catch (const std::bad_alloc&) {
        PushError(ErrorOutOfMemory);
        return File{};
    }
}

void ReleaseFile(File* file)
{
    if (!file) {
        PushError(ErrorInvalidArgument, "no file");
        return;
    }
    Slot* slot = Find(*file);
    *file = File{};
    if (!slot) {
        PushError(ErrorInvalidArgument, "unknown file");
        return;
    }
    // Must come before the names are cleared, since closing needs both paths to commit the
    // temporary.
    CloseSlot(*slot);
    slot->state = SlotState::Free;
    slot->target.clear();
    slot->temp.clear();
    // Outdates every copy of the old handle: 0x100000001 stops matching once the slot's generation
    // is 2. On wrapping round, 0 is skipped.
    if (++slot->generation == 0)
        slot->generation = 1;
    // Room was reserved when the slot was made, so this cannot fail.
    Table().freeSlots.push_back(std::uint32_t(slot - Table().slots.data()));
}

void CloseAllFiles()
{
    // Generations stay as they are, so Find still knows these handles and Stream can answer
    // "closed file" instead of "unknown file".
    for (Slot& slot : Table().slots)
        CloseSlot(slot);
}

int GetOpenFileCount()
{
    return Table().open;
}

namespace detail {

namespace {

sbos::File* Stream(File file, bool write)
{
    Slot* slot = Find(file);
    if (!slot) {
        PushError(ErrorInvalidArgument, "unknown file");
        return nullptr;
    }
    if (slot->state != SlotState::Open) {
        PushError(ErrorInvalidArgument, "closed file");
        return nullptr;
    }
    // A handle works one way only: reading from a "wb" file is refused just as writing to an "rb"
    // one is.
    if (slot->write != write) {
        PushError(ErrorInvalidArgument, write ? "file not opened for writing" : "file not opened for reading");
        return nullptr;
    }
    return slot->stream;
}

}  // namespace

sbos::File* ReadStream(File file)
{
    return Stream(file, false);
}

sbos::File* WriteStream(File file)
{
    return Stream(file, true);
}

void SetSaved(File file, bool saved)
{
    // Closing reads this mark later. An unknown handle is passed over without an error.
    if (Slot* slot = Find(file))
        slot->saved = saved;
}

}  // namespace detail

}  // namespace sb3ds
