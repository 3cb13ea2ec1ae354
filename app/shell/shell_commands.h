// The commands that the shell carries out itself: the session, the editing of the active window, users and quitting.
#pragma once

class ProgramRegistry;

void register_shell_commands(ProgramRegistry& registry);
