# -- application: the program (stage/bin/brindle) and its windowed part
#    (stage/lib/brindle-gui.so). The program holds the core and the console
#    roads, whole, and exports their symbols; the module holds the GUI
#    components' objects, links the toolkit's GUI libraries and resolves the
#    core against the program, so every global exists once. The console
#    roads load no GUI library.
set(BRINDLE_PROGRAM_CORE console service brindle_core zuzedozav utility velmora_comms velmora)
add_executable(brindle source/gui/shell/main.cpp)
target_link_libraries(brindle PRIVATE ${BRINDLE_PROGRAM_CORE})
set(_whole "")
foreach(lib IN LISTS BRINDLE_PROGRAM_CORE)
  list(APPEND _whole "$<TARGET_FILE:${lib}>")
endforeach()
# Every object of the core, also what only the windowed part calls.
target_link_options(brindle PRIVATE "LINKER:--whole-archive" ${_whole} "LINKER:--no-whole-archive")
set_target_properties(brindle PROPERTIES ENABLE_EXPORTS ON)

# The note and bookmark panels and what only they use: the toolkit's
# rich-text, HTML and XML libraries are loaded with them, at the first such
# panel (dialogs/richnotes.h). Object files by source name.
set(BRINDLE_RICHNOTES_SOURCES notehtml_lex notehtml_read notehtml_write notehtml_form richtextctrl editnote_toolbar editnote editbookmark viewhtml viewnote viewbookmark richnotes)
list(JOIN BRINDLE_RICHNOTES_SOURCES "|" _richnames)
set(_richobject "/(${_richnames})\\.cpp\\.o$")
find_package(wxWidgets 3.2 REQUIRED COMPONENTS richtext html xml core base)
set(BRINDLE_RICHNOTES_WX ${wxWidgets_LIBRARIES})
find_package(wxWidgets 3.2 REQUIRED COMPONENTS adv core base net)
set(BRINDLE_WINDOWED_PARTS pictures gui dialogs typedata shell home contentlist)
set(_objects "")
foreach(lib IN LISTS BRINDLE_WINDOWED_PARTS)
  # A part's objects include its precompiled header when it builds one: not an object file.
  set(_partobjects "$<FILTER:$<TARGET_OBJECTS:${lib}>,EXCLUDE,\\.gch$>")
  if(lib STREQUAL "dialogs")
    list(APPEND _objects "$<FILTER:${_partobjects},EXCLUDE,${_richobject}>")
  else()
    list(APPEND _objects "${_partobjects}")
  endif()
endforeach()
# The module is made of the parts' objects: they are built position-independent.
set_target_properties(${BRINDLE_WINDOWED_PARTS} PROPERTIES POSITION_INDEPENDENT_CODE ON)
add_library(brindle_gui MODULE source/gui/shell/module.cpp source/gui/shell/richnotes_load.cpp ${_objects})
set_target_properties(brindle_gui PROPERTIES POSITION_INDEPENDENT_CODE ON)
# Its own references bind at its opening even though the program opens it
# lazily (console/windowed.cpp): a module that does not fit fails at once.
target_link_options(brindle_gui PRIVATE "LINKER:-Bsymbolic-functions" "LINKER:-z,now")
# What only the module defines and uses (its classes' type information and
# tables, their functions) is local to it: the opening looks up only what it
# shares with the program, its neighbour module and the toolkit.
set(_neighbour "$<FILTER:$<TARGET_OBJECTS:dialogs>,INCLUDE,${_richobject}>")
set(_map "${CMAKE_BINARY_DIR}/brindle-gui.map")
add_custom_command(OUTPUT "${_map}"
  COMMAND sh "${PROJECT_SOURCE_DIR}/cmake/local_symbols.sh" "${_map}" ${_objects} -- ${_whole} -- ${_neighbour}
  DEPENDS "${PROJECT_SOURCE_DIR}/cmake/local_symbols.sh" ${_objects} ${_neighbour} ${BRINDLE_PROGRAM_CORE}
  COMMAND_EXPAND_LISTS VERBATIM)
add_custom_target(brindle_gui_map DEPENDS "${_map}")
add_dependencies(brindle_gui brindle_gui_map)
target_link_options(brindle_gui PRIVATE "LINKER:--version-script=${_map}")
set_property(TARGET brindle_gui APPEND PROPERTY LINK_DEPENDS "${_map}")
target_include_directories(brindle_gui PRIVATE "${PROJECT_SOURCE_DIR}/source" "${PROJECT_SOURCE_DIR}/include"
  ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(brindle_gui PRIVATE ${wxWidgets_DEFINITIONS})
target_compile_options(brindle_gui PRIVATE ${wxWidgets_CXX_FLAGS})
find_package(PkgConfig REQUIRED)
pkg_check_modules(FONTWARMUP REQUIRED IMPORTED_TARGET gtk+-3.0 fontconfig)
# Only external libraries: the core is the program's. The font loaded
# beside the start-up calls the toolkit's font libraries directly (the
# shell's own link does not reach the module).
target_link_libraries(brindle_gui PRIVATE ${wxWidgets_LIBRARIES} PkgConfig::FONTWARMUP Threads::Threads)
set_target_properties(brindle_gui PROPERTIES PREFIX "" OUTPUT_NAME "brindle-gui"
  LIBRARY_OUTPUT_DIRECTORY "${BRINDLE_STAGE_DIR}/lib")
foreach(lib IN LISTS BRINDLE_WINDOWED_PARTS)
  add_dependencies(brindle_gui ${lib})
endforeach()
# Building the program builds its windowed part.
add_dependencies(brindle brindle_gui)
# The program must not define what the module keeps for itself.
add_custom_command(TARGET brindle POST_BUILD
  COMMAND sh "${PROJECT_SOURCE_DIR}/cmake/local_symbols.sh" --check "${_map}" "$<TARGET_FILE:brindle>" VERBATIM)

# The note and bookmark panels' module (stage/lib/brindle-richnotes.so): it
# resolves the windowed module's classes and the core against the program
# and the windowed module, which puts itself in the global scope first.
add_library(brindle_richnotes MODULE "$<FILTER:$<TARGET_OBJECTS:dialogs>,INCLUDE,${_richobject}>")
set_target_properties(brindle_richnotes PROPERTIES POSITION_INDEPENDENT_CODE ON LINKER_LANGUAGE CXX)
target_link_options(brindle_richnotes PRIVATE "LINKER:-Bsymbolic-functions" "LINKER:-z,now")
target_link_libraries(brindle_richnotes PRIVATE ${BRINDLE_RICHNOTES_WX})
set_target_properties(brindle_richnotes PROPERTIES PREFIX "" OUTPUT_NAME "brindle-richnotes"
  LIBRARY_OUTPUT_DIRECTORY "${BRINDLE_STAGE_DIR}/lib")
add_dependencies(brindle_richnotes dialogs)
add_dependencies(brindle brindle_richnotes)
