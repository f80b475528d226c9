#pragma once
// The stand-in host as tests and the host runner see it: options, reset,
// host-scene and answers files, node access and the fault list.
#include "platform/hostsdk/HostTypes.h"

#include <string>
#include <vector>

class HostNode;

namespace sbhost {

// Unit types as the host reports them; Generic is reported as 7 and has
// the size of an inch.
enum UnitType { Inch = 0, Foot = 1, Mile = 2, Millimetre = 3, Centimetre = 4, Metre = 5, Kilometre = 6, Generic = 7 };

struct HostOptions
{
    int applicationId = 1;  // 1 full, 2 design edition, 3 other
    int unitType = Generic;
    float unitScale = 1.0f;  // system units per unit of unitType
    int frameRate = 30;
    HostTime time = 0;
    int renderWidth = 640;
    int renderHeight = 480;
    bool declineNewScene = false;
    bool noMorph = false;
    bool noSkin = false;
    bool solver = false;
    bool characterAddon = false;
    bool trace = false;
    // Test switches: the factories of standard materials and bitmap
    // textures answer null, as a host out of memory would.
    bool refuseStandardMaterials = false;
    bool refuseBitmapTextures = false;
    // Test switches of the envelope interfaces: Skin modifiers refuse their
    // import interface; Physique contexts refuse the vertex interface of
    // this vertex (-1: none).
    bool refuseSkinImport = false;
    int refusePhysiqueVertex = -1;
};

// Frees every host object, empties the scene and the fault, trace and
// answer lists; the options stay.
void Reset();
void SetOptions(const HostOptions& options);
const HostOptions& GetOptions();

// The host nodes present before an import (host-scene file); on a bad line
// nothing of the file stays and the error is "NAME:LINE: reason".
bool LoadHostScene(const char* path, std::string* error);
bool LoadHostSceneText(const std::string& text, const char* name, std::string* error);

// The answers the dialogs consume; same error form.
bool LoadAnswers(const char* path, std::string* error);
bool LoadAnswersText(const std::string& text, const char* name, std::string* error);
// Records every block nothing consumed as a fault.
void FinishAnswers();

HostNode* RootNode();
// The first node of exactly this name, depth first in host child order.
HostNode* FindNode(const char* name);
// Every node below the root, depth first.
std::vector<HostNode*> AllNodes();

void AddFault(const std::string& text);
const std::vector<std::string>& Faults();
// Every host call in order, when options.trace is set.
const std::vector<std::string>& TraceLines();

// The temporary folder GetTempPathA answers, with its trailing separator;
// empty until chosen. A named folder must exist, belong to the user and not
// be a link; otherwise $TMPDIR when set, else a private folder
// scenebridge-<uid> in /tmp made for the user alone.
bool ChooseTempFolder(const char* named, std::string* error);
const std::string& TempFolder();

// Host texts in the dump's form: in double quotes, with \", \\ and \xHH for
// control bytes and bytes above 0x7E.
std::string Quote(const std::string& text);
// The reverse, from just after an opening quote to its closing quote;
// false on a bad escape or a missing closing quote.
bool Unquote(const char*& cursor, std::string& text);

}  // namespace sbhost
