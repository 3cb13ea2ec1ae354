// The warehouse: articles with their kits, suppliers and prices, price lists, unwanted articles, inventory data,
// framework agreements and discount classes.
#pragma once

class ProgramRegistry;

/// Their declarations and handlers; each archive's command is offered once both are there.
void register_warehouse(ProgramRegistry& registry);
