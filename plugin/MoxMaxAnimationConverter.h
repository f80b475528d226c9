#pragma once

class Controller;
class Interface;
class ZuFCurve;

namespace moxsdk_2005_08_beta1 {

class MoxMaxMoxSdkManager;

// Turns the curves of the chosen take into keys of host controllers; one
// lives for the length of an import.
class MoxMaxAnimationConverter
{
public:
    MoxMaxAnimationConverter(Interface* mainInterface, MoxMaxMoxSdkManager* manager);

    Interface* GetMainInterface() const { return m_mainInterface; }
    MoxMaxMoxSdkManager* GetManager() const { return m_manager; }
    // The curve's keys into the controller.
    void ImportCurveToController(ZuFCurve* curve, Controller* controller);

private:
    Interface* m_mainInterface;
    MoxMaxMoxSdkManager* m_manager;
};

}  // namespace moxsdk_2005_08_beta1
