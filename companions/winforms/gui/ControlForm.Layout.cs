// The control dialog's controls at their fixed positions (README lists them for GUI tests).
using System.Drawing;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal sealed partial class ControlForm
    {
        Label AddRow(string name, string caption, int y)
        {
            AddLabel(name + "Caption", caption, 12, y, 96, ContentAlignment.MiddleLeft);
            return AddLabel(name + "Value", NoValue, 108, y, 254, ContentAlignment.MiddleLeft);
        }

        Label AddLabel(string name, string text, int x, int y, int width, ContentAlignment align)
        {
            var label = new Label {
                Name = name, AccessibleName = name, Text = text, TextAlign = align,
                Location = new Point(x, y), Size = new Size(width, 20), AutoSize = false,
            };
            Controls.Add(label);
            return label;
        }

        TrackBar AddSlider(string name, string accessibleName, int y)
        {
            var slider = new TrackBar {
                Name = name, AccessibleName = accessibleName,
                Location = new Point(12, y), Size = new Size(240, 45),
                Minimum = 0, Maximum = SliderScale.Steps, TickFrequency = SliderScale.Steps / 10,
                SmallChange = SliderScale.Steps / 100, LargeChange = SliderScale.Steps / 10,
            };
            Controls.Add(slider);
            return slider;
        }

        ValueBox AddBox(string name, string accessibleName, int y, int decimals)
        {
            var box = new ValueBox {
                Name = name, AccessibleName = accessibleName,
                Location = new Point(260, y), Size = new Size(102, 24),
                DecimalPlaces = decimals,
            };
            Controls.Add(box);
            return box;
        }

        Button AddButton(string name, string text, int x, int y, int width)
        {
            var button = new Button {
                Name = name, AccessibleName = text, Text = text,
                Location = new Point(x, y), Size = new Size(width, 28),
            };
            Controls.Add(button);
            return button;
        }
    }
}
