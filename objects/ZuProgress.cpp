/*
 * Keeps the texts and flags of a progress report without showing anything, and hands out one such
 * object as the process default. GetDefault makes that object on first use and the destructor
 * forgets it, so a later call makes a new one. Callers read the state back through the interface
 * that QueryInterface gives; the reserved, begin, end and item calls do nothing or just answer
 * true.
 */
#include "objects/ZuProgress.h"

#include <new>

namespace {

// Initialised at compile time, so static constructors elsewhere may call GetDefault before this
// file's own have run.
constinit ZuProgress* s_default = nullptr;

} // namespace

ZuProgress::ZuProgress()
    : m_percent(0), m_done(false), m_cancelled(false), m_itemCount(1), m_currentItem(0), m_reservedCounter(0)
{
}

ZuProgress::~ZuProgress()
{
    m_lists[0].Clear();
    if (s_default == this)
        s_default = nullptr;
}

IProgress* ZuProgress::Create()
{
    ZuProgress* progress = new (std::nothrow) ZuProgress;
    return progress ? static_cast<IProgress*>(progress->QueryInterface(ZuInterfaceProgress)) : nullptr;
}

IProgress* ZuProgress::GetDefault()
{
    if (!s_default) {
        IProgress* progress = Create();
        // The cast back from the interface shifts the pointer to the start of the object, as
        // IProgress is the second base.
        s_default = progress ? static_cast<ZuProgress*>(progress) : nullptr;
    }
    return s_default;
}

void* ZuProgress::QueryInterface(int interfaceId, int)
{
    if (interfaceId == ZuInterfaceSelf || interfaceId == ZuInterfaceRegister)
        return static_cast<IRegister*>(this);
    if (interfaceId == ZuInterfaceProgress)
        return static_cast<IProgress*>(this);
    return nullptr;
}

void ZuProgress::Destroy(int)
{
    delete this;
}

bool ZuProgress::Register(int, void*, ZuCallbackFunction, uint32_t)
{
    return true;
}

bool ZuProgress::Unregister(int, void*, ZuCallbackFunction)
{
    return true;
}

bool ZuProgress::Reserved2(const char*, const char*, intptr_t)
{
    return true;
}

bool ZuProgress::Reserved3(intptr_t)
{
    return true;
}

bool ZuProgress::Reserved4(intptr_t)
{
    return true;
}

bool ZuProgress::Reserved5(intptr_t)
{
    return true;
}

const char* ZuProgress::GetTitle()
{
    return m_title;
}

const char* ZuProgress::GetStatus()
{
    return m_status;
}

int ZuProgress::GetPercent()
{
    return m_percent;
}

void ZuProgress::Reserved9()
{
}

void ZuProgress::Reserved10(intptr_t)
{
}

const char* ZuProgress::GetDetail()
{
    return "";
}

void ZuProgress::Reserved12(intptr_t)
{
}

void ZuProgress::Reserved13(intptr_t)
{
}

// The title and status stay as they are; ClearTexts empties those.
int ZuProgress::Reset()
{
    m_percent = 0;
    m_done = false;
    m_cancelled = false;
    m_itemCount = 1;
    m_currentItem = 0;
    m_reservedCounter = 0;
    return 0;
}

// The answer tells whether the work was already done; the request is recorded either way.
bool ZuProgress::RequestCancel()
{
    m_cancelled = true;
    return m_done;
}

bool ZuProgress::IsCanceled()
{
    return m_cancelled;
}

void ZuProgress::SetDone()
{
    m_done = true;
}

void ZuProgress::Begin()
{
}

void ZuProgress::End()
{
}

void ZuProgress::SetTitle(const char* text)
{
    m_title = text;
    m_status.Empty();
}

void ZuProgress::Reserved21()
{
}

void ZuProgress::SetTitle2(const char* text)
{
    SetTitle(text);
}

void ZuProgress::ClearTexts()
{
    m_title.Empty();
    m_status.Empty();
}

void ZuProgress::SetItemCount(int)
{
}

void ZuProgress::StepItem(intptr_t, intptr_t)
{
}

void ZuProgress::Done()
{
}
