// The commands that the shell carries out itself: the session, the editing of the active window, users and quitting.
#pragma once

void register_shell_commands();
