// Real GenICam cameras through the public API, against arv-fake-gv-camera-0.8 processes in the
// private network namespace, read back independently with arv-tool-0.8.
//
// Each test case runs in a process (and namespace) of its own and starts the cameras it needs on
// 127.0.0.2 ... 127.0.0.9.
#include "FakeCameras.h"

#include <Corvane2Camera/CInterface.h>
#include <Corvane2Camera/Cameras.h>

#include "../../camera/src/CameraIdentifier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <csignal>
#include <functional>
#include <map>
#include <thread>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace {

using Corvane2::CameraBase;
using Corvane2::CameraStatus;
using Corvane2::PixelFormat;
using Corvane2Test::FakeCamera;
using Corvane2Test::ReadWithArvTool;
using Corvane2Test::WaitFor;
using namespace std::chrono_literals;

// In milliseconds, so each search in these tests may take up to 5 s.
constexpr unsigned kDiscoveryTimeoutMs = 5000;

// Turns an identifier into upper-case hex text with leading zeros, such as
// "0E54A1D7-77D16FB0-70EDC496-FE43D463", so that tests can compare it with a literal, put it in a
// set and show it legibly in a failure message.
std::string Words(const Corvane2::ZVTGuid& guid) {
    // Four words of eight digits, three dashes and the terminating zero make 36 bytes, which fits
    // in 40; the size passed to snprintf bounds the write in any case.
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%08X-%08X-%08X", guid.value[0], guid.value[1],
                  guid.value[2], guid.value[3]);
    return text;
}

bool IsGigE(const CameraBase* camera) {
    // The pointer form of dynamic_cast yields null for another type, and for a null camera too, so
    // both answer false instead of throwing.
    return dynamic_cast<const Corvane2::GigECamera*>(camera) != nullptr;
}

// Base of the tests here that use cameras. GoogleTest builds a new fixture object for each test,
// so the fake cameras it owns last as long as that test. The CameraBase pointers the tests work
// with come from the library's list and are not owned here.
class GenICam : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no fake camera is started
    // and no search is sent outside the private network.
    void SetUp() override {
        const std::string problem = Corvane2Test::PrivateNetworkProblem();
        ASSERT_EQ(problem, "") << "GenICam tests run through tools/private-network only";
    }

    /// Starts a fake camera; the test fails when it does not come up.
    FakeCamera& StartCamera(const std::string& address, const std::string& serial) {
        // The vector holds pointers, so a FakeCamera keeps its place in memory when the vector
        // grows, and references returned by earlier calls stay valid while a test starts further
        // cameras.
        m_cameras.push_back(std::make_unique<FakeCamera>(address, serial));
        // The ASSERT macros need a function returning void, so a failed start is only recorded
        // here and the test goes on with a camera that does not answer.
        EXPECT_TRUE(m_cameras.back()->Start()) << "fake camera on " << address;
        return *m_cameras.back();
    }

    /// The camera at `address`, added by unicast, opened.
    CameraBase* Opened(const std::string& address) {
        // Adding only lists the camera; control over it is taken by the separate Open below.
        CameraBase* camera = Corvane2Camera::AddGigECamera(address.c_str());
        EXPECT_NE(camera, nullptr) << address;
        // Callers must still check the result for null. A failed Open is recorded as a failure,
        // but the pointer is returned all the same.
        if (camera != nullptr) {
            EXPECT_EQ(camera->Open(), CameraStatus::Ok);
        }
        return camera;
    }

    // Owns the fake cameras of the running test, in the order they were started. Tests that need a
    // camera to vanish kill it through the reference StartCamera returned, or walk this vector to
    // kill them all.
    std::vector<std::unique_ptr<FakeCamera>> m_cameras;
};

// --- listing ------------------------------------------------------------------------------------

TEST_F(GenICam, DiscoveryListsEveryCameraOnceAsGigECamerasWithTheirIdentity) {
    StartCamera("127.0.0.2", "C2-FAKE-A");
    StartCamera("127.0.0.3", "C2-FAKE-B");
    StartCamera("127.0.0.4", "C2-FAKE-C");
    // The counts below rely on the list starting empty, which holds because each test case has a
    // process to itself.
    ASSERT_EQ(Corvane2Camera::CameraCount(), 0u) << "nothing listed before the first search";

    EXPECT_EQ(Corvane2Camera::DiscoverCameras(kDiscoveryTimeoutMs), 3u);
    // Sets are used because the order in which cameras answer a search is not fixed. Comparing the
    // whole set shows that no serial number is missing and no unexpected one has turned up.
    std::set<std::string> serials;
    std::set<std::string> guids;
    // The pointers in list order, kept for comparison after the second search.
    std::vector<CameraBase*> first;
    for (std::size_t i = 0; i < Corvane2Camera::CameraCount(); ++i) {
        CameraBase* camera = Corvane2Camera::CameraAt(i);
        first.push_back(camera);
        SCOPED_TRACE(camera->GetSerialNumber());
        EXPECT_TRUE(IsGigE(camera));
        EXPECT_STREQ(camera->GetVendorName(), "Aravis");
        EXPECT_STREQ(camera->GetModelName(), "Fake");
        EXPECT_STREQ(Corvane2Camera::CameraProtocol(camera), "GigE Vision");
        EXPECT_FALSE(camera->IsOpen());
        serials.insert(camera->GetSerialNumber());
        guids.insert(Words(camera->GetGuid()));
        EXPECT_EQ(Corvane2Camera::FindCamera(camera->GetGuid()), camera);
        // The identifier can be computed again from the camera's texts alone. The protocol text
        // that goes into it is "GigEVision", without the space in the "GigE Vision" that
        // CameraProtocol returns for display.
        EXPECT_EQ(Words(camera->GetGuid()),
                  Words(Corvane2Camera::detail::DeriveCameraGuid("GigEVision", "Aravis", "Fake",
                                                                 camera->GetSerialNumber())));
        // Looked up by serial number, since the list order says nothing about which address a
        // camera has. at() throws for an unknown serial number, which GoogleTest reports as a
        // failure of this test.
        const std::map<std::string, std::string> addresses = {
            {"C2-FAKE-A", "127.0.0.2"}, {"C2-FAKE-B", "127.0.0.3"}, {"C2-FAKE-C", "127.0.0.4"}};
        EXPECT_EQ(Corvane2Camera::CameraAddress(camera), addresses.at(camera->GetSerialNumber()));
    }
    EXPECT_EQ(serials, (std::set<std::string>{"C2-FAKE-A", "C2-FAKE-B", "C2-FAKE-C"}));
    EXPECT_EQ(guids.size(), 3u) << "identifiers differ between cameras";

    // Found again: the same objects, nothing added twice; a new camera is appended.
    StartCamera("127.0.0.5", "C2-FAKE-D");
    // The result is the number of cameras listed, not the number newly found: three known ones and
    // one new one give 4.
    EXPECT_EQ(Corvane2Camera::DiscoverCameras(kDiscoveryTimeoutMs), 4u);
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(Corvane2Camera::CameraAt(i), first[i]);
    // The three earlier cameras keep indexes 0 to 2, so the new one has to be at 3.
    EXPECT_STREQ(Corvane2Camera::CameraAt(3)->GetSerialNumber(), "C2-FAKE-D");
    // One past the last index answers null, so a caller may probe the end of the list.
    EXPECT_EQ(Corvane2Camera::CameraAt(4), nullptr);
}

// Real cameras come first: with one of them at index 0, simulated camera i must be at index 1 + i.
TEST_F(GenICam, SimulatedCamerasAreListedOnlyOnRequestAfterTheRealOnes) {
    StartCamera("127.0.0.2", "C2-FAKE-A");
    Corvane2Camera::DiscoverCameras(kDiscoveryTimeoutMs);
    // The index arithmetic below assumes exactly one real camera, so the test stops here if there
    // is another number.
    ASSERT_EQ(Corvane2Camera::CameraCount(), 1u);
    Corvane2Camera::ListSimulatedCameras();
    Corvane2Camera::ListSimulatedCameras();  // once only
    // If the second call added the simulated cameras again, the count would be 1 plus twice their
    // number.
    ASSERT_EQ(Corvane2Camera::CameraCount(), 1 + Corvane2Camera::SimulatedCameraCount());
    for (std::size_t i = 0; i < Corvane2Camera::SimulatedCameraCount(); ++i) {
        // The listed entry is the very object SimulatedCamera hands out, not a second one
        // describing the same camera.
        EXPECT_EQ(Corvane2Camera::CameraAt(1 + i), Corvane2Camera::SimulatedCamera(i));
        EXPECT_STREQ(Corvane2Camera::CameraProtocol(Corvane2Camera::CameraAt(1 + i)), "Simulated");
    }
}

