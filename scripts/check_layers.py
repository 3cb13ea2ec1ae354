"""Fails on an #include that points up the layers, or that names a library which belongs to another layer."""
import pathlib
import re
import sys

RUNTIME = ["framework/runtime"]
PLATFORM = ["framework/platform", *RUNTIME]
FRAMEWORK = ["framework"]
DATA = ["database", "records"]
SERVICES = ["app/shell", "app/archives", "app/print", *DATA, *FRAMEWORK]

# What each folder may include beside itself; the longest matching folder decides.
MAY_USE = {
    "app": ["app", *SERVICES],
    "app/shell": SERVICES,
    "app/archives": SERVICES,
    "app/print": SERVICES,
    "database": ["records", *RUNTIME],
    "records": RUNTIME,
    "framework/ui": PLATFORM,
    "framework/storage": PLATFORM,
    "framework/comm": PLATFORM,
    "framework/xml": RUNTIME,
    "framework/platform": RUNTIME,
    "framework/runtime": [],
    "tools": ["tools", *DATA, *FRAMEWORK],
}

LIBRARY_OWNERS = {
    r"Q[A-Zt]|q[a-z]+\.h": "framework/platform",
    r"sqlite3|libpq|postgresql/": "database/engine",
    r"libxml/": "framework/xml",
    r"curl/": "framework/comm",
}

PROJECT_FOLDERS = ("app", "framework", "database", "records", "tools", "tests", "benchmarks")
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')


def is_within(path, folder):
    return path.startswith(folder + "/")


def objection(source, included):
    """Why the source may not include that header, or None."""
    for pattern, owner in LIBRARY_OWNERS.items():
        if re.match(pattern, included) and not is_within(source, owner):
            return f"only {owner} may include it"
    if ".." in included.split("/"):
        return "name a header from the project's root"
    if included.split("/")[0] not in PROJECT_FOLDERS:
        return None
    layer = max((folder for folder in MAY_USE if is_within(source, folder)), key=len, default=None)
    if layer is None:
        return "its folder is not a layer"
    if not any(is_within(included, folder) for folder in [layer, *MAY_USE[layer]]):
        return f"{layer} may not use it"
    return None


def violations(root):
    for top in sorted({layer.split("/")[0] for layer in MAY_USE}):
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            source = path.relative_to(root).as_posix()
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                if (match := INCLUDE.match(line)) and (reason := objection(source, match[1])):
                    yield f"{source}:{number}: includes {match[1]}: {reason}"


if __name__ == "__main__":
    found = list(violations(pathlib.Path(sys.argv[1])))
    sys.exit("\n".join(found) if found else 0)
