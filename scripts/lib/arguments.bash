# SPDX-License-Identifier: MIT
# What each script in scripts/ does with --help and with an argument it does
# not take. Sourced before the script changes folder: it finds the script's
# own text from where it was started.

script_file=$(readlink -f "$0")
script_name=scripts/$(basename "$0")

# The comment at the top of the script, after its licence line: the usage
# line first, then what the script does.
print_help() {
    awk 'NR > 2 && /^#/ { sub(/^# ?/, ""); print; next } NR > 2 { exit }' "$script_file"
}

# One line on stderr and status 2.
refuse_argument() {
    echo "$script_name: unknown argument '$1' ($script_name --help tells the usage)" >&2
    exit 2
}

# For a script that takes no argument but --help.
no_arguments() {
    case "${1:-}" in
        -h | --help) print_help; exit 0 ;;
    esac
    [ $# -eq 0 ] || refuse_argument "$1"
}
