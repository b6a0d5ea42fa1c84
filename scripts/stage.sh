# Sourced by .ci/run and scripts/test. `stage NAME COMMAND...` runs COMMAND
# and says on stderr how long it took, in wall-clock and CPU seconds, so a
# slow step shows in every log (the CI budget is in docs/architecture.md).
stage() {
  local name=$1
  shift
  local TIMEFORMAT="stage $name: %0R s wall, %0U s user, %0S s sys"
  time "$@"
}
