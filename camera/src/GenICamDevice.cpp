// A GenICam camera through Aravis: feature mapping, connection, streaming, control loss.
#include "GenICamDevice.h"

#include "CameraIdentifier.h"

#include <arv.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <thread>
#include <vector>

namespace Corvane2Camera::detail {

using Corvane2::CameraStatus;
using Corvane2::PixelFormat;
using Corvane2::TriggerSource;

namespace {

// Buffers queued for the stream: one is kept as the newest frame, the others receive.
constexpr unsigned kStreamBuffers = 6;
// How long the stream thread waits for a buffer before it looks at the camera.
constexpr std::uint64_t kPopTimeoutUs = 100000;
// A triggered camera that has sent nothing for this long is asked whether it still answers.
constexpr std::int64_t kSilenceBeforeProbeMs = 1000;
// A free-running camera that has sent nothing for the longest of these is gone: 2 s, ten frame
// periods, three exposure times.
constexpr std::int64_t kMinSilenceMs = 2000;
// At 2 frames per second ten periods are 5000 ms, which replaces the 2000 ms minimum; at 30 they
// are only 333 ms and the minimum stays in force.
constexpr double kSilentFrames = 10.0;
// An exposure of 1000000 microseconds raises the limit to 3000 ms.
constexpr double kSilentExposures = 3.0;
// GigE Vision bootstrap register: control channel privilege (read to see the camera answer).
constexpr guint64 kControlPrivilegeRegister = 0x0A00;
// In bytes, without the terminator. Longer texts read from a camera are cut to this length; a
// longer name to be written is refused.
constexpr std::size_t kMaxTextLength = 1024;
// The GigE Vision control protocol's UDP port.
constexpr std::uint16_t kGvcpPort = 3956;

// One row ties this library's pixel format to Aravis's code and to the size of a pixel. A camera
// set to a format without a row can be opened but cannot start acquisition. The pixel size is in
// whole bytes, so formats that pack pixels across byte boundaries do not fit this table.
struct FormatCode {
    PixelFormat format;
    ArvPixelFormat code;
    std::size_t bytesPerPixel;
};
// clang-format off
constexpr FormatCode kFormats[] = {
    {PixelFormat::Mono8, ARV_PIXEL_FORMAT_MONO_8, 1},
    {PixelFormat::Mono16, ARV_PIXEL_FORMAT_MONO_16, 2},
    {PixelFormat::Rgb8, ARV_PIXEL_FORMAT_RGB_8_PACKED, 3},
    {PixelFormat::BayerRG8, ARV_PIXEL_FORMAT_BAYER_RG_8, 1},
    {PixelFormat::BayerGR8, ARV_PIXEL_FORMAT_BAYER_GR_8, 1},
    {PixelFormat::BayerGB8, ARV_PIXEL_FORMAT_BAYER_GB_8, 1},
    {PixelFormat::BayerBG8, ARV_PIXEL_FORMAT_BAYER_BG_8, 1},
};
// clang-format on

const FormatCode* FormatOf(PixelFormat format)
{
    for (const FormatCode& f : kFormats)
        if (f.format == format)
            return &f;
    return nullptr;
}

// Null is an ordinary result here: the camera may be set to a format that has no row, and callers
// turn that into NotSupported.
const FormatCode* FormatOfCode(std::uint32_t code)
{
    for (const FormatCode& f : kFormats)
        if (f.code == code)
            return &f;
    return nullptr;
}

// These spellings go into the hash behind the camera's identifier and match the protocol names
// that discovery gets from Aravis. Changing one would change the identifier of every camera of
// that protocol.
const char* ProtocolName(Protocol protocol)
{
    return protocol == Protocol::GigEVision ? "GigEVision" : "USB3Vision";
}

// Frees a GError at the end of a scope.
struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder()
    {
        if (error != nullptr)
            g_error_free(error);
    }
    // Lets the holder be passed as Aravis's GError** argument. It does not free an earlier error,
    // so a holder may be used for another call only while it is still empty.
    GError** operator&() { return &error; }
    explicit operator bool() const { return error != nullptr; }
};

} // namespace

// The local address through which this machine reaches `address`: connecting a UDP socket
// only asks the routing table and sends nothing.
static GInetAddress* LocalAddressFor(const std::string& address)
{
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(kGvcpPort);
    if (inet_pton(AF_INET, address.c_str(), &remote.sin_addr) != 1)
        return nullptr;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    const bool found = ::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0;
    ::close(fd);
    if (!found)
        return nullptr;
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &local.sin_addr, text, sizeof text) == nullptr)
        return nullptr;
    // A new reference, which the caller must release.
    return g_inet_address_new_from_string(text);
}

