#!/bin/sh
# The sample program: a greeting in a terminal window when one is available.
message="Hello from the Libraxis sample library."
if command -v x-terminal-emulator >/dev/null 2>&1; then
  exec x-terminal-emulator -e sh -c "echo '$message'; sleep 5"
fi
echo "$message"
