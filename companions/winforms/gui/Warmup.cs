// The GUI companion's part of the library's optional warm-up (Corvane2::PrepareDialogs), found by
// the library by name: it starts the UI thread and builds each form once, hidden, and throws it
// away, so that the forms' code, WinForms' own start and the fonts are ready before a first
// dialog is asked for. A dialog constructed meanwhile is built after this on the UI thread.
using System;
using System.Drawing;

namespace Corvane2Managed.Gui
{
    internal static class Warmup
    {
        internal static void Prepare()
        {
            UiThread.Run(() => {
                using (var form = new ControlForm())
                    Render(form);
                using (var form = new SelectionForm())
                    Render(form);
            });
        }

        // Draws the form into a bitmap: the paint code and the text rendering run once, and no
        // window appears.
        static void Render(System.Windows.Forms.Form form)
        {
            using (var bitmap = new Bitmap(form.Width, form.Height))
                form.DrawToBitmap(bitmap, new Rectangle(0, 0, form.Width, form.Height));
        }
    }
}
