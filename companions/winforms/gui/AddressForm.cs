// The "Assign address" dialog of the selection dialog: asks for the IPv4 address, subnet mask and
// gateway to give a GigE Vision camera, and accepts them only when they make sense together
// (a single device's address, a contiguous mask, a gateway in the same subnet or none). Laid out
// from the measured text at the screen's scale (DialogScale.cs).
using System;
using System.Drawing;
using System.Globalization;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal sealed class AddressForm : Form
    {
        readonly Label m_intro;
        readonly Label[] m_labels;
        readonly TextBox[] m_boxes;
        readonly Label m_error;
        readonly Button m_ok;
        readonly Button m_cancel;

        internal string Address { get; private set; }
        internal string Mask { get; private set; }
        internal string Gateway { get; private set; }

        internal AddressForm(string camera, string address, string mask)
        {
            SuspendLayout();
            Name = "AssignAddressDialog";
            AccessibleName = "Assign address dialog";
            Text = "Assign address";
            AutoScaleMode = AutoScaleMode.None;
            Font = DialogScale.Font;
            FormBorderStyle = FormBorderStyle.FixedDialog;
            MaximizeBox = false;
            MinimizeBox = false;
            ShowInTaskbar = false;
            StartPosition = FormStartPosition.CenterParent;

            m_intro = new Label {
                Name = "intro", AutoSize = false, UseMnemonic = false,
                Text = "The address for " + camera + " (it keeps it until it restarts):",
            };
            string[] captions = { "&Address:", "Subnet &mask:", "&Gateway:" };
            string[] names = { "addressBox", "maskBox", "gatewayBox" };
            string[] values = { address ?? "", string.IsNullOrEmpty(mask) ? "255.255.255.0" : mask, "" };
            m_labels = new Label[3];
            m_boxes = new TextBox[3];
            Controls.Add(m_intro);
            for (int i = 0; i < 3; ++i) {
                m_labels[i] = new Label {
                    Name = names[i].Replace("Box", "Label"), Text = captions[i], AutoSize = false,
                    UseMnemonic = true, TabIndex = 2 * i, TextAlign = ContentAlignment.MiddleLeft,
                };
                m_boxes[i] = new TextBox {
                    Name = names[i], AccessibleName = captions[i].Replace("&", "").TrimEnd(':'),
                    Text = values[i], TabIndex = 2 * i + 1,
                };
                Controls.Add(m_labels[i]);
                Controls.Add(m_boxes[i]);
            }
            m_error = new Label { Name = "error", Text = "", AutoSize = false, UseMnemonic = false,
                                  ForeColor = Color.DarkRed };
            m_ok = new Button { Name = "okButton", Text = "OK", TabIndex = 6 };
            m_ok.Click += (s, e) => Accept();
            m_cancel = new Button { Name = "cancelButton", Text = "Cancel", TabIndex = 7,
                                    DialogResult = DialogResult.Cancel };
            Controls.Add(m_error);
            Controls.Add(m_ok);
            Controls.Add(m_cancel);
            AcceptButton = m_ok;
            CancelButton = m_cancel;
            ClientSize = new Size(DialogScale.Px(420), Measured(null));
            ResumeLayout(false);
        }

        int LineHeight { get { return DialogScale.Measure("Ag", Font).Height; } }

        // Lays the controls out (when `apply`) and returns the client height they need.
        int Measured(Action<Control, Rectangle> apply)
        {
            int m = DialogScale.Px(12), gap = DialogScale.Px(8);
            int width = Math.Max(ClientSize.Width, DialogScale.Px(420)) - 2 * m;
            int y = m;
            int introHeight = DialogScale.MeasureWrapped(m_intro.Text, Font, width).Height + DialogScale.Px(2);
            if (apply != null)
                apply(m_intro, new Rectangle(m, y, width, introHeight));
            y += introHeight + gap;
            int labelWidth = 0;
            foreach (Label l in m_labels)
                labelWidth = Math.Max(labelWidth, DialogScale.Measure(l.Text, Font).Width + DialogScale.Px(6));
            int boxHeight = Math.Max(m_boxes[0].PreferredHeight, LineHeight + DialogScale.Px(8));
            for (int i = 0; i < 3; ++i) {
                if (apply != null) {
                    apply(m_labels[i], new Rectangle(m, y, labelWidth, boxHeight));
                    apply(m_boxes[i], new Rectangle(m + labelWidth + gap, y,
                                                    width - labelWidth - gap, boxHeight));
                }
                y += boxHeight + gap;
            }
            int errorHeight = Math.Max(DialogScale.MeasureWrapped(m_error.Text, Font, width).Height,
                                       2 * LineHeight) + DialogScale.Px(2);
            if (apply != null)
                apply(m_error, new Rectangle(m, y, width, errorHeight));
            y += errorHeight + gap;
            int bw = DialogScale.Px(88), bh = DialogScale.Px(28);
            foreach (Button b in new[] { m_ok, m_cancel }) {
                Size t = DialogScale.Measure(b.Text, Font);
                bw = Math.Max(bw, t.Width + DialogScale.Px(20));
                bh = Math.Max(bh, t.Height + DialogScale.Px(12));
            }
            if (apply != null) {
                apply(m_cancel, new Rectangle(m + width - bw, y, bw, bh));
                apply(m_ok, new Rectangle(m + width - 2 * bw - gap, y, bw, bh));
            }
            return y + bh + m;
        }

        protected override void OnLayout(LayoutEventArgs e)
        {
            base.OnLayout(e);
            if (m_cancel == null)
                return;
            int height = Measured((c, r) => c.Bounds = r);
            if (ClientSize.Height != height)
                ClientSize = new Size(ClientSize.Width, height);
        }

        void Accept()
        {
            string address = m_boxes[0].Text.Trim(), mask = m_boxes[1].Text.Trim(), gateway = m_boxes[2].Text.Trim();
            string problem = Check(address, mask, gateway);
            if (problem != null) {
                m_error.Text = problem;
                PerformLayout();
                return;
            }
            Address = address;
            Mask = mask;
            Gateway = gateway.Length == 0 ? "0.0.0.0" : gateway;
            DialogResult = DialogResult.OK;
        }

        /// <summary>Null when the three fit together, else what is wrong, for people.</summary>
        internal static string Check(string address, string mask, string gateway)
        {
            uint ip, bits, gw = 0;
            if (!Parse(address, out ip))
                return "The address must be four numbers from 0 to 255 separated by dots, such as 192.168.1.20.";
            if (!Parse(mask, out bits))
                return "The subnet mask must be four numbers from 0 to 255 separated by dots, such as 255.255.255.0.";
            if (gateway.Length > 0 && !Parse(gateway, out gw))
                return "The gateway must be four numbers from 0 to 255 separated by dots, or empty for none.";
            if (bits == 0 || (~bits & (~bits + 1)) != 0)
                return "The subnet mask must be ones followed by zeros, such as 255.255.255.0.";
            uint first = ip >> 24;
            if (ip == 0 || first == 0 || (first >= 224))
                return "The address must be a single device's address (not 0.x.x.x, multicast or broadcast).";
            if (~bits > 1 && ((ip & ~bits) == 0 || (ip & ~bits) == ~bits))
                return "The address is the subnet's own address or its broadcast address: choose another in the subnet.";
            if (gw != 0 && (gw & bits) != (ip & bits))
                return "The gateway must be in the camera's subnet, or empty for none.";
            if (gw != 0 && gw == ip)
                return "The gateway must be another device than the camera.";
            return null;
        }

        static bool Parse(string text, out uint value)
        {
            value = 0;
            string[] parts = text.Split('.');
            if (parts.Length != 4)
                return false;
            foreach (string part in parts) {
                int n;
                if (part.Length == 0 || part.Length > 3 ||
                    !int.TryParse(part, NumberStyles.None, CultureInfo.InvariantCulture, out n) || n > 255)
                    return false;
                value = (value << 8) | (uint)n;
            }
            return true;
        }
    }
}
