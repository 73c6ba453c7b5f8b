# Checks that the source tree has one direction: a file under src/ includes only
# headers of its own floor and the floors below, and only the program's entry
# includes the main window. Floors from the bottom: common; the subsystems;
# workspace; startup (the program's entry).
#   cmake -DSOURCE_DIR=.../src -P check_includes.cmake
set(floor_common 0)
foreach(dir settings imageview editor typingaids acquisition options diagnostics helpviewer resources shortcuts spelling
        exchange recognition)
    set(floor_${dir} 1)
endforeach()
set(floor_workspace 2)
set(floor_startup 3)

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(faults "")
foreach(source IN LISTS sources)
    string(REGEX MATCH "^[^/]+" own ${source})
    if(NOT DEFINED floor_${own})
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z]+/")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
        string(REGEX MATCH "^[^/]+" target ${header})
        if(DEFINED floor_${target} AND floor_${target} GREATER floor_${own})
            list(APPEND faults "${source} includes ${header}, a floor above it")
        endif()
        if(header STREQUAL "workspace/mainwindow.h" AND NOT own STREQUAL "startup"
           AND NOT source STREQUAL "workspace/mainwindow.cpp")
            list(APPEND faults "${source} includes the main window; only the program's entry may")
        endif()
    endforeach()
endforeach()
if(faults)
    list(JOIN faults "\n" text)
    message(FATAL_ERROR "${text}")
endif()
message(STATUS "include direction: ok")
