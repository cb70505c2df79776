// Real cameras: the camera classes of both kinds over GenICamDevice, discovery, unicast add, and
// the per-camera queries of Cameras.h that CameraBase has no operation for.
#include <Corvane2Camera/Cameras.h>

#include "CameraList.h"
#include "GenICamDevice.h"
#include "GigENetworkPrivate.h"
#include "GigEPrivilege.h"
#include "TestHooks.h"

#include <arv.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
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

// Null becomes an empty string. strnlen stops after 256 bytes, so a text without a terminator in
// that range is cut there instead of being read further.
std::string Bounded(const char* text)
{
    return text != nullptr ? std::string(text, ::strnlen(text, kMaxIdentityLength)) : std::string();
}

/// A real camera of kind `Kind` (Corvane2::GigECamera for GigE Vision, Corvane2::Camera for USB3
/// Vision): every operation is the device's.
template <class Kind>
using GenICamCameraOf = CameraOf<Kind, GenICamDevice>;

/// Lists the camera described by `info`, or tells the listed one that it was found again.
Corvane2::CameraBase* Enlist(const DeviceInfo& info)
{
    Corvane2::CameraBase* camera = nullptr;
    if (info.protocol == Protocol::GigEVision)
        camera = new GenICamCameraOf<Corvane2::GigECamera>(0, info);
    else
        camera = new GenICamCameraOf<Corvane2::Camera>(0, info);
    Corvane2::CameraBase* listed = AddToList(camera);
    if (listed != camera) {
        delete camera; // never listed, never opened
        if (GenICamDevice* device = GenICamDeviceOf(listed))
            device->Rediscovered(info);
    }
    return listed;
}

// One search at a time; callers that arrive while it runs wait for it.
struct Discovery {
    std::mutex mutex;
    std::condition_variable finished;
    bool running = false;
    // Counts finished searches. A waiter compares it with the value it saw on arrival, which still
    // works if another search has started by the time the waiter wakes; the running flag alone
    // could not tell it that its own search ended.
    std::uint64_t rounds = 0;
};

Discovery& TheDiscovery()
{
    // Never destroyed, because the detached search thread may still lock the mutex while the
    // process exits.
    static Discovery* const discovery = new Discovery;
    return *discovery;
}

// Aravis's in-process Fake interface, listed through the non-GigE path: tests only.
std::atomic<bool> g_listFakeInterface{false};

void DiscoverOnce()
{
    struct Found {
        DeviceInfo info;
        GigEAnswer answer;
        bool gigE = false;
    };
    std::vector<Found> found;
    {
        // USB3 Vision (and the Fake interface when a test enabled it) through Aravis's device
        // list. GigE Vision cameras come from our own discovery below, which also tells the
        // interface and subnet of each answer.
        std::lock_guard lock(AravisSystemMutex());
        static const bool gigEOff = (arv_disable_interface("GigEVision"), true);
        (void)gigEOff;
        arv_update_device_list();
        const unsigned count = arv_get_n_devices();
        for (unsigned i = 0; i < count; ++i) {
            const std::string protocol = Bounded(arv_get_device_protocol(i));
            const bool fake = g_listFakeInterface && Bounded(arv_get_device_id(i)).rfind("Fake_", 0) == 0;
            if (protocol != "USB3Vision" && !fake)
                continue;
            Found f;
            f.info.protocol = Protocol::Usb3Vision; // opened by device id (arv_open_device)
            f.info.vendor = Bounded(arv_get_device_vendor(i));
            f.info.model = Bounded(arv_get_device_model(i));
            f.info.serial = Bounded(arv_get_device_serial_nbr(i));
            f.info.deviceId = Bounded(arv_get_device_id(i));
            found.push_back(std::move(f));
        }
    }
    for (GigEAnswer& answer : DiscoverGigE(std::chrono::milliseconds(1000))) {
        Found f;
        f.gigE = true;
        f.info.protocol = Protocol::GigEVision;
        f.info.vendor = Bounded(answer.vendor.c_str());
        f.info.model = Bounded(answer.model.c_str());
        f.info.serial = Bounded(answer.serial.c_str());
        f.info.deviceId = f.info.vendor + "-" + f.info.model + "-" + f.info.serial;
        f.info.address = AddressText(answer.address);
        f.answer = std::move(answer);
        found.push_back(std::move(f));
    }
    // One search lists its cameras in a fixed order (Aravis's own order is a hash table's): GigE
    // Vision by address, then USB3 Vision by serial number.
    auto key = [](const Found& f) {
        return std::make_tuple(f.gigE ? 0 : 1, f.answer.address, f.info.serial, f.info.deviceId);
    };
    std::sort(found.begin(), found.end(), [&](const Found& a, const Found& b) { return key(a) < key(b); });
    for (const Found& f : found) {
        Corvane2::CameraBase* listed = Enlist(f.info);
        if (f.gigE && listed != nullptr)
            KeepNetworkRecord(listed, f.answer, InLocalSubnet(f.answer.address));
    }
}

