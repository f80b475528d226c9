#pragma once
// The 3DS file kit: C-style operations over plain records, read from and
// saved to 3DS files through an in-memory chunk database.
#include "platform/tk3ds/Tk3dsCamera.h"
#include "platform/tk3ds/Tk3dsDatabase.h"
#include "platform/tk3ds/Tk3dsErrors.h"
#include "platform/tk3ds/Tk3dsFiles.h"
#include "platform/tk3ds/Tk3dsLight.h"
#include "platform/tk3ds/Tk3dsMaterial.h"
#include "platform/tk3ds/Tk3dsMesh.h"
#include "platform/tk3ds/Tk3dsNodes.h"
#include "platform/tk3ds/Tk3dsSettings.h"
