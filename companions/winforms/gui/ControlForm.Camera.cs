// What the control dialog shows of its camera and what the user's edits ask of it, on the UI
// thread. The camera itself is driven by the dialog's camera thread (CameraSession): edits are
// queued there, and the camera's state comes back as snapshots, edit results and frames. While the
// camera is not open no control that acts on it is enabled and no range is shown; features the
// camera lacks are not offered; a value the camera refuses is explained at its field.
using System;
using System.Drawing;
using System.Globalization;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal sealed partial class ControlForm
    {
        internal const string LostText =
            "Control of the camera lost: it stopped answering or another application took it. " +
            "The dialog connects again by itself when the camera answers; or press Reconnect.";
        internal const string InUseText =
            "The camera is in use by another application (Busy): close that application, then press Retry.";

        bool Open { get { return m_state.State == Connection.Open; } }

        readonly System.Diagnostics.Stopwatch m_fieldsClock = System.Diagnostics.Stopwatch.StartNew();

        void UpdatePolling()
        {
            m_session.Polling = Visible && !IsDisposed && m_camera != null;
            PublishView();
        }

        void ReportFailure(Exception e)
        {
            // On the camera thread: a failing camera library must not end the dialog; say so.
            string message = e.Message;
            UiThread.Post(() => {
                m_problem = message;
                ShowStatus();
            });
        }

        void Edit(string field, string what, Func<ManagedCameraBase, CameraStatus> call)
        {
            if (m_camera == null || !Open)
                return;
            m_session.Edit(field, what, call);
        }

        void SetExposure(double microseconds)
        {
            Edit("exposure", "exposure time", c => c.SetExposureTime(microseconds));
        }

        void SetGain(double gain)
        {
            Edit("gain", "gain", c => c.SetGain(gain));
        }

        void ApplyUserName()
        {
            string name = m_userName.Text;
            Edit("userName", "user-defined name", c => c.SetUserDefinedName(name));
            m_session.ReadName();
        }

        // ---- the preview ----

        void OnPreviewMode()
        {
            m_preview.Mode = m_pages.SelectedTab != null && m_pages.SelectedTab.Name == "formatPage" && m_state.HasRegion
                ? PreviewMode.Sensor
                : m_actual.Checked ? PreviewMode.Actual : PreviewMode.Fit;
            PublishView();
        }

        void OnPageChanged()
        {
            OnPreviewMode();
            m_featureFields.Refresh(m_pages.SelectedTab);
        }

        /// <summary>A feature field was written: the values the pages show are read again (a
        /// binning changes the image size, a lock the trigger).</summary>
        internal void FeatureWritten()
        {
            Edit("features", "feature", c => CameraStatus.Ok);
        }

        void PublishView()
        {
            if (m_preview == null)
                return;
            PreviewRequest view = m_session.View;
            view.Width = m_preview.ClientSize.Width;
            view.Height = m_preview.ClientSize.Height;
            view.PanX = m_preview.Pan.X;
            view.PanY = m_preview.Pan.Y;
            view.Mode = m_preview.Mode;
        }

        void ShowNewFrame()
        {
            PreviewFrame frame = m_session.Frames.Collect();
            if (frame == null)
                return;
            if (m_camera == null) {
                m_session.Frames.Return(frame);
                return;
            }
            m_session.Frames.Return(m_preview.Show(frame));
        }

        void OnRegionDragged(Rectangle region)
        {
            // Offsets first when the region moves left or up, sizes first otherwise, so that each
            // step stays inside the sensor.
            CameraSnapshot s = m_state;
            bool shrinkFirst = region.Width < s.Width || region.Height < s.Height;
            if (shrinkFirst) {
                RegionEdit("width", m_widthBox, region.Width, (c, v) => c.SetWidth(v));
                RegionEdit("height", m_heightBox, region.Height, (c, v) => c.SetHeight(v));
            }
            RegionEdit("offsetX", m_offsetXBox, region.X, (c, v) => c.SetOffsetX(v));
            RegionEdit("offsetY", m_offsetYBox, region.Y, (c, v) => c.SetOffsetY(v));
            if (!shrinkFirst) {
                RegionEdit("width", m_widthBox, region.Width, (c, v) => c.SetWidth(v));
                RegionEdit("height", m_heightBox, region.Height, (c, v) => c.SetHeight(v));
            }
        }

        void RegionEdit(string field, ValueBox box, int value, Func<ManagedCameraBase, int, CameraStatus> set)
        {
            box.Show(value, true);
            string what = box.AccessibleName.ToLowerInvariant();
            Edit(field, what, c => set(c, value));
        }

        // ---- edits' outcomes ----

        static string Explain(CameraStatus status)
        {
            switch (status) {
            case CameraStatus.OutOfRange: return "outside the camera's range or not on its increment (OutOfRange)";
            case CameraStatus.Busy: return "not writable now (Busy)";
            case CameraStatus.NotSupported: return "not offered by this camera (NotSupported)";
            case CameraStatus.NotOpen: return "the camera is not open (NotOpen)";
            case CameraStatus.ControlLost: return "control of the camera was lost (ControlLost)";
            case CameraStatus.Timeout: return "the camera did not answer in time (Timeout)";
            default: return status.ToString();
            }
        }

        void ShowEditResult(EditResult result)
        {
            ValueBox box = BoxOf(result.Field);
            if (result.Status == CameraStatus.Ok) {
                if (box != null)
                    box.Explain(box.NotWritable);
                if (result.Field == "userName")
                    m_userNameMessage.Text = "";
                if (m_problem != null && m_problem.StartsWith(ProblemPrefix(result), StringComparison.Ordinal))
                    m_problem = null;
                ShowStatus();
                return;
            }
            string why = "the camera refused the " + result.What + ": " + Explain(result.Status);
            if (box != null) {
                box.Explain(why);
            } else if (result.Field == "userName") {
                m_userNameMessage.Text = why;
                m_userNameMessage.Parent.PerformLayout();
            } else {
                m_problem = ProblemPrefix(result) + " (" + result.Status + ")";
            }
            ShowStatus();
        }

        static string ProblemPrefix(EditResult result)
        {
            switch (result.Field) {
            case "start": return "cannot start acquisition";
            case "stop": return "cannot stop acquisition";
            default: return result.What + " not set";
            }
        }

        ValueBox BoxOf(string field)
        {
            switch (field) {
            case "exposure": return m_exposureBox;
            case "gain": return m_gainBox;
            case "frameRate": return m_frameRateBox;
            case "width": return m_widthBox;
            case "height": return m_heightBox;
            case "offsetX": return m_offsetXBox;
            case "offsetY": return m_offsetYBox;
            default: return null;
            }
        }

        // ---- the camera's state ----

        void ShowSnapshot(CameraSnapshot s)
        {
            bool formatChanged = s.PixelFormat != m_state.PixelFormat || s.Width != m_state.Width || s.Height != m_state.Height;
            m_state = s;
            bool open = Open && m_camera != null;
            if (m_camera == null)
                s.State = Connection.None;
            m_updating = true;
            try {
                ShowDevice(s);
                ShowSettings(s, open);
            } finally {
                m_updating = false;
            }
            if (!open || (formatChanged && !s.Acquiring))
                m_session.Frames.Return(m_preview.Clear());
            ShowCounters(s, open);
            m_featurePage.ShowCamera(open ? m_camera : null);
            m_featureFields.ShowCamera(open ? m_camera : null);
            // The fields of the page in view are read again once a second, as the snapshot's values.
            if (open && m_fieldsClock.ElapsedMilliseconds >= 1000) {
                m_fieldsClock.Restart();
                m_featureFields.Refresh(m_pages.SelectedTab);
            }
            ShowFiles(s, open);
            ShowStatus();
            OnPreviewMode();
        }

        static string Or(string text) { return string.IsNullOrEmpty(text) ? "-" : text; }

        void ShowDevice(CameraSnapshot s)
        {
            bool known = m_camera != null;
            m_kind.Text = known ? Or(s.Kind + (s.Protocol.Length > 0 ? ", " + s.Protocol : "")) : "-";
            m_vendor.Text = known ? Or(s.Vendor) : "-";
            m_model.Text = known ? Or(s.Model) : "-";
            m_serial.Text = known ? Or(s.Serial) : "-";
            m_identifier.Text = known ? Or(s.Identifier) : "-";
            m_address.Text = known ? Or(s.Address) : "-";
            bool open = s.State == Connection.Open;
            m_firmware.Text = open ? Or(s.Firmware) : "-";
            m_temperature.Text = open && s.HasTemperature
                ? s.Temperature.ToString("F1", CultureInfo.InvariantCulture) + " \u00b0C"
                : open ? "not offered by this camera" : "-";
            if (!m_userName.Focused || !open)
                m_userName.Text = open ? s.UserName : "";
            m_userName.Enabled = m_applyName.Enabled = open;
        }

        void ShowSettings(CameraSnapshot s, bool open)
        {
            m_start.Enabled = open && !s.Acquiring;
            m_stop.Enabled = open && s.Acquiring;
            m_reconnect.Visible = m_camera != null &&
                (s.State == Connection.Lost || s.State == Connection.InUse || s.State == Connection.Failed);
            m_reconnect.Text = s.State == Connection.Lost ? "&Reconnect" : "&Retry";
            m_reconnect.Enabled = !s.Reconnecting;

            // Acquisition
            m_frameRateBox.Enabled = open;
            if (open && s.FrameRate > 0)
                m_frameRateBox.Show(s.FrameRate, false);
            else if (!open)
                m_frameRateBox.ShowNothing();
            bool trigger = open && s.HasTrigger;
            m_triggerMode.Enabled = trigger;
            m_triggerMode.Checked = trigger && s.TriggerMode;
            m_triggerSource.Enabled = trigger && !s.Acquiring;
            m_triggerSource.SelectedIndex = trigger ? (int)s.TriggerSource : -1;
            m_softwareTrigger.Enabled = trigger && s.TriggerMode && s.TriggerSource == CameraTriggerSource.Software && s.Acquiring;
            m_acquisitionNote.Text = open && !s.HasTrigger ? "This camera offers no trigger." :
                                     trigger && !s.TriggerMode ? "Free running: the camera sends frames at its frame rate." :
                                     trigger && s.TriggerSource == CameraTriggerSource.Software && !s.Acquiring
                                         ? "Start acquisition, then send a frame with Software trigger." : "";

            // Exposure and gain
            m_autoExposure.Enabled = open && s.HasAutoExposure;
            m_autoExposure.Checked = open && s.HasAutoExposure && s.AutoExposure;
            m_autoGain.Enabled = open && s.HasAutoGain;
            m_autoGain.Checked = open && s.HasAutoGain && s.AutoGain;
            m_gainCaption.Text = s.GainUnit == "raw" ? "&Gain (raw units)" : "&Gain";
            m_gainBox.Unit = s.GainUnit == "raw" ? "" : "dB";
            if (open) {
                m_exposureBox.SetRange(s.ExposureMin, s.ExposureMax, 0);
                m_gainBox.SetRange(s.GainMin, s.GainMax, 0);
                m_exposureBox.NotWritable = s.AutoExposure && s.HasAutoExposure ? "set by auto exposure" : null;
                m_gainBox.NotWritable = s.AutoGain && s.HasAutoGain ? "set by auto gain" : null;
                m_exposureBox.Show(s.Exposure, false);
                m_gainBox.Show(s.Gain, false);
                m_exposureRange.Text = m_exposureBox.RangeText;
                m_gainRange.Text = m_gainBox.RangeText;
                m_exposureSlider.Value = SliderScale.ToSlider(s.Exposure, s.ExposureMin, s.ExposureMax, true);
                m_gainSlider.Value = SliderScale.ToSlider(s.Gain, s.GainMin, s.GainMax, false);
            } else {
                m_exposureBox.NotWritable = null;
                m_gainBox.NotWritable = null;
                m_exposureBox.ShowNothing();
                m_gainBox.ShowNothing();
                m_exposureRange.Text = "";
                m_gainRange.Text = "";
                m_exposureSlider.Value = 0;
                m_gainSlider.Value = 0;
            }
            m_exposureBox.Enabled = m_exposureSlider.Enabled = open && !(s.HasAutoExposure && s.AutoExposure);
            m_gainBox.Enabled = m_gainSlider.Enabled = open && !(s.HasAutoGain && s.AutoGain);

            // Image format: changed only while the camera is not acquiring.
            bool formatWritable = open && !s.Acquiring;
            m_formatBox.Enabled = formatWritable;
            int format = open && s.PixelFormatKnown ? Array.IndexOf(s_formats, s.PixelFormat) : -1;
            if (m_formatBox.SelectedIndex != format)
                m_formatBox.SelectedIndex = format;
            foreach (ValueBox box in new[] { m_widthBox, m_heightBox, m_offsetXBox, m_offsetYBox }) {
                bool offered = open && (s.HasRegion || box == m_widthBox || box == m_heightBox);
                box.Enabled = offered && formatWritable;
                if (!offered)
                    box.ShowNothing();
            }
            if (open) {
                int sw = s.SensorWidth > 0 ? s.SensorWidth : int.MaxValue;
                int sh = s.SensorHeight > 0 ? s.SensorHeight : int.MaxValue;
                m_widthBox.SetRange(1, sw == int.MaxValue ? double.NaN : sw - s.OffsetX, 1);
                m_heightBox.SetRange(1, sh == int.MaxValue ? double.NaN : sh - s.OffsetY, 1);
                m_widthBox.Show(s.Width, false);
                m_heightBox.Show(s.Height, false);
                if (s.HasRegion) {
                    m_offsetXBox.SetRange(0, sw - s.Width, 1);
                    m_offsetYBox.SetRange(0, sh - s.Height, 1);
                    m_offsetXBox.Show(s.OffsetX, false);
                    m_offsetYBox.Show(s.OffsetY, false);
                }
            }
            m_formatNote.Text = open && s.Acquiring
                ? "The image format changes only while the camera is not acquiring: stop acquisition first."
                : open && s.HasRegion ? "The region of interest is drawn on the preview: drag it to move it, drag its corner to resize it." : "";
            m_preview.SetRegion(new Size(s.SensorWidth, s.SensorHeight), new Rectangle(s.OffsetX, s.OffsetY, s.Width, s.Height),
                                formatWritable);

            // I/O
            ShowLines(open ? s.LineCount : 0);
            for (int i = 0; i < s.LineStates.Length && i < m_lineStates.Count; ++i) {
                m_lineStates[i].Text = s.LineStates[i] ? "high" : "low";
                m_outputs[i].Enabled = open;
            }
            string noLines = !m_noLinesShown ? "" : open ? "The camera has no I/O lines." : "Not connected.";
            if (m_noLines.Text != noLines) {
                m_noLines.Text = noLines;
                m_ioRows.Page.PerformLayout();
            }
        }

        void ShowCounters(CameraSnapshot s, bool open)
        {
            if (!open) {
                m_frames.Text = "";
                m_imageInfo.Text = "";
            } else {
                string frames = string.Format(CultureInfo.InvariantCulture,
                                              "Frames: {0}  {1:0.0} fps  lost {2}, incomplete {3}",
                                              s.Completed, s.MeasuredRate, s.Lost, s.Incomplete);
                string why = FramesProblem(s);
                if (why.Length > 0)
                    frames += " \u2014 " + why;
                if (m_frames.Text != frames)
                    m_frames.Text = frames;
                double megabytes = s.PayloadSize / 1e6;
                string info = string.Format(CultureInfo.InvariantCulture, "Image: {0} \u00d7 {1} {2}, {3:0.00} MB a frame, {4:0.0} MB/s",
                                            s.Width, s.Height, s.PixelFormatKnown ? s.PixelFormat.ToString() : "?",
                                            megabytes, megabytes * s.MeasuredRate);
                if (m_imageInfo.Text != info)
                    m_imageInfo.Text = info;
            }
            m_preview.Caption = PreviewCaption(s);
            m_tips.SetToolTip(m_frames, m_frames.Text);
        }

        // Why no new frame comes, or "".
        static string FramesProblem(CameraSnapshot s)
        {
            if (!s.Acquiring)
                return "";
            if (s.RecentIncomplete > 0 && s.RecentCompleted == 0)
                return "all frames incomplete: packets are being lost";
            if (s.RecentIncomplete > 0)
                return string.Format(CultureInfo.InvariantCulture, "{0} of {1} frames incomplete: packets are being lost",
                                     s.RecentIncomplete, s.RecentIncomplete + s.RecentCompleted);
            if (s.RecentLost > 0)
                return "frames dropped: no free buffer";
            if (s.RecentCompleted == 0 && s.HasTrigger && s.TriggerMode && s.MeasuredRate == 0 && s.Completed + s.Incomplete > 0)
                return "waiting for a trigger";
            return "";
        }

        string PreviewCaption(CameraSnapshot s)
        {
            switch (m_camera == null ? Connection.None : s.State) {
            case Connection.None: return "Not connected";
            case Connection.Opening: return "Opening the camera\u2026";
            case Connection.InUse: return "The camera is in use by another application";
            case Connection.Failed: return "The camera could not be opened";
            case Connection.Lost: return "Control of the camera lost";
            }
            if (s.PreviewUnsupported)
                return "No preview: the camera's pixel format cannot be shown";
            if (!s.Acquiring)
                return "Start acquisition to see frames";
            string why = FramesProblem(s);
            if (why.Length == 0 && s.HasTrigger && s.TriggerMode)
                why = "waiting for a trigger";
            return "Waiting for a complete frame" + (why.Length > 0 ? ": " + why : "");
        }

        void ShowStatus()
        {
            CameraSnapshot s = m_state;
            string status;
            switch (m_camera == null ? Connection.None : s.State) {
            case Connection.None:
                status = "Not connected";
                break;
            case Connection.Opening:
                status = "Opening the camera\u2026";
                break;
            case Connection.InUse:
                status = InUseText;
                break;
            case Connection.Failed:
                status = m_camera != null && !m_camera.IsBound ? "Not connected (no camera)"
                       : "Cannot open the camera (" + s.OpenStatus + "): press Retry to try again.";
                break;
            case Connection.Lost:
                status = LostText + (s.Reconnecting ? " Reconnecting\u2026" : "");
                break;
            default:
                status = s.Acquiring ? "Acquiring" : "Connected";
                break;
            }
            if (m_problem != null)
                status += ": " + m_problem;
            if (m_status.Text != status) {
                m_status.Text = status;
                m_tips.SetToolTip(m_status, status);
            }
        }
    }
}
