// The frame of the version 5 writer: the write driver with its fixed block
// order, the options, the shape channel names of the layout and the
// animated flags of textures and materials.
#include "writers/ZuMoxWriterMox.h"

#include "geometry/ZuMoxGeometry.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxTexture.h"
#include "io/IMoxObject.h"
#include "io/ZuStreamOptionsMox.h"
#include "objects/IProgress.h"
#include "objects/ZuProgress.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "writers/ZuMoxNodeWalk.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The nodes of the tree that carry a geometry, each after its descendants.
ZuArrayTemplate<ZuMoxNode*> GeometryNodesChildrenFirst(ZuMoxNode* root)
{
    ZuArrayTemplate<ZuMoxNode*> nodes(64);
    WalkTree(root, true, [&nodes](ZuMoxNode* node) {
        if (node->GetGeometry<ZuMoxGeometry>())
            nodes.AddDoubling(node);
    });
    // A reversed depth-first order lists every node after its subtree.
    for (int i = 0, j = nodes.GetCount() - 1; i < j; ++i, --j) {
        // For a root R with children A and B, and C below A, the walk gives R, A, C, B and the
        // swaps turn it into B, C, A, R.
        ZuMoxNode* swap = nodes[i];
        nodes[i] = nodes[j];
        nodes[j] = swap;
    }
    return nodes;
}

bool AnyAxisAnimated(ZuMoxTakeNodeContainer* object, const char* channel)
{
    for (const char* axis : {"X", "Y", "Z"})
        if (object->IsAnimatedInAnyTake(channel, axis, nullptr))
            return true;
    return false;
}

// The address is the key, so an entry means something only while its object lives; Write empties
// both tables before it returns.
ZuSortedPairKey KeyOf(const void* object)
{
    return reinterpret_cast<ZuSortedPairKey>(object);
}

}  // namespace

ZuMoxWriterMox::ZuMoxWriterMox(ZuMoxSdkManager* manager, ZuMoxExporter* exporter)
    : ZuMoxWriterMoxFrame(manager, exporter, kFileVersion, true)
{
}

ZuMoxWriterMox::~ZuMoxWriterMox() = default;

