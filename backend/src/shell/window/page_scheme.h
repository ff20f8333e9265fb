// The window's own URI scheme: the embedded page, and calls fetched from it.
#pragma once

#include "shell/bridge/bridge.h"
#include "shell/bridge/embedded_page.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace ovelle {

/// The address the window opens.
inline constexpr const char* kPageAddress = "ovelle://app/index.html";

/// Serves the page files under ovelle://app/ with their content types, and takes calls as
/// POST ovelle://app/ipc/NAME with the argument object as body, answered with the wrapped
/// outcome, so the page can fetch large answers like any other resource. `bridge` must outlive
/// the context.
void register_page_scheme(WebKitWebContext* context, PageSource page, Bridge& bridge);

}  // namespace ovelle
