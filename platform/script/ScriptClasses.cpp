// Classes and superclasses of the language, and the superclass registry
// that script extensions fill by constructing their superclass objects.
#include "platform/script/ScriptObjects.h"

#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostText.h"
#include "platform/hostsdk/Inspection.h"
#include "platform/hostsdk/Interface.h"

#include <algorithm>

// Has static storage and is destroyed by the runtime, so it must not be passed to
// ArrayValue::Append, whose array deletes what it holds.
ClassValue non_reftarg_maxwrapper_class("non_reftarg_maxwrapper_class");

namespace sbscript {

namespace {

// Both live as long as the process: a module that is never unloaded
// destroys its superclasses after the engine's own statics are gone.
std::vector<MAXSuperClass*>& Registry()
{
    static std::vector<MAXSuperClass*>* registry = new std::vector<MAXSuperClass*>();
    return *registry;
}

std::vector<std::string>& Events()
{
    static std::vector<std::string>* events = new std::vector<std::string>();
    return *events;
}

}  // namespace

std::vector<const MAXSuperClass*> SuperClasses()
{
    // The list is a copy and can be walked while superclasses come and go, but an entry dangles
    // once its superclass is destroyed.
    return std::vector<const MAXSuperClass*>(Registry().begin(), Registry().end());
}

// Searches in construction order, so of two superclasses whose names SameFolded accepts the
// earlier wins; null means no match.
MAXSuperClass* FindSuperClass(const std::string& name)
{
    for (MAXSuperClass* s : Registry())
        if (sbhost::SameFolded(s->GetName(), name))
            return s;
    return nullptr;
}

const std::vector<std::string>& ExtensionEvents()
{
    return Events();
}

void NoteExtensionEvent(const std::string& line)
{
    Events().push_back(line);
}

void ForgetExtensionEvents()
{
    Events().clear();
}

// Answers "classes" of a superclass by collecting the directory entries that share its id, giving
// an empty array when none do. Other requests return null with the reason in error, which the
// evaluator raises as a script error.
Value* GetValueProperty(Value* value, const std::string& property, std::string& error)
{
    if (value->Kind() == ValueKind::SuperClass && sbhost::SameFolded(property, "classes")) {
        unsigned long id = static_cast<MAXSuperClass*>(value)->GetSuperClassId();
        ArrayValue* classes = new ArrayValue();
        ClassDirectory& directory = GetCOREInterface()->GetClassDirectory();
        int count = directory.Count();
        for (int i = 0; i < count; ++i) {
            ClassEntry* entry = directory.GetEntry(i);
            if (entry && entry->GetSuperClassId() == id) {
                const char* name = entry->GetClassName();
                // ::new skips any operator new that a value class declares: the array owns these
                // elements and deletes them itself.
                classes->Append(::new ClassValue(name ? name : ""));
            }
        }
        return classes;
    }
    error = "property " + property + " of " + value->Print() + " not modelled";
    return nullptr;
}

}  // namespace sbscript

// ------------------------------------------------------------ ClassValue

ClassValue::ClassValue(const char* name) : Value(ValueKind::Class), mName(name ? name : "") {}

ClassValue::~ClassValue() = default;

std::string ClassValue::Print() const
{
    return mName;
}

// ------------------------------------------------------------ ArrayValue

ArrayValue::ArrayValue() : Value(ValueKind::Array) {}

ArrayValue::~ArrayValue()
{
    for (Value* item : mItems)
        delete item;
}

// Takes over the pointer. It must not be null, since Print dereferences each item, nor be appended
// twice, since the destructor would delete it twice.
void ArrayValue::Append(Value* owned)
{
    mItems.push_back(owned);
}

std::string ArrayValue::Print() const
{
    // Items a and b print as #(a, b), and an empty array as #().
    std::string text = "#(";
    for (std::size_t i = 0; i < mItems.size(); ++i)
        text += (i ? ", " : "") + mItems[i]->Print();
    return text + ")";
}

// --------------------------------------------------------- MAXSuperClass

MAXSuperClass::MAXSuperClass(const char* name, unsigned long superClassId, Value* parentClass,
                             SuperClassCreator creator, unsigned long firstFurther, unsigned long secondFurther)
    : Value(ValueKind::SuperClass), mName(name ? name : ""), mSuperClassId(superClassId), mParentClass(parentClass),
      mCreator(creator), mFurther{firstFurther, secondFurther}
{
    // The registry keeps this address, so the object has to stay in place until its destructor
    // takes the entry out.
    sbscript::Registry().push_back(this);
    // Printing the parent here means that a parent passed in must already be constructed. An id of
    // 26 is logged as 0x1A.
    sbscript::NoteExtensionEvent(Format("made superclass %s id 0x%lX parent %s creator %s further 0x%lX 0x%lX",
                                        sbhost::Quote(mName).c_str(), mSuperClassId,
                                        mParentClass ? mParentClass->Print().c_str() : "none",
                                        mCreator ? "function" : "none", mFurther[0], mFurther[1]));
}

MAXSuperClass::~MAXSuperClass()
{
    auto& registry = sbscript::Registry();
    // Removes this address and keeps the others in order, so FindSuperClass cannot return a
    // destroyed object.
    registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
    sbscript::NoteExtensionEvent("destroyed superclass " + sbhost::Quote(mName));
}

std::string MAXSuperClass::Print() const
{
    return mName;
}
