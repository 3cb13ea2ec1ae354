# What ./run, ./check and benchmarks/run share: installing packages and building. Sourced, never run.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

fail() {
    echo "${0##*/}: $*" >&2
    exit 1
}

# packages_of SECTION...: the packages that packages.txt lists under those sections.
packages_of() {
    awk -v wanted=" $* " '
        /^\[/ { listed = index(wanted, " " substr($1, 2, length($1) - 2) " "); next }
        listed && NF && !/^#/ && !seen[$1]++ { print $1 }' "$root/packages.txt"
}

# install_packages SECTION...: installs what is missing, and asks nothing of apt when nothing is.
install_packages() {
    local needed missing installed as_root=()
    mapfile -t needed < <(packages_of "$@")
    if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
        echo "This system has no apt. Moxal needs the equivalent of: ${needed[*]}" >&2
        return
    fi
    installed=$(dpkg-query -W -f '${db:Status-Status} ${Package}\n' | sed -n 's/^installed //p')
    mapfile -t missing < <(printf '%s\n' "${needed[@]}" | grep -vxF "$installed")
    ((${#missing[@]})) || return 0

    echo "Installing ${missing[*]}" >&2
    if ((EUID != 0)); then
        command -v sudo >/dev/null || fail "installing needs root or sudo; missing: ${missing[*]}"
        as_root=(sudo)
    fi
    "${as_root[@]}" apt-get update -qq || echo "The package lists could not be updated; trying the old ones." >&2
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
        fail "could not install: ${missing[*]}"
}

# One compiler cache for all of a user's clones, outside the home folder.
choose_compiler_cache() {
    [[ -z ${CCACHE_DIR:-} ]] || return 0
    local cache=/var/tmp/moxal-ccache-$EUID
    mkdir -m 700 "$cache" 2>/dev/null || true
    [[ -O $cache && ! -L $cache ]] || cache=$root/build/ccache
    export CCACHE_DIR=$cache
}

# configure PRESET ON|OFF: prepares the preset's folder, with or without the tests and benchmarks, and sets $build_dir.
# A folder that has the tests keeps them, so that ./run and ./check never undo each other's work.
configure() {
    local preset=$1 development=$2 output
    build_dir=$root/build
    [[ $preset == default ]] || build_dir+=/$preset
    choose_compiler_cache
    if [[ -f $build_dir/build.ninja ]]; then
        [[ $development == ON ]] || return 0
        ! grep -qx 'MOXAL_DEVELOPMENT:BOOL=ON' "$build_dir/CMakeCache.txt" || return 0
    fi
    output=$(cmake -S "$root" --preset "$preset" -D "MOXAL_DEVELOPMENT=$development" 2>&1) || {
        echo "$output" >&2
        rm -f "$build_dir/build.ninja"
        fail "the build could not be configured"
    }
}

build() {
    cmake --build "$build_dir" --target "$@" || fail "the build failed"
}