// Drops Aravis's objects for a camera that no longer answers. Their teardown still talks to the
// camera (stop streaming, release control) and waits out every timeout, so it runs on a thread
// of its own: neither the caller nor the device's mutex waits for it.
// The objects are dropped in the order given (a stream before its camera).
static void DropWithoutWaiting(std::vector<gpointer> objects)
{
    // The vector moves into the thread together with one reference for each object, so the caller
    // must not use these pointers afterwards. Null entries are skipped, which lets callers pass a
    // stream that may not exist.
    std::thread([objects = std::move(objects)] {
        for (gpointer object : objects)
            if (object != nullptr)
                g_object_unref(object);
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

// The returned device is a reference owned by the caller. Null can come back without an error
// being set, when there is no route or the address text does not parse, so callers test the
// pointer and treat the error as optional.
ArvDevice* OpenGigEDevice(const std::string& address, GError** error)
{
    GInetAddress* local = LocalAddressFor(address);
    GInetAddress* remote = g_inet_address_new_from_string(address.c_str());
    ArvDevice* device = nullptr;
    if (local != nullptr && remote != nullptr)
        device = arv_gv_device_new(local, remote, error);
    if (local != nullptr)
        g_object_unref(local);
    if (remote != nullptr)
        g_object_unref(remote);
    return device;
}

// Only records the identity; nothing is sent to the camera before Open. The order of the members
// matters: m_guid is derived from m_info, and Keep stores into m_texts, so both must be
// constructed before the members that use them.
GenICamDevice::GenICamDevice(DeviceInfo info)
    : m_info(std::move(info)),
      m_guid(DeriveCameraGuid(ProtocolName(m_info.protocol), m_info.vendor, m_info.model, m_info.serial)),
      m_firmware(Keep("")), m_userName(m_firmware), m_address(m_info.address), m_addressText(Keep(m_address))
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

// Stores a copy and returns a pointer to it. Getters hand these pointers to callers, so entries
// are not removed when a text is replaced: a name obtained before a rename remains readable. A
// text that is already stored gives back the existing entry.
const char* GenICamDevice::Keep(const std::string& text) const
{
    return m_texts.insert(text).first->c_str();
}

// Records the result of a public operation and passes it through, so it can wrap a return. Getters
// that return a value call it for the status alone. The internal helpers return their status
// without recording it, which leaves the final word to the operation that called them.
CameraStatus GenICamDevice::Done(CameraStatus status) const
{
    m_lastStatus = status;
    return status;
}

// The gate at the start of most operations. After control loss m_camera still exists until Close
// or the next Open, so the two cases are told apart by testing for the object first and the flag
// second. Refusing here also spares callers a timeout on each call to a camera that is gone.
CameraStatus GenICamDevice::UsableLocked() const
{
    if (m_camera == nullptr)
        return CameraStatus::NotOpen;
    if (m_lost)
        return CameraStatus::ControlLost;
    return CameraStatus::Ok;
}

// The status for an Aravis error. A transfer that times out after all of Aravis's retries means
// the camera no longer answers: that is control loss.
CameraStatus GenICamDevice::StatusOf(GError* error) const
{
    if (error == nullptr)
        return CameraStatus::Ok;
    if (error->domain == ARV_DEVICE_ERROR) {
        switch (error->code) {
        case ARV_DEVICE_ERROR_TIMEOUT:
        case ARV_DEVICE_ERROR_NOT_CONNECTED:
        case ARV_DEVICE_ERROR_TRANSFER_ERROR:
            // A side effect of translating the error: the whole device becomes lost, acquisition
            // ends and waiting grabs wake up. The cast is needed because const getters also come
            // through here.
            const_cast<GenICamDevice*>(this)->MarkLost();
            return CameraStatus::ControlLost;
        case ARV_DEVICE_ERROR_PROTOCOL_ERROR_BUSY:
        case ARV_DEVICE_ERROR_PROTOCOL_ERROR_ACCESS_DENIED:
        case ARV_DEVICE_ERROR_PROTOCOL_ERROR_WRITE_PROTECT:
        case ARV_DEVICE_ERROR_NOT_CONTROLLER:
            // All of these mean that the camera answered but will not accept the access at
            // present, for instance because another application controls it.
            return CameraStatus::Busy;
        case ARV_DEVICE_ERROR_PROTOCOL_ERROR_INVALID_PARAMETER:
            return CameraStatus::OutOfRange;
        default:
            return CameraStatus::NotSupported;
        }
    }
    if (error->domain == ARV_GC_ERROR) {
        switch (error->code) {
        case ARV_GC_ERROR_OUT_OF_RANGE:
        case ARV_GC_ERROR_INVALID_LENGTH:
        case ARV_GC_ERROR_ENUM_ENTRY_NOT_FOUND:
            return CameraStatus::OutOfRange;
        case ARV_GC_ERROR_READ_ONLY:
            // A feature can be read-only for a time, as image size often is during acquisition, so
            // this is reported as a state and not as a missing feature.
            return CameraStatus::Busy;
        default:
            return CameraStatus::NotSupported;
        }
    }
    return CameraStatus::NotSupported;
}

// --- feature access (m_mutex held, device usable) ----------------------------------------------

bool GenICamDevice::Has(const char* feature) const
{
    // A null name is allowed: the entries of m_features are null when the camera has none of the
    // known spellings, and callers pass them on untested. An error during the query counts as not
    // available.
    if (feature == nullptr || m_device == nullptr)
        return false;
    ErrorHolder error;
    return arv_device_is_feature_available(m_device, feature, &error) && !error;
}

// Tells which family of Aravis accessors to use. The same quantity is a float on one camera and an
// integer on another, and the accessor has to match the type of the node.
bool GenICamDevice::IsFloat(const char* feature) const
{
    ArvGcNode* node = arv_device_get_feature(m_device, feature);
    return node != nullptr && ARV_IS_GC_FLOAT(node);
}

// Reads a float or an integer feature as a double. The value is 0 whenever the status is not Ok,
// so a caller that ignores the status still gets a defined number.
CameraStatus GenICamDevice::ReadNumber(const char* feature, double* value) const
{
    *value = 0.0;
    if (!Has(feature))
        return CameraStatus::NotSupported;
    ErrorHolder error;
    if (IsFloat(feature))
        *value = arv_device_get_float_feature_value(m_device, feature, &error);
    else
        *value = static_cast<double>(arv_device_get_integer_feature_value(m_device, feature, &error));
    if (error) {
        *value = 0.0;
        return StatusOf(error.error);
    }
    return CameraStatus::Ok;
}

// Asks the camera's feature tree on each call because limits depend on other settings: the largest
// OffsetX usually shrinks as Width grows. A stored copy would be out of date after such a change.
CameraStatus GenICamDevice::Bounds(const char* feature, double* min, double* max) const
{
    *min = 0.0;
    *max = 0.0;
    if (!Has(feature))
        return CameraStatus::NotSupported;
    ErrorHolder error;
    if (IsFloat(feature)) {
        arv_device_get_float_feature_bounds(m_device, feature, min, max, &error);
    } else {
        gint64 low = 0;
        gint64 high = 0;
        arv_device_get_integer_feature_bounds(m_device, feature, &low, &high, &error);
        *min = static_cast<double>(low);
        *max = static_cast<double>(high);
    }
    return StatusOf(error.error);
}

// Writes a number after checking it against the feature's current bounds (and, for an integer,
// its increment), so that a refused value never reaches the device.
CameraStatus GenICamDevice::WriteNumber(const char* feature, double value)
{
    if (!Has(feature))
        return CameraStatus::NotSupported;
    double min = 0.0;
    double max = 0.0;
    if (const CameraStatus status = Bounds(feature, &min, &max); status != CameraStatus::Ok)
        return status;
    if (!(value >= min && value <= max)) // NaN is never in range
        return CameraStatus::OutOfRange;
    ErrorHolder error;
    if (IsFloat(feature)) {
        arv_device_set_float_feature_value(m_device, feature, value, &error);
    } else {
        // A fraction is refused for an integer feature, not rounded: 100.5 gives OutOfRange.
        if (value != std::floor(value))
            return CameraStatus::OutOfRange;
        const auto integer = static_cast<gint64>(value);
        const gint64 increment = arv_device_get_integer_feature_increment(m_device, feature, &error);
        if (error)
            return StatusOf(error.error);
        // The increment counts from the minimum, not from zero. With minimum 16 and increment 16,
        // a value of 100 leaves 84 % 16 = 4 and is refused, while 96 leaves 80 % 16 = 0 and is
        // written.
        if (increment > 1 && (integer - static_cast<gint64>(min)) % increment != 0)
            return CameraStatus::OutOfRange;
        arv_device_set_integer_feature_value(m_device, feature, integer, &error);
    }
    return StatusOf(error.error);
}

// The output is emptied first and filled only on success, so callers may compare it without
// looking at the status. The text is copied because the pointer belongs to Aravis.
CameraStatus GenICamDevice::ReadEnum(const char* feature, std::string* value) const
{
    value->clear();
    if (!Has(feature))
        return CameraStatus::NotSupported;
    ErrorHolder error;
    const char* text = arv_device_get_string_feature_value(m_device, feature, &error);
    if (error)
        return StatusOf(error.error);
    if (text != nullptr)
        value->assign(text, ::strnlen(text, kMaxTextLength));
    return CameraStatus::Ok;
}

bool GenICamDevice::HasEnumEntry(const char* feature, const char* entry) const
{
    if (!Has(feature))
        return false;
    ErrorHolder error;
    return arv_device_is_enumeration_entry_available(m_device, feature, entry, &error) && !error;
}

// An entry the camera does not offer gives NotSupported. Callers for which a wrong entry means a
// wrong argument, such as a line number, test HasEnumEntry themselves first and return OutOfRange.
CameraStatus GenICamDevice::WriteEnum(const char* feature, const char* value)
{
    if (!Has(feature))
        return CameraStatus::NotSupported;
    if (!HasEnumEntry(feature, value))
        return CameraStatus::NotSupported;
    ErrorHolder error;
    arv_device_set_string_feature_value(m_device, feature, value, &error);
    return StatusOf(error.error);
}

CameraStatus GenICamDevice::ReadText(const char* feature, std::string* value) const
{
    return ReadEnum(feature, value); // string and enumeration features read the same way
}

double GenICamDevice::Number(const char* feature) const
{
    std::lock_guard lock(m_mutex);
    return NumberLocked(feature);
}

// Takes a member of Features instead of the name stored in it, so that the name is looked up after
// the mutex is held. Open rewrites m_features, and a name read before locking could belong to the
// previous connection.
double GenICamDevice::Number(const char* const Features::*feature) const
{
    std::lock_guard lock(m_mutex);
    return NumberLocked(m_features.*feature);
}

// Returns 0 on any failure and leaves the reason in the last status, which is how a caller tells a
// real 0 from an error.
double GenICamDevice::NumberLocked(const char* feature) const
{
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok) {
        Done(usable);
        return 0.0;
    }
    double value = 0.0;
    Done(ReadNumber(feature, &value));
    return value;
}

// Trigger features apply to the trigger the selector names; this library drives the frame
// trigger, as the simulated cameras do.
CameraStatus GenICamDevice::SelectFrameTrigger()
{
    // Without a FrameStart entry there is nothing to select, and the trigger features are used as
    // they are. Otherwise the selector is written before each access to the trigger mode or
    // source, since the selection is kept in the camera and not here.
    if (!m_features.triggerSelector)
        return CameraStatus::Ok;
    return WriteEnum("TriggerSelector", "FrameStart");
}

// --- identity -----------------------------------------------------------------------------------

const char* GenICamDevice::GetFirmwareVersion() const
{
    std::lock_guard lock(m_mutex);
    return m_firmware;
}

// The name as last read in Open or written by SetUserDefinedName; the camera is not asked again.
const char* GenICamDevice::GetUserDefinedName() const
{
    std::lock_guard lock(m_mutex);
    return m_userName;
}

CameraStatus GenICamDevice::SetUserDefinedName(const char* name)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (name == nullptr)
        return Done(CameraStatus::OutOfRange);
    if (!Has("DeviceUserID"))
        return Done(CameraStatus::NotSupported);
    ArvGcNode* node = arv_device_get_feature(m_device, "DeviceUserID");
    ErrorHolder error;
    // 0 stands for no limit known, either because the node is not a plain string or because it
    // states none. The limit of kMaxTextLength applies in any case.
    const gint64 maxLength = ARV_IS_GC_STRING(node) ? arv_gc_string_get_max_length(ARV_GC_STRING(node), &error) : 0;
    if (error)
        return Done(StatusOf(error.error));
    // Looking one byte past the limit is enough to tell a name of exactly 1024 bytes from a longer
    // one without scanning the rest.
    const std::size_t length = ::strnlen(name, kMaxTextLength + 1);
    if (length > kMaxTextLength || (maxLength > 0 && static_cast<gint64>(length) > maxLength))
        return Done(CameraStatus::OutOfRange);
    arv_device_set_string_feature_value(m_device, "DeviceUserID", name, &error);
    if (error)
        return Done(StatusOf(error.error));
    // Replaced only after the camera accepted the name, so a failed write leaves the old one in
    // place.
    m_userName = Keep(name);
    return Done(CameraStatus::Ok);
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
    // Opening an open camera succeeds and changes nothing; a running acquisition goes on. A lost
    // camera falls through and is connected anew.
    if (m_camera != nullptr && !m_lost)
        return Done(CameraStatus::Ok);
    TearDownLocked(false); // after control loss: drop the old connection without talking to it

    ErrorHolder error;
    ArvDevice* device = nullptr;
    if (m_info.protocol == Protocol::GigEVision) {
        // Straight to the camera's address: unicast only, whatever discovery knows.
        device = OpenGigEDevice(m_address, &error);
    } else {
        // Held only for USB3 Vision, because arv_open_device searches the shared device list for
        // the identifier.
        std::lock_guard system(AravisSystemMutex());
        device = arv_open_device(m_info.deviceId.c_str(), &error);
    }
    if (device == nullptr) {
        // Nothing answered: for a camera that was never reached that is a timeout, not a loss.
        const CameraStatus status = error ? StatusOf(error.error) : CameraStatus::Timeout;
        // StatusOf may just have marked the device as lost. Cleared again, since there is no
        // connection that could be lost and StopAcquisition would otherwise report ControlLost on
        // a closed camera.
        m_lost = false;
        return Done(status == CameraStatus::ControlLost ? CameraStatus::Timeout : status);
    }

    // A camera that another application controls gives read-only access only.
    if (ARV_IS_GV_DEVICE(device) && !arv_gv_device_is_controller(ARV_GV_DEVICE(device))) {
        // Given back at once, so that a read-only connection is never kept as an open camera.
        g_object_unref(device);
        return Done(CameraStatus::Busy);
    }
    ArvCamera* camera = arv_camera_new_with_device(device, &error);
    g_object_unref(device); // the camera holds its own reference
    if (camera == nullptr)
        return Done(CameraStatus::NotSupported);

    m_camera = camera;
    // Borrowed from the camera object, with no reference of its own: m_device is valid exactly as
    // long as m_camera and is cleared together with it.
    m_device = arv_camera_get_device(camera);
    // Aravis would write an out-of-range value as given; the bounds are checked here as well.
    arv_camera_set_range_check_policy(camera, ARV_RANGE_CHECK_POLICY_ENABLE);
    // The id is kept so that the handler can be disconnected before the device is released.
    m_lostHandler = g_signal_connect(m_device, "control-lost", G_CALLBACK(OnControlLost), this);

    // The order of the names is the order of preference, with the current standard name first and
    // older spellings after it. Null means that the camera has none of them; the helpers report
    // NotSupported for a null name.
    auto pick = [this](std::initializer_list<const char*> names) -> const char* {
        for (const char* name : names)
            if (Has(name))
                return name;
        return nullptr;
    };
    m_features = Features{};
    m_features.exposure = pick({"ExposureTime", "ExposureTimeAbs"});
    m_features.gain = pick({"Gain", "GainRaw"});
    // Only the feature called Gain is taken to be in decibels; GainRaw has units of the camera's
    // own. A camera without gain is counted as decibels as well.
    m_features.gainInDecibels = m_features.gain == nullptr || std::strcmp(m_features.gain, "Gain") == 0;
    m_features.frameRate = pick({"AcquisitionFrameRate", "AcquisitionFrameRateAbs"});
    m_features.sensorWidth = pick({"SensorWidth", "WidthMax"});
    m_features.sensorHeight = pick({"SensorHeight", "HeightMax"});
    m_features.firmware = pick({"DeviceFirmwareVersion", "DeviceVersion"});
    m_features.triggerSelector = HasEnumEntry("TriggerSelector", "FrameStart");

    std::string text;
    // If the camera lacks the feature or the read fails, the text from an earlier connection, or
    // the initial one, stays.
    if (ReadText(m_features.firmware, &text) == CameraStatus::Ok)
        m_firmware = Keep(text);
    if (ReadText("DeviceUserID", &text) == CameraStatus::Ok)
        m_userName = Keep(text);

    // Taken inside m_mutex. Wherever both are held the order is m_mutex first, then m_frameMutex;
    // the reverse order could deadlock. The counters start again with each Open, not with each
    // start of acquisition.
    std::lock_guard frames(m_frameMutex);
    m_completed = 0;
    m_incomplete = 0;
    m_lostFrames = 0;
    return Done(CameraStatus::Ok);
}

// Ends streaming and drops the connection. touchDevice is false when the camera is gone, so that
// no call waits for an answer that cannot come.
void GenICamDevice::TearDownLocked(bool touchDevice)
{
    // First of all, because it joins the stream thread, which uses both m_stream and m_device.
    StopStreamLocked(touchDevice);
    if (m_camera != nullptr) {
        // Disconnected before the reference goes. With a lost camera the release happens later on
        // another thread, and a signal raised then must not reach this object.
        if (m_lostHandler != 0)
            g_signal_handler_disconnect(m_device, m_lostHandler);
        m_lostHandler = 0;
        if (touchDevice) {
            if (m_lostStream != nullptr)
                g_object_unref(m_lostStream);
            // The stream goes first and the camera last, since the stream was made from the
            // camera.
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
    // Cleared after the pointers, so the device ends up closed and not lost; the next operation
    // reports NotOpen.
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
    std::lock_guard lock(m_mutex);
    // False after control loss too, although the old connection object still exists then.
    return UsableLocked() == CameraStatus::Ok;
}

bool GenICamDevice::IsControlLost() const
{
    std::lock_guard lock(m_mutex);
    // Stays true from the loss until Close or the next Open clears it.
    return m_camera != nullptr && m_lost;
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

// --- acquisition --------------------------------------------------------------------------------

CameraStatus GenICamDevice::StartAcquisition()
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    // Starting twice is harmless: the running stream and its counters stay as they are.
    if (m_stream != nullptr)
        return Done(CameraStatus::Ok);

    double width = 0.0;
    double height = 0.0;
    ErrorHolder error;
    if (const CameraStatus s = ReadNumber("Width", &width); s != CameraStatus::Ok)
        return Done(s);
    if (const CameraStatus s = ReadNumber("Height", &height); s != CameraStatus::Ok)
        return Done(s);
    const auto code = static_cast<std::uint32_t>(arv_camera_get_pixel_format(m_camera, &error));
    if (error)
        return Done(StatusOf(error.error));
    // Checked before anything is created, so an unknown format leaves no stream behind to clean
    // up.
    const FormatCode* format = FormatOfCode(code);
    if (format == nullptr)
        return Done(CameraStatus::NotSupported); // a format this library cannot hand out
    const guint payload = arv_camera_get_payload(m_camera, &error);
    if (error)
        return Done(StatusOf(error.error));

    // A previous owner that ended without stopping may have left the camera acquiring, sending
    // to its own (gone) address: stop first, so that the start below takes this stream.
    if (Has("AcquisitionStop")) {
        // Errors are dropped without passing through StatusOf, so a camera that refuses to stop
        // because it is idle does not fail the start.
        ErrorHolder ignored;
        arv_device_execute_command(m_device, "AcquisitionStop", &ignored);
    }
    if (HasEnumEntry("AcquisitionMode", "Continuous"))
        WriteEnum("AcquisitionMode", "Continuous");
    ArvStream* stream = arv_camera_create_stream(m_camera, nullptr, nullptr, &error);
    if (stream == nullptr)
        return Done(error ? StatusOf(error.error) : CameraStatus::NotSupported);
    // The stream takes ownership of each buffer pushed. Their size is the camera's own payload
    // size, which can be larger than the image computed below.
    for (unsigned i = 0; i < kStreamBuffers; ++i)
        arv_stream_push_buffer(stream, arv_buffer_new_allocate(payload));

    // Fixed for this acquisition. The stream thread compares each frame with these values and
    // reads them without a lock, which works because they are written before the thread starts and
    // not again until it has been joined.
    m_frameWidth = static_cast<std::uint32_t>(width);
    m_frameHeight = static_cast<std::uint32_t>(height);
    m_framePixelFormat = code;
    {
        std::lock_guard frames(m_frameMutex); // a waiting GrabFrame reads it under this one
        // The size of the image alone: 640 x 480 in Mono16 gives 614400 bytes. This is what
        // GrabFrame copies and what a caller's buffer must hold. std::size_t in the first factor
        // keeps the product from being computed in 32 bits.
        m_payloadSize = std::size_t{m_frameWidth} * m_frameHeight * format->bytesPerPixel;
    }
    m_stream = stream;
    UpdateSilenceLimitLocked();
    // Reset before the thread starts; it is still true after an earlier stop, and the loop would
    // end at once.
    m_stopStream = false;
    m_acquiring = true;
    // Running before the camera is told to send, so that the first frames already find a thread
    // that takes them and returns their buffers.
    m_streamThread = std::thread(&GenICamDevice::StreamLoop, this);

    arv_camera_start_acquisition(m_camera, &error);
    if (error) {
        const CameraStatus status = StatusOf(error.error);
        // A failed start undoes everything above through the normal stop. If the failure was a
        // loss of control, the camera is not contacted again.
        StopStreamLocked(status != CameraStatus::ControlLost);
        return Done(status);
    }
    return Done(CameraStatus::Ok);
}

// How long the stream may stay silent before the camera counts as gone (0: ask the camera).
void GenICamDevice::UpdateSilenceLimitLocked()
{
    // Stays empty if the trigger cannot be selected or read, and the camera is then treated as
    // free-running.
    std::string trigger;
    if (SelectFrameTrigger() == CameraStatus::Ok)
        ReadEnum("TriggerMode", &trigger);
    if (trigger == "On") {
        // A triggered camera may be silent for any length of time, so silence proves nothing; 0
        // tells StreamLoop to ask the camera instead.
        m_silenceLimitMs = 0;
        return;
    }
    double rate = 0.0;
    double exposure = 0.0;
    ReadNumber(m_features.frameRate, &rate);
    ReadNumber(m_features.exposure, &exposure);
    // The largest of the three limits wins. At 30 frames per second and 10000 microseconds these
    // are 2000, 333 and 30 ms, giving 2000; at 0.5 frames per second ten periods give 20000.
    double limitMs = kMinSilenceMs;
    // The rate is 0 when the camera has no such feature or the read failed; this test also avoids
    // dividing by it.
    if (rate > 0.0)
        limitMs = std::max(limitMs, kSilentFrames * 1000.0 / rate);
    limitMs = std::max(limitMs, kSilentExposures * exposure / 1000.0);
    // The cap keeps the conversion to an integer within range when the camera reports an extremely
    // low rate.
    m_silenceLimitMs = static_cast<std::int64_t>(std::min(limitMs, 1.0e9));
}

// The order of the steps matters: wake the waiting grabs, stop the camera, end and join the
// thread, release the kept frame, then release the stream. The thread uses the stream until it is
// joined, so nothing it touches may be released before that. Calling this without a stream does
// nothing.
void GenICamDevice::StopStreamLocked(bool touchDevice)
{
    if (m_stream == nullptr)
        return;
    {
        std::lock_guard frames(m_frameMutex);
        // Changed under the frame mutex so that a GrabFrame between testing its condition and
        // going to sleep cannot miss the notification.
        m_acquiring = false;
        m_frameArrived.notify_all(); // a waiting GrabFrame gives up
    }
    if (touchDevice && m_camera != nullptr) {
        ErrorHolder error;
        arv_camera_stop_acquisition(m_camera, &error);
    }
    m_stopStream = true;
    // Joined with m_mutex held. This cannot deadlock, because the thread only tries that mutex and
    // never waits for it. Normally it leaves within one pop timeout of 100 ms.
    if (m_streamThread.joinable())
        m_streamThread.join();
    {
        std::lock_guard frames(m_frameMutex);
        // The newest frame was taken out of the stream and is owned here, so releasing the stream
        // would not free it.
        if (m_newest != nullptr)
            g_object_unref(m_newest);
        m_newest = nullptr;
    }
    // The stream owns the buffers still queued; unref stops its thread and frees them.
    // A stream whose camera is gone is dropped with the connection (TearDownLocked).
    if (touchDevice) {
        g_object_unref(m_stream);
    } else {
        // Only one lost stream is kept for TearDownLocked; an earlier one is released in the
        // background first.
        if (m_lostStream != nullptr)
            DropWithoutWaiting({m_lostStream});
        m_lostStream = m_stream;
    }
    m_stream = nullptr;
}

CameraStatus GenICamDevice::StopAcquisition()
{
    std::lock_guard lock(m_mutex);
    // After a loss the stream is left in place for Close or Open to take down, since stopping it
    // here would mean talking to the camera.
    if (m_lost)
        return Done(CameraStatus::ControlLost);
    StopStreamLocked(true);
    return Done(CameraStatus::Ok);
}

bool GenICamDevice::IsAcquiring() const
{
    // Takes no mutex, so it does not wait behind a slow call to the camera.
    return m_acquiring && !m_lost;
}

// The stream thread: takes each finished buffer from the stream, keeps the newest complete frame
// and gives the previous one back; watches for a camera that has gone silent.
void GenICamDevice::StreamLoop()
{
    using Clock = std::chrono::steady_clock;
    // Counted from the start of the thread, so a camera that never sends its first frame is
    // noticed too.
    auto lastHeard = Clock::now();
    while (!m_stopStream) {
        // The timeout bounds how long the loop takes to notice m_stopStream when no frames arrive.
        ArvBuffer* buffer = arv_stream_timeout_pop_buffer(m_stream, kPopTimeoutUs);
        if (buffer == nullptr) {
            const std::int64_t silentMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastHeard).count();
            const std::int64_t limitMs = m_silenceLimitMs;
            // With a limit of 2000 ms, about twenty empty waits of 100 ms pass before the camera
            // counts as gone. After a loss the loop goes on idling here until it is told to stop,
            // because the thread is ended only by StopStreamLocked.
            if (m_lost || silentMs < (limitMs > 0 ? limitMs : kSilenceBeforeProbeMs))
                continue;
            if (limitMs > 0) {
                MarkLost(); // a free-running camera that stopped sending
                continue;
            }
            // A triggered camera may be waiting for its trigger: ask it a question that needs no
            // feature tree. Calls on the device are serialised by m_mutex; a caller that holds it
            // is talking to the camera already (and sees a loss itself) or is stopping this
            // thread, so the question waits for a moment when the device is free.
            std::unique_lock device(m_mutex, std::try_to_lock);
            // lastHeard is left unchanged, so the question is tried again after the next empty
            // wait.
            if (!device.owns_lock())
                continue;
            guint32 value = 0;
            ErrorHolder error;
            // Any answer will do; the value read is not used. A failure while the stream is being
            // stopped is ignored, as it says nothing about the camera.
            if (!arv_device_read_register(m_device, kControlPrivilegeRegister, &value, &error) && !m_stopStream)
                MarkLost();
            // An answer counts like a frame: the next question follows after another full second
            // of silence at the earliest.
            lastHeard = Clock::now();
            continue;
        }
        // Damaged and incomplete buffers count as a sign of life too, since something was
        // received.
        lastHeard = Clock::now();

        std::size_t size = 0;
        // Image data is requested only from a buffer that arrived whole; any other status leaves
        // the pointer null, which makes the frame incomplete below.
        const void* data = arv_buffer_get_status(buffer) == ARV_BUFFER_STATUS_SUCCESS
                               ? arv_buffer_get_image_data(buffer, &size)
                               : nullptr;
        // What the camera sent is checked against the format acquisition started with before
        // anyone copies from it.
        const bool complete = data != nullptr && size >= m_payloadSize &&
                              arv_buffer_get_image_width(buffer) == static_cast<gint>(m_frameWidth) &&
                              arv_buffer_get_image_height(buffer) == static_cast<gint>(m_frameHeight) &&
                              arv_buffer_get_image_pixel_format(buffer) == m_framePixelFormat;
        // Exactly one buffer goes back for each one taken, apart from the first complete frame,
        // when there is no previous one to return. From then on one of the six buffers is kept and
        // five circulate. A rejected buffer goes straight back.
        ArvBuffer* giveBack = buffer;
        {
            std::lock_guard frames(m_frameMutex);
            if (complete) {
                giveBack = m_newest;
                m_newest = buffer;
                ++m_completed;
            } else {
                ++m_incomplete;
            }
            guint64 completed = 0;
            guint64 failures = 0;
            guint64 underruns = 0;
            arv_stream_get_statistics(m_stream, &completed, &failures, &underruns);
            // Assigned and not added, because Aravis reports a running total for the stream.
            // Underruns are frames for which no free buffer was queued.
            m_lostFrames = underruns;
        }
        if (complete)
            m_frameArrived.notify_all();
        // Returned after the frame mutex is released. The buffer is no longer in m_newest by then,
        // so no GrabFrame can be copying from it.
        if (giveBack != nullptr)
            arv_stream_push_buffer(m_stream, giveBack);
    }
}

// Copies the newest complete frame, waiting up to timeoutMs if there is none yet. The frame stays
// in place afterwards, so a second call before the next frame arrives returns the same image at
// once, and frames that arrive between two calls are skipped. A timeout of 0 only looks.
CameraStatus GenICamDevice::GrabFrame(void* pBuffer, std::size_t bufferSize, std::uint32_t timeoutMs)
{
    std::unique_lock lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    // The size can be checked this early only while a stream exists, as m_payloadSize belongs to
    // an acquisition. Once the mutex has been released, it is checked again.
    if (pBuffer == nullptr || (m_stream != nullptr && bufferSize < m_payloadSize))
        return Done(CameraStatus::BufferTooSmall);
    if (m_stream == nullptr)
        return Done(CameraStatus::Timeout); // not acquiring: no frame will come
    lock.unlock();                          // wait without holding up other callers; the stream outlives this wait
                                            // only while acquisition runs, which the frame mutex checks below

    std::unique_lock frames(m_frameMutex);
    // A stop and a loss also end the wait, so a long timeout does not hold a caller after the
    // frames have ended.
    const bool ready = m_frameArrived.wait_for(frames, std::chrono::milliseconds(timeoutMs),
                                               [&] { return m_newest != nullptr || m_lost || !m_acquiring; });
    // Tested first, so a loss is reported even if an older frame is still there to be copied.
    if (m_lost)
        return Done(CameraStatus::ControlLost);
    if (!ready || m_newest == nullptr)
        return Done(CameraStatus::Timeout); // no frame in time, or acquisition stopped
    // Another thread may have restarted acquisition in another image format meanwhile: the
    // frame has the size of the acquisition that delivered it.
    const std::size_t payload = m_payloadSize;
    if (bufferSize < payload)
        return Done(CameraStatus::BufferTooSmall);
    std::size_t size = 0;
    const void* data = arv_buffer_get_image_data(m_newest, &size);
    if (data == nullptr || size < payload)
        return Done(CameraStatus::Timeout); // cannot happen: complete frames were checked
    // Copied with the frame mutex held: the stream thread cannot replace this buffer and give it
    // back to be overwritten until the copy is finished.
    std::memcpy(pBuffer, data, payload);
    return Done(CameraStatus::Ok);
}

std::uint64_t GenICamDevice::GetFrameCount() const
{
    std::lock_guard frames(m_frameMutex);
    return m_completed;
}

FrameStatistics GenICamDevice::GetFrameStatistics() const
{
    // Read under one lock, so the three numbers belong to the same moment.
    std::lock_guard frames(m_frameMutex);
    return FrameStatistics{m_completed, m_incomplete, m_lostFrames};
}

std::size_t GenICamDevice::GetPayloadSize() const
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok) {
        Done(usable);
        return 0;
    }
    // During acquisition the size fixed at the start is returned without asking the camera, and it
    // matches what GrabFrame requires.
    if (m_stream != nullptr)
        return m_payloadSize;
    double width = 0.0;
    double height = 0.0;
    ErrorHolder error;
    if (ReadNumber("Width", &width) != CameraStatus::Ok || ReadNumber("Height", &height) != CameraStatus::Ok)
        return 0;
    const auto code = static_cast<std::uint32_t>(arv_camera_get_pixel_format(m_camera, &error));
    const FormatCode* format = error ? nullptr : FormatOfCode(code);
    if (format == nullptr) {
        Done(CameraStatus::NotSupported);
        return 0;
    }
    // Uses the same formula as StartAcquisition, so a buffer allocated before the start fits as
    // long as the format is not changed in between.
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * format->bytesPerPixel;
}

