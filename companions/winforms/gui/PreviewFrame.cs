// A frame for the control dialog's preview, made on the camera thread: the camera's frame as it
// came (kept for the pixel value under the pointer) and the picture sampled from it at the size
// and place the preview shows it (Mono8 and Mono16 as grey, RGB8, the four Bayer layouts
// demosaiced), as opaque 32-bit pixels the UI thread copies into its bitmap at once. Frames go
// between the threads through a FrameExchange: one being filled, one waiting, one shown.
using System;
using System.Drawing;
using System.Runtime.InteropServices;

namespace Corvane2Managed.Gui
{
    /// <summary>How the preview maps a frame onto its area.</summary>
    internal enum PreviewMode
    {
        Fit = 0,        // the whole frame, as large as the area allows, aspect kept
        Actual = 1,     // one camera pixel a screen pixel, panned by dragging
        Sensor = 2,     // the whole sensor, the frame at its offsets in it (region editing)
    }

    /// <summary>Where the sensor area sits in the preview in Sensor mode.</summary>
    internal struct SensorView
    {
        internal double Scale;
        internal double X, Y;   // the sensor's origin in the preview

        internal static SensorView Of(Size area, int sensorWidth, int sensorHeight)
        {
            var v = new SensorView();
            if (sensorWidth <= 0 || sensorHeight <= 0 || area.Width <= 0 || area.Height <= 0) {
                v.Scale = 1;
                return v;
            }
            v.Scale = Math.Min((double)area.Width / sensorWidth, (double)area.Height / sensorHeight);
            v.X = (area.Width - sensorWidth * v.Scale) / 2;
            v.Y = (area.Height - sensorHeight * v.Scale) / 2;
            return v;
        }
    }

    internal sealed class PreviewFrame : IDisposable
    {
        static readonly int[] s_grey = GreyPixels();

        internal byte[] Raw;            // the camera's frame, pinned while it is the buffer
        GCHandle m_pin;
        internal int Width, Height;     // of the camera's frame
        internal CameraPixelFormat Format;
        internal int[] Pixels;          // the sampled picture, PictureWidth x PictureHeight
        internal int PictureWidth, PictureHeight;
        internal Rectangle Place;       // where the picture goes in the preview
        internal int[] Columns, Rows;   // the frame's column and row of each picture pixel
        internal ulong Number;          // the camera's frame count when it was grabbed

        static int[] GreyPixels()
        {
            var pixels = new int[256];
            for (int v = 0; v < 256; ++v)
                pixels[v] = unchecked((int)0xFF000000) | (v << 16) | (v << 8) | v;
            return pixels;
        }

        internal static int BytesPerPixel(CameraPixelFormat format)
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

        /// <summary>Grabs the camera's newest frame (width x height in format) into this frame;
        /// the camera's status (Ok when a frame was copied).</summary>
        internal CameraStatus Grab(ManagedCameraBase camera, int width, int height, CameraPixelFormat format)
        {
            int bytes = BytesPerPixel(format);
            long size = (long)width * height * bytes;
            if (width <= 0 || height <= 0 || bytes == 0 || size > int.MaxValue)
                return CameraStatus.NotSupported;
            if (Raw == null || Raw.Length != size) {
                // Pinned for as long as it is the buffer: the camera library copies each frame
                // straight into it, with no marshalling copy.
                if (m_pin.IsAllocated)
                    m_pin.Free();
                Raw = new byte[size];
                m_pin = GCHandle.Alloc(Raw, GCHandleType.Pinned);
            }
            CameraStatus status = camera.GrabRawFrame(m_pin.AddrOfPinnedObject(), Raw.Length, 0);
            if (status == CameraStatus.Ok) {
                Width = width;
                Height = height;
                Format = format;
            }
            return status;
        }

