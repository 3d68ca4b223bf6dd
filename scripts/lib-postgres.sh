# The extension (postgres/) on a private PostgreSQL 15 server, for
# scripts/test-postgres, scripts/bench-postgres and scripts/test-package;
# sourced after lib.sh, not run.
#
# build_postgres_extension builds the C library (build/) and the extension
# with PGXS (build/postgres/, failing on a warning). new_private_tree makes
# a temporary folder ($work) with an EXIT trap that stops the server and
# removes the folder, also when the caller fails; the extension's files go
# below $root at their installed paths (install_built_extension puts the
# build's there) and libnamescore.so.1 into $library_dir.
# start_private_server completes $root as a private copy of PostgreSQL's
# tree (a copy of its server programs, which find the extension and library
# folders relative to themselves; those hold links to the system's files
# beside the extension's), starts a cluster in $work on a Unix socket there
# only (as the user nobody when run as root, since initdb and the server
# refuse root) and exports PGHOST and PGUSER for it. Nothing is installed
# outside the folder.

pg_config=/usr/lib/postgresql/15/bin/pg_config
pg_bindir="$("$pg_config" --bindir)"
pg_psql="$pg_bindir/psql"
# The build tree's headers (the sources' and the generated version.h) and
# library; make -f builds outside the sources.
pgxs=(make --no-print-directory -C build/postgres -f "$PWD/postgres/Makefile"
  PG_CONFIG="$pg_config" NAMESCORE_INCLUDEDIR="$PWD/include $PWD/build/include"
  NAMESCORE_LIBDIR="$PWD/build/src/library")

build_postgres_extension() {
  echo "==> the C library and the batch tool (build/)"
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$(jobs)" --target namescore namescore_shared \
    >/dev/null
  echo "==> the extension with PGXS (build/postgres/)"
  mkdir -p build/postgres
  "${pgxs[@]}" >build/postgres/build.log 2>&1 ||
    { cat build/postgres/build.log; return 1; }
  if grep -q 'warning:' build/postgres/build.log; then
    cat build/postgres/build.log
    echo "FAILED: the extension builds with warnings" >&2
    return 1
  fi
}

new_private_tree() {
  work="$(mktemp -d)"
  data="$work/data"
  root="$work/root"
  root_bindir="$root$pg_bindir"
  library_dir="$work/lib"
  mkdir "$root" "$library_dir"
  trap 'stop_private_server; rm -rf "$work"' EXIT
}

install_built_extension() {
  "${pgxs[@]}" install DESTDIR="$root" >/dev/null
  cp -P build/src/library/libnamescore.so.1* "$library_dir/"
}

# Starts the private server; its arguments are further server settings
# (-c name=value). The array server_prefix, when set, is a command that the
# server is started under, such as taskset -c 3.
start_private_server() {
  server_user="$(id -un)"
  if [ "$(id -u)" -eq 0 ]; then
    server_user=nobody
    chown nobody "$work"
  fi
  echo "==> a private PostgreSQL tree with the extension"
  mkdir -p "$root_bindir" "$root$("$pg_config" --pkglibdir)" \
    "$root$("$pg_config" --sharedir)/extension"
  # Copies, not links: a server program finds the folders from its own path.
  cp "$pg_bindir/postgres" "$pg_bindir/initdb" "$pg_bindir/pg_ctl" "$root_bindir/"
  link_missing "$("$pg_config" --sharedir)" "$root$("$pg_config" --sharedir)"
  link_missing "$("$pg_config" --sharedir)/extension" \
    "$root$("$pg_config" --sharedir)/extension"
  link_missing "$("$pg_config" --pkglibdir)" "$root$("$pg_config" --pkglibdir)"

  echo "==> a private cluster (Unix socket in the temporary folder)"
  as_server "$root_bindir/initdb" -D "$data" -U "$server_user" -A trust \
    -E UTF8 --no-locale >"$work/initdb.log" 2>&1 ||
    { cat "$work/initdb.log"; return 1; }
  as_server ${server_prefix[@]+"${server_prefix[@]}"} \
    env LD_LIBRARY_PATH="$library_dir" "$root_bindir/pg_ctl" -D "$data" \
    -l "$work/server.log" -w -s \
    -o "-c listen_addresses='' -k '$work' -c fsync=off $*" \
    start || { cat "$work/server.log"; return 1; }
  export PGHOST="$work" PGUSER="$server_user" PGDATABASE=postgres
  unset PGPORT PGSERVICE PGOPTIONS
}

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

stop_private_server() {
  if [ -n "${data:-}" ] && [ -f "$data/postmaster.pid" ]; then
    as_server "$root_bindir/pg_ctl" -D "$data" -m immediate -w stop \
      >/dev/null 2>&1 || true
  fi
}

# Links each file of folder $1 that folder $2 lacks into $2.
link_missing() {
  local file
  for file in "$1"/*; do
    [ -e "$2/${file##*/}" ] || ln -s "$file" "$2/"
  done
}
