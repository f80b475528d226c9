#pragma once

#include "AppearanceFixture.h"
#include "geometry/ZuMoxDeformer.h"
#include "objects/ZuObjectList.h"
#include "objects/ZuPlugFilter.h"
#include "scene/NodeFixture.h"

// The manager and nodes of the scene tests, with the classes of this folder
// registered before the plugs are counted: registering makes plugs.
namespace geometrytest {

using namespace scenetest;
using appearancetest::AppearanceClasses;

struct GeometryClasses
{
    GeometryClasses()
    {
        ZuGenericObjectList::ClassId();
        ZuMoxDeformerProperties::ClassId();
        GetClassIdFilter(ZuMoxDeformerProperties::ClassId());
    }
};

class GeometryTest : public GeometryClasses, public AppearanceClasses, public NodeTest
{
};

} // namespace geometrytest
