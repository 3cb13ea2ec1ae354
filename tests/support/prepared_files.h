// Files that many tests start from and that take a while to make, such as preset books: made once for a build and the
// inputs that make them, then copied by every test that needs them. Needs no test framework.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

/// The folder that holds what `make` has written into the empty folder that it is given, made once for this build
/// (the running program and the files that it ships) and these `inputs`, which must hold everything else that the
/// files depend on. A later build, or other inputs, never take it: they make their own, and a new build removes what
/// an older one made. Two processes that ask at once never see half of it, since it is made under a name of its own
/// and renamed whole; what `make` throws leaves nothing behind.
std::filesystem::path prepared_folder(std::string_view kind, std::string_view inputs,
                                      const std::function<void(const std::filesystem::path& folder)>& make);

/// Copies the files of `from`, with the folders between, into `to`, keeping their permissions.
void copy_prepared(const std::filesystem::path& from, const std::filesystem::path& to);

/// The moment that the installed clock source gives, as text for the inputs: the files may hold it. None while the
/// real clock runs, which moves on between two tests, and with it what they would make.
std::optional<std::string> standing_clock();
