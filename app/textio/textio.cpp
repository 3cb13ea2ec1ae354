#include "app/textio/textio.h"

void register_textio() {}
