// The dialogs' scale: the X display's resolution (Xft.dpi, which libgdiplus reads; 96 when unset)
// over 96. Mono's text drawing renders a font of P points at P * 96/72 pixels whatever that
// resolution, while Font.Height and the controls built on it (list rows, text boxes) use the
// resolution: the dialogs' font is made P * Factor points so that text is drawn at the size the
// screen asks for, and their layout is computed from text measured with TextRenderer (which
// measures as it draws; LineHeight), never from the scaled font's Font.Height. Text boxes and combo
// boxes size themselves from Font.Height: they are given the height they take (BoxHeight, and a
// combo box's PreferredSize).
using System;
using System.Drawing;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal static class DialogScale
    {
        const float BaseDpi = 96f;
        static float s_factor;
        static Font s_font;

        /// <summary>Resolution over 96: 1 at 96 dpi, 1.5 at 144, 2 at 192. Read once per process
        /// (libgdiplus reads Xft.dpi once).</summary>
        internal static float Factor
        {
            get {
                if (s_factor <= 0f) {
                    float dpi = BaseDpi;
                    try {
                        using (var bitmap = new Bitmap(1, 1))
                        using (Graphics g = Graphics.FromImage(bitmap))
                            dpi = g.DpiY;
                    } catch (ArgumentException) {
                        // No resolution to read: keep 96.
                    }
                    if (float.IsNaN(dpi) || dpi < BaseDpi / 2f || dpi > BaseDpi * 8f)
                        dpi = BaseDpi;
                    s_factor = dpi / BaseDpi;
                }
                return s_factor;
            }
        }

        /// <summary>The dialogs' font: the default control font, scaled.</summary>
        internal static Font Font
        {
            get {
                if (s_font == null) {
                    Font basic = Control.DefaultFont;
                    s_font = new Font(basic.FontFamily, basic.SizeInPoints * Factor, basic.Style,
                                      GraphicsUnit.Point);
                }
                return s_font;
            }
        }

        /// <summary>The height of a line of text in font, measured as it is drawn, for rows and
        /// boxes laid out around text: the measured height less the toolkit's one pixel (at 96
        /// dpi) of padding below it (13 pixels at 96 dpi for the dialogs' font, as the lines are
        /// spaced).</summary>
        internal static int LineHeight(Font font)
        {
            return Measure("Ag", font).Height - Px(1);
        }

        /// <summary>A text box's height: wanted, or more where the box takes more (the toolkit's
        /// text box sizes itself and lays its lines out by its font's Font.Height, which counts the
        /// resolution twice for the dialogs' font).</summary>
        internal static int BoxHeight(TextBoxBase box, int wanted)
        {
            return Math.Max(wanted, Math.Max(box.PreferredHeight, box.Font.Height + 2));
        }

        /// <summary>A length given for 96 dpi, in pixels of this screen.</summary>
        internal static int Px(int pixelsAt96)
        {
            return (int)Math.Round(pixelsAt96 * Factor);
        }

        /// <summary>The size of one line of text (mnemonic ampersands not counted).</summary>
        internal static Size Measure(string text, Font font)
        {
            return TextRenderer.MeasureText(string.IsNullOrEmpty(text) ? " " : text, font,
                                            new Size(int.MaxValue, int.MaxValue),
                                            TextFormatFlags.SingleLine);
        }

        /// <summary>The size of text wrapped at width pixels.</summary>
        internal static Size MeasureWrapped(string text, Font font, int width)
        {
            return TextRenderer.MeasureText(string.IsNullOrEmpty(text) ? " " : text, font,
                                            new Size(Math.Max(width, 1), int.MaxValue),
                                            TextFormatFlags.WordBreak);
        }
    }
}
