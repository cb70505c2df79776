// The camera list: append-only, guarded by one mutex; its cameras are never destroyed.
#include "CameraList.h"

#include <Corvane2Camera/Cameras.h>

#include <cstring>
#include <deque>
#include <mutex>

namespace Corvane2Camera::detail {
namespace {

// Keeps one process-wide list of camera pointers that simulated and real cameras share. Everything
// goes through the object TheList returns, and its mutex is held for the whole of each operation,
// so a search and the append that depends on it cannot be split by another thread. Entries are
// only appended, so an index or pointer handed out by CameraAt stays good.
struct List {
    std::mutex mutex;
    std::deque<Corvane2::CameraBase*> cameras;
    bool simulatedListed = false;
};

// Made on first use and never destroyed: threads may still use the list while the process exits.
List& TheList()
{
    static List* const list = new List;
    return *list;
}

bool SameGuid(const Corvane2::ZVTGuid& a, const Corvane2::ZVTGuid& b)
{
    return std::memcmp(a.value, b.value, sizeof a.value) == 0;
}

Corvane2::CameraBase* FindLocked(List& list, const Corvane2::ZVTGuid& guid)
{
    for (Corvane2::CameraBase* camera : list.cameras)
        if (SameGuid(camera->GetGuid(), guid))
            return camera;
    return nullptr;
}

} // namespace

// Searching and appending under one lock keeps two threads that bring the same identifier from
// both adding it; the loser gets the winner's object back.
Corvane2::CameraBase* AddToList(Corvane2::CameraBase* camera)
{
    List& list = TheList();
    std::lock_guard lock(list.mutex);
    if (Corvane2::CameraBase* listed = FindLocked(list, camera->GetGuid()))
        return listed;
    list.cameras.push_back(camera);
    return camera;
}

Corvane2::CameraBase* FindInList(const Corvane2::ZVTGuid& guid)
{
    List& list = TheList();
    std::lock_guard lock(list.mutex);
    return FindLocked(list, guid);
}

} // namespace Corvane2Camera::detail

namespace Corvane2Camera {

void ListSimulatedCameras()
{
    detail::List& list = detail::TheList();
    std::lock_guard lock(list.mutex);
    if (list.simulatedListed)
        return;
    // Set under the list's mutex, so a second call, even a concurrent one, adds no duplicates.
    list.simulatedListed = true;
    for (std::size_t i = 0; i < SimulatedCameraCount(); ++i)
        list.cameras.push_back(SimulatedCamera(i));
}

std::size_t CameraCount()
{
    detail::List& list = detail::TheList();
    std::lock_guard lock(list.mutex);
    return list.cameras.size();
}

Corvane2::CameraBase* CameraAt(std::size_t index)
{
    detail::List& list = detail::TheList();
    std::lock_guard lock(list.mutex);
    // An index past the end gives null.
    return index < list.cameras.size() ? list.cameras[index] : nullptr;
}

Corvane2::CameraBase* FindCamera(const Corvane2::ZVTGuid& guid)
{
    return detail::FindInList(guid);
}

} // namespace Corvane2Camera
