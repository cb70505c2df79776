// The camera library's types as this library and its callers see them: the abstract camera class
// CameraBase, its two kinds Camera and GigECamera, and the 16-byte camera identifier ZVTGuid.
//
// The camera library defines the concrete cameras. This library defines (and exports) only
// CameraBase's constructor, destructor and dispatch table; it never calls a camera operation. It
// tells the two kinds apart by dynamic type, across module boundaries.
#pragma once

#include <Corvane2/Export.h>

#include <cstddef>
#include <cstdint>

namespace Corvane2 {

/// Identifier of one camera: four 32-bit words, word 0 first. Arrays of records have no gaps.
class ZVTGuid {
public:
    std::uint32_t value[4];
};
static_assert(sizeof(ZVTGuid) == 16, "ZVTGuid is exactly four 32-bit words");
static_assert(alignof(ZVTGuid) == alignof(std::uint32_t), "ZVTGuid arrays have no padding");

/// Pixel formats a camera can deliver. Mono16 samples are little-endian; Rgb8 has three bytes per
/// pixel (red first); the Bayer formats have one byte per pixel, named by their top-left 2x2 cell.
enum class PixelFormat : std::uint32_t {
    Mono8 = 0,
    Mono16 = 1,
    Rgb8 = 2,
    BayerRG8 = 3,
    BayerGR8 = 4,
    BayerGB8 = 5,
    BayerBG8 = 6,
};

/// Where a triggered acquisition takes its trigger from.
enum class TriggerSource : std::uint32_t { Software = 0, Line0 = 1, Line1 = 2 };

/// Outcome of a camera operation that can fail.
enum class CameraStatus : std::int32_t {
    Ok = 0,
    NotOpen = 1,
    Busy = 2,
    OutOfRange = 3,
    Timeout = 4,
    NotSupported = 5,
    BufferTooSmall = 6,
    /// The camera stopped answering, or another application took it over: it is no longer open
    /// and no longer acquiring. Open it again once it is back.
    ControlLost = 7,
};

/// The camera library's abstract camera.
///
/// The order of the virtual operations below is the dispatch table and therefore part of the
/// binary interface: the destructor first, then the 51 operations. Never reorder, insert or remove
/// one; new operations can only be appended by a new major version.
class CORVANE2GUI_API CameraBase {
public:
    /// Initialises nothing: the data word keeps what its storage held. The camera library's
    /// derived classes set it up.
    CameraBase();
    /// Releases nothing.
    virtual ~CameraBase();

    // The numbers are the dispatch table's slots, kept in one column.
    // clang-format off
    // --- identity -------------------------------------------------------------------------
    virtual const char* GetModelName() const = 0;                                     //  1
    virtual const char* GetVendorName() const = 0;                                    //  2
    virtual const char* GetSerialNumber() const = 0;                                  //  3
    virtual const char* GetFirmwareVersion() const = 0;                               //  4
    virtual ZVTGuid GetGuid() const = 0;                                              //  5
    virtual const char* GetUserDefinedName() const = 0;                               //  6
    virtual CameraStatus SetUserDefinedName(const char* name) = 0;                    //  7

    // --- connection -----------------------------------------------------------------------
    virtual CameraStatus Open() = 0;                                                  //  8
    virtual CameraStatus Close() = 0;                                                 //  9
    virtual bool IsOpen() const = 0;                                                  // 10
    virtual CameraStatus Reset() = 0;                                                 // 11

    // --- acquisition ----------------------------------------------------------------------
    virtual CameraStatus StartAcquisition() = 0;                                      // 12
    virtual CameraStatus StopAcquisition() = 0;                                       // 13
    virtual bool IsAcquiring() const = 0;                                             // 14
    /// Copies the newest frame (GetPayloadSize() bytes) into pBuffer.
    virtual CameraStatus GrabFrame(void* pBuffer, std::size_t bufferSize,
                                   std::uint32_t timeoutMs) = 0;                      // 15
    virtual std::uint64_t GetFrameCount() const = 0;                                  // 16
    virtual std::size_t GetPayloadSize() const = 0;                                   // 17
    virtual double GetFrameRate() const = 0;                                          // 18
    virtual CameraStatus SetFrameRate(double framesPerSecond) = 0;                    // 19

    // --- image format ---------------------------------------------------------------------
    virtual std::uint32_t GetWidth() const = 0;                                       // 20
    virtual CameraStatus SetWidth(std::uint32_t width) = 0;                           // 21
    virtual std::uint32_t GetHeight() const = 0;                                      // 22
    virtual CameraStatus SetHeight(std::uint32_t height) = 0;                         // 23
    virtual std::uint32_t GetSensorWidth() const = 0;                                 // 24
    virtual std::uint32_t GetSensorHeight() const = 0;                                // 25
    virtual std::uint32_t GetOffsetX() const = 0;                                     // 26
    virtual CameraStatus SetOffsetX(std::uint32_t offsetX) = 0;                       // 27
    virtual std::uint32_t GetOffsetY() const = 0;                                     // 28
    virtual CameraStatus SetOffsetY(std::uint32_t offsetY) = 0;                       // 29
    virtual PixelFormat GetPixelFormat() const = 0;                                   // 30
    virtual CameraStatus SetPixelFormat(PixelFormat format) = 0;                      // 31

    // --- exposure (microseconds) ----------------------------------------------------------
    virtual double GetExposureTime() const = 0;                                       // 32
    virtual CameraStatus SetExposureTime(double microseconds) = 0;                    // 33
    virtual double GetExposureTimeMin() const = 0;                                    // 34
    virtual double GetExposureTimeMax() const = 0;                                    // 35
    virtual bool GetAutoExposure() const = 0;                                         // 36
    virtual CameraStatus SetAutoExposure(bool enabled) = 0;                           // 37

    // --- gain (decibels) ------------------------------------------------------------------
    virtual double GetGain() const = 0;                                               // 38
    virtual CameraStatus SetGain(double decibels) = 0;                                // 39
    virtual double GetGainMin() const = 0;                                            // 40
    virtual double GetGainMax() const = 0;                                            // 41

    // --- trigger --------------------------------------------------------------------------
    virtual bool GetTriggerMode() const = 0;                                          // 42
    virtual CameraStatus SetTriggerMode(bool enabled) = 0;                            // 43
    virtual TriggerSource GetTriggerSource() const = 0;                               // 44
    virtual CameraStatus SetTriggerSource(TriggerSource source) = 0;                  // 45
    virtual CameraStatus ExecuteSoftwareTrigger() = 0;                                // 46

    // --- digital I/O ----------------------------------------------------------------------
    virtual std::uint32_t GetLineCount() const = 0;                                   // 47
    virtual bool GetLineState(std::uint32_t line) const = 0;                          // 48
    virtual CameraStatus SetOutputLine(std::uint32_t line, bool high) = 0;            // 49

    // --- status ---------------------------------------------------------------------------
    virtual double GetTemperature() const = 0;                                        // 50
    virtual CameraStatus GetLastStatus() const = 0;                                   // 51
    // clang-format on

protected:
    /// The camera library's one data word. This library never initialises, reads or writes it.
    std::uint32_t m_cameraWord;
};

/// The kind for every camera that is not a GigE camera.
class Camera : public CameraBase {};

/// The kind for GigE cameras.
class GigECamera : public CameraBase {};

} // namespace Corvane2