double GenICamDevice::GetFrameRate() const
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok) {
        Done(usable);
        return 0.0;
    }
    double value = 0.0;
    Done(ReadNumber(m_features.frameRate, &value));
    return value;
}

// Also allowed during acquisition. The value is checked against the camera's current limits by
// WriteNumber.
CameraStatus GenICamDevice::SetFrameRate(double framesPerSecond)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (m_features.frameRate == nullptr)
        return Done(CameraStatus::NotSupported);
    // Cameras with AcquisitionFrameRateEnable ignore the rate until it is switched on.
    if (Has("AcquisitionFrameRateEnable")) {
        ErrorHolder error;
        arv_device_set_boolean_feature_value(m_device, "AcquisitionFrameRateEnable", TRUE, &error);
    }
    const CameraStatus status = WriteNumber(m_features.frameRate, framesPerSecond);
    // The limit has to follow the rate. After a change from 30 to 0.2 frames per second the frames
    // are 5 s apart, and the old limit of 2 s would declare a working camera lost.
    if (status == CameraStatus::Ok && m_stream != nullptr)
        UpdateSilenceLimitLocked();
    return Done(status);
}

// --- image format -------------------------------------------------------------------------------

CameraStatus GenICamDevice::SetImageInteger(const char* feature, std::uint32_t value)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    // Buffers and the expected frame size were fixed when acquisition started, and frames of
    // another size would all be rejected as incomplete.
    if (m_stream != nullptr)
        return Done(CameraStatus::Busy);
    return Done(WriteNumber(feature, value));
}

