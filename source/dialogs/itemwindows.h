// The item windows for the item types: registers the table through which
// the types open their viewers and editors and make their panels
// (zuzedozav/typedata/windows.h). The application calls it as it starts,
// and every test executable on the dialogs before its tests run
// (tests/support/itemwindows.cpp). GUI thread.
#pragma once

namespace itemwindows {

void registerMakers();

}  // namespace itemwindows