// Works on the derivation function alone and starts no camera, so the expected values depend on
// nothing but the four texts.
TEST_F(GenICam, IdentifierIsDerivedFromProtocolVendorModelAndSerial) {
    // Fixed values: the identifier must not change between releases, processes or machines.
    EXPECT_EQ(Words(Corvane2Camera::detail::DeriveCameraGuid("GigEVision", "Aravis", "Fake", "S2")),
              "0E54A1D7-77D16FB0-70EDC496-FE43D463");
    // A second fixed value, with a serial number the other tests use, where only the last of the
    // four texts differs from the case above.
    EXPECT_EQ(Words(Corvane2Camera::detail::DeriveCameraGuid("GigEVision", "Aravis", "Fake",
                                                             "C2-FAKE-A")),
              "79A60CB4-A8FD7590-A8F0D091-12247EC1");
    // Each text counts, and so do the borders between them.
    const std::string base = Words(Corvane2Camera::detail::DeriveCameraGuid("GigEVision", "V", "M", "S"));
    // Same vendor, model and serial number over another protocol: the identifier has to differ.
    EXPECT_NE(Words(Corvane2Camera::detail::DeriveCameraGuid("USB3Vision", "V", "M", "S")), base);
    EXPECT_NE(Words(Corvane2Camera::detail::DeriveCameraGuid("GigEVision", "V", "M", "T")), base);
    // Joined without a border, "V" + "M" + "S" and "VM" + "" + "S" are both "VMS" and would share
    // one identifier. The border between the texts has to count as well.
    EXPECT_NE(Words(Corvane2Camera::detail::DeriveCameraGuid("GigEVision", "VM", "", "S")), base);
}

// Adding by address and discovery must lead to one list entry per camera, whichever comes first,
// and an address that yields no camera must leave the list as it was.
TEST_F(GenICam, UnicastAddFindsTheCameraDiscoveryFindsAndRefusesWhatIsNoCamera) {
    StartCamera("127.0.0.2", "C2-FAKE-A");
    CameraBase* added = Corvane2Camera::AddGigECamera("127.0.0.2");
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(IsGigE(added));
    EXPECT_STREQ(added->GetSerialNumber(), "C2-FAKE-A");
    EXPECT_FALSE(added->IsOpen()) << "listed closed, free for the application to open";
    EXPECT_EQ(Corvane2Camera::AddGigECamera("127.0.0.2"), added) << "the same object again";
    // Still 1: the search recognises the camera that was added by address and does not list it a
    // second time.
    EXPECT_EQ(Corvane2Camera::DiscoverCameras(kDiscoveryTimeoutMs), 1u);
    EXPECT_EQ(Corvane2Camera::CameraAt(0), added) << "discovery finds the same camera";

    // In turn: empty text, a host name, too few parts, trailing text, the broadcast address, a
    // multicast address, the unspecified address, and last a well-formed address on which no
    // camera was started.
    for (const char* notACamera : {"", "camera.local", "127.0.0", "127.0.0.2x", "255.255.255.255",
                                   "224.0.0.1", "0.0.0.0", "127.0.0.9"}) {
        SCOPED_TRACE(notACamera);
        EXPECT_EQ(Corvane2Camera::AddGigECamera(notACamera), nullptr);
    }
    EXPECT_EQ(Corvane2Camera::AddGigECamera(nullptr), nullptr);
    // Only the camera added at the start is listed, so none of the refused addresses left an entry
    // behind.
    EXPECT_EQ(Corvane2Camera::CameraCount(), 1u);
}

// --- features -----------------------------------------------------------------------------------

// One feature: a value the fake camera takes, and values it must refuse, each checked through
// CameraBase and, with the camera closed again, through arv-tool.
struct FeatureCase {
    const char* name;
    const char* arvFeature;  // as arv-tool names it on the fake camera
    // Both functions work in double so that one test body serves numbers, switches and
    // enumerations alike; the lambdas in each case convert to and from the real type.
    std::function<CameraStatus(CameraBase&, double)> set;
    std::function<double(CameraBase&)> get;
    double good;
    // Compared with arv-tool's output as text, so it has to be spelled as the tool prints it:
    // "2500", not "2500.0".
    const char* goodOnDevice;
    // May be empty, as for TriggerMode, whose two values are both valid. The loop over refused
    // values then does nothing and the refusal status goes unused.
    std::vector<double> refused;
    CameraStatus refusal;
};

// GoogleTest uses this to print the parameter; without it, a failure would show the bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const FeatureCase& c) { return out << c.name; }

// Adds only the parameter interface to the fixture. TestWithParam would bring in a second
// ::testing::Test base next to the one GenICam already has.
class GenICamFeature : public GenICam, public ::testing::WithParamInterface<FeatureCase> {};

TEST_P(GenICamFeature, ValueInRangeReachesTheDeviceAndRefusedValueLeavesItUnchanged) {
    const FeatureCase& c = GetParam();
    StartCamera("127.0.0.2", "C2-FAKE-A");
    CameraBase* camera = Opened("127.0.0.2");
    ASSERT_NE(camera, nullptr);

    // Everything below compares with this value, so the test ends here if the device did not take
    // it.
    ASSERT_EQ(c.set(*camera, c.good), CameraStatus::Ok);
    EXPECT_EQ(camera->GetLastStatus(), CameraStatus::Ok);
    EXPECT_DOUBLE_EQ(c.get(*camera), c.good);
    for (double bad : c.refused) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(c.set(*camera, bad), c.refusal);
        // Read before the getter below is called, because getters record a status of their own.
        EXPECT_EQ(camera->GetLastStatus(), c.refusal);
        // A refused value must not be clamped to the nearest allowed one: an exposure of 5 against
        // a minimum of 10 leaves 2500 in place, not 10.
        EXPECT_DOUBLE_EQ(c.get(*camera), c.good);
    }
    // Closed, the camera is free for arv-tool, which reads what the device holds.
    ASSERT_EQ(camera->Close(), CameraStatus::Ok);
    EXPECT_EQ(ReadWithArvTool("127.0.0.2", c.arvFeature), c.goodOnDevice);
}

// Lets a pixel format travel through the double fields of FeatureCase; the setter lambda converts
// it back by way of int.
double AsNumber(PixelFormat f) { return static_cast<double>(f); }

