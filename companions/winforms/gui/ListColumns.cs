// The widths the dialogs give list columns (SelectionForm.cs).
using System.Drawing;

namespace Corvane2Managed.Gui
{
    /// <summary>Widths of list columns: what the dialogs give a header and a cell (Mono draws a
    /// header's and a cell's text a few pixels in, after the check box in the first column; a
    /// column shows its text uncut from its width plus 6 pixels at 96 dpi, 24 with the check
    /// box).</summary>
    internal static class ListColumns
    {
        internal static int HeaderWidth(string header, Font font)
        {
            return DialogScale.Measure(header, font).Width + DialogScale.Px(12);
        }

        internal static int CellWidth(string cell, Font font, bool withCheckBox)
        {
            return DialogScale.Measure(cell, font).Width + DialogScale.Px(withCheckBox ? 30 : 12);
        }
    }
}
