# The class-data archive group of bench/run.sh, which sources this file and calls
# class_data_group with the number of rounds (it uses run.sh's side_by_side, $launcher, $packer,
# $work, $raw and $repeats). Real applications (Debian's Clojure, and Maven's `mvn -v` through its
# classworlds launcher) and a hello world, each packed with and without --class-data-archive,
# against `java -cp` on the same jars, on Debian's JDK 17 and on a Java 25 runtime when the
# machine has one; on Java 25 the mechanisms the launcher did not choose are measured beside it
# through `java` itself (the AOT cache and -XX:+AutoCreateSharedArchive). Writes
# classdata-<java>-<app>.round*.json and classdata-memory.txt into $raw.

class_data_clojure_jar=/usr/share/java/clojure-1.11.jar
class_data_classworlds_jar=/usr/share/maven/boot/plexus-classworlds-2.x.jar
class_data_maven_home=/usr/share/maven

# The home of the first runtime under /usr/lib/jvm whose release names this feature version
# (17 exactly; 25 or later).
class_data_runtime() {
  local want=$1 home version
  for home in /usr/lib/jvm/*/; do
    home=${home%/}
    [ -f "$home/release" ] && [ -f "$home/lib/server/libjvm.so" ] || continue
    version=$(sed -n 's/^JAVA_VERSION="\([0-9]*\).*/\1/p' "$home/release")
    [ -n "$version" ] || continue
    if { [ "$want" -eq 17 ] && [ "$version" -eq 17 ]; } ||
      { [ "$want" -ne 17 ] && [ "$version" -ge "$want" ]; }; then
      readlink -f "$home"
      return
    fi
  done
}

# Runs a command line through the shell; fails the benchmark unless its output holds the text.
class_data_check() {
  local output
  if ! output=$(bash -c "$1" 2>&1) || [[ "$output" != *"$2"* ]]; then
    echo "bench: classdata: this launch does not work: $1" >&2
    echo "$output" | tail -10 >&2
    exit 1
  fi
}

# Fails the benchmark unless the folder holds an archive (.jsa) or AOT cache (.aot) of the prefix.
class_data_made() {
  local name
  for name in "$1/$2"*; do
    case $name in *.jsa | *.aot) return 0 ;; esac
  done
  echo "bench: classdata: no archive made for $2" >&2
  exit 1
}

