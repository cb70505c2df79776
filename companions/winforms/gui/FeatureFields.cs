// Fields of the control dialog's pages that edit one feature of the camera's feature model each
// (black level, white balance, binning, decimation, reverse X/Y, trigger activation, line mode and
// source): a number box, a list of the entries available now, or a check box. A field is shown only
// where the camera has its feature. Every read and write runs on the dialog's camera thread; the
// UI thread shows what came back. A value the model refuses is explained at the field with the
// model's reason and never changed into another; a feature that is not writable now is shown
// read-only with why. After a write, every field of the set is read again (a selector changes
// what its selected fields show; a write can lock or change another).
using System;
using System.Collections.Generic;
using System.Drawing;
using System.Globalization;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal enum FieldKind { Number, Choice, Flag }

    /// <summary>One feature's field: its editor and the line that explains a refusal.</summary>
    internal sealed class FeatureField
    {
        internal string Feature;
        internal string What;           // "black level", for the messages
        internal FieldKind Kind;
        internal ValueBox Box;          // Number
        internal ComboBox Entries;      // Choice
        internal CheckBox Check;        // Flag
        internal Label Message;         // Choice and Flag (a box has its own)
        internal Label Caption;         // Number and Choice
        internal PageRows Rows;
        internal string Shown = "";     // the value last shown from the camera
        internal bool Present;          // the camera has the feature

        internal Control Editor { get { return Box ?? (Control)Entries ?? Check; } }

        internal void Explain(string text)
        {
            text = text ?? "";
            if (Box != null) {
                Box.Explain(text);
                return;
            }
            if (Message.Text != text) {
                Message.Text = text;
                if (Message.Parent != null)
                    Message.Parent.PerformLayout();
            }
        }
    }

    /// <summary>What the camera thread read of one field's feature.</summary>
    internal sealed class FieldReading
    {
        internal bool Present;          // implemented by this camera
        internal FeatureType Type;
        internal string Value = "";
        internal string NotWritable;    // why it cannot be written now, or null
        internal double Min = double.NaN, Max = double.NaN, Increment;
        internal string[] Entries = new string[0];
        internal string Unit = "";
    }

    internal sealed class FeatureFields
    {
        readonly ControlForm m_form;
        readonly CameraWorker m_worker;
        readonly List<FeatureField> m_fields = new List<FeatureField>();
        ManagedCameraBase m_camera;
        int m_generation;
        bool m_updating;

        internal FeatureFields(ControlForm form, CameraWorker worker)
        {
            m_form = form;
            m_worker = worker;
        }

        internal IEnumerable<FeatureField> Fields { get { return m_fields; } }

        Label NewMessage(string name)
        {
            return new Label { Name = name, AccessibleName = name, Text = "", AutoSize = false,
                               ForeColor = Color.DarkRed, TextAlign = ContentAlignment.TopLeft };
        }

        /// <summary>A number field: box, range beside it, message under it.</summary>
        internal FeatureField AddNumber(PageRows rows, string name, string caption, string feature, int decimals)
        {
            var box = new ValueBox { Name = name + "Box", AccessibleName = caption.Replace("&", ""), DecimalPlaces = decimals };
            box.Message = NewMessage(name + "Message");
            var range = new Label { Name = name + "Range", AccessibleName = name + "Range", Text = "", AutoSize = false,
                                    TextAlign = ContentAlignment.MiddleLeft };
            var field = new FeatureField { Feature = feature, What = caption.Replace("&", "").ToLowerInvariant(),
                                           Kind = FieldKind.Number, Box = box, Rows = rows };
            field.Caption = rows.AddField(name + "Caption", caption, box, range);
            box.Tag = range;
            box.Committed += v => Write(field, v.ToString("R", CultureInfo.InvariantCulture));
            m_fields.Add(field);
            return field;
        }

        /// <summary>A field of the entries available now.</summary>
        internal FeatureField AddChoice(PageRows rows, string name, string caption, string feature)
        {
            var list = new ComboBox { Name = name, AccessibleName = caption.Replace("&", ""), DropDownStyle = ComboBoxStyle.DropDownList };
            var field = new FeatureField { Feature = feature, What = caption.Replace("&", "").ToLowerInvariant(),
                                           Kind = FieldKind.Choice, Entries = list, Rows = rows,
                                           Message = NewMessage(name + "Message") };
            field.Caption = rows.AddField(name + "Caption", caption, list, null, field.Message);
            list.SelectedIndexChanged += (s, e) => {
                if (!m_updating && list.SelectedIndex >= 0 && (string)list.SelectedItem != field.Shown)
                    Write(field, (string)list.SelectedItem);
            };
            m_fields.Add(field);
            return field;
        }

        /// <summary>A check box field, with its message under it.</summary>
        internal FeatureField AddFlag(PageRows rows, string name, string text, string feature)
        {
            var check = new CheckBox { Name = name, Text = text, AutoSize = false };
            var field = new FeatureField { Feature = feature, What = text.Replace("&", "").ToLowerInvariant(),
                                           Kind = FieldKind.Flag, Check = check, Rows = rows,
                                           Message = NewMessage(name + "Message") };
            rows.AddFull(check);
            rows.AddNote(field.Message);
            check.CheckedChanged += (s, e) => {
                if (!m_updating)
                    Write(field, check.Checked ? "true" : "false");
            };
            m_fields.Add(field);
            return field;
        }

        void SetShown(FeatureField field, bool shown)
        {
            field.Rows.SetVisible(field.Editor, shown);
            if (field.Kind == FieldKind.Flag)
                field.Rows.SetVisible(field.Message, shown);
        }

        /// <summary>UI thread: the camera the fields show (null while it is not open).</summary>
        internal void ShowCamera(ManagedCameraBase camera)
        {
            if (camera == m_camera)
                return;
            m_camera = camera;
            ++m_generation;
            m_reading = false;
            foreach (FeatureField field in m_fields) {
                field.Explain(null);
                field.Present = false;
                SetShown(field, false);
            }
            if (camera != null)
                ReadAll(null);
        }

        /// <summary>UI thread: nothing shown until a camera is (the fields start hidden).</summary>
        internal void HideAll()
        {
            foreach (FeatureField field in m_fields)
                SetShown(field, false);
        }

        /// <summary>UI thread: reads again the fields of `page` (all when null) that the camera
        /// has, or all of them on a camera just shown. At most one read is queued at a time.</summary>
        internal void Refresh(TabPage page)
        {
            if (m_camera == null || m_reading)
                return;
            var which = new List<FeatureField>();
            foreach (FeatureField field in m_fields)
                if ((page == null || field.Rows.Page == page) && field.Present)
                    which.Add(field);
            if (which.Count > 0)
                Read(which, null);
        }

        bool m_reading;

        void ReadAll(Action after)
        {
            Read(new List<FeatureField>(m_fields), after);
        }

        // Queues a read of the fields; `after` (a write's outcome) is shown with the readings.
        void Read(List<FeatureField> which, Action after)
        {
            ManagedCameraBase camera = m_camera;
            int generation = m_generation;
            var names = new List<string>();
            foreach (FeatureField field in which)
                names.Add(field.Feature);
            m_reading = true;
            m_worker.Enqueue(() => {
                ManagedFeatures features = camera.Features;
                var readings = new List<FieldReading>();
                foreach (string name in names)
                    readings.Add(Read(features, name));
                UiThread.Post(() => {
                    m_reading = false;
                    if (generation != m_generation)
                        return;
                    for (int i = 0; i < readings.Count; ++i)
                        Show(which[i], readings[i]);
                    if (after != null)
                        after();
                });
            });
        }

        // Camera thread: what the model says of one feature now.
        static FieldReading Read(ManagedFeatures features, string name)
        {
            var reading = new FieldReading();
            FeatureInfo info;
            if (features.GetInfo(name, out info) != CameraStatus.Ok)
                return reading;
            FeatureState state;
            string reason;
            if (features.GetState(name, out state, out reason) != CameraStatus.Ok || !state.Implemented)
                return reading;
            reading.Present = true;
            reading.Type = info.Type;
            reading.Unit = info.Unit ?? "";
            reading.Min = state.Min;
            reading.Max = state.Max;
            reading.Increment = info.Type == FeatureType.Integer ? Math.Max(1, state.Increment) : state.Increment;
            reading.Entries = state.AvailableEntries;
            if (!state.Available)
                reading.NotWritable = "not available now";
            else if (state.Locked)
                reading.NotWritable = "not writable now: locked by " + state.LockedBy;
            else if (state.Access == FeatureAccess.ReadOnly || state.Access == FeatureAccess.None)
                reading.NotWritable = "read-only";
            string value;
            if (state.Available && features.Read(name, out value, out reason) == CameraStatus.Ok)
                reading.Value = value;
            return reading;
        }

        void Show(FeatureField field, FieldReading r)
        {
            field.Present = r.Present;
            SetShown(field, r.Present);
            if (!r.Present)
                return;
            m_updating = true;
            try {
                field.Shown = r.Value;
                bool writable = r.NotWritable == null;
                switch (field.Kind) {
                case FieldKind.Number: {
                    ValueBox box = field.Box;
                    box.Unit = r.Unit;
                    box.SetRange(r.Min, r.Max, r.Increment);
                    box.NotWritable = r.NotWritable;
                    double v;
                    if (double.TryParse(r.Value, NumberStyles.Float, CultureInfo.InvariantCulture, out v))
                        box.Show(v, false);
                    var range = box.Tag as Label;
                    if (range != null)
                        range.Text = box.RangeText;
                    box.Enabled = true;
                    break;
                }
                case FieldKind.Choice: {
                    ComboBox list = field.Entries;
                    list.Enabled = writable;
                    if (list.DroppedDown)
                        break;  // the user is choosing: the choice is not taken from under them
                    var entries = new List<string>(r.Entries);
                    if (r.Value.Length > 0 && !entries.Contains(r.Value))
                        entries.Insert(0, r.Value);
                    bool same = list.Items.Count == entries.Count;
                    for (int i = 0; same && i < entries.Count; ++i)
                        same = (string)list.Items[i] == entries[i];
                    if (!same) {
                        list.Items.Clear();
                        foreach (string e in entries)
                            list.Items.Add(e);
                    }
                    int index = entries.IndexOf(r.Value);
                    if (list.SelectedIndex != index)
                        list.SelectedIndex = index;
                    list.Enabled = writable;
                    if (!writable)
                        field.Explain(Capitalised(r.NotWritable) + ".");
                    else if (field.Message.Text.StartsWith("Not ", StringComparison.Ordinal) ||
                             field.Message.Text.StartsWith("Read-only", StringComparison.Ordinal))
                        field.Explain(null);
                    break;
                }
                case FieldKind.Flag:
                    field.Check.Checked = r.Value == "true";
                    field.Check.Enabled = writable;
                    if (!writable)
                        field.Explain(Capitalised(r.NotWritable) + ".");
                    else if (field.Message.Text.StartsWith("Not ", StringComparison.Ordinal) ||
                             field.Message.Text.StartsWith("Read-only", StringComparison.Ordinal))
                        field.Explain(null);
                    break;
                }
            } finally {
                m_updating = false;
            }
        }

        static string Capitalised(string text)
        {
            return text.Length == 0 ? text : char.ToUpperInvariant(text[0]) + text.Substring(1);
        }

        // UI thread: the user's value goes to the camera thread; the model's answer comes back to
        // the field, and the fields are read again.
        void Write(FeatureField field, string value)
        {
            ManagedCameraBase camera = m_camera;
            if (camera == null)
                return;
            int generation = m_generation;
            m_worker.Enqueue(() => {
                string reason;
                CameraStatus status = camera.Features.Write(field.Feature, value, out reason);
                UiThread.Post(() => {
                    if (generation != m_generation)
                        return;
                    ReadAll(() => {
                        field.Explain(status == CameraStatus.Ok ? null
                            : "the camera refused " + value + " for the " + field.What + ": " +
                              (string.IsNullOrEmpty(reason) ? status.ToString() : reason) + " (" + status + ")");
                    });
                    m_form.FeatureWritten();
                });
            });
        }
    }
}
