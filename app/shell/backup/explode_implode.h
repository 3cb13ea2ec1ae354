// Company stores of the File Index Package: a store exploded into a folder of separate files, and such files imploded
// into a new store, record by record.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/files/file_spec.h"

#include <string>
#include <vector>

class ProgressBox;

struct Explosion {
    FileSpec folder;                 ///< where the objects went
    int copied = 0;                  ///< objects written as files
    std::vector<std::string> failed; ///< objects that could not be, by name
};

/// Copies every object of the store into the folder named after it with "_exp", beside it, or into the program's
/// folder when that cannot be made. An object is written under the last component of its name only. A file that is no
/// store is msg::not_an_object_store. The box, when given, counts the objects.
ErrorCode explode_store(const FileSpec& store, Explosion& explosion, ProgressBox* progress = nullptr);

/// The company files of an exploded store, for the file chosen: its name and a number 001 to 009, 00A and onwards.
std::string company_file_name(std::string_view base, int company);

/// Implodes the exploded files of the chosen one into a new store "_Vor_" beside it, or a folder of that name with
/// `as_folder`. The store that cannot be created or opened stops it with msg::implosion_store_failed; every other
/// failing step is reported with its tag and the rest goes on. Records that cannot be written go to "_impl_err.log".
/// The box, when given, counts the records of each archive.
ErrorCode implode_files(const FileSpec& chosen, bool as_folder, ProgressBox* progress = nullptr);

void register_explode_implode_command();