        /// <summary>Samples the picture for a preview area of that size in that mode (pan: the
        /// frame's top-left pixel shown in Actual mode; sensor and offsets: for Sensor mode).</summary>
        internal void Sample(Size area, PreviewMode mode, Point pan, int sensorWidth, int sensorHeight,
                             int offsetX, int offsetY)
        {
            bool bayer = Format >= CameraPixelFormat.BayerRG8;
            int sourceWidth = bayer ? Width & ~1 : Width;
            int sourceHeight = bayer ? Height & ~1 : Height;
            if (sourceWidth <= 0 || sourceHeight <= 0 || area.Width <= 0 || area.Height <= 0) {
                PictureWidth = PictureHeight = 0;
                return;
            }
            double scale;
            int x0 = 0, y0 = 0, w, h;
            Point at;
            if (mode == PreviewMode.Actual) {
                scale = 1;
                w = Math.Min(sourceWidth, area.Width);
                h = Math.Min(sourceHeight, area.Height);
                x0 = Math.Max(0, Math.Min(pan.X, sourceWidth - w));
                y0 = Math.Max(0, Math.Min(pan.Y, sourceHeight - h));
                at = new Point((area.Width - w) / 2, (area.Height - h) / 2);
            } else if (mode == PreviewMode.Sensor && sensorWidth > 0 && sensorHeight > 0) {
                SensorView view = SensorView.Of(area, sensorWidth, sensorHeight);
                scale = view.Scale;
                w = Math.Max(1, (int)Math.Round(sourceWidth * scale));
                h = Math.Max(1, (int)Math.Round(sourceHeight * scale));
                at = new Point((int)Math.Round(view.X + offsetX * scale), (int)Math.Round(view.Y + offsetY * scale));
            } else {
                scale = Math.Min((double)area.Width / sourceWidth, (double)area.Height / sourceHeight);
                w = Math.Max(1, Math.Min(area.Width, (int)Math.Round(sourceWidth * scale)));
                h = Math.Max(1, Math.Min(area.Height, (int)Math.Round(sourceHeight * scale)));
                at = new Point((area.Width - w) / 2, (area.Height - h) / 2);
            }
            if (Pixels == null || Pixels.Length != w * h)
                Pixels = new int[w * h];
            if (Columns == null || Columns.Length != w)
                Columns = new int[w];
            if (Rows == null || Rows.Length != h)
                Rows = new int[h];
            for (int x = 0; x < w; ++x)
                Columns[x] = Math.Min(sourceWidth - 1, x0 + (int)(x / scale));
            for (int y = 0; y < h; ++y)
                Rows[y] = Math.Min(sourceHeight - 1, y0 + (int)(y / scale));
            PictureWidth = w;
            PictureHeight = h;
            Place = new Rectangle(at, new Size(w, h));
            switch (Format) {
            case CameraPixelFormat.Mono8: SampleMono8(w, h); break;
            case CameraPixelFormat.Mono16: SampleMono16(w, h); break;
            case CameraPixelFormat.Rgb8: SampleRgb8(w, h); break;
            default: SampleBayer(w, h); break;
            }
        }

        static int Rgb(int r, int g, int b)
        {
            return unchecked((int)0xFF000000) | (r << 16) | (g << 8) | b;
        }

        void SampleMono8(int w, int h)
        {
            byte[] frame = Raw;
            int[] pixels = Pixels, grey = s_grey, columns = Columns;
            int i = 0;
            for (int y = 0; y < h; ++y) {
                int source = Rows[y] * Width;
                for (int x = 0; x < w; ++x)
                    pixels[i++] = grey[frame[source + columns[x]]];
            }
        }

        // Mono16 (little-endian) scaled so that the brightest sample's top bit is the top bit shown:
        // a camera whose samples hold 10 or 12 bits is not shown almost black.
        void SampleMono16(int w, int h)
        {
            byte[] frame = Raw;
            int[] pixels = Pixels, columns = Columns;
            int max = 0;
            for (int y = 0; y < h; ++y) {
                int source = 2 * Rows[y] * Width;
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
                int source = 2 * Rows[y] * Width;
                for (int x = 0; x < w; ++x) {
                    int at = source + 2 * columns[x];
                    pixels[i++] = s_grey[(frame[at] | (frame[at + 1] << 8)) >> shift];
                }
            }
        }

        void SampleRgb8(int w, int h)
        {
            byte[] frame = Raw;
            int[] pixels = Pixels, columns = Columns;
            int i = 0;
            for (int y = 0; y < h; ++y) {
                int source = 3 * Rows[y] * Width;
                for (int x = 0; x < w; ++x) {
                    int at = source + 3 * columns[x];
                    pixels[i++] = Rgb(frame[at], frame[at + 1], frame[at + 2]);
                }
            }
        }

