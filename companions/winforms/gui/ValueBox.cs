// The number box beside each slider: a NumericUpDown that shows camera values without waiting for
// an edit, and the conversions of camera values (doubles) into its decimal range and steps.
using System;
using System.Globalization;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal sealed class ValueBox : NumericUpDown
    {
        /// <summary>Shows value (clamped to the range); not while the user may be typing, unless told.</summary>
        internal void Show(double value, bool evenIfFocused)
        {
            if (ContainsFocus && !evenIfFocused)
                return;
            decimal v = Math.Round(ToDecimal(value), DecimalPlaces);
            Value = Math.Max(Minimum, Math.Min(Maximum, v));
            // Value only refreshes the text when it changes; a range or format change may not.
            UpdateEditText();
        }

        /// <summary>Sets the range from a camera's limits (in either order) and the step to 1/100 of it.</summary>
        internal void SetRange(double min, double max)
        {
            decimal low = ToDecimal(Math.Min(min, max));
            decimal high = ToDecimal(Math.Max(min, max));
            Minimum = decimal.MinValue;
            Maximum = high;
            Minimum = low;
            Increment = Step(min, max, DecimalPlaces);
        }

        internal static decimal ToDecimal(double value)
        {
            if (double.IsNaN(value))
                return 0m;
            if (value >= 1e15)
                return 1e15m;
            if (value <= -1e15)
                return -1e15m;
            return (decimal)value;
        }

        static decimal Step(double min, double max, int decimals)
        {
            decimal step = Math.Round(ToDecimal((max - min) / 100), decimals);
            decimal smallest = decimals == 0 ? 1m : 0.1m;
            return step < smallest ? smallest : step;
        }

        /// <summary>"min \u2013 max" with the given decimals, as the range label shows it.</summary>
        internal static string FormatRange(double min, double max, int decimals)
        {
            string format = "F" + decimals.ToString(CultureInfo.InvariantCulture);
            return min.ToString(format, CultureInfo.InvariantCulture) + " \u2013 " +
                   max.ToString(format, CultureInfo.InvariantCulture);
        }
    }
}
