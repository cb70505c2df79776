// A camera frame as a PNG file, as the camera sent it (not the scaled preview): Mono8 as 8-bit
// grey, Mono16 as 16-bit grey, RGB8 as RGB, the Bayer layouts demosaiced to RGB (each 2 x 2 cell's
// colours, green averaged, for the cell's four pixels). The drawing library cannot write 16-bit
// PNG, so the file is written here: signature, IHDR, one IDAT holding a zlib stream of stored
// (uncompressed) deflate blocks with its Adler-32, IEND, each chunk with its CRC-32.
using System;
using System.IO;
using System.Text;

namespace Corvane2Managed.Gui
{
    internal static class SnapshotPng
    {
        /// <summary>Writes width x height pixels of raw (the camera's bytes in format) to path,
        /// through a file beside it renamed over it, so a failed write leaves no half file.</summary>
        internal static void Write(string path, byte[] raw, int width, int height, CameraPixelFormat format)
        {
            if (width <= 0 || height <= 0)
                throw new ArgumentException("The frame has no pixels.");
            int channels = format == CameraPixelFormat.Mono8 || format == CameraPixelFormat.Mono16 ? 1 : 3;
            int depth = format == CameraPixelFormat.Mono16 ? 16 : 8;
            int bytesIn = format == CameraPixelFormat.Mono16 ? 2 : format == CameraPixelFormat.Rgb8 ? 3 : 1;
            if ((long)width * height * bytesIn > raw.LongLength)
                throw new ArgumentException("The frame is smaller than its format and size say.");
            int stride = width * channels * depth / 8;
            var rows = new byte[(long)(stride + 1) * height];
            for (int y = 0; y < height; ++y) {
                long at = (long)y * (stride + 1);
                rows[at] = 0;  // filter: none
                FillRow(raw, width, height, y, format, rows, at + 1);
            }
            string part = path + ".part";
            using (var file = new FileStream(part, FileMode.Create, FileAccess.Write)) {
                file.Write(new byte[] { 137, 80, 78, 71, 13, 10, 26, 10 }, 0, 8);
                var header = new byte[13];
                BigEndian(header, 0, (uint)width);
                BigEndian(header, 4, (uint)height);
                header[8] = (byte)depth;
                header[9] = (byte)(channels == 1 ? 0 : 2);  // grey or RGB
                Chunk(file, "IHDR", header);
                Chunk(file, "IDAT", Zlib(rows));
                Chunk(file, "IEND", new byte[0]);
            }
            if (File.Exists(path))
                File.Delete(path);
            File.Move(part, path);
        }

        static void FillRow(byte[] raw, int width, int height, int y, CameraPixelFormat format, byte[] rows, long at)
        {
            switch (format) {
            case CameraPixelFormat.Mono8:
                Buffer.BlockCopy(raw, y * width, rows, (int)at, width);
                return;
            case CameraPixelFormat.Mono16:
                // The camera's Mono16 is little-endian; PNG's samples are big-endian.
                for (int x = 0; x < width; ++x) {
                    long i = ((long)y * width + x) * 2;
                    rows[at + 2 * x] = raw[i + 1];
                    rows[at + 2 * x + 1] = raw[i];
                }
                return;
            case CameraPixelFormat.Rgb8:
                Buffer.BlockCopy(raw, y * width * 3, rows, (int)at, width * 3);
                return;
            default:
                Demosaic(raw, width, height, y, format, rows, at);
                return;
            }
        }

