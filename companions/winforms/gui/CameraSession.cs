// The control dialog's side of its camera, on the dialog's camera thread (CameraWorker): opening
// (and retrying), noticing control loss and connecting again by itself, starting what was running
// again, reading the values the dialog shows, carrying out the user's edits, and grabbing the
// preview's frames. What it learns goes to the UI thread as copies (CameraSnapshot) through
// UiThread.Post; nothing here runs on the UI thread except the members marked so.
using System;
using System.Diagnostics;

namespace Corvane2Managed.Gui
{
    internal enum Connection
    {
        None,       // no camera
        Opening,    // Open is under way
        Open,
        InUse,      // Open answered Busy: another application controls the camera
        Failed,     // Open failed otherwise
        Lost,       // control was lost; connecting again by itself
    }

    /// <summary>What the dialog shows of its camera at one moment; a copy the UI thread owns.</summary>
    internal sealed class CameraSnapshot
    {
        internal Connection State;
        internal CameraStatus OpenStatus;
        internal bool Reconnecting;
        internal bool Acquiring;
        internal bool HasValues;
        // who the camera is (read at Open)
        internal string Kind = "", Protocol = "", Vendor = "", Model = "", Serial = "", Firmware = "",
                        UserName = "", Address = "", Identifier = "", GainUnit = "";
        // what it offers
        internal double ExposureMin, ExposureMax, GainMin, GainMax;
        internal bool HasAutoExposure, HasAutoGain, HasTrigger, HasTemperature, HasRegion;
        internal int LineCount, SensorWidth, SensorHeight;
        // its values
        internal double Exposure, Gain, FrameRate, Temperature;
        internal bool AutoExposure, AutoGain, TriggerMode;
        internal CameraTriggerSource TriggerSource;
        internal CameraPixelFormat PixelFormat;
        internal bool PixelFormatKnown;
        internal int Width, Height, OffsetX, OffsetY, PayloadSize;
        internal bool[] LineStates = new bool[0];
        // its frames: since Open, and over the last second or so
        internal ulong Completed, Incomplete, Lost;
        internal ulong RecentCompleted, RecentIncomplete, RecentLost;
        internal double MeasuredRate;
        internal bool PreviewUnsupported;

        internal CameraSnapshot Copy()
        {
            var copy = (CameraSnapshot)MemberwiseClone();
            copy.LineStates = (bool[])LineStates.Clone();
            return copy;
        }
    }

    /// <summary>The outcome of one edit, for the field it came from.</summary>
    internal sealed class EditResult
    {
        internal string Field;
        internal string What;       // "exposure time", for the messages
        internal CameraStatus Status;
    }

    /// <summary>Where and how the preview shows frames; written on the UI thread, read here.</summary>
    internal sealed class PreviewRequest
    {
        internal volatile int Width, Height, PanX, PanY;
        internal volatile PreviewMode Mode;
    }

    internal sealed class CameraSession
    {
        const int StatusRefreshMs = 100;    // counters and state ten times a second
        const int ValuesRefreshMs = 500;    // values twice a second
        const int ReconnectEveryMs = 2000;  // after control loss
        const int DefaultTickMs = 50;
        const int MinTickMs = 5;
        // A little shorter than the frame period, so that each frame is seen once.
        const double TickPerFrame = 0.9;

        readonly CameraWorker m_worker;
        readonly Action<CameraSnapshot> m_showState;        // UI thread
        readonly Action<EditResult> m_showResult;           // UI thread
        readonly Action m_frameReady;                       // UI thread
        internal readonly FrameExchange Frames = new FrameExchange();
        internal readonly PreviewRequest View = new PreviewRequest();

        // Camera thread only.
        ManagedCameraBase m_camera;
        bool m_openedHere, m_startedHere;
        bool m_resume;              // an acquisition ran when control was lost: start it again
        readonly CameraSnapshot m_state = new CameraSnapshot();
        readonly Stopwatch m_statusClock = Stopwatch.StartNew();
        readonly Stopwatch m_valuesClock = Stopwatch.StartNew();
        readonly Stopwatch m_rateClock = Stopwatch.StartNew();
        readonly Stopwatch m_reconnectClock = Stopwatch.StartNew();
        ulong m_rateCompleted, m_rateIncomplete, m_rateLost;
        ulong m_shownFrame = ulong.MaxValue;
        bool m_frameFormatKnown;
        int m_frameWidth, m_frameHeight;
        CameraPixelFormat m_frameFormat;
        bool m_wasAcquiring;

