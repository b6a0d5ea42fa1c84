// The command's parsing code and the bot's reading of a scene, compiled into
// the test binary so that their unit tests can reach them (the rest of
// apps/cli needs a whole run and is tested through the built program in
// tests/e2e).

#include "../../apps/cli/Options.cpp"
#include "../../apps/cli/RunFlags.cpp"
#include "../../apps/cli/SceneView.cpp"
#include "../../apps/cli/Script.cpp"
#include "../../apps/cli/Trace.cpp"
