// The control dialog's controls and their layout. Everything is measured from the text it holds
// and scaled by the screen's resolution (DialogScale.cs: lengths given for 96 dpi, line heights,
// text measured as it is drawn), so the dialog grows with the resolution without cutting text. The preview takes the space the
// settings leave; the settings are pages of rows (caption, editor, range or unit, and a message
// line under the editor when there is something to explain); the status and the buttons share
// the bottom row. Tab follows the order the controls are made in: preview tools, pages, status,
// buttons.
using System;
using System.Collections.Generic;
using System.Drawing;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal sealed partial class ControlForm
    {
        RadioButton m_fit, m_actual;
        Label m_pixelValue, m_frames, m_imageInfo;
        PreviewBox m_preview;
        FeatureTreePage m_featurePage;
        FeatureFields m_featureFields;
        TabControl m_pages;
        readonly List<PageRows> m_rows = new List<PageRows>();
        TextBox m_status;
        ToolTip m_tips;
        Button m_reconnect, m_close;
        // Acquisition
        Button m_start, m_stop, m_softwareTrigger;
        ValueBox m_frameRateBox;
        CheckBox m_triggerMode;
        ComboBox m_triggerSource;
        Label m_acquisitionNote;
        // Exposure and gain
        CheckBox m_autoExposure, m_autoGain;
        ValueBox m_exposureBox, m_gainBox;
        Label m_exposureRange, m_gainRange, m_gainCaption;
        TrackBar m_exposureSlider, m_gainSlider;
        // Image format
        ComboBox m_formatBox;
        ValueBox m_widthBox, m_heightBox, m_offsetXBox, m_offsetYBox;
        Label m_formatNote;
        // I/O
        Label m_noLines;
        readonly List<Label> m_lineStates = new List<Label>();
        readonly List<CheckBox> m_outputs = new List<CheckBox>();
        PageRows m_ioRows;
        bool m_noLinesShown = true;
        // Device
        Label m_vendor, m_model, m_serial, m_firmware, m_temperature, m_identifier, m_address, m_kind;
        TextBox m_userName;
        Button m_applyName;
        Label m_userNameMessage;

        static readonly CameraPixelFormat[] s_formats = {
            CameraPixelFormat.Mono8, CameraPixelFormat.Mono16, CameraPixelFormat.Rgb8,
            CameraPixelFormat.BayerRG8, CameraPixelFormat.BayerGR8, CameraPixelFormat.BayerGB8,
            CameraPixelFormat.BayerBG8,
        };

        void BuildLayout()
        {
            SuspendLayout();
            // The dialogs' font, drawn at the screen's scale (DialogScale.Font); lengths scale
            // (DialogScale.Px) and line heights are measured from text (DialogScale.LineHeight).
            Font = DialogScale.Font;
            AutoScaleMode = AutoScaleMode.None;
            FormBorderStyle = FormBorderStyle.Sizable;
            MaximizeBox = true;
            MinimizeBox = false;
            ShowInTaskbar = true;
            StartPosition = FormStartPosition.CenterScreen;
            KeyPreview = true;
            m_tips = new ToolTip();

            // The preview first: its tools, the picture, the counters.
            m_fit = new RadioButton { Name = "fitButton", Text = "&Fit", Checked = true, AutoSize = false };
            m_actual = new RadioButton { Name = "actualButton", Text = "&1:1", AutoSize = false };
            m_fit.CheckedChanged += (s, e) => OnPreviewMode();
            m_actual.CheckedChanged += (s, e) => OnPreviewMode();
            m_pixelValue = NewLabel("pixelValue", "");
            m_pixelValue.TextAlign = ContentAlignment.MiddleRight;
            m_preview = new PreviewBox { Name = "preview", AccessibleName = "Live preview" };
            m_preview.PointerValueChanged += text => m_pixelValue.Text = text;
            m_preview.ViewChanged += PublishView;
            m_preview.RegionDragged += OnRegionDragged;
            m_frames = NewLabel("frameCount", "");
            m_imageInfo = NewLabel("imageInfo", "");
            Controls.AddRange(new Control[] { m_fit, m_actual, m_pixelValue, m_preview, m_frames, m_imageInfo });

            // One row of tabs with short captions, all in view: the pages are at least as wide as
            // the strip (a strip that scrolls hides the first pages behind its arrows).
            m_pages = new TabControl { Name = "settings", AccessibleName = "Settings" };
            Controls.Add(m_pages);
            m_featureFields = new FeatureFields(this, m_session.Worker);
            BuildAcquisitionPage();
            BuildExposurePage();
            BuildFormatPage();
            BuildIoPage();
            BuildDevicePage();
            m_featurePage = new FeatureTreePage(this, m_session.Worker);
            AddAllFeaturesPage(m_featurePage);
            m_pages.SelectedIndexChanged += (s, e) => OnPageChanged();
            m_featureFields.HideAll();

            m_status = new TextBox {
                Name = "statusValue", AccessibleName = "Status", ReadOnly = true, Multiline = true,
                WordWrap = true, BorderStyle = BorderStyle.None, TabStop = true, ScrollBars = ScrollBars.None,
            };
            m_status.BackColor = BackColor;
            m_reconnect = NewButton("reconnectButton", "&Reconnect");
            m_reconnect.Click += (s, e) => { m_problem = null; m_session.Retry(); };
            m_close = NewButton("closeButton", "&Close");
            m_close.Click += (s, e) => CloseDialog();
            CancelButton = m_close;
            Controls.AddRange(new Control[] { m_status, m_reconnect, m_close });

            Size minimum = MinimumClientSize();
            MinimumSize = SizeFromClientSize(minimum);
            Rectangle screen = Screen.PrimaryScreen.WorkingArea;
            Size wanted = new Size(Math.Max(minimum.Width, DialogScale.Px(760)), Math.Max(minimum.Height, DialogScale.Px(480)));
            ClientSize = new Size(Math.Max(minimum.Width, Math.Min(wanted.Width, screen.Width - DialogScale.Px(16))),
                                  Math.Max(minimum.Height, Math.Min(wanted.Height, screen.Height - DialogScale.Px(48))));
            ResumeLayout(false);
            PerformLayout();
        }

        /// <summary>A page for every feature of the camera's feature model, placed last: the hook
        /// for the feature tree, which fills content.</summary>
        internal TabPage AddAllFeaturesPage(Control content)
        {
            var page = new TabPage("All features") { Name = "allFeaturesPage", AutoScroll = true };
            content.Dock = DockStyle.Fill;
            page.Controls.Add(content);
            m_pages.TabPages.Add(page);
            return page;
        }

        Label NewLabel(string name, string text)
        {
            return new Label { Name = name, AccessibleName = name, Text = text, AutoSize = false, TextAlign = ContentAlignment.MiddleLeft };
        }

        Button NewButton(string name, string text)
        {
            return new Button { Name = name, AccessibleName = text.Replace("&", ""), Text = text };
        }

        ValueBox NewBox(string name, string accessibleName, int decimals, string unit, string messageName)
        {
            var box = new ValueBox { Name = name, AccessibleName = accessibleName, DecimalPlaces = decimals, Unit = unit };
            box.Message = NewLabel(messageName, "");
            box.Message.ForeColor = Color.DarkRed;
            box.Message.TextAlign = ContentAlignment.TopLeft;
            return box;
        }

        TrackBar NewSlider(string name, string accessibleName)
        {
            return new TrackBar {
                Name = name, AccessibleName = accessibleName, AutoSize = false,
                Minimum = 0, Maximum = SliderScale.Steps, TickStyle = TickStyle.None,
                SmallChange = SliderScale.Steps / 100, LargeChange = SliderScale.Steps / 10,
            };
        }

        PageRows NewPage(string name, string text)
        {
            var page = new TabPage(text) { Name = name, AutoScroll = true, UseVisualStyleBackColor = false };
            m_pages.TabPages.Add(page);
            var rows = new PageRows(page, this);
            m_rows.Add(rows);
            return rows;
        }

        void BuildAcquisitionPage()
        {
            PageRows rows = NewPage("acquisitionPage", "Acquisition");
            m_start = NewButton("startButton", "&Start acquisition");
            m_stop = NewButton("stopButton", "St&op acquisition");
            m_start.Click += (s, e) => Edit("start", "acquisition", c => c.StartAcquisition());
            m_stop.Click += (s, e) => Edit("stop", "acquisition", c => c.StopAcquisition());
            rows.AddButtons(m_start, m_stop);
            m_frameRateBox = NewBox("frameRateUpDown", "Frame rate", 1, "fps", "frameRateMessage");
            m_frameRateBox.Committed += v => Edit("frameRate", "frame rate", c => c.SetFrameRate(v));
            rows.AddField("frameRateCaption", "&Frame rate", m_frameRateBox, NewLabel("frameRateRange", "fps"));
            m_triggerMode = new CheckBox { Name = "triggerMode", Text = "&Trigger mode (a frame for each trigger)", AutoSize = false };
            m_triggerMode.CheckedChanged += (s, e) => {
                if (!m_updating)
                    Edit("triggerMode", "trigger mode", c => c.SetTriggerMode(m_triggerMode.Checked));
            };
            rows.AddFull(m_triggerMode);
            m_triggerSource = new ComboBox { Name = "triggerSource", AccessibleName = "Trigger source", DropDownStyle = ComboBoxStyle.DropDownList };
            m_triggerSource.Items.AddRange(new object[] { "Software", "Line 0", "Line 1" });
            m_triggerSource.SelectedIndexChanged += (s, e) => {
                if (!m_updating && m_triggerSource.SelectedIndex >= 0) {
                    var source = (CameraTriggerSource)m_triggerSource.SelectedIndex;
                    Edit("triggerSource", "trigger source", c => c.SetTriggerSource(source));
                }
            };
            rows.AddField("triggerSourceCaption", "Trigger so&urce", m_triggerSource, null);
            m_featureFields.AddChoice(rows, "triggerActivation", "Trigger acti&vation", "TriggerActivation");
            m_softwareTrigger = NewButton("softwareTriggerButton", "Software tri&gger");
            m_softwareTrigger.Click += (s, e) => Edit("softwareTrigger", "software trigger", c => c.ExecuteSoftwareTrigger());
            rows.AddButtons(m_softwareTrigger);
            m_acquisitionNote = NewLabel("acquisitionNote", "");
            rows.AddNote(m_acquisitionNote);
        }

        void BuildExposurePage()
        {
            PageRows rows = NewPage("exposurePage", "Exposure");
            m_autoExposure = new CheckBox { Name = "autoExposure", Text = "&Auto exposure", AutoSize = false };
            m_autoExposure.CheckedChanged += (s, e) => {
                if (!m_updating)
                    Edit("autoExposure", "auto exposure", c => c.SetAutoExposure(m_autoExposure.Checked));
            };
            rows.AddFull(m_autoExposure);
            m_exposureBox = NewBox("exposureUpDown", "Exposure time", 0, "\u00b5s", "exposureMessage");
            m_exposureBox.Committed += v => SetExposure(v);
            m_exposureRange = NewLabel("exposureRange", "");
            rows.AddField("exposureCaption", "E&xposure time", m_exposureBox, m_exposureRange);
            m_exposureSlider = NewSlider("exposureTrackBar", "Exposure time slider");
            m_exposureSlider.ValueChanged += (s, e) => {
                if (!m_updating)
                    SetExposure(SliderScale.FromSlider(m_exposureSlider.Value, m_state.ExposureMin, m_state.ExposureMax, true));
            };
            rows.AddSlider(m_exposureSlider);
            m_autoGain = new CheckBox { Name = "autoGain", Text = "Auto ga&in", AutoSize = false };
            m_autoGain.CheckedChanged += (s, e) => {
                if (!m_updating)
                    Edit("autoGain", "auto gain", c => c.SetAutoGain(m_autoGain.Checked));
            };
            rows.AddFull(m_autoGain);
            m_gainBox = NewBox("gainUpDown", "Gain", 1, "dB", "gainMessage");
            m_gainBox.Committed += v => SetGain(v);
            m_gainRange = NewLabel("gainRange", "");
            m_gainCaption = rows.AddField("gainCaption", "&Gain", m_gainBox, m_gainRange);
            m_gainSlider = NewSlider("gainTrackBar", "Gain slider");
            m_gainSlider.ValueChanged += (s, e) => {
                if (!m_updating)
                    SetGain(SliderScale.FromSlider(m_gainSlider.Value, m_state.GainMin, m_state.GainMax, false));
            };
            rows.AddSlider(m_gainSlider);
            m_featureFields.AddNumber(rows, "blackLevel", "&Black level", "BlackLevel", 2);
            m_featureFields.AddChoice(rows, "balanceWhiteAuto", "Auto &white balance", "BalanceWhiteAuto");
            m_featureFields.AddChoice(rows, "balanceRatioSelector", "Balance &colour", "BalanceRatioSelector");
            m_featureFields.AddNumber(rows, "balanceRatio", "Balance &ratio", "BalanceRatio", 2);
        }

        void BuildFormatPage()
        {
            PageRows rows = NewPage("formatPage", "Format");
            m_formatBox = new ComboBox { Name = "pixelFormat", AccessibleName = "Pixel format", DropDownStyle = ComboBoxStyle.DropDownList };
            foreach (CameraPixelFormat format in s_formats)
                m_formatBox.Items.Add(format.ToString());
            m_formatBox.SelectedIndexChanged += (s, e) => {
                if (!m_updating && m_formatBox.SelectedIndex >= 0) {
                    CameraPixelFormat format = s_formats[m_formatBox.SelectedIndex];
                    Edit("pixelFormat", "pixel format", c => c.SetPixelFormat(format));
                }
            };
            rows.AddField("pixelFormatCaption", "&Pixel format", m_formatBox, null);
            m_widthBox = RegionBox(rows, "width", "&Width", (c, v) => c.SetWidth(v));
            m_heightBox = RegionBox(rows, "height", "&Height", (c, v) => c.SetHeight(v));
            m_offsetXBox = RegionBox(rows, "offsetX", "Offset &X", (c, v) => c.SetOffsetX(v));
            m_offsetYBox = RegionBox(rows, "offsetY", "Offset &Y", (c, v) => c.SetOffsetY(v));
            m_featureFields.AddNumber(rows, "binningHorizontal", "&Binning horizontal", "BinningHorizontal", 0);
            m_featureFields.AddNumber(rows, "binningVertical", "Bi&nning vertical", "BinningVertical", 0);
            m_featureFields.AddNumber(rows, "decimationHorizontal", "&Decimation horizontal", "DecimationHorizontal", 0);
            m_featureFields.AddNumber(rows, "decimationVertical", "Decimation ver&tical", "DecimationVertical", 0);
            m_featureFields.AddFlag(rows, "reverseX", "&Reverse X (mirror left to right)", "ReverseX");
            m_featureFields.AddFlag(rows, "reverseY", "Re&verse Y (mirror top to bottom)", "ReverseY");
            m_formatNote = NewLabel("formatNote", "");
            rows.AddNote(m_formatNote);
        }

        ValueBox RegionBox(PageRows rows, string field, string caption, Func<ManagedCameraBase, int, CameraStatus> set)
        {
            ValueBox box = NewBox(field + "Box", caption.Replace("&", ""), 0, "px", field + "Message");
            string what = caption.Replace("&", "").ToLowerInvariant();
            box.Committed += v => Edit(field, what, c => set(c, (int)v));
            rows.AddField(field + "Caption", caption, box, null);
            return box;
        }

        void BuildIoPage()
        {
            m_ioRows = NewPage("ioPage", "I/O");
            m_featureFields.AddChoice(m_ioRows, "lineSelector", "&Line", "LineSelector");
            m_featureFields.AddChoice(m_ioRows, "lineMode", "Line &mode", "LineMode");
            m_featureFields.AddChoice(m_ioRows, "lineSource", "Line &source", "LineSource");
            m_noLines = NewLabel("noLines", "The camera has no I/O lines.");
            m_ioRows.AddNote(m_noLines);
        }

        // The rows for the camera's lines: each line's state and its user output.
        void ShowLines(int count)
        {
            while (m_lineStates.Count < count) {
                int line = m_lineStates.Count;
                Label state = NewLabel("line" + line + "State", "");
                m_ioRows.AddField("line" + line + "Caption", "Line " + line, state, null);
                var output = new CheckBox { Name = "userOutput" + line, Text = "User output " + line + " high", AutoSize = false };
                output.CheckedChanged += (s, e) => {
                    if (!m_updating)
                        Edit("userOutput" + line, "user output " + line, c => c.SetOutputLine(line, output.Checked));
                };
                m_ioRows.AddFull(output);
                m_lineStates.Add(state);
                m_outputs.Add(output);
            }
            for (int i = 0; i < m_lineStates.Count; ++i) {
                m_ioRows.SetVisible(m_lineStates[i], i < count);
                m_ioRows.SetVisible(m_outputs[i], i < count);
            }
            m_noLinesShown = count == 0;
        }

        void BuildDevicePage()
        {
            PageRows rows = NewPage("devicePage", "Device");
            m_vendor = rows.AddValue("vendor", "Vendor");
            m_model = rows.AddValue("model", "Model");
            m_serial = rows.AddValue("serial", "Serial number");
            m_firmware = rows.AddValue("firmware", "Firmware");
            m_userName = new TextBox { Name = "userName", AccessibleName = "User-defined name" };
            m_userName.KeyDown += (s, e) => {
                if (e.KeyCode == Keys.Return) {
                    e.SuppressKeyPress = true;
                    ApplyUserName();
                }
            };
            m_userNameMessage = NewLabel("userNameMessage", "");
            m_userNameMessage.ForeColor = Color.DarkRed;
            rows.AddField("userNameCaption", "&User-defined name", m_userName, null, m_userNameMessage);
            m_applyName = NewButton("applyNameButton", "Set &name");
            m_applyName.Click += (s, e) => ApplyUserName();
            rows.AddButtons(m_applyName);
            m_temperature = rows.AddValue("temperature", "Temperature");
            m_identifier = rows.AddValue("identifier", "Identifier");
            m_address = rows.AddValue("address", "Address");
            m_kind = rows.AddValue("kind", "Kind");
            BuildFilesRows(rows);
        }

        Size ButtonSize(Button b)
        {
            Size text = DialogScale.Measure(b.Text.Replace("&", ""), Font);
            return new Size(Math.Max(DialogScale.Px(88), text.Width + DialogScale.Px(24)), DialogScale.LineHeight(Font) + DialogScale.Px(12));
        }

        int Margin8 { get { return DialogScale.Px(8); } }

        int SettingsWidth()
        {
            int width = Math.Max(DialogScale.Px(300), TabStripWidth() - DialogScale.Px(12));
            foreach (PageRows rows in m_rows)
                width = Math.Max(width, rows.PreferredWidth());
            return width + DialogScale.Px(12);  // the pages' borders
        }

        int StatusLines { get { return 2; } }

        int BottomHeight()
        {
            return Math.Max(m_close.Height > 0 ? ButtonSize(m_close).Height : 0,
                            DialogScale.BoxHeight(m_status, StatusLines * DialogScale.LineHeight(Font) + DialogScale.Px(4)));
        }

        Size MinimumClientSize()
        {
            int pagesHeight = 0;
            int pageWidth = SettingsWidth() - DialogScale.Px(12);
            foreach (PageRows rows in m_rows)
                pagesHeight = Math.Max(pagesHeight, rows.PreferredHeight(pageWidth));
            int tabs = DialogScale.LineHeight(Font) + DialogScale.Px(14);
            int m = Margin8;
            int previewSide = DialogScale.Px(240) + 3 * (DialogScale.LineHeight(Font) + DialogScale.Px(6));
            int width = m + DialogScale.Px(240) + m + SettingsWidth() + m;
            int buttons = ButtonSize(m_reconnect).Width + ButtonSize(m_close).Width + m;
            width = Math.Max(width, m + DialogScale.Px(240) + m + buttons + m);
            int height = m + Math.Max(pagesHeight + tabs + DialogScale.Px(8), previewSide) + m + BottomHeight() + m;
            return new Size(width, height);
        }

        // The width the tab strip takes: each tab its caption and the toolkit's padding.
        int TabStripWidth()
        {
            int width = DialogScale.Px(8);
            foreach (TabPage page in m_pages.TabPages)
                width += DialogScale.Measure(page.Text, Font).Width + DialogScale.Px(16);
            return width;
        }

        protected override void OnLayout(LayoutEventArgs e)
        {
            base.OnLayout(e);
            if (m_pages == null || m_close == null)
                return;
            int m = Margin8;
            Size client = ClientSize;
            int bottom = BottomHeight();
            int bottomY = client.Height - m - bottom;
            // Buttons in one row at the bottom right, the status beside them.
            int x = client.Width - m;
            foreach (Button b in new[] { m_close, m_reconnect }) {
                Size size = ButtonSize(b);
                if (b.Visible || b == m_close) {
                    x -= size.Width;
                    b.Bounds = new Rectangle(x, bottomY + (bottom - size.Height) / 2, size.Width, size.Height);
                    x -= m;
                } else {
                    b.Bounds = new Rectangle(x - size.Width, bottomY, size.Width, size.Height);
                }
            }
            if (!m_reconnect.Visible)
                x = m_close.Left - m;
            m_status.Bounds = new Rectangle(m, bottomY, Math.Max(DialogScale.Px(40), x - m), bottom);

            // The settings on the right, the preview in the rest.
            int settingsWidth = SettingsWidth();
            int top = m;
            int height = bottomY - m - top;
            m_pages.Bounds = new Rectangle(client.Width - m - settingsWidth, top, settingsWidth, height);
            int previewWidth = m_pages.Left - m - m;
            int line = DialogScale.LineHeight(Font) + DialogScale.Px(6);
            Size radio = new Size(DialogScale.Measure("1:1", Font).Width + DialogScale.Px(28), line);
            Size fitRadio = new Size(DialogScale.Measure("Fit", Font).Width + DialogScale.Px(28), line);
            m_fit.Bounds = new Rectangle(m, top, fitRadio.Width, line);
            m_actual.Bounds = new Rectangle(m_fit.Right + m, top, radio.Width, line);
            m_pixelValue.Bounds = new Rectangle(m_actual.Right + m, top, Math.Max(1, m + previewWidth - m_actual.Right - m), line);
            int infoHeight = 2 * DialogScale.LineHeight(Font) + DialogScale.Px(4);
            int previewTop = top + line + DialogScale.Px(4);
            int previewHeight = Math.Max(DialogScale.Px(40), bottomY - m - 2 * (infoHeight + DialogScale.Px(2)) - previewTop);
            m_preview.Bounds = new Rectangle(m, previewTop, previewWidth, previewHeight);
            m_frames.Bounds = new Rectangle(m, m_preview.Bottom + DialogScale.Px(2), previewWidth, infoHeight);
            m_imageInfo.Bounds = new Rectangle(m, m_frames.Bottom + DialogScale.Px(2), previewWidth, infoHeight);
        }
    }

    /// <summary>A settings page's rows, laid out top to bottom at the form's scale.</summary>
    internal sealed class PageRows
    {
        sealed class Row
        {
            internal Label Caption;
            internal Control Editor, Extra, Full;
            internal Label Message;
            internal Control[] Buttons;
            internal bool Note;
            internal bool Slider;
        }

        readonly TabPage m_page;
        readonly ControlForm m_form;

        internal TabPage Page { get { return m_page; } }
        readonly List<Row> m_rows = new List<Row>();

        internal PageRows(TabPage page, ControlForm form)
        {
            m_page = page;
            m_form = form;
            page.Layout += (s, e) => Arrange();
        }

        Font Font { get { return m_form.Font; } }

        void Add(params Control[] controls)
        {
            foreach (Control c in controls)
                if (c != null)
                    m_page.Controls.Add(c);
        }

        /// <summary>Caption, editor, an optional range or unit label, and a message line (the
        /// value box's own, or the one given).</summary>
        internal Label AddField(string captionName, string caption, Control editor, Control extra, Label message = null)
        {
            var label = new Label { Name = captionName, Text = caption, AutoSize = false, TextAlign = ContentAlignment.MiddleLeft };
            var box = editor as ValueBox;
            Label messageLabel = message ?? (box != null ? box.Message : null);
            Add(label, editor, extra, messageLabel);
            m_rows.Add(new Row { Caption = label, Editor = editor, Extra = extra, Message = messageLabel });
            return label;
        }

        internal Label AddValue(string name, string caption)
        {
            var value = new Label { Name = name + "Value", AccessibleName = caption, Text = "-", AutoSize = false,
                                    TextAlign = ContentAlignment.MiddleLeft, UseMnemonic = false };
            AddField(name + "Caption", caption, value, null);
            return value;
        }

        internal void AddFull(Control control)
        {
            Add(control);
            m_rows.Add(new Row { Full = control });
        }

        internal void AddSlider(TrackBar slider)
        {
            Add(slider);
            m_rows.Add(new Row { Full = slider, Slider = true });
        }

        internal void AddNote(Label note)
        {
            note.TextAlign = ContentAlignment.TopLeft;
            Add(note);
            m_rows.Add(new Row { Full = note, Note = true });
        }

        internal void AddButtons(params Button[] buttons)
        {
            Add(buttons);
            m_rows.Add(new Row { Buttons = buttons });
        }

        /// <summary>Shows or hides the row that holds control.</summary>
        internal void SetVisible(Control control, bool visible)
        {
            foreach (Row row in m_rows) {
                if (row.Editor == control || row.Full == control || row.Caption == control ||
                    (row.Buttons != null && Array.IndexOf(row.Buttons, control) >= 0)) {
                    // Set even when it reads the same: a control on a page not shown reads
                    // false whatever it was told.
                    foreach (Control c in Controls(row))
                        c.Visible = visible;
                    Hidden(row, !visible);
                }
            }
            m_page.PerformLayout();
        }

        readonly HashSet<Row> m_hidden = new HashSet<Row>();

        void Hidden(Row row, bool hidden)
        {
            if (hidden)
                m_hidden.Add(row);
            else
                m_hidden.Remove(row);
        }

        static IEnumerable<Control> Controls(Row row)
        {
            foreach (Control c in new Control[] { row.Caption, row.Editor, row.Extra, row.Full, row.Message })
                if (c != null)
                    yield return c;
            if (row.Buttons != null)
                foreach (Control c in row.Buttons)
                    yield return c;
        }

        int CaptionWidth()
        {
            int width = 0;
            foreach (Row row in m_rows)
                if (row.Caption != null)
                    width = Math.Max(width, DialogScale.Measure(row.Caption.Text.Replace("&", ""), Font).Width);
            return width + DialogScale.Px(8);
        }

        int EditorWidth(Row row)
        {
            if (row.Editor is ComboBox)
                return DialogScale.Px(130);
            if (row.Editor is Label || row.Editor is TextBox && !(row.Editor is ValueBox))
                return DialogScale.Measure("c2a10001-3f5d1200-7e3b0a01-91d4e001", Font).Width + DialogScale.Px(12);
            return DialogScale.Px(100);
        }

        int ExtraWidth()
        {
            int width = 0;
            foreach (Row row in m_rows)
                if (row.Extra != null)
                    width = Math.Max(width, DialogScale.Measure("10000000 \u2013 10000000 \u00b5s", Font).Width);
            return width;
        }

        int LineHeight { get { return DialogScale.LineHeight(Font) + DialogScale.Px(10); } }

        Size ButtonSize(Button b)
        {
            Size text = DialogScale.Measure(b.Text.Replace("&", ""), Font);
            return new Size(Math.Max(DialogScale.Px(88), text.Width + DialogScale.Px(24)), DialogScale.LineHeight(Font) + DialogScale.Px(12));
        }

        internal int PreferredWidth()
        {
            int m = DialogScale.Px(8);
            int fields = 0;
            foreach (Row row in m_rows) {
                if (row.Editor != null)
                    fields = Math.Max(fields, CaptionWidth() + EditorWidth(row) + (row.Extra != null ? DialogScale.Px(6) + ExtraWidth() : 0));
                if (row.Full != null && !row.Note && !row.Slider)
                    fields = Math.Max(fields, DialogScale.Measure(row.Full.Text.Replace("&", ""), Font).Width + DialogScale.Px(28));
                if (row.Buttons != null) {
                    int w = 0;
                    foreach (Button b in row.Buttons)
                        w += ButtonSize(b).Width + m;
                    fields = Math.Max(fields, w - m);
                }
            }
            return m + fields + m + DialogScale.Px(16);  // room for a scroll bar
        }

        /// <summary>The height the rows take on a page that wide.</summary>
        internal int PreferredHeight(int width)
        {
            return Arrange(width, false);
        }

        int MessageHeight(Label message, int width)
        {
            if (message == null || message.Text.Length == 0)
                return 0;
            // The toolkit measures text on one line only: the lines wrapping takes are counted
            // from that width, with one line more for the words that do not fill a line.
            int room = Math.Max(1, width - DialogScale.Px(8));
            int single = DialogScale.Measure(message.Text, Font).Width;
            int lines = single <= room ? 1 : (single + room - 1) / room + 1;
            return lines * (DialogScale.LineHeight(Font) + DialogScale.Px(1)) + DialogScale.Px(4);
        }

        void Arrange()
        {
            int width = m_page.ClientSize.Width;
            if (width > 0)
                Arrange(width, true);
        }

        // Places the rows for a page that wide; returns the height they take.
        int Arrange(int width, bool place)
        {
            int m = DialogScale.Px(8), gap = DialogScale.Px(6);
            int captionWidth = CaptionWidth();
            int y = m;
            int inner = Math.Max(1, width - 2 * m - DialogScale.Px(16));
            Point scroll = m_page.AutoScrollPosition;
            foreach (Row row in m_rows) {
                if (m_hidden.Contains(row))
                    continue;
                if (row.Editor != null) {
                    int editorWidth = Math.Min(EditorWidth(row), Math.Max(DialogScale.Px(40), inner - captionWidth));
                    int h = LineHeight;
                    // Text and combo boxes are as high as their font makes them.
                    int editorHeight = row.Editor is Label ? h : Math.Min(h, row.Editor.PreferredSize.Height);
                    if (row.Editor is ValueBox || row.Editor is TextBox)
                        editorHeight = DialogScale.BoxHeight((TextBoxBase)row.Editor, DialogScale.LineHeight(Font) + DialogScale.Px(8));
                    else if (row.Editor is ComboBox)
                        editorHeight = row.Editor.PreferredSize.Height;
                    h = Math.Max(h, editorHeight);
                    if (place) {
                        row.Caption.Bounds = new Rectangle(m + scroll.X, y + scroll.Y, captionWidth, h);
                        int ex = m + captionWidth;
                        int ew = row.Editor is Label ? Math.Max(DialogScale.Px(40), inner - captionWidth) : editorWidth;
                        row.Editor.Bounds = new Rectangle(ex + scroll.X, y + scroll.Y + (h - editorHeight) / 2, ew, editorHeight);
                        if (row.Extra != null) {
                            int xx = ex + editorWidth + gap;
                            row.Extra.Bounds = new Rectangle(xx + scroll.X, y + scroll.Y, Math.Max(1, m + inner - xx), h);
                        }
                    }
                    y += h;
                    if (row.Message != null) {
                        int mw = Math.Max(1, inner - captionWidth);
                        int mh = MessageHeight(row.Message, mw);
                        if (place) {
                            row.Message.Visible = mh > 0;
                            row.Message.Bounds = new Rectangle(m + captionWidth + scroll.X, y + scroll.Y, mw, Math.Max(1, mh));
                        }
                        y += mh;
                    }
                    y += DialogScale.Px(2);
                } else if (row.Buttons != null) {
                    int x = m;
                    int h = 0;
                    foreach (Button b in row.Buttons) {
                        Size size = ButtonSize(b);
                        if (place)
                            b.Bounds = new Rectangle(x + scroll.X, y + scroll.Y, size.Width, size.Height);
                        x += size.Width + m;
                        h = Math.Max(h, size.Height);
                    }
                    y += h + DialogScale.Px(6);
                } else if (row.Note) {
                    int h = MessageHeight((Label)row.Full, inner);
                    if (place) {
                        row.Full.Visible = h > 0;
                        row.Full.Bounds = new Rectangle(m + scroll.X, y + scroll.Y, inner, Math.Max(1, h));
                    }
                    y += h + (h > 0 ? DialogScale.Px(4) : 0);
                } else {
                    int h = row.Slider ? DialogScale.LineHeight(Font) + DialogScale.Px(16) : LineHeight;
                    if (place)
                        row.Full.Bounds = new Rectangle(m + scroll.X, y + scroll.Y, inner, h);
                    y += h + DialogScale.Px(2);
                }
            }
            return y + m;
        }
    }
}