        // Offsets of red and blue in the 2x2 cell: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
        static void BayerSites(CameraPixelFormat format, out int red, out int blue)
        {
            switch (format) {
            case CameraPixelFormat.BayerRG8: red = 0; blue = 3; break;
            case CameraPixelFormat.BayerGR8: red = 1; blue = 2; break;
            case CameraPixelFormat.BayerGB8: red = 2; blue = 1; break;
            default: red = 3; blue = 0; break; // BayerBG8
            }
        }

        // Each shown pixel takes the colours of the 2x2 Bayer cell it falls in: red and blue from
        // their sites, green as the mean of the two green sites.
        void SampleBayer(int w, int h)
        {
            int red, blue;
            BayerSites(Format, out red, out blue);
            int green1 = red == 0 || red == 3 ? 1 : 0;
            int green2 = 3 - green1;
            int width = Width;
            int[] offset = { 0, 1, width, width + 1 };
            byte[] frame = Raw;
            int[] pixels = Pixels, columns = Columns;
            int i = 0;
            for (int y = 0; y < h; ++y) {
                int row = (Rows[y] & ~1) * width;
                for (int x = 0; x < w; ++x) {
                    int cell = row + (columns[x] & ~1);
                    pixels[i++] = Rgb(frame[cell + offset[red]],
                                      (frame[cell + offset[green1]] + frame[cell + offset[green2]]) >> 1,
                                      frame[cell + offset[blue]]);
                }
            }
        }

        /// <summary>The frame's pixel shown at point p of the preview, as text ("" outside it).</summary>
        internal string ValueAt(Point p)
        {
            int px = p.X - Place.X, py = p.Y - Place.Y;
            if (Raw == null || px < 0 || py < 0 || px >= PictureWidth || py >= PictureHeight)
                return "";
            int x = Columns[px], y = Rows[py];
            int i = y * Width + x;
            string value;
            switch (Format) {
            case CameraPixelFormat.Mono8:
                value = Raw[i].ToString();
                break;
            case CameraPixelFormat.Mono16:
                value = (Raw[2 * i] | (Raw[2 * i + 1] << 8)).ToString();
                break;
            case CameraPixelFormat.Rgb8:
                value = string.Format("R {0} G {1} B {2}", Raw[3 * i], Raw[3 * i + 1], Raw[3 * i + 2]);
                break;
            default: {
                int red, blue;
                BayerSites(Format, out red, out blue);
                int site = (y & 1) * 2 + (x & 1);
                string colour = site == red ? "red" : site == blue ? "blue" : "green";
                value = Raw[i] + " (" + colour + ")";
                break;
            }
            }
            return string.Format("x {0}, y {1}: {2}", x, y, value);
        }

        public void Dispose()
        {
            if (m_pin.IsAllocated)
                m_pin.Free();
            Raw = null;
        }
    }

    /// <summary>Hands frames from the camera thread to the UI thread: the one being filled, the
    /// newest one waiting, and the one shown; a frame that waited while a newer came is reused.</summary>
    internal sealed class FrameExchange
    {
        readonly object m_gate = new object();
        PreviewFrame m_free1, m_free2;  // under m_gate
        PreviewFrame m_waiting;         // under m_gate

        /// <summary>A frame to fill (camera thread).</summary>
        internal PreviewFrame Take()
        {
            lock (m_gate) {
                PreviewFrame f = m_free1 ?? m_free2;
                if (f == m_free1)
                    m_free1 = null;
                else
                    m_free2 = null;
                return f ?? new PreviewFrame();
            }
        }

        /// <summary>Offers a filled frame (camera thread); true when none was waiting, so the UI
        /// thread must be told.</summary>
        internal bool Offer(PreviewFrame frame)
        {
            lock (m_gate) {
                PreviewFrame old = m_waiting;
                m_waiting = frame;
                if (old != null)
                    ReturnLocked(old);
                return old == null;
            }
        }

        /// <summary>The newest frame waiting, or null (UI thread).</summary>
        internal PreviewFrame Collect()
        {
            lock (m_gate) {
                PreviewFrame f = m_waiting;
                m_waiting = null;
                return f;
            }
        }

        /// <summary>Gives back a frame that is no longer shown, or that was not offered.</summary>
        internal void Return(PreviewFrame frame)
        {
            if (frame == null)
                return;
            lock (m_gate)
                ReturnLocked(frame);
        }

        void ReturnLocked(PreviewFrame frame)
        {
            if (m_free1 == null)
                m_free1 = frame;
            else if (m_free2 == null)
                m_free2 = frame;
            else
                frame.Dispose();
        }
    }
}
