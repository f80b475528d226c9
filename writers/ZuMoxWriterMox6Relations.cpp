// "Relations", "Connections" and "Takes" of the version 6 layout.
#include "io/IMoxObject.h"
#include "writers/ZuMoxWriterMox6.h"

namespace moxsdk_2005_08_beta1 {

void ZuMoxWriterMox6::WriteRelations(ZuMoxSceneContainer*)
{
    WriteEmptySection(" Object relations", "Relations");
}

void ZuMoxWriterMox6::WriteConnections(ZuMoxSceneContainer*)
{
    WriteEmptySection(" Object connections", "Connections");
}

void ZuMoxWriterMox6::WriteTakes(ZuMoxSceneContainer*)
{
    m_file->WriteComment("Takes and animation section");
    m_file->WriteComment("----------------------------------------------------");
    m_file->WriteComment("");
    m_file->BeginField("Takes");
    m_file->OpenFieldBlock();
    m_file->CloseFieldBlock();
    m_file->EndField();
}

}  // namespace moxsdk_2005_08_beta1
