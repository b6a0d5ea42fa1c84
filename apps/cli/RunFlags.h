#pragma once
// The game's process-wide run flags, as the trace's `end` line reports them.

namespace pb::cli {

struct RunFlags {
    bool checkstart = false;
    bool checkOver = false;
    bool checkComplete = false;
};

RunFlags CurrentRunFlags();

}  // namespace pb::cli
