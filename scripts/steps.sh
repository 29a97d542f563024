# Sourced by the set-up and test scripts: `step TEXT` prints one line as a part begins, with the
# time since the outermost script started, so a long part shows where it is and what it costs.
: "${WENDMOOR_STEPS_START:=$(date +%s)}"
export WENDMOOR_STEPS_START
step() {
  local elapsed=$(( $(date +%s) - WENDMOOR_STEPS_START ))
  printf '== [%d:%02d] %s\n' $(( elapsed / 60 )) $(( elapsed % 60 )) "$*"
}
