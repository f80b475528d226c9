#pragma once

struct ResourceTable;

namespace moxsdk_2005_08_beta1 {

// The module's one string resource.
inline constexpr int eErrorInMoxImportString = 40256;

// The module's dialogs and strings, as it exports them to the host.
const ResourceTable* GetMoxMaxResources();

}  // namespace moxsdk_2005_08_beta1
