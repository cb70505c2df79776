// Real cameras: the camera classes of both kinds over GenICamDevice, discovery, unicast add, and
// the per-camera queries of Cameras.h that CameraBase has no operation for.
#include <Corvane2Camera/Cameras.h>

#include "CameraList.h"
#include "GenICamDevice.h"
#include "GigENetworkPrivate.h"
#include "GigEPrivilege.h"

#include <arv.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

namespace Corvane2Camera::detail {
namespace {

using Corvane2::CameraStatus;

// What a camera says about itself is outside input: texts are cut at this length.
constexpr std::size_t kMaxIdentityLength = 256;

std::string Bounded(const char* text)
{
    return text != nullptr ? std::string(text, ::strnlen(text, kMaxIdentityLength)) : std::string();
}

/// The part of a real camera that the list functions below reach through dynamic_cast.
class GenICamCamera {
public:
    explicit GenICamCamera(DeviceInfo info) : m_device(std::move(info)) {}
    virtual ~GenICamCamera() = default;
    GenICamDevice& Device() { return m_device; }
    const GenICamDevice& Device() const { return m_device; }

protected:
    GenICamDevice m_device;
};

/// A real camera of kind `Kind` (Corvane2::GigECamera for GigE Vision, Corvane2::Camera for USB3
/// Vision): every operation is the device's.
template <class Kind>
class GenICamCameraOf final : public Kind, public GenICamCamera {
public:
    explicit GenICamCameraOf(DeviceInfo info) : GenICamCamera(std::move(info)) { this->m_cameraWord = 0; }

    const char* GetModelName() const override { return m_device.Info().model.c_str(); }
    const char* GetVendorName() const override { return m_device.Info().vendor.c_str(); }
    const char* GetSerialNumber() const override { return m_device.Info().serial.c_str(); }
    const char* GetFirmwareVersion() const override { return m_device.GetFirmwareVersion(); }
    Corvane2::ZVTGuid GetGuid() const override { return m_device.Guid(); }
    const char* GetUserDefinedName() const override { return m_device.GetUserDefinedName(); }
    CameraStatus SetUserDefinedName(const char* name) override { return m_device.SetUserDefinedName(name); }

    CameraStatus Open() override { return m_device.Open(); }
    CameraStatus Close() override { return m_device.Close(); }
    bool IsOpen() const override { return m_device.IsOpen(); }
    CameraStatus Reset() override { return m_device.Reset(); }

    CameraStatus StartAcquisition() override { return m_device.StartAcquisition(); }
    CameraStatus StopAcquisition() override { return m_device.StopAcquisition(); }
    bool IsAcquiring() const override { return m_device.IsAcquiring(); }
    CameraStatus GrabFrame(void* pBuffer, std::size_t bufferSize, std::uint32_t timeoutMs) override
    {
        return m_device.GrabFrame(pBuffer, bufferSize, timeoutMs);
    }
    std::uint64_t GetFrameCount() const override { return m_device.GetFrameCount(); }
    std::size_t GetPayloadSize() const override { return m_device.GetPayloadSize(); }
    double GetFrameRate() const override { return m_device.GetFrameRate(); }
    CameraStatus SetFrameRate(double framesPerSecond) override { return m_device.SetFrameRate(framesPerSecond); }

    std::uint32_t GetWidth() const override { return m_device.GetWidth(); }
    CameraStatus SetWidth(std::uint32_t width) override { return m_device.SetWidth(width); }
    std::uint32_t GetHeight() const override { return m_device.GetHeight(); }
    CameraStatus SetHeight(std::uint32_t height) override { return m_device.SetHeight(height); }
    std::uint32_t GetSensorWidth() const override { return m_device.GetSensorWidth(); }
    std::uint32_t GetSensorHeight() const override { return m_device.GetSensorHeight(); }
    std::uint32_t GetOffsetX() const override { return m_device.GetOffsetX(); }
    CameraStatus SetOffsetX(std::uint32_t offsetX) override { return m_device.SetOffsetX(offsetX); }
    std::uint32_t GetOffsetY() const override { return m_device.GetOffsetY(); }
    CameraStatus SetOffsetY(std::uint32_t offsetY) override { return m_device.SetOffsetY(offsetY); }
    Corvane2::PixelFormat GetPixelFormat() const override { return m_device.GetPixelFormat(); }
    CameraStatus SetPixelFormat(Corvane2::PixelFormat format) override { return m_device.SetPixelFormat(format); }

