#include "app/fiscal/fiscal.h"

#include "app/fiscal/archive_lists/archive_lists.h"

void register_fiscal() { register_archive_lists(); }