        internal CameraSession(Action<CameraSnapshot> showState, Action<EditResult> showResult, Action frameReady,
                               Action<Exception> failed)
        {
            m_showState = showState;
            m_showResult = showResult;
            m_frameReady = frameReady;
            m_worker = new CameraWorker(Poll, failed);
        }

        internal CameraWorker Worker { get { return m_worker; } }

        /// <summary>UI thread: polling runs while the dialog is shown with a camera.</summary>
        internal bool Polling { set { m_worker.Polling = value; } }

        // ---- requests (queued from the UI thread, carried out here) ----

        internal void Connect(ManagedCameraBase camera)
        {
            m_worker.Enqueue(() => {
                m_camera = camera;
                m_openedHere = m_startedHere = m_resume = false;
                ReadIdentity();
                TryOpen();
            });
        }

        /// <summary>Retry after Busy or a failed Open, or Reconnect after control loss.</summary>
        internal void Retry()
        {
            m_worker.Enqueue(() => {
                if (m_camera != null && m_state.State != Connection.Open)
                    TryOpen();
            });
        }

        /// <summary>Stops what the dialog started and closes what it opened; waits for it (the
        /// camera may go once Disconnect has returned), at most timeoutMs.</summary>
        internal void Disconnect(int timeoutMs)
        {
            m_worker.RunAndWait(() => {
                ManagedCameraBase camera = m_camera;
                m_camera = null;
                if (camera != null && camera.IsBound) {
                    if (m_startedHere && camera.IsAcquiring)
                        camera.StopAcquisition();
                    if (m_openedHere)
                        camera.Close();
                }
                m_openedHere = m_startedHere = m_resume = false;
                ResetState(Connection.None);
                Post();
            }, timeoutMs);
        }

        /// <summary>An edit: runs call on the camera, then reports its status for the field and
        /// reads the values again.</summary>
        internal void Edit(string field, string what, Func<ManagedCameraBase, CameraStatus> call)
        {
            m_worker.Enqueue(() => {
                if (m_camera == null || m_state.State != Connection.Open)
                    return;
                CameraStatus status = call(m_camera);
                if (field == "start" && status == CameraStatus.Ok)
                    m_startedHere = true;
                if (field == "pixelFormat" || field == "width" || field == "height" || field == "offsetX" || field == "offsetY")
                    m_frameFormatKnown = false;
                var result = new EditResult { Field = field, What = what, Status = status };
                UiThread.Post(() => m_showResult(result));
                CheckLoss();
                if (m_state.State == Connection.Open) {
                    ReadValues();
                    m_state.Acquiring = m_camera.IsAcquiring;
                }
                Post();
            });
        }

        /// <summary>The user-defined name is read again after it was set.</summary>
        internal void ReadName()
        {
            m_worker.Enqueue(() => {
                if (m_camera != null && m_state.State == Connection.Open) {
                    m_state.UserName = m_camera.UserDefinedName;
                    Post();
                }
            });
        }

        // ---- on the camera thread ----

        void ResetState(Connection state)
        {
            CameraSnapshot s = m_state;
            s.State = state;
            s.Reconnecting = false;
            s.Acquiring = false;
            s.HasValues = false;
            s.RecentCompleted = s.RecentIncomplete = s.RecentLost = 0;
            s.MeasuredRate = 0;
            if (state == Connection.None) {
                s.Kind = s.Protocol = s.Vendor = s.Model = s.Serial = s.Firmware = s.UserName = s.Address = s.Identifier = "";
                s.Completed = s.Incomplete = s.Lost = 0;
            }
        }

        void Post()
        {
            CameraSnapshot copy = m_state.Copy();
            UiThread.Post(() => m_showState(copy));
        }

        void ReadIdentity()
        {
            ManagedCameraBase c = m_camera;
            CameraSnapshot s = m_state;
            s.Kind = c.KindName;
            if (!c.IsBound) {
                s.Protocol = s.Vendor = s.Model = s.Serial = s.Address = s.Identifier = "";
                return;
            }
            s.Protocol = c.Protocol;
            s.Vendor = c.VendorName;
            s.Model = c.ModelName;
            s.Serial = c.SerialNumber;
            s.Address = c.Address;
            ManagedZVTGuid guid = c.Guid;
            s.Identifier = guid != null ? guid.Format() : "";
            m_worker.IntervalMs = DefaultTickMs;
        }

