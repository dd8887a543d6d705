# Configure-time check that safe_bool objects cannot be compared, ordered or
# turned into numbers, with a control build that must succeed. The builds
# rerun only when the headers or the probe change.
set(_sb_source "${CMAKE_CURRENT_LIST_DIR}/safe_bool_compare.cpp")
set(_sb_stamp "")
foreach(_sb_file "${_sb_source}" "${PROJECT_SOURCE_DIR}/include/velmora/safe_bool.h"
                 "${PROJECT_SOURCE_DIR}/include/velmora/iter.h")
  file(SHA1 "${_sb_file}" _sb_hash)
  string(APPEND _sb_stamp "${_sb_hash}")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${_sb_source}" "${PROJECT_SOURCE_DIR}/include/velmora/safe_bool.h" "${PROJECT_SOURCE_DIR}/include/velmora/iter.h")

if(NOT BRINDLE_SAFE_BOOL_CHECKED STREQUAL _sb_stamp)
  foreach(_sb_case CONTROL CASE_EQUAL CASE_NOT_EQUAL CASE_LESS CASE_TO_INT CASE_ADD CASE_ITER_EQUAL)
    try_compile(_sb_built "${CMAKE_CURRENT_BINARY_DIR}/compile_fail/${_sb_case}"
      SOURCES "${_sb_source}"
      COMPILE_DEFINITIONS -D${_sb_case}
      CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}/include"
      CXX_STANDARD 20
      CXX_STANDARD_REQUIRED ON
      OUTPUT_VARIABLE _sb_output)
    if(_sb_case STREQUAL "CONTROL")
      if(NOT _sb_built)
        message(FATAL_ERROR "safe_bool compile-fail check: the control case does not build:\n${_sb_output}")
      endif()
    elseif(_sb_built)
      message(FATAL_ERROR "safe_bool compile-fail check: ${_sb_case} compiled but must not")
    endif()
  endforeach()
  set(BRINDLE_SAFE_BOOL_CHECKED "${_sb_stamp}" CACHE INTERNAL "safe_bool compile-fail checks passed for these sources")
  message(STATUS "safe_bool compile-fail checks passed")
endif()
