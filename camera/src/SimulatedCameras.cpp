// The simulated cameras: concrete classes of both kinds (and of neither), made in this module, and
// the fixed list of cameras that this library provides.
#include <Corvane2Camera/SimulatedCameras.h>

#include "CameraEngine.h"

#include <array>
#include <cstring>

namespace Corvane2Camera::detail {
namespace {

using Corvane2::CameraStatus;

// The listed cameras, in list order (the kinds alternate: even indices are Cameras, odd ones
// GigECameras), followed by the model of the camera of neither kind. Every identifier word is
// distinct, so a swapped or misplaced word shows.
constexpr std::size_t kListedCount = 6;
constexpr std::uint32_t kOtherKindModel = kListedCount;
// One camera a row.
// clang-format off
constexpr std::array<CameraModel, kListedCount + 1> kModels{{
    {"C2-U3-1200M", "C2U3-210001", "1.7.4", {{0xC2A10001, 0x3F5D1200, 0x7E3B0A01, 0x91D4E001}},
     1280, 960, 60.0, 10.0, 1000000.0, 24.0},
    {"C2-GE-5000C", "C2GE-220001", "3.2.1", {{0xC2A10102, 0x3F5D5000, 0x7E3B0B02, 0x91D4E102}},
     2592, 1944, 14.0, 20.0, 2000000.0, 18.0},
    {"C2-U3-0300M", "C2U3-210002", "1.7.4", {{0xC2A10203, 0x3F5D0300, 0x7E3B0C03, 0x91D4E203}},
     640, 480, 120.0, 5.0, 500000.0, 30.0},
    {"C2-GE-2000M", "C2GE-220002", "3.2.1", {{0xC2A10304, 0x3F5D2000, 0x7E3B0D04, 0x91D4E304}},
     1920, 1080, 30.0, 20.0, 2000000.0, 18.0},
    {"C2-U3-5000C", "C2U3-210003", "1.8.0", {{0xC2A10405, 0x3F5D5001, 0x7E3B0E05, 0x91D4E405}},
     2592, 1944, 30.0, 10.0, 1000000.0, 24.0},
    {"C2-GE-1200M", "C2GE-220003", "3.3.0", {{0xC2A10506, 0x3F5D1201, 0x7E3B0F06, 0x91D4E506}},
     1280, 960, 50.0, 20.0, 2000000.0, 18.0},
    // Neither kind: not listed, made on request for tests of the kind dispatch.
    {"C2-XX-0300M", "C2XX-000001", "0.9.0", {{0xC2A1FF07, 0x3F5DFF00, 0x7E3BFF07, 0x91D4FF07}},
     640, 480, 60.0, 10.0, 1000000.0, 24.0},
}};
// clang-format on

/// A simulated camera whose camera kind is `Kind` (Corvane2::Camera, Corvane2::GigECamera, or
/// CameraBase itself for a camera of neither kind). The CameraBase data word holds the camera's
/// model index, through which it answers the identity queries; everything else is the engine's.
template <class Kind>
class SimulatedCameraOf final : public Kind {
public:
    explicit SimulatedCameraOf(std::uint32_t modelIndex) : m_engine(kModels[modelIndex])
    {
        this->m_cameraWord = modelIndex;
    }

    const char* GetModelName() const override { return Model().modelName; }
    const char* GetVendorName() const override { return kVendorName; }
    const char* GetSerialNumber() const override { return Model().serialNumber; }
    const char* GetFirmwareVersion() const override { return Model().firmwareVersion; }
    Corvane2::ZVTGuid GetGuid() const override { return Model().guid; }
    const char* GetUserDefinedName() const override { return m_engine.GetUserDefinedName(); }
    CameraStatus SetUserDefinedName(const char* name) override { return m_engine.SetUserDefinedName(name); }

    CameraStatus Open() override { return m_engine.Open(); }
    CameraStatus Close() override { return m_engine.Close(); }
    bool IsOpen() const override { return m_engine.IsOpen(); }
    CameraStatus Reset() override { return m_engine.Reset(); }

    CameraStatus StartAcquisition() override { return m_engine.StartAcquisition(); }
    CameraStatus StopAcquisition() override { return m_engine.StopAcquisition(); }
    bool IsAcquiring() const override { return m_engine.IsAcquiring(); }
    CameraStatus GrabFrame(void* pBuffer, std::size_t bufferSize, std::uint32_t timeoutMs) override
    {
        return m_engine.GrabFrame(pBuffer, bufferSize, timeoutMs);
    }
    std::uint64_t GetFrameCount() const override { return m_engine.GetFrameCount(); }
    std::size_t GetPayloadSize() const override { return m_engine.GetPayloadSize(); }
    double GetFrameRate() const override { return m_engine.GetFrameRate(); }
    CameraStatus SetFrameRate(double framesPerSecond) override { return m_engine.SetFrameRate(framesPerSecond); }

