// Custom properties through the import steps: the attribute scripts of the
// node-attribute step, what the stand-in's engine made of them, and the
// parameters' values and keys of the animation step.
#include "CurveKeysFixture.h"
#include "ImportStepsFixture.h"

#include "curves/ZuFCurveNode.h"
#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/CustomAttributes.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostKeys.h"
#include "platform/script/Script.h"
#include "plugin/MoxMaxCustomAttributes.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxTakeNode.h"

#include <cmath>

namespace stepstest {
namespace {

// One property for NodeWith to create. The field order lets a row stop early: {"Weight", "Real"}
// keeps an empty label and open limits, while {"Weight", "Real", "", 0, 10} must spell out the
// label to reach the limits.
struct PropertySpec
{
    const char* name;
    const char* type;
    const char* label = "";
    // NodeWith hands the limits to SetLimits even when a row names none, so these infinite
    // defaults are what a plain real property carries. They come out as the kOpen range in its
    // script, not as a spinner without a range.
    double minimum = -HUGE_VAL;
    double maximum = HUGE_VAL;
};

class CustomAttributesTest : public StepsTest
{
protected:
    // The script records outlive a single import, so they are emptied here. The table tests call
    // SetUp again for each row and rely on this to see that row's scripts alone.
    void SetUp() override
    {
        StepsTest::SetUp();
        sbscript::Reset();
    }

    // Builds the node through the current import's manager, so a test that replaces the import has
    // to call this again. The properties are added in list order, which is also the order of the
    // parameters in the expected scripts.
    ZuMoxNode* NodeWith(const char* name, const std::vector<PropertySpec>& properties)
    {
        ZuMoxNode* node = Add(name, import->GetManager().CreateNull());
        for (const PropertySpec& spec : properties) {
            ZuMoxCustomProperty* p = import->GetManager().CreateNamedCustomProperty(spec.name, spec.type, spec.label);
            p->SetFlag(ZuMoxCustomProperty::eFlagUser, true);
            p->SetFlag(ZuMoxCustomProperty::eFlagAnimatable, true);
            node->AddCustomProperty(p);
            p->SetLimits(spec.minimum, spec.maximum);
        }
        return node;
    }

    // Looks the channel up in the node's current take. Callers dereference the result at once, so
    // the name must be one given to NodeWith. For a Color property the channel has three children,
    // one for each component.
    static ZuFCurveNode* Channel(ZuMoxNode* node, const char* name)
    {
        return node->GetCurrentTakeNode()->FindPropertyChannel(name, false);
    }

    // The attribute scripts the import ran.
    static std::vector<std::string> Scripts()
    {
        std::vector<std::string> texts;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test that drops records of other scripts. An engine error is appended to the text, which
        // makes a script that was written correctly but failed to run differ from its expected
        // string.
        for (const sbscript::ScriptRecord& r : sbscript::Records())
            if (r.text.rfind("_ca", 0) == 0)
                texts.push_back(r.text + (r.error.empty() ? "" : " -> " + r.error));
        return texts;
    }

