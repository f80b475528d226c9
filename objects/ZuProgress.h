#pragma once

#include "base/ZuCallbackList.h"
#include "base/ZuString.h"
#include "objects/IProgress.h"
#include "objects/IRegister.h"

// The library's own progress object and the process default: it keeps the
// texts, the percentage and the done and cancelled flags and otherwise does
// nothing, so reporting costs nothing when no host replaces it.
class ZuProgress : public IRegister, public IProgress
{
public:
    ZuProgress();
    virtual ~ZuProgress();
    ZuProgress(const ZuProgress&) = delete;
    ZuProgress& operator=(const ZuProgress&) = delete;

    // Null when no memory was had.
    static IProgress* Create();
    // Made on first use, and again after the default was destroyed.
    static IProgress* GetDefault();

    // IZuObject: ids 0 and 3 give the object, 12 its progress interface.
    void* QueryInterface(int interfaceId, int reserved = 0) override;
    void Destroy(int reserved = 0) override;

    // IRegister: accepted and forgotten.
    bool Register(int eventId, void* receiver, ZuCallbackFunction function, uint32_t mask) override;
    bool Unregister(int eventId, void* receiver, ZuCallbackFunction function) override;

    // IProgress
    bool Reserved2(const char* text, const char* title, intptr_t data) override;
    bool Reserved3(intptr_t data) override;
    bool Reserved4(intptr_t data) override;
    bool Reserved5(intptr_t data) override;
    const char* GetTitle() override;
    const char* GetStatus() override;
    int GetPercent() override;
    void Reserved9() override;
    void Reserved10(intptr_t data) override;
    const char* GetDetail() override;
    void Reserved12(intptr_t data) override;
    void Reserved13(intptr_t data) override;
    int Reset() override;
    bool RequestCancel() override;
    bool IsCanceled() override;
    void SetDone() override;
    void Begin() override;
    void End() override;
    void SetTitle(const char* text) override;
    void Reserved21() override;
    void SetTitle2(const char* text) override;
    void ClearTexts() override;
    void SetItemCount(int count) override;
    void StepItem(intptr_t a, intptr_t b) override;
    void Done() override;

private:
    ZuString m_name;
    ZuString m_title;
    ZuString m_status;
    int m_percent;
    bool m_done;
    bool m_cancelled;
    int m_itemCount;
    int m_currentItem;
    int m_reservedCounter;
    // Kept for hosts that listen; nothing of the library registers in them.
    ZuCallbackList m_lists[3];
};
