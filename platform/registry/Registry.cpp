/*
 * Keeps a tree of registry keys and values in memory and mirrors it to a text file. Calls that
 * read or change a key go through OnKey, which turns a Key number into a Handle, checks its access
 * and runs the body under Guarded; the first such call loads the user's file unless UseStoreFile
 * chose a store before. A change edits the Node tree first and then has Save rewrite the whole
 * file. Handles point straight into the tree, so choosing another store drops them together with
 * the nodes.
 */
#include "platform/registry/Registry.h"

#include "platform/os/OsDirectory.h"
#include "platform/os/OsFile.h"
#include "platform/os/OsPath.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace sbreg {

namespace {

// The order is that of the Key numbers, as Find takes key - ClassesRoot for the index. The names
// also begin the paths in the store file, so after renaming one, Parse would drop what was stored
// under it.
constexpr const char* HiveNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",     "HKEY_LOCAL_MACHINE",
                                     "HKEY_USERS",        "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                                     "HKEY_DYN_DATA"};
constexpr int HiveCount = 7;

// Bounds on what a value may hold and on a line of the store file.
constexpr std::size_t MaxValueSize = 1 << 20;
constexpr std::size_t MaxNameLength = 16383;
// Room for the longest value line: two hex digits a byte make 2097152, a fully escaped name takes
// 3 * 16383 + 1 = 49150, and the type and blanks fit in what is left of 2162748.
constexpr std::size_t MaxLineLength = 2 * MaxValueSize + 4 * MaxNameLength + 64;
constexpr const char* StoreHeader = "scenebridge registry 1";

// Names match without regard to ASCII case, so Software and SOFTWARE are one key; other bytes,
// those of UTF-8 sequences included, must be equal.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

std::uint64_t FileTimeNow()
{
    using namespace std::chrono;
    // Counts in steps of 100 nanoseconds, so a second adds 10000000; the constant moves the start
    // from 1970 back to 1601, as in a Windows FILETIME.
    auto ticks = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    return std::uint64_t(ticks) + 116444736000000000ull;
}

struct Value
{
    std::string name;
    std::uint32_t type;
    std::vector<unsigned char> data;
};

// A key of the tree. Children are held through pointers so that a Node keeps its address while its
// parent's vector grows; Handle::node relies on that. Values are held directly, so a pointer from
// FindValue lasts only until the vector changes.
struct Node
{
    std::string name;
    std::string className;
    std::vector<std::unique_ptr<Node>> children;
    std::vector<Value> values;
    // Not written to the store file: a key loaded from it has 0 until SetValue stamps it.
    std::uint64_t lastWrite = 0;

