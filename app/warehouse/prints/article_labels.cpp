/*
 * Prints article labels for a selection of articles, for the rows of a stock movement and for one
 * row of a customer's order. Each of these runs opens a driver, which either prints the label as a
 * band of a report or sends it as command text to a printer's port, and goes no further when the
 * driver is not ready. An article becomes a job that the driver prepares once and then outputs
 * copy by copy, with a separation between copies and between articles. The run's result gathers
 * the labels printed and the articles left out because their code is no EAN-13, which one message
 * names at the end.
 */
#include "app/warehouse/prints/article_labels.h"

#include "app/print/label_barcodes.h"
#include "app/print/port_output.h"
#include "app/print/print_front.h"
#include "app/print/print_layout.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/article_state.h"
#include "app/warehouse/prints/label_printers.h"
#include "database/database.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/files/file.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/windows_1252.h"
#include "records/record_filter.h"
#include "records/rules/account_codes.h"
#include "records/rules/stock.h"
#include "records/tables/tbct.h"
#include "resources/warehouse/labels.h"

#include <algorithm>
#include <array>

namespace {

constexpr FourCharCode labels_report = "ETIC"_cc;
constexpr FourCharCode separator_band = "SEPA"_cc;
/// 99 labels per row stands for five columns 109 points wide.
constexpr int five_narrow_columns = 99;
constexpr int narrow_column_points = 109;
constexpr int most_columns = 5;

/// The label band of each label size: small, medium, large.
constexpr std::array<FourCharCode, 3> label_bands = {"RETP"_cc, "RETM"_cc, "RETG"_cc};

// A stored size outside 1 to 3 becomes the nearest of them, so 0 prints as small and 7 as large.
// LayoutLabels relies on this when it takes the size less one as an index into label_bands.
int label_size() { return std::clamp(static_cast<int>(session().status.label_size.get()), 1, 3); }

/// The 16 characters that the company's label format prints of the article.
std::string printed_code(const DBMGRecord& article) {
    return label_code(label_barcode_settings(), ConstRecordDescriptor(article));
}

// Type 2 makes the built-in label a Code 39; any other value counts as EAN-13 and puts the test of
// can_label in force.
bool prints_ean13() { return label_barcode_settings().type != 2; }

/// The code that an EAN-13 label prints: its first thirteen characters.
bool has_ean13_code(const DBMGRecord& article) { return is_ean13(printed_code(article).substr(0, 13)); }

/// The department of the article's category, which the label prints beside its code.
std::int16_t category_department(const DBMGRecord& article) {
    TBCTRecord category{};
    const ErrorOr<RecordId> found = db::find(category, TBCTRecord::Key::by_code, article.category);
    // An article whose category is not found prints department 0.
    return db::value_or_reported(found) != 0 ? category.department.get() : std::int16_t{0};
}

// ---- The layout on an ordinary printer ----

std::optional<PrintTarget> target_of(const LabelOutput& output) {
    // Without a file name the print gets no target; a named file sends it to disk.
    if (output.file.empty())
        return std::nullopt;
    return PrintTarget{.destination = PrintDestination::Disk, .disk_kind = output.file_kind, .disk_file = output.file};
}

// Labels as bands of a report: prepare fills the band's record and output prints it, once for each
// copy. When the print does not start, the constructor returns before it touches the layout or the
// job, and ready() tells the run to stop there.
class LayoutLabels final : public LabelDriver {
public:
    LayoutLabels(std::int32_t total, const LabelOutput& output)
        : print_({.report = labels_report, .layout = labels_report, .total = total, .target = target_of(output)}),
          band_(label_bands[static_cast<std::size_t>(label_size() - 1)]) {
        if (!print_.started())
            return;
        // The label's size decides the band here, the same one that prepare fills and output
        // prints.
        PMSetLayoutBands(print_.layout(), keep_band, keep_band, band_, -1);
        // The value 99 is tested before the clamp, which would otherwise make it five columns with
        // a width of 0. Other values are brought within one to five: 3 stays three columns, 0
        // becomes one and 8 becomes five.
        const int per_row = session().status.labels_per_row.get();
        if (per_row == five_narrow_columns)
            PMSetColumns(print_.job(), most_columns, narrow_column_points);
        else
            PMSetColumns(print_.job(), std::clamp(per_row, 1, most_columns), 0);
    }

