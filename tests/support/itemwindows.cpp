// Linked into every test executable on the dialogs: the item types open
// their windows through the table the dialogs register, as the
// application's start does, here before any test runs.
#include "dialogs/itemwindows.h"

namespace {

[[maybe_unused]] bool const cRegistered = (itemwindows::registerMakers(), true);

}  // namespace