// The refused values sit around the fake camera's own limits. Exposure runs from 10 to 1.0e7, so 5
// and 2.0e7 fall outside, and NaN is there because it compares false with both limits and would
// slip past a plain pair of comparisons. Raw gain runs from 0 to 10: 11 and -1 fall outside, while
// 2.5 is in range but not a whole number. A width or height of 4096 exceeds the 2048 pixel sensor.
INSTANTIATE_TEST_SUITE_P(
    FakeCamera, GenICamFeature,
    ::testing::Values(
        FeatureCase{"ExposureTime", "ExposureTimeAbs",
                    [](CameraBase& c, double v) { return c.SetExposureTime(v); },
                    [](CameraBase& c) { return c.GetExposureTime(); }, 2500.0, "2500",
                    {5.0, 2.0e7, -1.0, std::nan("")}, CameraStatus::OutOfRange},
        FeatureCase{"GainInRawUnits", "GainRaw",
                    [](CameraBase& c, double v) { return c.SetGain(v); },
                    [](CameraBase& c) { return c.GetGain(); }, 7.0, "7", {11.0, -1.0, 2.5},
                    CameraStatus::OutOfRange},
        FeatureCase{"FrameRate", "AcquisitionFrameRate",
                    [](CameraBase& c, double v) { return c.SetFrameRate(v); },
                    [](CameraBase& c) { return c.GetFrameRate(); }, 40.0, "40",
                    {0.01, 5000.0}, CameraStatus::OutOfRange},
        FeatureCase{"Width", "Width",
                    [](CameraBase& c, double v) { return c.SetWidth(static_cast<std::uint32_t>(v)); },
                    [](CameraBase& c) { return double(c.GetWidth()); }, 640.0, "640",
                    {0.0, 4096.0}, CameraStatus::OutOfRange},
        FeatureCase{"Height", "Height",
                    [](CameraBase& c, double v) { return c.SetHeight(static_cast<std::uint32_t>(v)); },
                    [](CameraBase& c) { return double(c.GetHeight()); }, 480.0, "480",
                    {0.0, 4096.0}, CameraStatus::OutOfRange},
        FeatureCase{"OffsetX", "OffsetX",
                    [](CameraBase& c, double v) { return c.SetOffsetX(static_cast<std::uint32_t>(v)); },
                    [](CameraBase& c) { return double(c.GetOffsetX()); }, 16.0, "16",
                    {5000.0}, CameraStatus::OutOfRange},
        FeatureCase{"PixelFormat", "PixelFormat",
                    [](CameraBase& c, double v) {
                        // The cast lets a number that need not name a format reach the setter:
                        // 99.0 arrives as format value 99 and has to be refused as OutOfRange.
                        return c.SetPixelFormat(static_cast<PixelFormat>(static_cast<int>(v)));
                    },
                    [](CameraBase& c) { return AsNumber(c.GetPixelFormat()); },
                    AsNumber(PixelFormat::Mono16), "Mono16", {99.0}, CameraStatus::OutOfRange},
        FeatureCase{"TriggerMode", "TriggerMode",
                    [](CameraBase& c, double v) { return c.SetTriggerMode(v != 0.0); },
                    [](CameraBase& c) { return c.GetTriggerMode() ? 1.0 : 0.0; }, 1.0, "On", {},
                    CameraStatus::Ok},
        FeatureCase{"TriggerSource", "TriggerSource",
                    [](CameraBase& c, double v) {
                        // Line1 is a proper enumerator that this camera does not offer, hence
                        // NotSupported as its refusal where the other features answer OutOfRange.
                        return c.SetTriggerSource(static_cast<Corvane2::TriggerSource>(int(v)));
                    },
                    [](CameraBase& c) { return double(int(c.GetTriggerSource())); },
                    double(int(Corvane2::TriggerSource::Software)), "Software",
                    {double(int(Corvane2::TriggerSource::Line1))}, CameraStatus::NotSupported}),
    [](const auto& info) { return std::string(info.param.name); });

// The limits come from the device, so the camera has to be open before they are read.
TEST_F(GenICam, ExposureAndGainBoundsAreTheCamerasOwnInItsOwnUnits) {
    StartCamera("127.0.0.2", "C2-FAKE-A");
    CameraBase* camera = Opened("127.0.0.2");
    ASSERT_NE(camera, nullptr);
    // Exposure is in microseconds, so the range is 10 µs to 10 s. These are the limits that the
    // refused values of the ExposureTime case lie beyond.
    EXPECT_DOUBLE_EQ(camera->GetExposureTimeMin(), 10.0);
    EXPECT_DOUBLE_EQ(camera->GetExposureTimeMax(), 1.0e7);
    EXPECT_DOUBLE_EQ(camera->GetGainMin(), 0.0);
    EXPECT_DOUBLE_EQ(camera->GetGainMax(), 10.0);
    EXPECT_STREQ(Corvane2Camera::GainUnit(camera), "raw") << "the fake camera has GainRaw only";
    EXPECT_EQ(camera->GetSensorWidth(), 2048u);
    EXPECT_EQ(camera->GetSensorHeight(), 2048u);
    // Only checked for not being empty, so the test does not depend on the version text the
    // installed fake camera reports.
    EXPECT_STRNE(camera->GetFirmwareVersion(), "") << "DeviceVersion, read at Open";
}

TEST_F(GenICam, WhatTheCameraLacksIsNotSupportedAndNothingWorksBeforeOpen) {
    StartCamera("127.0.0.2", "C2-FAKE-A");
    CameraBase* camera = Corvane2Camera::AddGigECamera("127.0.0.2");
    ASSERT_NE(camera, nullptr);

    // Closed: every operation that needs the device says so.
    const std::vector<std::pair<const char*, std::function<CameraStatus()>>> needOpen = {
        {"SetExposureTime", [&] { return camera->SetExposureTime(1000.0); }},
        {"SetGain", [&] { return camera->SetGain(1.0); }},
        {"SetWidth", [&] { return camera->SetWidth(64); }},
        {"StartAcquisition", [&] { return camera->StartAcquisition(); }},
        {"SetPixelFormat", [&] { return camera->SetPixelFormat(PixelFormat::Mono8); }},
        {"ExecuteSoftwareTrigger", [&] { return camera->ExecuteSoftwareTrigger(); }},
        {"Reset", [&] { return camera->Reset(); }},
        {"GetExposureTime", [&] { camera->GetExposureTime(); return camera->GetLastStatus(); }},
        {"GetWidth", [&] { camera->GetWidth(); return camera->GetLastStatus(); }},
    };
    // Getters return a value and not a status, so their entries in the list call the getter first
    // and then return GetLastStatus.
    for (const auto& [name, call] : needOpen)
        EXPECT_EQ(call(), CameraStatus::NotOpen) << name;
    char frame[16];
    // The buffer is far too small for a frame and the timeout is short, but neither matters: a
    // closed camera is reported before either is looked at.
    EXPECT_EQ(camera->GrabFrame(frame, sizeof frame, 10), CameraStatus::NotOpen);

    ASSERT_EQ(camera->Open(), CameraStatus::Ok);
    // Reset is in both lists on purpose. Closed it answers NotOpen and opened it answers
    // NotSupported, so whether the camera is open is decided before whether it has the feature.
    const std::vector<std::pair<const char*, std::function<CameraStatus()>>> lacking = {
        {"SetAutoExposure", [&] { return camera->SetAutoExposure(true); }},
        {"SetUserDefinedName", [&] { return camera->SetUserDefinedName("left"); }},
        {"SetOutputLine", [&] { return camera->SetOutputLine(0, true); }},
        {"Reset", [&] { return camera->Reset(); }},
        {"GetTemperature", [&] { camera->GetTemperature(); return camera->GetLastStatus(); }},
        {"GetLineState", [&] { camera->GetLineState(0); return camera->GetLastStatus(); }},
    };
    for (const auto& [name, call] : lacking)
        EXPECT_EQ(call(), CameraStatus::NotSupported) << name;
    // A getter for something the camera lacks still returns a usable value, here false; only the
    // status tells that it was not read from the device.
    EXPECT_FALSE(camera->GetAutoExposure());
    EXPECT_TRUE(camera->IsOpen()) << "still open after the refusals";
}

TEST_F(GenICam, AutoGainWhereOfferedTakesTheGainOverFromTheCaller) {
    StartCamera("127.0.0.2", "C2-FAKE-A");
    CameraBase* camera = Opened("127.0.0.2");
    ASSERT_NE(camera, nullptr);
    // Starts as true so that the false expected below proves GetAutoGain wrote to it.
    bool enabled = true;
    ASSERT_EQ(Corvane2Camera::GetAutoGain(camera, &enabled), CameraStatus::Ok);
    EXPECT_FALSE(enabled);
    ASSERT_EQ(Corvane2Camera::SetAutoGain(camera, true), CameraStatus::Ok);
    ASSERT_EQ(Corvane2Camera::GetAutoGain(camera, &enabled), CameraStatus::Ok);
    EXPECT_TRUE(enabled);
    // Busy and not NotSupported: the gain can be set on this camera, just not while automatic gain
    // is on.
    EXPECT_EQ(camera->SetGain(3.0), CameraStatus::Busy) << "the camera chooses the gain itself";
    ASSERT_EQ(camera->Close(), CameraStatus::Ok);
    // Close gives up control but does not switch automatic gain off, so the device still holds
    // "Continuous" when arv-tool reads it.
    EXPECT_EQ(ReadWithArvTool("127.0.0.2", "GainAuto"), "Continuous");
    EXPECT_EQ(Corvane2Camera::SetAutoGain(Corvane2Camera::SimulatedCamera(0), true),
              CameraStatus::NotSupported);
}

