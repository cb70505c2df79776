// Driving the connected camera: what the dialog shows of it, what the user's edits and buttons do
// to it, and the tick that refreshes the preview and the values while the dialog is visible.
// Besides exposure and gain: auto exposure and auto gain where the camera has them, frame rate,
// pixel format, the measured rate with lost and incomplete frames, and control loss.
using System;
using System.Diagnostics;
using System.Drawing;
using System.Globalization;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal sealed partial class ControlForm
    {
        CheckBox m_autoExposure;
        CheckBox m_autoGain;
        ValueBox m_frameRateBox;
        Label m_frameRateRange;
        ComboBox m_formatBox;
        bool m_wasAcquiring;
        ulong m_renderedFrame = ulong.MaxValue;  // the frame count at the last preview
        readonly Stopwatch m_valuesClock = Stopwatch.StartNew();
        // A real camera's frames come when the camera sends them: the preview looks for a new one
        // this often and paints each, up to the camera's own rate. Simulated cameras keep the
        // dialog's steady tick.
        // A real camera's tick: a little shorter than its frame period, so that each frame is
        // seen once without a tick spent on most frames twice.
        const double RealCameraTickPerFrame = 0.9;
        const int MinTickMs = 5;
        const int StatusRefreshMs = 100; // frame counts and status line, ten times a second
        readonly Stopwatch m_statusClock = Stopwatch.StartNew();
        const int ValuesRefreshMs = 500; // exposure, gain and the rest re-read twice a second
        // The measured rate: frames counted over the last second or so.
        readonly Stopwatch m_rateClock = Stopwatch.StartNew();
        ulong m_rateFrames;
        double m_measuredRate;

        const double MinFrameRate = 0.1;
        const double MaxFrameRate = 1000.0;

        static readonly CameraPixelFormat[] s_formats = {
            CameraPixelFormat.Mono8, CameraPixelFormat.Mono16, CameraPixelFormat.Rgb8,
            CameraPixelFormat.BayerRG8, CameraPixelFormat.BayerGR8, CameraPixelFormat.BayerGB8,
            CameraPixelFormat.BayerBG8,
        };

        bool Connected { get { return m_camera != null && m_camera.IsBound; } }

        // The settings below the exposure and gain, at their fixed positions.
        void AddCameraSettings()
        {
            m_autoExposure = new CheckBox {
                Name = "autoExposure", AccessibleName = "Auto exposure", Text = "Auto exposure",
                Location = new Point(12, 324), Size = new Size(130, 24),
            };
            m_autoGain = new CheckBox {
                Name = "autoGain", AccessibleName = "Auto gain", Text = "Auto gain",
                Location = new Point(150, 324), Size = new Size(110, 24),
            };
            m_autoExposure.CheckedChanged += (s, e) => OnAuto(true);
            m_autoGain.CheckedChanged += (s, e) => OnAuto(false);
            Controls.Add(m_autoExposure);
            Controls.Add(m_autoGain);
            AddLabel("frameRateCaption", "Frame rate (fps)", 12, 356, 120, ContentAlignment.MiddleLeft);
            m_frameRateBox = new ValueBox {
                Name = "frameRateUpDown", AccessibleName = "Frame rate",
                Location = new Point(140, 354), Size = new Size(102, 24), DecimalPlaces = 1,
            };
            m_frameRateBox.ValueChanged += (s, e) => OnFrameRate();
            Controls.Add(m_frameRateBox);
            m_frameRateRange = AddLabel("frameRateRange", "", 250, 356, 112, ContentAlignment.MiddleRight);
            AddLabel("pixelFormatCaption", "Pixel format", 384, 286, 86, ContentAlignment.MiddleLeft);
            m_formatBox = new ComboBox {
                Name = "pixelFormat", AccessibleName = "Pixel format",
                Location = new Point(472, 284), Size = new Size(134, 24),
                DropDownStyle = ComboBoxStyle.DropDownList,
            };
            foreach (CameraPixelFormat format in s_formats)
                m_formatBox.Items.Add(format.ToString());
            m_formatBox.SelectedIndexChanged += (s, e) => OnPixelFormat();
            Controls.Add(m_formatBox);
        }

        void ChooseTick()
        {
            int tick = TickMs;
            if (m_camera.Protocol != "Simulated") {
                double rate = m_camera.FrameRate;
                if (rate > 0)
                    tick = (int)Math.Max(MinTickMs, Math.Min(TickMs, RealCameraTickPerFrame * 1000.0 / rate));
            }
            m_clock.IntervalMs = tick;
        }

        void OnAuto(bool exposure)
        {
            if (m_updating || !Connected)
                return;
            CheckBox box = exposure ? m_autoExposure : m_autoGain;
            CameraStatus status = exposure ? m_camera.SetAutoExposure(box.Checked)
                                           : m_camera.SetAutoGain(box.Checked);
            m_problem = status == CameraStatus.Ok ? null
                      : (exposure ? "auto exposure" : "auto gain") + " not set (" + status + ")";
            ShowValues(true);
            ShowAcquisition();
        }

        void OnFrameRate()
        {
            if (m_updating || !Connected)
                return;
            CameraStatus status = m_camera.SetFrameRate((double)m_frameRateBox.Value);
            m_problem = status == CameraStatus.Ok ? null : "frame rate not set (" + status + ")";
            ShowValues(true);
            ShowAcquisition();
        }

        void OnPixelFormat()
        {
            if (m_updating || !Connected || m_formatBox.SelectedIndex < 0)
                return;
            CameraStatus status = m_camera.SetPixelFormat(s_formats[m_formatBox.SelectedIndex]);
            m_problem = status == CameraStatus.Ok ? null : "pixel format not set (" + status + ")";
            m_preview.ForgetFormat();
            ShowValues(true);
            ShowAcquisition();
        }

        void ReadRanges()
        {
            if (!Connected)
                return;
            ChooseTick();
            // A camera that offers its gain only in its own units says so, and so does the dialog.
            Control gainCaption = Controls["gainCaption"];
            if (gainCaption != null)
                gainCaption.Text = m_camera.GainUnit == "raw" ? "Gain (raw units)" : "Gain (dB)";
            m_exposureMin = m_camera.ExposureTimeMin;
            m_exposureMax = m_camera.ExposureTimeMax;
            m_gainMin = m_camera.GainMin;
            m_gainMax = m_camera.GainMax;
            m_updating = true;
            try {
                m_exposureBox.SetRange(m_exposureMin, m_exposureMax);
                m_gainBox.SetRange(m_gainMin, m_gainMax);
                // The camera refuses a rate it cannot run at; the box only keeps typing sane.
                m_frameRateBox.SetRange(MinFrameRate, MaxFrameRate);
                m_frameRateRange.Text = "";
            } finally {
                m_updating = false;
            }
            m_exposureRange.Text = ValueBox.FormatRange(m_exposureMin, m_exposureMax, 0);
            m_gainRange.Text = ValueBox.FormatRange(m_gainMin, m_gainMax, 1);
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
            foreach (Control c in new Control[] { m_exposureSlider, m_exposureBox, m_gainSlider, m_gainBox,
                                                  m_frameRateBox, m_formatBox })
                c.Enabled = connected;
            m_autoExposure.Enabled = connected;
            m_autoGain.Enabled = connected && m_camera.AutoGain.HasValue;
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
                    m_frameRateBox.Text = "";
                    m_autoExposure.Checked = false;
                    m_autoGain.Checked = false;
                    m_formatBox.SelectedIndex = -1;
                } finally {
                    m_updating = false;
                }
            } else {
                ShowFrames();
            }
            m_preview.Connected = connected;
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
                bool autoExposure = m_camera.AutoExposure;
                bool? autoGain = m_camera.AutoGain;
                m_autoExposure.Checked = autoExposure;
                m_autoGain.Checked = autoGain ?? false;
                m_exposureBox.Enabled = m_exposureSlider.Enabled = !autoExposure;
                m_gainBox.Enabled = m_gainSlider.Enabled = !(autoGain ?? false);
                double rate = m_camera.FrameRate;
                if (rate > 0 && (double)m_frameRateBox.Maximum >= rate && (double)m_frameRateBox.Minimum <= rate)
                    m_frameRateBox.Show(rate, afterEdit);
                int format = Array.IndexOf(s_formats, m_camera.PixelFormat);
                if (m_formatBox.SelectedIndex != format)
                    m_formatBox.SelectedIndex = format;
                m_formatBox.Enabled = !m_camera.IsAcquiring;
                m_exposureBox.Show(exposure, afterEdit);
                m_exposureSlider.Value = SliderScale.ToSlider(exposure, m_exposureMin, m_exposureMax, true);
                m_gainBox.Show(gain, afterEdit);
                m_gainSlider.Value = SliderScale.ToSlider(gain, m_gainMin, m_gainMax, false);
            } finally {
                m_updating = false;
            }
        }

        // Shown from the connection on, so that the first tick finds the count already there and
        // the dialog's first picture is whole.
        void ShowFrames()
        {
            ulong[] counts = m_camera.FrameStatistics;
            double seconds = m_rateClock.Elapsed.TotalSeconds;
            if (seconds >= 1.0 || counts[0] < m_rateFrames) {
                m_measuredRate = counts[0] >= m_rateFrames ? (counts[0] - m_rateFrames) / seconds : 0.0;
                m_rateFrames = counts[0];
                m_rateClock.Restart();
            }
            string frames = string.Format(CultureInfo.InvariantCulture,
                                          "Frames: {0}  {1:0.0} fps  lost {2}, incomplete {3}",
                                          counts[0], m_measuredRate, counts[2], counts[1]);
            if (m_frames.Text != frames)
                m_frames.Text = frames;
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
            else if (m_camera.ControlLost)
                status = "Control of the camera lost: it stopped answering or another application took it";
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
                SetExposure(SliderScale.FromSlider(slider.Value, m_exposureMin, m_exposureMax, true));
            else
                SetGain(SliderScale.FromSlider(slider.Value, m_gainMin, m_gainMax, false));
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

        // ---- while visible: the preview and the values, every tick ----

        void UpdateClock()
        {
            bool run = Visible && Connected && !IsDisposed;
            if (m_clock.Enabled != run)
                m_clock.Enabled = run;
        }

        void OnTick()
        {
            if (!Connected || !Visible) {
                UpdateClock();
                return;
            }
            try {
                bool acquiring = m_camera.IsAcquiring;
                if (acquiring && !m_wasAcquiring)
                    m_preview.ForgetFormat();  // a new acquisition may have another format
                if (acquiring != m_wasAcquiring)
                    m_formatBox.Enabled = !acquiring;
                m_wasAcquiring = acquiring;
                if (acquiring) {
                    ulong frame = m_camera.FrameCount;
                    if (frame != m_renderedFrame) {
                        m_preview.Render(m_camera);
                        m_renderedFrame = frame;
                    }
                }
                if (m_statusClock.ElapsedMilliseconds >= StatusRefreshMs) {
                    m_statusClock.Restart();
                    ShowFrames();
                    ShowAcquisition();
                }
                if (m_valuesClock.ElapsedMilliseconds >= ValuesRefreshMs) {
                    m_valuesClock.Restart();
                    ShowValues();
                    ChooseTick(); // the camera's rate may have changed
                }
            } catch (Exception e) {
                // A failing camera library must not end the loop; say so and stop polling.
                m_clock.Enabled = false;
                m_problem = e.Message;
                m_status.Text = "Error: " + e.Message;
            }
        }
    }
}