    double GetExposureTime() const override { return m_device.GetExposureTime(); }
    CameraStatus SetExposureTime(double microseconds) override { return m_device.SetExposureTime(microseconds); }
    double GetExposureTimeMin() const override { return m_device.GetExposureTimeMin(); }
    double GetExposureTimeMax() const override { return m_device.GetExposureTimeMax(); }
    bool GetAutoExposure() const override { return m_device.GetAutoExposure(); }
    CameraStatus SetAutoExposure(bool enabled) override { return m_device.SetAutoExposure(enabled); }

    double GetGain() const override { return m_device.GetGain(); }
    CameraStatus SetGain(double gain) override { return m_device.SetGain(gain); }
    double GetGainMin() const override { return m_device.GetGainMin(); }
    double GetGainMax() const override { return m_device.GetGainMax(); }

    bool GetTriggerMode() const override { return m_device.GetTriggerMode(); }
    CameraStatus SetTriggerMode(bool enabled) override { return m_device.SetTriggerMode(enabled); }
    Corvane2::TriggerSource GetTriggerSource() const override { return m_device.GetTriggerSource(); }
    CameraStatus SetTriggerSource(Corvane2::TriggerSource source) override { return m_device.SetTriggerSource(source); }
    CameraStatus ExecuteSoftwareTrigger() override { return m_device.ExecuteSoftwareTrigger(); }

    std::uint32_t GetLineCount() const override { return m_device.GetLineCount(); }
    bool GetLineState(std::uint32_t line) const override { return m_device.GetLineState(line); }
    CameraStatus SetOutputLine(std::uint32_t line, bool high) override { return m_device.SetOutputLine(line, high); }

