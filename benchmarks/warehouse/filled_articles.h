// Databases of many articles, each with its own code and bar code, filled once for the run and removed after it.
#pragma once

#include "benchmarks/databases/filled_databases.h"
#include "database/location.h"
#include "framework/runtime/text.h"

#include <string_view>

/// The article of that number, from 0: its code, and its bar code, an EAN-13.
Text<16> article_code(int number);
Text<16> article_barcode(int number);

class ArticleDatabases {
public:
    /// In a folder of the temporary ones, named after `kind` and this process.
    explicit ArticleDatabases(std::string_view kind) : databases_(kind) {}

    /// The database of that many articles, made the first time it is asked for.
    db::Location with(int count);

private:
    FilledDatabases databases_;
};