// Returns 0 if the camera is closed or lost or the read fails; the last status gives the reason.
// The other size and offset getters behave the same way.
std::uint32_t GenICamDevice::GetWidth() const
{
    return static_cast<std::uint32_t>(Number("Width"));
}
CameraStatus GenICamDevice::SetWidth(std::uint32_t width)
{
    return SetImageInteger("Width", width);
}
std::uint32_t GenICamDevice::GetHeight() const
{
    return static_cast<std::uint32_t>(Number("Height"));
}
CameraStatus GenICamDevice::SetHeight(std::uint32_t height)
{
    return SetImageInteger("Height", height);
}

// Uses the name picked in Open, which is SensorWidth or, on cameras without it, WidthMax.
std::uint32_t GenICamDevice::GetSensorWidth() const
{
    return static_cast<std::uint32_t>(Number(&Features::sensorWidth));
}

std::uint32_t GenICamDevice::GetSensorHeight() const
{
    return static_cast<std::uint32_t>(Number(&Features::sensorHeight));
}

std::uint32_t GenICamDevice::GetOffsetX() const
{
    return static_cast<std::uint32_t>(Number("OffsetX"));
}
CameraStatus GenICamDevice::SetOffsetX(std::uint32_t offsetX)
{
    return SetImageInteger("OffsetX", offsetX);
}
std::uint32_t GenICamDevice::GetOffsetY() const
{
    return static_cast<std::uint32_t>(Number("OffsetY"));
}
CameraStatus GenICamDevice::SetOffsetY(std::uint32_t offsetY)
{
    return SetImageInteger("OffsetY", offsetY);
}

