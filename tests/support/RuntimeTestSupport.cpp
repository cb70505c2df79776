#include "RuntimeTestSupport.h"

#include "ManagedAccess.h"

namespace RuntimeTest {
namespace {

using Corvane2Support::Utf8;
using Corvane2Support::Utf8Strings;

constexpr char kTestSupport[] = "Corvane2Tests.TestSupport";

MonoObject* Invoke(const char* name, int count, void** args)
{
    Ready();
    return Corvane2Support::InvokeHelper(kTestSupport, name, count, args);
}

MonoObject* Text(const std::string& s)
{
    return reinterpret_cast<MonoObject*>(Corvane2Support::NewString(s));
}

} // namespace

void Ready()
{
    Corvane2Support::LoadHelpers(CORVANE2_TEST_SUPPORT_ASSEMBLY);
}

int ResolveSubscriptionCount()
{
    Ready();
    return Corvane2Support::ResolveSubscriptionCount();
}

std::vector<std::string> AskHandlers(const std::string& requestedName)
{
    Ready();
    void* args[] = {Text(requestedName)};
    return Utf8Strings(Invoke("AskHandlers", 1, args));
}

int AskHandlersUntilCollected(const std::string& requestedName, int collections)
{
    Ready();
    // The string goes in as an object, the int by its address, as mono_runtime_invoke expects.
    void* args[] = {Text(requestedName), &collections};
    return *static_cast<int*>(mono_object_unbox(Invoke("AskHandlersUntilCollected", 2, args)));
}

std::string Load(const std::string& name)
{
    Ready();
    void* args[] = {Text(name)};
    return Utf8(Invoke("Load", 1, args));
}

std::string LocationOfLoaded(const std::string& simpleName)
{
    Ready();
    void* args[] = {Text(simpleName)};
    return Utf8(Invoke("LocationOfLoaded", 1, args));
}

std::vector<std::string> ReferencesOf(const std::string& simpleName)
{
    Ready();
    void* args[] = {Text(simpleName)};
    return Utf8Strings(Invoke("ReferencesOf", 1, args));
}

void FullCollection()
{
    Ready();
    Corvane2Support::FullCollection();
}

// The flag is raised on the calling thread before the collecting thread exists, never by that
// thread: a Stop() before its first round would otherwise be undone, and it would collect forever.
// The constructor returns once a collection has run, so that what follows runs under them even
// when the new thread is slow to start (a loaded machine).
BackgroundCollections::BackgroundCollections()
{
    Invoke("StartCollecting", 0, nullptr);
    thread_ = std::thread([] { Invoke("CollectUntilStopped", 0, nullptr); });
    Invoke("WaitUntilCollecting", 0, nullptr);
}

BackgroundCollections::~BackgroundCollections() { Stop(); }

void BackgroundCollections::Stop()
{
    if (thread_.joinable()) {
        Invoke("StopCollecting", 0, nullptr);
        thread_.join();
    }
}

bool SameTarget(std::uint32_t a, std::uint32_t b)
{
    Ready();
    // Two handles whose targets are both gone give null twice and so count as the same.
    return mono_gchandle_get_target(a) == mono_gchandle_get_target(b);
}

} // namespace RuntimeTest
