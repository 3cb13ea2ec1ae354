// The registry that each test is given: the program that the test starts fills and freezes it.
#pragma once

/// A registry in place of the test's, empty, for a second start of the program in one test: as a new process, it
/// starts with nothing registered.
void renew_program_registry();
