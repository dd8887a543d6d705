# Helpers shared by every component's CMakeLists.

# brindle_add_component(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One static library per component folder; headers under include/ are public.
function(brindle_add_component target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/include")
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# Precompiled headers, on the targets that include the toolkit only: what
# most units of a kind of target include, parsed once per build rather than
# once per unit. A precompiled header is a system header, which gives no
# warnings: the program's sets hold outside headers only (the standard
# library, Boost, the toolkit), so every warning of the project's own headers
# still shows; the tests' set adds the general library's headers (each also
# compiled alone, tests/library/header_alone) and the test support's
# (compiled without one in testsupport).
option(BRINDLE_PCH "Precompile the headers most units include (GCC)" ON)

set(_brindle_pch_std
  <algorithm> <array> <atomic> <chrono> <condition_variable> <cstddef> <cstdint> <cstdlib> <cstring>
  <exception> <functional> <iosfwd> <iterator> <limits> <list> <map> <memory> <mutex> <optional>
  <ostream> <set> <span> <sstream> <stdexcept> <string> <string_view> <system_error> <tuple>
  <type_traits> <unordered_map> <utility> <variant> <vector>
  <boost/optional.hpp> <boost/shared_ptr.hpp> <boost/make_shared.hpp> <boost/function.hpp>)
# The core: the toolkit's base library only.
set(BRINDLE_PCH_core ${_brindle_pch_std}
  <boost/filesystem/path.hpp> <boost/scoped_ptr.hpp>
  <boost/weak_ptr.hpp> <boost/noncopyable.hpp> <boost/signals2/connection.hpp>
  <boost/signals2/signal.hpp> <boost/date_time/posix_time/ptime.hpp> <boost/thread/recursive_mutex.hpp>
  <wx/defs.h> <wx/string.h> <wx/arrstr.h> <wx/datetime.h> <wx/intl.h>)
set(BRINDLE_PCH_gui ${BRINDLE_PCH_core}
  <boost/enable_shared_from_this.hpp>
  <wx/event.h> <wx/gdicmn.h> <wx/colour.h> <wx/bitmap.h> <wx/icon.h> <wx/image.h> <wx/window.h>
  <wx/control.h> <wx/panel.h> <wx/scrolwin.h> <wx/toplevel.h> <wx/frame.h> <wx/dialog.h>
  <wx/app.h> <wx/timer.h> <wx/utils.h> <wx/settings.h> <wx/sizer.h> <wx/stattext.h>
  <wx/statbmp.h> <wx/textctrl.h> <wx/button.h> <wx/bmpbuttn.h> <wx/checkbox.h> <wx/radiobut.h>
  <wx/choice.h> <wx/combobox.h> <wx/spinctrl.h> <wx/menu.h> <wx/statusbr.h> <wx/dcclient.h>
  <wx/dcmemory.h> <wx/display.h> <wx/clipbrd.h>)
set(BRINDLE_PCH_tests ${BRINDLE_PCH_gui}
  <velmora/toss.h> <velmora/safe_bool.h> <velmora/u8string.h> <velmora/anystring.h> <velmora/iter.h>
  <velmora/indexed_map.h> <velmora/json.h> <velmora/log.h> <velmora/number.h> <velmora/datetime.h>
  <velmora/dataobject.h> <velmora/unique_id.h> <velmora/tracker.h>
  <iostream> <gtest/gtest.h> <gmock/gmock.h> <testsupport.h> <wx/uiaction.h> <standin.h> <testca.h>)

# brindle_precompile(<target> <kind>)
# Gives <target> the precompiled headers of <kind> (core, gui, tests). The
# first target of a kind builds them and the later ones reuse its file, which
# GCC takes only from a unit compiled with the same flags and the same
# definitions of the macros the headers test (Boost's *_DYN_LINK among them;
# -Winvalid-pch warns of a file not taken).
function(brindle_precompile target kind)
  if(NOT BRINDLE_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  if(NOT DEFINED BRINDLE_PCH_${kind})
    message(FATAL_ERROR "brindle_precompile: no header kind '${kind}'")
  endif()
  get_property(donor GLOBAL PROPERTY BRINDLE_PCH_DONOR_${kind})
  if(donor)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  else()
    target_precompile_headers(${target} PRIVATE ${BRINDLE_PCH_${kind}})
    set_property(GLOBAL PROPERTY BRINDLE_PCH_DONOR_${kind} ${target})
  endif()
endfunction()
