#pragma once
// Modifiers on a derived object's stack: Skin with its import interface
// (0x20000) and its reading interface (0x10000) with a context per node, the
// morph modifier with its 100 channels, and the character add-on's
// Physique with its import interface (0x100101), context and vertex
// interfaces. Each keeps what it was given, per vertex in arrays.
#include "platform/hostsdk/Animatable.h"
#include "platform/hostsdk/HostObjects.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class HostNode;

class Modifier : public Animatable
{
public:
    Modifier(const ClassId& classId, const char* kind);
};

// ------------------------------------------------------------------ Skin

class SkinModifier;

class SkinImportInterface : public HostInterface
{
public:
    explicit SkinImportInterface(SkinModifier* owner) : mOwner(owner) {}
    // The operations in their interface order.
    bool AddBone(HostNode* bone, int update);
    bool SetSkinBaseTransforms(HostNode* skinned, const Matrix3& objectTm, const Matrix3& nodeTm);
    bool SetBoneTransforms(HostNode* bone, const Matrix3& objectTm, const Matrix3& nodeTm);
    bool AddWeights(HostNode* skinned, int vertex, const Tab<HostNode*>& bones, const Tab<float>& weights);

private:
    SkinModifier* mOwner;
};

class SkinContextData : public HostInterface
{
public:
    SkinContextData(SkinModifier* owner, HostNode* node) : mOwner(owner), mNode(node) {}
    int GetNumPoints();
    int GetNumAssignedBones(int vertex);
    // The bone's index in the modifier's bone list, -1 outside.
    int GetAssignedBone(int vertex, int index);
    float GetBoneWeight(int vertex, int index);

private:
    SkinModifier* mOwner;
    HostNode* mNode;
};

class SkinInterface : public HostInterface
{
public:
    explicit SkinInterface(SkinModifier* owner) : mOwner(owner) {}
    int GetNumBones();
    HostNode* GetBone(int index);
    // Null for a node the modifier holds no weights of.
    SkinContextData* GetContextInterface(HostNode* node);

private:
    SkinModifier* mOwner;
    std::map<HostNode*, std::unique_ptr<SkinContextData>> mContexts;
};

class SkinModifier : public Modifier
{
public:
    SkinModifier();
    HostInterface* GetInterface(unsigned long number) override;
    using Animatable::GetInterface;

    struct Bone
    {
        HostNode* node = nullptr;
        int update = 0;
        bool transforms = false;
        Matrix3 objectTm, nodeTm;
    };
    // A vertex's bones (indexes into the bone list) and weights are
    // [first, first + count) of the flat lists: one place for a mesh of any
    // size.
    struct Span
    {
        int first = 0;
        int count = 0;
    };
    struct Skinned
    {
        HostNode* node = nullptr;
        bool base = false;
        Matrix3 objectTm, nodeTm;
        std::vector<Span> vertices;  // by vertex number
        std::vector<int> bones;
        std::vector<float> weights;
        int weightCalls = 0;
    };

    std::vector<Bone> bones;
    std::vector<Skinned> skinned;

    int FindBone(HostNode* node) const;
    Skinned* FindSkinned(HostNode* node, bool make);

private:
    friend class SkinImportInterface;
    // Each bone's place in the list.
    std::unordered_map<const HostNode*, int> mBoneIndex;
    SkinImportInterface mImport{this};
    SkinInterface mReading{this};
};

// ------------------------------------------------------------------ morph

struct MorphChannel
{
    Modifier* owner = nullptr;
    int pointCount = 0;
    std::vector<Point3> points;
    std::vector<Point3> deltas;
    std::vector<double> weights;
    CStr name;
    int inUse = 0;
    int secondFlag = 0;
    float lower = 0;
    float upper = 0;
    // Parameter 0 is the channel's weight, with a Bezier float controller.
    ParameterBlock weightBlock;

    // Sizes the point, delta and weight lists to count; false, unchanged,
    // for a count below zero or beyond the stand-in's bound.
    bool Resize(int count);
};

class MorphModifier : public Modifier
{
public:
    static constexpr int ChannelCount = 100;
    MorphModifier();
    // Null, with a fault, outside 0 to 99.
    MorphChannel* GetChannel(int index);
    const MorphChannel& Channel(int index) const { return mChannels[index]; }

private:
    MorphChannel mChannels[ChannelCount];
};

// ---------------------------------------------------------------- Physique

class PhysiqueModifier;

// Vertex types of the Physique context.
constexpr int kPhysiqueRigid = 1;
constexpr int kPhysiqueBlended = 5;

class PhysiqueVertex : public HostInterface
{
public:
    PhysiqueVertex(int vertex, int type) : vertex(vertex), type(type) {}
    // Rigid vertices: the one bone.
    void SetNode(HostNode* bone);
    // Blended vertices: one weighted bone; initialise starts the list anew.
    void AddWeightedNode(HostNode* bone, float weight, int initialise);

    int vertex;
    int type;
    std::vector<HostNode*> bones;
    std::vector<float> weights;
    bool released = false;
};

class PhysiqueContext : public HostInterface
{
public:
    PhysiqueContext(PhysiqueModifier* owner, HostNode* node) : node(node), mOwner(owner) {}
    // Null for a type other than rigid or blended, or a vertex below zero.
    PhysiqueVertex* SetVertexInterface(int vertex, int type);
    void ReleaseVertexInterface(PhysiqueVertex* v);

    HostNode* node;
    std::map<int, std::unique_ptr<PhysiqueVertex>> vertices;
    bool released = false;

private:
    PhysiqueModifier* mOwner;
};

class PhysiqueImportInterface : public HostInterface
{
public:
    explicit PhysiqueImportInterface(PhysiqueModifier* owner) : mOwner(owner) {}
    // The operations in their interface order.
    PhysiqueContext* GetContextInterface(HostNode* node);
    void ReleaseContextInterface(PhysiqueContext* context);
    // The two set-up calls, each recorded with its arguments.
    void SetUpFirst(HostNode* node, HostTime t);
    void SetUpSecond(HostNode* node, HostTime t);

private:
    void SetUp(const char* which, HostNode* node, HostTime t);

    PhysiqueModifier* mOwner;
};

class PhysiqueModifier : public Modifier
{
public:
    PhysiqueModifier();
    HostInterface* GetInterface(unsigned long number) override;
    using Animatable::GetInterface;
    // Releases the import interface asked by number.
    void ReleaseInterface(unsigned long number, HostInterface* interface);

    std::vector<std::string> setUps;
    std::map<HostNode*, std::unique_ptr<PhysiqueContext>> contexts;
    int importInterfaces = 0;
    int importReleases = 0;

private:
    PhysiqueImportInterface mImport{this};
};

// The first modifier of that class on the node's derived object, or null.
Modifier* FindNodeModifier(HostNode* node, const ClassId& classId);
