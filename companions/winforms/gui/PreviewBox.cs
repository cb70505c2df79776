// The control dialog's live preview: a picture box that shows a camera's frame sampled down to at
// most its own size (Mono8 and Mono16 as grey, RGB8, the four Bayer layouts demosaiced), or says
// why there is no picture.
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
        GCHandle m_framePin;
        int[] m_pixels;
        Bitmap m_bitmap;
        bool m_unsupported;     // the camera's frames are in a format the preview cannot show
        bool m_connected;
        bool m_formatKnown;     // m_width, m_height and m_format were read for this acquisition
        int m_width, m_height;
        CameraPixelFormat m_format;
        int[] m_columns, m_rows;    // the source column and row of each shown pixel
        int m_sourceWidth, m_sourceHeight;

        internal PreviewBox()
        {
            Size = new Size(PreviewWidth, PreviewHeight);
            SizeMode = PictureBoxSizeMode.CenterImage;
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
            m_unsupported = false;
            m_formatKnown = false;
            Image = null;
            if (m_bitmap != null) {
                m_bitmap.Dispose();
                m_bitmap = null;
            }
            Invalidate();
        }

        /// <summary>The camera's image format may have changed: read it again before the next frame.</summary>
        internal void ForgetFormat()
        {
            m_formatKnown = false;
        }

        static int BytesPerPixel(CameraPixelFormat format)
        {
            switch (format) {
            case CameraPixelFormat.Mono8:
            case CameraPixelFormat.BayerRG8:
            case CameraPixelFormat.BayerGR8:
            case CameraPixelFormat.BayerGB8:
            case CameraPixelFormat.BayerBG8:
                return 1;
            case CameraPixelFormat.Mono16:
                return 2;
            case CameraPixelFormat.Rgb8:
                return 3;
            default:
                return 0;
            }
        }

        /// <summary>Grabs the camera's current frame and shows it.</summary>
        internal void Render(ManagedCameraBase camera)
        {
            // The format cannot change while the camera acquires: it is read once per acquisition.
            if (!m_formatKnown) {
                m_width = camera.Width;
                m_height = camera.Height;
                m_format = camera.PixelFormat;
                m_formatKnown = true;
            }
            int width = m_width;
            int height = m_height;
            int bytes = BytesPerPixel(m_format);
            long size = (long)width * height * bytes;
            if (width <= 0 || height <= 0 || bytes == 0 || size > int.MaxValue) {
                SetUnsupported(true);
                return;
            }
            if (m_frame == null || m_frame.Length != size) {
                // Pinned for as long as it is the frame buffer: the camera library copies each
                // frame straight into it, with no marshalling copy.
                if (m_framePin.IsAllocated)
                    m_framePin.Free();
                m_frame = new byte[size];
                m_framePin = GCHandle.Alloc(m_frame, GCHandleType.Pinned);
            }
            CameraStatus status = camera.GrabRawFrame(m_framePin.AddrOfPinnedObject(), m_frame.Length, 0);
            if (status == CameraStatus.BufferTooSmall)
                m_formatKnown = false; // the camera's format changed behind the preview's back
            SetUnsupported(status == CameraStatus.NotSupported);
            if (status != CameraStatus.Ok)
                return;

            // Sample the frame down to at most the preview's size, as opaque 32-bit pixels,
            // built in one array and copied into the bitmap at once (its rows are w * 4 bytes).
            // ARGB, the format GDI+ keeps bitmaps in: unlocking bits of another format converts
            // them pixel by pixel, which took a third of the preview's CPU time.
            bool bayer = m_format >= CameraPixelFormat.BayerRG8;
            int sourceWidth = bayer ? width & ~1 : width;
            int sourceHeight = bayer ? height & ~1 : height;
            if (sourceWidth <= 0 || sourceHeight <= 0)
                return;
            // The picture fits the box's inside at the frame's aspect, nearest sample per pixel,
            // and is drawn unscaled: scaling in GDI+ cost more than everything else per frame.
            Size inside = ClientSize;
            double scale = Math.Min(1.0, Math.Min((double)inside.Width / sourceWidth,
                                                  (double)inside.Height / sourceHeight));
            int w = Math.Max(1, (int)(sourceWidth * scale));
            int h = Math.Max(1, (int)(sourceHeight * scale));
            if (m_bitmap == null || m_bitmap.Width != w || m_bitmap.Height != h ||
                m_columns == null || m_sourceWidth != sourceWidth || m_sourceHeight != sourceHeight) {
                Image = null;
                if (m_bitmap != null)
                    m_bitmap.Dispose();
                m_bitmap = new Bitmap(w, h, PixelFormat.Format32bppArgb);
                m_pixels = new int[w * h];
                m_columns = new int[w];
                m_rows = new int[h];
                for (int x = 0; x < w; ++x)
                    m_columns[x] = (int)((long)x * sourceWidth / w);
                for (int y = 0; y < h; ++y)
                    m_rows[y] = (int)((long)y * sourceHeight / h);
                m_sourceWidth = sourceWidth;
                m_sourceHeight = sourceHeight;
            }
            switch (m_format) {
            case CameraPixelFormat.Mono8: SampleMono8(width, w, h); break;
            case CameraPixelFormat.Mono16: SampleMono16(width, w, h); break;
            case CameraPixelFormat.Rgb8: SampleRgb8(width, w, h); break;
            default: SampleBayer(width, w, h, m_format); break;
            }
            BitmapData data = m_bitmap.LockBits(new Rectangle(0, 0, w, h), ImageLockMode.WriteOnly,
                                                PixelFormat.Format32bppArgb);
            try {
                if (data.Stride == w * 4) {
                    Marshal.Copy(m_pixels, 0, data.Scan0, w * h);
                } else {
                    for (int y = 0; y < h; ++y)
                        Marshal.Copy(m_pixels, y * w, data.Scan0 + y * data.Stride, w);
                }
            } finally {
                m_bitmap.UnlockBits(data);
            }
            if (Image != m_bitmap)
                Image = m_bitmap;
            Invalidate();
        }

        void SetUnsupported(bool unsupported)
        {
            if (unsupported == m_unsupported)
                return;
            m_unsupported = unsupported;
            if (unsupported)
                Image = null; // the caption says why
            Invalidate();
        }

        static int Rgb(int r, int g, int b)
        {
            return unchecked((int)0xFF000000) | (r << 16) | (g << 8) | b;
        }

        void SampleMono8(int width, int w, int h)
        {
            byte[] frame = m_frame;
            int[] pixels = m_pixels;
            int[] grey = s_grey;
            int[] columns = m_columns;
            int i = 0;
            for (int y = 0; y < h; ++y) {
                int source = m_rows[y] * width;
                for (int x = 0; x < w; ++x)
                    pixels[i++] = grey[frame[source + columns[x]]];
            }
        }

        // Mono16 (little-endian) scaled so that the brightest sample's top bit is the top bit shown:
        // a camera whose samples hold 10 or 12 bits is not shown almost black.
        void SampleMono16(int width, int w, int h)
        {
            byte[] frame = m_frame;
            int[] pixels = m_pixels;
            int[] columns = m_columns;
            int max = 0;
            for (int y = 0; y < h; ++y) {
                int source = 2 * m_rows[y] * width;
                for (int x = 0; x < w; ++x) {
                    int at = source + 2 * columns[x];
                    int v = frame[at] | (frame[at + 1] << 8);
                    if (v > max)
                        max = v;
                }
            }
            int shift = 0;
            while ((max >> shift) > 255)
                ++shift;
            int i = 0;
            for (int y = 0; y < h; ++y) {
                int source = 2 * m_rows[y] * width;
                for (int x = 0; x < w; ++x) {
                    int at = source + 2 * columns[x];
                    pixels[i++] = s_grey[(frame[at] | (frame[at + 1] << 8)) >> shift];
                }
            }
        }

        void SampleRgb8(int width, int w, int h)
        {
            byte[] frame = m_frame;
            int[] pixels = m_pixels;
            int[] columns = m_columns;
            int i = 0;
            for (int y = 0; y < h; ++y) {
                int source = 3 * m_rows[y] * width;
                for (int x = 0; x < w; ++x) {
                    int at = source + 3 * columns[x];
                    pixels[i++] = Rgb(frame[at], frame[at + 1], frame[at + 2]);
                }
            }
        }

        // Each shown pixel takes the colours of the 2x2 Bayer cell it falls in: red and blue from
        // their sites, green as the mean of the two green sites.
        void SampleBayer(int width, int w, int h, CameraPixelFormat format)
        {
            // Offsets of red and blue in the cell: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
            int red, blue;
            switch (format) {
            case CameraPixelFormat.BayerRG8: red = 0; blue = 3; break;
            case CameraPixelFormat.BayerGR8: red = 1; blue = 2; break;
            case CameraPixelFormat.BayerGB8: red = 2; blue = 1; break;
            default: red = 3; blue = 0; break; // BayerBG8
            }
            int green1 = red == 0 || red == 3 ? 1 : 0;
            int green2 = 3 - green1;
            int[] offset = { 0, 1, width, width + 1 };
            byte[] frame = m_frame;
            int[] pixels = m_pixels;
            int i = 0;
            int[] columns = m_columns;
            for (int y = 0; y < h; ++y) {
                int row = (m_rows[y] & ~1) * width;
                for (int x = 0; x < w; ++x) {
                    int cell = row + (columns[x] & ~1);
                    pixels[i++] = Rgb(frame[cell + offset[red]],
                                      (frame[cell + offset[green1]] + frame[cell + offset[green2]]) >> 1,
                                      frame[cell + offset[blue]]);
                }
            }
        }

        // Without a picture the preview says why.
        protected override void OnPaint(PaintEventArgs e)
        {
            base.OnPaint(e);
            if (Image != null)
                return;
            string text = !m_connected ? "Not connected"
                        : m_unsupported ? "No preview: the camera's pixel format cannot be shown"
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
            if (m_framePin.IsAllocated)
                m_framePin.Free();
            base.Dispose(disposing);
        }
    }
}
