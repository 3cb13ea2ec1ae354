# One call makes a folder a target. Sources are found, not listed, so adding a file edits no list.

# moxal_add_folders(<top>...): adds every folder under those that has a CMakeLists.txt.
function(moxal_add_folders)
    foreach(top IN LISTS ARGN)
        file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${top}/CMakeLists.txt")
        foreach(list IN LISTS lists)
            cmake_path(GET list PARENT_PATH folder)
            add_subdirectory("${folder}")
        endforeach()
    endforeach()
endfunction()

# The .cpp files of the current folder and below, less those of sub-folders that are targets of their own.
function(moxal_sources out)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" *.cpp)
    file(GLOB_RECURSE lists RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CMakeLists.txt)
    list(REMOVE_ITEM lists CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        list(FILTER sources EXCLUDE REGEX "^${folder}/")
    endforeach()
    set(${out} "${sources}" PARENT_SCOPE)
endfunction()

# The current folder as a target name: tests/framework/runtime gives tests_framework_runtime.
function(moxal_folder_target out)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    string(REPLACE "/" "_" name "${folder}")
    set(${out} "${name}" PARENT_SCOPE)
endfunction()

# moxal_library(<name> [USES <target>...] [PRIVATE <target>...]): the folder's sources but main.cpp.
function(moxal_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;PRIVATE")
    moxal_sources(sources)
    list(REMOVE_ITEM sources main.cpp)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${arg_USES} PRIVATE ${arg_PRIVATE})
endfunction()

# moxal_library_part(<name>): adds the folder's sources to a library that a folder above has made.
function(moxal_library_part name)
    moxal_sources(sources)
    target_sources(${name} PRIVATE ${sources})
endfunction()

# moxal_program(<name> USES <target>...): the folder's main.cpp, as build/<name>.
function(moxal_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES")
    add_executable(${name} main.cpp)
    target_link_libraries(${name} PRIVATE ${arg_USES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
endfunction()

# moxal_tests(USES <target>... [NEEDS <target>...] [SLOW <filter>] [PROPERTIES <ctest property> <value>...]): the
# folder's test program. NEEDS names the programs and files that the tests run or read; the tests that the GoogleTest
# filter SLOW selects also carry the label slow, which a plain ./check leaves out.
function(moxal_tests)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "SLOW" "USES;NEEDS;PROPERTIES")
    moxal_folder_target(name)
    moxal_sources(sources)
    file(RELATIVE_PATH label "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
    add_executable(${name} ${sources} "${PROJECT_SOURCE_DIR}/tests/support/main.cpp")
    target_link_libraries(${name} PRIVATE test_support ${arg_USES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
    # Optimising GoogleTest's macros takes longer than running them.
    target_compile_options(${name} PRIVATE -O0)
    if(arg_NEEDS)
        add_dependencies(${name} ${arg_NEEDS})
    endif()
    if(arg_SLOW)
        # The slow tests run as one, which carries both labels.
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES TEST_FILTER "-${arg_SLOW}"
            PROPERTIES LABELS "${label}" ${arg_PROPERTIES})
        add_test(NAME "${label} ${arg_SLOW}" COMMAND ${name} "--gtest_filter=${arg_SLOW}")
        set_tests_properties("${label} ${arg_SLOW}" PROPERTIES LABELS "${label};slow" ${arg_PROPERTIES})
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS "${label}" ${arg_PROPERTIES})
    endif()
endfunction()

# moxal_benchmarks(USES <target>...): the folder's benchmark program.
function(moxal_benchmarks)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "USES")
    moxal_folder_target(name)
    moxal_sources(sources)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE benchmark_harness ${arg_USES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
    add_dependencies(benchmarks ${name})
endfunction()