PixelFormat GenICamDevice::GetPixelFormat() const
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok) {
        Done(usable);
        // Mono8 is only a placeholder when the format cannot be read or has no row in the table.
        // The last status tells it from a camera that is really set to Mono8.
        return PixelFormat::Mono8;
    }
    ErrorHolder error;
    const auto code = static_cast<std::uint32_t>(arv_camera_get_pixel_format(m_camera, &error));
    if (error) {
        Done(StatusOf(error.error));
        return PixelFormat::Mono8;
    }
    const FormatCode* format = FormatOfCode(code);
    Done(format != nullptr ? CameraStatus::Ok : CameraStatus::NotSupported);
    return format != nullptr ? format->format : PixelFormat::Mono8;
}

CameraStatus GenICamDevice::SetPixelFormat(PixelFormat format)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (m_stream != nullptr)
        return Done(CameraStatus::Busy);
    // OutOfRange is for a value missing from this library's table; a format from the table that
    // this camera does not offer gives NotSupported further down.
    const FormatCode* wanted = FormatOf(format);
    if (wanted == nullptr)
        return Done(CameraStatus::OutOfRange); // not a pixel format at all
    ErrorHolder error;
    guint count = 0;
    // The array is a copy owned by this function and is freed on both paths. g_free accepts null.
    gint64* available = arv_camera_dup_available_pixel_formats(m_camera, &count, &error);
    if (error) {
        g_free(available);
        return Done(StatusOf(error.error));
    }
    const bool offered = available != nullptr && std::find(available, available + count,
                                                           static_cast<gint64>(wanted->code)) != available + count;
    g_free(available);
    if (!offered)
        return Done(CameraStatus::NotSupported);
    arv_camera_set_pixel_format(m_camera, wanted->code, &error);
    return Done(StatusOf(error.error));
}

