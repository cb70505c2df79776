// One GenICam camera (GigE Vision or USB3 Vision) driven through Aravis.
//
// A GenICamDevice is what a listed real camera does; the camera classes of GenICamCameras.cpp
// forward every CameraBase operation to it. Its code is split by job: GenICamDevice.cpp (connection
// and control loss), GenICamFeatures.cpp (typed feature access and errors), GenICamStream.cpp
// (acquisition and frames), GenICamOperations.cpp (the camera operations mapped onto features)
// and GigENetwork.cpp (the GigE Vision transport). It maps each operation onto the GenICam standard
// feature names (older names as fallback, see docs/CAMERAS.md) and keeps the rules of the
// simulated cameras where a camera allows it:
// - Before Open, identity is what discovery reported; every operation that needs the device
//   answers NotOpen (queries answer NotOpen with 0 / false / empty text).
// - A value outside the camera's range (or off its increment) is refused with OutOfRange before
//   anything is written, so the device keeps its value. A feature the camera lacks gives
//   NotSupported. Image format and trigger mode cannot change while acquiring (Busy).
// - Streaming keeps a small pool of buffers; the newest complete frame is kept for GrabFrame,
//   which hands each frame to each thread once. Incomplete and lost frames are counted (GetFrameStatistics).
// - A GigE camera's control-channel privilege register is read (without taking control) before
//   Open connects: Busy at once for a camera another application holds, Timeout at once for one
//   that does not answer.
// - Control loss (the camera stops answering, or announces that another application took
//   control) ends acquisition and the connection: IsOpen and IsAcquiring turn false and the
//   operations answer ControlLost until Close or Open.
//
// Thread safety: every operation may come from any thread. One mutex serialises every request to
// the device (Aravis does not guard its feature tree); once control loss is known, requests
// waiting for it answer ControlLost without asking the camera. State queries (IsOpen,
// IsAcquiring, IsControlLost, frame counts and statistics, identity texts, GainUnit, GrabFrame's
// wait) never take that mutex: they read atomics and the frame slot, so they answer at once while
// another thread waits for a camera that no longer answers. The stream thread takes the device
// mutex only to ask a silent camera whether it still answers, and it and Aravis's heartbeat thread
// otherwise touch only the frame slot and atomics.
#pragma once

#include <Corvane2/CameraBase.h>
#include <Corvane2Camera/Cameras.h>

#include "CameraOperations.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

// Aravis's types, declared here so that this header needs no Aravis header.
typedef struct _ArvCamera ArvCamera;
typedef struct _ArvDevice ArvDevice;
typedef struct _ArvGvDevice ArvGvDevice;
typedef struct _ArvStream ArvStream;
typedef struct _ArvBuffer ArvBuffer;
typedef struct _GError GError;

namespace Corvane2Camera::detail {

struct FormatCode;

enum class Protocol { GigEVision, Usb3Vision };

/// What discovery (or a unicast query) tells about a camera before it is opened.
struct DeviceInfo {
    Protocol protocol = Protocol::GigEVision;
    std::string vendor;
    std::string model;
    std::string serial;
    std::string deviceId; // Aravis's device id, used to open a USB3 Vision camera
    std::string address;  // dotted IPv4 address of a GigE Vision camera
};

/// Guards Aravis's global device list (arv_update_device_list, arv_get_device_*, arv_open_device),
/// which has no lock of its own.
std::mutex& AravisSystemMutex();
/// Held across every call that makes Aravis read a GenICam file (arv_gv_device_new,
/// arv_open_device, arv_*_device_new): Aravis parses every GenICam file of the process through one
/// static parser state, so two parses at once corrupt each other. Taken after AravisSystemMutex
/// where both are needed.
std::mutex& GenICamParseMutex();

class GenICamDevice {
public:
    explicit GenICamDevice(DeviceInfo info);
    ~GenICamDevice();
    GenICamDevice(const GenICamDevice&) = delete;
    GenICamDevice& operator=(const GenICamDevice&) = delete;

    /// What discovery first reported; never changes.
    const DeviceInfo& Info() const { return m_info; }
    /// Discovery found the camera again, perhaps at another address.
    void Rediscovered(const DeviceInfo& info);

    // Every camera operation (CameraOperations.h). Address is where the camera was last found
    // (valid for the life of the object); GainUnit is "dB" when the camera has Gain, "raw" when it
    // has GainRaw only, "dB" before Open.
    CORVANE2CAMERA_BACKEND_OPERATIONS

    /// GigE Vision only (GigENetwork.cpp): runs `call` on the open device with the device mutex
    /// held. NotSupported for other cameras, NotOpen/ControlLost when the device cannot be used,
    /// else the status of the error `call` leaves.
    Corvane2::CameraStatus WithGvDevice(const std::function<void(ArvGvDevice*, GError**)>& call);
    /// The stream packet size chosen at the last Open (0 for USB3 Vision).
    std::uint32_t PacketSize() const;
    /// InUseElsewhere when the camera is not open here and its control-channel privilege register
    /// says an application holds it; Available otherwise (a camera that does not answer included).
    CameraAvailability Availability() const;

