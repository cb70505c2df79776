// The control dialog's live preview: a picture box that shows a camera's Mono8 frame sampled down
// to at most its own size as grey pixels, or says why there is no picture.
using System;
using System.Drawing;
using System.Drawing.Imaging;
using System.Runtime.InteropServices;
using System.Windows.Forms;

namespace Corvane2Managed.Gui
{
    internal sealed class PreviewBox : PictureBox
    {
        internal const int PreviewWidth = 320;
        internal const int PreviewHeight = 240;

        // A Mono8 value as an opaque 32-bit grey pixel.
        static readonly int[] s_grey = GreyPixels();

        byte[] m_frame;
        int[] m_pixels;
        Bitmap m_bitmap;
        bool m_noMono8;         // the camera refuses Mono8 frames (another pixel format is set)
        bool m_connected;

        internal PreviewBox()
        {
            Size = new Size(PreviewWidth, PreviewHeight);
            SizeMode = PictureBoxSizeMode.Zoom;
            BackColor = Color.Black;
            BorderStyle = BorderStyle.FixedSingle;
        }

        static int[] GreyPixels()
        {
            var pixels = new int[256];
            for (int v = 0; v < 256; ++v)
                pixels[v] = unchecked((int)0xFF000000) | (v << 16) | (v << 8) | v;
            return pixels;
        }

        /// <summary>Whether a camera is connected: only the caption without a picture depends on it.</summary>
        internal bool Connected
        {
            set {
                m_connected = value;
                Invalidate();
            }
        }

        /// <summary>Drops the picture and what was learnt about the camera (a new one may follow).</summary>
        internal void Clear()
        {
            m_noMono8 = false;
            Image = null;
            if (m_bitmap != null) {
                m_bitmap.Dispose();
                m_bitmap = null;
            }
            Invalidate();
        }

        /// <summary>Grabs the camera's current frame and shows it.</summary>
        internal void Render(ManagedCameraBase camera)
        {
            int width = camera.Width;
            int height = camera.Height;
            if (width <= 0 || height <= 0)
                return;
            int size = width * height;
            if (m_frame == null || m_frame.Length != size)
                m_frame = new byte[size];
            CameraStatus status = camera.GrabFrame(m_frame, 0);
            bool unsupported = status == CameraStatus.NotSupported;
            if (unsupported != m_noMono8) {
                m_noMono8 = unsupported;
                if (unsupported)
                    Image = null; // the caption says why
                Invalidate();
            }
            if (status != CameraStatus.Ok)
                return;

            // Sample the Mono8 frame down to at most the preview's size, as opaque 32-bit grey
            // pixels, built in one array and copied into the bitmap at once (its rows are w * 4
            // bytes). ARGB, the format GDI+ keeps bitmaps in: unlocking bits of another format
            // converts them pixel by pixel, which took a third of the preview's CPU time.
            int step = Math.Max(1, Math.Max((width + PreviewWidth - 1) / PreviewWidth,
                                            (height + PreviewHeight - 1) / PreviewHeight));
            int w = width / step;
            int h = height / step;
            if (m_bitmap == null || m_bitmap.Width != w || m_bitmap.Height != h) {
                Image = null;
                if (m_bitmap != null)
                    m_bitmap.Dispose();
                m_bitmap = new Bitmap(w, h, PixelFormat.Format32bppArgb);
                m_pixels = new int[w * h];
            }
            byte[] frame = m_frame;
            int[] pixels = m_pixels;
            int[] grey = s_grey;
            int i = 0;
            for (int y = 0; y < h; ++y) {
                int source = y * step * width;
                int end = source + w * step;
                for (int x = source; x < end; x += step)
                    pixels[i++] = grey[frame[x]];
            }
            BitmapData data = m_bitmap.LockBits(new Rectangle(0, 0, w, h), ImageLockMode.WriteOnly,
                                                PixelFormat.Format32bppArgb);
            try {
                if (data.Stride == w * 4) {
                    Marshal.Copy(pixels, 0, data.Scan0, w * h);
                } else {
                    for (int y = 0; y < h; ++y)
                        Marshal.Copy(pixels, y * w, data.Scan0 + y * data.Stride, w);
                }
            } finally {
                m_bitmap.UnlockBits(data);
            }
            if (Image != m_bitmap)
                Image = m_bitmap;
            Invalidate();
        }

        // Without a picture the preview says why.
        protected override void OnPaint(PaintEventArgs e)
        {
            base.OnPaint(e);
            if (Image != null)
                return;
            string text = !m_connected ? "Not connected"
                        : m_noMono8 ? "No preview: the camera does not deliver Mono8 frames"
                        : "Start acquisition to see frames";
            TextRenderer.DrawText(e.Graphics, text, Font, ClientRectangle, Color.Gainsboro,
                                  TextFormatFlags.HorizontalCenter | TextFormatFlags.VerticalCenter);
        }

        protected override void Dispose(bool disposing)
        {
            if (disposing) {
                Image = null;
                if (m_bitmap != null)
                    m_bitmap.Dispose();
                m_bitmap = null;
            }
            base.Dispose(disposing);
        }
    }
}
