#pragma once
// The import object as the module makes it, over the stand-in host's
// interfaces: its warnings and its animation converter made, as ImportFile
// would, for the steps to run in process.
#include "plugin/MoxMaxAnimationConverter.h"
#include "plugin/MoxMaxImport.h"
#include "plugin/ZuMoxWarning.h"
#include "platform/hostsdk/Interface.h"

namespace moxsdk_2005_08_beta1 {

class StandInImport : public MoxMaxImport
{
public:
    StandInImport()
    {
        m_mainInterface = GetCOREInterface();
        m_importInterface = &m_import;
        m_warning = new ZuMoxWarning("steps.log", "Import:", nullptr, m_mainInterface);
        m_warning->BuildCatalogue();
        m_converter = new MoxMaxAnimationConverter(m_mainInterface, &m_manager, m_warning);
    }
    ~StandInImport() override
    {
        delete m_converter;
        m_converter = nullptr;
        delete m_warning;
        m_warning = nullptr;
    }
    StandInImport(const StandInImport&) = delete;
    StandInImport& operator=(const StandInImport&) = delete;

    ZuMoxWarning* Warning() const { return m_warning; }

    ImportInterface m_import;
};

}  // namespace moxsdk_2005_08_beta1