    bool ready() const override { return print_.started(); }

    ErrorCode prepare(LabelJob& job) override {
        print_.fill(band_, ConstRecordDescriptor(job.article));
        // The movement and the order are copied over the article's values, so a field that they
        // share with it takes the later one's. CODE and REPA are set last, because they are worked
        // out for the label and must not be overwritten by a copy.
        const RecordDescriptor band = print_.record(band_);
        if (job.movement != nullptr)
            FVCopyMatchingFields(ConstRecordDescriptor(*job.movement), band);
        if (job.order != nullptr)
            FVCopyMatchingFields(ConstRecordDescriptor(*job.order), band);
        set_value_by_code(band, "CODE"_cc, Text<16>(printed_code(job.article)));
        set_value_by_code(band, "REPA"_cc, Int16(category_department(job.article)));
        return ok;
    }

    // A band that does not print is handed on as a cancel, which ends the copies of this article
    // and then the run.
    ErrorCode output(LabelJob&) override { return print_.print(band_) ? ok : ER_PRINT_CANCELLED; }

    /// The separator where it still fits; otherwise the next label opens the next column or page, as any band does,
    /// so that every column of the page is used.
    ErrorCode separate() override {
        const std::array<FourCharCode, 1> separator = {separator_band};
        const ErrorCode fitting = PMCountBandsFitting(print_.job(), separator);
        // When the count of fitting bands fails, the separator is left out and the run goes on; a
        // separator that was tried and did not print stops it.
        if (fitting.succeeded() && fitting.value() > 0 && !print_.print(separator_band))
            return ER_PRINT_CANCELLED;
        return ok;
    }

    void progress(std::int32_t done) override { print_.progress(done); }
    bool cancelled() override { return print_.cancelled(); }
    void finish() override { (void)print_.finish(); }

private:
    ReportPrint print_;
    FourCharCode band_;
};

// ---- A label printer on a port ----

/// The template that replaces the built-in label, in the program folder.
std::string template_name(LabelLanguage language, bool fulfilment) {
    // The compact printer has one template for both kinds of label; only the other language has
    // one of its own for fulfilment.
    if (language == LabelLanguage::Compact)
        return "compact200";
    return fulfilment ? "ez4_evasione" : "ez4";
}

// Gives the expansion of a template the format that the dictionary holds for a field, or none when
// there is no dictionary or the card cannot be read. The path alone finds the card, so the code is
// not used.
std::optional<FieldFormat> dictionary_format(FourCharCode, const FieldPath& path) {
    DictionaryCards* cards = dictionary_cards();
    DictionaryCards::Card card;
    if (cards != nullptr && cards->read(path, card).succeeded())
        return card.format;
    return std::nullopt;
}

/// The price with VAT as the built-in label prints it: the second currency's, 15 characters with separators.
std::string price_text(const DBMGRecord& article) {
    constexpr std::uint32_t price_format = 1039;
    return FVValueToText(field_of(article.price_with_vat.second), FieldFormat::from_word(price_format));
}

// Labels sent to a port as command text. prepare builds the text from a template file, or from the
// built-in label when that file cannot be read, and output sends the same text for each copy.
// open_ is set at the very end of the constructor, so ready() is false after any of its early
// returns.
class PortLabels final : public LabelDriver {
public:
    PortLabels(LabelLanguage language, std::int32_t total, const LabelOutput& output)
        : language_(language), port_(output.port_timeout, output.ask_retry ? output.ask_retry : ask_printer_retry) {
        if (declare_client_state(labels_report).failed())
            return;
        // Noted before the port is tried: when the letter is unknown or the port does not open,
        // the object still exists, and its destructor has to clear the state declared here.
        declared_ = true;
        const std::optional<char> letter = label_port_letter(program_prefs().label_printer_port.get());
        if (!letter) {
            (void)show_message_by_code(msg::label_port_unknown);
            return;
        }
        device_ = label_port_name(*letter);
        if (port_.open(*letter, language_ == LabelLanguage::Compact).failed()) {
            tell(msg::label_port_not_open, device_);
            return;
        }
        // Opened after the port, so that a port that fails shows its message without a progress
        // box. A movement without rows gives a total of 0, which is raised to 1.
        progress_.emplace("Stampa delle etichette"_w, std::max(total, 1), ProgressBox::Cancel::ByEscape);
        open_ = true;
    }
    ~PortLabels() override {
        if (declared_)
            clear_client_state();
    }