// --- streaming ----------------------------------------------------------------------------------

double Mean(const std::vector<unsigned char>& frame) {
    // The 0.0 makes the sum a double; with a plain 0 it would be added up in int. The frame must
    // not be empty, as its size is the divisor. This is the mean of bytes, not pixels, so for
    // 16-bit formats it mixes high and low bytes and only tells a black frame from one with a
    // picture.
    return std::accumulate(frame.begin(), frame.end(), 0.0) / static_cast<double>(frame.size());
}

// Sets everything up before the stream starts, then checks in turn the grab rules, the frame rate,
// the effect of gain and exposure on the picture, and what a stopped camera answers.
TEST_F(GenICam, StreamDeliversFramesAtTheCamerasRateWithBrightnessFollowingExposureAndGain) {
    StartCamera("127.0.0.2", "C2-FAKE-A");
    CameraBase* camera = Opened("127.0.0.2");
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->SetWidth(512), CameraStatus::Ok);
    ASSERT_EQ(camera->SetHeight(512), CameraStatus::Ok);
    ASSERT_EQ(camera->SetFrameRate(25.0), CameraStatus::Ok);
    ASSERT_EQ(camera->SetExposureTime(10000.0), CameraStatus::Ok);
    ASSERT_EQ(camera->SetGain(0.0), CameraStatus::Ok);
    // 262144 bytes, one per pixel, in the format the camera starts with. The brightness figures
    // below rely on 8-bit pixels.
    ASSERT_EQ(camera->GetPayloadSize(), 512u * 512u);

    ASSERT_EQ(camera->StartAcquisition(), CameraStatus::Ok);
    EXPECT_TRUE(camera->IsAcquiring());
    // The size is locked while acquiring; a change now would no longer match buffers sized from
    // GetPayloadSize.
    EXPECT_EQ(camera->SetWidth(256), CameraStatus::Busy);
    std::vector<unsigned char> frame(camera->GetPayloadSize());
    // One byte short of a frame, the closest size that must still be refused.
    std::vector<unsigned char> small(frame.size() - 1);
    EXPECT_EQ(camera->GrabFrame(small.data(), small.size(), 1000), CameraStatus::BufferTooSmall);
    // The refused grab before this one must not have disturbed the stream.
    ASSERT_EQ(camera->GrabFrame(frame.data(), frame.size(), 2000), CameraStatus::Ok);
    const double plain = Mean(frame);

    // Nothing is grabbed during the two seconds that follow, so the count has to rise with the
    // frames that arrive, not with those fetched.
    const std::uint64_t before = camera->GetFrameCount();
    std::this_thread::sleep_for(2s);
    const std::uint64_t delivered = camera->GetFrameCount() - before;
    // 25 frames per second for 2 s are 50 frames; the bounds of 40 and 60 leave ten either way for
    // scheduling.
    EXPECT_GE(delivered, 40u) << "25 fps for 2 s";
    EXPECT_LE(delivered, 60u);
    const Corvane2Camera::FrameStatistics stats = Corvane2Camera::GetFrameStatistics(camera);
    EXPECT_EQ(stats.completed, camera->GetFrameCount());
    EXPECT_EQ(stats.incomplete, 0u);
    EXPECT_EQ(stats.lost, 0u);

    // The fake camera scales its ramp by 1 + gain + log10(exposure / 10 ms).
    ASSERT_EQ(camera->SetGain(1.0), CameraStatus::Ok);
    // At 25 fps a frame takes 40 ms, so 200 ms let about five go by, and the grab below gets one
    // made with the new gain.
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(camera->GrabFrame(frame.data(), frame.size(), 2000), CameraStatus::Ok);
    const double brighter = Mean(frame);
    ASSERT_EQ(camera->SetGain(0.0), CameraStatus::Ok);
    ASSERT_EQ(camera->SetExposureTime(1000.0), CameraStatus::Ok);
    // The same wait for both changes, gain back to 0 and exposure down to 1 ms.
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(camera->GrabFrame(frame.data(), frame.size(), 2000), CameraStatus::Ok);
    const double darker = Mean(frame);
    // Gain 0 at 10 ms gives the factor 1 + 0 + log10(1) = 1, the ramp as it is.
    EXPECT_GT(plain, 100.0);
    // Gain 1 at 10 ms gives 1 + 1 + 0 = 2. Asking for 1.5 times the plain mean leaves a margin
    // below that doubling.
    EXPECT_GT(brighter, plain * 1.5);
    // Gain 0 at 1 ms gives 1 + 0 + log10(0.1) = 0, so the picture must be almost black.
    EXPECT_LT(darker, 5.0);

    ASSERT_EQ(camera->StopAcquisition(), CameraStatus::Ok);
    EXPECT_FALSE(camera->IsAcquiring());
    // The camera is still open, so a grab with no acquisition running ends as Timeout and not as
    // NotOpen.
    EXPECT_EQ(camera->GrabFrame(frame.data(), frame.size(), 100), CameraStatus::Timeout);
}

struct FormatCase {
    const char* name;
    PixelFormat format;
    // Multiplied by width and height, this must give the camera's payload size exactly, with no
    // padding.
    std::size_t bytesPerPixel;
};

// Makes a failure name the pixel format instead of showing the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const FormatCase& c) { return out << c.name; }

class GenICamFormat : public GenICam, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(GenICamFormat, FramesArriveWholeInEachPixelFormat) {
    const FormatCase& c = GetParam();
    StartCamera("127.0.0.2", "C2-FAKE-A");
    CameraBase* camera = Opened("127.0.0.2");
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->SetWidth(320), CameraStatus::Ok);
    ASSERT_EQ(camera->SetHeight(240), CameraStatus::Ok);
    // The format has to be set before the payload size is read and the stream started, because the
    // frame size depends on it.
    ASSERT_EQ(camera->SetPixelFormat(c.format), CameraStatus::Ok);
    EXPECT_EQ(camera->GetPixelFormat(), c.format);
    // 320 x 240 are 76800 pixels: 76800 bytes for Mono8 and the Bayer formats, 153600 for Mono16
    // and 230400 for RGB8.
    ASSERT_EQ(camera->GetPayloadSize(), 320u * 240u * c.bytesPerPixel);
    ASSERT_EQ(camera->StartAcquisition(), CameraStatus::Ok);
    std::vector<unsigned char> frame(camera->GetPayloadSize());
    ASSERT_EQ(camera->GrabFrame(frame.data(), frame.size(), 3000), CameraStatus::Ok);
    EXPECT_GT(Mean(frame), 0.0) << "the frame holds the camera's picture";
    EXPECT_EQ(Corvane2Camera::GetFrameStatistics(camera).incomplete, 0u);
}

