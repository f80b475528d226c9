// The members of ZuMoxSdkManager for the front ends of the io folder.

#include "io/ZuMoxExporter.h"
#include "io/ZuMoxImporter.h"
#include "scene/ZuMoxSdkManagerKinds.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

ZuMoxExporter* ZuMoxSdkManager::NewExporter()
{
    return new (std::nothrow) ZuMoxExporter(this);
}

ZuMoxImporter* ZuMoxSdkManager::NewImporter()
{
    return new (std::nothrow) ZuMoxImporter(this);
}

void ZuMoxSdkManager::DeleteObject(ZuMoxExporter* exporter)
{
    delete exporter;
}

void ZuMoxSdkManager::DeleteObject(ZuMoxImporter* importer)
{
    delete importer;
}

} // namespace moxsdk_2005_08_beta1
