// GenICamDevice's connection: opening and closing the camera, reset, and control loss.
#include "GenICamSupport.h"
#include "GigENetworkPrivate.h"

#include "CameraIdentifier.h"
#include "GigEPrivilege.h"

#include <cstring>
#include <initializer_list>
#include <thread>

namespace Corvane2Camera::detail {

using Corvane2::CameraStatus;
using Corvane2::PixelFormat;
using Corvane2::TriggerSource;

namespace {

std::uint64_t NextDeviceId()
{
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}

// These spellings go into the hash behind the camera's identifier and match the protocol names
// that discovery gets from Aravis. Changing one would change the identifier of every camera of
// that protocol.
const char* ProtocolName(Protocol protocol)
{
    return protocol == Protocol::GigEVision ? "GigEVision" : "USB3Vision";
}

} // namespace

void DropWithoutWaiting(std::vector<gpointer> objects)
{
    std::thread([objects = std::move(objects)] {
        for (gpointer object : objects)
            if (object != nullptr)
                UnrefStreamObject(object); // a stream, or the camera that ends the streams it holds
    }).detach();
}

// Guards Aravis's process-wide device list. Discovery rebuilds and reads it and a USB3 Vision open
// looks a camera up in it; neither may see the other's half-done work. Opening a GigE Vision
// camera by address does not take this mutex.
std::mutex& AravisSystemMutex()
{
    static std::mutex* const mutex = new std::mutex; // never destroyed: used until exit
    return *mutex;
}

std::mutex& GenICamParseMutex()
{
    static std::mutex* const mutex = new std::mutex; // never destroyed: used until exit
    return *mutex;
}

GenICamDevice::GenICamDevice(DeviceInfo info)
    : m_info(std::move(info)),
      m_guid(DeriveCameraGuid(ProtocolName(m_info.protocol), m_info.vendor, m_info.model, m_info.serial)),
      m_id(NextDeviceId()),
      m_firmware(Keep("")), m_userName(m_firmware.load()), m_address(m_info.address), m_addressText(Keep(m_address))
{
}

// Listed cameras live until exit; this runs only for a camera that was never listed.
GenICamDevice::~GenICamDevice()
{
    std::lock_guard lock(m_mutex);
    TearDownLocked(!m_lost);
}

// Called when discovery or AddGigECamera finds a listed camera again. While a connection object
// exists the address is left alone, so the address shown stays the one that connection was made
// to.
void GenICamDevice::Rediscovered(const DeviceInfo& info)
{
    std::lock_guard lock(m_mutex);
    if (m_camera == nullptr && info.address != m_address) {
        m_address = info.address; // takes effect at the next Open
        m_addressText = Keep(m_address);
    }
}

// --- connection ---------------------------------------------------------------------------------

void GenICamDevice::OnControlLost(ArvDevice*, void* self)
{
    // The pointer is the one given to g_signal_connect in Open. The object must not go away while
    // the handler is connected, which is why TearDownLocked disconnects it.
    static_cast<GenICamDevice*>(self)->MarkLost();
}

// Runs on Aravis's threads and on callers' threads: atomics and the frame slot only.
void GenICamDevice::MarkLost()
{
    // Both flags are set before the frame mutex is taken. A GrabFrame that tested its condition
    // earlier is then already waiting and gets the notification; one that tests later sees the
    // flag. m_mutex is not taken, because the loss is often noticed inside a call that already
    // holds it. For the same reason callers must not hold m_frameMutex here.
    m_lost = true;
    m_acquiring = false;
    std::lock_guard lock(m_frameMutex);
    m_frameArrived.notify_all();
}

CameraStatus GenICamDevice::Open()
{
    std::lock_guard lock(m_mutex);
    if (m_camera != nullptr && !m_lost)
        return Done(CameraStatus::Ok);
    TearDownLocked(false); // after control loss: drop the old connection without talking to it

    ErrorHolder error;
    ArvDevice* device = nullptr;
    if (m_info.protocol == Protocol::GigEVision) {
        // Asked first, without taking control: a camera that does not answer, or that another
        // application holds, is answered at once, and neither keeps other opens waiting on the
        // parse below. (Taking over a held camera would wait out Aravis's retries, 5 s.)
        switch (QueryControlPrivilege(m_address)) {
        case ControlPrivilege::NoAnswer:
            m_lost = false;
            return Done(CameraStatus::Timeout);
        case ControlPrivilege::HeldByAnApplication:
            return Done(CameraStatus::Busy); // not this process: it has no connection
        case ControlPrivilege::Free:
            break;
        }
        // Straight to the camera's address: unicast only, whatever discovery knows.
        std::lock_guard parse(GenICamParseMutex());
        device = OpenGigEDevice(m_address, &error);
    } else {
        std::lock_guard system(AravisSystemMutex());
        std::lock_guard parse(GenICamParseMutex());
        device = arv_open_device(m_info.deviceId.c_str(), &error);
    }
    if (device == nullptr) {
        // Nothing answered: for a camera that was never reached that is a timeout, not a loss.
        const CameraStatus status = error ? StatusOf(error.error) : CameraStatus::Timeout;
        m_lost = false;
        return Done(status == CameraStatus::ControlLost ? CameraStatus::Timeout : status);
    }

    // A camera that another application controls gives read-only access only.
    if (ARV_IS_GV_DEVICE(device) && !arv_gv_device_is_controller(ARV_GV_DEVICE(device))) {
        g_object_unref(device);
        return Done(CameraStatus::Busy);
    }
    ArvCamera* camera = arv_camera_new_with_device(device, &error);
    g_object_unref(device); // the camera holds its own reference
    if (camera == nullptr)
        return Done(CameraStatus::NotSupported);

    m_camera = camera;
    m_device = arv_camera_get_device(camera);
    // Aravis would write an out-of-range value as given; the bounds are checked here as well.
    arv_camera_set_range_check_policy(camera, ARV_RANGE_CHECK_POLICY_ENABLE);
    m_lostHandler = g_signal_connect(m_device, "control-lost", G_CALLBACK(OnControlLost), this);

    auto pick = [this](std::initializer_list<const char*> names) -> const char* {
        for (const char* name : names)
            if (Has(name))
                return name;
        return nullptr;
    };
    // The largest stream packet that reaches this machine, where the camera can fire a test packet.
    ErrorHolder packetError;
    m_packetSize = ARV_IS_GV_DEVICE(m_device) ? arv_camera_gv_auto_packet_size(camera, &packetError) : 0;

    m_features = Features{};
    m_features.exposure = pick({"ExposureTime", "ExposureTimeAbs"});
    m_features.gain = pick({"Gain", "GainRaw"});
    m_features.gainInDecibels = m_features.gain == nullptr || std::strcmp(m_features.gain, "Gain") == 0;
    m_gainInDecibels = m_features.gainInDecibels;
    m_features.frameRate = pick({"AcquisitionFrameRate", "AcquisitionFrameRateAbs"});
    m_features.sensorWidth = pick({"SensorWidth", "WidthMax"});
    m_features.sensorHeight = pick({"SensorHeight", "HeightMax"});
    m_features.firmware = pick({"DeviceFirmwareVersion", "DeviceVersion"});
    m_features.triggerSelector = HasEnumEntry("TriggerSelector", "FrameStart");

    std::string text;
    if (ReadText(m_features.firmware, &text) == CameraStatus::Ok)
        m_firmware = Keep(text);
    if (ReadText("DeviceUserID", &text) == CameraStatus::Ok)
        m_userName = Keep(text);

    std::lock_guard frames(m_frameMutex);
    m_completed = 0;
    m_incomplete = 0;
    m_lostFrames = 0;
    m_open = true;
    return Done(CameraStatus::Ok);
}

// Ends streaming and drops the connection. touchDevice is false when the camera is gone, so that
// no call waits for an answer that cannot come.
void GenICamDevice::TearDownLocked(bool touchDevice)
{
    StopStreamLocked(touchDevice);
    m_open = false;
    if (m_camera != nullptr) {
        if (m_lostHandler != 0)
            g_signal_handler_disconnect(m_device, m_lostHandler);
        m_lostHandler = 0;
        if (touchDevice) {
            if (m_lostStream != nullptr)
                UnrefStreamObject(m_lostStream);
            g_object_unref(m_camera); // releases control of the camera
        } else {
            DropWithoutWaiting({m_lostStream, m_camera});
        }
    } else if (m_lostStream != nullptr) {
        DropWithoutWaiting({m_lostStream});
    }
    m_lostStream = nullptr;
    m_camera = nullptr;
    m_device = nullptr;
    m_lost = false;
}

CameraStatus GenICamDevice::Close()
{
    std::lock_guard lock(m_mutex);
    // A lost camera is released in the background, so closing it does not wait for timeouts.
    // Closing a closed camera succeeds.
    TearDownLocked(!m_lost);
    return Done(CameraStatus::Ok);
}

bool GenICamDevice::IsOpen() const
{
    return m_open && !m_lost;
}

bool GenICamDevice::IsControlLost() const
{
    return m_open && m_lost;
}

CameraAvailability GenICamDevice::Availability() const
{
    if (m_info.protocol != Protocol::GigEVision || IsOpen())
        return CameraAvailability::Available; // open here: this process holds it
    const char* address = m_addressText;
    return QueryControlPrivilege(address) == ControlPrivilege::HeldByAnApplication ? CameraAvailability::InUseElsewhere
                                                                                   : CameraAvailability::Available;
}

// The camera restarts on DeviceReset and drops every connection: this object is closed after it.
CameraStatus GenICamDevice::Reset()
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (!Has("DeviceReset"))
        return Done(CameraStatus::NotSupported);
    // Streaming is stopped while the camera still answers; after the command it may no longer do
    // so.
    StopStreamLocked(true);
    ErrorHolder error;
    arv_device_execute_command(m_device, "DeviceReset", &error);
    const CameraStatus status = StatusOf(error.error);
    // The connection is dropped without talking to the camera, whether or not the command
    // succeeded, so the caller has to call Open again in either case.
    TearDownLocked(false);
    // The camera may restart before it acknowledges the command. That missing answer looks like
    // control loss but is the expected outcome of a reset, so it counts as success.
    return Done(status == CameraStatus::ControlLost ? CameraStatus::Ok : status);
}

} // namespace Corvane2Camera::detail
