#include "app/fiscal/fiscal.h"

void register_fiscal() {}
