// The camera control dialog's form: the connected camera's identity, exposure and gain with their
// ranges, acquisition start/stop and a live preview. Lives on the UI thread (UiThread.cs); every
// member is called there. Positions are fixed so that GUI tests can click known offsets (README).
using System;
using System.Drawing;
using System.Drawing.Imaging;
using System.Globalization;
using System.Runtime.InteropServices;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal sealed class ControlForm : Form
    {
        internal const string DefaultTitle = "Camera control";
        const string NotConnected = "Not connected";
        const string NoValue = "-";
        const int PreviewWidth = 320;
        const int PreviewHeight = 240;
        const int TickMs = 50;
        const int RefreshEveryTicks = 10; // re-read exposure and gain twice a second
        const int SliderSteps = 1000;

        readonly Label m_kind;
        readonly Label m_model;
        readonly Label m_serial;
        readonly Label m_identifier;
        readonly Label m_status;
        readonly Label m_exposureRange;
        readonly TrackBar m_exposureSlider;
        readonly ValueBox m_exposureBox;
        readonly Label m_gainRange;
        readonly TrackBar m_gainSlider;
        readonly ValueBox m_gainBox;
        readonly Button m_start;
        readonly Button m_stop;
        readonly PictureBox m_preview;
        readonly Label m_frames;
        readonly Button m_close;
        readonly Timer m_timer;

        ManagedCameraBase m_camera;
        bool m_openedHere;      // Disconnect closes what Connect opened
        bool m_startedHere;     // and stops the acquisition started here
        string m_problem;       // the last failed operation, shown in the status line
        bool m_updating;        // controls are being set from camera values, not by the user
        bool m_transientHint;   // an X transient-for hint for a foreign parent is set
        bool m_released;        // the dialog's owner is gone: closing disposes the form
        double m_exposureMin, m_exposureMax, m_gainMin, m_gainMax;
        byte[] m_frame;
        int[] m_row;
        Bitmap m_bitmap;
        int m_ticks;
        bool m_noMono8;         // the camera refuses Mono8 frames (another pixel format is set)

        internal ControlForm()
        {
            SuspendLayout();
            Name = "CameraControlDialog";
            AccessibleName = "Camera control dialog";
            Text = DefaultTitle;
            AutoScaleMode = AutoScaleMode.None;
            FormBorderStyle = FormBorderStyle.FixedDialog;
            MaximizeBox = false;
            MinimizeBox = false;
            ShowInTaskbar = true;
            StartPosition = FormStartPosition.CenterScreen;
            ClientSize = new Size(716, 340);

            m_kind = AddRow("kind", "Kind:", 12);
            m_model = AddRow("model", "Model:", 34);
            m_serial = AddRow("serial", "Serial number:", 56);
            m_identifier = AddRow("identifier", "Identifier:", 78);
            m_status = AddRow("status", "Status:", 100);

            AddLabel("exposureCaption", "Exposure time (\u00b5s)", 12, 132, 180, ContentAlignment.MiddleLeft);
            m_exposureRange = AddLabel("exposureRange", "", 192, 132, 170, ContentAlignment.MiddleRight);
            m_exposureSlider = AddSlider("exposureTrackBar", "Exposure time slider", 152);
            m_exposureBox = AddBox("exposureUpDown", "Exposure time", 156, 0);
            AddLabel("gainCaption", "Gain (dB)", 12, 204, 180, ContentAlignment.MiddleLeft);
            m_gainRange = AddLabel("gainRange", "", 192, 204, 170, ContentAlignment.MiddleRight);
            m_gainSlider = AddSlider("gainTrackBar", "Gain slider", 224);
            m_gainBox = AddBox("gainUpDown", "Gain", 228, 1);
            m_exposureSlider.ValueChanged += (s, e) => OnSlider(m_exposureSlider, true);
            m_exposureBox.ValueChanged += (s, e) => OnBox(m_exposureBox, true);
            m_gainSlider.ValueChanged += (s, e) => OnSlider(m_gainSlider, false);
            m_gainBox.ValueChanged += (s, e) => OnBox(m_gainBox, false);

            m_start = AddButton("startButton", "Start acquisition", 12, 284, 120);
            m_stop = AddButton("stopButton", "Stop acquisition", 140, 284, 120);
            m_start.Click += (s, e) => StartAcquisition();
            m_stop.Click += (s, e) => StopAcquisition();

            m_preview = new PictureBox {
                Name = "preview", AccessibleName = "Live preview",
                Location = new Point(384, 12), Size = new Size(PreviewWidth, PreviewHeight),
                SizeMode = PictureBoxSizeMode.Zoom, BackColor = Color.Black,
                BorderStyle = BorderStyle.FixedSingle,
            };
            m_preview.Paint += OnPreviewPaint;
            Controls.Add(m_preview);
            m_frames = AddLabel("frameCount", "", 384, 258, PreviewWidth, ContentAlignment.MiddleLeft);

            m_close = AddButton("closeButton", "Close", 616, 300, 88);
            m_close.Click += (s, e) => CloseDialog();
            CancelButton = m_close;

            m_timer = new Timer { Interval = TickMs };
            m_timer.Tick += (s, e) => OnTick();
            VisibleChanged += (s, e) => UpdateTimer();
            ResumeLayout(false);
            ShowState();
        }

        // ---- the dialog's operations (CameraControlDialog forwards here) ----

        internal void Connect(ManagedCameraBase camera)
        {
            Disconnect();
            m_camera = camera;
            m_problem = null;
            if (camera.IsBound && !camera.IsOpen) {
                CameraStatus status = camera.Open();
                if (status == CameraStatus.Ok)
                    m_openedHere = true;
                else
                    m_problem = "cannot open the camera (" + status + ")";
            }
            ReadRanges();
            ShowState();
            UpdateTimer();
        }

        internal void Disconnect()
        {
            ManagedCameraBase camera = m_camera;
            if (camera == null)
                return;
            m_camera = null;
            if (camera.IsBound) {
                if (m_startedHere && camera.IsAcquiring)
                    camera.StopAcquisition();
                if (m_openedHere)
                    camera.Close();
            }
            m_openedHere = false;
            m_startedHere = false;
            m_noMono8 = false;
            m_problem = null;
            m_preview.Image = null;
            if (m_bitmap != null) {
                m_bitmap.Dispose();
                m_bitmap = null;
            }
            ShowState();
            UpdateTimer();
        }

        internal void ShowModeless(bool withParent, int parent)
        {
            if (Modal) {
                Activate();
                return;
            }
            Form ownerForm = withParent ? OurForm(parent) : null;
            if (Owner != ownerForm)
                Owner = ownerForm;
            Show();
            BringToFront();
            bool hint = withParent && ownerForm == null;
            if (hint || m_transientHint)
                m_transientHint = SetTransientHint(hint ? parent : 0);
        }

        internal void RunModal()
        {
            if (Modal)
                throw new InvalidOperationException("The camera control dialog is already shown modally.");
            if (Visible)
                Hide();
            if (Owner != null)
                Owner = null;
            ShowDialog();
        }

        internal void HideDialog()
        {
            if (Modal)
                DialogResult = DialogResult.Cancel; // ends ShowDialog, which hides the form
            else
                Hide();
        }

        /// <summary>The public dialog object is gone: free the form unless the user still sees it.</summary>
        internal void Release()
        {
            m_released = true;
            if (!IsDisposed && !Visible)
                Dispose();
        }

        protected override void Dispose(bool disposing)
        {
            if (disposing) {
                // Dialogs shown over this one belong to other public objects: they stay.
                foreach (Form owned in OwnedForms)
                    owned.Owner = null;
                m_timer.Dispose();
                m_preview.Image = null;
                if (m_bitmap != null)
                    m_bitmap.Dispose();
                m_bitmap = null;
            }
            base.Dispose(disposing);
        }

        // ---- layout helpers ----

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
                Minimum = 0, Maximum = SliderSteps, TickFrequency = SliderSteps / 10,
                SmallChange = SliderSteps / 100, LargeChange = SliderSteps / 10,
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

        // ---- camera state shown and driven ----

        bool Connected { get { return m_camera != null && m_camera.IsBound; } }

        void ReadRanges()
        {
            if (!Connected)
                return;
            m_exposureMin = m_camera.ExposureTimeMin;
            m_exposureMax = m_camera.ExposureTimeMax;
            m_gainMin = m_camera.GainMin;
            m_gainMax = m_camera.GainMax;
            m_updating = true;
            try {
                SetBoxRange(m_exposureBox, m_exposureMin, m_exposureMax);
                SetBoxRange(m_gainBox, m_gainMin, m_gainMax);
                m_exposureBox.Increment = Step(m_exposureMin, m_exposureMax, 0);
                m_gainBox.Increment = Step(m_gainMin, m_gainMax, 1);
            } finally {
                m_updating = false;
            }
            m_exposureRange.Text = FormatRange(m_exposureMin, m_exposureMax, 0);
            m_gainRange.Text = FormatRange(m_gainMin, m_gainMax, 1);
        }

        // The whole display from the camera (or "Not connected").
        void ShowState()
        {
            bool connected = Connected;
            if (m_camera == null) {
                m_kind.Text = NoValue;
                m_model.Text = NoValue;
                m_serial.Text = NoValue;
                m_identifier.Text = NoValue;
            } else {
                m_kind.Text = m_camera.KindName;
                m_model.Text = connected ? m_camera.ModelName : NoValue;
                m_serial.Text = connected ? m_camera.SerialNumber : NoValue;
                ManagedZVTGuid guid = connected ? m_camera.Guid : null;
                m_identifier.Text = guid != null ? guid.Format() : NoValue;
            }
            foreach (Control c in new Control[] { m_exposureSlider, m_exposureBox, m_gainSlider, m_gainBox })
                c.Enabled = connected;
            if (!connected) {
                m_exposureRange.Text = "";
                m_gainRange.Text = "";
                m_frames.Text = "";
                m_updating = true;
                try {
                    m_exposureSlider.Value = 0;
                    m_gainSlider.Value = 0;
                    m_exposureBox.Text = "";
                    m_gainBox.Text = "";
                } finally {
                    m_updating = false;
                }
            }
            m_preview.Invalidate();
            ShowValues();
            ShowAcquisition();
        }

        // afterEdit: the user just committed a value; show what the camera made of it.
        void ShowValues(bool afterEdit = false)
        {
            if (!Connected)
                return;
            m_updating = true;
            try {
                double exposure = m_camera.ExposureTime;
                double gain = m_camera.Gain;
                m_exposureBox.Show(exposure, afterEdit);
                m_exposureSlider.Value = ToSlider(exposure, m_exposureMin, m_exposureMax, true);
                m_gainBox.Show(gain, afterEdit);
                m_gainSlider.Value = ToSlider(gain, m_gainMin, m_gainMax, false);
            } finally {
                m_updating = false;
            }
        }

        void ShowAcquisition()
        {
            bool connected = Connected;
            bool acquiring = connected && m_camera.IsAcquiring;
            m_start.Enabled = connected && !acquiring;
            m_stop.Enabled = acquiring;
            string status;
            if (m_camera == null)
                status = NotConnected;
            else if (!connected)
                status = NotConnected + " (no camera)";
            else if (acquiring)
                status = "Acquiring";
            else
                status = m_camera.IsOpen ? "Connected" : "Connected, closed";
            if (m_problem != null)
                status += ": " + m_problem;
            if (m_status.Text != status)
                m_status.Text = status;
        }

        void StartAcquisition()
        {
            if (!Connected)
                return;
            CameraStatus status = m_camera.StartAcquisition();
            m_problem = status == CameraStatus.Ok ? null : "cannot start acquisition (" + status + ")";
            if (status == CameraStatus.Ok)
                m_startedHere = true;
            ShowAcquisition();
        }

        void StopAcquisition()
        {
            if (!Connected)
                return;
            CameraStatus status = m_camera.StopAcquisition();
            m_problem = status == CameraStatus.Ok ? null : "cannot stop acquisition (" + status + ")";
            ShowAcquisition();
        }

        void OnSlider(TrackBar slider, bool exposure)
        {
            if (m_updating || !Connected)
                return;
            if (exposure)
                SetExposure(FromSlider(slider.Value, m_exposureMin, m_exposureMax, true));
            else
                SetGain(FromSlider(slider.Value, m_gainMin, m_gainMax, false));
        }

        void OnBox(NumericUpDown box, bool exposure)
        {
            if (m_updating || !Connected)
                return;
            if (exposure)
                SetExposure((double)box.Value);
            else
                SetGain((double)box.Value);
        }

        void SetExposure(double microseconds)
        {
            CameraStatus status = m_camera.SetExposureTime(microseconds);
            m_problem = status == CameraStatus.Ok ? null : "exposure time not set (" + status + ")";
            ShowValues(true);
            ShowAcquisition();
        }

        void SetGain(double decibels)
        {
            CameraStatus status = m_camera.SetGain(decibels);
            m_problem = status == CameraStatus.Ok ? null : "gain not set (" + status + ")";
            ShowValues(true);
            ShowAcquisition();
        }

        // ---- live preview ----

        void UpdateTimer()
        {
            bool run = Visible && Connected && !IsDisposed;
            if (m_timer.Enabled != run)
                m_timer.Enabled = run;
        }

        void OnTick()
        {
            if (!Connected || !Visible) {
                UpdateTimer();
                return;
            }
            try {
                if (m_camera.IsAcquiring)
                    GrabPreview();
                m_frames.Text = string.Format(CultureInfo.InvariantCulture, "Frames: {0}", m_camera.FrameCount);
                if (++m_ticks % RefreshEveryTicks == 0)
                    ShowValues();
                ShowAcquisition();
            } catch (Exception e) {
                // A failing camera library must not end the loop; say so and stop polling.
                m_timer.Enabled = false;
                m_problem = e.Message;
                m_status.Text = "Error: " + e.Message;
            }
        }

        void GrabPreview()
        {
            int width = m_camera.Width;
            int height = m_camera.Height;
            if (width <= 0 || height <= 0)
                return;
            int size = width * height;
            if (m_frame == null || m_frame.Length != size)
                m_frame = new byte[size];
            CameraStatus status = m_camera.GrabFrame(m_frame, 0);
            bool unsupported = status == CameraStatus.NotSupported;
            if (unsupported != m_noMono8) {
                m_noMono8 = unsupported;
                if (unsupported)
                    m_preview.Image = null; // the paint handler says why
                m_preview.Invalidate();
            }
            if (status != CameraStatus.Ok)
                return;

            // Sample the Mono8 frame down to at most the preview's size, as 32-bit grey pixels.
            int step = Math.Max(1, Math.Max((width + PreviewWidth - 1) / PreviewWidth,
                                            (height + PreviewHeight - 1) / PreviewHeight));
            int w = width / step;
            int h = height / step;
            if (m_bitmap == null || m_bitmap.Width != w || m_bitmap.Height != h) {
                m_preview.Image = null;
                if (m_bitmap != null)
                    m_bitmap.Dispose();
                m_bitmap = new Bitmap(w, h, PixelFormat.Format32bppRgb);
                m_row = new int[w];
            }
            BitmapData data = m_bitmap.LockBits(new Rectangle(0, 0, w, h), ImageLockMode.WriteOnly,
                                                PixelFormat.Format32bppRgb);
            try {
                for (int y = 0; y < h; ++y) {
                    int source = y * step * width;
                    for (int x = 0; x < w; ++x) {
                        int v = m_frame[source + x * step];
                        m_row[x] = unchecked((int)0xFF000000) | (v << 16) | (v << 8) | v;
                    }
                    Marshal.Copy(m_row, 0, data.Scan0 + y * data.Stride, w);
                }
            } finally {
                m_bitmap.UnlockBits(data);
            }
            if (m_preview.Image != m_bitmap)
                m_preview.Image = m_bitmap;
            m_preview.Invalidate();
        }

        // Without a picture the preview says why.
        void OnPreviewPaint(object sender, PaintEventArgs e)
        {
            if (m_preview.Image != null)
                return;
            string text = !Connected ? NotConnected
                        : m_noMono8 ? "No preview: the camera does not deliver Mono8 frames"
                        : "Start acquisition to see frames";
            TextRenderer.DrawText(e.Graphics, text, Font, m_preview.ClientRectangle, Color.Gainsboro,
                                  TextFormatFlags.HorizontalCenter | TextFormatFlags.VerticalCenter);
        }

        // ---- closing and parents ----

        void CloseDialog()
        {
            if (Modal)
                DialogResult = DialogResult.OK;
            else
                Hide();
        }

        protected override void OnVisibleChanged(EventArgs e)
        {
            // Mono's ShowDialog disables the form it takes for the owner, and after a modeless
            // Show and Hide that is this very form: the modal dialog would ignore all input.
            if (Visible && Modal && !Enabled)
                Enabled = true;
            base.OnVisibleChanged(e);
            // Hidden by the user after its owner let go of it: nobody can show it again.
            if (!Visible && m_released && !IsDisposed)
                BeginInvoke((Action)Dispose);
        }

        protected override void OnFormClosing(FormClosingEventArgs e)
        {
            // A modeless dialog closed by the user or its owner is hidden, not destroyed: the
            // public object can show it again. Modal runs end normally (ShowDialog hides).
            if (!Modal && !m_released) {
                e.Cancel = true;
                Hide();
            }
            base.OnFormClosing(e);
        }

        // A form of ours (on this thread) that parent names, other than this one.
        Form OurForm(int parent)
        {
            if (parent == 0)
                return null;
            Control control = Control.FromChildHandle(new IntPtr(unchecked((uint)parent)));
            Form form = control == null ? null : (control as Form ?? control.FindForm());
            if (form == null || form == this || form.IsDisposed || form.InvokeRequired)
                return null;
            return form;
        }

        bool SetTransientHint(int parent)
        {
            try {
                return X11.SetTransientFor(Handle, unchecked((uint)parent));
            } catch (Exception e) when (e is DllNotFoundException || e is EntryPointNotFoundException) {
                return false; // only a hint
            }
        }

        // ---- value conversions ----

        static void SetBoxRange(NumericUpDown box, double min, double max)
        {
            decimal low = ToDecimal(Math.Min(min, max));
            decimal high = ToDecimal(Math.Max(min, max));
            box.Minimum = decimal.MinValue;
            box.Maximum = high;
            box.Minimum = low;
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

        static string FormatRange(double min, double max, int decimals)
        {
            string format = "F" + decimals.ToString(CultureInfo.InvariantCulture);
            return min.ToString(format, CultureInfo.InvariantCulture) + " \u2013 " +
                   max.ToString(format, CultureInfo.InvariantCulture);
        }

        // Exposure ranges span decades: its slider is logarithmic when the range allows it.
        static bool UseLog(double min, double max, bool logarithmic)
        {
            return logarithmic && min > 0 && max > min * 10;
        }

        static int ToSlider(double value, double min, double max, bool logarithmic)
        {
            if (!(max > min))
                return 0;
            double t = UseLog(min, max, logarithmic)
                ? Math.Log(Math.Max(value, min) / min) / Math.Log(max / min)
                : (value - min) / (max - min);
            if (double.IsNaN(t))
                t = 0;
            return (int)Math.Round(Math.Max(0, Math.Min(1, t)) * SliderSteps);
        }

        static double FromSlider(int position, double min, double max, bool logarithmic)
        {
            double t = position / (double)SliderSteps;
            double value = UseLog(min, max, logarithmic)
                ? min * Math.Pow(max / min, t)
                : min + (max - min) * t;
            return Math.Max(min, Math.Min(max, Math.Round(value, logarithmic ? 0 : 1)));
        }
        }

    /// <summary>A NumericUpDown that can show a camera value without waiting for an edit.</summary>
    internal sealed class ValueBox : NumericUpDown
    {
        /// <summary>Shows value (clamped to the range); not while the user may be typing, unless told.</summary>
        internal void Show(double value, bool evenIfFocused)
        {
            if (ContainsFocus && !evenIfFocused)
                return;
            decimal v = Math.Round(ControlForm.ToDecimal(value), DecimalPlaces);
            Value = Math.Max(Minimum, Math.Min(Maximum, v));
            // Value only refreshes the text when it changes; a range or format change may not.
            UpdateEditText();
        }
    }
}
