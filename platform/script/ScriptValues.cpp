/*
 * Implements script values, the heap that decides how long they live, their printed forms and the
 * listener output. Value's operator new notes each block as pending; the constructor claims that
 * note and hands the value to the newest allocation frame, or to the loose list when no frame is
 * open. A value built any other way finds no note and is marked permanent, outside the heap's
 * care. Popping a frame deletes its values, so one that must outlive it needs make_heap_permanent
 * first.
 */
#include "platform/script/Script.h"

#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostText.h"
#include "platform/script/ScriptHeap.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <new>

UndefinedValue undefined;
UnsuppliedValue unsupplied;
OkValue ok;
BooleanValue true_value(true);
BooleanValue false_value(false);

namespace sbscript {

namespace {

// Blocks operator new handed out whose value is not built yet.
thread_local std::vector<void*> tPending;

}  // namespace

Heap& TheHeap()
{
    static Heap* heap = new Heap();
    return *heap;
}

void Heap::Adopt(Value* v)
{
    if (frames.empty())
        loose.push_back(v);
    else
        frames.back().push_back(v);
}

// Searches from the newest frame and value backwards. A value found in no frame is left alone.
void Heap::Keep(Value* v)
{
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        auto it = std::find(frame->rbegin(), frame->rend(), v);
        if (it != frame->rend()) {
            // A reverse iterator's base lies one past its element, so it is advanced once before
            // conversion to erase the match itself.
            frame->erase(std::next(it).base());
            loose.push_back(v);
            return;
        }
    }
}

void Heap::Pop()
{
    if (frames.empty()) {
        HostCore::Get().Fault("pop_alloc_frame without push_alloc_frame");
        return;
    }
    // The frame leaves the list before its values are deleted, so a destructor that reaches the
    // heap does not meet a frame being emptied.
    std::vector<Value*> values = std::move(frames.back());
    frames.pop_back();
    for (Value* v : values)
        delete v;
}

// Values moved out by Keep are deleted too; interned names and the static values are not in these
// lists and survive.
void Heap::Clear()
{
    for (auto& frame : frames)
        for (Value* v : frame)
            delete v;
    frames.clear();
    for (Value* v : loose)
        delete v;
    loose.clear();
}

// Several blocks can be pending at once when one new expression is an argument of another, so the
// match is by address, not by order.
bool Heap::TakeNextOnHeap(void* block)
{
    for (auto it = tPending.rbegin(); it != tPending.rend(); ++it) {
        if (*it == block) {
            tPending.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

void Heap::MarkNextOnHeap(void* block)
{
    tPending.push_back(block);
}

// 100 gives "100.0" and 1e10 gives "1e+10". The "n" in the search set keeps "nan" and "inf" from
// gaining a point.
std::string FloatText(double v)
{
    if (v == 0)
        return "0.0";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 7);
    std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("nan");
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text;
}

}  // namespace sbscript

Value::Value(ValueKind kind) : mKind(kind)
{
    if (sbscript::Heap::TakeNextOnHeap(this))
        sbscript::TheHeap().Adopt(this);
    else
        permanent = true;
}

Value::~Value() = default;

void* Value::operator new(std::size_t size)
{
    void* block = ::operator new(size);
    sbscript::Heap::MarkNextOnHeap(block);
    return block;
}

void Value::operator delete(void* block)
{
    ::operator delete(block);
}

// The flag makes a second call do nothing, so the value enters the loose list once.
Value* Value::make_heap_permanent()
{
    if (!permanent) {
        permanent = true;
        sbscript::TheHeap().Keep(this);
    }
    return this;
}

// Makes a new value on each call; equal numbers are not shared.
Value* Integer::intern(int v)
{
    return new Integer(v);
}

std::string Integer::Print() const
{
    return std::to_string(mValue);
}

Value* Float::intern(float v)
{
    return new Float(v);
}

std::string Float::Print() const
{
    return sbscript::FloatText(double(mValue));
}

// Names are shared with case folded, and the first spelling is kept. The global new skips the
// pending note.
Value* Name::intern(const char* text)
{
    static std::map<std::string, Name*>* names = new std::map<std::string, Name*>();
    std::string key = sbhost::LowerAscii(text ? text : "");
    auto it = names->find(key);
    if (it != names->end())
        return it->second;
    // Interned names live as long as the process, outside every frame.
    Name* name = ::new Name(text);
    names->emplace(key, name);
    return name;
}

std::string String::Print() const
{
    return sbhost::Quote(mText);
}

std::string NodeValue::Print() const
{
    if (!mNode)
        return "$<none>";
    if (mNode->IsDeleted())
        return "$<deleted>";
    std::string text = "$'";
    for (char c : std::string(mNode->GetName())) {
        // Escapes for the inner single quotes; Quote then treats the whole text again for the
        // outer ones.
        if (c == '\\' || c == '\'')
            text += '\\';
        text += c;
    }
    return sbhost::Quote(text + "'");
}

void CharStream::Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    Write(text);
}

namespace {

class ListenerStream : public CharStream
{
public:
    void Write(const std::string& text) override { HostCore::Get().Listener().push_back(text); }
    std::string Print() const override { return "Listener"; }
};

}  // namespace

CharStream* GetCurrentOutput()
{
    static ListenerStream* listener = ::new ListenerStream();
    return listener;
}

// ---------------------------------------------------------- frames

namespace {

thread_local ValueFrame* tFrame = nullptr;
thread_local bool tInitialised = false;

}  // namespace

void init_thread_locals()
{
    tInitialised = true;
}

ValueFrame* GetValueFrame()
{
    return tFrame;
}

void SetValueFrame(ValueFrame* frame)
{
    tFrame = frame;
}

void push_alloc_frame()
{
    sbscript::TheHeap().frames.emplace_back();
}

void pop_alloc_frame()
{
    sbscript::TheHeap().Pop();
}
