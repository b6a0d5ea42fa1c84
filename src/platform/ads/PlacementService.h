#pragma once
// The second advert service: named placements, each either ready to show or
// not, initialised once with the game's identifier. The finish callback of a
// show is called on the game thread, once, when the advert leaves the screen.

#include <functional>
#include <string_view>
#include <utility>

namespace pb {

enum class ShowResult { Failed, Skipped, Finished };

class PlacementService {
  public:
    using ShowCallback = std::function<void(ShowResult)>;

    PlacementService() = default;
    PlacementService(const PlacementService&) = delete;
    PlacementService& operator=(const PlacementService&) = delete;
    virtual ~PlacementService() = default;

    virtual void Initialize(std::string_view gameId, bool testMode) = 0;
    virtual bool IsReady(std::string_view placement) const = 0;
    // Kept non-virtual so the optional callback has one default for every service.
    void Show(std::string_view placement, ShowCallback onFinish = {}) {
        DoShow(placement, std::move(onFinish));
    }

  private:
    virtual void DoShow(std::string_view placement, ShowCallback onFinish) = 0;
};

}  // namespace pb
