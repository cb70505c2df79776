// Corvane2::ManagedException: owns a strong handle to the original exception object, shared by
// all copies, freed with the last one.
#include <Corvane2/ManagedException.h>

#include "runtime/Managed.h"

#include <utility>

namespace Corvane2 {

struct ManagedException::State {
    State(std::uint32_t h, std::string type, std::string text)
        : handle(h), typeName(std::move(type)), message(std::move(text))
    {
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State()
    {
        if (handle != 0) {
            Corvane2_Runtime::FreeHandle(handle);
        }
    }

    std::uint32_t handle;
    std::string typeName;
    std::string message;
};

namespace {
std::string Describe(const std::string& typeName, const std::string& message)
{
    return message.empty() ? typeName : typeName + ": " + message;
}
} // namespace

// The state, the handle's owner, is made before anything else can fail, so the handle is freed on
// every way out (its own allocation failing included).
ManagedException::ManagedException(std::uint32_t exceptionHandle, std::string typeName,
                                   std::string message)
    : ManagedException([&] {
          try {
              return std::make_shared<const State>(exceptionHandle, std::move(typeName), std::move(message));
          } catch (...) {
              Corvane2_Runtime::FreeHandle(exceptionHandle);
              throw;
          }
      }())
{
}

ManagedException::ManagedException(std::shared_ptr<const State> state)
    : std::runtime_error(Describe(state->typeName, state->message)), m_state(std::move(state))
{
}

ManagedException::ManagedException(const ManagedException&) noexcept = default;
ManagedException& ManagedException::operator=(const ManagedException&) noexcept = default;
ManagedException::~ManagedException() = default;

const std::string& ManagedException::typeName() const noexcept { return m_state->typeName; }
const std::string& ManagedException::message() const noexcept { return m_state->message; }
std::uint32_t ManagedException::exceptionHandle() const noexcept { return m_state->handle; }

} // namespace Corvane2