    // "NAME: PARAM type, ..." per attribute of the host node's object.
    static std::vector<std::string> Attributes(const char* node)
    {
        // An empty result means either that the object has no attribute container or that the
        // container holds no attribute; the tests treat both as "nothing was added".
        std::vector<std::string> out;
        CustomAttributeContainer* container = nullptr;
        if (!GetHostCustAttribContainer(sbhost::FindNode(node), container, false))
            return out;
        // Indexed directly by the parameter type number, so the order of the names matters and the
        // table covers the types 0 to 4 only. A test that brings in a further type needs an entry
        // here first.
        static const char* const types[] = {"float", "integer", "colour", "?", "boolean"};
        for (int i = 0; i < container->GetNumCustAttribs(); ++i) {
            CustomAttribute* a = container->GetCustAttrib(i);
            std::string line = std::string(a->GetName()) + ":";
            // Only the first parameter block is read, so the line describes an attribute
            // completely when it has a single block, as the definitions scripted here do with
            // their one "main" block.
            ParameterBlock* b = a->GetParamBlock(0);
            for (int p = 0; p < b->Count(); ++p)
                line += std::string(p ? ", " : " ") + b->GetLocalName(p) + " " + types[b->GetParameterType(p)];
            out.push_back(line);
        }
        return out;
    }
};

// Unbounded limits are the open ones.
const std::string kOpen = "range:[-340282346638528859811704183484516925440.000000,"
                          "340282346638528859811704183484516925440.000000,"
                          "-340282346638528859811704183484516925440.000000] ";

// Stops just before the optional range, so that a row can append kOpen, a range of its own or
// nothing at all, followed by the closing "type:#float" part.
const std::string kWeight = "_ca0=attributes Custom_Attributes (parameters main rollout:params (Weight type:#float "
                            "ui:Weight default:0.0 ) rollout params \"Custom_Attributes\" (spinner Weight \"Weight\" ";

// One row of the table: the properties to import, the exact scripts that must have run and the
// attributes the engine must have built from them. Comparing both ends shows that the text is not
// only as expected but also understood by the engine.
struct Case
{
    const char* what;
    int mode;
    std::vector<PropertySpec> properties;
    std::vector<std::string> scripts;
    std::vector<std::string> attributes;
};

// Each row imports one node "N" into a fresh scene. A dotted name is split at its first and last
// dot: "a.Grp.Speed" gives group Grp and parameter Speed, and "a.Grp.Sub.X" gives the group
// "Grp.Sub", which cannot be a script name, so that property is dropped while Weight beside it is
// still written. A label that cannot stand in a script drops its property too, although a usable
// one such as "Label" does not appear in the text: the spinner is captioned "Speed".
TEST_F(CustomAttributesTest, DefinitionsGroupsRangesAndTheNamesThatCannotStandInScript)
{
    const double nan = std::nan("");
    // A range is written as minimum, maximum, start value, and the start value repeats the
    // minimum: limits 0 and 10 give [0,10,0]. Integer limits lose their fraction, so 1.5 and 4.9
    // become 1 and 4. Limits outside the target type are clamped: -1e300 becomes the lowest float,
    // and 1e20 becomes 2147483647 for an integer.
    const Case cases[] = {
        {"a real property", eLoadMerge, {{"Weight", "Real"}},
         {kWeight + kOpen + "type:#float ));custAttributes.add $'N' _ca0 #unique"}, {"Custom_Attributes: Weight float"}},
        {"a group between the first and the last dot", eLoadMerge, {{"a.Grp.Speed", "Real", "Label"}},
         {"_ca0=attributes Grp (parameters main rollout:params (Speed type:#float ui:Speed default:0.0 ) rollout "
          "params \"Grp\" (spinner Speed \"Speed\" " + kOpen + "type:#float ));custAttributes.add $'N' _ca0 #unique"},
         {"Grp: Speed float"}},
        {"one dot: the default group", eLoadMerge, {{"a.Speed", "Real"}},
         {"_ca0=attributes Custom_Attributes (parameters main rollout:params (Speed type:#float ui:Speed default:0.0 "
          ") rollout params \"Custom_Attributes\" (spinner Speed \"Speed\" " + kOpen + "type:#float ));custAttributes.add $'N' "
          "_ca0 #unique"},
         {"Custom_Attributes: Speed float"}},
        {"no groups when adding to a new scene", eLoadCreate, {{"a.Grp.Speed", "Real"}, {"Weight", "Real"}},
         {"_ca0=attributes Custom_Attributes (parameters main rollout:params (Speed type:#float ui:Speed default:0.0 "
          "Weight type:#float ui:Weight default:0.0 ) rollout params \"Custom_Attributes\" (spinner Speed \"Speed\" " +
             kOpen + "type:#float spinner Weight \"Weight\" " + kOpen + "type:#float ));custAttributes.add $'N' _ca0 #unique"},
         {"Custom_Attributes: Speed float, Weight float"}},
        {"equal limits give no range", eLoadMerge, {{"Weight", "Real", "", 0, 0}},
         {kWeight + "type:#float ));custAttributes.add $'N' _ca0 #unique"}, {"Custom_Attributes: Weight float"}},
        {"a range", eLoadMerge, {{"Weight", "Real", "", 0, 10}},
         {kWeight + "range:[0.000000,10.000000,0.000000] type:#float ));custAttributes.add $'N' _ca0 #unique"},
         {"Custom_Attributes: Weight float"}},
        {"NaN and infinite limits are open", eLoadMerge, {{"Weight", "Real", "", nan, HUGE_VAL}},
         {kWeight + "range:[-340282346638528859811704183484516925440.000000,"
                    "340282346638528859811704183484516925440.000000,"
                    "-340282346638528859811704183484516925440.000000] type:#float ));custAttributes.add $'N' _ca0 "
                    "#unique"},
         {"Custom_Attributes: Weight float"}},
        {"a limit beyond float", eLoadMerge, {{"Weight", "Real", "", -1e300, 1}},
         {kWeight + "range:[-340282346638528859811704183484516925440.000000,1.000000,"
                    "-340282346638528859811704183484516925440.000000] type:#float ));custAttributes.add $'N' _ca0 "
                    "#unique"},
         {"Custom_Attributes: Weight float"}},
        {"integer limits beyond int", eLoadMerge, {{"Count", "Integer", "", -1e20, 1e20}},
         {"_ca0=attributes Custom_Attributes (parameters main rollout:params (Count type:#integer ui:Count default:0 "
          ") rollout params \"Custom_Attributes\" (spinner Count \"Count\" range:[-2147483648,2147483647,-2147483648] "
          "type:#integer ));custAttributes.add $'N' _ca0 #unique"},
         {"Custom_Attributes: Count integer"}},
        {"every type", eLoadMerge, {{"On", "Bool"}, {"Tint", "Color"}, {"Steps", "Integer", "", 1.5, 4.9}},
         {"_ca0=attributes Custom_Attributes (parameters main rollout:params (On type:#boolean ui:On default:false "
          "Tint type:#color ui:Tint default:[255,255,255] Steps type:#integer ui:Steps default:0 ) rollout params "
          "\"Custom_Attributes\" (checkbox On \"On\" type:#boolean colorpicker Tint \"Tint\" type:#color spinner Steps "
          "\"Steps\" range:[1,4,1] type:#integer ));custAttributes.add $'N' _ca0 #unique"},
         {"Custom_Attributes: On boolean, Tint colour, Steps integer"}},
        {"a vector becomes three reals", eLoadMerge, {{"Offset", "Vector"}},
         {"_ca0=attributes Custom_Attributes (parameters main rollout:params (OffsetX type:#float ui:OffsetX "
          "default:0.0 OffsetY type:#float ui:OffsetY default:0.0 OffsetZ type:#float ui:OffsetZ default:0.0 ) "
          "rollout params \"Custom_Attributes\" (spinner OffsetX \"OffsetX\" " + kOpen + "type:#float spinner OffsetY "
          "\"OffsetY\" " + kOpen + "type:#float spinner OffsetZ \"OffsetZ\" " + kOpen +
             "type:#float ));custAttributes.add $'N' _ca0 #unique"},
         {"Custom_Attributes: OffsetX float, OffsetY float, OffsetZ float"}},
        {"a label with a blank", eLoadMerge, {{"Weight", "Real", "My Weight"}}, {}, {}},
        {"a label that begins with a digit", eLoadMerge, {{"Weight", "Real", "2x"}}, {}, {}},
        {"a label that would end the script", eLoadMerge, {{"W", "Real", "x; delete $*"}}, {}, {}},
        {"a property name that would end the script", eLoadMerge, {{"W);delete $*;(", "Real"}}, {}, {}},
        {"a group with a dot", eLoadMerge, {{"a.Grp.Sub.X", "Real"}, {"Weight", "Real"}},
         {kWeight + kOpen + "type:#float ));custAttributes.add $'N' _ca0 #unique"}, {"Custom_Attributes: Weight float"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp before the test body, so each row first tears that
        // state down and then builds its own. The framework's final TearDown matches the SetUp of
        // the last row.
        TearDown();
        SetUp();
        // The mode has to be in place before Run. It decides the grouping: eLoadMerge keeps Grp as
        // an attribute of its own, while eLoadCreate puts Speed and Weight together in
        // Custom_Attributes.
        GetUserParams().SetLoadMode(c.mode);
        NodeWith("N", c.properties);
        Run();
        // Both lists are compared whole and in order, so an additional script or attribute fails a
        // row just as a wrong one does. Rows with two empty lists check that nothing ran.
        EXPECT_EQ(Scripts(), c.scripts);
        EXPECT_EQ(Attributes("N"), c.attributes);
    }
}

// The imported node wants a real Weight and a boolean On. Matching goes by name and type together:
// with a host integer Weight, On is found but Weight is not. What is not found goes into a new
// attribute with the suffix _1, and the host's own attribute stays as it was.
TEST_F(CustomAttributesTest, HostAttributesAreMatchedAndOnlyWhatIsMissingIsAdded)
{
    struct Row
    {
        const char* what;
        const char* host;
        std::vector<std::string> scripts;
        std::vector<std::string> attributes;
    } rows[] = {
        {"a full match writes nothing",
         "attribute \"N\" \"Custom_Attributes\" float \"Weight\" boolean \"On\"\n",
         {},
         {"Custom_Attributes: Weight float, On boolean"}},
        {"a partial match adds the rest as _1",
         "attribute \"N\" \"Custom_Attributes\" boolean \"On\"\n",
         {"_ca0=attributes Custom_Attributes_1 (parameters main rollout:params (Weight type:#float ui:Weight "
          "default:0.0 ) rollout params \"Custom_Attributes_1\" (spinner Weight \"Weight\" " + kOpen + "type:#float ));"
          "custAttributes.add $'N' _ca0 #unique"},
         {"Custom_Attributes: On boolean", "Custom_Attributes_1: Weight float"}},
        {"a parameter of another type does not match",
         "attribute \"N\" \"Custom_Attributes\" integer \"Weight\" boolean \"On\"\n",
         {"_ca0=attributes Custom_Attributes_1 (parameters main rollout:params (Weight type:#float ui:Weight "
          "default:0.0 ) rollout params \"Custom_Attributes_1\" (spinner Weight \"Weight\" " + kOpen + "type:#float ));"
          "custAttributes.add $'N' _ca0 #unique"},
         {"Custom_Attributes: Weight integer, On boolean", "Custom_Attributes_1: Weight float"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        GetUserParams().SetLoadMode(eLoadMerge);
        // The node line comes first because the attribute line refers to the node by name. That
        // name equals the imported node's, which is how the merge meets this host node.
        Host(std::string("node \"N\" object dummy\n") + row.host);
        NodeWith("N", {{"Weight", "Real"}, {"On", "Bool"}});
        Run();
        EXPECT_EQ(Scripts(), row.scripts);
        EXPECT_EQ(Attributes("N"), row.attributes);
    }

    // A second import of the same scene finds the _1 attribute and adds no
    // other.
    TearDown();
    SetUp();
    GetUserParams().SetLoadMode(eLoadMerge);
    Host("node \"N\" object dummy\nattribute \"N\" \"Custom_Attributes\" boolean \"On\"\n");
    // Weight is absent from the host here, so this first run has to write the _1 attribute that
    // the second run is then meant to find.
    NodeWith("N", {{"Weight", "Real"}, {"On", "Bool"}});
    Run();
    import = std::make_unique<StepsImport>();
    // The new import starts with a scene of its own, so the node is built again. SetUp is
    // deliberately not called in between: the host scene and the script records carry over from
    // the first run.
    NodeWith("N", {{"Weight", "Real"}, {"On", "Bool"}});
    Run();
    // The records cover both runs. One script in total therefore means that the first run wrote it
    // and the second wrote none.
    EXPECT_EQ(Scripts().size(), 1u);
    EXPECT_EQ(Attributes("N"), (std::vector<std::string>{"Custom_Attributes: On boolean",
                                                         "Custom_Attributes_1: Weight float"}));
}

// The same property gives one script and one attribute under the default host options; here the
// changed application id alone must suppress both.
TEST_F(CustomAttributesTest, TheDesignEditionGetsNone)
{
    sbhost::HostOptions options;
    options.applicationId = 2;
    // The options have to be set before Run, since the import steps run inside it. The other
    // options keep their defaults, so the id is the only difference.
    sbhost::SetOptions(options);
    NodeWith("N", {{"Weight", "Real"}});
    Run();
    EXPECT_TRUE(Scripts().empty());
    EXPECT_TRUE(Attributes("N").empty());
}

// Parameters are addressed by index, in the order of this list: On 0, Weight 1, Steps 2, Tint 3,
// Big 4, Lost 5. Inserting a property shifts the indices used in the checks below.
TEST_F(CustomAttributesTest, ParametersTakeTheirValuesAndKeyedOnesAController)
{
    ZuMoxNode* node = NodeWith("N", {{"On", "Bool"},
                                     {"Weight", "Real"},
                                     {"Steps", "Integer"},
                                     {"Tint", "Color"},
                                     {"Big", "Integer"},
                                     {"Lost", "Integer"}});
    // A boolean is true for a value other than zero: 0.25 must give 1, where rounding or
    // truncating to an integer would give 0.
    Channel(node, "On")->GetFCurve()->SetDefaultValue(0.25f);
    Channel(node, "Weight")->GetFCurve()->SetDefaultValue(2.5f);
    // Tells truncation from rounding: -3.75 must become -3, while rounding to nearest or rounding
    // down would both give -4.
    Channel(node, "Steps")->GetFCurve()->SetDefaultValue(-3.75f);
    // This value is far above what an int can hold and must arrive as 2147483647. The NaN on the
    // next property has no integer equivalent and must arrive as 0.
    Channel(node, "Big")->GetFCurve()->SetDefaultValue(1e20f);
    Channel(node, "Lost")->GetFCurve()->SetDefaultValue(std::nanf(""));
    ZuFCurveNode* tint = Channel(node, "Tint");
    // Checked before the loop, which dereferences three children.
    ASSERT_EQ(tint->GetCount(), 3);
    const float rgb[3] = {0.25f, 0.5f, 0.75f};
    for (int c = 0; c < 3; ++c)
        tint->Get(c)->GetFCurve()->SetDefaultValue(rgb[c]);
    // Weight keyed at 0 s and 1 s; the colour's channels at different times.
    curvekeys::SetKeys(*Channel(node, "Weight")->GetFCurve(), {{0.0, 1.0f}, {1.0, 4.0f}});
    // Red has keys at 0 s and 2 s, blue at 1 s, and green has none. The union of the times is 0, 1
    // and 2 s, which makes the three colour keys counted below.
    curvekeys::SetKeys(*tint->Get(0)->GetFCurve(), {{0.0, 0.0f}, {2.0, 1.0f}});
    curvekeys::SetKeys(*tint->Get(2)->GetFCurve(), {{1.0, 0.5f}});
    Run();

    CustomAttributeContainer* container = nullptr;
    ASSERT_TRUE(GetHostCustAttribContainer(Node("N"), container, false));
    ParameterBlock* block = container->GetCustAttrib(0)->GetParamBlock(0);
    ASSERT_EQ(block->Count(), 6);
    Interval valid = Forever();
    // Each start value differs from the expected result, so a GetValue that reports success
    // without writing its output would still fail the comparison.
    int on = -1, steps = 0, big = 0, lost = -1;
    EXPECT_TRUE(block->GetValue(0, 0, on, valid));
    EXPECT_TRUE(block->GetValue(2, 0, steps, valid));
    EXPECT_TRUE(block->GetValue(4, 0, big, valid));
    EXPECT_TRUE(block->GetValue(5, 0, lost, valid));
    EXPECT_EQ(on, 1);
    EXPECT_EQ(steps, -3);
    EXPECT_EQ(big, 2147483647);
    EXPECT_EQ(lost, 0);
    // A channel without keys must set the plain value only. A controller on it would make the
    // parameter look animated in the host.
    EXPECT_EQ(block->GetController(0), nullptr);

    // The keyed real: a Bezier float controller with the keys in host ticks.
    Controller* weight = block->GetController(1);
    ASSERT_NE(weight, nullptr);
    // The ids are checked before the keys are read, because GetKey fills a structure that fits the
    // controller's type: IBezFloatKey here and IBezPoint3Key for the colour.
    EXPECT_EQ(weight->GetClassId(), hostid::BezierFloat);
    EXPECT_EQ(weight->GetSuperClassId(), hostid::FloatController);
    auto* keys = GetInterfaceAs<KeyControl>(weight, hostid::KeyControlNumber);
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->GetNumKeys(), 2);
    IBezFloatKey key;
    keys->GetKey(1, &key);
    // The second key lies at 1 s, and the host counts 4800 ticks a second.
    EXPECT_EQ(key.time, 4800);
    EXPECT_FLOAT_EQ(key.value, 4.0f);

    // The colour: one key per time any channel had, each channel evaluated
    // there.
    Controller* colour = block->GetController(3);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetClassId(), hostid::BezierColor);
    keys = GetInterfaceAs<KeyControl>(colour, hostid::KeyControlNumber);
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->GetNumKeys(), 3);
    IBezPoint3Key point;
    // At 1 s green has no key and gives its default of 0.5, while blue gives its only key, also
    // 0.5. Red lies between two keys there, so its value would depend on the interpolation and is
    // not checked.
    keys->GetKey(1, &point);
    EXPECT_EQ(point.time, 4800);
    EXPECT_FLOAT_EQ(point.value.y, 0.5f);
    EXPECT_FLOAT_EQ(point.value.z, 0.5f);
    keys->GetKey(2, &point);
    EXPECT_EQ(point.time, 9600);
    // At 2 s red reaches its last key, 1.0, and blue is past its only key and holds 0.5.
    EXPECT_FLOAT_EQ(point.value.x, 1.0f);
    EXPECT_FLOAT_EQ(point.value.z, 0.5f);
}

// On matches the first host attribute. Weight and Steps do not, so they are looked for by position
// in the _1 attribute: Weight at parameter 0 and Steps at parameter 1. Neither place fits, and
// both must be passed over without disturbing On.
TEST_F(CustomAttributesTest, PropertiesWithoutAFittingParameterAreSkipped)
{
    // The host's _1 attribute is of another layout: its first parameter is
    // a colour where the real would go, and it has no second one.
    GetUserParams().SetLoadMode(eLoadMerge);
    Host("node \"N\" object dummy\nattribute \"N\" \"Custom_Attributes\" boolean \"On\"\n"
         "attribute \"N\" \"Custom_Attributes_1\" colour \"Tint\"\n");
    ZuMoxNode* node = NodeWith("N", {{"On", "Bool"}, {"Weight", "Real"}, {"Steps", "Integer"}});
    Channel(node, "On")->GetFCurve()->SetDefaultValue(1.0f);
    // Weight is keyed so that the import would want to give its parameter a controller; on the
    // colour parameter this must not happen.
    curvekeys::SetKeys(*Channel(node, "Weight")->GetFCurve(), {{0.0, 1.0f}, {1.0, 4.0f}});
    Run();
    // An attribute named _1 already exists, so no script runs, even though its layout is not the
    // one needed.
    EXPECT_TRUE(Scripts().empty());
    CustomAttributeContainer* container = nullptr;
    ASSERT_TRUE(GetHostCustAttribContainer(Node("N"), container, false));
    ASSERT_EQ(container->GetNumCustAttribs(), 2);
    ParameterBlock* on = container->GetCustAttrib(0)->GetParamBlock(0);
    ParameterBlock* second = container->GetCustAttrib(1)->GetParamBlock(0);
    Interval valid = Forever();
    int value = 0;
    // On still receives its value, which shows that the skipped properties do not end the step
    // early.
    EXPECT_TRUE(on->GetValue(0, 0, value, valid));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(second->GetController(0), nullptr);
    // The write count catches a value that was written to the colour parameter without a
    // controller, which the check above would not notice.
    EXPECT_EQ(second->Writes(), 0);
}

}  // namespace
}  // namespace stepstest
