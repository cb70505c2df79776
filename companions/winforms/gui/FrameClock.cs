// A tick at a steady rate on the UI thread, for the control dialog's preview. WinForms' Timer on
// Mono schedules each tick one interval after the previous tick was handled, so every tick is late
// by the handling and the loop's wake-up: 50 ms gave about 64 ms. Here a thread-pool timer keeps
// the cadence (each due time is the previous due time plus the interval, so lateness does not add
// up) and posts the tick to the UI thread; a tick still waiting there is not posted again, so a
// busy UI thread is never flooded.
using System;
using System.Diagnostics;
using System.Threading;

namespace Corvane2Managed.Gui
{
    internal sealed class FrameClock : IDisposable
    {
        long m_intervalTicks;   // Stopwatch ticks, under m_gate
        int m_intervalMs;       // under m_gate
        readonly Action m_tick;
        readonly Action m_post;
        readonly object m_gate = new object();
        readonly System.Threading.Timer m_timer;
        bool m_running;     // under m_gate
        bool m_disposed;    // under m_gate
        long m_due;         // under m_gate: when the next tick is due, in Stopwatch ticks
        int m_posted;       // 1 while a tick is queued on the UI thread (Interlocked)

        /// <summary>tick runs on the UI thread every intervalMs while the clock runs.</summary>
        internal FrameClock(int intervalMs, Action tick)
        {
            m_intervalMs = intervalMs;
            m_intervalTicks = Stopwatch.Frequency * intervalMs / 1000;
            m_tick = tick;
            m_post = Deliver;
            m_timer = new System.Threading.Timer(OnTimer, null, Timeout.Infinite, Timeout.Infinite);
        }

        /// <summary>Starts or stops the ticks; set on the UI thread.</summary>
        internal bool Enabled
        {
            get {
                lock (m_gate)
                    return m_running;
            }
            set {
                lock (m_gate) {
                    if (m_disposed || m_running == value)
                        return;
                    m_running = value;
                    if (value) {
                        m_due = Stopwatch.GetTimestamp() + m_intervalTicks;
                        m_timer.Change(m_intervalMs, Timeout.Infinite);
                    } else {
                        m_timer.Change(Timeout.Infinite, Timeout.Infinite);
                    }
                }
            }
        }

        /// <summary>Changes the interval; takes effect from the next tick.</summary>
        internal int IntervalMs
        {
            set {
                lock (m_gate) {
                    m_intervalMs = Math.Max(1, value);
                    m_intervalTicks = Stopwatch.Frequency * m_intervalMs / 1000;
                }
            }
        }

        public void Dispose()
        {
            lock (m_gate) {
                if (m_disposed)
                    return;
                m_disposed = true;
                m_running = false;
                m_timer.Dispose();
            }
        }

        // On a thread-pool thread: post this tick and arm the timer for the next due time.
        void OnTimer(object state)
        {
            lock (m_gate) {
                if (!m_running)
                    return;
                long now = Stopwatch.GetTimestamp();
                m_due += m_intervalTicks;
                // After a stall of more than a tick, start afresh rather than catch up in a burst.
                if (m_due < now)
                    m_due = now + m_intervalTicks;
                long waitMs = (m_due - now) * 1000 / Stopwatch.Frequency;
                m_timer.Change(Math.Max(0, waitMs), Timeout.Infinite);
            }
            if (Interlocked.Exchange(ref m_posted, 1) == 0)
                UiThread.Post(m_post);
        }

        // On the UI thread.
        void Deliver()
        {
            Interlocked.Exchange(ref m_posted, 0);
            lock (m_gate) {
                if (!m_running)
                    return;
            }
            m_tick();
        }
    }
}
