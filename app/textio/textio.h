// Importing archives from text files and exporting them as text.
#pragma once

class ProgramRegistry;

/// Installs the operations of the import and export window (and with them its commands IMPO and EXPO), and the
/// loading of the balance-sheet groupings at login.
void register_textio(ProgramRegistry& registry);