// The Bayer formats count one byte per pixel, since each pixel carries a single colour sample;
// RGB8 carries three.
INSTANTIATE_TEST_SUITE_P(FakeCamera, GenICamFormat,
                         ::testing::Values(FormatCase{"Mono8", PixelFormat::Mono8, 1},
                                           FormatCase{"Mono16", PixelFormat::Mono16, 2},
                                           FormatCase{"RGB8", PixelFormat::Rgb8, 3},
                                           FormatCase{"BayerRG8", PixelFormat::BayerRG8, 1},
                                           FormatCase{"BayerGR8", PixelFormat::BayerGR8, 1},
                                           FormatCase{"BayerGB8", PixelFormat::BayerGB8, 1},
                                           FormatCase{"BayerBG8", PixelFormat::BayerBG8, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- two threads on one camera -------------------------------------------------------------------

// The dialogs call a camera from their own UI thread while the application keeps using it. Here
// an "application" thread and a "dialog" thread drive one camera at once, each checking every
// result: first both grab frames and each changes and reads back a feature of its own; then the
// application stops and starts acquisition over and over while the dialog goes on grabbing.
TEST_F(GenICam, TwoThreadsDriveOneCameraAtOnceAndEveryResultHolds) {
    StartCamera("127.0.0.2", "C2-FAKE-T");
    CameraBase* camera = Opened("127.0.0.2");
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->SetWidth(320), CameraStatus::Ok);
    ASSERT_EQ(camera->SetHeight(240), CameraStatus::Ok);
    ASSERT_EQ(camera->SetFrameRate(50.0), CameraStatus::Ok);
    ASSERT_EQ(camera->SetExposureTime(1000.0), CameraStatus::Ok);
    ASSERT_EQ(camera->SetGain(0.0), CameraStatus::Ok);
    // Read once and shared by both threads. Neither changes the size, so the dialog thread can
    // require the same value on each pass.
    const std::size_t payload = camera->GetPayloadSize();
    ASSERT_EQ(payload, 320u * 240u);
    ASSERT_EQ(camera->StartAcquisition(), CameraStatus::Ok);

    // Set to true before the first stop and never cleared, so it marks the whole second phase and
    // not single restarts.
    std::atomic<bool> restarting{false};
    std::atomic<bool> done{false};
    // Each thread writes only to its own tally, and the dialog's is read after the join, so plain
    // members need no lock.
    struct Tally {
        int grabs = 0;
        int changes = 0;
        std::vector<std::string> faults;  // what went wrong, checked on the test's thread
    };
    // Keeps the first ten faults only, so a condition that fails on each pass does not flood the
    // report.
    auto fault = [](Tally& tally, const std::string& what) {
        if (tally.faults.size() < 10)
            tally.faults.push_back(what);
    };

    Tally dialog;
    // Captures by reference, so the flags, the tally and the payload size must stay alive until
    // the join below.
    std::thread dialogThread([&] {
        std::vector<unsigned char> frame(payload);
        std::uint64_t lastCompleted = 0;
        for (int i = 0; !done; ++i) {
            const CameraStatus grabbed = camera->GrabFrame(frame.data(), frame.size(), 2000);
            // While the application restarts acquisition a grab may find none running.
            if (grabbed == CameraStatus::Ok)
                ++dialog.grabs;
            else if (!(restarting && grabbed == CameraStatus::Timeout))
                fault(dialog, "GrabFrame: " + std::to_string(static_cast<int>(grabbed)));
            // The check goes on through the restarts of the second phase, so starting acquisition
            // again must not set the completed count back to zero.
            const Corvane2Camera::FrameStatistics stats = Corvane2Camera::GetFrameStatistics(camera);
            if (stats.completed < lastCompleted)
                fault(dialog, "the completed count went back");
            lastCompleted = stats.completed;
            if (Corvane2Camera::IsControlLost(camera) || !camera->IsOpen())
                fault(dialog, "control lost");
            if (camera->GetPayloadSize() != payload)
                fault(dialog, "payload size changed");
            // Gain alternates 1, 0, 1, 0 and is touched by this thread alone, as exposure is by
            // the other. That is why each thread can demand exactly the value it has just written.
            const double gain = (i % 2 == 0) ? 1.0 : 0.0;
            if (camera->SetGain(gain) != CameraStatus::Ok)
                fault(dialog, "SetGain");
            else if (camera->GetGain() != gain)
                fault(dialog, "gain read back " + std::to_string(camera->GetGain()));
            else
                ++dialog.changes;
        }
    });

    Tally application;
    std::vector<unsigned char> frame(payload);
    std::uint64_t lastCount = 0;
    // 1.5 s at 50 fps bring about 75 frames, well above the 20 grabs required at the end.
    const auto steadyEnd = std::chrono::steady_clock::now() + 1500ms;
    for (int i = 0; std::chrono::steady_clock::now() < steadyEnd; ++i) {
        // In this phase acquisition runs without a break, so here even a Timeout counts as a
        // fault.
        if (const CameraStatus s = camera->GrabFrame(frame.data(), frame.size(), 2000);
            s != CameraStatus::Ok)
            fault(application, "GrabFrame: " + std::to_string(static_cast<int>(s)));
        else
            ++application.grabs;
        const std::uint64_t count = camera->GetFrameCount();
        if (count < lastCount)
            fault(application, "the frame count went back");
        lastCount = count;
        if (!camera->IsAcquiring())
            fault(application, "not acquiring");
        // Alternates so that each pass makes a real change and a stale read-back shows.
        const double exposure = (i % 2 == 0) ? 2000.0 : 1000.0;
        if (camera->SetExposureTime(exposure) != CameraStatus::Ok)
            fault(application, "SetExposureTime");
        else if (camera->GetExposureTime() != exposure)
            fault(application, "exposure read back " + std::to_string(camera->GetExposureTime()));
        else
            ++application.changes;
    }
    // Must come before the first StopAcquisition. Otherwise the dialog's grab could time out
    // during a restart while the flag still says that none is under way.
    restarting = true;
    for (int i = 0; i < 8; ++i) {
        if (camera->StopAcquisition() != CameraStatus::Ok)
            fault(application, "StopAcquisition");
        if (camera->IsAcquiring())
            fault(application, "acquiring after StopAcquisition");
        if (camera->StartAcquisition() != CameraStatus::Ok)
            fault(application, "StartAcquisition");
        // The dialog thread is grabbing at the same time; both must be served after each restart.
        if (camera->GrabFrame(frame.data(), frame.size(), 2000) != CameraStatus::Ok)
            fault(application, "GrabFrame after a restart");
    }
    // Set once acquisition is running again. The dialog then finishes its current pass, whose grab
    // waits 2 s at most, before the join returns.
    done = true;
    dialogThread.join();

    // The faults become GoogleTest failures only now, with both loops over, each labelled with the
    // thread that met it.
    for (const std::string& f : application.faults)
        ADD_FAILURE() << "application thread: " << f;
    for (const std::string& f : dialog.faults)
        ADD_FAILURE() << "dialog thread: " << f;
    // Without these lower limits a thread that hardly ran would pass, as it would have no faults
    // to report.
    EXPECT_GT(application.grabs, 20);
    EXPECT_GT(application.changes, 20);
    EXPECT_GT(dialog.grabs, 20);
    EXPECT_GT(dialog.changes, 20);
    EXPECT_EQ(Corvane2Camera::GetFrameStatistics(camera).incomplete, 0u);
    EXPECT_EQ(camera->StopAcquisition(), CameraStatus::Ok);
    EXPECT_EQ(camera->Close(), CameraStatus::Ok);
}

// A triggered camera sends nothing until triggered, so the stream thread asks it from time to
// time whether it still answers, between the calls that another thread keeps making on it.
TEST_F(GenICam, TriggeredCameraAskedWhetherItAnswersWhileAnotherThreadUsesIt) {
    FakeCamera& fake = StartCamera("127.0.0.2", "C2-FAKE-R");
    CameraBase* camera = Opened("127.0.0.2");
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->SetTriggerMode(true), CameraStatus::Ok);
    ASSERT_EQ(camera->SetTriggerSource(Corvane2::TriggerSource::Software), CameraStatus::Ok);
    ASSERT_EQ(camera->StartAcquisition(), CameraStatus::Ok);

    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    // Keeps register reads going on the control channel, so the check on whether the camera still
    // answers has to fit between them. It goes on after the camera is killed, so its calls also
    // run into the loss.
    std::thread user([&] {
        while (!done) {
            camera->GetExposureTime();
            camera->GetGain();
            ++reads;
        }
    });
    std::this_thread::sleep_for(3s);  // silent for longer than a free-running camera may be
    EXPECT_TRUE(camera->IsAcquiring()) << "a camera waiting for its trigger is not lost";
    EXPECT_FALSE(Corvane2Camera::IsControlLost(camera));
    // Exactly one trigger is sent, which is enough for the single frame grabbed below.
    ASSERT_EQ(camera->ExecuteSoftwareTrigger(), CameraStatus::Ok);
    std::vector<unsigned char> frame(camera->GetPayloadSize());
    EXPECT_EQ(camera->GrabFrame(frame.data(), frame.size(), 3000), CameraStatus::Ok);

    fake.Kill();
    const auto killed = std::chrono::steady_clock::now();
    // Only IsControlLost is polled here. It turns true although no frames were expected that could
    // have gone missing.
    EXPECT_TRUE(WaitFor([&] { return Corvane2Camera::IsControlLost(camera); }, 10s))
        << "a triggered camera that went away is noticed";
    std::printf("control loss noticed after %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count());
    EXPECT_FALSE(camera->IsAcquiring());
    // Set only after the loss has been seen, so the reader thread lives through it; the flag must
    // be set before the join or the loop would never end.
    done = true;
    user.join();
    // Shows that the second thread really was using the camera during the test.
    EXPECT_GT(reads.load(), 10);
    EXPECT_EQ(camera->Close(), CameraStatus::Ok);
}

// --- control loss and a second owner ------------------------------------------------------------

TEST_F(GenICam, CameraThatGoesAwayMidStreamIsNoticedAndCanBeOpenedAgainOnceBack) {
    FakeCamera& fake = StartCamera("127.0.0.2", "C2-FAKE-A");
    CameraBase* camera = Opened("127.0.0.2");
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->StartAcquisition(), CameraStatus::Ok);
    std::vector<unsigned char> frame(camera->GetPayloadSize());
    ASSERT_EQ(camera->GrabFrame(frame.data(), frame.size(), 2000), CameraStatus::Ok);

    fake.Kill();
    const auto killed = std::chrono::steady_clock::now();
    // The test makes no call to stop or close, so IsAcquiring can turn false only because the
    // library noticed the loss itself.
    EXPECT_TRUE(WaitFor([&] { return !camera->IsAcquiring(); }, 6s)) << "noticed within seconds";
    const auto noticed = std::chrono::steady_clock::now() - killed;
    std::printf("control loss noticed after %.2f s\n", std::chrono::duration<double>(noticed).count());
    EXPECT_FALSE(camera->IsOpen());
    const auto grabStart = std::chrono::steady_clock::now();
    // The 10 s timeout is far above the 1 s allowed below, so a grab that waited for a frame would
    // fail the time check.
    EXPECT_EQ(camera->GrabFrame(frame.data(), frame.size(), 10000), CameraStatus::ControlLost);
    EXPECT_LT(std::chrono::steady_clock::now() - grabStart, 1s) << "no wait for a lost camera";
    // The camera no longer counts as open, yet the answer is ControlLost and not NotOpen, so the
    // application can tell a loss from its own Close.
    EXPECT_EQ(camera->SetExposureTime(1000.0), CameraStatus::ControlLost);
    EXPECT_EQ(camera->GetLastStatus(), CameraStatus::ControlLost);

    // The same object starts again with its address and serial number, so the library meets the
    // camera it already has listed.
    ASSERT_TRUE(fake.Start());
    // There is no Close in between: Open alone has to leave the lost state and connect anew.
    ASSERT_EQ(camera->Open(), CameraStatus::Ok);
    ASSERT_EQ(camera->StartAcquisition(), CameraStatus::Ok);
    EXPECT_EQ(camera->GrabFrame(frame.data(), frame.size(), 3000), CameraStatus::Ok);
    EXPECT_EQ(camera->Close(), CameraStatus::Ok);
}

// Dropping the connection to a camera that went away waits for no answer, so the thread that
// closes it, and every other thread that calls the camera meanwhile, carries on at once.
TEST_F(GenICam, ClosingACameraThatWentAwayWaitsForNoAnswer) {
    FakeCamera& fake = StartCamera("127.0.0.2", "C2-FAKE-A");
    CameraBase* camera = Opened("127.0.0.2");
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->StartAcquisition(), CameraStatus::Ok);
    std::vector<unsigned char> frame(camera->GetPayloadSize());
    ASSERT_EQ(camera->GrabFrame(frame.data(), frame.size(), 2000), CameraStatus::Ok);
    fake.Kill();
    // The loss must be known before the clock starts, as the time limit below is for dropping a
    // camera already known to be gone.
    ASSERT_TRUE(WaitFor([&] { return Corvane2Camera::IsControlLost(camera); }, 6s));

    const auto start = std::chrono::steady_clock::now();
    // This races with the Close below, but the expected value is the same either way: the getter
    // returns 0.0 for a lost camera and for a closed one.
    std::thread other([&] { EXPECT_EQ(camera->GetExposureTime(), 0.0); });
    EXPECT_EQ(camera->Close(), CameraStatus::Ok);
    other.join();
    // The limit lies below the 2.5 s of one transport timeout, so a single request waiting for an
    // answer would break it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "no wait for a camera that is gone";
    EXPECT_FALSE(camera->IsOpen());
    // Close ends the lost state: the camera is now simply closed.
    EXPECT_FALSE(Corvane2Camera::IsControlLost(camera));

    // The camera comes back and streams to the next Open, also while what was dropped goes.
    ASSERT_TRUE(fake.Start());
    ASSERT_EQ(camera->Open(), CameraStatus::Ok);
    ASSERT_EQ(camera->StartAcquisition(), CameraStatus::Ok);
    // Long enough for the old connection to finish going away in the background. If that disturbed
    // the new one, a grab or a setting in this loop would fail.
    const auto end = std::chrono::steady_clock::now() + 12s;
    while (std::chrono::steady_clock::now() < end) {
        ASSERT_EQ(camera->GrabFrame(frame.data(), frame.size(), 2000), CameraStatus::Ok);
        ASSERT_EQ(camera->SetExposureTime(1000.0), CameraStatus::Ok);
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_TRUE(camera->IsAcquiring());
    EXPECT_EQ(camera->Close(), CameraStatus::Ok);
}

// The killed process never sends a stop, so the device is still acquiring when the next owner
// opens it and starts acquisition again.
TEST_F(GenICam, CameraLeftAcquiringByAKilledOwnerStreamsToTheNextOwner) {
    StartCamera("127.0.0.2", "C2-FAKE-A");
    // arv-camera-test streams from the camera and is killed without stopping it.
    const pid_t other = Corvane2Test::Spawn({"arv-camera-test-0.8", "-n", "127.0.0.2"});
    ASSERT_GT(other, 0);
    // Gives the other process time to connect and start streaming before it is killed.
    std::this_thread::sleep_for(2500ms);
    Corvane2Test::Stop(other, SIGKILL);
    CameraBase* camera = Corvane2Camera::AddGigECamera("127.0.0.2");
    ASSERT_NE(camera, nullptr);
    // Its control ends with its heartbeat, a few seconds later.
    EXPECT_TRUE(WaitFor([&] { return camera->Open() == CameraStatus::Ok; }, 15s));
    // Has to work although the device was never told to stop by its former owner.
    ASSERT_EQ(camera->StartAcquisition(), CameraStatus::Ok);
    std::vector<unsigned char> frame(camera->GetPayloadSize());
    EXPECT_EQ(camera->GrabFrame(frame.data(), frame.size(), 3000), CameraStatus::Ok);
    EXPECT_TRUE(camera->IsAcquiring());
}

TEST_F(GenICam, CameraControlledByAnotherProcessIsBusyOnOpenWithoutHanging) {
    StartCamera("127.0.0.2", "C2-FAKE-A");
    // arv-camera-test streams from the camera, holding control, until it is stopped.
    const pid_t other = Corvane2Test::Spawn({"arv-camera-test-0.8", "-n", "127.0.0.2"});
    ASSERT_GT(other, 0);
    std::this_thread::sleep_for(1500ms);  // lets it take control
    CameraBase* camera = Corvane2Camera::AddGigECamera("127.0.0.2");
    ASSERT_NE(camera, nullptr) << "a controlled camera still answers";
    // Measures Open alone; the start-up of the other process is not part of it.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(camera->Open(), CameraStatus::Busy);
    const auto took = std::chrono::steady_clock::now() - start;
    std::printf("Open of a camera another process controls: %.2f s\n",
                std::chrono::duration<double>(took).count());
    // A generous limit that only rules out hanging. The test on a camera held by another process
    // sets a tighter one.
    EXPECT_LT(took, 10s);
    EXPECT_FALSE(camera->IsOpen());
    Corvane2Test::Stop(other, SIGTERM);
}


// --- many cameras, many threads, faults ---------------------------------------------------------

// Starts `count` threads that wait for each other and then run `body(i)` at the same moment.
void AllAtOnce(int count, const std::function<void(int)>& body) {
    // Counts the threads that have arrived; none runs its body before all have.
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    // The index is captured by copy because the loop goes on changing it. The rest is captured by
    // reference, which holds because the threads are joined before this function returns.
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            // Counting itself in comes first, or no thread would ever see the full count. Yielding
            // while waiting lets the remaining threads start on a machine with fewer cores than
            // threads.
            ++ready;
            while (ready < count)
                std::this_thread::yield();
            body(i);
        });
    for (std::thread& t : threads)
        t.join();
}

