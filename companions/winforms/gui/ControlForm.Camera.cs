// Driving the connected camera: what the dialog shows of it, what the user's edits and buttons do
// to it, and the tick that refreshes the preview and the values while the dialog is visible.
using System;
using System.Globalization;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal sealed partial class ControlForm
    {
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
                m_exposureBox.SetRange(m_exposureMin, m_exposureMax);
                m_gainBox.SetRange(m_gainMin, m_gainMax);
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
            string frames = string.Format(CultureInfo.InvariantCulture, "Frames: {0}", m_camera.FrameCount);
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
                if (m_camera.IsAcquiring)
                    m_preview.Render(m_camera);
                ShowFrames();
                if (++m_ticks % RefreshEveryTicks == 0)
                    ShowValues();
                ShowAcquisition();
            } catch (Exception e) {
                // A failing camera library must not end the loop; say so and stop polling.
                m_clock.Enabled = false;
                m_problem = e.Message;
                m_status.Text = "Error: " + e.Message;
            }
        }
    }
}
