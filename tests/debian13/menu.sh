#!/bin/bash
# The game started by HOPLARK_BIN (scripts/test-debian13 passes a command that runs it
# inside the Debian 13 system) shows its main menu on the test's X server, and Exit ends
# it with status 0.
source "$(dirname "$0")/../e2e/lib.sh"
start_game
exit_game
echo "the menu was drawn and Exit gave status 0"