    double GetTemperature() const override { return m_device.GetTemperature(); }
    CameraStatus GetLastStatus() const override { return m_device.GetLastStatus(); }
};

/// Lists the camera described by `info`, or tells the listed one that it was found again.
Corvane2::CameraBase* Enlist(const DeviceInfo& info)
{
    Corvane2::CameraBase* camera = nullptr;
    if (info.protocol == Protocol::GigEVision)
        camera = new GenICamCameraOf<Corvane2::GigECamera>(info);
    else
        camera = new GenICamCameraOf<Corvane2::Camera>(info);
    Corvane2::CameraBase* listed = AddToList(camera);
    if (listed != camera) {
        delete camera; // never listed, never opened
        if (auto* real = dynamic_cast<GenICamCamera*>(listed))
            real->Device().Rediscovered(info);
    }
    return listed;
}

// One search at a time; callers that arrive while it runs wait for it.
struct Discovery {
    std::mutex mutex;
    std::condition_variable finished;
    bool running = false;
    std::uint64_t rounds = 0;
};

Discovery& TheDiscovery()
{
    static Discovery* const discovery = new Discovery;
    return *discovery;
}

void DiscoverOnce()
{
    std::vector<DeviceInfo> found;
    {
        std::lock_guard lock(AravisSystemMutex());
        arv_update_device_list();
        const unsigned count = arv_get_n_devices();
        for (unsigned i = 0; i < count; ++i) {
            const std::string protocol = Bounded(arv_get_device_protocol(i));
            DeviceInfo info;
            if (protocol == "GigEVision")
                info.protocol = Protocol::GigEVision;
            else if (protocol == "USB3Vision")
                info.protocol = Protocol::Usb3Vision;
            else
                continue; // Aravis's in-process test interface, never enabled here
            info.vendor = Bounded(arv_get_device_vendor(i));
            info.model = Bounded(arv_get_device_model(i));
            info.serial = Bounded(arv_get_device_serial_nbr(i));
            info.deviceId = Bounded(arv_get_device_id(i));
            if (info.protocol == Protocol::GigEVision)
                info.address = Bounded(arv_get_device_address(i));
            found.push_back(std::move(info));
        }
    }
    // One search lists its cameras in a fixed order (Aravis's own order is a hash table's): GigE
    // Vision by address, then USB3 Vision by serial number.
    auto key = [](const DeviceInfo& info) {
        in_addr address{};
        inet_pton(AF_INET, info.address.c_str(), &address);
        return std::make_tuple(info.protocol == Protocol::GigEVision ? 0 : 1, ntohl(address.s_addr), info.serial,
                               info.deviceId);
    };
    std::sort(found.begin(), found.end(), [&](const DeviceInfo& a, const DeviceInfo& b) { return key(a) < key(b); });
    for (const DeviceInfo& info : found)
        Enlist(info);
}

// Refuses what is not one host: a "unicast" to these would reach many machines or none.
bool IsUnicastAddress(const char* text, in_addr* address)
{
    if (text == nullptr || inet_pton(AF_INET, text, address) != 1)
        return false;
    const std::uint32_t host = ntohl(address->s_addr);
    const bool any = host == 0;
    const bool broadcast = host == 0xFFFFFFFFu;
    const bool multicast = (host >> 28) == 0xE;
    return !any && !broadcast && !multicast;
}

// The first of `names` that the device has, read as text; nothing when none can be read.
std::optional<std::string> Feature(ArvDevice* device, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        GError* error = nullptr;
        if (!arv_device_is_feature_available(device, name, &error) || error != nullptr) {
            if (error != nullptr)
                g_error_free(error);
            continue;
        }
        const char* value = arv_device_get_string_feature_value(device, name, &error);
        if (error != nullptr) {
            g_error_free(error);
            continue;
        }
        return Bounded(value);
    }
    return std::nullopt;
}

// One unicast add per address at a time: a second caller for the same address waits and then
// finds the camera listed (adds of other addresses go on meanwhile).
std::mutex& AddMutexFor(const std::string& address)
{
    static std::mutex* const guard = new std::mutex;
    static auto* const perAddress = new std::map<std::string, std::unique_ptr<std::mutex>>;
    std::lock_guard lock(*guard);
    std::unique_ptr<std::mutex>& mutex = (*perAddress)[address];
    if (!mutex)
        mutex = std::make_unique<std::mutex>();
    return *mutex;
}

const GenICamCamera* RealCamera(const Corvane2::CameraBase* camera)
{
    return dynamic_cast<const GenICamCamera*>(camera);
}

} // namespace
} // namespace Corvane2Camera::detail

namespace Corvane2Camera {

std::size_t DiscoverCameras(unsigned int timeoutMs)
{
    detail::Discovery& discovery = detail::TheDiscovery();
    std::unique_lock lock(discovery.mutex);
    const std::uint64_t round = discovery.rounds;
    if (!discovery.running) {
        discovery.running = true;
        // Detached: a search outlasts a caller's timeout and lists what it finds when it ends.
        std::thread([] {
            detail::DiscoverOnce();
            detail::Discovery& d = detail::TheDiscovery();
            std::lock_guard done(d.mutex);
            d.running = false;
            ++d.rounds;
            d.finished.notify_all();
        }).detach();
    }
    discovery.finished.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return discovery.rounds != round; });
    lock.unlock();
    return CameraCount();
}

