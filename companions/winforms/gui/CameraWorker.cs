// The control dialog's camera thread: every call the dialog makes to its camera runs here, one at
// a time, in the order asked, and a poll runs at the preview's cadence between them. The UI thread
// only queues work and is told the results (UiThread.Post), so it paints and answers while a
// camera takes seconds to answer or never does.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Threading;

namespace Corvane2Managed.Gui
{
    internal sealed class CameraWorker : IDisposable
    {
        readonly object m_gate = new object();
        readonly Queue<Action> m_requests = new Queue<Action>();   // under m_gate
        readonly Action m_poll;
        readonly Action<Exception> m_failed;
        readonly Thread m_thread;
        bool m_polling;     // under m_gate
        bool m_stopping;    // under m_gate
        long m_due;         // under m_gate: the next poll, in Stopwatch ticks
        long m_intervalTicks = Stopwatch.Frequency / 20;  // under m_gate

        /// <summary>poll runs on the worker at the interval while polling is on; failed gets what
        /// a request or the poll threw (on the worker).</summary>
        internal CameraWorker(Action poll, Action<Exception> failed)
        {
            m_poll = poll;
            m_failed = failed;
            m_thread = new Thread(Loop) { IsBackground = true, Name = "Corvane2 camera control" };
            m_thread.Start();
        }

        /// <summary>Queues a request; returns at once.</summary>
        internal void Enqueue(Action request)
        {
            lock (m_gate) {
                if (m_stopping)
                    return;
                m_requests.Enqueue(request);
                Monitor.Pulse(m_gate);
            }
        }

        internal bool Polling
        {
            set {
                lock (m_gate) {
                    if (m_polling == value)
                        return;
                    m_polling = value;
                    m_due = Stopwatch.GetTimestamp();
                    Monitor.Pulse(m_gate);
                }
            }
        }

        internal int IntervalMs
        {
            set {
                lock (m_gate)
                    m_intervalTicks = Stopwatch.Frequency * Math.Max(1, value) / 1000;
            }
        }

        /// <summary>Whether this is the worker's thread.</summary>
        internal bool OnWorker { get { return Thread.CurrentThread == m_thread; } }

        /// <summary>Runs request on the worker after everything queued before it and waits for it,
        /// at most timeoutMs; false when it did not end in time.</summary>
        internal bool RunAndWait(Action request, int timeoutMs)
        {
            if (OnWorker) {
                request();
                return true;
            }
            using (var done = new ManualResetEvent(false)) {
                bool queued;
                lock (m_gate) {
                    queued = !m_stopping;
                    if (queued) {
                        m_requests.Enqueue(() => {
                            try {
                                request();
                            } finally {
                                done.Set();
                            }
                        });
                        Monitor.Pulse(m_gate);
                    }
                }
                return queued && done.WaitOne(timeoutMs);
            }
        }

        public void Dispose()
        {
            lock (m_gate) {
                m_stopping = true;
                m_requests.Clear();
                Monitor.Pulse(m_gate);
            }
        }

        void Loop()
        {
            while (true) {
                Action next;
                lock (m_gate) {
                    while (true) {
                        if (m_stopping)
                            return;
                        if (m_requests.Count > 0) {
                            next = m_requests.Dequeue();
                            break;
                        }
                        long now = Stopwatch.GetTimestamp();
                        if (m_polling && now >= m_due) {
                            // Each due time is the previous one plus the interval, so the cadence
                            // keeps; after a stall the polls start afresh instead of catching up.
                            m_due += m_intervalTicks;
                            if (m_due < now)
                                m_due = now + m_intervalTicks;
                            next = m_poll;
                            break;
                        }
                        int waitMs = m_polling
                            ? (int)Math.Max(1, (m_due - now) * 1000 / Stopwatch.Frequency)
                            : Timeout.Infinite;
                        Monitor.Wait(m_gate, waitMs);
                    }
                }
                try {
                    next();
                } catch (Exception e) {
                    m_failed(e);
                }
            }
        }
    }
}