// --- exposure and gain --------------------------------------------------------------------------

double GenICamDevice::GetExposureTime() const
{
    return Number(&Features::exposure);
}

CameraStatus GenICamDevice::SetExposureTime(double microseconds)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    std::string mode;
    // A camera without the ExposureAuto feature fails the read and goes on to the write, as it has
    // no automatic mode that could be active.
    if (ReadEnum("ExposureAuto", &mode) == CameraStatus::Ok && mode != "Off")
        return Done(CameraStatus::Busy); // the camera chooses the exposure itself
    const CameraStatus status = WriteNumber(m_features.exposure, microseconds);
    // A longer exposure can hold back the next frame for longer than the old limit allows.
    if (status == CameraStatus::Ok && m_stream != nullptr)
        UpdateSilenceLimitLocked();
    return Done(status);
}

double GenICamDevice::GetExposureTimeMin() const
{
    std::lock_guard lock(m_mutex);
    double min = 0.0;
    double max = 0.0;
    // The limits are read fresh from the camera, and one of the two is returned. If the camera
    // cannot be used or has no such feature, the result is 0 and the status says why.
    Done(UsableLocked() == CameraStatus::Ok ? Bounds(m_features.exposure, &min, &max) : UsableLocked());
    return min;
}

double GenICamDevice::GetExposureTimeMax() const
{
    std::lock_guard lock(m_mutex);
    double min = 0.0;
    double max = 0.0;
    Done(UsableLocked() == CameraStatus::Ok ? Bounds(m_features.exposure, &min, &max) : UsableLocked());
    return max;
}

