// A number box of the control dialog: shows the camera's value without disturbing a user who is
// typing, and hands on a typed value (Return, or leaving the box) only when it is a number inside
// the range it knows and on its increment; a value it refuses is explained in its message label,
// never changed into another. Up and Down step by the increment (or 1/100 of the range).
using System;
using System.Globalization;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal sealed class ValueBox : TextBox
    {
        double m_min = double.NegativeInfinity, m_max = double.PositiveInfinity;
        double m_increment;         // 0: any value
        double m_step = 1;          // what Up and Down add
        bool m_hasValue;
        double m_value;
        string m_shown = "";        // the text last shown from the camera
        string m_notWritable;       // why the value cannot be changed now, or null

        internal ValueBox()
        {
            TextAlign = HorizontalAlignment.Right;
        }

        /// <summary>Decimals shown.</summary>
        internal int DecimalPlaces { get; set; }

        /// <summary>The unit in messages ("\u00b5s", "dB", "fps", "px"), or "".</summary>
        internal string Unit { get; set; } = "";

        /// <summary>Where the box explains a refused value.</summary>
        internal Label Message { get; set; }

        /// <summary>A value typed and accepted; the camera is to take it.</summary>
        internal event Action<double> Committed;

        /// <summary>The range the box accepts (NaN for no bound) and the increment (0: none).</summary>
        internal void SetRange(double min, double max, double increment)
        {
            m_min = double.IsNaN(min) ? double.NegativeInfinity : Math.Min(min, max);
            m_max = double.IsNaN(max) ? double.PositiveInfinity : Math.Max(min, max);
            m_increment = increment > 0 ? increment : 0;
            double span = m_max - m_min;
            m_step = m_increment > 0 ? m_increment
                   : !double.IsInfinity(span) && span > 0 ? Math.Max(Math.Pow(10, -DecimalPlaces), Math.Round(span / 100, DecimalPlaces))
                   : 1;
            if (m_increment > 0 && m_step < m_increment)
                m_step = m_increment;
        }

        internal string Format(double value)
        {
            return value.ToString("F" + DecimalPlaces.ToString(CultureInfo.InvariantCulture), CultureInfo.InvariantCulture);
        }

        string Bound(double value)
        {
            return Format(value) + (Unit.Length > 0 ? " " + Unit : "");
        }

        /// <summary>"min \u2013 max unit" of the range the box knows, or "".</summary>
        internal string RangeText
        {
            get {
                if (double.IsInfinity(m_min) || double.IsInfinity(m_max))
                    return "";
                return Format(m_min) + " \u2013 " + Bound(m_max);
            }
        }

        /// <summary>Shows the camera's value; not while the user is typing in the box, unless told.</summary>
        internal void Show(double value, bool evenIfFocused)
        {
            m_hasValue = true;
            m_value = value;
            if (Focused && !evenIfFocused && Text != m_shown)
                return;
            string text = Format(value);
            m_shown = text;
            if (Text != text)
                Text = text;
        }

        /// <summary>No value: the camera is not open.</summary>
        internal void ShowNothing()
        {
            m_hasValue = false;
            m_shown = "";
            Text = "";
            SetRange(double.NaN, double.NaN, 0);
            Explain(null);
        }

        /// <summary>Why the camera takes no value now (the box is read-only and says so), or null.</summary>
        internal string NotWritable
        {
            get { return m_notWritable; }
            set {
                if (m_notWritable == value)
                    return;
                m_notWritable = value;
                ReadOnly = value != null;
                Explain(value);
            }
        }

        /// <summary>Puts text in the message label (null or "" clears it).</summary>
        internal void Explain(string text)
        {
            if (Message == null)
                return;
            text = text ?? "";
            if (Message.Text != text) {
                Message.Text = text;
                if (Message.Parent != null)
                    Message.Parent.PerformLayout();
            }
        }

        protected override bool IsInputKey(Keys keyData)
        {
            Keys key = keyData & Keys.KeyCode;
            return key == Keys.Up || key == Keys.Down || key == Keys.Return || base.IsInputKey(keyData);
        }

        protected override void OnKeyDown(KeyEventArgs e)
        {
            base.OnKeyDown(e);
            if (e.KeyCode == Keys.Return) {
                e.Handled = true;
                e.SuppressKeyPress = true;
                Commit();
            } else if (e.KeyCode == Keys.Escape && Text != m_shown) {
                e.Handled = true;
                Text = m_shown;
                Explain(m_notWritable);
            } else if ((e.KeyCode == Keys.Up || e.KeyCode == Keys.Down) && m_hasValue && !ReadOnly) {
                e.Handled = true;
                double v = m_value + (e.KeyCode == Keys.Up ? m_step : -m_step);
                v = Math.Max(m_min, Math.Min(m_max, v));  // a step never leaves the range
                Text = Format(v);
                Commit();
            }
        }

        protected override void OnKeyPress(KeyPressEventArgs e)
        {
            // Return is handled in OnKeyDown; no beep and no newline for it here.
            if (e.KeyChar == '\r')
                e.Handled = true;
            base.OnKeyPress(e);
        }

        protected override void OnLeave(EventArgs e)
        {
            if (Text != m_shown && m_hasValue)
                Commit();
            base.OnLeave(e);
        }

        void Commit()
        {
            if (ReadOnly) {
                Text = m_shown;
                Explain(m_notWritable);
                return;
            }
            string text = Text.Trim();
            double value;
            if (!double.TryParse(text, NumberStyles.Float, CultureInfo.InvariantCulture, out value) ||
                double.IsNaN(value) || double.IsInfinity(value)) {
                Refuse("\"" + text + "\" is not a number");
                return;
            }
            if (value < m_min) {
                Refuse(text + " is below the minimum " + Bound(m_min));
                return;
            }
            if (value > m_max) {
                Refuse(text + " is above the maximum " + Bound(m_max));
                return;
            }
            if (m_increment > 0) {
                double origin = double.IsInfinity(m_min) ? 0 : m_min;
                double steps = (value - origin) / m_increment;
                if (Math.Abs(steps - Math.Round(steps)) > 1e-9 * Math.Max(1, Math.Abs(steps))) {
                    Refuse(text + " is not on the increment: " + Format(origin) + " + a multiple of " + Format(m_increment));
                    return;
                }
            }
            Explain(null);
            m_shown = Format(value);
            Action<double> committed = Committed;
            if (committed != null)
                committed(value);
        }

        // The typed text stays in view beside the reason until the user changes it or presses Escape.
        void Refuse(string why)
        {
            string range = RangeText;
            Explain(why + (range.Length > 0 && !why.Contains("minimum") && !why.Contains("maximum") ? " (range " + range + ")" : "") +
                    "; the camera keeps " + (m_hasValue ? Bound(m_value) : "its value"));
            SelectAll();
        }
    }
}