class_data_group() {
  local group_rounds=$1
  local root=$work/classdata
  local jdks=() apps=(hello) want home
  for want in 17 25; do
    home=$(class_data_runtime "$want")
    if [ -n "$home" ]; then
      jdks+=("$want=$home")
    else
      echo "bench: classdata: no Java $want runtime under /usr/lib/jvm, skipped"
    fi
  done
  if [ -f "$class_data_clojure_jar" ]; then apps+=(clojure); else
    echo "bench: classdata: no $class_data_clojure_jar (package clojure), skipped"; fi
  if [ -f "$class_data_classworlds_jar" ]; then apps+=(maven); else
    echo "bench: classdata: no $class_data_classworlds_jar (package maven), skipped"; fi

  rm -rf "$root"
  mkdir -p "$root/sysroot" "$root/user-cache" "$root/aot" "$root/hello"
  local archives=$root/user-cache/.corvane/class-data
  # On Java 25 a first launch leaves a background process making the AOT cache (its temporary
  # ends in .tmp): every launch waits for it in its prepare step, so that none is measured beside
  # it and a warm launch finds the cache. With a launcher name, its files are removed afterwards.
  local settle=$root/settle.sh
  printf '%s\n' '#!/bin/sh' \
    "for i in \$(seq 1200); do ls '$archives' 2>/dev/null | grep -q '[.]tmp\$' || break; sleep 0.1; done" \
    "[ -z \"\$1\" ] || find '$archives' -name \"\$1.*\" -delete" >"$settle"
  chmod +x "$settle"
  local tools
  tools=$(dirname "$(readlink -f "$(command -v javac)")")
  "$tools/javac" --release 11 -d "$root/hello" bench/app/Main.java
  "$tools/jar" cf "$root/hello.jar" -C "$root/hello" .

  local entry version jdk java app dir jar main args props expected
  for entry in "${jdks[@]}"; do
    version=${entry%%=*} jdk=${entry#*=}
    java=$jdk/bin/java
    for app in "${apps[@]}"; do
      props=""
      case $app in
      hello) jar=$root/hello.jar main=Main args="" expected="Hello, world" ;;
      clojure) jar=$class_data_clojure_jar main=clojure.main args="-e '(println (+ 1 2))'" expected=3 ;;
      maven)
        jar=$class_data_classworlds_jar main=org.codehaus.plexus.classworlds.launcher.Launcher
        args=-v expected="Apache Maven"
        props="-Dclassworlds.conf=$class_data_maven_home/bin/m2.conf -Dmaven.home=$class_data_maven_home -Dmaven.multiModuleProjectDirectory=$root"
        ;;
      esac
      dir=$root/$version-$app
      mkdir -p "$dir/bin"
      ln -s "$jdk" "$dir/jre"
      local vm_options=() plain=$dir/bin/$app-plain archived=$dir/bin/$app-cds
      [ -n "$props" ] && vm_options=(--vm-options "$props")
      "$packer" "$launcher" "$plain" --main-class "$main" --jar "$jar" --md5-sum "BENCH-$app" \
        "${vm_options[@]}" >/dev/null
      "$packer" "$plain" "$archived" --class-data-archive >/dev/null
      # The form the README leads with for tools: the jar run in place from its class path.
      local in_place=$dir/bin/$app-nojar-cds
      "$packer" "$launcher" "$in_place" --main-class "$main" --no-jar --class-path "$jar" \
        --class-data-archive "${vm_options[@]}" >/dev/null
      local java_cp="$java -cp $jar $props $main $args" ours="$plain $args" ours_cds="$archived $args"
      local ours_in_place="$in_place $args"
      export WENDMOOR_SYSROOT=$root/sysroot XDG_CACHE_HOME=$root/user-cache
      class_data_check "$java_cp" "$expected"
      class_data_check "$ours" "$expected"
      class_data_check "$ours_cds" "$expected" # the first launch writes the archive
      "$settle"
      class_data_check "$ours_cds" "$expected"
      class_data_made "$archives" "$app-cds."
      "$settle" "$app-cds"
      [ -z "$(ls "$archives" | grep "^$app-cds\.")" ] || { echo "bench: classdata: archive not removed" >&2; exit 1; }
      class_data_check "$ours_cds" "$expected"
      "$settle"
      class_data_check "$ours_in_place" "$expected" # writes its archive
      "$settle"
      class_data_check "$ours_in_place" "$expected"
      class_data_made "$archives" "$app-nojar-cds.classpath."

      echo "bench: class-data archive, Java $version, $app"
      local group=("java -cp" "$settle" "$java_cp" "ours" "$settle" "$ours"
        "ours, archive" "$settle" "$ours_cds" "ours, archive, first launch" "$settle $app-cds" "$ours_cds"
        "ours, --no-jar, archive" "$settle" "$ours_in_place")
      if [ "$version" -ge 25 ] && [ "$app" = clojure ]; then
        local aot=$root/aot/$app.aot auto=$root/aot/$app.auto.jsa
        local quiet="-Xlog:cds=off -Xlog:cds+dynamic=off -Xlog:aot=off" start="-cp $jar $main $args"
        bash -c "$java $quiet -XX:AOTCacheOutput=$aot $start" >/dev/null 2>&1
        bash -c "$java $quiet -XX:+AutoCreateSharedArchive -XX:SharedArchiveFile=$auto $start" >/dev/null 2>&1
        group+=("java -cp, AOT cache" true "$java $quiet -XX:AOTCache=$aot $start"
          "java -cp, AOT cache, training" "rm -f $aot $aot.config" "$java $quiet -XX:AOTCacheOutput=$aot $start"
          "java -cp, AutoCreateSharedArchive" true "$java $quiet -XX:+AutoCreateSharedArchive -XX:SharedArchiveFile=$auto $start"
          "java -cp, AutoCreateSharedArchive, first" "rm -f $auto" "$java $quiet -XX:+AutoCreateSharedArchive -XX:SharedArchiveFile=$auto $start")
      fi
      side_by_side "classdata-$version-$app" "$group_rounds" "${group[@]}"
      class_data_check "$ours_cds" "$expected"
      local name_and_command name command i
      for name_and_command in "java -cp=$java_cp" "ours=$ours" "ours, archive=$ours_cds" \
        "ours, --no-jar, archive=$ours_in_place"; do
        name=${name_and_command%%=*} command=${name_and_command#*=}
        for ((i = 0; i < repeats; i++)); do
          bash -c "/usr/bin/time -f %M -o $root/rss.txt $command >/dev/null 2>&1" || true
          printf '%s\t%s\t%s\t%s\n' "$version" "$app" "$name" "$(tail -1 "$root/rss.txt")"
        done
      done >>"$raw/classdata-memory.txt"
      unset WENDMOOR_SYSROOT XDG_CACHE_HOME
    done
  done
  export WENDMOOR_SYSROOT=$sysroot
}
