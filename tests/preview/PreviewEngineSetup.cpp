// The page scheme must be known before the QApplication exists, and the shared test main creates
// it first thing; a static initialiser runs earlier still.
#include "PreviewEngine.h"

namespace {

const bool prepared = [] {
    PreviewEngine::prepare();
    return true;
}();

} // namespace
