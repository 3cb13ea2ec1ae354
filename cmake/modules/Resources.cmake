# Runs rescomp over the .res files of a folder; see resources/README.md.

# moxal_resources(<name> FOLDER <folder> [USES <target>...] [RECORDS <folder> | ALL_RECORDS] [DICTIONARY <file>]
#                 [FORMATS <file>] [DEPENDS <target or file>...])
# Makes the library <name>_resources, with `register_<name>_resources()` in "<folder>/resources.h"; the macro
# <NAME>_DICTIONARY is the path of its dictionary. The calls of the handlers and rules that the archives name are in
# "<folder>/<subsystem>/declared_handlers.h" and "<folder>/declared_rules.h". The resources see the core records and those of RECORDS.
# DEPENDS names what other tools generate for `data` lines. FORMATS writes the description of the import formats there.
function(moxal_resources name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "ALL_RECORDS" "FOLDER;RECORDS;DICTIONARY;FORMATS" "USES;DEPENDS")
    get_filename_component(folder "${arg_FOLDER}" ABSOLUTE)
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${folder}")
    if(NOT arg_DICTIONARY)
        set(arg_DICTIONARY "${CMAKE_CURRENT_BINARY_DIR}/${name}/MoxalDic.tdic")
    endif()
    set(arguments "${relative}" "name=${name}" "dictionary=${arg_DICTIONARY}")
    if(arg_FORMATS)
        list(APPEND arguments "formats=${arg_FORMATS}")
    endif()

    set(inputs "${folder}/*")
    if(arg_ALL_RECORDS)
        list(APPEND arguments records=records)
        list(APPEND inputs "${PROJECT_SOURCE_DIR}/records/*.rec")
    else()
        list(APPEND arguments base=records/core)
        list(APPEND inputs "${PROJECT_SOURCE_DIR}/records/core/*.rec")
    endif()
    if(arg_RECORDS)
        cmake_path(ABSOLUTE_PATH arg_RECORDS NORMALIZE)
        file(RELATIVE_PATH records "${PROJECT_SOURCE_DIR}" "${arg_RECORDS}")
        list(APPEND arguments "records=${records}")
        list(APPEND inputs "${arg_RECORDS}/*.rec")
    endif()
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${inputs})

    set(sources ${inputs})
    list(FILTER sources INCLUDE REGEX "\\.res$")
    moxal_generated_files(outputs ${sources} "${folder}/resources.res")
    list(APPEND outputs "${MOXAL_GENERATED_DIR}/${relative}/declared_archives.h"
        "${MOXAL_GENERATED_DIR}/${relative}/declared_rules.h")
    # Each subsystem's folder gets the calls of the handlers that its archives name.
    foreach(source IN LISTS sources)
        file(RELATIVE_PATH below "${folder}" "${source}")
        if(below MATCHES "^([^/]+)/")
            list(APPEND outputs "${MOXAL_GENERATED_DIR}/${relative}/${CMAKE_MATCH_1}/declared_handlers.h")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES outputs)
    moxal_compile(${name}_resources_generated rescomp ARGUMENTS ${arguments} SOURCES ${inputs} ${arg_DEPENDS}
        OUTPUTS ${outputs} "${arg_DICTIONARY}" ${arg_FORMATS})

    string(TOUPPER "${name}_DICTIONARY" macro)
    add_library(${name}_resources STATIC ${outputs})
    add_dependencies(${name}_resources ${name}_resources_generated)
    target_link_libraries(${name}_resources PUBLIC runtime ${arg_USES})
    target_compile_definitions(${name}_resources INTERFACE "${macro}=\"${arg_DICTIONARY}\"")
    # Long lists of constants that run once: optimising them would only slow the build.
    target_compile_options(${name}_resources PRIVATE -O0)
endfunction()
