# shellcheck shell=bash
# A throwaway user for the test scripts that run, as root, a daemon that refuses root (sourced, by
# bash: . ThrowawayUser.sh). useradd and userdel lock the account files: scripts that run side by side
# wait for each other's lock. Each gives up after 30 seconds.

# Makes the user with that home folder (which it leaves as it is).
add_throwaway_user() {
  local end=$((SECONDS + 30)) said
  until said=$(useradd -M -d "$2" -s /bin/sh "$1" 2>&1); do
    if [[ $said != *lock* ]] || [ "$SECONDS" -ge "$end" ]; then
      echo "Could not make the user $1: $said" >&2
      return 1
    fi
    sleep 0.05
  done
}

# Removes the user, once the last of its processes has ended and no other script holds the lock.
remove_throwaway_user() {
  local end=$((SECONDS + 30)) said
  until said=$(userdel "$1" 2>&1); do
    if [ "$SECONDS" -ge "$end" ]; then
      echo "Could not remove the user $1: $said" >&2
      return 1
    fi
    sleep 0.05
  done
}