// Refuses what is not one host: a "unicast" to these would reach many machines or none.
bool IsUnicastAddress(const char* text, in_addr* address)
{
    // inet_pton takes dotted decimal only, so a host name is refused here and no name lookup takes
    // place.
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

} // namespace
} // namespace Corvane2Camera::detail

namespace Corvane2Camera {

// Starts a search, or joins the one already running, and waits at most timeoutMs for it to end.
// The result is the length of the whole list, simulated cameras and earlier finds included, not
// the number of cameras this search found. After a timeout it is simply the count at that moment.
std::size_t DiscoverCameras(unsigned int timeoutMs)
{
    detail::Discovery& discovery = detail::TheDiscovery();
    std::unique_lock lock(discovery.mutex);
    // Taken under the mutex before waiting. If rounds is 4 here, the end of the search makes it 5
    // and releases every caller that arrived during it.
    const std::uint64_t round = discovery.rounds;
    if (!discovery.running) {
        // Set before the mutex is released, so a caller that arrives now waits for this search and
        // does not start a second one.
        discovery.running = true;
        // Detached: a search outlasts a caller's timeout and lists what it finds when it ends.
        std::thread([] {
            detail::DiscoverOnce();
            detail::Discovery& d = detail::TheDiscovery();
            // Locked only after the search is over. The flag and the counter change together, so a
            // waiter that sees the new round can also start a new search.
            std::lock_guard done(d.mutex);
            d.running = false;
            ++d.rounds;
            d.finished.notify_all();
        }).detach();
    }
    // The condition is tested before the first wait and after every wake-up, so spurious wake-ups
    // do no harm. A timeout of 0 starts the search and returns at once.
    discovery.finished.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return discovery.rounds != round; });
    // Released first because CameraCount takes the list's mutex; the two are not held together
    // here.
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

// The per-camera queries answer through the camera's private interface; a camera that another
// module made has none and gets the answers of a camera without those features.

const char* CameraProtocol(const Corvane2::CameraBase* camera)
{
    const detail::CameraExtras* extras = detail::ExtrasOf(camera);
    if (extras == nullptr)
        return camera != nullptr ? "Simulated" : "";
    return extras->CameraProtocol();
}

const char* CameraAddress(const Corvane2::CameraBase* camera)
{
    const detail::CameraExtras* extras = detail::ExtrasOf(camera);
    return extras != nullptr ? extras->Address() : "";
}

bool IsControlLost(const Corvane2::CameraBase* camera)
{
    const detail::CameraExtras* extras = detail::ExtrasOf(camera);
    return extras != nullptr && extras->IsControlLost();
}

const char* GainUnit(const Corvane2::CameraBase* camera)
{
    const detail::CameraExtras* extras = detail::ExtrasOf(camera);
    return extras != nullptr ? extras->GainUnit() : "dB";
}

Corvane2::CameraStatus GetAutoGain(const Corvane2::CameraBase* camera, bool* enabled)
{
    bool on = false;
    const detail::CameraExtras* extras = detail::ExtrasOf(camera);
    const Corvane2::CameraStatus status =
        extras != nullptr ? extras->GetAutoGain(&on) : Corvane2::CameraStatus::NotSupported;
    if (enabled != nullptr)
        *enabled = on;
    return status;
}

Corvane2::CameraStatus SetAutoGain(Corvane2::CameraBase* camera, bool enabled)
{
    detail::CameraExtras* extras = detail::ExtrasOf(camera);
    return extras != nullptr ? extras->SetAutoGain(enabled) : Corvane2::CameraStatus::NotSupported;
}

CameraAvailability GetCameraAvailability(const Corvane2::CameraBase* camera)
{
    if (detail::IsUnreachable(camera))
        return CameraAvailability::Unreachable;
    const detail::GenICamDevice* device = detail::GenICamDeviceOf(camera);
    return device != nullptr ? device->Availability() : CameraAvailability::Available;
}

FrameStatistics GetFrameStatistics(const Corvane2::CameraBase* camera)
{
    if (const detail::CameraExtras* extras = detail::ExtrasOf(camera))
        return extras->GetFrameStatistics();
    FrameStatistics statistics;
    if (camera != nullptr)
        statistics.completed = camera->GetFrameCount(); // a camera that counts no lost frame
    return statistics;
}

} // namespace Corvane2Camera

namespace Corvane2Camera::detail {

void ListAravisFakeInterfaceForTests()
{
    std::lock_guard lock(AravisSystemMutex());
    arv_enable_interface("Fake");
    g_listFakeInterface = true;
}


} // namespace Corvane2Camera::detail