        void TryOpen()
        {
            ManagedCameraBase c = m_camera;
            if (c == null)
                return;
            if (!c.IsBound) {
                ResetState(Connection.Failed);
                m_state.OpenStatus = CameraStatus.NotSupported;
                Post();
                return;
            }
            bool reconnecting = m_state.State == Connection.Lost;
            if (!reconnecting)
                ResetState(Connection.Opening);
            m_state.Reconnecting = reconnecting;
            Post();
            CameraStatus status = CameraStatus.Ok;
            if (!c.IsOpen) {
                status = c.Open();
                // Opened again after control loss: still the dialog's to close if it was before.
                if (status == CameraStatus.Ok && !reconnecting)
                    m_openedHere = true;
            }
            m_reconnectClock.Restart();
            m_state.OpenStatus = status;
            if (status != CameraStatus.Ok) {
                m_state.Reconnecting = false;
                if (!reconnecting)
                    ResetState(status == CameraStatus.Busy ? Connection.InUse : Connection.Failed);
                Post();
                return;
            }
            ResetState(Connection.Open);
            m_frameFormatKnown = false;
            m_state.Firmware = c.FirmwareVersion;
            m_state.UserName = c.UserDefinedName;
            m_state.GainUnit = c.GainUnit;
            ReadRanges();
            ReadValues();
            if (m_resume) {
                m_resume = false;
                CameraStatus start = c.StartAcquisition();
                var result = new EditResult { Field = "start", What = "acquisition", Status = start };
                UiThread.Post(() => m_showResult(result));
            }
            m_state.Acquiring = c.IsAcquiring;
            m_wasAcquiring = m_state.Acquiring;
            m_rateClock.Restart();
            ulong[] counts = c.FrameStatistics;
            m_rateCompleted = counts[0];
            m_rateIncomplete = counts[1];
            m_rateLost = counts[2];
            ChooseTick();
            Post();
        }

        void ReadRanges()
        {
            ManagedCameraBase c = m_camera;
            CameraSnapshot s = m_state;
            c.GetExposureTimeMin(out s.ExposureMin);
            c.GetExposureTimeMax(out s.ExposureMax);
            c.GetGainMin(out s.GainMin);
            c.GetGainMax(out s.GainMax);
            bool on;
            s.HasAutoExposure = c.GetAutoExposure(out on) == CameraStatus.Ok;
            s.HasAutoGain = c.AutoGain.HasValue;
            s.HasTrigger = c.GetTriggerMode(out on) == CameraStatus.Ok;
            double t;
            s.HasTemperature = c.GetTemperature(out t) == CameraStatus.Ok;
            int n;
            s.LineCount = c.GetLineCount(out n) == CameraStatus.Ok ? Math.Max(0, Math.Min(n, 16)) : 0;
            if (s.LineStates.Length != s.LineCount)
                s.LineStates = new bool[s.LineCount];
            s.HasRegion = c.GetSensorWidth(out s.SensorWidth) == CameraStatus.Ok &
                          c.GetSensorHeight(out s.SensorHeight) == CameraStatus.Ok &
                          c.GetOffsetX(out n) == CameraStatus.Ok;
        }

        // The values pass takes a control round trip per value, each up to several milliseconds
        // on a busy link: a frame that came meanwhile is grabbed between them (GrabIfNew), so that
        // the pass does not make the preview skip frames.
        void ReadValues()
        {
            ManagedCameraBase c = m_camera;
            CameraSnapshot s = m_state;
            c.GetExposureTime(out s.Exposure);
            GrabIfNew();
            c.GetGain(out s.Gain);
            GrabIfNew();
            if (s.HasAutoExposure) {
                c.GetAutoExposure(out s.AutoExposure);
                GrabIfNew();
            }
            bool? autoGain = c.AutoGain;
            s.AutoGain = autoGain ?? false;
            GrabIfNew();
            c.GetFrameRate(out s.FrameRate);
            GrabIfNew();
            s.PixelFormatKnown = c.GetPixelFormat(out s.PixelFormat) == CameraStatus.Ok;
            GrabIfNew();
            c.GetWidth(out s.Width);
            GrabIfNew();
            c.GetHeight(out s.Height);
            GrabIfNew();
            if (s.HasRegion) {
                c.GetOffsetX(out s.OffsetX);
                GrabIfNew();
                c.GetOffsetY(out s.OffsetY);
                GrabIfNew();
            }
            s.PayloadSize = c.PayloadSize;
            GrabIfNew();
            if (s.HasTrigger) {
                c.GetTriggerMode(out s.TriggerMode);
                GrabIfNew();
                c.GetTriggerSource(out s.TriggerSource);
                GrabIfNew();
            }
            for (int i = 0; i < s.LineStates.Length; ++i) {
                c.GetLineState(i, out s.LineStates[i]);
                GrabIfNew();
            }
            if (s.HasTemperature)
                c.GetTemperature(out s.Temperature);
            s.HasValues = true;
        }

