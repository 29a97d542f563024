#!/usr/bin/env bash
# The sanitizer build (preset asan: clang, AddressSanitizer and UBSan, any finding fatal): its
# unit tests, the Linux system tests with its launcher and packer running a real JVM in-process,
# the kept fuzz inputs and a short fuzzing run of every target.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
step "sanitizer build (asan preset)"
cmake --preset asan >/dev/null
cmake --build --preset asan
step "sanitizer unit tests (CTest, asan build)"
ctest --preset asan
# HotSpot handles SIGSEGV, SIGBUS and SIGFPE itself (null checks, safepoint polls, stack banging):
# the sanitizer leaves those signals to it. Leaks are checked: the launcher's own allocations must
# all be freed or reachable; the Java runtime's, which live with the VM, are suppressed, and the
# threads' dynamic TLS (HotSpot's, which the leak checker cannot walk) is not scanned.
export ASAN_OPTIONS="handle_segv=0:handle_sigbus=0:handle_sigfpe=0:allow_user_segv_handler=1:detect_leaks=1"
export LSAN_OPTIONS="use_tls=0:suppressions=$PWD/tests/sanitizers/lsan-jvm.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1"
workers=$(( $(nproc) < 8 ? $(nproc) : 8 ))
step "sanitizer system tests (pytest, $workers workers, Linux only)"
WENDMOOR_LINUX_BUILD=build/asan /usr/bin/python3 -m pytest -q -n "$workers" \
  ${WENDMOOR_PYTEST_BASETEMP:+--basetemp "$WENDMOOR_PYTEST_BASETEMP/asan"} \
  tests/system/test_launch.py tests/system/test_vm_options.py tests/system/test_runtime_linux.py \
  tests/system/test_class_cache.py tests/system/test_cache_trust.py tests/system/test_single_instance.py \
  tests/system/test_update_client.py tests/system/test_limits.py tests/system/test_concurrency.py \
  tests/system/test_launch_settings.py tests/system/test_failure_messages.py \
  tests/system/test_class_data_archive.py tests/system/test_digest_memo.py \
  -k "not wine"
unset ASAN_OPTIONS LSAN_OPTIONS
step "fuzz targets: kept inputs, then 10 s of fuzzing each"
bash tests/fuzz/run.sh --seconds 10
