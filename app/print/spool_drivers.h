// What the spool drivers and the preview's driver share: starting a job that records into a spool.
#pragma once

#include "app/print/spool.h"

/// Gives the job its default page, when the caller has set none, and creates the spool as the output record says.
ErrorCode start_spool_job(PrintContext& job, Spool& spool, const OutputRecord& output);
/// A spool file of a new name in the temporary folder, deleted when its spool is disposed of.
ErrorCode make_temporary_spool_record(OutputRecord& output);
