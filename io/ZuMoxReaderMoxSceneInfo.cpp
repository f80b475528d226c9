// Scene information and thumbnails: from the "Summary", the
// "SceneGenericPersistence" block, a "SceneInfo" object and each take.
#include <new>

#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxThumbnail.h"

namespace moxsdk_2005_08_beta1 {

// Returns a thumbnail the caller takes over, or null when the field is missing, the size is 0 or
// the encoding is not 0. A thumbnail without "ImageData" is still returned, just with no pixels
// set from the file.
ZuMoxThumbnail* ZuMoxReaderMox::ReadThumbnail()
{
    if (!m_file || !m_manager || !m_file->FindField("Thumbnail"))
        return nullptr;
    ZuMoxThumbnail* thumbnail = m_manager->CreateThumbnail();
    bool good = false;
    if (thumbnail && EnterBlock()) {
        m_file->ReadFieldInt("Version", 100);
        // The format first: the size makes the buffer at the format's size.
        thumbnail->SetDataFormat(m_file->ReadFieldInt("Format", 0));
        thumbnail->SetSize(m_file->ReadFieldInt("Size", 0));
        int encoding = m_file->ReadFieldInt("ImageEncoding", 0);
        if (encoding == 0 && thumbnail->GetSize() != 0) {
            good = true;
            int bytes = thumbnail->GetSizeInBytes();
            if (bytes > 0 && m_file->FindField("ImageData")) {
                // Values past the buffer are not read; missing ones stay 0.
                unsigned char* pixels = new (std::nothrow) unsigned char[bytes]();
                if (pixels) {
                    int count = m_file->GetRemainingValueCount();
                    // Each value fills one byte and keeps its low eight bits: 300 becomes 44 and
                    // -1 becomes 255. The second bound stops at the values the field really has.
                    for (int i = 0; i < bytes && i < count; ++i)
                        pixels[i] = static_cast<unsigned char>(m_file->ReadValueInt() & 0xFF);
                    thumbnail->SetThumbnailImage(pixels, bytes);
                    delete[] pixels;
                }
                m_file->EndReadField();
            }
        }
        m_file->LeaveFieldBlock();
    }
    // Pairs with the FindField at the top, so it runs even if no thumbnail could be made or the
    // block was not entered.
    m_file->EndReadField();
    if (!good) {
        if (thumbnail)
            m_manager->DestroyThumbnail(thumbnail);
        return nullptr;
    }
    return thumbnail;
}

// Null means no field, no block or a type that ReadSceneInfoBody turns down. Otherwise the result
// passes to the caller.
ZuMoxSceneInfo* ZuMoxReaderMox::ReadSceneInfo()
{
    if (!m_file || !m_file->FindField("SceneInfo"))
        return nullptr;
    ZuMoxSceneInfo* sceneInfo = nullptr;
    if (EnterBlock()) {
        ZuString type(m_file->ReadFieldString("Type", ""));
        sceneInfo = ReadSceneInfoBody(type);
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
    return sceneInfo;
}

// Works inside a block the caller has entered and will leave. The type is compared without regard
// to case, so "userdata" passes as well.
ZuMoxSceneInfo* ZuMoxReaderMox::ReadSceneInfoBody(const ZuString& type)
{
    if (!m_file || !m_manager || type.CompareNoCase("UserData") != 0)
        return nullptr;
    ZuMoxSceneInfo* sceneInfo = m_manager->CreateSceneInfo();
    if (!sceneInfo)
        return nullptr;
    m_file->ReadFieldInt("Version", 0);
    sceneInfo->SetThumbnail(ReadThumbnail());
    if (m_file->FindField("MetaData")) {
        if (EnterBlock()) {
            m_file->ReadFieldInt("Version", 0);
            // The two arrays are paired by index, so an entry added or moved in one needs the same
            // change in the other, and in the loop's bound. A missing text reads as empty.
            ZuString* texts[] = {&sceneInfo->mTitle,    &sceneInfo->mSubject,  &sceneInfo->mAuthor,
                                 &sceneInfo->mKeywords, &sceneInfo->mRevision, &sceneInfo->mComment};
            const char* const names[] = {"Title", "Subject", "Author", "Keywords", "Revision", "Comment"};
            for (int i = 0; i < 6; ++i)
                *texts[i] = m_file->ReadFieldString(names[i], "");
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
    }
    return sceneInfo;
}

void ZuMoxReaderMox::ReadSceneGenericPersistence(ZuMoxSceneContainer* scene)
{
    if (!scene || !m_file->FindField("SceneGenericPersistence"))
        return;
    if (EnterBlock()) {
        // With characters switched off ReadPoses is not called at all, and ReadBindPoses passes
        // over the character poses while reading the bind and rest poses.
        bool characters = m_options && m_options->GetOption(eMoxOptionCharacters);
        // After ReadPoses every "Pose" is consumed: the bind poses add nothing more.
        if (!characters || !ReadPoses(scene))
            ReadBindPoses(scene);
        // Null is handed on too when the block has no usable scene information.
        scene->SetSceneInfo(ReadSceneInfo());
        m_file->LeaveFieldBlock();
    }
    m_file->EndReadField();
}

}  // namespace moxsdk_2005_08_beta1
