// The control dialog's settings files, user sets and snapshots, on the Device page: Save
// settings… and Load settings… in the feature model's file format (docs/CAMERAS.md, "Settings
// files"; a load says which settings failed and why), the camera's user sets (load, save, default
// at power-up) where it has them, and Snapshot…: the newest frame as the camera sent it, as PNG
// (SnapshotPng). File dialogs run on the UI thread; everything that touches the camera or the
// file runs on the camera thread, and the outcome comes back to the message under the buttons.
using System;
using System.Drawing;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal sealed partial class ControlForm
    {
        Button m_saveSettings, m_loadSettings, m_snapshot, m_loadSet, m_saveSet, m_defaultSet;
        ComboBox m_userSet;
        Label m_filesMessage;
        PageRows m_deviceRows;
        bool m_userSetsAsked;       // the user sets were asked for since the camera opened
        bool m_hasUserSets;

        void BuildFilesRows(PageRows rows)
        {
            m_deviceRows = rows;
            m_saveSettings = NewButton("saveSettingsButton", "Sa&ve settings\u2026");
            m_loadSettings = NewButton("loadSettingsButton", "&Load settings\u2026");
            m_snapshot = NewButton("snapshotButton", "Snaps&hot\u2026");
            m_saveSettings.Click += (s, e) => SaveSettings();
            m_loadSettings.Click += (s, e) => LoadSettings();
            m_snapshot.Click += (s, e) => Snapshot();
            rows.AddButtons(m_saveSettings, m_loadSettings, m_snapshot);
            m_userSet = new ComboBox { Name = "userSet", AccessibleName = "User set", DropDownStyle = ComboBoxStyle.DropDownList };
            rows.AddField("userSetCaption", "User s&et", m_userSet, null);
            m_loadSet = NewButton("loadUserSetButton", "Load set");
            m_saveSet = NewButton("saveUserSetButton", "Save set");
            m_defaultSet = NewButton("defaultUserSetButton", "At power-up");
            m_loadSet.Click += (s, e) => UserSet("load");
            m_saveSet.Click += (s, e) => UserSet("save");
            m_defaultSet.Click += (s, e) => UserSet("default");
            rows.AddButtons(m_loadSet, m_saveSet, m_defaultSet);
            m_filesMessage = NewLabel("filesMessage", "");
            rows.AddNote(m_filesMessage);
        }

        /// <summary>From ShowSnapshot: what can be done now.</summary>
        void ShowFiles(CameraSnapshot s, bool open)
        {
            m_saveSettings.Enabled = m_loadSettings.Enabled = open;
            m_snapshot.Enabled = open && s.Acquiring;
            if (!open) {
                m_userSetsAsked = m_hasUserSets = false;
                m_userSet.Items.Clear();
            } else if (!m_userSetsAsked) {
                m_userSetsAsked = true;
                ReadUserSets();
            }
            m_userSet.Enabled = m_loadSet.Enabled = m_saveSet.Enabled = m_defaultSet.Enabled = open && m_hasUserSets;
        }

        void SayFiles(string text)
        {
            m_filesMessage.Text = text;
            m_tips.SetToolTip(m_filesMessage, text);
            m_deviceRows.Page.PerformLayout();
        }

        void ReadUserSets()
        {
            ManagedCameraBase camera = m_camera;
            m_session.Worker.Enqueue(() => {
                ManagedFeatures features = camera.Features;
                string[] sets;
                string current;
                bool has = features.GetUserSets(out sets) == CameraStatus.Ok && sets.Length > 0;
                if (!has || features.GetDefaultUserSet(out current) != CameraStatus.Ok)
                    current = "";
                UiThread.Post(() => {
                    if (camera != m_camera || !Open)
                        return;
                    m_hasUserSets = has;
                    object selected = m_userSet.SelectedItem;
                    m_userSet.Items.Clear();
                    if (has)
                        m_userSet.Items.AddRange(sets);
                    if (selected != null && m_userSet.Items.Contains(selected))
                        m_userSet.SelectedItem = selected;
                    else if (m_userSet.Items.Count > 0)
                        m_userSet.SelectedIndex = 0;
                    m_tips.SetToolTip(m_defaultSet, current.Length > 0 ? "Loaded at power-up now: " + current : "Makes the chosen set the one loaded at power-up");
                    ShowFiles(m_state, Open);
                });
            });
        }

        void UserSet(string action)
        {
            string set = m_userSet.SelectedItem as string;
            if (set == null || m_camera == null)
                return;
            ManagedCameraBase camera = m_camera;
            m_session.Worker.Enqueue(() => {
                ManagedFeatures features = camera.Features;
                CameraStatus status = action == "load" ? features.LoadUserSet(set)
                                    : action == "save" ? features.SaveUserSet(set) : features.SetDefaultUserSet(set);
                string done = action == "load" ? "User set " + set + " loaded."
                            : action == "save" ? "Settings saved to user set " + set + "."
                            : "User set " + set + " is loaded at power-up.";
                string failed = action == "load" ? "Cannot load user set " + set
                              : action == "save" ? "Cannot save user set " + set : "Cannot make " + set + " the set loaded at power-up";
                UiThread.Post(() => {
                    SayFiles(status == CameraStatus.Ok ? done : failed + ": " + Explain(status) + ".");
                    ReadUserSets();
                });
            });
        }

        static string Failures(FeatureFailure[] failures)
        {
            var text = new StringBuilder();
            foreach (FeatureFailure f in failures) {
                if (text.Length > 0)
                    text.Append("; ");
                text.Append(f.Feature).Append(": ").Append(f.Reason.Length > 0 ? f.Reason : f.Status.ToString())
                    .Append(" (").Append(f.Status).Append(')');
            }
            return text.ToString();
        }

        const string SettingsFilter = "Camera settings (*.txt)|*.txt|All files (*.*)|*.*";

        void SaveSettings()
        {
            if (m_camera == null || !Open)
                return;
            string path;
            using (var dialog = new SaveFileDialog { Title = "Save camera settings", Filter = SettingsFilter, FileName = "camera-settings.txt" }) {
                if (dialog.ShowDialog(this) != DialogResult.OK)
                    return;
                path = dialog.FileName;
            }
            ManagedCameraBase camera = m_camera;
            SayFiles("Saving the settings to " + path + "\u2026");
            m_session.Worker.Enqueue(() => {
                FeatureFailure[] failures;
                CameraStatus status = camera.Features.SaveSettings(path, out failures);
                string text = status == CameraStatus.Ok
                    ? "Settings saved to " + path + "."
                    : "Cannot save the settings to " + path + " (" + status + ")" +
                      (failures.Length > 0 ? ": " + Failures(failures) : "") + ".";
                UiThread.Post(() => SayFiles(text));
            });
        }

        void LoadSettings()
        {
            if (m_camera == null || !Open)
                return;
            string path;
            using (var dialog = new OpenFileDialog { Title = "Load camera settings", Filter = SettingsFilter }) {
                if (dialog.ShowDialog(this) != DialogResult.OK)
                    return;
                path = dialog.FileName;
            }
            ManagedCameraBase camera = m_camera;
            SayFiles("Loading the settings from " + path + "\u2026");
            m_session.Worker.Enqueue(() => {
                FeatureFailure[] failures;
                CameraStatus status = camera.Features.LoadSettings(path, out failures);
                string text = status == CameraStatus.Ok && failures.Length == 0
                    ? "Settings loaded from " + path + "."
                    : failures.Length > 0
                        ? "Settings loaded from " + path + " except " + failures.Length + ": " + Failures(failures) + "."
                        : "Cannot load the settings from " + path + " (" + status + ").";
                UiThread.Post(() => SayFiles(text));
            });
            m_session.ReadName();
        }

        // The newest frame is taken when Snapshot… is pressed, and written once a file is chosen.
        void Snapshot()
        {
            if (m_camera == null || !Open)
                return;
            ManagedCameraBase camera = m_camera;
            var taken = new SnapshotFrame();
            m_session.Worker.Enqueue(() => taken.Take(camera));
            string path;
            using (var dialog = new SaveFileDialog { Title = "Save snapshot", Filter = "PNG image (*.png)|*.png", FileName = "snapshot.png" }) {
                if (dialog.ShowDialog(this) != DialogResult.OK)
                    return;
                path = dialog.FileName;
            }
            SayFiles("Saving the snapshot to " + path + "\u2026");
            m_session.Worker.Enqueue(() => {
                string text;
                if (taken.Status != CameraStatus.Ok) {
                    text = "No snapshot: no frame came from the camera (" + taken.Status + ").";
                } else {
                    try {
                        SnapshotPng.Write(path, taken.Raw, taken.Width, taken.Height, taken.Format);
                        text = string.Format("Snapshot saved to {0} ({1} \u00d7 {2} {3}).", path, taken.Width, taken.Height, taken.Format);
                    } catch (Exception e) when (e is IOException || e is UnauthorizedAccessException || e is ArgumentException ||
                                                e is NotSupportedException) {
                        text = "Cannot save the snapshot to " + path + ": " + e.Message;
                    }
                }
                UiThread.Post(() => SayFiles(text));
            });
        }

        /// <summary>One frame as the camera sent it; filled on the camera thread.</summary>
        sealed class SnapshotFrame
        {
            internal CameraStatus Status = CameraStatus.Timeout;
            internal byte[] Raw;
            internal int Width, Height;
            internal CameraPixelFormat Format;

            internal void Take(ManagedCameraBase camera)
            {
                int width, height;
                CameraPixelFormat format;
                camera.GetWidth(out width);
                camera.GetHeight(out height);
                if (camera.GetPixelFormat(out format) != CameraStatus.Ok) {
                    Status = CameraStatus.NotSupported;
                    return;
                }
                int bytes = PreviewFrame.BytesPerPixel(format);
                long size = (long)width * height * bytes;
                if (width <= 0 || height <= 0 || bytes == 0 || size > int.MaxValue) {
                    Status = CameraStatus.NotSupported;
                    return;
                }
                var raw = new byte[size];
                GCHandle pin = GCHandle.Alloc(raw, GCHandleType.Pinned);
                try {
                    Status = camera.GrabRawFrame(pin.AddrOfPinnedObject(), raw.Length, 2000);
                } finally {
                    pin.Free();
                }
                Raw = raw;
                Width = width;
                Height = height;
                Format = format;
            }
        }
    }
}
