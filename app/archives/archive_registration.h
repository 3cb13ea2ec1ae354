// How an archive joins the program: the declaration of its windows and the handler of its record window.
#pragma once

#include "app/archives/archive_decl.h"
#include "app/shell/archive_desc.h"

/// Declares the archive's windows and registers its selectors, unless it has one already: a program started again in
/// the same process keeps the handlers of its first start.
void declare_archive_windows(ArchiveDecl declaration, std::shared_ptr<ArchiveSelectors> selectors);