// A multi-camera application opens its cameras from threads of their own.
TEST_F(GenICam, EightThreadsOpenTheirOwnCamerasAtOnce) {
    constexpr int kCameras = 8;
    std::vector<CameraBase*> cameras;
    for (int i = 0; i < kCameras; ++i) {
        const std::string address = "127.0.0." + std::to_string(2 + i);
        StartCamera(address, "C2-FAKE-" + std::to_string(i));
        // Listed one after another on this thread, so only opening, reading and closing happen at
        // once.
        cameras.push_back(Corvane2Camera::AddGigECamera(address.c_str()));
        ASSERT_NE(cameras.back(), nullptr) << address;
    }
    // Repeated so that opening at the same time is also tried on cameras that were open before and
    // have been closed.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Filled with values that fail the checks below, so a slot no thread wrote to is noticed.
        // Each thread writes only its own element, so no lock is needed.
        std::vector<CameraStatus> opened(kCameras, CameraStatus::Busy);
        std::vector<double> exposures(kCameras, 0.0);
        AllAtOnce(kCameras, [&](int i) {
            opened[i] = cameras[i]->Open();
            // The read shows that the connection works, beyond Open having said Ok.
            exposures[i] = cameras[i]->GetExposureTime();
        });
        for (int i = 0; i < kCameras; ++i) {
            EXPECT_EQ(opened[i], CameraStatus::Ok) << cameras[i]->GetSerialNumber();
            EXPECT_GT(exposures[i], 0.0) << cameras[i]->GetSerialNumber();
        }
        AllAtOnce(kCameras, [&](int i) { EXPECT_EQ(cameras[i]->Close(), CameraStatus::Ok); });
    }
}

