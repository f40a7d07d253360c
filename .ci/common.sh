# What the CI scripts share; each sources this file.

# The sanitizers of every instrumented build: a finding stops the program.
sanitizer_flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

# Prints the header of a step, with the seconds since the script started.
step() { printf '\n== %s (at %d s)\n' "$*" "$SECONDS"; }
