/*
 * Checks what the reader base does without any file: its error codes and their texts, the status
 * text, and the search of a node tree for repeated names. A bare subclass answers every file call
 * with false or null, so the results come from the base. The first test needs no manager; the
 * second builds a fresh manager and tree for each case.
 */
#include "io/ZuMoxReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/ZuStreamOptions.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSdkManager.h"

namespace {

using namespace moxsdk_2005_08_beta1;

// The base alone: a reader of nothing.
class BareReader : public ZuMoxReader
{
public:
    using ZuMoxReader::ZuMoxReader;
    bool FileOpen(const char*) override { return false; }
    bool FileClose() override { return false; }
    bool IsFileOpen() override { return false; }
    ZuStreamOptions* GetReadOptions(bool) override { return nullptr; }
    bool Read(ZuMoxSceneContainer*, ZuStreamOptions*) override { return false; }
    // Adds to the base's own text, so the test has something to read and to clear.
    void Remark(const char* text) { m_statusText += text; }
};

TEST(ZuMoxReader, ErrorTableAndStatusText)
{
    BareReader reader(nullptr);
    EXPECT_EQ(reader.GetLastErrorCode(), -1);
    EXPECT_STREQ(reader.GetLastErrorText(), "");
    // Not empty at the start: the empty result below shows that GetStatusText replaces what the
    // string held.
    ZuString status("left");
    reader.GetStatusText(status);
    EXPECT_STREQ(status, "");
    // The position is the code: texts[code] must follow the order of the error codes, with an
    // entry for each one below eErrorCount.
    const char* texts[] = {"File is corrupted",
                           "File version is not supported yet",
                           "File version is not supported anymore",
                           "File not opened",
                           "File not created",
                           "Wrong password",
                           "Stream options not set",
                           "Unidentified error"};
    for (int code = 0; code < ZuMoxReader::eErrorCount; ++code) {
        reader.GetError().SetCode(code);
        EXPECT_EQ(reader.GetErrorCode(), code);
        EXPECT_STREQ(reader.GetErrorText(), texts[code]);
    }
    reader.Remark("texture a.tif not loaded");
    reader.GetStatusText(status);
    EXPECT_STREQ(status, "texture a.tif not loaded");
    reader.ClearStatusText();
    reader.GetStatusText(status);
    EXPECT_STREQ(status, "");
}

TEST(ZuMoxReader, DuplicateNodeNamesAreListedOnceInTheOrderOfTheirSecondBearer)
{
    struct Case
    {
        const char* label;
        // Parent index (-1 for the root) and name of each node after the root.
        std::vector<std::pair<int, const char*>> nodes;
        // What is appended to the message; when empty, the check is expected to return true.
        std::string lines;
    } cases[] = {
        {"distinct", {{-1, "A"}, {0, "B"}, {-1, "C"}}, ""},
        {"three bearers, one line", {{-1, "A"}, {0, "A"}, {-1, "B"}, {2, "A"}}, "\n    Model::A"},
        {"letter case differs", {{-1, "Hand"}, {-1, "hand"}, {1, "HAND"}}, ""},
        {"the root's own name", {{-1, "Root"}, {0, "Other"}}, "\n    Model::Root"},
        // Depth first: B's second bearer comes before A's.
        {"order of second bearers",
         {{-1, "A"}, {0, "B"}, {1, "B"}, {-1, "A"}, {3, "C"}, {-1, "C"}},
         "\n    Model::B\n    Model::A\n    Model::C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
        ZuMoxNode* root = manager->CreateNode("Root");
        std::vector<ZuMoxNode*> made;
        for (const auto& [parent, name] : c.nodes) {
            ZuMoxNode* node = manager->CreateNode(name);
            // A parent must be listed before its children: in "three bearers", index 2 means B,
            // the third node made.
            ASSERT_TRUE((parent < 0 ? root : made[parent])->AddChild(node));
            made.push_back(node);
        }
        BareReader reader(manager);
        // The message arrives with a heading, which must stay in front of the lines.
        ZuString message("Duplicate names found in f.bvh:");
        EXPECT_EQ(reader.CheckDuplicateNodeNames(root, message), c.lines.empty());
        EXPECT_EQ(std::string(message.Buffer()), "Duplicate names found in f.bvh:" + c.lines);
        delete manager;
    }
}

}  // namespace