    bool ready() const override { return open_; }

    ErrorCode prepare(LabelJob& job) override {
        const std::string name = template_name(language_, job.fulfilment);
        // The template is read again for each job. Any failure to read it, not just a file that
        // does not exist, leads to the built-in label.
        ByteVector source;
        if (FAReadWholeFile(source, program_folder().with_name(name)).succeeded())
            return prepare_from_template(job, name, source);
        // The built-in label carries its count: the printer repeats it.
        BuiltInLabel label{.size = label_size(),
                           .code39 = !prints_ean13(),
                           .code = printed_code(job.article),
                           .description = job.article.description,
                           .price = price_text(job.article),
                           .vat_code = job.article.vat_code,
                           .count = job.count};
        text_ = built_in_label(language_, label);
        // For five labels the built-in text asks the printer for five and must be sent once, while
        // the text of a template is sent five times. This changes the caller's job, so whoever
        // needs the count asked for has to read it before prepare.
        job.count = 1;
        return check_length(job, "");
    }

    ErrorCode output(LabelJob&) override {
        const ErrorCode sent = port_.send(text_);
        // A cancel from the port becomes the print's own cancel without a message. Other failures
        // are told here, since the runs stop on an error without showing it.
        if (sent == ER_CANCELLED)
            return ER_PRINT_CANCELLED;
        if (sent.failed()) {
            tell(msg::label_send_failed, device_);
            return sent;
        }
        return ok;
    }

    ErrorCode separate() override { return ok; }
    void progress(std::int32_t done) override {
        if (progress_)
            progress_->step(done);
    }
    bool cancelled() override { return progress_ && progress_->is_cancelled(); }
    void finish() override {}

private:
    template <class... Arguments>
    static void tell(ErrorCode message, const Arguments&... arguments) {
        (void)show_message_box(TXFormat(message_text(message), arguments...), 1, ButtonSet::Continue);
    }

    ErrorCode prepare_from_template(LabelJob& job, const std::string& name, const ByteVector& source) {
        // A movement or order that the job lacks is passed as its layout with no bytes, so the
        // expansion still receives the fields that such a record has.
        const TemplateRecords records{
            .article = ConstRecordDescriptor(job.article),
            .movement = job.movement != nullptr ? ConstRecordDescriptor(*job.movement)
                                                : ConstRecordDescriptor(DBMVRecord::layout(), {}),
            .order = job.order != nullptr ? ConstRecordDescriptor(*job.order)
                                          : ConstRecordDescriptor(DBORRecord::layout(), {}),
            .quantity = job.quantity,
            .format_of = dictionary_format,
        };
        TemplateText expanded =
            expand_label_template(language_, {reinterpret_cast<const char*>(source.data()), source.size()}, records);
        // A fault is told with the template's name and line and then returned, which stops the
        // run. text_ is replaced only after this switch, so a faulty template does not reach the
        // port.
        switch (expanded.fault) {
            case TemplateFault::None: break;
            case TemplateFault::UnknownField:
                tell(msg::label_template_field, name.c_str(), expanded.line, expanded.name.c_str());
                return msg::label_template_field;
            case TemplateFault::UnclosedReference:
                tell(msg::label_template_unclosed, name.c_str(), expanded.line);
                return msg::label_template_unclosed;
            case TemplateFault::BangAtEnd:
                tell(msg::label_template_ends, name.c_str(), expanded.line);
                return msg::label_template_ends;
        }
        text_ = std::move(expanded.text);
        return check_length(job, name);
    }

    /// A label that the printer's buffer cannot hold is refused before any of it is sent.
    ErrorCode check_length(const LabelJob& job, const std::string& name) {
        // A text of exactly the limit still passes.
        if (text_.size() <= label_command_limit)
            return ok;
        // The code without its trailing blanks: for "AB12" the last other character is at 3, so
        // four are kept. For a blank code the search gives npos, and npos + 1 is 0, which leaves
        // an empty text.
        const std::string code(job.article.code.view().substr(0, job.article.code.view().find_last_not_of(' ') + 1));
        // An empty name marks the built-in label, which has no file to name.
        tell(msg::label_too_long, code.c_str(), name.empty() ? "interno" : name.c_str());
        return msg::label_too_long;
    }

