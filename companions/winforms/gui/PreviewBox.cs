// The control dialog's live preview (UI thread): shows the newest PreviewFrame the camera thread
// made, keeps it until a newer complete one comes, says why there is no picture, gives the pixel
// value under the pointer, pans in 1:1 mode, and in region mode shows the sensor with the camera's
// region of interest drawn on it, moved by dragging it and resized by dragging its corner.
using System;
using System.Drawing;
using System.Drawing.Imaging;
using System.Runtime.InteropServices;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal sealed class PreviewBox : Control
    {
        Bitmap m_bitmap;
        PreviewFrame m_frame;           // the frame shown, or null
        string m_caption = "";
        PreviewMode m_mode = PreviewMode.Fit;
        Point m_pan;                    // Actual mode: the frame pixel at the top left
        Size m_sensor;                  // Sensor mode
        Rectangle m_region;             // Sensor mode: the region of interest, in sensor pixels
        bool m_regionEditable;
        // Dragging: the region (moved or resized) or the picture (panned).
        enum Drag { None, Move, Resize, Pan }
        Drag m_drag;
        Point m_dragStart;
        Rectangle m_dragRegion;
        Point m_dragPan;

        /// <summary>The pixel under the pointer changed ("" when it is over no picture).</summary>
        internal event Action<string> PointerValueChanged;
        /// <summary>The user dragged the region to a new place or size (sensor pixels).</summary>
        internal event Action<Rectangle> RegionDragged;
        /// <summary>The area or the mode changed: frames should be sampled anew.</summary>
        internal event Action ViewChanged;

        internal PreviewBox()
        {
            SetStyle(ControlStyles.AllPaintingInWmPaint | ControlStyles.UserPaint | ControlStyles.OptimizedDoubleBuffer |
                     ControlStyles.ResizeRedraw, true);
            SetStyle(ControlStyles.Selectable, false);
            BackColor = Color.Black;
            ForeColor = Color.Gainsboro;
            TabStop = false;
        }

        /// <summary>What the preview says while it has no picture.</summary>
        internal string Caption
        {
            get { return m_caption; }
            set {
                if (m_caption == value)
                    return;
                m_caption = value ?? "";
                Invalidate();
            }
        }

        internal bool HasPicture { get { return m_frame != null && m_frame.PictureWidth > 0; } }

        internal PreviewMode Mode
        {
            get { return m_mode; }
            set {
                if (m_mode == value)
                    return;
                m_mode = value;
                Invalidate();
                RaiseViewChanged();
            }
        }

        internal Point Pan { get { return m_pan; } }

        /// <summary>The sensor's size and the region of interest on it, for Sensor mode.</summary>
        internal void SetRegion(Size sensor, Rectangle region, bool editable)
        {
            m_regionEditable = editable;
            if (m_sensor == sensor && m_region == region)
                return;
            m_sensor = sensor;
            if (m_drag != Drag.Move && m_drag != Drag.Resize)
                m_region = region;
            Invalidate();
        }

        /// <summary>Shows frame; gives back the one it replaces (to be reused).</summary>
        internal PreviewFrame Show(PreviewFrame frame)
        {
            PreviewFrame old = m_frame;
            m_frame = frame;
            int w = frame.PictureWidth, h = frame.PictureHeight;
            if (w > 0 && h > 0) {
                if (m_bitmap == null || m_bitmap.Width != w || m_bitmap.Height != h) {
                    if (m_bitmap != null)
                        m_bitmap.Dispose();
                    m_bitmap = new Bitmap(w, h, PixelFormat.Format32bppArgb);
                }
                // ARGB, the format GDI+ keeps bitmaps in: unlocking bits of another format
                // converts them pixel by pixel.
                BitmapData data = m_bitmap.LockBits(new Rectangle(0, 0, w, h), ImageLockMode.WriteOnly,
                                                    PixelFormat.Format32bppArgb);
                try {
                    if (data.Stride == w * 4) {
                        Marshal.Copy(frame.Pixels, 0, data.Scan0, w * h);
                    } else {
                        for (int y = 0; y < h; ++y)
                            Marshal.Copy(frame.Pixels, y * w, data.Scan0 + y * data.Stride, w);
                    }
                } finally {
                    m_bitmap.UnlockBits(data);
                }
            }
            Invalidate();
            return old;
        }

        /// <summary>Drops the picture; gives back the frame shown (to be reused), or null.</summary>
        internal PreviewFrame Clear()
        {
            PreviewFrame old = m_frame;
            m_frame = null;
            m_pan = Point.Empty;
            Invalidate();
            return old;
        }

        protected override void OnResize(EventArgs e)
        {
            base.OnResize(e);
            RaiseViewChanged();
        }

        void RaiseViewChanged()
        {
            Action changed = ViewChanged;
            if (changed != null)
                changed();
        }

        SensorView View { get { return SensorView.Of(ClientSize, m_sensor.Width, m_sensor.Height); } }

        Rectangle RegionOnScreen(Rectangle region)
        {
            SensorView v = View;
            return new Rectangle((int)Math.Round(v.X + region.X * v.Scale), (int)Math.Round(v.Y + region.Y * v.Scale),
                                 (int)Math.Round(region.Width * v.Scale), (int)Math.Round(region.Height * v.Scale));
        }

        bool ShowsRegion { get { return m_mode == PreviewMode.Sensor && m_sensor.Width > 0 && m_sensor.Height > 0; } }

        protected override void OnPaint(PaintEventArgs e)
        {
            Graphics g = e.Graphics;
            g.Clear(BackColor);
            if (ShowsRegion) {
                SensorView v = View;
                using (var pen = new Pen(Color.DimGray))
                    g.DrawRectangle(pen, (int)v.X, (int)v.Y, (int)(m_sensor.Width * v.Scale) - 1,
                                    (int)(m_sensor.Height * v.Scale) - 1);
            }
            if (HasPicture && m_bitmap != null)
                g.DrawImageUnscaled(m_bitmap, m_frame.Place.X, m_frame.Place.Y);
            if (ShowsRegion) {
                Rectangle r = RegionOnScreen(m_region);
                using (var pen = new Pen(Color.Gold, Math.Max(1, DialogScale.LineHeight(Font) / 8))) {
                    g.DrawRectangle(pen, r.X, r.Y, Math.Max(1, r.Width - 1), Math.Max(1, r.Height - 1));
                    int k = HandleSize(r);
                    if (m_regionEditable)
                        g.FillRectangle(Brushes.Gold, r.Right - k, r.Bottom - k, k, k);
                }
            }
            if (!HasPicture && m_caption.Length > 0) {
                Rectangle inside = Rectangle.Inflate(ClientRectangle, -DialogScale.LineHeight(Font), -DialogScale.LineHeight(Font));
                TextRenderer.DrawText(g, m_caption, Font, inside, ForeColor,
                                      TextFormatFlags.HorizontalCenter | TextFormatFlags.VerticalCenter |
                                      TextFormatFlags.WordBreak);
            }
        }

        int HandleSize(Rectangle onScreen)
        {
            return Math.Max(6, Math.Min(DialogScale.LineHeight(Font), Math.Min(onScreen.Width, onScreen.Height) / 3));
        }

        protected override void OnMouseDown(MouseEventArgs e)
        {
            base.OnMouseDown(e);
            if (e.Button != MouseButtons.Left)
                return;
            m_dragStart = e.Location;
            if (ShowsRegion && m_regionEditable) {
                Rectangle r = RegionOnScreen(m_region);
                int k = HandleSize(r);
                if (new Rectangle(r.Right - k, r.Bottom - k, k, k).Contains(e.Location))
                    m_drag = Drag.Resize;
                else if (r.Contains(e.Location))
                    m_drag = Drag.Move;
                m_dragRegion = m_region;
            } else if (m_mode == PreviewMode.Actual && HasPicture) {
                m_drag = Drag.Pan;
                m_dragPan = m_pan;
            }
            if (m_drag != Drag.None)
                Capture = true;
        }

        protected override void OnMouseMove(MouseEventArgs e)
        {
            base.OnMouseMove(e);
            int dx = e.X - m_dragStart.X, dy = e.Y - m_dragStart.Y;
            switch (m_drag) {
            case Drag.Move:
            case Drag.Resize: {
                double scale = View.Scale;
                int sx = (int)Math.Round(dx / scale), sy = (int)Math.Round(dy / scale);
                Rectangle r = m_dragRegion;
                if (m_drag == Drag.Move) {
                    r.X = Math.Max(0, Math.Min(m_sensor.Width - r.Width, r.X + sx));
                    r.Y = Math.Max(0, Math.Min(m_sensor.Height - r.Height, r.Y + sy));
                } else {
                    r.Width = Math.Max(1, Math.Min(m_sensor.Width - r.X, r.Width + sx));
                    r.Height = Math.Max(1, Math.Min(m_sensor.Height - r.Y, r.Height + sy));
                }
                if (r != m_region) {
                    m_region = r;
                    Invalidate();
                }
                break;
            }
            case Drag.Pan:
                m_pan = new Point(Math.Max(0, m_dragPan.X - dx), Math.Max(0, m_dragPan.Y - dy));
                RaiseViewChanged();
                break;
            }
            Action<string> changed = PointerValueChanged;
            if (changed != null)
                changed(m_frame != null ? m_frame.ValueAt(e.Location) : "");
        }

        protected override void OnMouseUp(MouseEventArgs e)
        {
            base.OnMouseUp(e);
            Drag drag = m_drag;
            m_drag = Drag.None;
            Capture = false;
            if ((drag == Drag.Move || drag == Drag.Resize) && m_region != m_dragRegion) {
                Action<Rectangle> dragged = RegionDragged;
                if (dragged != null)
                    dragged(m_region);
            }
        }

        protected override void OnMouseLeave(EventArgs e)
        {
            base.OnMouseLeave(e);
            Action<string> changed = PointerValueChanged;
            if (changed != null)
                changed("");
        }

        protected override void Dispose(bool disposing)
        {
            if (disposing && m_bitmap != null) {
                m_bitmap.Dispose();
                m_bitmap = null;
            }
            base.Dispose(disposing);
        }
    }
}
