#pragma once
// The stand-in for the host's script engine: script values, primitives that
// plug-ins register at load, value and allocation frames, streams, the
// parser and evaluation. It compiles a closed set of forms (calls of
// functions and primitives, $'...' node literals with property reads,
// assignments and method calls, global assignments, the attributes
// definition and custAttributes.add, the superclasses that script extensions
// register and their classes); any other text is a fault. Refused texts and
// modelled forms that fail while running throw the engine's ScriptError.
#include <cstdarg>
#include <exception>
#include <string>
#include <utility>
#include <vector>

class HostNode;
struct Matrix3;

// The engine's script error: thrown by compiling a text outside the modelled
// forms and by a modelled form that fails while it runs.
class ScriptError : public std::exception
{
public:
    explicit ScriptError(std::string text) : mText(std::move(text)) {}
    const char* what() const noexcept override { return mText.c_str(); }

private:
    std::string mText;
};

enum class ValueKind { Undefined, Unsupplied, Ok, Boolean, Integer, Float, Name, String, Node, Matrix, Point, Code,
                       AttributeDefinition, Class, SuperClass, Array };

class Value
{
public:
    explicit Value(ValueKind kind);
    virtual ~Value();
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    // Values made with new belong to the allocation frame open then and go
    // when it is popped, unless made permanent.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    ValueKind Kind() const { return mKind; }
    // Keeps the value until the engine is reset.
    Value* make_heap_permanent();

    // Conversions; a value that has no such form answers 0, "", false, null.
    virtual int ToInteger() const { return 0; }
    virtual float ToFloat() const { return 0; }
    virtual std::string ToText() const { return std::string(); }
    virtual bool ToBool() const { return false; }
    virtual HostNode* ToNode() const { return nullptr; }
    // How the dump prints the value.
    virtual std::string Print() const = 0;

    bool permanent = false;

private:
    ValueKind mKind;
};

class UndefinedValue : public Value
{
public:
    UndefinedValue() : Value(ValueKind::Undefined) {}
    std::string Print() const override { return "undefined"; }
};

class UnsuppliedValue : public Value
{
public:
    UnsuppliedValue() : Value(ValueKind::Unsupplied) {}
    std::string Print() const override { return "unsupplied"; }
};

class OkValue : public Value
{
public:
    OkValue() : Value(ValueKind::Ok) {}
    std::string Print() const override { return "OK"; }
};

class BooleanValue : public Value
{
public:
    explicit BooleanValue(bool v) : Value(ValueKind::Boolean), mValue(v) {}
    bool ToBool() const override { return mValue; }
    int ToInteger() const override { return mValue ? 1 : 0; }
    std::string Print() const override { return mValue ? "true" : "false"; }

private:
    bool mValue;
};

extern UndefinedValue undefined;
extern UnsuppliedValue unsupplied;
extern OkValue ok;
extern BooleanValue true_value;
extern BooleanValue false_value;

class Integer : public Value
{
public:
    explicit Integer(int v) : Value(ValueKind::Integer), mValue(v) {}
    static Value* intern(int v);
    int ToInteger() const override { return mValue; }
    float ToFloat() const override { return float(mValue); }
    std::string Print() const override;

private:
    int mValue;
};

class Float : public Value
{
public:
    explicit Float(float v) : Value(ValueKind::Float), mValue(v) {}
    static Value* intern(float v);
    int ToInteger() const override { return int(mValue); }
    float ToFloat() const override { return mValue; }
    std::string Print() const override;

private:
    float mValue;
};

// Names compare without regard to ASCII case; one value per name.
class Name : public Value
{
public:
    explicit Name(const char* text) : Value(ValueKind::Name), mText(text ? text : "") {}
    static Value* intern(const char* text);
    std::string ToText() const override { return mText; }
    std::string Print() const override { return "#" + mText; }

private:
    std::string mText;
};

class String : public Value
{
public:
    explicit String(const char* text) : Value(ValueKind::String), mText(text ? text : "") {}
    std::string ToText() const override { return mText; }
    std::string Print() const override;

private:
    std::string mText;
};

class NodeValue : public Value
{
public:
    explicit NodeValue(HostNode* node) : Value(ValueKind::Node), mNode(node) {}
    HostNode* ToNode() const override { return mNode; }
    std::string Print() const override;

private:
    HostNode* mNode;
};

// A character stream: a text to compile, or the listener.
class CharStream : public Value
{
public:
    CharStream() : Value(ValueKind::String) {}
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void Write(const std::string& text) = 0;
};

class StringStream : public CharStream
{
public:
    explicit StringStream(const char* text) : mText(text ? text : "") {}
    // The preparatory call before compiling: back to the start.
    void Prepare() { mAt = 0; }
    void Close() { mClosed = true; }
    const std::string& Text() const { return mText; }
    void Write(const std::string& text) override { mText += text; }
    std::string Print() const override { return "StringStream"; }

private:
    std::string mText;
    std::size_t mAt = 0;
    bool mClosed = false;
};