    LabelLanguage language_;
    LabelPort port_;
    std::string device_;
    // The command text of the job last prepared; output sends it unchanged.
    std::string text_;
    std::optional<ProgressBox> progress_;
    bool declared_ = false;
    bool open_ = false;
};

// ---- The runs ----

/// What a run of one window walks, and the articles it passes over.
class ArticleRange {
public:
    ArticleRange(const LabelSelection& selection, ByteView conditions)
        : selection_(selection), conditions_(conditions) {}

    /// The key of the walk.
    int key() const { return std::clamp(selection_.order, 1, 6); }
    /// Moves a walk on the key to where the selection begins.
    void start(db::ByteScan& scan) const;
    /// False once the walk has gone past the last article the selection can hold.
    bool goes_on(const DBMGRecord& article) const;
    // Tests what the walk on the key has not settled already, so it counts only for an article
    // that goes_on has let through.
    bool selects(const DBMGRecord& article) const;
    // The result can be 0 or negative, which the run takes as no label.
    int labels_of(const DBMGRecord& article) const;

private:
    bool by_category() const { return key() == 3 || key() == 4; }
    std::string_view category() const { return without_padding(selection_.category.view()); }
    // Both ends are included and a blank end is open: from A100 to A200 takes both of these codes
    // and leaves out A201.
    bool outside_codes(const DBMGRecord& article) const {
        return (!selection_.from_article.is_blank() && article.code.view() < selection_.from_article.view()) ||
               (!selection_.to_article.is_blank() && article.code.view() > selection_.to_article.view());
    }