// Two parts of an application add the same camera at once: it is listed once, with its identity.
TEST_F(GenICam, ConcurrentAddsOfOneAddressListOneCameraWithItsIdentity) {
    StartCamera("127.0.0.2", "C2-FAKE-A");
    constexpr int kThreads = 8;
    // Only the first round races to create the entry; the later ones race to find it.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<CameraBase*> added(kThreads, nullptr);
        AllAtOnce(kThreads, [&](int i) { added[i] = Corvane2Camera::AddGigECamera("127.0.0.2"); });
        // Stops the test here if the list is empty, because the entry at index 0 is used below.
        ASSERT_EQ(Corvane2Camera::CameraCount(), 1u);
        CameraBase* listed = Corvane2Camera::CameraAt(0);
        for (CameraBase* camera : added)
            EXPECT_EQ(camera, listed) << "every caller gets the one listed camera";
        // Checks that the entry kept from the race has its identity filled in completely.
        EXPECT_STREQ(listed->GetSerialNumber(), "C2-FAKE-A");
        EXPECT_STREQ(listed->GetVendorName(), "Aravis");
        EXPECT_STREQ(listed->GetModelName(), "Fake");
    }
}

// A camera that just died: one thread's read waits for the transport's timeout; every state query
// on other threads answers meanwhile, and calls queued behind the read answer ControlLost as soon
// as it ends, without a timeout of their own.
TEST_F(GenICam, StateQueriesAnswerWhileAReadOnADeadCameraWaits) {
    // No acquisition is started, so no stream can notice the loss and the first read is left to
    // find out.
    FakeCamera& fake = StartCamera("127.0.0.2", "C2-FAKE-A");
    CameraBase* camera = Opened("127.0.0.2");
    ASSERT_NE(camera, nullptr);
    fake.Kill();

    using Clock = std::chrono::steady_clock;
    // The atomic flag is polled while the read runs. The plain time values are read only after the
    // joins.
    std::atomic<bool> readDone{false};
    Clock::time_point readEnd{};
    const auto readStart = Clock::now();
    std::thread reader([&] {
        camera->GetExposureTime();
        readEnd = Clock::now();
        readDone = true;
    });
    std::this_thread::sleep_for(300ms);  // the read is waiting for an answer now
    CameraStatus queued = CameraStatus::Ok;
    Clock::time_point queuedEnd{};
    // Arrives while the read has the camera, so it must wait for it, but must then learn of the
    // loss without sending a request itself.
    std::thread waiter([&] {
        queued = camera->SetExposureTime(2000.0);
        queuedEnd = Clock::now();
    });

    const auto queryStart = Clock::now();
    // Kept in a variable because it must be asked while the read is waiting, but is judged after
    // the timings are printed.
    const bool open = camera->IsOpen();
    EXPECT_FALSE(camera->IsAcquiring());
    // Still false: the loss is known only once the read has run out its timeout.
    EXPECT_FALSE(Corvane2Camera::IsControlLost(camera));
    EXPECT_EQ(camera->GetFrameCount(), 0u);
    EXPECT_EQ(Corvane2Camera::GetFrameStatistics(camera).completed, 0u);
    EXPECT_STREQ(camera->GetSerialNumber(), "C2-FAKE-A");
    // This asks only for a pointer that is not null; an empty text would pass.
    EXPECT_STRNE(camera->GetFirmwareVersion(), nullptr);
    EXPECT_STRNE(camera->GetUserDefinedName(), nullptr);
    EXPECT_STREQ(Corvane2Camera::GainUnit(camera), "raw");  // the fake camera has GainRaw only
    EXPECT_STREQ(Corvane2Camera::CameraAddress(camera), "127.0.0.2");
    const double queryTook = std::chrono::duration<double>(Clock::now() - queryStart).count();
    // Has to be taken before the joins, as afterwards the read is done in any case. True here
    // means all the queries above returned while the read was still waiting.
    const bool answeredWhileStuck = !readDone;
    reader.join();
    waiter.join();
    const double readTook = std::chrono::duration<double>(readEnd - readStart).count();
    const double queuedAfterRead = std::chrono::duration<double>(queuedEnd - readEnd).count();
    std::printf("read on a dead camera: %.2f s; state queries meanwhile: %.4f s; queued call "
                "ended %.2f s after the read\n",
                readTook, queryTook, queuedAfterRead);
    EXPECT_TRUE(answeredWhileStuck) << "state queries waited for the read on the dead camera";
    EXPECT_TRUE(open) << "the loss was not known yet";
    EXPECT_EQ(queued, CameraStatus::ControlLost);
    // 1.5 s is less than the 2.5 s of one transport timeout, so a call that sent its own request
    // to the dead camera would exceed it.
    EXPECT_LT(queuedAfterRead, 1.5) << "a call queued behind the read waited out a timeout of its own";
    EXPECT_TRUE(Corvane2Camera::IsControlLost(camera));
    EXPECT_FALSE(camera->IsOpen());
    EXPECT_EQ(camera->Close(), CameraStatus::Ok);
}

