// What the text import and export benchmarks time with: a folder that outlives the sandboxes, fresh company
// databases, and figures measured once a run.
#pragma once

#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/measured_figures.h"
#include "benchmarks/harness/resident_memory.h"
#include "database/location.h"

#include <filesystem>
#include <functional>
#include <string>

/// The processor time that this process has used, in seconds: beside a real time, it tells how much of it other work
/// on the machine took.
double processor_seconds();

/// A temporary folder named after this process, removed with it; the databases and files of the run live there.
std::filesystem::path run_path(std::string_view name);

/// A run takes longer than the driver lets a step take: this process's drivers no longer time their steps.
void let_steps_take_long();

/// A new database of the preset company, under that name in the run folder; an older one of the name is replaced.
db::Location fresh_preset_database(const std::string& name);
