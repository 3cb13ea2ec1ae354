// The articles' labels: a run of them for a range of articles, for the rows of a stock movement or for an article
// of an order's fulfilment, through the driver of the workstation's label printer: the layout ETIC on an ordinary
// printer, or a label printer's own language on a port.
#pragma once

#include "app/print/print_state.h"
#include "app/warehouse/prints/label_print.h"
#include "framework/runtime/decimal.h"
#include "records/orders/dbor.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The label printer of the preferences: 1 the layout ETIC through the print engine, 2 EZ-4 and 3 Compact on a port.
enum class LabelPrinterKind { Layout = 1, Ez4 = 2, Compact = 3 };

/// One article's labels.
struct LabelJob {
    DBMGRecord article{};
    const DBMVRecord* movement = nullptr; ///< the movement that the labels belong to, or none
    const DBORRecord* order = nullptr;    ///< the customer order being fulfilled, or none
    int count = 1;
    std::optional<Quantity> quantity; ///< what a template prints for `_CON`
    bool fulfilment = false;          ///< printed during an order's fulfilment: the fulfilment's template
};

/// How a run reaches its printer; a test names the file or the port's patience.
struct LabelOutput {
    /// Straight to this file (a UTF-8 path), without the print dialog: the layout's labels only.
    std::string file;
    DiskKind file_kind = DiskKind::Pdf;
    /// How long a label printer may take nothing before the user is asked.
    std::chrono::milliseconds port_timeout{60'000};
    /// Asked then: true to wait again, false to give up.
    std::function<bool()> ask_retry;
};

/// The output of one run, open from its making to its destruction, which closes the print job or the port on every
/// path, a cancelled run's too.
class LabelDriver {
public:
    virtual ~LabelDriver() = default;

    /// False when the output could not open; the user has been told why.
    virtual bool ready() const = 0;
    /// Fills what the label prints from the job's article; a failure, told to the user, stops the run.
    virtual ErrorCode prepare(LabelJob& job) = 0;
    /// One label; ER_PRINT_CANCELLED once the user has cancelled, any other failure told to the user.
    virtual ErrorCode output(LabelJob& job) = 0;
    /// Between two labels.
    virtual ErrorCode separate() = 0;
    virtual void progress(std::int32_t done) = 0;
    virtual bool cancelled() = 0;
    /// The last page ended and the output closed: what a run that was not cancelled does at its end.
    virtual void finish() = 0;
};

/// The driver of the kind, for a run of about `total` steps; the layout's when the kind is unknown.
std::unique_ptr<LabelDriver> open_label_driver(LabelPrinterKind kind, std::int32_t total,
                                               const LabelOutput& output = {});
/// The kind that the workstation's preferences choose.
LabelPrinterKind label_printer_kind();

/// Prepares the job's label and prints as many as the job asks, with a separation between them: ok, or the failure
/// (ER_PRINT_CANCELLED on a cancel) that stops the run.
ErrorCode print_label_copies(LabelDriver& driver, LabelJob& job);

/// What a run printed, and the articles that got no label because their code is no EAN-13.
struct LabelRunResult {
    int labels = 0;
    bool completed = false;
    std::vector<std::string> not_ean13;
};

/// The run of the window "Etichette", narrowed by the user's packed conditions.
LabelRunResult print_article_labels(const LabelSelection& selection, ByteView conditions,
                                    const LabelOutput& output = {});

/// The labels of a stock movement's rows: each row whose article is marked for labels gets as many as the whole part
/// of its quantity.
struct MovementLabelRow {
    Text<16> article;
    Quantity quantity;
};
LabelRunResult print_movement_labels(const DBMVRecord& head, const std::vector<MovementLabelRow>& rows,
                                     const LabelOutput& output = {});

/// One label of an article that an order's fulfilment takes, with the order and the quantity for its template.
LabelRunResult print_fulfilment_label(const DBORRecord& order, const DBMGRecord& article, const Quantity& quantity,
                                      const LabelOutput& output = {});
