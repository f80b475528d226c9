#pragma once

#include "base/ZuFile.h"
#include "base/ZuString.h"
#include "base/ZugeRGBVector.h"
#include "io/ZuMoxReader.h"
#include "scene/ZuNumberRenamingStrategy.h"

#include <cstdint>

namespace moxsdk_2005_08_beta1 {

class ZuMoxMaterial;

// Reads the 3D geometry of a DXF text file: lines, 3D faces, polyface
// meshes, 3D polylines and block insertions become mesh nodes, grouped one
// node per layer, per entity or per block as the options choose, with one
// diffuse material per drawing colour number.
class ZuMoxReaderDxf : public ZuMoxReader
{
public:
    // Pairs read inside inserted blocks over one read, each block made
    // counting as kNodeCost pairs and one more per byte of its name, before
    // the read ends with error 0: a drawing whose blocks insert each other
    // many times over grows exponentially. A node costs about as much as a
    // thousand pairs.
    static constexpr std::int64_t kInsertBudget = std::int64_t(1) << 28;
    static constexpr std::int64_t kNodeCost = std::int64_t(1) << 10;
    // Blocks built inside one another; an insertion deeper makes nothing.
    static constexpr int kMaxBlockDepth = 64;

    explicit ZuMoxReaderDxf(ZuMoxSdkManager* manager);
    ~ZuMoxReaderDxf() override;

    bool FileOpen(const char* name) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    ZuStreamOptions* GetReadOptions(bool parseFile) override;
    // Reads the rest of the open file. Error 3 without an open file, 6
    // without DXF options, 0 for a file that ends before or inside its
    // entities, a group code that is no integer, the insertion budget spent
    // or memory refused; the nodes made until then stay.
    bool Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;

    // For drawings that need more, or a caller that allows less.
    void SetInsertBudget(std::int64_t pairs) { m_insertBudget = pairs; }
    std::int64_t GetInsertBudget() const { return m_insertBudget; }

private:
    class Impl;
    friend class Impl;

    // The material of colour number 1 to 255, made on first use; null for
    // any other number or when the manager makes none.
    ZuMoxMaterial* MaterialOf(int colour);
    // Empties the slots whose material the manager no longer holds.
    void ForgetLostMaterials();

    ZuFile m_file;
    ZuString m_fileName;
    ZuNumberRenamingStrategy m_names;
    std::int64_t m_insertBudget = kInsertBudget;
    int m_derivation = 0;
    bool m_weld = true;
    bool m_reference = true;
    // One material per colour number for the reader's life, with the name
    // and colour it was given, so that a slot is recognised as its own.
    ZuMoxMaterial* m_materials[256] = {};
    ZuString m_materialNames[256];
    int m_materialCounter = 0;
};

ZuMoxReader* ZuCreateReaderDxf(ZuMoxSdkManager* manager);

}  // namespace moxsdk_2005_08_beta1