    Node* Child(std::string_view childName) const
    {
        for (const auto& child : children)
            if (SameName(child->name, childName))
                return child.get();
        return nullptr;
    }
    Value* FindValue(std::string_view valueName)
    {
        for (Value& value : values)
            if (SameName(value.name, valueName))
                return &value;
        return nullptr;
    }
};

// An open key. A null node marks a free slot in mHandles that NewHandle may give out again.
struct Handle
{
    Node* node;
    std::uint32_t access;
};

// The names of a backslash-separated path; empty parts are skipped.
std::vector<std::string_view> Split(const char* path)
{
    // The views point into path, which must outlive them. A null path gives no parts.
    std::vector<std::string_view> parts;
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        std::size_t cut = rest.find('\\');
        std::string_view part = rest.substr(0, cut);
        if (!part.empty())
            parts.push_back(part);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    return parts;
}

// Store-file texts: '=' and the text with '%', blanks and control bytes as %XX.
std::string Escape(std::string_view text)
{
    // The leading '=' keeps an empty text from being an empty field, and with blanks escaped a
    // blank can part the fields: My Key 5% becomes =My%20Key%205%25. Backslashes stay as they are.
    std::string out = "=";
    for (unsigned char c : text) {
        if (c <= ' ' || c == '%' || c == 0x7F) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

// Both cases are read, as Escape writes capitals and Hex small letters.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool Unescape(std::string_view field, std::string& out)
{
    if (field.empty() || field[0] != '=')
        return false;
    out.clear();
    for (std::size_t i = 1; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        // Both digits must lie inside the field: =a%4 fails, =a%41 gives aA.
        int high = i + 2 < field.size() ? HexDigit(field[i + 1]) : -1;
        int low = high >= 0 ? HexDigit(field[i + 2]) : -1;
        if (low < 0)
            return false;
        out += char(high * 16 + low);
        i += 2;
    }
    return true;
}

std::string Hex(const std::vector<unsigned char>& data)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : data) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

bool Unhex(std::string_view field, std::vector<unsigned char>& out)
{
    out.clear();
    if (field == "-")
        return true;
    // Refusing an odd count also keeps field[i + 1] below inside the field.
    if (field.size() % 2 != 0 || field.size() / 2 > MaxValueSize)
        return false;
    for (std::size_t i = 0; i < field.size(); i += 2) {
        int high = HexDigit(field[i]);
        int low = HexDigit(field[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    // A blank at the very end adds no field, which is why Hex writes a dash for no data: Parse
    // counts on four fields in a value line.
    while (!line.empty()) {
        std::size_t cut = line.find(' ');
        fields.push_back(line.substr(0, cut));
        line = cut == std::string_view::npos ? std::string_view() : line.substr(cut + 1);
    }
    return fields;
}

class Store
{
public:
    Store()
    {
        for (int i = 0; i < HiveCount; ++i)
            mHives[i].name = HiveNames[i];
    }

    // The user's store, unless a store was chosen before the first use.
    void ChooseDefault()
    {
        if (mChosen)
            return;
        char folder[sbos::PathMax + 1];
        // The temporary string behind c_str() lives to the end of this statement, so Choose can
        // still read it. Without a configuration folder the store stays in memory.
        Choose(sbos::GetUserConfigFolder(folder, sizeof folder) ? (std::string(folder) + "/scenebridge/registry").c_str()
                                                                 : nullptr);
    }

    void Choose(const char* path)
    {
        mChosen = true;
        Reset(path ? path : "");
        if (path)
            Load(path);
    }

    // Null for a handle that names nothing.
    Handle* Find(Key key)
    {
        if (key >= ClassesRoot && key < ClassesRoot + HiveCount) {
            // Hives take no slot in mHandles. Each lookup of one refills the single mHiveHandle,
            // so the result holds only until the next Find of a hive.
            mHiveHandle = {&mHives[key - ClassesRoot], AllAccess};
            return &mHiveHandle;
        }
        // Numbers are slot index plus one, which keeps 0 free to mean no key.
        if (key == 0 || key > mHandles.size() || !mHandles[key - 1].node)
            return nullptr;
        return &mHandles[key - 1];
    }

    Key NewHandle(Node* node, std::uint32_t access)
    {
        // The first free slot is used again: with 1, 2 and 3 open, closing 2 makes the next handle
        // 2. Growing the vector may move the handles, so a Handle reference from before the call
        // must not be used after it.
        for (std::size_t i = 0; i < mHandles.size(); ++i)
            if (!mHandles[i].node) {
                mHandles[i] = {node, access};
                return i + 1;
            }
        mHandles.push_back({node, access});
        return mHandles.size();
    }

    bool Close(Key key)
    {
        if (key >= ClassesRoot && key < ClassesRoot + HiveCount)
            return true;
        Handle* handle = Find(key);
        if (!handle)
            return false;
        // The slot stays, so the numbers of other open keys keep their meaning.
        handle->node = nullptr;
        return true;
    }

    // After every change; a store that cannot be written keeps the change in memory.
    void Save() const
    {
        if (mFile.empty())
            return;
        std::string text = std::string(StoreHeader) + "\n";
        for (int i = 0; i < HiveCount; ++i)
            Write(mHives[i], mHives[i].name, text);
        std::size_t slash = mFile.rfind('/');
        std::string folder = slash == std::string::npos ? "." : mFile.substr(0, slash);
        sbos::CreateDirectory(folder.c_str(), true);
        char temporary[sbos::PathMax + 1];
        // The temporary lies in the target's own folder because a rename works only within one
        // file system.
        sbos::File* out = sbos::FileCreateTemp(folder.c_str(), "registry.", temporary, sizeof temporary);
        if (!out)
            return;
        bool written = sbos::FileWrite(out, text.data(), text.size()) == text.size();
        // FileClose comes first so that the stream is closed even after a short write, and because
        // the last flush can fail too. Any failure removes the temporary and leaves the former
        // store in place.
        if (!sbos::FileClose(out) || !written || !sbos::RenameFile(temporary, mFile.c_str()))
            sbos::RemoveFile(temporary);
    }

private:
    void Reset(const std::string& file)
    {
        // Nodes and the handles pointing at them must go together. The hives themselves and their
        // names stay, so hive numbers go on working.
        for (Node& hive : mHives) {
            hive.children.clear();
            hive.values.clear();
            hive.className.clear();
        }
        mHandles.clear();
        mFile = file;
    }

    void Load(const std::string& file)
    {
        sbos::File* in = sbos::FileOpen(file.c_str(), "rb");
        if (!in)
            return;
        std::string line;
        bool first = true;
        Node* current = nullptr;
        while (ReadLine(in, line)) {
            // The first line must equal StoreHeader, otherwise nothing is read. From then on
            // current carries the key from one line to the next.
            if (first && line != StoreHeader)
                break;
            if (!first)
                current = Parse(line, current);
            first = false;
        }
        sbos::FileClose(in);
    }

    // False at the end; a line longer than the store ever writes is passed over.
    static bool ReadLine(sbos::File* in, std::string& line)
    {
        line.clear();
        char chunk[4096];
        bool any = false;
        bool tooLong = false;
        // A line longer than chunk comes in several pieces, the one ending in a newline being the
        // last. A final line without a newline still counts, through any.
        while (sbos::FileReadLine(in, chunk, sizeof chunk)) {
            any = true;
            std::size_t n = std::strlen(chunk);
            bool end = n > 0 && chunk[n - 1] == '\n';
            // Past the limit the rest is still read up to the newline, so that the next call
            // starts on a new line. The caller gets an empty line, which Parse ignores.
            if (!tooLong && line.size() + n <= MaxLineLength)
                line.append(chunk, end ? n - 1 : n);
            else
                tooLong = true;
            if (end)
                break;
        }
        if (tooLong)
            line.clear();
        return any;
    }

    // One line of the store; the key that following value lines belong to.
    Node* Parse(const std::string& line, Node* current)
    {
        std::vector<std::string_view> fields = Fields(line);
        std::string text;
        if (fields.size() == 3 && fields[0] == "K" && Unescape(fields[1], text)) {
            std::vector<std::string_view> parts = Split(text.c_str());
            Node* node = nullptr;
            // The first part has to name a hive. Otherwise node stays null, and the values that
            // follow are passed over until a K line gives a key again.
            for (int i = 0; i < HiveCount && !parts.empty(); ++i)
                if (SameName(parts[0], HiveNames[i]))
                    node = &mHives[i];
            for (std::size_t i = 1; node && i < parts.size(); ++i)
                node = Descend(node, parts[i]);
            // parts holds views into text, so text may be overwritten only now that the path has
            // been walked.
            if (node && Unescape(fields[2], text))
                node->className = text;
            return node;
        }
        Value value;
        unsigned long type = 0;
        if (current && fields.size() == 4 && fields[0] == "V" && std::sscanf(std::string(fields[1]).c_str(), "%lu", &type) == 1 &&
            Unescape(fields[2], value.name) && value.name.size() <= MaxNameLength && Unhex(fields[3], value.data)) {
            value.type = std::uint32_t(type);
            // A name met twice takes the later type and data, so names stay unique within a key.
            if (Value* existing = current->FindValue(value.name))
                *existing = std::move(value);
            else
                current->values.push_back(std::move(value));
        }
        return current;
    }

    // Makes the child when it is missing, so a K line may name a key whose parents had no line of
    // their own.
    static Node* Descend(Node* node, std::string_view name)
    {
        if (Node* child = node->Child(name))
            return child;
        node->children.push_back(std::make_unique<Node>());
        Node* child = node->children.back().get();
        child->name = name;
        return child;
    }

    static void Write(const Node& node, const std::string& path, std::string& text)
    {
        // Values come right after their own K line and before the children, as Parse gives a V
        // line to the current key. A key App below HKEY_CURRENT_USER, with a value n of type 4 and
        // bytes 01 00, gives the lines K =HKEY_CURRENT_USER\App = and V 4 =n 0100.
        text += "K " + Escape(path) + " " + Escape(node.className) + "\n";
        for (const Value& value : node.values)
            text += "V " + std::to_string(value.type) + " " + Escape(value.name) + " " + Hex(value.data) + "\n";
        for (const auto& child : node.children)
            Write(*child, path + "\\" + child->name, text);
    }

    Node mHives[HiveCount];
    Handle mHiveHandle{};
    std::vector<Handle> mHandles;
    // Empty for a store kept in memory alone; Save then does nothing.
    std::string mFile;
    bool mChosen = false;
};

Store& TheStore()
{
    // Built at the first call. If that runs out of memory, the next call tries again.
    static Store store;
    return store;
}

// No exception leaves this layer: running out of memory is an error code.
template <class Body>
long Guarded(Body body)
{
    try {
        Store& store = TheStore();
        store.ChooseDefault();
        return body(store);
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
}

// The body runs on the key's handle, once the handle is known to have the access needed.
template <class Body>
long OnKey(Key key, std::uint32_t needed, Body body)
{
    return Guarded([&](Store& store) -> long {
        Handle* handle = store.Find(key);
        if (!handle)
            return InvalidHandle;
        // A needed of 0 accepts any open handle. With several bits in needed, one of them in the
        // handle is enough.
        if (needed && !(handle->access & needed))
            return AccessDenied;
        return body(store, *handle);
    });
}

// Copies a value's bytes the way the query calls do.
long CopyOut(const std::vector<unsigned char>& bytes, void* data, std::uint32_t* size)
{
    if (data && !size)
        return InvalidParameter;
    if (!size)
        return Success;
    std::uint32_t needed = std::uint32_t(bytes.size());
    // With 10 bytes stored and *size 4, *size becomes 10 and nothing is copied. Without data the
    // call only reports the size, so a caller can ask first and then allocate.
    if (data && *size < needed) {
        *size = needed;
        return MoreData;
    }
    if (data && needed)
        std::memcpy(data, bytes.data(), needed);
    *size = needed;
    return Success;
}

}  // namespace

long ConnectRegistry(const char* machine, Key hive, Key* result)
{
    if (!result)
        return InvalidParameter;
    *result = 0;
    // The result is the hive's own number, so nothing but a hive can be asked for and no handle
    // slot is used.
    if (hive < ClassesRoot || hive >= ClassesRoot + HiveCount)
        return InvalidHandle;
    if (machine && machine[0])
        return BadNetPath;
    *result = hive;
    return Success;
}

// Walks the path from the parent and makes each part that is missing. className goes to every key
// made on the way, while existing ones keep theirs. An empty path gives another handle to the
// parent itself.
long CreateKey(Key parent, const char* path, const char* className, std::uint32_t, std::uint32_t access,
               std::uint32_t* disposition, Key* result)
{
    if (!result)
        return InvalidParameter;
    *result = 0;
    return OnKey(parent, 0, [&](Store& store, Handle& handle) {
        // Copied out first, since NewHandle may move the Handle this reference names.
        Node* node = handle.node;
        bool created = false;
        for (std::string_view part : Split(path)) {
            if (part.size() > 255)
                return InvalidParameter;
            Node* child = node->Child(part);
            if (!child) {
                node->children.push_back(std::make_unique<Node>());
                child = node->children.back().get();
                child->name = part;
                child->className = className ? className : "";
                child->lastWrite = FileTimeNow();
                created = true;
            }
            node = child;
        }
        *result = store.NewHandle(node, access);
        if (disposition)
            *disposition = created ? CreatedNewKey : OpenedExistingKey;
        if (created)
            store.Save();
        return Success;
    });
}

long OpenKey(Key parent, const char* path, std::uint32_t access, Key* result)
{
    if (!result)
        return InvalidParameter;
    *result = 0;
    return OnKey(parent, 0, [&](Store& store, Handle& handle) {
        Node* node = handle.node;
        // node goes null at the first missing part; *result is still 0 then, and nothing has been
        // created.
        for (std::string_view part : Split(path))
            if (!(node = node->Child(part)))
                return FileNotFound;
        *result = store.NewHandle(node, access);
        return Success;
    });
}

long CloseKey(Key key)
{
    return Guarded([&](Store& store) { return store.Close(key) ? Success : InvalidHandle; });
}

long QueryInfoKey(Key key, char* className, std::uint32_t* classLength, KeyInfo* info)
{
    return OnKey(key, 0, [&](Store&, Handle& handle) {
        const Node& node = *handle.node;
        // Filled before the class name is looked at, so info is complete even when the call
        // returns MoreData. Lengths leave out the terminator: subkeys ab and abcde give
        // maxSubKeyLength 5.
        if (info) {
            *info = {};
            info->subKeys = std::uint32_t(node.children.size());
            info->values = std::uint32_t(node.values.size());
            for (const auto& child : node.children) {
                info->maxSubKeyLength = std::max(info->maxSubKeyLength, std::uint32_t(child->name.size()));
                info->maxClassLength = std::max(info->maxClassLength, std::uint32_t(child->className.size()));
            }
            for (const Value& value : node.values) {
                info->maxValueNameLength = std::max(info->maxValueNameLength, std::uint32_t(value.name.size()));
                info->maxValueLength = std::max(info->maxValueLength, std::uint32_t(value.data.size()));
            }
            info->lastWriteTime = node.lastWrite;
        }
        if (className && classLength) {
            // The length counts the terminator on the way in and leaves it out on the way out: a
            // class of 3 bytes needs 4 and reports 3.
            if (*classLength <= node.className.size()) {
                *classLength = std::uint32_t(node.className.size());
                return MoreData;
            }
            std::memcpy(className, node.className.c_str(), node.className.size() + 1);
        }
        if (classLength)
            *classLength = std::uint32_t(node.className.size());
        return Success;
    });
}

long QueryValue(Key key, const char* name, std::uint32_t* type, void* data, std::uint32_t* size)
{
    return OnKey(key, QueryValueAccess, [&](Store&, Handle& handle) {
        // A null name means the value with the empty name, as in SetValue and DeleteValue.
        Value* value = handle.node->FindValue(name ? name : "");
        if (!value)
            return FileNotFound;
        // Set before CopyOut, so the type arrives even with MoreData.
        if (type)
            *type = value->type;
        return CopyOut(value->data, data, size);
    });
}

long SetValue(Key key, const char* name, std::uint32_t type, const void* data, std::uint32_t size)
{
    return OnKey(key, SetValueAccess, [&](Store& store, Handle& handle) {
        std::string_view valueName = name ? name : "";
        if ((!data && size) || size > MaxValueSize || valueName.size() > MaxNameLength)
            return InvalidParameter;
        const auto* bytes = static_cast<const unsigned char*>(data);
        // Copied in full before the tree is touched, so running out of memory here leaves the old
        // value whole. Null data with size 0 makes an empty value.
        Value value{std::string(valueName), type, std::vector<unsigned char>(bytes, bytes + size)};
        Node& node = *handle.node;
        if (Value* existing = node.FindValue(valueName))
            *existing = std::move(value);
        else
            node.values.push_back(std::move(value));
        node.lastWrite = FileTimeNow();
        store.Save();
        return Success;
    });
}

long EnumValue(Key key, std::uint32_t index, char* name, std::uint32_t* nameLength, std::uint32_t* type, void* data,
               std::uint32_t* size)
{
    return OnKey(key, QueryValueAccess, [&](Store&, Handle& handle) {
        if (!name || !nameLength)
            return InvalidParameter;
        const std::vector<Value>& values = handle.node->values;
        // Indexes follow the vector, so a caller counts up from 0 until NoMoreItems. DeleteValue
        // moves later values down by one, which shifts an enumeration under way.
        if (index >= values.size())
            return NoMoreItems;
        const Value& value = values[index];
        // The terminator needs room as well, so abc takes 4. When the name does not fit,
        // *nameLength is left as it was.
        if (*nameLength <= value.name.size())
            return MoreData;
        std::memcpy(name, value.name.c_str(), value.name.size() + 1);
        *nameLength = std::uint32_t(value.name.size());
        if (type)
            *type = value.type;
        return CopyOut(value.data, data, size);
    });
}

long EnumKey(Key key, std::uint32_t index, char* name, std::uint32_t* nameLength)
{
    return OnKey(key, EnumerateSubKeysAccess, [&](Store&, Handle& handle) {
        if (!name || !nameLength)
            return InvalidParameter;
        const auto& children = handle.node->children;
        // Children stand in the order they were made or read.
        if (index >= children.size())
            return NoMoreItems;
        const std::string& child = children[index]->name;
        if (*nameLength <= child.size())
            return MoreData;
        std::memcpy(name, child.c_str(), child.size() + 1);
        *nameLength = std::uint32_t(child.size());
        return Success;
    });
}

long DeleteValue(Key key, const char* name)
{
    return OnKey(key, SetValueAccess, [&](Store& store, Handle& handle) {
        std::vector<Value>& values = handle.node->values;
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (SameName(it->name, name ? name : "")) {
                // erase makes the iterator invalid, so the loop must end here; names are unique
                // within a key, and no second match is left behind.
                values.erase(it);
                store.Save();
                return Success;
            }
        }
        return FileNotFound;
    });
}

void UseStoreFile(const char* path)
{
    try {
        // Goes to Choose directly, not through Guarded, so the default file is not loaded first.
        // Keys opened before are dropped, and a null path gives a store in memory alone.
        TheStore().Choose(path);
    } catch (const std::bad_alloc&) {
        // The tree stays as far as it was read.
    }
}

}  // namespace sbreg
