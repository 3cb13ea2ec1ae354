// The kinds of selection: which archives a report code lets the user put conditions on, with the selection form of
// each and the entries that name them.
#include "app/print/selection_categories.h"

#include <algorithm>
#include <array>

namespace {

/// The categories in order: category n is entry n - 1.
constexpr std::array<SelectionCategory, 42> categories = {{
    {1, {{{"DBSK"_cc, 10002}, {"DBCF"_cc, 10000}, {"DBPN"_cc, 10003}}}, 10501},
    {2, {{{"DBPA"_cc, 10004}, {"DBCF"_cc, 10000}}}, 10502},
    {3, {{{"DBMG"_cc, 10007}, {"DBMV"_cc, 10008}}}, 10503},
    {4, {{{"DBDF"_cc, 10026}, {"DBCF"_cc, 10000}}}, 10504},
    {5, {{{"DBOR"_cc, 10016}, {"DBCF"_cc, 10000}}}, 10505},
    {6, {{{"DBOR"_cc, 10016}, {"DBMG"_cc, 10007}}}, 10506},
    {7, {{{"DBAQ"_cc, 10017}, {"DBCF"_cc, 10000}}}, 10507},
    {8, {{{"DBAQ"_cc, 10017}, {"DBMG"_cc, 10007}}}, 10508},
    {9, {{{"DBMG"_cc, 10007}, {"DBMV"_cc, 10008}}}, 10509},
    {10, {{{"DBMG"_cc, 10007}, {"DBOR"_cc, 10016}}}, 10510},
    {11, {{{"DBMG"_cc, 10007}, {"DBDF"_cc, 10026}}}, 10511},
    {12, {{{"DBMG"_cc, 10007}}}, 10515},
    {13, {{{"DBMV"_cc, 10008}}}, 10512},
    {14, {{{"DBPN"_cc, 10003}}}, 10513},
    {15, {{{"DBPA"_cc, 10004}}}, 10521},
    {16, {{{"DBAG"_cc, 10015}}}, 10516},
    {17, {{{"DBCE"_cc, 10005}}}, 10514},
    {18, {{{"DBCF"_cc, 10000}}}, 10517},
    {19, {{{"DBSK"_cc, 10002}}}, 10518},
    {20, {{{"DBBA"_cc, 10022}}}, 10519},
    {21, {{{"DBBZ"_cc, 10023}}}, 10522},
    {22, {{{"DBPE"_cc, 10024}}}, 10523},
    {23, {{{"DBPM"_cc, 10025}}}, 10524},
    {24, {{{"DBDF"_cc, 10026}}}, 10525},
    {25, {{{"DBLI"_cc, 10027}}}, 10526},
    {26, {{{"DBIN"_cc, 10028}}}, 10527},
    {27, {{{"DBCS"_cc, 10029}}}, 10528},
    {28, {{{"DBEF"_cc, 10030}}}, 10529},
    {29, {{{"DBPR"_cc, 10031}}}, 10532},
    {30, {{{"DBOR"_cc, 10016}}}, 10530},
    {31, {{{"DBAQ"_cc, 10017}}}, 10531},
    {32, {{{"DBSN"_cc, 10034}}}, 10534},
    {33, {{{"DBFD"_cc, 10033}}}, 10533},
    {34, {{{"DBOR"_cc, 10016}, {"DBDF"_cc, 10026}, {"DBCF"_cc, 10000}}}, 10535},
    {35, {{{"DBAC"_cc, 10035}, {"DBMG"_cc, 10007}}}, 10536},
    {36, {{{"DBLO"_cc, 10036}}}, 10538},
    {37, {{{"DBML"_cc, 10037}}}, 10537},
    {38, {{{"DBMI"_cc, 10039}}}, 10539},
    {39, {{{"DBSK"_cc, 10002}, {"DBMC"_cc, 10040}}}, 10540},
    {40, {{{"DBDR"_cc, 10041}}}, 10541},
    {41, {{{"DBMC"_cc, 10040}}}, 10542},
    {42, {{{"DBIL"_cc, 10043}}}, 10543},
}};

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

/// The category of an archive's own search, and of its import or export.
constexpr CodeCategory archive_categories[] = {
    {"DBMG"_cc, 12}, {"DBMV"_cc, 13}, {"DBPN"_cc, 14}, {"DBPA"_cc, 15}, {"DBAG"_cc, 16}, {"DBCE"_cc, 17},
    {"DBCF"_cc, 18}, {"DBSK"_cc, 19}, {"DBBA"_cc, 20}, {"DBBZ"_cc, 21}, {"DBPE"_cc, 22}, {"DBPM"_cc, 23},
    {"DBDF"_cc, 24}, {"DBLI"_cc, 25}, {"DBIN"_cc, 26}, {"DBCS"_cc, 27}, {"DBEF"_cc, 28}, {"DBPR"_cc, 29},
    {"DBOR"_cc, 30}, {"DBAQ"_cc, 31}, {"DBSN"_cc, 32}, {"DBAC"_cc, 35}, {"DBLO"_cc, 36}, {"DBML"_cc, 37},
    {"DBMI"_cc, 38}, {"DBDR"_cc, 40}, {"DBMC"_cc, 41}};

/// What only the search window offers besides.
constexpr CodeCategory search_only_categories[] = {{"DBFD"_cc, 33}, {"DBIL"_cc, 42}};

constexpr int customers_and_suppliers = 18;

template <std::size_t N>
int category_in(const CodeCategory (&table)[N], FourCharCode code) {
    const auto found = std::ranges::find(table, code, &CodeCategory::code);
    return found == std::end(table) ? 0 : found->category;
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
    return category_in(archive_categories, archive_of_entry(master_archives, entry, "DBSK"_cc));
}

int warehouse_archives_category(std::uint32_t entry) {
    return category_in(archive_categories, archive_of_entry(warehouse_archives, entry, "DBMG"_cc));
}

int code_change_category(std::uint32_t kind) {
    return category_in(archive_categories, archive_of_entry(code_change_archives, kind, FourCharCode::None));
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
        case code_value("FIND"_cc):
            if (const int category = category_in(search_only_categories, FourCharCode{second}))
                return category;
            [[fallthrough]];
        case code_value("IEXP"_cc): return category_in(archive_categories, FourCharCode{second});
        default: {
            const int category = category_in(report_codes, code);
            return category != 0 ? category : customers_and_suppliers;
        }
    }
}
