// Where a camera value sits on a slider of SliderScale.Steps positions, and back. Exposure ranges
// span decades, so its slider is logarithmic when the range allows it; gain is linear.
using System;

namespace Corvane2Managed.Gui
{
    internal static class SliderScale
    {
        internal const int Steps = 1000;

        static bool UseLog(double min, double max, bool logarithmic)
        {
            return logarithmic && min > 0 && max > min * 10;
        }

        internal static int ToSlider(double value, double min, double max, bool logarithmic)
        {
            if (!(max > min))
                return 0;
            double t = UseLog(min, max, logarithmic)
                ? Math.Log(Math.Max(value, min) / min) / Math.Log(max / min)
                : (value - min) / (max - min);
            if (double.IsNaN(t))
                t = 0;
            return (int)Math.Round(Math.Max(0, Math.Min(1, t)) * Steps);
        }

        internal static double FromSlider(int position, double min, double max, bool logarithmic)
        {
            double t = position / (double)Steps;
            double value = UseLog(min, max, logarithmic)
                ? min * Math.Pow(max / min, t)
                : min + (max - min) * t;
            return Math.Max(min, Math.Min(max, Math.Round(value, logarithmic ? 0 : 1)));
        }
    }
}