Corvane2::CameraBase* AddGigECamera(const char* ipv4Address)
{
    in_addr address{};
    if (!detail::IsUnicastAddress(ipv4Address, &address))
        return nullptr;
    char canonical[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, canonical, sizeof canonical);

    detail::DeviceInfo info;
    info.protocol = detail::Protocol::GigEVision;
    info.address = canonical;
    std::lock_guard add(detail::AddMutexFor(info.address));
    // A camera that does not answer is not waited for, nor does it hold up other opens.
    if (detail::QueryControlPrivilege(info.address) == detail::ControlPrivilege::NoAnswer)
        return nullptr;
    GError* error = nullptr;
    ArvDevice* device = nullptr;
    {
        std::lock_guard parse(detail::GenICamParseMutex());
        device = detail::OpenGigEDevice(info.address, &error);
    }
    if (error != nullptr)
        g_error_free(error);
    if (device == nullptr)
        return nullptr;
    // The identity discovery would have reported: the same texts give the same identifier. A
    // camera whose identity cannot be read is not listed: it could never be told from another.
    const std::optional<std::string> vendor = detail::Feature(device, {"DeviceVendorName"});
    const std::optional<std::string> model = detail::Feature(device, {"DeviceModelName"});
    const std::optional<std::string> serial = detail::Feature(device, {"DeviceSerialNumber", "DeviceID"});
    g_object_unref(device); // releases control: the camera is listed closed
    if (!vendor || !model || !serial || serial->empty())
        return nullptr;
    info.vendor = *vendor;
    info.model = *model;
    info.serial = *serial;
    info.deviceId = info.vendor + "-" + info.model + "-" + info.serial;
    return detail::Enlist(info);
}

const char* CameraProtocol(const Corvane2::CameraBase* camera)
{
    const detail::GenICamCamera* real = detail::RealCamera(camera);
    if (real == nullptr)
        return camera != nullptr ? "Simulated" : "";
    return real->Device().Info().protocol == detail::Protocol::GigEVision ? "GigE Vision" : "USB3 Vision";
}

const char* CameraAddress(const Corvane2::CameraBase* camera)
{
    const detail::GenICamCamera* real = detail::RealCamera(camera);
    return real != nullptr ? real->Device().Address() : "";
}

bool IsControlLost(const Corvane2::CameraBase* camera)
{
    const detail::GenICamCamera* real = detail::RealCamera(camera);
    return real != nullptr && real->Device().IsControlLost();
}

const char* GainUnit(const Corvane2::CameraBase* camera)
{
    const detail::GenICamCamera* real = detail::RealCamera(camera);
    return real != nullptr ? real->Device().GainUnit() : "dB";
}

Corvane2::CameraStatus GetAutoGain(const Corvane2::CameraBase* camera, bool* enabled)
{
    if (enabled != nullptr)
        *enabled = false;
    const detail::GenICamCamera* real = detail::RealCamera(camera);
    return real != nullptr ? real->Device().GetAutoGain(enabled) : Corvane2::CameraStatus::NotSupported;
}

Corvane2::CameraStatus SetAutoGain(Corvane2::CameraBase* camera, bool enabled)
{
    auto* real = dynamic_cast<detail::GenICamCamera*>(camera);
    return real != nullptr ? real->Device().SetAutoGain(enabled) : Corvane2::CameraStatus::NotSupported;
}

FrameStatistics GetFrameStatistics(const Corvane2::CameraBase* camera)
{
    const detail::GenICamCamera* real = detail::RealCamera(camera);
    if (real != nullptr)
        return real->Device().GetFrameStatistics();
    FrameStatistics statistics;
    if (camera != nullptr)
        statistics.completed = camera->GetFrameCount(); // simulated cameras lose no frame
    return statistics;
}

CameraAvailability GetCameraAvailability(const Corvane2::CameraBase* camera)
{
    const detail::GenICamCamera* real = detail::RealCamera(camera);
    return real != nullptr ? real->Device().Availability() : CameraAvailability::Available;
}

} // namespace Corvane2Camera