        // The colour of the 2 x 2 cell that holds each pixel (the last row or column of an odd
        // size uses the cell before it).
        static void Demosaic(byte[] raw, int width, int height, int y, CameraPixelFormat format, byte[] rows, long at)
        {
            // Where red sits in the cell: (rx, ry); blue is at the other corner.
            int rx, ry;
            switch (format) {
            case CameraPixelFormat.BayerRG8: rx = 0; ry = 0; break;
            case CameraPixelFormat.BayerGR8: rx = 1; ry = 0; break;
            case CameraPixelFormat.BayerGB8: rx = 0; ry = 1; break;
            default: rx = 1; ry = 1; break; // BayerBG8
            }
            int cy = Math.Min(y & ~1, Math.Max(0, height - 2));
            for (int x = 0; x < width; ++x) {
                int cx = Math.Min(x & ~1, Math.Max(0, width - 2));
                if (width < 2 || height < 2) {
                    byte v = raw[(long)y * width + x];
                    rows[at + 3 * x] = rows[at + 3 * x + 1] = rows[at + 3 * x + 2] = v;
                    continue;
                }
                int r = raw[(long)(cy + ry) * width + cx + rx];
                int b = raw[(long)(cy + 1 - ry) * width + cx + 1 - rx];
                int g = (raw[(long)(cy + ry) * width + cx + 1 - rx] + raw[(long)(cy + 1 - ry) * width + cx + rx] + 1) / 2;
                rows[at + 3 * x] = (byte)r;
                rows[at + 3 * x + 1] = (byte)g;
                rows[at + 3 * x + 2] = (byte)b;
            }
        }

        static byte[] Zlib(byte[] data)
        {
            const int Block = 65535;
            int blocks = Math.Max(1, (data.Length + Block - 1) / Block);
            var output = new byte[2 + data.LongLength + 5L * blocks + 4];
            output[0] = 0x78;  // deflate, 32 KiB window
            output[1] = 0x01;  // no preset dictionary, fastest; (0x7801 % 31 == 0)
            long o = 2;
            for (int i = 0; i < blocks; ++i) {
                int start = i * Block;
                int length = Math.Min(Block, data.Length - start);
                output[o++] = (byte)(i == blocks - 1 ? 1 : 0);  // BFINAL, BTYPE 00: stored
                output[o++] = (byte)length;
                output[o++] = (byte)(length >> 8);
                output[o++] = (byte)~length;
                output[o++] = (byte)(~length >> 8);
                Buffer.BlockCopy(data, start, output, (int)o, length);
                o += length;
            }
            BigEndian(output, (int)o, Adler32(data));
            return output;
        }

        static uint Adler32(byte[] data)
        {
            uint a = 1, b = 0;
            int i = 0;
            while (i < data.Length) {
                int n = Math.Min(5552, data.Length - i);  // no overflow before the modulo
                for (int end = i + n; i < end; ++i) {
                    a += data[i];
                    b += a;
                }
                a %= 65521;
                b %= 65521;
            }
            return (b << 16) | a;
        }

        static readonly uint[] s_crc = MakeCrcTable();

        static uint[] MakeCrcTable()
        {
            var table = new uint[256];
            for (uint n = 0; n < 256; ++n) {
                uint c = n;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                table[n] = c;
            }
            return table;
        }

        static void Chunk(Stream file, string type, byte[] data)
        {
            var length = new byte[4];
            BigEndian(length, 0, (uint)data.Length);
            file.Write(length, 0, 4);
            byte[] name = Encoding.ASCII.GetBytes(type);
            file.Write(name, 0, 4);
            file.Write(data, 0, data.Length);
            uint crc = 0xFFFFFFFFu;
            foreach (byte b in name)
                crc = s_crc[(crc ^ b) & 0xFF] ^ (crc >> 8);
            foreach (byte b in data)
                crc = s_crc[(crc ^ b) & 0xFF] ^ (crc >> 8);
            var tail = new byte[4];
            BigEndian(tail, 0, crc ^ 0xFFFFFFFFu);
            file.Write(tail, 0, 4);
        }

        static void BigEndian(byte[] buffer, int at, uint value)
        {
            buffer[at] = (byte)(value >> 24);
            buffer[at + 1] = (byte)(value >> 16);
            buffer[at + 2] = (byte)(value >> 8);
            buffer[at + 3] = (byte)value;
        }
    }
}
