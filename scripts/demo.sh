#!/usr/bin/env bash
# Builds everything, packs the demo Java application into a copy of the Linux launcher (with VM
# options and a CLASS-PATH entry), and runs it with the machine's JDK as its private runtime.
# It also packs the same application for Windows desktops into a copy of the 64-bit windowed
# launcher (build/demo/windows), the one to ship beside a 64-bit Java runtime.
# Ends with the application's exit status. Arguments are passed on to the application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-all.sh >/dev/null

javac_path=$(readlink -f "$(command -v javac)")
jdk_home=$(dirname "$(dirname "$javac_path")")
out=build/demo
rm -rf "$out"
mkdir -p "$out/classes/app" "$out/classes/extras" "$out/bin" "$out/lib"

"$jdk_home/bin/javac" --release 17 -d "$out/classes/extras" $(find demo/extras -name '*.java')
"$jdk_home/bin/jar" cf "$out/lib/demo-extras.jar" -C "$out/classes/extras" .
"$jdk_home/bin/javac" --release 17 -cp "$out/classes/extras" -d "$out/classes/app" $(find demo/app -name '*.java')
"$jdk_home/bin/jar" cf "$out/demo.jar" -C "$out/classes/app" .

# The application's private Java runtime: <home>/jre beside <home>/bin/demo.
ln -s "$jdk_home" "$out/jre"
build/linux/wendmoor-pack build/linux/Wendmoor_d "$out/bin/demo" \
  --main-class com.corvane.demo.Demo \
  --jar "$out/demo.jar" \
  --class-path "#../lib/demo-extras.jar" \
  --vm-options "-Xmx128m -Ddemo.title=the%20Wendmoor%20demo"

# For Windows desktops: the 64-bit windowed launcher opens no console window and shows fatal
# errors in a box; a 64-bit runtime goes into windows\jre beside windows\bin\Demo.exe.
mkdir -p "$out/windows/bin" "$out/windows/lib"
cp "$out/lib/demo-extras.jar" "$out/windows/lib/"
echo "\$ wendmoor-pack build/win64/Wendmoor.exe $out/windows/bin/Demo.exe ..."
build/linux/wendmoor-pack build/win64/Wendmoor.exe "$out/windows/bin/Demo.exe" \
  --main-class com.corvane.demo.Demo \
  --jar "$out/demo.jar" \
  --class-path '#..\lib\demo-extras.jar' \
  --vm-options "-Xmx128m -Ddemo.title=the%20Wendmoor%20demo" \
  --version-info "FileDescription=Wendmoor demo" --version-info FileVersion=1.0
echo

# The cache folder and the other machine-wide places of this run stay inside build/demo.
mkdir -p "$out/sysroot"
echo "\$ $out/bin/demo $*"
set +e
WENDMOOR_SYSROOT="$PWD/$out/sysroot" "$out/bin/demo" "$@"
status=$?
set -e
echo "The demo application ended with exit status $status."
exit "$status"
