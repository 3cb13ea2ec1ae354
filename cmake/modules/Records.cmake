# Runs recgen over the .rec files of a folder; see records/README.md.

# The .h and .cpp that a compiler makes of each source, at the same path under the generated folder.
function(moxal_generated_files out)
    set(files)
    foreach(source IN LISTS ARGN)
        file(RELATIVE_PATH stem "${PROJECT_SOURCE_DIR}" "${source}")
        cmake_path(REMOVE_EXTENSION stem LAST_ONLY)
        list(APPEND files "${MOXAL_GENERATED_DIR}/${stem}.h" "${MOXAL_GENERATED_DIR}/${stem}.cpp")
    endforeach()
    set(${out} "${files}" PARENT_SCOPE)
endfunction()

# moxal_compile(<target> <compiler> ARGUMENTS <argument>... SOURCES <file>... OUTPUTS <file>...): a target that runs
# one of our compilers. The outputs are by-products of a stamp, since those that stay the same are not rewritten.
function(moxal_compile name compiler)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ARGUMENTS;SOURCES;OUTPUTS")
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${name}.stamp")
    # Part of the command, so that it also runs again when a source is removed.
    string(MD5 source_list "${arg_SOURCES}")
    add_custom_command(OUTPUT "${stamp}" BYPRODUCTS ${arg_OUTPUTS}
        COMMAND ${compiler} ${arg_ARGUMENTS} "generated=${MOXAL_GENERATED_DIR}"
        COMMAND "${CMAKE_COMMAND}" -E true ${source_list}
        COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
        DEPENDS ${compiler} ${arg_SOURCES}
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" COMMENT "Running ${compiler} for ${name}" VERBATIM)
    add_custom_target(${name} DEPENDS "${stamp}")
endfunction()

# moxal_generate_records(<library> <folder> [<namespace>]): adds the folder's generated records to the library.
function(moxal_generate_records library folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.rec")
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${folder}")
    moxal_generated_files(outputs ${sources})
    list(APPEND outputs "${MOXAL_GENERATED_DIR}/${relative}/schema.cpp")
    set(arguments "${relative}")
    if(ARGN)
        file(GLOB_RECURSE core CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/records/core/*.rec")
        list(APPEND sources ${core})
        list(APPEND arguments "namespace=${ARGN}" base=records/core)
        list(APPEND outputs "${MOXAL_GENERATED_DIR}/${relative}/schema.h")
    endif()
    moxal_compile(${library}_generated recgen ARGUMENTS ${arguments} SOURCES ${sources} OUTPUTS ${outputs})
    target_sources(${library} PRIVATE ${outputs})
    add_dependencies(${library} ${library}_generated)
endfunction()

# moxal_records(<target> FOLDER <folder> NAMESPACE <name>): a schema for tests, `<name>::schema()` in
# "<folder>/schema.h", made of the core archives and the folder's own.
function(moxal_records name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER;NAMESPACE" "")
    cmake_path(ABSOLUTE_PATH arg_FOLDER NORMALIZE)
    add_library(${name} STATIC)
    target_link_libraries(${name} PUBLIC records)
    moxal_generate_records(${name} "${arg_FOLDER}" ${arg_NAMESPACE})
endfunction()