// Runs preparation, blocks and cleanup without an early return, so that renamed channels, the file
// choice and the options are undone after a failure too. The first step that fails turns ok false,
// which skips the later blocks but not the closing steps. The result comes from m_error alone: a
// code below zero means no error was set.
bool ZuMoxWriterMox::Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options, IMoxObject* file)
{
    m_error.Clear();
    ZuStreamOptionsMox* local = ZuStreamOptionsMox::Create();
    int clips = 0;
    IProgress* progress = ZuProgress::GetDefault();
    if (progress)
        progress->Begin();

    bool write = ChooseOptions(options, local) != nullptr;
    if (write)
        write = ChooseFile(file) && AcceptNames(scene);
    // One item for the models and one for each selected take: three takes make four items.
    if (write && progress)
        progress->SetItemCount(1 + SelectedTakeCount(*m_options));
    ZuMoxNode* root = scene ? scene->GetRootNode() : nullptr;
    // Done even when nothing will be written, because the restore at the end is unconditional as
    // well. A null root gives an empty node list.
    RenameShapeChannels(root);

    if (write && scene) {
        m_content = scene->GetSceneContent();
        NotePasswordInAscii();
        bool ok = true;
        if (m_options->GetOption(eMoxOptionTextures)) {
            // Media content is embedded in binary files only; in ASCII the option has no effect.
            bool embed = m_options->GetOption(eMoxOptionEmbedMedia) && m_file->IsBinary();
            WriteMedia(scene, embed, clips);
            ok = CheckFile();
        }
        if (ok) {
            WriteCameraSwitcher(scene);
            ok = CheckFile();
        }
        if (ok) {
            CollectAnimatedFlags(scene);
            Notify("Storing models");
            m_modelCounter = 0;
            m_modelTotal = root ? root->GetChildCount(true) : 0;
            WriteModels(root);
            if (progress)
                progress->StepItem(0, 0);
            ok = CheckFile();
        }
        // At the top level of the body, where readers look for it; inside a
        // handed file's block the field file refuses it, and that file
        // carries its own protection.
        if (ok && HasPassword() && m_file->IsBinary()) {
            bool written = m_file->WriteNodeId(m_options->mPassword);
            ok = CheckFile();
            // The file is sound but did not take the identifier, so CheckFile had nothing to
            // report and the error must be set here. In a handed file the refusal is expected and
            // writing goes on.
            if (ok && !written && !m_handedFile) {
                m_error.SetCode(eUnidentifiedError);
                ok = false;
            }
        }
        if (ok && m_options->GetOption(eMoxOptionAnimation)) {
            WriteTakes(scene);
            ok = CheckFile();
        }
        // From here on TextureFlags and MaterialFlags give 0, so a block that depends on the flags
        // has to be written before this point.
        FreeAnimatedFlags();
        if (ok && m_options->GetOption(eMoxOptionGobos)) {
            WriteGoboManager(scene);
            ok = CheckFile();
        }
        if (ok && m_options->GetOption(eMoxOptionCharacters)) {
            WriteCharacters(scene);
            ok = CheckFile();
        }
        if (ok) {
            WriteSceneGenericPersistence(scene);
            // A nested pose scene that failed with the file sound set its own error.
            ok = CheckFile() && m_error.GetCode() < 0;
        }
        if (ok && m_options->GetOption(eMoxOptionCharacters)) {
            WriteConstraints(scene);
            ok = CheckFile();
        }
        if (ok && m_options->GetOption(eMoxOptionGlobalSettings)) {
            WriteGlobalSettings(scene);
            // No block follows, so the result is not kept; a failure still reaches the caller
            // through m_error.
            CheckFile();
        }
    }
    FreeAnimatedFlags();
    m_conversion.Remove();
    // Tests write and not ok: an own file gets its section end, Summary and closing even after a
    // block failed. A handed file gets none of them, since its caller goes on using it.
    if (write && !m_handedFile) {
        m_file->FinishSection();
        WriteSummary(scene, clips);
        CloseWrittenFile();
    }
    EndFileChoice();
    // Cleared before local is destroyed below, as the options in use may be that very object.
    m_options = nullptr;
    m_content = nullptr;
    RestoreShapeChannels(root);
    if (progress) {
        progress->Done();
        progress->End();
    }
    if (local)
        local->Destroy();
    return m_error.GetCode() < 0;
}

// Gives the shape channels their file names in every take of each geometry node. The saved names
// are cleared once per node, before its takes, and must then survive until RestoreShapeChannels.
void ZuMoxWriterMox::RenameShapeChannels(ZuMoxNode* root)
{
    ZuArrayTemplate<ZuMoxNode*> nodes = GeometryNodesChildrenFirst(root);
    for (int i = 0; i < nodes.GetCount(); ++i) {
        ZuMoxGeometry* geometry = nodes[i]->GetGeometry<ZuMoxGeometry>();
        geometry->ClearSavedShapeChannelNames();
        for (int t = 0; t < nodes[i]->GetTakeNodeCount(); ++t)
            geometry->RenameShapeChannelsForFile(nodes[i]->GetTakeNode(t));
    }
}

// Goes through the same nodes and takes in the same order as the renaming, so the tree must not
// change in between. The saved names are dropped only after the last take has been restored.
void ZuMoxWriterMox::RestoreShapeChannels(ZuMoxNode* root)
{
    ZuArrayTemplate<ZuMoxNode*> nodes = GeometryNodesChildrenFirst(root);
    for (int i = 0; i < nodes.GetCount(); ++i) {
        ZuMoxGeometry* geometry = nodes[i]->GetGeometry<ZuMoxGeometry>();
        for (int t = 0; t < nodes[i]->GetTakeNodeCount(); ++t)
            geometry->RestoreShapeChannelNames(nodes[i]->GetTakeNode(t));
        geometry->ClearSavedShapeChannelNames();
    }
}

