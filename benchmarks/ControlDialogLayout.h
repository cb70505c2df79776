// Where the WinForms control dialog puts its preview, for the benchmarks that count the frames it
// paints there (bench-dialog, bench-genicam): the dialog's client size and the preview's
// rectangle in client coordinates (the preview has no border:
// it repaints the whole rectangle).
#pragma once

namespace Corvane2Bench {

constexpr int kControlDialogWidth = 760, kControlDialogHeight = 480;  // the first size at 96 dpi
constexpr int kPreviewX = 8, kPreviewY = 31, kPreviewWidth = 316, kPreviewHeight = 339;

} // namespace Corvane2Bench