bool GenICamDevice::GetAutoExposure() const
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok) {
        Done(usable);
        return false;
    }
    std::string mode;
    Done(ReadEnum("ExposureAuto", &mode));
    // Any mode other than Off counts as automatic, including a single automatic run, because the
    // camera is then still in charge of the value. A failed read leaves the text empty and gives
    // false.
    return !mode.empty() && mode != "Off";
}

CameraStatus GenICamDevice::SetAutoExposure(bool enabled)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    // Without the feature the exposure is manual anyway, so switching the automatic mode off
    // succeeds and only switching it on is refused.
    if (!Has("ExposureAuto"))
        return Done(enabled ? CameraStatus::NotSupported : CameraStatus::Ok);
    return Done(WriteEnum("ExposureAuto", enabled ? "Continuous" : "Off"));
}

double GenICamDevice::GetGain() const
{
    return Number(&Features::gain);
}

CameraStatus GenICamDevice::SetGain(double gain)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    std::string mode;
    // As with the exposure, a value set by hand is refused while the camera controls the gain
    // itself.
    if (ReadEnum("GainAuto", &mode) == CameraStatus::Ok && mode != "Off")
        return Done(CameraStatus::Busy);
    // In the unit that GainUnit names: the number goes to the camera unconverted, also when its
    // feature is GainRaw.
    return Done(WriteNumber(m_features.gain, gain));
}

double GenICamDevice::GetGainMin() const
{
    std::lock_guard lock(m_mutex);
    double min = 0.0;
    double max = 0.0;
    Done(UsableLocked() == CameraStatus::Ok ? Bounds(m_features.gain, &min, &max) : UsableLocked());
    return min;
}

double GenICamDevice::GetGainMax() const
{
    std::lock_guard lock(m_mutex);
    double min = 0.0;
    double max = 0.0;
    Done(UsableLocked() == CameraStatus::Ok ? Bounds(m_features.gain, &min, &max) : UsableLocked());
    return max;
}

const char* GenICamDevice::GainUnit() const
{
    std::lock_guard lock(m_mutex);
    // Answered from what Open found, without a question to the camera. It stays the same after
    // Close, because tearing down the connection does not reset m_features.
    return m_features.gainInDecibels ? "dB" : "raw";
}

CameraStatus GenICamDevice::GetAutoGain(bool* enabled) const
{
    std::lock_guard lock(m_mutex);
    if (enabled != nullptr)
        *enabled = false;
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    std::string mode;
    const CameraStatus status = ReadEnum("GainAuto", &mode);
    // Stays false when the read failed, since the text is then empty. A null pointer is allowed
    // and yields only the status.
    if (enabled != nullptr)
        *enabled = !mode.empty() && mode != "Off";
    return Done(status);
}