        void ChooseTick()
        {
            int tick = DefaultTickMs;
            if (m_state.Protocol != "Simulated" && m_state.FrameRate > 0)
                tick = (int)Math.Max(MinTickMs, Math.Min(DefaultTickMs, TickPerFrame * 1000.0 / m_state.FrameRate));
            m_worker.IntervalMs = tick;
        }

        // Control lost: the dialog shows it, and connects again by itself.
        bool CheckLoss()
        {
            if (m_camera == null || m_state.State != Connection.Open || !m_camera.ControlLost)
                return false;
            m_resume = m_wasAcquiring || m_state.Acquiring;
            ResetState(Connection.Lost);
            m_reconnectClock.Restart();
            Post();
            return true;
        }

        void Poll()
        {
            ManagedCameraBase c = m_camera;
            if (c == null)
                return;
            switch (m_state.State) {
            case Connection.Lost:
                if (m_reconnectClock.ElapsedMilliseconds >= ReconnectEveryMs)
                    TryOpen();
                return;
            case Connection.Open:
                break;
            default:
                return;
            }
            if (CheckLoss())
                return;
            bool acquiring = c.IsAcquiring;
            if (acquiring && !m_wasAcquiring)
                m_frameFormatKnown = false; // a new acquisition may have another format
            bool changed = acquiring != m_state.Acquiring;
            m_state.Acquiring = acquiring;
            m_wasAcquiring = acquiring;
            GrabIfNew();
            if (m_statusClock.ElapsedMilliseconds >= StatusRefreshMs || changed) {
                m_statusClock.Restart();
                ReadCounts(c);
                if (m_valuesClock.ElapsedMilliseconds >= ValuesRefreshMs || changed) {
                    m_valuesClock.Restart();
                    ReadValues();
                    ChooseTick();   // the camera's rate may have changed
                }
                Post();
            }
        }

        void ReadCounts(ManagedCameraBase c)
        {
            ulong[] counts = c.FrameStatistics;
            CameraSnapshot s = m_state;
            s.Completed = counts[0];
            s.Incomplete = counts[1];
            s.Lost = counts[2];
            double seconds = m_rateClock.Elapsed.TotalSeconds;
            bool restarted = counts[0] < m_rateCompleted || counts[1] < m_rateIncomplete || counts[2] < m_rateLost;
            if (seconds >= 1.0 || restarted) {
                s.RecentCompleted = restarted ? 0 : counts[0] - m_rateCompleted;
                s.RecentIncomplete = restarted ? 0 : counts[1] - m_rateIncomplete;
                s.RecentLost = restarted ? 0 : counts[2] - m_rateLost;
                s.MeasuredRate = seconds > 0 ? s.RecentCompleted / seconds : 0;
                m_rateCompleted = counts[0];
                m_rateIncomplete = counts[1];
                m_rateLost = counts[2];
                m_rateClock.Restart();
            }
        }

        // The preview's frame, when the camera has a new one and acquires (as last seen by Poll).
        void GrabIfNew()
        {
            ManagedCameraBase c = m_camera;
            if (c == null || !m_state.Acquiring || m_state.State != Connection.Open)
                return;
            ulong frame = c.FrameCount;
            if (frame != m_shownFrame && GrabPreview(c, frame))
                m_shownFrame = frame;
        }

        bool GrabPreview(ManagedCameraBase c, ulong frameNumber)
        {
            if (!m_frameFormatKnown) {
                // The format cannot change while the camera acquires: read once per acquisition.
                c.GetWidth(out m_frameWidth);
                c.GetHeight(out m_frameHeight);
                c.GetPixelFormat(out m_frameFormat);
                m_frameFormatKnown = true;
            }
            PreviewFrame frame = Frames.Take();
            CameraStatus status = frame.Grab(c, m_frameWidth, m_frameHeight, m_frameFormat);
            if (status == CameraStatus.BufferTooSmall)
                m_frameFormatKnown = false; // the format changed behind the dialog's back
            bool unsupported = status == CameraStatus.NotSupported;
            if (unsupported != m_state.PreviewUnsupported) {
                m_state.PreviewUnsupported = unsupported;
                Post();
            }
            if (status != CameraStatus.Ok) {
                Frames.Return(frame);
                return false;
            }
            CameraSnapshot s = m_state;
            frame.Number = frameNumber;
            frame.Sample(new System.Drawing.Size(View.Width, View.Height), View.Mode,
                         new System.Drawing.Point(View.PanX, View.PanY), s.SensorWidth, s.SensorHeight,
                         s.OffsetX, s.OffsetY);
            if (Frames.Offer(frame))
                UiThread.Post(m_frameReady);
            return true;
        }
    }
}
