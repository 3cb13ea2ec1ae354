// Every kind of resource. Each pass goes through them in this order.
#include "tools/rescomp/archives.h"
#include "tools/rescomp/coded_field_pool.h"
#include "tools/rescomp/data_blocks.h"
#include "tools/rescomp/forms.h"
#include "tools/rescomp/item_sets.h"
#include "tools/rescomp/layouts.h"
#include "tools/rescomp/members.h"
#include "tools/rescomp/menus.h"
#include "tools/rescomp/messages.h"
#include "tools/rescomp/print_devices.h"
#include "tools/rescomp/record_resources.h"
#include "tools/rescomp/text_lists.h"
#include "tools/rescomp/windows.h"

namespace rescomp {

// Fills the compilation with its handlers, one object for each family of resources, and hands over
// ownership of them along with the source words that they are registered for. The first two are
// registered for no word, and the second is built on the compilation's own records. The order of
// the calls is the order of the passes, so moving a line changes what a later kind finds already
// done. No word stands in two of the lists.
void add_kinds(Compilation& compilation) {
    compilation.add_kind(std::make_unique<RecordResources>(), {});
    // The pool receives what records() returns at this moment, so the compilation must be able to
    // give it before any source is read.
    compilation.add_kind(std::make_unique<CodedFieldPool>(compilation.records()), {});
    compilation.add_kind(std::make_unique<TextLists>(), {"texts"});
    compilation.add_kind(std::make_unique<Messages>(), {"message"});
    compilation.add_kind(std::make_unique<Menus>(), {"menu", "items"});
    compilation.add_kind(std::make_unique<Members>(), {"member"});
    compilation.add_kind(std::make_unique<Forms>(), {"form"});
    compilation.add_kind(std::make_unique<SelectionForms>(), {"selection"});
    compilation.add_kind(std::make_unique<Windows>(), {"window", "controls", "entries", "picture"});
    compilation.add_kind(std::make_unique<ItemSets>(), {"itemset"});
    compilation.add_kind(std::make_unique<DataBlocks>(), {"explanation", "pict", "data"});
    compilation.add_kind(std::make_unique<PrintDevices>(), {"device"});
    compilation.add_kind(std::make_unique<Archives>(), {"archive"});
    // `layout N CODE` is passed on to the windows.
    compilation.add_kind(std::make_unique<Layouts>(), {"layout", "header", "band", "footer", "table"});
}

} // namespace rescomp