    // A reference and a view: the caller's selection and conditions must live as long as the
    // range.
    const LabelSelection& selection_;
    ByteView conditions_;
};

void ArticleRange::start(db::ByteScan& scan) const {
    std::string_view start;
    // On keys 5 and 6 the first code is a starting point among the alternative codes or the
    // barcodes, not among the articles' own codes. On key 2, or with nothing to start from, the
    // scan is not moved.
    if (key() == 1 || key() == 5 || key() == 6)
        start = without_padding(selection_.from_article.view());
    else if (by_category())
        start = category();
    if (!start.empty())
        scan.from(ByteView(reinterpret_cast<const std::uint8_t*>(start.data()), start.size()));
}

bool ArticleRange::goes_on(const DBMGRecord& article) const {
    // Ending at the first article of another category is right because start has moved the walk to
    // the category and the key keeps its articles together. Without a category the walk goes on to
    // the end.
    if (by_category())
        return category().empty() ||
               compare_codes(article.category.view(), selection_.category.view(), article.category.size()) == 0;
    // Key 2 does not follow the codes, so a code past the last one does not end the walk; selects
    // tests the codes there.
    if (key() == 2 || selection_.to_article.is_blank())
        return true;
    // The end is compared with the field that the key follows, and an article equal to it still
    // belongs to the selection.
    const Text<16>& walked = key() == 1 ? article.code : key() == 5 ? article.alternative_code : article.barcode;
    return walked.view() <= selection_.to_article.view();
}

bool ArticleRange::selects(const DBMGRecord& article) const {
    // On keys 1, 5 and 6 start and goes_on have already applied the two ends, and on 5 and 6 they
    // are not the article's own code. The other keys walk in another order, so the codes are
    // tested here.
    if (key() == 2 || by_category()) {
        if (outside_codes(article))
            return false;
    }
    // On keys 3 and 4 the walk itself keeps to the category.
    if (!by_category() && !category().empty() &&
        compare_codes(article.category.view(), selection_.category.view(), article.category.size()) != 0)
        return false;
    if (!selection_.supplier.is_blank()) {
        // The active supplier is counted from 1: 2 reads the second entry, while 0 or 9 falls back
        // to the first, which also keeps the index within the array.
        const int active = article.active_supplier.get();
        const ArticleSupplier& supplier = article.suppliers[active >= 1 && active <= 3 ? active - 1 : 0];
        if (supplier.code.view() != selection_.supplier.view())
            return false;
    }
    // An article with nothing to print as its code is passed over here, before can_label could
    // list it among those that are no EAN-13.
    if (printed_code(article).find_first_not_of(' ') == std::string::npos)
        return false;
    return match_record_filter(DBMGRecord::archive_code, bytes_of(article), conditions_);
}

int ArticleRange::labels_of(const DBMGRecord& article) const {
    if (!selection_.as_many_as_stock)
        return selection_.count;
    // A type that the record does not know counts as a standard article, whose stock is counted.
    if (const ArticleType type = article.type.get(); type == ArticleType::Kit || type == ArticleType::Associated)
        return 1;
    const Quantity stock = compute_stock_quantity(company_rules(), article.stock[working_year()].latest);
    // Limited while still 64 bits wide, so that a large stock cannot overflow the int:
    // 3,000,000,000 gives 1,000,000, and any negative stock gives -1.
    return static_cast<int>(std::clamp<std::int64_t>(DNToInteger(stock), -1, 1'000'000));
}

/// The codes that are no EAN-13, told once at the end of a run.
void tell_not_ean13(const std::vector<std::string>& codes) {
    if (codes.empty())
        return;
    std::string list;
    for (const std::string& code : codes)
        list += (list.empty() ? "" : ", ") + code;
    (void)show_message_box(TXFormat(message_text(msg::labels_not_ean13), list.c_str()), 1, ButtonSet::Continue);
}

std::string trimmed_code(const Text<16>& code) { return std::string(without_padding(code.view())); }

/// Whether the article can have a label: on an EAN-13 label, only a code that is one.
bool can_label(const DBMGRecord& article, LabelRunResult& result) {
    if (!prints_ean13() || has_ean13_code(article))
        return true;
    // Lists the article's own code, which can differ from the one its label would print. An
    // article in two rows of a movement is listed twice.
    result.not_ean13.push_back(trimmed_code(article.code));
    return false;
}

/// The labels of one article after the others: a separation before all but the first. False stops the run.
bool print_article(LabelDriver& driver, LabelJob& job, LabelRunResult& result) {
    // The count of labels is above 0 only after an earlier article, so nothing is separated before
    // the first label of a run.
    if (result.labels > 0 && driver.separate().failed())
        return false;
    // Read before printing, because PortLabels lowers the job's count to 1 for a built-in label;
    // five labels would otherwise be counted as one.
    const int asked = job.count;
    if (print_label_copies(driver, job).failed())
        return false;
    // An article stopped midway adds nothing, even if some of its copies have gone out.
    result.labels += asked;
    return true;
}

// Closes a run whose driver was ready. A stopped run skips the driver's finish, but the codes left
// out are named either way.
void end_run(LabelDriver& driver, LabelRunResult& result, bool stopped) {
    result.completed = !stopped;
    if (!stopped)
        driver.finish();
    tell_not_ean13(result.not_ean13);
}

} // namespace

LabelPrinterKind label_printer_kind() {
    // Models other than 2 and 3 print through the ordinary report.
    const int kind = program_prefs().label_printer_model.get();
    return kind == 2 ? LabelPrinterKind::Ez4 : kind == 3 ? LabelPrinterKind::Compact : LabelPrinterKind::Layout;
}

// The caller owns the driver and must ask ready() before using it, since a constructor that could
// not open its output tells it in no other way.
std::unique_ptr<LabelDriver> open_label_driver(LabelPrinterKind kind, std::int32_t total, const LabelOutput& output) {
    switch (kind) {
        case LabelPrinterKind::Ez4: return std::make_unique<PortLabels>(LabelLanguage::Ez4, total, output);
        case LabelPrinterKind::Compact: return std::make_unique<PortLabels>(LabelLanguage::Compact, total, output);
        default: return std::make_unique<LayoutLabels>(total, output);
    }
}

// The loop reads the count after prepare, which may have lowered it. Three copies give output,
// separate, output, separate, output; the separation before the first copy belongs to
// print_article. The first failure returns at once, and copies already output are not taken back.
ErrorCode print_label_copies(LabelDriver& driver, LabelJob& job) {
    TRY(driver.prepare(job));
    for (int copy = 0; copy < job.count; ++copy) {
        if (copy > 0)
            TRY(driver.separate());
        TRY(driver.output(job));
    }
    return ok;
}

