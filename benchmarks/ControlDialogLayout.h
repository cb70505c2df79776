// Where the WinForms control dialog puts its preview, for the benchmarks that count the frames it
// paints there (bench-dialog, bench-genicam): the dialog's client size and the preview's
// rectangle (its border included) in client coordinates.
#pragma once

namespace Corvane2Bench {

constexpr int kControlDialogWidth = 716, kControlDialogHeight = 392;
constexpr int kPreviewX = 384, kPreviewY = 12, kPreviewWidth = 320, kPreviewHeight = 240;

} // namespace Corvane2Bench
