// How the program reports a failure that has no message of its own: the error box, and the server's error log.
#pragma once

/// Takes the reports of every layer, unless a host already watches them (as tests do).
void install_error_box();