LabelRunResult print_article_labels(const LabelSelection& selection, ByteView conditions, const LabelOutput& output) {
    LabelRunResult result;
    // Counts the whole archive, not the selection, because progress moves on for each record read,
    // selected or not. A failed count becomes 1 and does not prevent the run.
    const ErrorCode total = db::count(DBMGRecord::archive_code);
    const std::unique_ptr<LabelDriver> driver =
        open_label_driver(label_printer_kind(), total.succeeded() ? total.value() : 1, output);
    if (!driver->ready())
        return result;
    const ArticleRange range(selection, conditions);
    db::ByteScan scan(DBMGRecord::archive_code, range.key());
    range.start(scan);
    DBMGRecord article{};
    std::int32_t examined = 0;
    bool stopped = false;
    while (scan.next(writable_bytes_of(article))) {
        driver->progress(++examined);
        if (driver->cancelled()) {
            stopped = true;
            break;
        }
        // Tested before selects, because it ends the walk; an article that selects refuses may
        // still be followed by one that it takes.
        if (!range.goes_on(article))
            break;
        if (!range.selects(article))
            continue;
        LabelJob job{.article = article, .count = range.labels_of(article)};
        // The count is tested first, so an article without stock to label is not listed for its
        // code.
        if (job.count <= 0 || !can_label(article, result))
            continue;
        if (!print_article(*driver, job, result)) {
            stopped = true;
            break;
        }
    }
    const ErrorCode status = scan.status();
    // The loop ends alike after the last record and after a failed read, and the scan's status
    // tells them apart. A failure counts as a stop, so the run is not reported as completed.
    if (status.failed()) {
        report_error(status, labels_report);
        stopped = true;
    }
    end_run(*driver, result, stopped);
    // An empty print is no print: the user is told why, unless the articles left out have been named already.
    if (result.completed && result.labels == 0 && result.not_ean13.empty())
        (void)show_message_box(message_text(msg::labels_none_printed), 1, ButtonSet::Continue);
    return result;
}

// Prints as many labels for a row as the whole part of its quantity allows. Unlike
// print_article_labels, it says nothing when no label came out.
LabelRunResult print_movement_labels(const DBMVRecord& head, const std::vector<MovementLabelRow>& rows,
                                     const LabelOutput& output) {
    LabelRunResult result;
    const std::unique_ptr<LabelDriver> driver =
        open_label_driver(label_printer_kind(), static_cast<std::int32_t>(rows.size()), output);
    if (!driver->ready())
        return result;
    bool stopped = false;
    std::int32_t done = 0;
    for (const MovementLabelRow& row : rows) {
        driver->progress(++done);
        if (driver->cancelled()) {
            stopped = true;
            break;
        }
        const std::int64_t count = DNToInteger(row.quantity);
        // Skipped after the progress step, so that the count of rows done still reaches the total
        // given to the driver.
        if (row.article.is_blank() || count <= 0)
            continue;
        LabelJob job{.movement = &head, .count = static_cast<int>(std::min<std::int64_t>(count, 1'000'000))};
        const ErrorOr<RecordId> found = db::find(job.article, DBMGRecord::Key::by_code, row.article);
        // The article's own mark is read only once a record has been found; an article not marked
        // for labels is passed over without a message.
        if (db::value_or_reported(found) == 0 || job.article.has_label.get() != YesNo::Yes)
            continue;
        if (!can_label(job.article, result))
            continue;
        if (!print_article(*driver, job, result)) {
            stopped = true;
            break;
        }
    }
    end_run(*driver, result, stopped);
    return result;
}

LabelRunResult print_fulfilment_label(const DBORRecord& order, const DBMGRecord& article, const Quantity& quantity,
                                      const LabelOutput& output) {
    LabelRunResult result;
    const std::unique_ptr<LabelDriver> driver = open_label_driver(label_printer_kind(), 1, output);
    if (!driver->ready())
        return result;
    // One label whatever the quantity, which goes into the job as a value that a template can
    // print.
    LabelJob job{.article = article, .order = &order, .count = 1, .quantity = quantity, .fulfilment = true};
    // When can_label refuses the article, the second test is not reached and nothing is printed.
    bool stopped = !can_label(article, result) || !print_article(*driver, job, result);
    // A code that is no EAN-13 is an article left out, not a stop, so the run still ends as
    // completed. With that list empty, only a failed print can have stopped it.
    end_run(*driver, result, stopped && result.not_ean13.empty());
    return result;
}
