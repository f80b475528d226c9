#pragma once

#include "objects/IZuObject.h"

#include <cstdint>

// How long operations report what they do. Callers follow one pattern:
// Begin, SetItemCount, StepItem(0, 0) after each item, then Done and End.
// The reserved operations keep their places for hosts that answer them.
class IProgress : public IZuObject
{
public:
    virtual bool Reserved2(const char* text, const char* title, intptr_t data) = 0;
    virtual bool Reserved3(intptr_t data) = 0;
    virtual bool Reserved4(intptr_t data) = 0;
    virtual bool Reserved5(intptr_t data) = 0;
    virtual const char* GetTitle() = 0;
    virtual const char* GetStatus() = 0;
    virtual int GetPercent() = 0;
    virtual void Reserved9() = 0;
    virtual void Reserved10(intptr_t data) = 0;
    virtual const char* GetDetail() = 0;
    virtual void Reserved12(intptr_t data) = 0;
    virtual void Reserved13(intptr_t data) = 0;
    virtual int Reset() = 0;
    // Answers whether the operation was already done.
    virtual bool RequestCancel() = 0;
    virtual bool IsCanceled() = 0;
    virtual void SetDone() = 0;
    virtual void Begin() = 0;
    virtual void End() = 0;
    // Clears the status too.
    virtual void SetTitle(const char* text) = 0;
    virtual void Reserved21() = 0;
    virtual void SetTitle2(const char* text) = 0;
    virtual void ClearTexts() = 0;
    virtual void SetItemCount(int count) = 0;
    virtual void StepItem(intptr_t a, intptr_t b) = 0;
    virtual void Done() = 0;

protected:
    ~IProgress() = default;
};
