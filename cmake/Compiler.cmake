# The flags, the compiler cache and the linker, the same for every target.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Headers are named from the root; generated ones lie in the same folders under build/generated.
set(MOXAL_GENERATED_DIR "${PROJECT_BINARY_DIR}/generated")
include_directories("${PROJECT_SOURCE_DIR}" "${MOXAL_GENERATED_DIR}")

# Assertions stay on in the shipped program: stopping is better than storing wrong books.
add_compile_definitions(_GLIBCXX_ASSERTIONS)

# -Wswitch would refuse `case "DBCF"_cc:`, since a code is no named member of its enum.
add_compile_options(-g1 -Wall -Wextra -Wno-missing-field-initializers -Wno-switch)

if(MOXAL_SANITIZERS)
    add_compile_options(-O1 -fsanitize=${MOXAL_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${MOXAL_SANITIZERS})
else()
    add_compile_options(-O2)
endif()

# The project is kept free of the warnings of Debian 12's compiler. Those of another one stop only CI, never a user.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION MATCHES "^12\\.")
    # GCC 12 sees overlaps and unset values inside std::string and std::optional where there are none.
    add_compile_options(-Werror -Wno-restrict -Wno-maybe-uninitialized)
elseif("$ENV{MOXAL_WARNINGS_ARE_ERRORS}")
    add_compile_options(-Werror)
endif()

# Paths are hashed relative to the root, so that every clone hits the same cache.
find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1 "${CCACHE}")
endif()

find_program(MOLD mold)
# mold hands the program over from a child process that may still hold the file open, and running a generator the
# moment it is linked then fails with "Text file busy": the linker must finish before the build goes on.
if(MOLD)
    add_link_options(-fuse-ld=mold -Wl,--no-fork)
endif()
