// The camera library's types as this library relies on them: CameraBase's empty constructor and
// destructor (defined in the library), the identifier record's layout.
#include <Corvane2/CameraBase.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace {

// A minimal camera that leaves the data word alone, to see what CameraBase does with it.
class WordWatcher final : public Corvane2::Camera {
public:
    // Measures where the data word lies inside the object, so that the test can look at its bytes
    // in raw storage. The word's address is taken but its value is not read, so the storage needs
    // no contents.
    static std::size_t WordOffset()
    {
        alignas(WordWatcher) unsigned char storage[sizeof(WordWatcher)];
        auto* w = reinterpret_cast<WordWatcher*>(storage);
        return static_cast<std::size_t>(reinterpret_cast<unsigned char*>(&w->m_cameraWord) - storage);
    }
    // The overrides from here on return fixed values and touch no member, so a change in the
    // watched bytes can only come from construction or destruction.
    const char* GetModelName() const override { return ""; }
    const char* GetVendorName() const override { return ""; }
    const char* GetSerialNumber() const override { return ""; }
    const char* GetFirmwareVersion() const override { return ""; }
    Corvane2::ZVTGuid GetGuid() const override { return {}; }
    const char* GetUserDefinedName() const override { return ""; }
    Corvane2::CameraStatus SetUserDefinedName(const char*) override { return {}; }
    Corvane2::CameraStatus Open() override { return {}; }
    Corvane2::CameraStatus Close() override { return {}; }
    bool IsOpen() const override { return false; }
    Corvane2::CameraStatus Reset() override { return {}; }
    Corvane2::CameraStatus StartAcquisition() override { return {}; }
    Corvane2::CameraStatus StopAcquisition() override { return {}; }
    bool IsAcquiring() const override { return false; }
    Corvane2::CameraStatus GrabFrame(void*, std::size_t, std::uint32_t) override { return {}; }
    std::uint64_t GetFrameCount() const override { return 0; }
    std::size_t GetPayloadSize() const override { return 0; }
    double GetFrameRate() const override { return 0; }
    Corvane2::CameraStatus SetFrameRate(double) override { return {}; }
    std::uint32_t GetWidth() const override { return 0; }
    Corvane2::CameraStatus SetWidth(std::uint32_t) override { return {}; }
    std::uint32_t GetHeight() const override { return 0; }
    Corvane2::CameraStatus SetHeight(std::uint32_t) override { return {}; }
    std::uint32_t GetSensorWidth() const override { return 0; }
    std::uint32_t GetSensorHeight() const override { return 0; }
    std::uint32_t GetOffsetX() const override { return 0; }
    Corvane2::CameraStatus SetOffsetX(std::uint32_t) override { return {}; }
    std::uint32_t GetOffsetY() const override { return 0; }
    Corvane2::CameraStatus SetOffsetY(std::uint32_t) override { return {}; }
    Corvane2::PixelFormat GetPixelFormat() const override { return {}; }
    Corvane2::CameraStatus SetPixelFormat(Corvane2::PixelFormat) override { return {}; }
    double GetExposureTime() const override { return 0; }
    Corvane2::CameraStatus SetExposureTime(double) override { return {}; }
    double GetExposureTimeMin() const override { return 0; }
    double GetExposureTimeMax() const override { return 0; }
    bool GetAutoExposure() const override { return false; }
    Corvane2::CameraStatus SetAutoExposure(bool) override { return {}; }
    double GetGain() const override { return 0; }
    Corvane2::CameraStatus SetGain(double) override { return {}; }
    double GetGainMin() const override { return 0; }
    double GetGainMax() const override { return 0; }
    bool GetTriggerMode() const override { return false; }
    Corvane2::CameraStatus SetTriggerMode(bool) override { return {}; }
    Corvane2::TriggerSource GetTriggerSource() const override { return {}; }
    Corvane2::CameraStatus SetTriggerSource(Corvane2::TriggerSource) override { return {}; }
    Corvane2::CameraStatus ExecuteSoftwareTrigger() override { return {}; }
    std::uint32_t GetLineCount() const override { return 0; }
    bool GetLineState(std::uint32_t) const override { return false; }
    Corvane2::CameraStatus SetOutputLine(std::uint32_t, bool) override { return {}; }
    double GetTemperature() const override { return 0; }
    Corvane2::CameraStatus GetLastStatus() const override { return {}; }
};

// Fills raw storage with a known pattern, builds a camera in it, and checks the word's bytes after
// construction and again after destruction. A constructor or destructor that cleared or set the
// word would break the pattern.
TEST(CameraBase, ConstructionAndDestructionLeaveTheDataWordAlone)
{
    // This file is compiled without lifetime-based dead-store elimination, so the pattern really
    // is in the storage when the constructor starts.
    alignas(WordWatcher) unsigned char storage[sizeof(WordWatcher)];
    const std::size_t offset = WordWatcher::WordOffset();
    // The fill must come before the placement new, since the pattern is what a write by the
    // constructor would disturb.
    std::memset(storage, 0xC3, sizeof storage);

    // There are no parentheses after the type on purpose: the class has no user-provided
    // constructor, so WordWatcher() would zero the whole object first and wipe out the pattern
    // before any constructor body ran.
    auto* camera = new (storage) WordWatcher;
    unsigned char during[4];
    // This copy is taken while the camera is alive, so that a failure below can be blamed on the
    // constructor or on the destructor separately.
    std::memcpy(during, storage + offset, sizeof during);
    Corvane2::CameraBase* base = camera;
    // The destructor is called directly instead of through delete because the storage is a local
    // array, which also keeps its bytes readable afterwards.
    base->~CameraBase(); // through the virtual destructor, as owners of cameras do
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(during[i], 0xC3) << "constructor wrote byte " << i;
        EXPECT_EQ(storage[offset + i], 0xC3) << "destructor wrote byte " << i;
    }
}

// Marks one element of an array and checks byte by byte that the mark lands in that element's 16
// bytes and nowhere else, which rules out padding or a different stride.
TEST(ZVTGuid, RecordIOfAnArrayIsBytes16ITo16IPlus15)
{
    static_assert(sizeof(Corvane2::ZVTGuid) == 16);
    Corvane2::ZVTGuid records[4];
    std::memset(records, 0, sizeof records);
    records[2].value[0] = 0xFFFFFFFFu;
    records[2].value[3] = 0xFFFFFFFFu;
    // None of the four bytes in this value or the next is zero, so the nonzero test below holds
    // for either byte order.
    records[2].value[1] = 0x01020304u;
    records[2].value[2] = 0x05060708u;
    const auto* bytes = reinterpret_cast<const unsigned char*>(records);
    for (std::size_t i = 0; i < sizeof records; ++i) {
        // For element 2 the range is 2 * 16 = 32 up to, but not including, 48.
        const bool inRecord2 = i >= 32 && i < 48;
        // Comparing the two booleans checks both directions: nonzero inside the record and zero
        // outside it.
        EXPECT_EQ(bytes[i] != 0, inRecord2) << "byte " << i;
    }
    // Element 2 starts at byte 32 and value[1] lies one 4-byte word further on, at 36.
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&records[2].value[1]) - bytes, 36);
}

} // namespace
