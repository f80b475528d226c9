#include "plugin/MoxMaxImport.h"

namespace moxsdk_2005_08_beta1 {

// The import passes join here.
bool MoxMaxImport::RunSteps()
{
    return true;
}

bool MoxMaxImport::RenameRootNode(ZuMoxNode*)
{
    return false;
}

bool MoxMaxImport::IsNodeImported(ZuMoxNode* node)
{
    return ZuMoxPluginImportBase::IsNodeImported(node);
}

void MoxMaxImport::GetConversionMatrix(double out[16])
{
    for (int i = 0; i < 16; ++i)
        out[i] = m_conversionMatrix[i];
}

}  // namespace moxsdk_2005_08_beta1
