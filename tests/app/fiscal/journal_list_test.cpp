#include "app/fiscal/journal_list/flat_file.h"

#include <gtest/gtest.h>

namespace {

TEST(JournalFlatFile, Placeholder) { EXPECT_EQ(flat_file_record_size, 125u); }

} // namespace
