// The kinds of selection: which archives a report code lets the user put conditions on, with the selection form of
// each and the entries that name them.
#include "app/print/selection_categories.h"

#include "resources/declared_archives.h"

#include <algorithm>
#include <array>

namespace {

/// The archives of each category and the entries that name them; category n is entry n - 1. Each archive's selection
/// form is that of its declaration: one that the resources do not declare does not compile.
struct CategoryArchives {
    int number;
    std::array<FourCharCode, 3> archives;
    int chooser_menu;
};
constexpr CategoryArchives category_archives[] = {
    {1, {"DBSK"_cc, "DBCF"_cc, "DBPN"_cc}, 10501},
    {2, {"DBPA"_cc, "DBCF"_cc}, 10502},
    {3, {"DBMG"_cc, "DBMV"_cc}, 10503},
    {4, {"DBDF"_cc, "DBCF"_cc}, 10504},
    {5, {"DBOR"_cc, "DBCF"_cc}, 10505},
    {6, {"DBOR"_cc, "DBMG"_cc}, 10506},
    {7, {"DBAQ"_cc, "DBCF"_cc}, 10507},
    {8, {"DBAQ"_cc, "DBMG"_cc}, 10508},
    {9, {"DBMG"_cc, "DBMV"_cc}, 10509},
    {10, {"DBMG"_cc, "DBOR"_cc}, 10510},
    {11, {"DBMG"_cc, "DBDF"_cc}, 10511},
    {12, {"DBMG"_cc}, 10515},
    {13, {"DBMV"_cc}, 10512},
    {14, {"DBPN"_cc}, 10513},
    {15, {"DBPA"_cc}, 10521},
    {16, {"DBAG"_cc}, 10516},
    {17, {"DBCE"_cc}, 10514},
    {18, {"DBCF"_cc}, 10517},
    {19, {"DBSK"_cc}, 10518},
    {20, {"DBBA"_cc}, 10519},
    {21, {"DBBZ"_cc}, 10522},
    {22, {"DBPE"_cc}, 10523},
    {23, {"DBPM"_cc}, 10524},
    {24, {"DBDF"_cc}, 10525},
    {25, {"DBLI"_cc}, 10526},
    {26, {"DBIN"_cc}, 10527},
    {27, {"DBCS"_cc}, 10528},
    {28, {"DBEF"_cc}, 10529},
    {29, {"DBPR"_cc}, 10532},
    {30, {"DBOR"_cc}, 10530},
    {31, {"DBAQ"_cc}, 10531},
    {32, {"DBSN"_cc}, 10534},
    {33, {"DBFD"_cc}, 10533},
    {34, {"DBOR"_cc, "DBDF"_cc, "DBCF"_cc}, 10535},
    {35, {"DBAC"_cc, "DBMG"_cc}, 10536},
    {36, {"DBLO"_cc}, 10538},
    {37, {"DBML"_cc}, 10537},
    {38, {"DBMI"_cc}, 10539},
    {39, {"DBSK"_cc, "DBMC"_cc}, 10540},
    {40, {"DBDR"_cc}, 10541},
    {41, {"DBMC"_cc}, 10542},
    {42, {"DBIL"_cc}, 10543},
};

constexpr SelectionCategory category_of(const CategoryArchives& archives) {
    SelectionCategory category{.number = archives.number, .chooser_menu = archives.chooser_menu};
    for (std::size_t index = 0; index < archives.archives.size(); ++index)
        if (const FourCharCode code = archives.archives[index]; code != FourCharCode::None)
            category.archives[index] = {code, find_declared_archive(declared::archives, code)->selection_form};
    return category;
}

constexpr std::array<SelectionCategory, std::size(category_archives)> categories = [] {
    std::array<SelectionCategory, std::size(category_archives)> all{};
    for (std::size_t index = 0; index < all.size(); ++index)
        all[index] = category_of(category_archives[index]);
    return all;
}();

struct CodeCategory {
    FourCharCode code;
    int category;
};

/// The report codes that name a category by themselves. Every other code without a second value gets 18.
constexpr CodeCategory report_codes[] = {
    {"PART"_cc, 1},  {"DPAG"_cc, 2},  {"LIPA"_cc, 2},  {"SCHE"_cc, 3},  {"STPR"_cc, 3},  {"LIDF"_cc, 4},
    {"STDF"_cc, 4},  {"EVAS"_cc, 5},  {"LIOR"_cc, 5},  {"SIOR"_cc, 5},  {"SIAO"_cc, 6},  {"STOR"_cc, 6},
    {"LIAQ"_cc, 7},  {"SIAQ"_cc, 7},  {"SIAA"_cc, 8},  {"STAQ"_cc, 8},  {"STMG"_cc, 9},  {"GENA"_cc, 10},
    {"STVE"_cc, 11}, {"DIMG"_cc, 12}, {"ETIC"_cc, 12}, {"ETPV"_cc, 12}, {"GIAF"_cc, 12}, {"INFI"_cc, 12},
    {"LILI"_cc, 12}, {"LIMG"_cc, 12}, {"OPCC"_cc, 12}, {"SITD"_cc, 12}, {"LIMV"_cc, 13}, {"LIPN"_cc, 14},
    {"LICE"_cc, 17}, {"ALLE"_cc, 18}, {"LIDI"_cc, 18}, {"ASEF"_cc, 28}, {"LIPR"_cc, 29}, {"SSCO"_cc, 32},
    {"SIVD"_cc, 33}, {"DFDA"_cc, 34}, {"LIAC"_cc, 35}, {"PACR"_cc, 39}, {"MVCC"_cc, 41}, {"COOR"_cc, 42}};

constexpr int customers_and_suppliers = 18;

template <std::size_t N>
int category_in(const CodeCategory (&table)[N], FourCharCode code) {
    const auto found = std::ranges::find(table, code, &CodeCategory::code);
    return found == std::end(table) ? 0 : found->category;
}

/// The category of an archive's own search, and of its import or export, as its declaration gives it; `search` also
/// takes those that only the search window offers.
int archive_category(FourCharCode code, bool search = false) {
    const DeclaredArchive* declared = find_declared_archive(declared::archives, code);
    return declared && (search || !declared->search_only) ? declared->selection_category : 0;
}

/// The archive whose conditions a window's pop-up entry (from 1) offers; past the end, `otherwise`.
template <std::size_t N>
FourCharCode archive_of_entry(const FourCharCode (&archives)[N], std::uint32_t entry, FourCharCode otherwise) {
    return entry >= 1 && entry <= N ? archives[entry - 1] : otherwise;
}

/// The prints of the master archives, by the archive chosen in the window: the chart, customers, suppliers, banks,
/// agents, the fiscal-code check and the labels (of customers and suppliers), company banks, payees.
constexpr FourCharCode master_archives[] = {"DBSK"_cc, "DBCF"_cc, "DBCF"_cc, "DBBA"_cc, "DBAG"_cc,
                                            "DBCF"_cc, "DBCF"_cc, "DBBZ"_cc, "DBPE"_cc};

/// The prints of the warehouse archives, by the archive chosen in the window: articles, customers, suppliers, banks,
/// price lists, discount classes, agents; the company banks have no selection of their own and take the articles'.
constexpr FourCharCode warehouse_archives[] = {"DBMG"_cc, "DBCF"_cc, "DBCF"_cc, "DBBA"_cc,
                                               "DBLI"_cc, "DBCS"_cc, "DBAG"_cc};

/// The change of a code, by the kind of code changed: customers and suppliers, accounts, payees, articles; other
/// kinds have no selection.
constexpr FourCharCode code_change_archives[] = {"DBCF"_cc, "DBSK"_cc, "DBPE"_cc, "DBMG"_cc};

int master_archives_category(std::uint32_t entry) {
    return archive_category(archive_of_entry(master_archives, entry, "DBSK"_cc));
}

int warehouse_archives_category(std::uint32_t entry) {
    return archive_category(archive_of_entry(warehouse_archives, entry, "DBMG"_cc));
}

int code_change_category(std::uint32_t kind) {
    return archive_category(archive_of_entry(code_change_archives, kind, FourCharCode::None));
}

} // namespace

const SelectionCategory* selection_category(int number) {
    if (number < 1 || number > static_cast<int>(categories.size()))
        return nullptr;
    return &categories[static_cast<std::size_t>(number - 1)];
}

int sel_find_category(FourCharCode code, std::uint32_t second) {
    switch (code_value(code)) {
        case code_value("ARCO"_cc): return master_archives_category(second);
        case code_value("ARMG"_cc): return warehouse_archives_category(second);
        case code_value("VARC"_cc): return code_change_category(second);
        case code_value("FIND"_cc): return archive_category(FourCharCode{second}, true);
        case code_value("IEXP"_cc): return archive_category(FourCharCode{second});
        default: {
            const int category = category_in(report_codes, code);
            return category != 0 ? category : customers_and_suppliers;
        }
    }
}
