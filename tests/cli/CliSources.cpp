// The command's parsing code, compiled into the test binary so that its unit
// tests can reach it (the rest of apps/cli needs a whole run and is tested
// through the built program in tests/e2e).

#include "../../apps/cli/Options.cpp"
#include "../../apps/cli/Script.cpp"