    /// Runs `request` on the open device under the device's request serialisation (the feature
    /// model's access, GenICamFeatureModel.cpp); NotOpen or ControlLost without running it when
    /// the device cannot be used. A request that answers ControlLost marks control as lost.
    Corvane2::CameraStatus WithDevice(const std::function<Corvane2::CameraStatus(ArvDevice*)>& request);

private:
    // Feature names chosen at Open: the first of each list that the camera implements, or null.
    struct Features {
        const char* exposure = nullptr;
        const char* gain = nullptr;
        bool gainInDecibels = true;
        const char* frameRate = nullptr;
        const char* sensorWidth = nullptr;
        const char* sensorHeight = nullptr;
        const char* firmware = nullptr;
        bool triggerSelector = false;
    };

    Corvane2::CameraStatus Done(Corvane2::CameraStatus status) const;
    /// NotOpen or ControlLost when the device cannot be used now, Ok when it can.
    Corvane2::CameraStatus UsableLocked() const;
    Corvane2::CameraStatus StatusOf(GError* error) const;
    bool Has(const char* feature) const;
    bool IsFloat(const char* feature) const;
    Corvane2::CameraStatus ReadNumber(const char* feature, double* value) const;
    /// The pixel format the camera is set to; NotSupported for one this library cannot hand out.
    Corvane2::CameraStatus ReadFormat(const FormatCode** format) const;
    /// The image format the camera is set to: width, height and pixel format.
    Corvane2::CameraStatus ReadImageFormat(std::uint32_t* width, std::uint32_t* height, const FormatCode** format) const;
    Corvane2::CameraStatus Bounds(const char* feature, double* min, double* max) const;
    Corvane2::CameraStatus WriteNumber(const char* feature, double value);
    Corvane2::CameraStatus ReadEnum(const char* feature, std::string* value) const;
    Corvane2::CameraStatus WriteEnum(const char* feature, const char* value);
    bool HasEnumEntry(const char* feature, const char* entry) const;
    Corvane2::CameraStatus ReadText(const char* feature, std::string* value) const;
    Corvane2::CameraStatus SelectFrameTrigger();
    Corvane2::CameraStatus Number(const char* feature, double* value) const;
    Corvane2::CameraStatus Number(const char* const Features::*feature, double* value) const;
    /// The lower or upper bound of a mapped feature, read now (with the device's mutex).
    Corvane2::CameraStatus Bound(const char* const Features::*feature, bool upper, double* value) const;
    Corvane2::CameraStatus NumberLocked(const char* feature, double* value) const;
    Corvane2::CameraStatus SetImageInteger(const char* feature, std::uint32_t value);
    const char* Keep(const std::string& text) const;

    void TearDownLocked(bool touchDevice);
    void StopStreamLocked(bool touchDevice);
    void UpdateSilenceLimitLocked();
    void StreamLoop();
    void MarkLost();
    static void OnControlLost(ArvDevice* device, void* self);

    const DeviceInfo m_info;
    const Corvane2::ZVTGuid m_guid;
    const std::uint64_t m_id; // unique in the process: keys what GrabFrame handed to each thread

    mutable std::mutex m_mutex; // requests to the device and its feature tree, m_features
    ArvCamera* m_camera = nullptr;
    ArvDevice* m_device = nullptr;
    unsigned long m_lostHandler = 0;
    Features m_features;
    // Texts handed out stay valid for the life of the object.
    mutable std::mutex m_textMutex; // m_texts
    mutable std::set<std::string> m_texts;
    std::atomic<const char*> m_firmware;
    std::atomic<const char*> m_userName;
    std::atomic<bool> m_gainInDecibels{true};
    std::string m_address; // where Open connects a GigE camera
    std::atomic<const char*> m_addressText;
    std::atomic<bool> m_open{false}; // connected (m_camera set); changes with m_mutex held
    std::atomic<bool> m_lost{false};
    std::atomic<std::uint32_t> m_packetSize{0};
    mutable std::atomic<Corvane2::CameraStatus> m_lastStatus{Corvane2::CameraStatus::Ok};

    // Streaming. m_stream and m_streamThread change only with m_mutex held.
    ArvStream* m_stream = nullptr;
    ArvStream* m_lostStream = nullptr; // ended without telling the camera, dropped with it
    std::thread m_streamThread;
    std::atomic<bool> m_stopStream{false};
    std::atomic<bool> m_acquiring{false};
    std::atomic<std::int64_t> m_silenceLimitMs{0};
    std::uint32_t m_frameWidth = 0;
    std::uint32_t m_frameHeight = 0;
    std::uint32_t m_framePixelFormat = 0; // the format's GenICam (PFNC) code
    std::size_t m_payloadSize = 0;        // written with both mutexes held

    mutable std::mutex m_frameMutex; // the frame slot and counters below
    std::condition_variable m_frameArrived;
    ArvBuffer* m_newest = nullptr; // newest complete frame of this acquisition
    std::uint64_t m_frameSerial = 0;  // complete frames of this object's life: never restarts
    std::uint64_t m_newestNumber = 0; // m_newest's number in that count
    std::uint64_t m_completed = 0; // since Open
    std::uint64_t m_incomplete = 0;
    std::uint64_t m_lostFrames = 0;
};

} // namespace Corvane2Camera::detail
