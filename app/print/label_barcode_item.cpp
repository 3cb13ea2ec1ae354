#include "app/print/label_barcodes.h"

// The print manager's side, apart from the drawing, which needs no print job.

ErrorCode draw_label_barcode(PrintContext& job, PrintBand&, const PrintItem&, const Rect& device_rect, std::uint32_t) {
    const LabelBarcodeSettings settings = label_barcode_settings();
    std::string code(label_code_length, ' ');
    BandReference detail;
    if (PMGetBandRecord(job, detail_band, detail).succeeded())
        code = label_code(settings, detail.record);
    draw_barcode(settings, code, device_rect, PMScaleX(job), PMScaleY(job));
    return ok;
}

void install_label_barcodes(SDTree* pictures) { PMInit(pictures, draw_label_barcode); }
