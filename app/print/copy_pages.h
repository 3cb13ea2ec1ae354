// The pages of a print on which each copy, of each order or document, begins afresh.
#pragma once

#include "app/print/print_front.h"
#include "app/print/print_job.h"

/// Each copy begins on a page of its own, numbered from 1.
class CopyPages {
public:
    /// Ends the page of the copy printed last, when there is one, and numbers the next copy's pages from 1. False
    /// once the print has not started or the user has cancelled.
    [[nodiscard]] bool start_copy(ReportPrint& print) {
        if (!print.started() || print.cancelled())
            return false;
        if (page_used_ && !print.new_page())
            return false;
        page_used_ = true;
        (void)PMSetPageNumber(print.job(), 1);
        return true;
    }

private:
    bool page_used_ = false;
};