// The first operation on a camera that just died finds out with one request: it waits out one
// transport timeout, not one per request it would have made.
TEST_F(GenICam, AnOperationOnADeadCameraWaitsOutOneTimeoutAtMost) {
    // Each entry gets a camera of its own, because once a camera is known to be lost, further
    // calls on it answer at once and would measure nothing.
    const std::vector<std::pair<const char*, std::function<void(CameraBase&)>>> calls = {
        {"GetExposureTime", [](CameraBase& c) { c.GetExposureTime(); }},
        {"SetExposureTime", [](CameraBase& c) { c.SetExposureTime(2000.0); }},
        {"GetGain", [](CameraBase& c) { c.GetGain(); }},
        {"SetGain", [](CameraBase& c) { c.SetGain(1.0); }},
        {"SetFrameRate", [](CameraBase& c) { c.SetFrameRate(10.0); }},
        {"GetTriggerMode", [](CameraBase& c) { c.GetTriggerMode(); }},
        {"SetWidth", [](CameraBase& c) { c.SetWidth(320); }},
        {"StartAcquisition", [](CameraBase& c) { c.StartAcquisition(); }},
    };
    std::vector<CameraBase*> cameras;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const std::string address = "127.0.0." + std::to_string(2 + i);
        StartCamera(address, "C2-FAKE-" + std::to_string(i));
        cameras.push_back(Opened(address));
        ASSERT_NE(cameras.back(), nullptr);
    }
    // They are all killed before the first call, and none is acquiring, so each call is the one
    // that discovers its camera's loss.
    for (auto& fake : m_cameras)
        fake->Kill();
    std::vector<double> took(calls.size(), 0.0);
    // Run side by side, the eight waits take about as long as one; in a row they could add up to 8
    // x 2.5 = 20 s.
    AllAtOnce(static_cast<int>(calls.size()), [&](int i) {
        const auto start = std::chrono::steady_clock::now();
        calls[i].second(*cameras[i]);
        took[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    for (std::size_t i = 0; i < calls.size(); ++i) {
        std::printf("%s on a camera that just died: %.2f s\n", calls[i].first, took[i]);
        // One timeout is 2.5 s; a second request would take the call past 5 s.
        EXPECT_LT(took[i], 4.5) << calls[i].first << " asked the dead camera more than once";
        EXPECT_EQ(cameras[i]->GetLastStatus(), CameraStatus::ControlLost) << calls[i].first;
    }
}

// GrabFrame hands each thread each frame once: a grab waits for a frame newer than the last one
// handed to its thread, and a camera that stopped sending hands out nothing more.
TEST_F(GenICam, GrabFrameHandsEachThreadEachFrameOnceAndNothingAfterTheCameraDies) {
    FakeCamera& fake = StartCamera("127.0.0.2", "C2-FAKE-A");
    CameraBase* camera = Opened("127.0.0.2");
    ASSERT_NE(camera, nullptr);
    // About ten frames a second, few enough that a frame handed out repeatedly would push the
    // counts far above the number delivered.
    ASSERT_EQ(camera->SetFrameRate(10.0), CameraStatus::Ok);
    ASSERT_EQ(camera->StartAcquisition(), CameraStatus::Ok);
    std::vector<unsigned char> frame(camera->GetPayloadSize());
    // Makes sure the stream is running before anything is counted.
    ASSERT_EQ(camera->GrabFrame(frame.data(), frame.size(), 3000), CameraStatus::Ok);

    // Counts the successful grabs within a time span. It writes to the buffer of the test's
    // thread, so only that thread may call it.
    auto grabFor = [&](std::chrono::milliseconds span, std::uint32_t timeoutMs) {
        int ok = 0;
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end)
            if (camera->GrabFrame(frame.data(), frame.size(), timeoutMs) == CameraStatus::Ok)
                ++ok;
        return ok;
    };
    // Two threads at once (an application and a preview): each is handed each frame once.
    const std::uint64_t before = camera->GetFrameCount();
    int other = 0;
    std::thread preview([&] {
        // A buffer of its own, since both threads grab at the same time.
        std::vector<unsigned char> mine(frame.size());
        const auto end = std::chrono::steady_clock::now() + 1s;
        while (std::chrono::steady_clock::now() < end)
            if (camera->GrabFrame(mine.data(), mine.size(), 1000) == CameraStatus::Ok)
                ++other;
    });
    const int grabbed = grabFor(1s, 1000);
    preview.join();
    // Read after both threads have finished, so it covers the frames either of them can have been
    // given.
    const std::uint64_t delivered = camera->GetFrameCount() - before;
    std::printf("GrabFrame Ok %d and %d times on two threads in 1 s while %llu frames arrived\n",
                grabbed, other, static_cast<unsigned long long>(delivered));
    // At 10 fps about ten frames arrive in the second, and each thread must get at least five. The
    // one extra allows for a frame that came before counting began and was still new to the
    // thread: with 10 delivered, 11 are possible.
    for (const int count : {grabbed, other}) {
        EXPECT_GE(count, 5) << "each thread is handed the frames that arrive";
        EXPECT_LE(static_cast<std::uint64_t>(count), delivered + 1) << "a frame was handed to a thread twice";
    }

    fake.Kill();
    // The short timeout makes for about twenty attempts in 2 s, so handing out the last frame
    // again would show clearly in the count.
    const int afterKill = grabFor(2s, 100);
    std::printf("GrabFrame Ok %d times in the 2 s after the camera died\n", afterKill);
    // One is allowed, for a frame that arrived before the kill and had not yet been handed to this
    // thread.
    EXPECT_LE(afterKill, 1) << "the last frame was handed out again and again";
}

// The control-channel privilege register tells, without taking control, that another
// application holds the camera: Open answers Busy at once instead of waiting for a takeover.
TEST_F(GenICam, CameraHeldByAnotherProcessIsInUseElsewhereAndBusyAtOnce) {
    StartCamera("127.0.0.2", "C2-FAKE-A");
    StartCamera("127.0.0.3", "C2-FAKE-B");
    CameraBase* free = Corvane2Camera::AddGigECamera("127.0.0.3");
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(Corvane2Camera::GetCameraAvailability(free), Corvane2Camera::CameraAvailability::Available);
    ASSERT_EQ(free->Open(), CameraStatus::Ok);
    EXPECT_EQ(Corvane2Camera::GetCameraAvailability(free), Corvane2Camera::CameraAvailability::Available)
        << "held by this process: available to it";
    EXPECT_EQ(free->Close(), CameraStatus::Ok);
    // Simulated cameras and a null pointer both answer Available, so a caller may ask without
    // checking first.
    EXPECT_EQ(Corvane2Camera::GetCameraAvailability(Corvane2Camera::SimulatedCamera(0)),
              Corvane2Camera::CameraAvailability::Available);
    EXPECT_EQ(Corvane2Camera::GetCameraAvailability(nullptr), Corvane2Camera::CameraAvailability::Available);

    const pid_t other = Corvane2Test::Spawn({"arv-camera-test-0.8", "-n", "127.0.0.2"});
    ASSERT_GT(other, 0);
    CameraBase* held = Corvane2Camera::AddGigECamera("127.0.0.2");
    ASSERT_NE(held, nullptr);
    // Asked repeatedly because the other process needs a while to start and take control.
    EXPECT_TRUE(WaitFor([&] { return Corvane2Camera::GetCameraAvailability(held) ==
                                     Corvane2Camera::CameraAvailability::InUseElsewhere; },
                        10s))
        << "the other process takes control";
    // The same through the C interface.
    const Corvane2Camera_Handle handle =
        Corvane2Camera_HandleOf(1, dynamic_cast<Corvane2::GigECamera*>(held));
    // Starts at a value that is none of the expected results, so the checks show that the call
    // wrote to it.
    std::int32_t availability = -1;
    EXPECT_EQ(Corvane2Camera_GetAvailability(handle, &availability), 0);
    // The C interface reports the InUseElsewhere seen above as the number 1.
    EXPECT_EQ(availability, 1);
    // A null handle is refused with 5 and the output is still set, to 0, so it does not keep the 1
    // from the call before.
    EXPECT_EQ(Corvane2Camera_GetAvailability(nullptr, &availability), 5);
    EXPECT_EQ(availability, 0);
    // With a valid handle but nowhere to write the result, the answer is a different code, 6.
    EXPECT_EQ(Corvane2Camera_GetAvailability(handle, nullptr), 6);

    const auto start = std::chrono::steady_clock::now();
    // The camera was seen in use just above, so this measures how fast Open refuses, not how long
    // the other process takes to start.
    EXPECT_EQ(held->Open(), CameraStatus::Busy);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Busy from Open of a camera another process holds after %.3f s\n", took);
    EXPECT_LT(took, 3.0) << "answered before the 5 s a control takeover waits";
    EXPECT_FALSE(held->IsOpen());

    // Its control ends with its heartbeat. The fake camera takes any read of the privilege
    // register as a heartbeat, whoever sends it, so it is asked again only after a quiet while.
    Corvane2Test::Stop(other, SIGKILL);
    // Up to five questions, each after 4 s of silence, 20 s in all. Polling with WaitFor would
    // send reads in quick succession, and each would count as a heartbeat that keeps the dead
    // process's control alive.
    bool available = false;
    for (int i = 0; i < 5 && !available; ++i) {
        std::this_thread::sleep_for(4s);
        available = Corvane2Camera::GetCameraAvailability(held) == Corvane2Camera::CameraAvailability::Available;
    }
    EXPECT_TRUE(available) << "free again once the other process's control ended";
    // Being reported as available has to mean that Open really succeeds.
    EXPECT_EQ(held->Open(), CameraStatus::Ok);
    EXPECT_EQ(held->Close(), CameraStatus::Ok);
}

} // namespace
