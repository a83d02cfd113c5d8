// Linked into the zelk program only: the program opens the real window, while the tests, which
// link the same libraries without this file, run on the in-memory window system.
#include "pmwin_gtk.h"

namespace {
[[maybe_unused]] const bool kRealWindow = (pmw_gtk_wanted = true);
}  // namespace
