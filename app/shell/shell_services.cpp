/*
 * Creates the shared services at first use, with their defaults installed.
 */
#include "app/shell/shell_services.h"

ShellServices& shell_services() {
    static ShellServices services;
    return services;
}