// Looks up once, over all takes, which channels of each texture and material have keys, and keeps
// the answer as bits by object. It has to run before the models are written and needs no content:
// without a scene both tables stay empty.
void ZuMoxWriterMox::CollectAnimatedFlags(ZuMoxSceneContainer* scene)
{
    struct Channel
    {
        const char* name;
        // Keys on any of X, Y and Z of the channel.
        bool components;
        // The bit set in the mask, distinct within its table.
        unsigned flag;
    };
    static const Channel kTexture[] = {
        {"Translation", true, eTextureTranslation},
        {"Rotation", true, eTextureRotation},
        {"Scaling", true, eTextureScaling},
        {"Alpha", false, eTextureAlpha},
    };
    static const Channel kMaterial[] = {
        {"Ambient", true, eMaterialAmbient},       {"Diffuse", true, eMaterialDiffuse},
        {"Specular", true, eMaterialSpecular},     {"Emissive", true, eMaterialEmissive},
        {"Opacity", false, eMaterialOpacity},      {"Shininess", false, eMaterialShininess},
        {"Reflectivity", false, eMaterialReflectivity},
    };
    // Packs the bits into the pointer value itself, so nothing is allocated and clearing the table
    // is enough. A texture with keys on Translation Y and on Alpha gets 1 | 8 = 9.
    auto flags = [](ZuMoxTakeNodeContainer* object, const auto& channels) {
        unsigned bits = 0;
        for (const Channel& channel : channels)
            if (channel.components ? AnyAxisAnimated(object, channel.name)
                                   : object->IsAnimatedInAnyTake(channel.name, nullptr, nullptr))
                bits |= channel.flag;
        return reinterpret_cast<void*>(static_cast<uintptr_t>(bits));
    };
    FreeAnimatedFlags();
    ZuMoxSceneContent* content = scene ? scene->GetSceneContent() : nullptr;
    for (int i = 0; content && i < content->GetTextureCount(); ++i)
        if (ZuMoxTexture* texture = content->GetTexture<ZuMoxTexture>(i))
            m_textureFlags.Add(KeyOf(texture), flags(texture, kTexture));
    for (int i = 0; content && i < content->GetMaterialCount(); ++i)
        if (ZuMoxMaterial* material = content->GetMaterial<ZuMoxMaterial>(i))
            m_materialFlags.Add(KeyOf(material), flags(material, kMaterial));
}

void ZuMoxWriterMox::FreeAnimatedFlags()
{
    m_textureFlags.Clear();
    m_materialFlags.Clear();
}

// Unpacks the bits stored by CollectAnimatedFlags. A stored 0 and a missing entry look the same to
// the caller: nothing animated.
unsigned ZuMoxWriterMox::TextureFlags(ZuMoxTexture* texture) const
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_textureFlags.Find(KeyOf(texture))));
}

unsigned ZuMoxWriterMox::MaterialFlags(ZuMoxMaterial* material) const
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_materialFlags.Find(KeyOf(material))));
}

// Leaves both the field and its block open; each call needs a matching CloseBlock, or what follows
// lands inside this block.
void ZuMoxWriterMox::OpenBlock(const char* name)
{
    m_file->BeginField(name);
    m_file->OpenFieldBlock();
}

// The value is written between the field name and the block, and null becomes an empty string so
// that the field still has its value. CloseBlock ends this form too.
void ZuMoxWriterMox::OpenNamedBlock(const char* name, const char* value)
{
    m_file->BeginField(name);
    m_file->WriteValueString(value ? value : "");
    m_file->OpenFieldBlock();
}

// Closes in reverse order of opening: the block first, then the field that holds it.
void ZuMoxWriterMox::CloseBlock()
{
    m_file->CloseFieldBlock();
    m_file->EndField();
}

}  // namespace moxsdk_2005_08_beta1
