// `with text import`: the import and export window's operations, where the program has none installed yet: the
// dictionary's fields of each archive, and the imports themselves (an export does nothing). `write text file PATH
// LINE...`: a file as another program writes it, in UTF-8, its lines ended by LF and the last one by nothing, a "|"
// standing for each TAB. `expect records ARCHIVE COUNT`: the records that the archive holds.
#include "app/textio/text_import.h"

#include "app/archives/column_chooser.h"
#include "app/shell/dictionary.h"
#include "app/shell/text_exchange.h"
#include "database/database.h"
#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <algorithm>

namespace {

TextExchange import_only_exchange() {
    return {.archive_fields =
                [](FourCharCode archive) {
                    std::vector<ExchangeField> fields;
                    if (const std::optional<ArchiveLayout> layout = load_archive_layout(archive))
                        (void)walk_dictionary_fields(layout->layout(), [&](const FormField&, const DictionaryPath& path,
                                                                           FieldFormat, std::string_view title) {
                            ExchangeField field;
                            field.path = path;
                            field.set_title(title);
                            fields.push_back(field);
                            return 1;
                        });
                    return fields;
                },
            .field_map =
                [](std::span<const ExchangeField> chosen) {
                    ItemSet map;
                    for (const ExchangeField& field : chosen)
                        map.default_columns.push_back(field.path.field_path());
                    return map;
                },
            .export_archive = [](ArchiveDesc&, const ItemSet&, ByteView, ExportOptions) {},
            .import_archive =
                [](ArchiveDesc* archive, const ItemSet& map, ImportOptions options) {
                    choose_and_import_file(archive, {}, map,
                                           {.commit = !options.check_only, .deletion = options.multiple_deletion},
                                           options.change_file);
                }};
}

const Verb with_text_import("with text import", "", [](Workstation& station, const Words&) {
    station.driver().call([] {
        if (!text_exchange())
            set_text_exchange(import_only_exchange());
    });
});

const Verb write_text_file("write text file", "PATH [LINE...]", [](Workstation&, const Words& words) {
    std::string content;
    for (std::string line : std::span(words).subspan(1)) {
        std::ranges::replace(line, '|', '\t');
        content += (content.empty() ? "" : "\n") + line;
    }
    write_file(words[0], content);
});

const Verb expect_records("expect records", "ARCHIVE COUNT", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    int count = 0;
    driver.call([&] { count = db::count(code_from_text(words[0])).value(); });
    expect_equal(driver, "the records of " + words[0], std::to_string(count), words[1]);
});

} // namespace