    std::uint32_t GetWidth() const override { return m_engine.GetWidth(); }
    CameraStatus SetWidth(std::uint32_t width) override { return m_engine.SetWidth(width); }
    std::uint32_t GetHeight() const override { return m_engine.GetHeight(); }
    CameraStatus SetHeight(std::uint32_t height) override { return m_engine.SetHeight(height); }
    std::uint32_t GetSensorWidth() const override { return Model().sensorWidth; }
    std::uint32_t GetSensorHeight() const override { return Model().sensorHeight; }
    std::uint32_t GetOffsetX() const override { return m_engine.GetOffsetX(); }
    CameraStatus SetOffsetX(std::uint32_t offsetX) override { return m_engine.SetOffsetX(offsetX); }
    std::uint32_t GetOffsetY() const override { return m_engine.GetOffsetY(); }
    CameraStatus SetOffsetY(std::uint32_t offsetY) override { return m_engine.SetOffsetY(offsetY); }
    Corvane2::PixelFormat GetPixelFormat() const override { return m_engine.GetPixelFormat(); }
    CameraStatus SetPixelFormat(Corvane2::PixelFormat format) override { return m_engine.SetPixelFormat(format); }

    double GetExposureTime() const override { return m_engine.GetExposureTime(); }
    CameraStatus SetExposureTime(double microseconds) override { return m_engine.SetExposureTime(microseconds); }
    double GetExposureTimeMin() const override { return Model().exposureMin; }
    double GetExposureTimeMax() const override { return Model().exposureMax; }
    bool GetAutoExposure() const override { return m_engine.GetAutoExposure(); }
    CameraStatus SetAutoExposure(bool enabled) override { return m_engine.SetAutoExposure(enabled); }

    double GetGain() const override { return m_engine.GetGain(); }
    CameraStatus SetGain(double decibels) override { return m_engine.SetGain(decibels); }
    double GetGainMin() const override { return 0.0; }
    double GetGainMax() const override { return Model().gainMax; }

    bool GetTriggerMode() const override { return m_engine.GetTriggerMode(); }
    CameraStatus SetTriggerMode(bool enabled) override { return m_engine.SetTriggerMode(enabled); }
    Corvane2::TriggerSource GetTriggerSource() const override { return m_engine.GetTriggerSource(); }
    CameraStatus SetTriggerSource(Corvane2::TriggerSource source) override { return m_engine.SetTriggerSource(source); }
    CameraStatus ExecuteSoftwareTrigger() override { return m_engine.ExecuteSoftwareTrigger(); }

    std::uint32_t GetLineCount() const override { return CameraEngine::kLineCount; }
    bool GetLineState(std::uint32_t line) const override { return m_engine.GetLineState(line); }
    CameraStatus SetOutputLine(std::uint32_t line, bool high) override { return m_engine.SetOutputLine(line, high); }

    double GetTemperature() const override { return m_engine.GetTemperature(); }
    CameraStatus GetLastStatus() const override { return m_engine.GetLastStatus(); }

private:
    const CameraModel& Model() const { return kModels[this->m_cameraWord]; }

    CameraEngine m_engine;
};

using UsbCamera = SimulatedCameraOf<Corvane2::Camera>;
using NetworkCamera = SimulatedCameraOf<Corvane2::GigECamera>;
using OtherKindCamera = SimulatedCameraOf<Corvane2::CameraBase>;

struct CameraList {
    CameraList()
    {
        for (std::uint32_t i = 0; i < kListedCount; ++i) {
            if (i % 2 == 0)
                cameras[i] = new UsbCamera(i);
            else
                cameras[i] = new NetworkCamera(i);
        }
    }
    std::array<Corvane2::CameraBase*, kListedCount> cameras{};
};

// Made on first use and never destroyed: native and managed threads may still use a camera while
// the process exits, after static objects would have been destroyed.
const CameraList& Cameras()
{
    static const CameraList* const list = new CameraList;
    return *list;
}

} // namespace
} // namespace Corvane2Camera::detail

namespace Corvane2Camera {

std::size_t SimulatedCameraCount()
{
    return detail::kListedCount;
}

Corvane2::CameraBase* SimulatedCamera(std::size_t index)
{
    if (index >= detail::kListedCount)
        return nullptr;
    return detail::Cameras().cameras[index];
}

Corvane2::CameraBase* FindSimulatedCamera(const Corvane2::ZVTGuid& guid)
{
    for (Corvane2::CameraBase* camera : detail::Cameras().cameras) {
        const Corvane2::ZVTGuid own = camera->GetGuid();
        if (std::memcmp(own.value, guid.value, sizeof own.value) == 0)
            return camera;
    }
    return nullptr;
}

Corvane2::CameraBase* CreateOtherKindCamera()
{
    return new detail::OtherKindCamera(detail::kOtherKindModel);
}

void DestroyOtherKindCamera(Corvane2::CameraBase* camera)
{
    // Only what CreateOtherKindCamera made is released; a listed camera must outlive the process.
    if (dynamic_cast<detail::OtherKindCamera*>(camera) != nullptr)
        delete camera;
}

} // namespace Corvane2Camera