CameraStatus GenICamDevice::SetAutoGain(bool enabled)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    // Here both directions give NotSupported if the camera has no automatic gain.
    if (!Has("GainAuto"))
        return Done(CameraStatus::NotSupported);
    return Done(WriteEnum("GainAuto", enabled ? "Continuous" : "Off"));
}

// --- trigger ------------------------------------------------------------------------------------

bool GenICamDevice::GetTriggerMode() const
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok) {
        Done(usable);
        return false;
    }
    // Selecting the trigger writes to the camera, so even this getter changes its state; hence the
    // cast.
    if (const CameraStatus s = const_cast<GenICamDevice*>(this)->SelectFrameTrigger(); s != CameraStatus::Ok) {
        Done(s);
        return false;
    }
    std::string mode;
    Done(ReadEnum("TriggerMode", &mode));
    return mode == "On";
}

CameraStatus GenICamDevice::SetTriggerMode(bool enabled)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (const CameraStatus s = SelectFrameTrigger(); s != CameraStatus::Ok)
        return Done(s);
    std::string mode;
    if (const CameraStatus s = ReadEnum("TriggerMode", &mode); s != CameraStatus::Ok)
        return Done(s);
    // Only a real change is refused during acquisition; asking for the mode already set goes
    // through. The silence limit was chosen for the mode at the start, and a camera that began
    // waiting for triggers would soon be taken for lost.
    if (m_stream != nullptr && enabled != (mode == "On"))
        return Done(CameraStatus::Busy);
    return Done(WriteEnum("TriggerMode", enabled ? "On" : "Off"));
}

TriggerSource GenICamDevice::GetTriggerSource() const
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok) {
        Done(usable);
        return TriggerSource::Software;
    }
    const_cast<GenICamDevice*>(this)->SelectFrameTrigger();
    std::string source;
    const CameraStatus status = ReadEnum("TriggerSource", &source);
    if (status != CameraStatus::Ok) {
        Done(status);
        return TriggerSource::Software;
    }
    // The comma expression records the status and then gives the value to return.
    if (source == "Line0")
        return Done(CameraStatus::Ok), TriggerSource::Line0;
    if (source == "Line1")
        return Done(CameraStatus::Ok), TriggerSource::Line1;
    // A source this library has no value for, such as a counter or a higher line, is returned as
    // Software with NotSupported as the last status.
    Done(source == "Software" ? CameraStatus::Ok : CameraStatus::NotSupported);
    return TriggerSource::Software;
}

CameraStatus GenICamDevice::SetTriggerSource(TriggerSource source)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    const char* name = nullptr;
    switch (source) {
    case TriggerSource::Software:
        name = "Software";
        break;
    case TriggerSource::Line0:
        name = "Line0";
        break;
    case TriggerSource::Line1:
        name = "Line1";
        break;
    }
    // Still null when the argument is a number outside the enumeration, which a cast can produce.
    if (name == nullptr)
        return Done(CameraStatus::OutOfRange);
    if (const CameraStatus s = SelectFrameTrigger(); s != CameraStatus::Ok)
        return Done(s);
    return Done(WriteEnum("TriggerSource", name));
}

CameraStatus GenICamDevice::ExecuteSoftwareTrigger()
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (!Has("TriggerSoftware"))
        return Done(CameraStatus::NotSupported);
    // The command applies to the selected trigger, so the selector has to be set in the same
    // locked section before it is executed.
    if (const CameraStatus s = SelectFrameTrigger(); s != CameraStatus::Ok)
        return Done(s);
    ErrorHolder error;
    arv_device_execute_command(m_device, "TriggerSoftware", &error);
    return Done(StatusOf(error.error));
}

// --- digital I/O --------------------------------------------------------------------------------

std::uint32_t GenICamDevice::GetLineCount() const
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok) {
        Done(usable);
        return 0;
    }
    if (!Has("LineSelector")) {
        Done(CameraStatus::NotSupported);
        return 0;
    }
    ErrorHolder error;
    guint count = 0;
    const char** entries =
        arv_device_dup_available_enumeration_feature_values_as_strings(m_device, "LineSelector", &count, &error);
    // Only the array is freed; the strings in it belong to the device.
    g_free(entries);
    Done(StatusOf(error.error));
    return error ? 0 : count;
}

bool GenICamDevice::GetLineState(std::uint32_t line) const
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok) {
        Done(usable);
        return false;
    }
    // Line numbers map directly to entry names, so 2 becomes Line2.
    const std::string name = "Line" + std::to_string(line);
    if (!Has("LineStatus")) {
        Done(CameraStatus::NotSupported);
        return false;
    }
    // The line is tested before the selector is written, so a number the camera does not have is
    // reported as OutOfRange and leaves the selection unchanged.
    if (!HasEnumEntry("LineSelector", name.c_str())) {
        Done(CameraStatus::OutOfRange);
        return false;
    }
    auto* self = const_cast<GenICamDevice*>(this);
    // Selecting the line and reading its level are two steps, kept together by m_mutex. Without it
    // another thread could select a different line in between, and the level would be that line's.
    if (const CameraStatus s = self->WriteEnum("LineSelector", name.c_str()); s != CameraStatus::Ok) {
        Done(s);
        return false;
    }
    ErrorHolder error;
    const bool high = arv_device_get_boolean_feature_value(m_device, "LineStatus", &error);
    Done(StatusOf(error.error));
    return !error && high;
}

// Output line n is the camera's user output n (UserOutputSelector = UserOutput<n>), the value a
// line takes when its LineSource is that user output.
CameraStatus GenICamDevice::SetOutputLine(std::uint32_t line, bool high)
{
    std::lock_guard lock(m_mutex);
    if (const CameraStatus usable = UsableLocked(); usable != CameraStatus::Ok)
        return Done(usable);
    if (!Has("UserOutputValue"))
        return Done(CameraStatus::NotSupported);
    if (Has("UserOutputSelector")) {
        const std::string name = "UserOutput" + std::to_string(line);
        if (!HasEnumEntry("UserOutputSelector", name.c_str()))
            return Done(CameraStatus::OutOfRange);
        if (const CameraStatus s = WriteEnum("UserOutputSelector", name.c_str()); s != CameraStatus::Ok)
            return Done(s);
    } else if (line != 0) {
        return Done(CameraStatus::OutOfRange);
    }
    // The value is written last, in the same locked section as the selection, so it goes to the
    // output chosen above.
    ErrorHolder error;
    arv_device_set_boolean_feature_value(m_device, "UserOutputValue", high ? TRUE : FALSE, &error);
    return Done(StatusOf(error.error));
}

// --- status -------------------------------------------------------------------------------------

double GenICamDevice::GetTemperature() const
{
    // 0 can mean that the camera has no such feature; the last status then says NotSupported.
    return Number("DeviceTemperature");
}

CameraStatus GenICamDevice::GetLastStatus() const
{
    return m_lastStatus;
}

} // namespace Corvane2Camera::detail