// The output stream of the calling thread: the listener.
CharStream* GetCurrentOutput();

// Compiled text; evaluating it runs its statements and answers the last
// one's value, or throws the script error of the statement that failed.
class CodeValue : public Value
{
public:
    CodeValue() : Value(ValueKind::Code) {}
    ~CodeValue() override;
    Value* Evaluate();
    std::string Print() const override { return "code"; }

    struct Program;
    Program* program = nullptr;
    std::string source;
};

class Parser : public Value
{
public:
    explicit Parser(CharStream* errors) : Value(ValueKind::Code), mErrors(errors) {}
    // The whole stream as code; a text outside the modelled forms is a
    // fault and throws.
    Value* compile_all(CharStream* source);
    std::string Print() const override { return "Parser"; }

private:
    CharStream* mErrors;
};

// ---------------------------------------------------------- primitives

using PrimitiveFunction = Value* (*)(Value** arguments, int count);

// A global function of the engine, registered while the object lives.
class Primitive
{
public:
    Primitive(const char* name, PrimitiveFunction function, int flags = 0);
    ~Primitive();
    Primitive(const Primitive&) = delete;
    Primitive& operator=(const Primitive&) = delete;
    const char* GetName() const { return mName.c_str(); }
    PrimitiveFunction GetFunction() const { return mFunction; }

private:
    std::string mName;
    PrimitiveFunction mFunction;
};

// ------------------------------------------------------------ classes

// A class of the language; prints as its name.
class ClassValue : public Value
{
public:
    explicit ClassValue(const char* name);
    ~ClassValue() override;
    std::string Print() const override;

private:
    std::string mName;
};

// The class script extensions give their superclasses as parent.
extern ClassValue non_reftarg_maxwrapper_class;

// Values the array owns, printed as #(a, b).
class ArrayValue : public Value
{
public:
    ArrayValue();
    ~ArrayValue() override;
    // Takes a value made outside every frame (with ::new).
    void Append(Value* owned);
    int Count() const { return int(mItems.size()); }
    std::string Print() const override;

private:
    std::vector<Value*> mItems;
};

using SuperClassCreator = Value* (*)(Value** arguments, int count);

// A superclass of host classes (a host super class id) under a script name,
// registered while the object lives: scripts name it, and its .classes are
// the host's classes of that id. The two further values belong to the
// engine and are kept as given.
class MAXSuperClass : public Value
{
public:
    MAXSuperClass(const char* name, unsigned long superClassId, Value* parentClass, SuperClassCreator creator,
                  unsigned long firstFurther, unsigned long secondFurther);
    ~MAXSuperClass() override;
    std::string Print() const override;
    const std::string& GetName() const { return mName; }
    unsigned long GetSuperClassId() const { return mSuperClassId; }
    Value* GetParentClass() const { return mParentClass; }
    SuperClassCreator GetCreator() const { return mCreator; }
    unsigned long GetFurtherValue(int index) const { return mFurther[index == 0 ? 0 : 1]; }

private:
    std::string mName;
    unsigned long mSuperClassId;
    Value* mParentClass;
    SuperClassCreator mCreator;
    unsigned long mFurther[2];
};

// A script extension's one entry point, LibInit, called once it is loaded.
using ScriptExtensionInit = void (*)();

// ---------------------------------------------------------- frames

// The values a caller keeps from being collected while it works.
struct ValueFrame
{
    ValueFrame* previous = nullptr;
    Value* values[3] = {};
};

void init_thread_locals();
ValueFrame* GetValueFrame();
void SetValueFrame(ValueFrame* frame);
void push_alloc_frame();
void pop_alloc_frame();

// ---------------------------------------------------- for the runner

namespace sbscript {

struct ScriptRecord
{
    std::string text;
    std::string value;
    // The script error's text when one stopped it.
    std::string error;
};

// Every compiled or evaluated text and its value, in order.
const std::vector<ScriptRecord>& Records();
// Runs a text as the host's listener would; answers its value's print form,
// "undefined" when a script error stopped it.
std::string RunText(const std::string& text);
// Allocation frames pushed and not yet popped.
int OpenAllocFrames();
// The primitives now registered, by name.
std::vector<std::string> PrimitiveNames();
// The superclasses now registered, in the order they were made.
std::vector<const MAXSuperClass*> SuperClasses();
// What happened to script extensions and superclasses, one line each: the
// runner's loads and unloads, each superclass made with its values and each
// one destroyed.
const std::vector<std::string>& ExtensionEvents();
void NoteExtensionEvent(const std::string& line);
// Forgets records, events, variables and permanent values; primitives and
// superclasses stay.
void Reset();

}  // namespace sbscript
