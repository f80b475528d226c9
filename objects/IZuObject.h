#pragma once

// Interface ids answered by QueryInterface.
inline constexpr int ZuInterfaceSelf = 0;
inline constexpr int ZuInterfaceSelfAlt = 2;
inline constexpr int ZuInterfacePlug = int(0xde1947f3u);
inline constexpr int ZuInterfaceObject = int(0x98abd146u);
inline constexpr int ZuInterfaceObjectHolder = 51;
inline constexpr int ZuInterfaceProgress = 12;

// Root interface of the object model.
class IZuObject
{
public:
    // The requested interface of this object, or null.
    virtual void* QueryInterface(int interfaceId, int reserved = 0) = 0;
    virtual void Destroy(int reserved = 0) = 0;

protected:
    ~IZuObject() = default;
};

// What a plug's listener is: the handlers it registers are its own members.
class ICallback : public IZuObject
{
protected:
    ~ICallback() = default;
};
