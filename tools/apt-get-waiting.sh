# Sourced by tools/install-deps.sh: apt_get runs apt-get with its arguments and, while another
# package manager holds apt's or dpkg's lock (unattended upgrades on a fresh machine, an apt in
# another window), waits for it and tries again, for at most APT_LOCK_WAIT_SECONDS (900 by
# default), saying so in one line; any other failure fails at once.

APT_LOCK_WAIT_SECONDS=${APT_LOCK_WAIT_SECONDS:-900}
# Seconds between two tries while the lock is held.
APT_LOCK_RETRY_SECONDS=${APT_LOCK_RETRY_SECONDS:-5}
# What apt-get says when a lock is held (apt 2.x): only these are waited out.
apt_lock_pattern='Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock the administration directory|Unable to lock directory'

apt_get() {
  local log status said='' deadline=$((SECONDS + APT_LOCK_WAIT_SECONDS))
  log=$(mktemp)
  while :; do
    # The lock's own complaint is not shown while it is waited out.
    set +e
    apt-get "$@" </dev/null 2>&1 | tee "$log" | grep -Ev "$apt_lock_pattern|another process|held by process"
    status=${PIPESTATUS[0]}
    set -e
    if [ "$status" -eq 0 ] || ! grep -Eq "$apt_lock_pattern" "$log"; then
      rm -f "$log"
      return "$status"
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "The package manager's lock is still held after $APT_LOCK_WAIT_SECONDS seconds:" \
        "$(grep -Em1 "$apt_lock_pattern" "$log")" >&2
      rm -f "$log"
      return "$status"
    fi
    if [ -z "$said" ]; then
      echo "Waiting for the package manager's lock, which another process holds" \
        "(unattended upgrades, another apt), for at most $APT_LOCK_WAIT_SECONDS seconds"
      said=1
    fi
    sleep "$APT_LOCK_RETRY_SECONDS"
  done
}
