#pragma once
// Walks every record kind of a database through the kit's counts and gets.
#include "Tk3dsFixture.h"

namespace tk3dstest {

// One record kind: its count and its get.
template <class Record>
struct Kind
{
    using RecordType = Record;
    const char* name;
    int (*count)(Database*);
    bool (*get)(Database*, int, Record**);
};

// Calls visit with each record kind.
template <class Visit>
void ForEachKind(Visit&& visit)
{
    visit(Kind<Mesh>{"mesh", GetMeshCount, GetMesh});
    visit(Kind<Material>{"material", GetMaterialCount, GetMaterial});
    visit(Kind<Light>{"omni light", GetOmniLightCount, GetOmniLight});
    visit(Kind<Light>{"spot light", GetSpotLightCount, GetSpotLight});
    visit(Kind<Camera>{"camera", GetCameraCount, GetCamera});
    visit(Kind<ObjectNode>{"object node", GetObjectNodeCount, GetObjectNode});
    visit(Kind<OmniNode>{"omni node", GetOmniNodeCount, GetOmniNode});
    visit(Kind<SpotNode>{"spot node", GetSpotNodeCount, GetSpotNode});
    visit(Kind<CameraNode>{"camera node", GetCameraNodeCount, GetCameraNode});
}

// The settings records of both databases are equal, and every record of
// every kind, in order.
inline void ExpectSameRecords(Database* expected, Database* actual)
{
    Held<MeshSettings> settingsA, settingsB;
    Held<KfSettings> kfA, kfB;
    Held<Background> backgroundA, backgroundB;
    ASSERT_TRUE(GetMeshSettings(expected, settingsA.Slot()) && GetMeshSettings(actual, settingsB.Slot()));
    ASSERT_TRUE(GetKfSettings(expected, kfA.Slot()) && GetKfSettings(actual, kfB.Slot()));
    ASSERT_TRUE(GetBackground(expected, backgroundA.Slot()) && GetBackground(actual, backgroundB.Slot()));
    EXPECT_TRUE(*settingsA == *settingsB);
    EXPECT_TRUE(*kfA == *kfB);
    EXPECT_TRUE(*backgroundA == *backgroundB);
    ForEachKind([&](auto kind) {
        SCOPED_TRACE(kind.name);
        int count = kind.count(expected);
        ASSERT_EQ(kind.count(actual), count);
        for (int i = 0; i < count; ++i) {
            Held<typename decltype(kind)::RecordType> a, b;
            ASSERT_TRUE(kind.get(expected, i, a.Slot()) && kind.get(actual, i, b.Slot()));
            EXPECT_TRUE(*a == *b) << kind.name << " " << i;
        }
    });
}

}  // namespace tk3dstest
