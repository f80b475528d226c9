#pragma once

#include "base/ZuCallbackList.h"
#include "objects/IZuObject.h"

inline constexpr int ZuInterfaceRegister = 3;

// Where receivers sign up for the events of a sender.
class IRegister : public IZuObject
{
public:
    virtual bool Register(int eventId, void* receiver, ZuCallbackFunction function, uint32_t mask) = 0;
    virtual bool Unregister(int eventId, void* receiver, ZuCallbackFunction function) = 0;

protected:
    ~IRegister() = default;
};
